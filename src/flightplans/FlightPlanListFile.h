#pragma once

#include <QString>
#include <QStringList>

// A flight-plan list file (".sfl", and a server's "Pendrel.list") as a file to edit: one full path of
// a flight plan per line, 8-bit text in the system code page, lines ending in CR LF. Every line that
// names something is kept, also one whose flight plan is missing: the server's task list skips those
// when it loads the list, and an editor must not drop what the operator did not remove.
class TFlightPlanListFile
{
public:
    // False when the file does not exist or cannot be read; Entries are then empty.
    bool Load(const QString& fileName);
    // Writes the entries anew, the whole file at once. False when it cannot be written; the file on
    // disk is then unchanged.
    bool Save(const QString& fileName) const;
    // Why the last Load or Save failed.
    const QString& ErrorString() const { return fError; }

    // The trimmed, non-empty lines in file order.
    QStringList Entries;

private:
    mutable QString fError;
};
