#pragma once

#include "scheduler/NextStartPreview.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerForm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Clock;
}

// One row of the scheduler window's task list.
struct TSchedulerRow
{
    int SchedIndex = -1;
    QString Servername;
    QString Action;
    TNextStart NextStart;
    TDateTime LastRun = TDateTime::never();
    QString LastRunText;
};

enum class TSchedulerColumn { Server, Action, NextStart, LastRun };

// The logic of the scheduler window: its own scheduler over the scheduler file, the rows of the task
// list with each task's next start, the selected task's pages (TSchedulerForm) and what the buttons
// do. The window shows Rows() and Form(), hands every change of a control to Edit and shows the
// faults it gets back; it holds no rule of its own.
class TSchedulerEditor
{
public:
    // settingsFolder ends in a path separator; servers are the display names of the usable servers.
    TSchedulerEditor(const QString& settingsFolder, QStringList servers, const platform::Clock& clock,
                     bool encodePasswords);

    // --- what the window observes ---
    std::function<void()> OnRowsChanged;
    // The pages must be filled again from Form() (a task was selected, presets were applied).
    std::function<void()> OnFormChanged;
    std::function<void(TSchedulerPage)> OnShowPage;
    // Raised after the scheduler file was written.
    std::function<void()> OnSave;

    // Reads the scheduler file; one message per line that could not be read (such a line is kept).
    QStringList Load();

    const QStringList& Servers() const { return fServers; }
    const std::vector<TSchedulerRow>& Rows() const { return fRows; }
    // The row of the selected task; -1 without one.
    int SelectedRow() const;
    bool EditEnabled() const { return fSelected >= 0; }
    const TSchedulerForm& Form() const { return fForm; }
    // The next start of the selected task as edited so far.
    QString NextStartOfSelected() const;
    bool CanDuplicate() const { return EditEnabled(); }
    bool CanDelete() const { return EditEnabled(); }
    bool CanClear() const { return fScheduler.Count() > 0; }
    TSchedulerColumn SortColumn() const { return fSortColumn; }
    bool SortAscending() const { return fSortAscending; }

    // --- what the operator does ---
    // Moves to another row unless the selected task's pages hold a fault, which is returned.
    std::optional<TFormFault> Select(int row);
    // A control changed: the pages' new values go into the selected task.
    void Edit(const TSchedulerForm& form);
    std::optional<TFormFault> NewTask();
    std::optional<TFormFault> DuplicateTask();
    void DeleteTask();
    void ClearAll();
    QStringList Import(const QString& fileName, bool clearFirst);
    bool Export(const QString& fileName);
    void SortBy(TSchedulerColumn column);
    // The current fault of the selected task's pages, none when they may be left.
    std::optional<TFormFault> Check() const;

    struct TCloseResult
    {
        bool Closed = false;
        std::optional<TFormFault> Fault;
        // The file could not be written, or another program had changed it meanwhile.
        QString Message;
    };
    // Writes the scheduler file unless the pages hold a fault, and raises OnSave. When another
    // program changed the file since it was read, its version is kept beside it under a name the
    // message gives. When the file cannot be written the window stays open with everything in it.
    TCloseResult Close();

    TScheduler& Scheduler() { return fScheduler; }

private:
    TSchedItem* Selected();
    const TSchedItem* Selected() const;
    void Fill(int schedIndex);
    void Deselect();
    void Refresh();
    void Sort();
    std::int64_t Now() const;
    QDate Today() const;
    QByteArray FileContents() const;
    QString KeepOtherVersion();

    const platform::Clock& fClock;
    QStringList fServers;
    TScheduler fScheduler;
    // The task the pages edit, by its index in fScheduler; -1 while the pages are closed.
    int fSelected = -1;
    TSchedulerForm fForm;
    std::vector<TSchedulerRow> fRows;
    TSchedulerColumn fSortColumn = TSchedulerColumn::Server;
    bool fSortAscending = true;
    // The file as it was read or last written, to see a change by another program.
    QByteArray fLoadedFile;
};
