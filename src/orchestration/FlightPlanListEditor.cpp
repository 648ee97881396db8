/*
 * Keeps the entries of a flight plan list in memory as rows and writes them back on request. Load
 * and Add turn paths into rows through RowOf, which reads each flight plan for its distance and
 * landscape. Edits work on the rows and set the changed flag, which a successful Load or Save
 * clears.
 */
#include "FlightPlanListEditor.h"

#include "flightplans/TaskFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

TFlightPlanListEditor::TFlightPlanListEditor(QString fileName) : fFileName(std::move(fileName)) {}

// Distance stays empty and Readable false on both failures; the reason then takes the place of the
// landscape, where Problems picks it up.
TFlightPlanListRow TFlightPlanListEditor::RowOf(const QString& path)
{
    TFlightPlanListRow row;
    row.Path = path;
    if (!QFileInfo(path).isFile()) {
        row.Landscape = u"The flightplan does not exist!"_s;
        return row;
    }
    const TTaskFile plan(path);
    if (!plan.LoadError().isEmpty()) {
        row.Landscape = u"The flightplan can't be read: "_s + plan.LoadError();
        return row;
    }
    row.Readable = true;
    row.Distance = QString::number(plan.TotalDistance(), 'f', 2) + u" km"_s;
    row.Landscape = plan.Landscape;
    return row;
}

bool TFlightPlanListEditor::Load(QString& error)
{
    // The rows go before the file is read, so a failed load does not leave the entries of an
    // earlier one behind.
    fRows.clear();
    fChanged = false;
    TFlightPlanListFile file;
    if (!file.Load(fFileName)) {
        error = u"The flightplanlist \""_s + fFileName + u"\" can't be read! "_s + file.ErrorString();
        return false;
    }
    for (const QString& path : file.Entries) {
        fRows.push_back(RowOf(path));
    }
    return true;
}

QStringList TFlightPlanListEditor::Problems() const
{
    QStringList problems;
    for (const TFlightPlanListRow& row : fRows) {
        if (!row.Readable) {
            problems << row.Path + u": "_s + row.Landscape;
        }
    }
    return problems;
}

int TFlightPlanListEditor::Add(const QStringList& flightPlans)
{
    // The count before appending is the index of the first new row. With an empty selection it
    // equals Count() and points at no row.
    const int first = Count();
    for (const QString& path : flightPlans) {
        // File choosers answer with "/"; the server program reads the list on Windows.
        fRows.push_back(RowOf(QDir::toNativeSeparators(path)));
        fChanged = true;
    }
    return first;
}

void TFlightPlanListEditor::Delete(int row)
{
    if (row >= 0 && row < Count()) {
        fRows.erase(fRows.begin() + row);
        fChanged = true;
    }
}

int TFlightPlanListEditor::MoveUp(int row)
{
    // The first row and an index out of range come back as they are, and the changed flag stays
    // untouched.
    if (row < 1 || row >= Count()) {
        return row;
    }
    std::swap(fRows[static_cast<std::size_t>(row)], fRows[static_cast<std::size_t>(row - 1)]);
    fChanged = true;
    return row - 1;
}

int TFlightPlanListEditor::MoveDown(int row)
{
    if (row < 0 || row >= Count() - 1) {
        return row;
    }
    // Moving a row down is moving its lower neighbour up: for row 0, MoveUp(1) returns 0, and
    // adding 1 gives the new position 1.
    return MoveUp(row + 1) + 1;
}

bool TFlightPlanListEditor::Save(QString& error)
{
    TFlightPlanListFile file;
    // Unreadable rows are written too, as only the path goes into the file.
    for (const TFlightPlanListRow& row : fRows) {
        file.Entries << row.Path;
    }
    if (!file.Save(fFileName)) {
        error = u"The flightplanlist \""_s + fFileName + u"\" can't be written! "_s + file.ErrorString() +
                u" Nothing is lost: the editor keeps the list."_s;
        return false;
    }
    fChanged = false;
    return true;
}

bool TFlightPlanListEditor::SaveAs(const QString& fileName, QString& error)
{
    const QString old = fFileName;
    // Save writes to fFileName, so the new name is set first and the old one put back on failure.
    // "day" becomes "day.sfl", while "day.SFL" is kept.
    fFileName = fileName.endsWith(u".sfl"_s, Qt::CaseInsensitive) ? fileName : fileName + u".sfl"_s;
    if (!Save(error)) {
        fFileName = old;
        return false;
    }
    return true;
}

bool TFlightPlanListEditor::DeleteFile(QString& error)
{
    // A file that does not exist counts as deleted, so a list never saved gives no error.
    if (QFileInfo::exists(fFileName) && !QFile::remove(fFileName)) {
        error = u"The flightplanlist \""_s + fFileName + u"\" can't be deleted!"_s;
        return false;
    }
    return true;
}
