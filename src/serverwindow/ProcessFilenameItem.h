#pragma once

#include <QString>

// One executable the inventory looks for: a full path, lower-cased by whoever registers it. The in-use
// mark tells the names registered since the last reset from the ones nobody asked for again.
class TProcessFilenameItem
{
public:
    explicit TProcessFilenameItem(QString filename) { SetFilename(std::move(filename)); }

    const QString& Filename() const { return fFilename; }
    // A name just written is wanted, so it is in use.
    void SetFilename(QString filename)
    {
        fFilename = std::move(filename);
        fInUse = true;
    }

    bool InUse() const { return fInUse; }
    void SetInUse() { fInUse = true; }
    void ResetUse() { fInUse = false; }

private:
    QString fFilename;
    bool fInUse = true;
};
