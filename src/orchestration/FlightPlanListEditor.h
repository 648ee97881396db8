#pragma once

#include "flightplans/FlightPlanListFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// One line of the flight plan list page.
struct TFlightPlanListRow
{
    QString Path;
    QString Distance;  // "98.93 km"; empty when the flight plan cannot be read
    QString Landscape; // or why the flight plan cannot be read
    bool Readable = false;
};

// The flight plan list page of the flight plan editor: the entries of one list file with the distance
// and landscape of each flight plan, added, removed and reordered on the editor's own copy. Nothing is
// written before Save; an entry whose flight plan is missing is shown and kept.
class TFlightPlanListEditor
{
public:
    // A new list that is not written yet.
    explicit TFlightPlanListEditor(QString fileName);

    // Reads the file. False when it cannot be read (error says why); the editor is then empty.
    bool Load(QString& error);
    // The entries whose flight plan is missing or cannot be read, one line each; empty when all can.
    QStringList Problems() const;

    const QString& FileName() const { return fFileName; }
    const std::vector<TFlightPlanListRow>& Rows() const { return fRows; }
    int Count() const { return static_cast<int>(fRows.size()); }
    bool Changed() const { return fChanged; }

    // Appends the flight plans; returns the row of the first one.
    int Add(const QStringList& flightPlans);
    void Delete(int row);
    // The row's new position.
    int MoveUp(int row);
    int MoveDown(int row);

    // Writes the list. False when it cannot be written (error says why); the entries stay.
    bool Save(QString& error);
    // Writes the list under another name (".sfl" added when missing) and continues with that file.
    bool SaveAs(const QString& fileName, QString& error);
    // Deletes the list file; the entries stay in the editor.
    bool DeleteFile(QString& error);

private:
    static TFlightPlanListRow RowOf(const QString& path);

    QString fFileName;
    std::vector<TFlightPlanListRow> fRows;
    bool fChanged = false;
};
