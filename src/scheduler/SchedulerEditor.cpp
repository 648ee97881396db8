/*
 * Runs the scheduler window's logic on a scheduler of its own, without touching any control. The
 * selection is an index into the scheduler's list, while the rows are a sorted copy of that list,
 * rebuilt after changes. A change in the pages goes through Edit into the form, from there into
 * the selected item, and then into fresh rows; callbacks tell the window what to show again. Load
 * comes first, because Close compares the file on disk with the contents kept by Load to notice a
 * change by another program.
 */
#include "SchedulerEditor.h"

#include "StoredDateTime.h"
#include "core/TimeFunctions.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Times before 1980 (the empty date among them) count as the lowest value; the rest compare to two
// seconds.
qint64 SortKey(TDateTime time)
{
    if (time.date().year() < 1980) {
        return -1;
    }
    // The value counts days, so 86400 turns it into seconds, and the cast drops the rest after
    // halving. Two times one second apart can therefore share a key and count as equal.
    return static_cast<qint64>(time.value() * 86400.0 / 2.0);
}

} // namespace

TSchedulerEditor::TSchedulerEditor(const QString& settingsFolder, QStringList servers, const platform::Clock& clock,
                                   bool encodePasswords)
    : fClock(clock), fServers(std::move(servers)), fScheduler(settingsFolder, clock, encodePasswords)
{
}

std::int64_t TSchedulerEditor::Now() const
{
    return fClock.utcMilliseconds();
}

QDate TSchedulerEditor::Today() const
{
    return GetCurrentTime(fClock, false).date();
}

QByteArray TSchedulerEditor::FileContents() const
{
    // A file that cannot be opened gives the same empty contents as an empty one.
    QFile file(fScheduler.Scheduler_Filename());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TSchedulerEditor::Load()
{
    // The contents are kept before the file is parsed. If another program writes in between, Close
    // sees a difference and keeps that version.
    fLoadedFile = FileContents();
    const QStringList errors = fScheduler.LoadFromFile(fScheduler.Scheduler_Filename(), true);
    Deselect();
    return errors;
}

TSchedItem* TSchedulerEditor::Selected()
{
    // Puts the scheduler's cursor back on the selected task, since Refresh and saving move it.
    // GoToIndex ignores -1, so the test below is needed to avoid returning an unrelated current
    // item.
    fScheduler.GoToIndex(fSelected);
    return fSelected >= 0 ? fScheduler.Current() : nullptr;
}

const TSchedItem* TSchedulerEditor::Selected() const
{
    // The cast lets const callers share the lookup; what changes is the scheduler's cursor, not a
    // task.
    return const_cast<TSchedulerEditor*>(this)->Selected();
}

void TSchedulerEditor::Deselect()
{
    fSelected = -1;
    fForm = {};
    // The selection and the form are reset first, so that the window finds no selected row when
    // the callbacks run.
    Refresh();
    if (OnFormChanged) {
        OnFormChanged();
    }
}

int TSchedulerEditor::SelectedRow() const
{
    // A task's row depends on the sorting, so it is searched by scheduler index rather than
    // stored.
    const auto found = std::find_if(fRows.begin(), fRows.end(), [this](const TSchedulerRow& row) {
        return fSelected >= 0 && row.SchedIndex == fSelected;
    });
    return found == fRows.end() ? -1 : static_cast<int>(found - fRows.begin());
}

QString TSchedulerEditor::NextStartOfSelected() const
{
    const TSchedItem* item = Selected();
    return item ? DescribeNextStart(*item, Now()).Text : QString();
}

std::optional<TFormFault> TSchedulerEditor::Check() const
{
    if (!EditEnabled()) {
        return std::nullopt;
    }
    // Without any configured server the operator has nothing to choose from, so the server test is
    // switched off.
    return CheckForm(fForm, !fServers.isEmpty());
}

std::optional<TFormFault> TSchedulerEditor::Select(int row)
{
    // Choosing the selected row again does nothing, which also avoids filling the pages anew while
    // they are being edited.
    if (row < 0 || row >= static_cast<int>(fRows.size()) || row == SelectedRow()) {
        return std::nullopt;
    }
    if (auto fault = Check()) {
        return fault;
    }
    Fill(fRows.at(static_cast<std::size_t>(row)).SchedIndex);
    return std::nullopt;
}

void TSchedulerEditor::Fill(int schedIndex)
{
    // The index must be valid, because Selected() is dereferenced next. The presets change only
    // the form here; they reach the task with the next Edit.
    fSelected = schedIndex;
    fForm = FormFromItem(*Selected(), fServers);
    ApplySeriesPresets(fForm, Today());
    if (OnFormChanged) {
        OnFormChanged();
    }
    if (OnRowsChanged) {
        OnRowsChanged();
    }
}

void TSchedulerEditor::Edit(const TSchedulerForm& form)
{
    TSchedItem* item = Selected();
    if (!item) {
        return;
    }
    TSchedulerForm edited = form;
    const bool startsRepeating = edited.Repeating && !fForm.Repeating;
    if (startsRepeating) {
        // Switching repetition on starts from a daily pattern and proposes tomorrow as the end
        // date, whatever the form held before.
        edited.Pattern = TSeriesPattern::Daily;
        edited.EndOn = Today().addDays(1);
    }
    // Presets are applied only when one of these choices changes. Otherwise a number field would
    // be filled again as soon as the operator empties it to type a new value.
    if (startsRepeating || edited.Pattern != fForm.Pattern || edited.MonthlyForm != fForm.MonthlyForm ||
        edited.YearlyForm != fForm.YearlyForm) {
        ApplySeriesPresets(edited, Today());
    }
    // The window is told to refill its pages only if the form now differs from what it sent, so
    // plain typing does not cause a refill.
    const bool changedByLogic = edited != form;
    fForm = edited;
    // The values are stored even if they hold a fault; Check stops the operator later, on leaving
    // the task.
    WriteFormIntoItem(fForm, fServers, *item);
    Refresh();
    if (changedByLogic && OnFormChanged) {
        OnFormChanged();
    }
    if (startsRepeating && OnShowPage) {
        OnShowPage(TSchedulerPage::Series);
    }
}

std::optional<TFormFault> TSchedulerEditor::NewTask()
{
    if (auto fault = Check()) {
        return fault;
    }
    const int index = fScheduler.CreateItem();
    // The row list must contain the new task before Fill raises OnRowsChanged, or SelectedRow
    // would not find it.
    Refresh();
    Fill(index);
    if (OnShowPage) {
        OnShowPage(TSchedulerPage::Appointment);
    }
    return std::nullopt;
}

std::optional<TFormFault> TSchedulerEditor::DuplicateTask()
{
    if (!EditEnabled()) {
        return std::nullopt;
    }
    if (auto fault = Check()) {
        return fault;
    }
    // CreateItem makes the new item current, so the source index is kept first. AssignItem then
    // copies the source into the new item, run count and last run included.
    const int source = fSelected;
    const int index = fScheduler.CreateItem();
    fScheduler.AssignItem(source);
    Refresh();
    Fill(index);
    if (OnShowPage) {
        OnShowPage(TSchedulerPage::Appointment);
    }
    return std::nullopt;
}

void TSchedulerEditor::DeleteTask()
{
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    fScheduler.DeleteItem(fSelected);
    // After the deletion the old index belongs to another task or to none, so it is dropped before
    // the rows are rebuilt.
    fSelected = -1;
    Refresh();
    if (fRows.empty()) {
        Deselect();
        return;
    }
    // The row that took the deleted one's place, or the new last row.
    const int next = std::min(row, static_cast<int>(fRows.size()) - 1);
    // With four rows, deleting row 1 selects the new row 1, and deleting row 3 selects row 2.
    Fill(fRows.at(static_cast<std::size_t>(next)).SchedIndex);
}

void TSchedulerEditor::ClearAll()
{
    while (fScheduler.Count() > 0) {
        fScheduler.DeleteItem(0);
    }
    Deselect();
}

QStringList TSchedulerEditor::Import(const QString& fileName, bool clearFirst)
{
    const QStringList errors = fScheduler.LoadFromFile(fileName, clearFirst);
    // Clearing makes the old selection meaningless. Appending leaves the earlier indices as they
    // were, so the selected task stays open.
    if (clearFirst) {
        Deselect();
    } else {
        Refresh();
    }
    return errors;
}

bool TSchedulerEditor::Export(const QString& fileName)
{
    // The ending is added unless it is there in any case: "tasks" becomes "tasks.dat", while
    // "tasks.DAT" stays.
    const QString target = fileName.endsWith(u".dat"_s, Qt::CaseInsensitive) ? fileName : fileName + u".dat"_s;
    return fScheduler.SaveToFile(target);
}

void TSchedulerEditor::SortBy(TSchedulerColumn column)
{
    // Choosing the same column again reverses the order; another column starts ascending.
    fSortAscending = column == fSortColumn ? !fSortAscending : true;
    fSortColumn = column;
    Sort();
    if (OnRowsChanged) {
        OnRowsChanged();
    }
}

void TSchedulerEditor::Refresh()
{
    fRows.clear();
    for (int i = 0; i < fScheduler.Count(); ++i) {
        // The walk leaves the scheduler's cursor on the last task. Code that needs the selected
        // task must go through Selected() again.
        fScheduler.GoToIndex(i);
        const TSchedItem& item = *fScheduler.Current();
        TSchedulerRow row;
        row.SchedIndex = i;
        row.Servername = item.Servername;
        row.Action = TScheduler::GetActionDescription(item.Action);
        row.NextStart = DescribeNextStart(item, Now());
        row.LastRun = item.LastRun;
        row.LastRunText = item.LastRun.isNever() ? u"never"_s : StartTimeText(item.LastRun);
        fRows.push_back(row);
    }
    Sort();
    if (OnRowsChanged) {
        OnRowsChanged();
    }
}

void TSchedulerEditor::Sort()
{
    const auto less = [this](const TSchedulerRow& a, const TSchedulerRow& b) {
        switch (fSortColumn) {
        case TSchedulerColumn::Server:
            return a.Servername < b.Servername;
        case TSchedulerColumn::Action:
            return a.Action < b.Action;
        case TSchedulerColumn::NextStart:
            return SortKey(a.NextStart.Time) < SortKey(b.NextStart.Time);
        case TSchedulerColumn::LastRun:
            return SortKey(a.LastRun) < SortKey(b.LastRun);
        }
        return false;
    };
    // Descending order swaps the arguments instead of negating the result, because equal rows must
    // not count as less than each other. Equal rows keep the order they had before the sort.
    std::stable_sort(fRows.begin(), fRows.end(), [&](const TSchedulerRow& a, const TSchedulerRow& b) {
        return fSortAscending ? less(a, b) : less(b, a);
    });
}

QString TSchedulerEditor::KeepOtherVersion()
{
    const QFileInfo file(fScheduler.Scheduler_Filename());
    const QString stamp = GetCurrentTime(fClock, false).toLocalTime().toString(u"yyyyMMdd-HHmmss"_s);
    const QString kept = file.dir().filePath(file.completeBaseName() + u" (changed elsewhere "_s + stamp + u").dat"_s);
    // QFile::copy does not overwrite, so a copy with the same time stamp has to go first. An empty
    // result makes Close stop without saving.
    QFile::remove(kept);
    return QFile::copy(file.filePath(), kept) ? kept : QString();
}

TSchedulerEditor::TCloseResult TSchedulerEditor::Close()
{
    TCloseResult result;
    if (auto fault = Check()) {
        result.Fault = fault;
        return result;
    }
    QString kept;
    // A file that was deleted meanwhile is no conflict and is simply written again. Otherwise the
    // other version must be kept before SaveToFile replaces it.
    if (QFile::exists(fScheduler.Scheduler_Filename()) && FileContents() != fLoadedFile) {
        kept = KeepOtherVersion();
        if (kept.isEmpty()) {
            result.Message = u"Another program changed the scheduler file \"%1\" while this window was open, "
                             u"and its version cannot be kept: nothing was saved."_s
                                 .arg(QDir::toNativeSeparators(fScheduler.Scheduler_Filename()));
            return result;
        }
    }
    // Saving walks the cursor to the last task, so it is set back whether or not the write
    // succeeded.
    const int selected = fSelected;
    const bool written = fScheduler.SaveToFile(fScheduler.Scheduler_Filename());
    fScheduler.GoToIndex(selected);
    if (!written) {
        result.Message = u"The scheduler file \"%1\" cannot be written. The tasks stay in this window; "
                         u"close it again once the file can be written, or export the tasks."_s
                             .arg(QDir::toNativeSeparators(fScheduler.Scheduler_Filename()));
        return result;
    }
    // Read back from disk, so that a later Close does not take this save for a change by another
    // program.
    fLoadedFile = FileContents();
    if (!kept.isEmpty()) {
        result.Message = u"Another program changed the scheduler file while this window was open. Its version "
                         u"was kept as \"%1\" (Import takes tasks from it); the tasks of this window were saved."_s
                             .arg(QDir::toNativeSeparators(kept));
    }
    // Message can be set together with Closed, so the window has to show it in both cases.
    result.Closed = true;
    if (OnSave) {
        OnSave();
    }
    return result;
}
