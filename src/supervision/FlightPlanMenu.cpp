/*
 * Runs the popup menu of the flight-plan list. pmFlightPlanPopup derives captions and enabled
 * flags from the task list and returns fStates by reference, so it has to be called each time
 * before the menu is shown; the click methods then act on the task list, the server's lifecycle or
 * the editor. The selection is never stored here but asked for anew. File choices come back
 * through callbacks that capture this object, so it must still exist when they run.
 */
#include "supervision/FlightPlanMenu.h"

#include "core/CompetitionVariables.h"
#include "core/ListBoxView.h"
#include "supervision/FileDialogs.h"
#include "supervision/FrameServer.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

TFlightPlanMenu::TFlightPlanMenu(TframeServer& unit, TListBoxView& lines, TFileDialogs& files,
                                 std::function<void(const QString& path)> openEditor)
    : fUnit(unit), fLines(lines), fFiles(files), fOpenEditor(std::move(openEditor))
{
    fStates.Starttask.Caption = kStartTask;
    fStates.Addflightplan.Caption = kAddFlightplan;
    fStates.Deleteflightplan.Caption = kDeleteFlightplan;
    fStates.Moveup.Caption = kMoveUp;
    fStates.Movedown.Caption = kMoveDown;
    // These three do not depend on the selection; they are set here and the popup leaves them
    // alone.
    fStates.Loadlist = {kLoadList, true};
    fStates.Savelist = {kSaveList, true};
    fStates.Clearlist = {kClearList, true};
    fStates.ResetRunOnlyOnce.Caption = kResetRunOnlyOnce;
    fStates.TaskProperties.Caption = kProperties;
}

int TFlightPlanMenu::Selected() const
{
    return fUnit.Tasklist().GetSelectedTask();
}

const TFlightPlanMenuStates& TFlightPlanMenu::pmFlightPlanPopup()
{
    TTaskList& tasks = fUnit.Tasklist();
    const int selected = Selected();
    fStates.Addflightplan.Enabled = true;
    const bool startable = selected >= 0;
    fStates.Starttask.Enabled = startable;
    // The active task cannot be deleted from the menu, even when it is selected.
    fStates.Deleteflightplan.Enabled = startable && selected != tasks.GetActiveTask(false);
    fStates.Moveup.Enabled = startable && selected > 0;
    // With three tasks, the one at index 2 is last and cannot move down.
    fStates.Movedown.Enabled = startable && selected < tasks.TaskCount() - 1;
    // Has to follow the lines above: for a task that is not running it replaces the start entry's
    // flag, while for a running one it keeps the value already set.
    SwitchStarttaskMenuEntry();
    fStates.TaskProperties.Enabled = selected >= 0;
    return fStates;
}

void TFlightPlanMenu::SwitchStarttaskMenuEntry()
{
    const TTaskList& tasks = fUnit.Tasklist();
    const int selected = Selected();
    if (tasks.IsSelectedTaskRunning()) {
        fStates.Starttask.Caption = kStopTask;
        fStates.Starttask.Picture = TMenuPicture::StopTask;
    } else {
        fStates.Starttask.Caption = kStartTask;
        fStates.Starttask.Picture = TMenuPicture::StartTask;
        fStates.Starttask.Enabled = tasks.CanRunAgain(selected);
    }
    // The reset entry and its separator appear only for a selected task that may not run again;
    // without a selection they stay hidden.
    const bool runsOnlyOnce = selected >= 0 && !tasks.CanRunAgain(selected);
    fStates.ResetSeparatorVisible = runsOnlyOnce;
    fStates.ResetRunOnlyOnce.Visible = runsOnlyOnce;
    fStates.ResetRunOnlyOnce.Enabled = runsOnlyOnce;
}

void TFlightPlanMenu::mniStarttaskClick()
{
    TServerLifecycle& lifecycle = fUnit.Lifecycle();
    // Decided by the task's state at the moment of the click, not by the caption the menu last
    // showed.
    if (fUnit.Tasklist().IsSelectedTaskRunning()) {
        fUnit.RunOperation(lifecycle.CloseDedicatedServer(true));
    } else {
        TCompetitionVariables fresh;
        InitCompetitionVariables(fresh);
        fUnit.RunOperation(lifecycle.StartDedicatedServer(fresh, -1, QString(), false, false));
    }
    SwitchStarttaskMenuEntry();
}

QString TFlightPlanMenu::FlightPlanFolder() const
{
    // The last folder of the list that exists: the one the operator added most recently.
    QString folder;
    for (const QString& candidate : fUnit.Config().FlightplanDirectories) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            folder = candidate;
        }
    }
    // Empty when no listed folder exists; the dialog then starts where it was last.
    return folder;
}

void TFlightPlanMenu::Addflightplan1Click()
{
    fFiles.ChooseFileToOpen({FlightPlanFolder(), kFlightPlanFilter}, [this](const QString& file) {
        fUnit.Tasklist().AddTask(QFileInfo(file).fileName(), QFileInfo(file).absoluteFilePath(), -1, false, false);
        fUnit.TaskSelectionChanged();
    });
}

void TFlightPlanMenu::Deleteflightplan1Click()
{
    fUnit.Tasklist().DeleteTask(Selected());
    fUnit.TaskSelectionChanged();
}

void TFlightPlanMenu::Moveup1Click()
{
    fUnit.Tasklist().MoveUp(Selected());
}

void TFlightPlanMenu::Movedown1Click()
{
    fUnit.Tasklist().MoveDown(Selected());
}

void TFlightPlanMenu::mniLoadlistClick()
{
    fFiles.ChooseFileToOpen({QString(), kListFilter}, [this](const QString& file) {
        TTaskList& tasks = fUnit.Tasklist();
        tasks.LoadFlightplanList(file, true);
        int line = -1;
        for (int id = 0; id < tasks.TaskCount() && line < 0; ++id) {
            line = tasks.IsTaskRunning(id) ? id : -1;
        }
        if (line < 0 && tasks.TaskCount() > 0) {
            line = 0;
        }
        if (line >= 0) {
            // The line is selected before the change is announced, so that those who react to it
            // find the new selection.
            fLines.select(line);
            fUnit.TaskSelectionChanged();
        }
    });
}

QString TFlightPlanMenu::ListFileName(const QString& chosen)
{
    const QString suffix = QFileInfo(chosen).suffix();
    // The ending is added, not exchanged: "race" becomes "race.sfl" and "race.v2" becomes
    // "race.v2.sfl", while "race.SFL" stays as chosen.
    return suffix.toUpper() == u"SFL"_s ? chosen : chosen + u".sfl"_s;
}

void TFlightPlanMenu::mniSavelistClick()
{
    fFiles.ChooseFileToSave({QString(), kListFilter}, [this](const QString& file) {
        const QString name = ListFileName(file);
        // The message names the file with its added ending, which may differ from what the
        // operator typed.
        if (!fUnit.Tasklist().SaveFlightplanList(name)) {
            fUnit.WriteText(u"[Error] The flight-plan list could not be written to "_s +
                            QDir::toNativeSeparators(name) + u'.');
        }
    });
}

void TFlightPlanMenu::mniClearlistClick()
{
    fUnit.Tasklist().Clear(false);
    fUnit.TaskSelectionChanged();
}

void TFlightPlanMenu::mniResetRunOnlyOnceClick()
{
    fUnit.Tasklist().SetRunAllowed(Selected(), -1);
    // The permission to run has just changed, so the start and reset entries are worked out again.
    SwitchStarttaskMenuEntry();
}

void TFlightPlanMenu::mniTaskPropertiesClick()
{
    const QString path = fUnit.Tasklist().GetTaskPath(Selected());
    // Without a path or an editor callback the click does nothing; calling an empty std::function
    // would throw.
    if (!path.isEmpty() && fOpenEditor) {
        fOpenEditor(path);
    }
}
