/*
 * Takes one dedicated server through its stages by operating its window. Status 0 stands for no
 * server, 1 for an open server without a started task, 2 for a loaded task and 3 for a started
 * flight; stopping a task leads back to 1. The public operations take a pass from one gate and
 * hold it to their end, so that two never mix; the inner steps they await take none. A step posts
 * its input, then looks at windows and output until the result shows or the configured timeout is
 * over. Nearly all looks go through LookAtServer, which renews the shared window map.
 */
#include "supervision/ServerLifecycle.h"

#include "core/FileFunctions.h"
#include "core/SystemCodePage.h"
#include "flightplans/FPLExtraConfigFile.h"
#include "flightplans/TaskList.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/WindowSystem.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/CondorWindow.h"
#include "serverwindow/Processes.h"
#include "settings/CDSConfigFile.h"
#include "settings/Configuration.h"
#include "supervision/ClockWaits.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"
#include "supervision/UserQuestions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first paces of the looks: for the server window and its loading, for the "Confirm" box, and
// for a window that is closing.
constexpr std::uint32_t kWindowLookMs = 100;
constexpr std::uint32_t kBoxLookMs = 10;
constexpr std::uint32_t kCloseLookMs = 1;
const QString kConfirmTitle = u"Confirm"_s;
// This text and the next are compared with a whole trimmed output line, letter case included.
const QString kPortFailure = u"Dedicated server could not be started."_s;
const QString kServerRestarting = u"Dedicated server restarting."_s;
// While waiting for the "Confirm" box, the output is read this seldom (it is the costly look).
constexpr int kLooksPerOutputRead = 10;
// A server that has not answered within this time is a slow one: it is looked at this seldom from then
// on, so that a slow server costs little, while a fast one is seen at the first pace.
constexpr std::uint32_t kQuickLooksMs = 1000;
constexpr std::uint32_t kSlowLookMs = 100;

} // namespace

// With pace 10 and limit 60000 the pause is 10 after 500 ms, 100 after 2000 ms and 50 after 59950
// ms. Once the time is up the pause is returned uncut, because limitMs - waited would wrap around
// in unsigned arithmetic.
std::uint32_t TServerLifecycle::LookPause(std::uint32_t pace, std::uint32_t startTick, std::uint32_t limitMs) const
{
    const std::uint32_t waited = Since(startTick);
    const std::uint32_t pause = waited < kQuickLooksMs ? pace : std::max(pace, kSlowLookMs);
    // The last look comes when the time is up, not a pause later.
    return waited < limitMs ? std::max<std::uint32_t>(1, std::min(pause, limitMs - waited)) : pause;
}

TServerLifecycle::TServerLifecycle(Parts parts, int serverIndex)
    : fParts(parts), fServerIndex(serverIndex), fOwnLook(std::make_unique<TProcesses>(parts.Windows))
{
    // S() needs a valid fServerIndex, so the index given must name an existing entry of the
    // configuration.
    fUserHideWindow = S().HideWindow;
    // These hooks capture this; the destructor has to unset them, or the task list would call into
    // a destroyed object.
    fParts.Tasks.OnLoadFPLExtraConfig = [this](TFPLExtraConfigFile& file) { OnLoadExtraFPLConfig(file); };
    fParts.Tasks.OnLoadNoFPLExtraConfig = [this] { OnLoadNoExtraFPLConfig(); };
    fParts.Tasks.OnOldSettingsText = [this](const QString& text) { WriteText(text); };
}

TServerLifecycle::~TServerLifecycle()
{
    fParts.Tasks.OnLoadFPLExtraConfig = nullptr;
    fParts.Tasks.OnLoadNoFPLExtraConfig = nullptr;
    fParts.Tasks.OnOldSettingsText = nullptr;
    // The window map outlives this object: it must not keep a process of our own look.
    const TProcessItem* process = fParts.Window.Process();
    const std::span<const TProcessItem> own = fOwnLook->Items();
    // Only a pointer into fOwnLook's items is lost with this object. A process the map got from
    // elsewhere stays in it.
    if (process != nullptr && !own.empty() && process >= own.data() && process < own.data() + own.size()) {
        fParts.Window.Clear();
    }
}

// --- public operations: one at a time ---

TAsyncTask<bool> TServerLifecycle::Refused()
{
    WriteText(u"[Warning] Another operation is still running on this server; try again when it has ended."_s);
    co_return false;
}

// Not a coroutine itself: the pass is taken at the call and moved into StartServer. The parameters
// travel by value, so that the coroutine owns them while it is suspended.
TAsyncTask<bool> TServerLifecycle::StartDedicatedServer(TCompetitionVariables competitionVariables,
                                                        int taskId, QString taskFilename,
                                                        bool loadedAutomatic, bool stopServerAfterFlight)
{
    auto pass = fGate.TryEnter();
    if (!pass) {
        return Refused();
    }
    return StartServer(std::move(*pass), std::move(competitionVariables), taskId, std::move(taskFilename),
                       loadedAutomatic, stopServerAfterFlight);
}

TAsyncTask<bool> TServerLifecycle::StartFlight()
{
    auto pass = fGate.TryEnter();
    return pass ? StartFlightSteps(std::move(*pass)) : Refused();
}

TAsyncTask<bool> TServerLifecycle::StopFlightDedicatedServer()
{
    auto pass = fGate.TryEnter();
    return pass ? StopFlightSteps(std::move(*pass)) : Refused();
}

TAsyncTask<bool> TServerLifecycle::CloseDedicatedServer(bool checkConnectedUsers)
{
    auto pass = fGate.TryEnter();
    return pass ? CloseSteps(std::move(*pass), checkConnectedUsers) : Refused();
}

// The parameter is ignored. Steps inside an operation use the overload without parameters, which
// takes no pass; this one would find the gate held by their own operation and be refused.
TAsyncTask<bool> TServerLifecycle::ExecuteDedicatedServer(bool /*onlyStart*/)
{
    auto pass = fGate.TryEnter();
    return pass ? ExecuteSteps(std::move(*pass)) : Refused();
}

TAsyncTask<bool> TServerLifecycle::StartServer(TOperationGate::Pass pass,
                                               TCompetitionVariables competitionVariables, int taskId,
                                               QString taskFilename, bool loadedAutomatic,
                                               bool stopServerAfterFlight)
{
    // As a local the pass lives until the coroutine ends, whichever co_return it leaves by.
    const TOperationGate::Pass held = std::move(pass);
    // Bad input is found before anything is closed or written, so the unit and its server stay as they were.
    if (const QFileInfo named(taskFilename);
        !taskFilename.isEmpty() && !(named.isFile() && named.isReadable())) {
        // A named file that is gone is a mistake of the caller: starting some other flight plan instead
        // would surprise the scheduler or the operator who named it.
        WriteText(u"[Error] The flight plan \"%1\" cannot be read."_s.arg(taskFilename));
        co_return false;
    }
    if (!ServerFilesCanBePrepared()) {
        co_return false;
    }
    // A program whose window is gone is on its way out (just closed), not a server to take over.
    if (Status() == 0 && ServerProgramRuns() && fParts.Window.MainHandle() != 0) {
        // Found running before the cycle has looked at it (the program itself was started again): its task,
        // pilots and log go on; the cycle takes it up.
        WriteText(u"The server is already running: it is taken over, not started again."_s);
        // Neither the named flight plan nor the competition variables are taken up here; the
        // result only says that a server runs.
        co_return true;
    }
    // A failed close is not acted on at once: the overrides and the task are still taken up below,
    // and only writing the files and starting the server are left out.
    const bool ok = co_await Close(true);
    // Closing may have waited long for an answer or a slow window, and the program itself may have
    // begun to close meanwhile.
    if (StartRefusedWhileClosing()) {
        co_return false;
    }
    if (OnPrepareNextTask) {
        OnPrepareNextTask();
    }
    fCurrentCompetitionVariables = competitionVariables;
    // Cleared first, so that a value the new variables do not use is not carried over from the
    // previous task.
    fOverrides = {};
    if (competitionVariables.UseOtherServers.UseIt) {
        fOverrides.UseOtherServers = competitionVariables.UseOtherServers.Value;
    }
    fOverrides.UseOtherServersWhen = competitionVariables.RunOtherServerWithUser.UseIt
                                         ? competitionVariables.RunOtherServerWithUser.Value
                                         : 0;

    // With -1 the task comes from the named file or, when no name was given, from the selection in
    // the task list.
    if (taskId == -1) {
        const QFileInfo file(taskFilename);
        if (file.isFile()) {
            // Any file but an ".sfl" (in any letter case) is taken as one flight plan. For a list
            // the wish to stop is put off: fStopAfterFlightList holds it until the list's last
            // plan is started.
            if (file.suffix().toUpper() != u"SFL"_s) {
                taskId = fParts.Tasks.AddTask(file.fileName(), taskFilename, -1, loadedAutomatic, false);
                fStopAfterFlight = stopServerAfterFlight;
            } else {
                taskId = LoadSFL(taskFilename, loadedAutomatic);
                fStopAfterFlightList = stopServerAfterFlight;
                fStopAfterFlight = false;
            }
        } else {
            taskId = fParts.Tasks.GetSelectedTask();
        }
    }
    // The task about to start is the last plan of the list, so the wish kept for the list now
    // becomes one for this flight. The paths are compared as text.
    if (fStopAfterFlightList && fParts.Tasks.GetTaskPath(taskId) == fStopAfterFlightFile) {
        fStopAfterFlightList = false;
        fStopAfterFlightFile.clear();
        fStopAfterFlight = true;
    }
    if (competitionVariables.limitsTaskToOneRun()) {
        fParts.Tasks.SetRunAllowed(taskId, 1);
    }

    if (!ok) {
        // A running server that could not be closed must not get a second one in its folder.
        co_return false;
    }
    const bool loaded = co_await LoadTaskTryingPorts(taskId, true);
    co_return loaded;
}

TAsyncTask<bool> TServerLifecycle::StartFlightSteps(TOperationGate::Pass pass)
{
    const TOperationGate::Pass held = std::move(pass);
    if (StartRefusedWhileClosing()) {
        co_return false;
    }
    bool ok = true;
    // From status 0 or 1 the active task is loaded first, with the flight-plan list left as it is.
    // Success leaves status 2, so the start command follows in the same call. At status 3 neither
    // branch applies and the result is true without anything being sent.
    if (Status() <= 1) {
        ok = co_await LoadTaskTryingPorts(fParts.Tasks.GetActiveTask(false), false);
    }
    if (Status() == 2) {
        ok = StartFlightDedicatedServer();
    }
    co_return ok;
}

// Climbs the stages by status: from 0 it executes the program, from 1 it starts the task, so it
// can begin at either. When StartTaskDedicatedServer took another port, the server is closed and
// the loop goes through the stages again; it ends when no new port was taken or the close fails.
TAsyncTask<bool> TServerLifecycle::LoadTaskTryingPorts(int taskId, bool prepareFiles)
{
    bool ok = true;
    bool tryAgain = false;
    do {
        // After a port change the files are written again, so that the server starts on the new port.
        if (prepareFiles || (tryAgain && taskId >= 0)) {
            ok = SetFlightplan(taskId);
        }
        // Reset only now, because the condition above still needs the answer of the previous
        // round.
        tryAgain = false;
        if (ok && Status() == 0) {
            // Asked again before each stage, since the program may begin to close while a stage is
            // awaited.
            ok = !StartRefusedWhileClosing();
        }
        if (ok && Status() == 0) {
            ok = co_await ExecuteDedicatedServer();
        }
        if (ok && Status() == 1) {
            ok = !StartRefusedWhileClosing();
        }
        if (ok && Status() == 1) {
            const StartTaskResult started = co_await StartTaskDedicatedServer();
            ok = started.Started;
            tryAgain = started.TryAgain;
        }
        if (!ok && tryAgain) {
            ok = co_await TerminateDedicatedServer();
        }
        // Called after each round, whether or not the port has changed.
        if (OnServerUseAnotherPort) {
            OnServerUseAnotherPort(fServerIndex, S().Port);
        }
    } while (tryAgain && ok);
    co_return ok;
}

TAsyncTask<bool> TServerLifecycle::StopFlightSteps(TOperationGate::Pass pass)
{
    const TOperationGate::Pass held = std::move(pass);
    co_return co_await StopFlight();
}

TAsyncTask<bool> TServerLifecycle::CloseSteps(TOperationGate::Pass pass, bool checkConnectedUsers)
{
    const TOperationGate::Pass held = std::move(pass);
    co_return co_await Close(checkConnectedUsers);
}

TAsyncTask<bool> TServerLifecycle::ExecuteSteps(TOperationGate::Pass pass)
{
    const TOperationGate::Pass held = std::move(pass);
    if (StartRefusedWhileClosing()) {
        co_return false;
    }
    co_return co_await ExecuteDedicatedServer();
}

// --- the steps ---

TAsyncTask<bool> TServerLifecycle::Close(bool checkConnectedUsers)
{
    // Nothing to close counts as closed, so a start from status 0 goes straight on.
    if (Status() <= 0) {
        co_return true;
    }
    bool result = false;
    bool ok = true;
    if (checkConnectedUsers) {
        // A "no" of the operator leaves the server running and the result false.
        ok = co_await CheckForConnectedUsers();
    }
    if (ok) {
        // Taken before the stop, because StopFlight leaves status 1 when it succeeds and
        // TerminateDedicatedServer leaves 0, while the hook is to learn which stage the task was
        // in.
        const int taskStatus = Status();
        const bool stopped = co_await StopFlight();
        result = co_await TerminateDedicatedServer();
        // After a successful StopFlight the hook has already been called by TaskStopped; calling
        // it here as well would report the same end twice.
        if (!stopped && taskStatus > 1 && result && OnTaskStopped) {
            // The task ended with its server although it could not be stopped first: its log and
            // results are tidied up all the same, not lost.
            OnTaskStopped(taskStatus);
        }
    }
    // A server that answers nothing still runs on its host.ini; it is put back when that server has gone.
    const bool stillRunsUnresponsive = !result && ServerDoesNotRespond();
    if (fParts.HostIni.NeedToRestore() && !stillRunsUnresponsive) {
        fParts.HostIni.Restore();
    }
    co_return result;
}

TAsyncTask<bool> TServerLifecycle::CheckForConnectedUsers()
{
    if (fParts.Users.Count() == 0) {
        co_return true;
    }
    co_return co_await AskUser(fParts.Questions, TUserQuestion::CloseWithConnectedUsers(S().DisplayName));
}

// Expects status 0. Opens the program, waits until its window can be operated and sets status 1.
// On a timeout the status stays as it was and the program is not closed, so it may still come up
// later.
TAsyncTask<bool> TServerLifecycle::ExecuteDedicatedServer()
{
    // A program that has just closed may still be on its way out; any other would be doubled.
    const std::uint32_t waitStart = fParts.Clock.tickCount();
    while (ServerProgramRuns()) {
        if (Since(waitStart) >= TimeoutMs()) {
            WriteText(u"[Error] The server program already runs in \"%1\"; a second one is not started."_s.arg(
                ServerDirectory()));
            co_return false;
        }
        co_await fParts.Waits.Sleep(LookPause(kWindowLookMs, waitStart, TimeoutMs()));
    }
    const QString directory = ServerDirectory();
    const QString program = TCondorWindow::ExecutablePath(directory);
    // HideServer can only hide a window that is already known, so a server to be hidden is opened
    // minimized and without activation until then. Whether opening worked is judged by the window
    // appearing.
    fParts.Windows.openFile(QDir::toNativeSeparators(program).toStdU16String(), u"",
                            QDir::toNativeSeparators(directory).toStdU16String(),
                            S().HideWindow ? platform::ShowMode::ShowMinimizedNoActivate
                                           : platform::ShowMode::ShowNormal);
    if (!co_await WaitForCompleteServerWindow(-1)) {
        WriteText(u"Timeout error. Could not execute CDS."_s);
        co_return false;
    }
    WriteText(u"CDS is executed."_s);
    // fUserHideWindow remembers the last hide or show made with userInput, so a server hidden that
    // way is hidden again after a restart even if the setting does not ask for it.
    if (S().HideWindow || fUserHideWindow) {
        HideServer(false);
    } else if (OnBringOwnWindowToFront) {
        // The new server window took the foreground from the operator.
        OnBringOwnWindowToFront();
    }
    fParts.Users.NewTask();
    SetStatus(1);
    co_return true;
}

// A negative time stands for the configured timeout. The look comes before the time check, so
// there is at least one look even with a limit of 0, and a window that appears during the last
// pause is still found.
TAsyncTask<bool> TServerLifecycle::WaitForCompleteServerWindow(int milliseconds)
{
    const std::uint32_t limit = milliseconds < 0 ? TimeoutMs() : static_cast<std::uint32_t>(milliseconds);
    const std::uint32_t start = fParts.Clock.tickCount();
    for (;;) {
        if (WindowLooksComplete()) {
            co_return true;
        }
        if (Since(start) >= limit) {
            co_return false;
        }
        co_await fParts.Waits.Sleep(LookPause(kWindowLookMs, start, limit));
    }
}

// Finding all parts of the window is not enough: while the server's status box is empty the
// program does not count as ready.
bool TServerLifecycle::WindowLooksComplete()
{
    LookAtServer();
    if (!fParts.Window.Complete()) {
        return false;
    }
    QStringList status;
    fParts.Interpreter.ReadListBox(fParts.Window.ServerBox(), status);
    return !status.isEmpty();
}

void TServerLifecycle::LoadConfig(int serverIndex)
{
    // The index comes first, because S() on the next line reads the entry it names.
    fServerIndex = serverIndex;
    fUserHideWindow = S().HideWindow;
}

// fStopAfterFlightList and its file name are left alone, since the last plan of a list may still
// be several tasks away.
void TServerLifecycle::ResetForNextTask()
{
    fStopAfterFlight = false;
    fServerEndedRace = false;
    fOverrides = {};
}

// Needs a complete window; CheckForValidTaskOnServer also needs status 1. After the checks it
// presses the button and waits for the server to finish loading. Started means status 2 is
// reached; TryAgain means another port was taken and the caller has to close the server and begin
// anew; with neither set the attempt has failed and is not repeated.
TAsyncTask<TServerLifecycle::StartTaskResult> TServerLifecycle::StartTaskDedicatedServer()
{
    StartTaskResult result;
    if (!fParts.Window.Complete()) {
        co_return result;
    }
    if (!CheckForSamePortNumber(result.TryAgain)) {
        if (!result.TryAgain) {
            // Shown only when the operator has to act; with a new port the caller closes this
            // server next.
            ShowServer(true);
        }
        fParts.Tasks.ServerStopped();
        co_return result;
    }
    if (!CheckForValidTaskOnServer()) {
        ShowServer(true);
        fParts.Tasks.ServerStopped();
        co_return result;
    }

    ClickStartStopButton();
    bool loaded = IsFinishedLoadingAfterStartingServer();
    bool failed = false;
    const std::uint32_t start = fParts.Clock.tickCount();
    while (!loaded && !failed && Since(start) < TimeoutMs()) {
        if (StartRefusedWhileClosing()) {
            // The server is closed next; the task it loads is not taken up.
            fParts.Tasks.ServerStopped();
            co_return result;
        }
        // This call reads the server window; LastOutputLineIs below reads nothing itself and
        // judges the text fetched here, so the order matters.
        loaded = IsFinishedLoadingAfterStartingServer();
        if (LastOutputLineIs(kPortFailure)) {
            // The port is reported as bad before a free one is asked for; the other way round the
            // same port could be handed out again.
            if (OnMarkPortAsBad) {
                OnMarkPortAsBad(S().Port);
            }
            // Without a hook the answer is -1, the same as when no port is free.
            const int port = OnGiveMeAFreePort ? OnGiveMeAFreePort() : -1;
            if (port >= 0) {
                TakePort(port);
                result.TryAgain = true;
            }
            // Set also when another port was taken: it ends the loop and keeps the timeout text
            // below from being written.
            failed = true;
        }
        if (!loaded && !failed) {
            co_await fParts.Waits.Sleep(LookPause(kWindowLookMs, start, TimeoutMs()));
        }
    }

    if (loaded) {
        WriteText(u"Started task on CDS."_s);
        // The status is set before the hook, so whoever is told of the loaded task already finds
        // 2.
        SetStatus(2);
        if (OnTaskLoaded) {
            OnTaskLoaded();
        }
        PlayTaskSound();
        result.Started = true;
        co_return result;
    }
    if (failed && !result.TryAgain) {
        WriteText(u"There is a problem with starting the task on server. Looks like port forwarding or "
                  u"generel port "
                  "problems."_s);
        // Takes back the press from above: the button that starts a task also stops it.
        ClickStartStopButton();
        co_await OfferServerDebugFile();
        ShowServer(true);
    }
    if (!failed) {
        WriteText(u"Timeout error. Could not start the task in the CDS."_s);
    }
    fParts.Tasks.ServerStopped();
    SetStatus(1);
    co_return result;
}

// Returns true only if the file was created. A file that is already there is left as it is and no
// question is asked.
TAsyncTask<bool> TServerLifecycle::OfferServerDebugFile()
{
    const QString debugFile = ServerDirectory() + u"ServerDebug.dat"_s;
    if (QFileInfo::exists(debugFile)) {
        co_return false;
    }
    if (!co_await AskUser(fParts.Questions, TUserQuestion::CreateServerDebugFile())) {
        co_return false;
    }
    // Opening for writing creates the file, and leaving the function closes it; it stays empty.
    QFile file(debugFile);
    co_return file.open(QIODevice::WriteOnly);
}

// Works only from status 2. True means the command was handed over and status 3 set, not that the
// server has answered.
bool TServerLifecycle::StartFlightDedicatedServer()
{
    if (Status() != 2) {
        return false;
    }
    SendCommand(u".start"_s);
    WriteText(u"Start procedure is running."_s);
    SetStatus(3);
    return true;
}

// Presses the button, waits for the "Confirm" box, answers it with Enter and waits for it to go.
// Each true return comes after TaskStopped, which sets status 1; false means there was no task to
// stop or no box appeared in time.
TAsyncTask<bool> TServerLifecycle::StopFlight()
{
    if (Status() <= 1 || !fParts.Window.Complete()) {
        co_return false;
    }
    if (fParts.Tasks.GetActiveTask(false) < 0) {
        WriteText(u"There is no active task on the server."_s);
        co_return false;
    }
    if (fServerEndedRace) {
        // Pressing the button now would ask a loading server for a "Confirm" box it never shows.
        TaskStopped(u"The server ended the race itself and loads its next flight plan."_s);
        co_return true;
    }
    // Counted before the press, since the output may still show restart lines of earlier races;
    // only a higher count afterwards means that this race has ended by itself.
    const qsizetype restartsBefore = RestartLinesShown();
    ClickStartStopButton();
    const std::uint32_t start = fParts.Clock.tickCount();
    platform::WindowHandle box = GetPopupBoxHWND(kConfirmTitle);
    for (int look = 1; box == 0 && Since(start) < TimeoutMs(); ++look) {
        // With ten looks to a read, the output is read about every 100 ms at the first pace of 10
        // ms and about once a second after the looks have slowed to 100 ms.
        if (look % kLooksPerOutputRead == 0 && RestartLinesShown() > restartsBefore) {
            fServerEndedRace = true;
            TaskStopped(u"The server ended the race itself and loads its next flight plan."_s);
            co_return true;
        }
        co_await fParts.Waits.Sleep(LookPause(kBoxLookMs, start, TimeoutMs()));
        box = GetPopupBoxHWND(kConfirmTitle);
    }
    if (box == 0) {
        WriteText(u"Timeout error. Could not stop the CDS."_s);
        co_return false;
    }
    fParts.Windows.postKeyDownEnter(box);
    // The quick pace begins anew at the confirmation, but the time limit remains that of the whole
    // stop: with a timeout of 60 s and the box answered after 20 s, 40 s are left. The min keeps
    // the subtraction from falling below zero.
    const std::uint32_t confirmed = fParts.Clock.tickCount();
    const std::uint32_t leftAfterConfirm = TimeoutMs() - std::min(TimeoutMs(), Since(start));
    while (GetPopupBoxHWND(kConfirmTitle) != 0 && Since(start) < TimeoutMs()) {
        co_await fParts.Waits.Sleep(LookPause(kBoxLookMs, confirmed, leftAfterConfirm));
    }
    TaskStopped(u"Stopped task on CDS."_s);
    co_return true;
}

// The common end of a stop, whether the button or the server itself ended the race. The hook runs
// before SetStatus(1), so during it Status() still gives the old stage.
void TServerLifecycle::TaskStopped(const QString& line)
{
    WriteText(line);
    const int oldStatus = Status();
    if (OnTaskStopped) {
        OnTaskStopped(oldStatus);
    }
    SetStatus(1);
    PlayTaskSound();
    StartExternalProgram();
}

// Reads the window anew, then counts. A count, unlike a yes or no, lets StopFlight tell a new line
// from one already there.
qsizetype TServerLifecycle::RestartLinesShown()
{
    fParts.Interpreter.ReadServerWindow(fParts.Window.ServerBox(), fParts.Window.ServerOutput());
    const TServerTextLines& text = fParts.Interpreter.ServerText();
    qsizetype count = 0;
    for (qsizetype line = 0; line < text.Count(); ++line) {
        if (text.Line(line).trimmed() == kServerRestarting) {
            ++count;
        }
    }
    return count;
}

TAsyncTask<bool> TServerLifecycle::TerminateDedicatedServer()
{
    if (!fParts.Window.Complete()) {
        if (ServerDoesNotRespond()) {
            // The program runs but its window answers nothing: it is not closed, and its files stay.
            WriteText(u"[Warning] The server does not respond, so it cannot be closed now."_s);
            co_return false;
        }
        co_return true;
    }
    // Kept in a local because GetPopupBoxHWND renews the map, which forgets the window once the
    // process has ended; the loops still need the handle to ask whether the window is gone.
    const platform::WindowHandle main = fParts.Window.MainHandle();
    fParts.Windows.postSystemCommand(main, platform::SystemCommand::Close);
    std::uint32_t start = fParts.Clock.tickCount();
    platform::WindowHandle box = GetPopupBoxHWND(kConfirmTitle);
    // Ends in one of three ways: the window closes without asking, the "Confirm" box appears, or
    // the time is up.
    while (fParts.Windows.isWindow(main) && box == 0 && Since(start) < TimeoutMs()) {
        co_await fParts.Waits.Sleep(LookPause(kCloseLookMs, start, TimeoutMs()));
        box = GetPopupBoxHWND(kConfirmTitle);
    }
    if (fParts.Windows.isWindow(main) && box != 0) {
        fParts.Windows.postKeyDownEnter(box);
        // The time starts afresh once the box is answered, so closing can take up to about twice
        // the timeout.
        start = fParts.Clock.tickCount();
        while (fParts.Windows.isWindow(main) && Since(start) < TimeoutMs()) {
            // The request is repeated each round and a box that is still there or comes up again
            // is answered, so that one unheard key press does not use up the whole wait.
            fParts.Windows.postSystemCommand(main, platform::SystemCommand::Close);
            if (const platform::WindowHandle again = GetPopupBoxHWND(kConfirmTitle); again != 0) {
                fParts.Windows.postKeyDownEnter(again);
            }
            co_await fParts.Waits.Sleep(kWindowLookMs);
        }
    } else if (fParts.Windows.isWindow(main)) {
        WriteText(u"Timeout error. Could not close CDS."_s);
    }
    if (fParts.Windows.isWindow(main)) {
        WriteText(u"Timeout error. CDS seems to stay open."_s);
        co_return false;
    }
    // The map lets go of the closed server; no other process is looked at.
    LookAtServer(false);
    // The state of this run is put back before OnServerClosed and the status hook are called, so
    // that they do not find values of the closed server.
    fParts.Users.ServerStopped();
    fCompetitionStarted = -1;
    fServerEndedRace = false;
    if (OnServerClosed) {
        OnServerClosed();
    }
    SetStatus(0);
    WriteText(u"CDS is closed."_s);
    co_return true;
}

// --- flight-plan list and host.ini ---

int TServerLifecycle::LoadSFL(const QString& fileName, bool loadedAutomatic)
{
    // Stays -1 when no line names an existing file; SetFlightplan then refuses the index.
    // Otherwise the first plan of the list is the one to start, and the others are only added.
    int first = -1;
    const QStringList lines = ReadTextFileLines(fileName);
    for (const QString& line : lines) {
        if (QFileInfo(line).isFile()) {
            const int index =
                fParts.Tasks.AddTask(QFileInfo(line).fileName(), line, -1, loadedAutomatic, true);
            if (first < 0) {
                first = index;
            }
        }
    }
    // Noted for StartServer, which compares it with the path of the task it is about to start.
    if (!lines.isEmpty() && QFileInfo(lines.last()).isFile()) {
        fStopAfterFlightFile = lines.last();
    }
    return first;
}

bool TServerLifecycle::SetFlightplan(int index)
{
    // An index of -1 arrives here when nothing is selected or a list held no usable file.
    if (index < 0 || fServerIndex < 0 ||
        fServerIndex >= static_cast<int>(fParts.Config.DedicatedServers.size())) {
        WriteText(u"No task defined."_s);
        return false;
    }
    if (!WriteFlightplanList(index)) {
        WriteText(u"[Error] The flight-plan list \"%1\" cannot be written."_s.arg(
            ServerDirectory() + QLatin1String(kFlightPlanListName)));
        return false;
    }
    // Made active only after the list is written, so a failed write leaves the active task as it
    // was.
    fParts.Tasks.ChangeActiveTask(index);
    WriteText(u"Changed flightplanlist for the task \"%1\"."_s.arg(fParts.Tasks.GetTaskDisplayName(index)));
    return true;
}

// Writes the chosen task first, then the ones after it, then the ones before it: with five tasks
// and index 2 the order is 2, 3, 4, 0, 1. Tasks that may not run again are left out, but the
// chosen one is written without that check.
bool TServerLifecycle::WriteFlightplanList(int index)
{
    QByteArray bytes;
    const auto writePath = [&bytes](const QString& path) { bytes += SystemCodePage::encode(path) + "\r\n"; };
    if (const QString first = fParts.Tasks.GetTaskPath(index).trimmed(); !first.isEmpty()) {
        writePath(first);
    }
    const int count = fParts.Tasks.TaskCount();
    for (int task = index + 1; task < count; ++task) {
        if (fParts.Tasks.CanRunAgain(task)) {
            writePath(fParts.Tasks.GetTaskPath(task));
        }
    }
    for (int task = 0; task < index; ++task) {
        if (fParts.Tasks.CanRunAgain(task)) {
            writePath(fParts.Tasks.GetTaskPath(task));
        }
    }
    const QString listFile = ServerDirectory() + QLatin1String(kFlightPlanListName);
    // QSaveFile writes to a temporary file and replaces the old list only at commit, so a failure
    // on the way leaves the previous list whole.
    QSaveFile file(listFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return false;
    }
    // Set only once the list is in place, so that host.ini does not name a list that could not be
    // written.
    fParts.HostIni.Configuration.LastSFL = QDir::toNativeSeparators(listFile);
    return fParts.HostIni.SaveFlightplanListOnly();
}

bool TServerLifecycle::ServerFilesCanBePrepared()
{
    const QString directory = ServerDirectory();
    if (!QFileInfo(directory + QLatin1String(kProgramName)).isFile()) {
        WriteText(u"[Error] Can't start the server: there is no \"%1\" in \"%2\"."_s.arg(
            QLatin1String(kProgramName), directory));
        return false;
    }
    const QFileInfo hostIni(fParts.HostIni.Filename());
    // An existing host.ini must be a regular, writable file; for a missing one the folder must
    // allow it to be created.
    if (hostIni.exists() ? !hostIni.isFile() || !hostIni.isWritable() : !HasWriteAccess(directory)) {
        WriteText(u"[Error] Can't start the server: \"%1\" cannot be written."_s.arg(hostIni.filePath()));
        return false;
    }
    return true;
}

void TServerLifecycle::OnLoadExtraFPLConfig(TFPLExtraConfigFile& file)
{
    // Applied before the writing, because WriteServerSettings passes on the server's entry as it
    // stands at that moment.
    fOverrides.ApplyExtraConfig(file, fParts.Config, fServerIndex, fCurrentCompetitionVariables);
    WriteServerSettings();
}

void TServerLifecycle::OnLoadNoExtraFPLConfig()
{
    TFlightPlanOverrides::ApplyNoExtraConfig(fParts.Config, fServerIndex, fCurrentCompetitionVariables);
    WriteServerSettings();
}

void TServerLifecycle::WriteServerSettings()
{
    // The backup has to be taken before the first change and only once; a later one would keep
    // altered values in place of the original ones.
    if (!fParts.HostIni.Backuped()) {
        fParts.HostIni.Backup();
    }
    fParts.HostIni.AssignDedicatedServerConfig(S());
    // Close goes by this mark when it decides whether to put host.ini back.
    fParts.HostIni.SetNeedToRestore(true);
    SaveServerConfig();
}

void TServerLifecycle::SaveServerConfig()
{
    // Checked here as well, because ChangeServerName comes here without going through
    // WriteServerSettings.
    if (!fParts.HostIni.Backuped()) {
        fParts.HostIni.Backup();
    }
    if (QString error; !fParts.HostIni.Save(&error)) {
        WriteText(u"[Error] \"%1\" cannot be written. %2"_s.arg(fParts.HostIni.Filename(), error).trimmed());
    }
}

// --- looking at and operating the window ---

bool TServerLifecycle::CheckForSamePortNumber(bool& portChanged)
{
    // A false result means the port is taken by another server; portChanged then tells whether a
    // different port has been taken for this one.
    portChanged = false;
    const auto& servers = fParts.Config.DedicatedServers;
    // This server's own entry has the same port too; it is passed over because its status is at
    // most 1 when a task is being started.
    for (std::size_t other = 0; other < servers.size(); ++other) {
        if (servers[other].Port != S().Port) {
            continue;
        }
        const int index = static_cast<int>(other);
        // This server's own status is known here; only the others' are asked (2, "in use", when nobody
        // answers).
        const int status = index == fServerIndex     ? Status()
                           : OnGiveMeTheServerStatus ? OnGiveMeTheServerStatus(index)
                                                     : 2;
        if (status <= 1) {
            continue;
        }
        const int port = OnGiveMeAFreePort ? OnGiveMeAFreePort() : -1;
        if (port < 0) {
            WriteText(
                u"You can't start this server. Server \"%1\" is already running and using the same port "
                "number. Change the port number of this server first in the settings."_s.arg(
                    servers[other].DisplayName));
        } else {
            // The new port is not compared with the other servers here; that happens when the next
            // round of LoadTaskTryingPorts comes through this check again.
            TakePort(port);
            portChanged = true;
        }
        return false;
    }
    return true;
}

bool TServerLifecycle::CheckForValidTaskOnServer()
{
    QStringList flightPlans;
    // With any other status the list stays empty and the check fails just below.
    if (Status() == 1) {
        fParts.Interpreter.ReadListBox(fParts.Window.FlightBox(), flightPlans);
        fParts.Tasks.AddDSFlightPlans(flightPlans);
    }
    if (flightPlans.isEmpty()) {
        WriteText(u"Can't start the server - the flightplanlist on the DS is empty."_s);
        return false;
    }
    // A known path for the active task is enough. Otherwise the first plan shown by the server is
    // searched for in the flight-plan folders.
    if (!fParts.Tasks.GetTaskPath(fParts.Tasks.GetActiveTask(false)).isEmpty()) {
        return true;
    }
    QString firstEntry = flightPlans.first();
    // The mark is not part of the file name: "*Alps" is searched for as "Alps".
    if (firstEntry.startsWith(u'*')) {
        firstEntry.remove(0, 1);
    }
    for (const QString& folder : fParts.Config.FlightplanDirectories) {
        QStringList found;
        FindFilesRecursive(folder, firstEntry, true, found);
        if (!found.isEmpty()) {
            return true;
        }
    }
    WriteText(
        u"Can't start the server. There is no valid task loaded on the DS. Check the flightplan directories "
        "in the settings."_s);
    return false;
}

// Reads the window anew and looks for the translated text inside each status line, in any letter
// case, so further text around it does no harm.
bool TServerLifecycle::IsFinishedLoadingAfterStartingServer()
{
    fParts.Interpreter.ReadServerWindow(fParts.Window.ServerBox(), fParts.Window.ServerOutput());
    const QString& stopJoin = fParts.Translation.ServerStopJoin();
    for (const QString& item : fParts.Interpreter.ServerStatusList()) {
        if (item.contains(stopJoin, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// Looks at the text of the last ReadServerWindow. Only the last line counts, so an old failure
// with other output after it is not taken for a new one.
bool TServerLifecycle::LastOutputLineIs(const QString& line) const
{
    const auto& text = fParts.Interpreter.ServerText();
    return !text.IsEmpty() && text.Line(text.Count() - 1).trimmed() == line;
}

// The button is met by its place, 100 left of the window's right edge and 56 above its bottom: a
// window 800 wide and 600 high is clicked at 700, 544. The point is relative to the window, so its
// position on the screen does not matter.
void TServerLifecycle::ClickStartStopButton()
{
    const platform::WindowHandle main = fParts.Window.MainHandle();
    const platform::Rect rect = fParts.Windows.windowRect(main);
    const auto x = static_cast<std::int16_t>((rect.right - rect.left - 100) & 0xFFFF);
    const auto y = static_cast<std::int16_t>((rect.bottom - rect.top - 56) & 0xFFFF);
    fParts.Windows.postMouse(main, platform::MouseMessage::Move, x, y);
    fParts.Windows.postMouse(main, platform::MouseMessage::LeftButtonDown, x, y);
    fParts.Windows.postMouse(main, platform::MouseMessage::LeftButtonUp, x, y);
}

void TServerLifecycle::SendCommand(const QString& command)
{
    if (OnSendTextToServer) {
        // Paced with the unit's other lines, so neither overwrites the other in the box.
        OnSendTextToServer(command);
        return;
    }
    // Without a hook the command goes straight into the box; the text must be there before the
    // Enter that confirms it.
    fParts.Windows.setWindowText(fParts.Window.UserInput(), command.toStdU16String());
    fParts.Windows.postKeyDownEnter(fParts.Window.UserInput());
}

// Each call renews the window map, so handles read from it earlier may be out of date afterwards.
platform::WindowHandle TServerLifecycle::GetPopupBoxHWND(const QString& title)
{
    // A box of a server that has ended is gone with it.
    LookAtServer(false);
    return fParts.Window.GetDialogBox(title);
}

// Looks for the process already known first, and searches by path only if that one is gone and
// byName allows it. With byName false a server that has ended leaves an empty map, so closing code
// does not take up another program from the same folder.
void TServerLifecycle::LookAtServer(bool byName)
{
    const TProcessItem* seen = fParts.Window.Process();
    // Copied by value, because the item may belong to the look that is refreshed below. The start
    // time goes with the id since the system can give the id of an ended process to a new one.
    const std::optional<TProcesses::KnownProcess> known =
        seen != nullptr ? std::optional(TProcesses::KnownProcess{seen->ProcID(), seen->StartTime(), fParts.Window.Path()})
                        : std::nullopt;
    // The map may point into the look about to be replaced.
    fParts.Window.Clear();
    if (known) {
        fOwnLook->RefreshKnown({&*known, 1});
    } else {
        // What the last look saw may have ended since: the inventory, not this look, said so.
        fOwnLook->Clear();
    }
    if (fOwnLook->Count() == 0 && byName) {
        // A server not yet (or no longer) known by its process is found by its path, as the inventory does.
        fOwnLook->ResetFilenamesInUse();
        fOwnLook->AddSearchFilename(fParts.Window.Path());
        fOwnLook->Refresh();
    }
    // The map gets a pointer into fOwnLook, good only until the next look replaces the items;
    // hence the Clear above and the check in the destructor.
    if (fOwnLook->Count() > 0) {
        // As the inventory hands a map its processes: the last one of the path counts.
        fParts.Window.NewData(&fOwnLook->Items().back());
    }
}

void TServerLifecycle::HideServer(bool userInput)
{
    const platform::WindowHandle main = fParts.Window.MainHandle();
    if (main == 0) {
        return;
    }
    fParts.Windows.showWindow(main, platform::ShowMode::Hide);
    // The owner is a window of its own and would stay visible if only the main window were hidden.
    if (const platform::WindowHandle owner = fParts.Windows.owner(main); owner != 0) {
        fParts.Windows.showWindow(owner, platform::ShowMode::Hide);
    }
    fServerWindowIsHidden = true;
    if (userInput) {
        fUserHideWindow = true;
    }
    WriteText(u"Server window is hidden now."_s);
}

void TServerLifecycle::ShowServer(bool userInput)
{
    const platform::WindowHandle main = fParts.Window.MainHandle();
    if (main == 0) {
        return;
    }
    const platform::WindowHandle owner = fParts.Windows.owner(main);
    if (owner != 0) {
        // Restored as well as shown, since a server to be hidden was opened minimized.
        fParts.Windows.sendSystemCommand(owner, platform::SystemCommand::Restore);
        fParts.Windows.showWindow(owner, platform::ShowMode::Show);
    }
    fParts.Windows.showWindow(main, platform::ShowMode::Show);
    fParts.Windows.setForegroundWindow(main);
    // A window that was not hidden is still brought to the front, but no text is written for it.
    if (fServerWindowIsHidden) {
        WriteText(u"Server window is visible now."_s);
    }
    fServerWindowIsHidden = false;
    // The failure paths also pass true here, so after them the next start hides the window only if
    // the setting asks for it.
    if (userInput) {
        fUserHideWindow = false;
    }
}

void TServerLifecycle::PlayTaskSound()
{
    // Sound is optional: without a player, or with a sound file that is missing, the task goes on
    // silently.
    if (fParts.Sound && S().UseSound && QFileInfo(S().SoundFile).isFile()) {
        fParts.Sound->playFile(QDir::toNativeSeparators(S().SoundFile).toStdU16String());
    }
}

void TServerLifecycle::StartExternalProgram()
{
    const QFileInfo program(S().ExternalProg);
    if (S().StartExternalProg && program.isFile()) {
        fParts.Windows.openFile(QDir::toNativeSeparators(program.filePath()).toStdU16String(),
                                S().ExternalProgParam.toStdU16String(),
                                QDir::toNativeSeparators(program.absolutePath()).toStdU16String(),
                                platform::ShowMode::Show);
    }
}

void TServerLifecycle::ChangeServerName(const QString& newServerName)
{
    if (newServerName.isEmpty()) {
        return;
    }
    // Both copies are changed, since SaveServerConfig writes the values held for host.ini and does
    // not read the server's entry.
    S().ServerName = newServerName;
    fParts.HostIni.Configuration.ServerName = newServerName;
    SaveServerConfig();
}

bool TServerLifecycle::IsTaskSelected() const
{
    return fParts.Tasks.GetSelectedTask() >= 0;
}

bool TServerLifecycle::CanTaskStarted() const
{
    return fParts.Tasks.CanRunAgain(fParts.Tasks.GetSelectedTask());
}

const QString& TServerLifecycle::GetPath() const
{
    return S().Path;
}

// --- small helpers ---

bool TServerLifecycle::ServerProgramRuns()
{
    // The look includes the search by path, so a program from this folder that was started by
    // other means counts as well.
    LookAtServer();
    return fParts.Window.Process() != nullptr;
}

// Judges the map as the last look left it and does not look itself: a process is known, but no
// main window was found for it.
bool TServerLifecycle::ServerDoesNotRespond() const
{
    return fParts.Window.MainHandle() == 0 && fParts.Window.Process() != nullptr;
}

// Without a hook the program counts as not closing. The text is written here, so callers only have
// to leave.
bool TServerLifecycle::StartRefusedWhileClosing()
{
    if (!OnProgramClosing || !OnProgramClosing()) {
        return false;
    }
    WriteText(u"The program is closing: no server or task is started."_s);
    return true;
}

void TServerLifecycle::TakePort(int port)
{
    // Written before the change, because the text needs the old port.
    WriteText(u"Port %1 could not be used; the server now uses port %2."_s.arg(S().Port).arg(port));
    S().Port = port;
    // Told at once, before the server is closed and started again, so that the pool cannot hand the same
    // port to another server starting meanwhile.
    if (OnServerUseAnotherPort) {
        OnServerUseAnotherPort(fServerIndex, port);
    }
}

// Callers append a file name directly: "C:/Condor" becomes "C:/Condor/". An empty path stays
// empty, since a lone slash would mean the root folder.
QString TServerLifecycle::ServerDirectory() const
{
    QString path = S().Path;
    if (!path.isEmpty() && !path.endsWith(u'/') && !path.endsWith(u'\\')) {
        path += u'/';
    }
    return path;
}

// Looks the entry up at each call, so no reference has to be kept across a co_await. at() checks
// the range: an index of -1 turns into a huge number and raises an exception.
TDedicatedServerConfig& TServerLifecycle::S()
{
    return fParts.Config.DedicatedServers.at(static_cast<std::size_t>(fServerIndex));
}

const TDedicatedServerConfig& TServerLifecycle::S() const
{
    return fParts.Config.DedicatedServers.at(static_cast<std::size_t>(fServerIndex));
}

int TServerLifecycle::Status() const
{
    return S().Status;
}

// The hook is called only for a real change, and after the new value is stored.
void TServerLifecycle::SetStatus(int status)
{
    if (S().Status == status) {
        return;
    }
    S().Status = status;
    if (OnStatusChanged) {
        OnStatusChanged(status);
    }
}

void TServerLifecycle::WriteText(const QString& line)
{
    if (OnWriteText) {
        OnWriteText(line);
    }
}

// The setting is in seconds: 60 gives 60000. A negative one counts as 0, with which the waiting
// loops give up after their first look.
std::uint32_t TServerLifecycle::TimeoutMs() const
{
    return static_cast<std::uint32_t>(std::max(0, fParts.Config.Timeout)) * 1000U;
}

// Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 4 it gives 10.
std::uint32_t TServerLifecycle::Since(std::uint32_t startTick) const
{
    return fParts.Clock.tickCount() - startTick;
}
