#pragma once

#include "core/CompetitionVariables.h"
#include "platform/WindowTypes.h"
#include "supervision/AsyncTask.h"
#include "supervision/FlightPlanOverrides.h"
#include "supervision/OperationGate.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Clock;
class SoundPlayer;
class WindowSystem;
} // namespace platform
class TCDSConfigFile;
class TClockWaits;
class TCondorTranslation;
class TCondorWindow;
class TFPLExtraConfigFile;
class TProcesses;
class TServerOutputInterpreter;
class TTaskList;
class TUserList;
class TUserQuestions;
struct TConfiguration;
struct TDedicatedServerConfig;

// Drives one server program through its life for its supervision unit: prepares its flight-plan list
// and host.ini, runs it, loads a task, starts and stops the flight and closes it, by operating its
// window as a user would and waiting for each visible reaction up to the configured time-out.
//
// Every operation that waits is a coroutine: it yields to the event loop at each wait, so the other
// units stay supervised meanwhile. One operation runs at a time (Busy keeps the unit's own cycle out);
// a second one is refused. The caller owns the task an operation returns and must end it (destroy it)
// before this object; ending it while it waits stops the operation there.
class TServerLifecycle
{
public:
    // The parts of the unit the lifecycle works on; all outlive it.
    struct Parts
    {
        platform::WindowSystem& Windows;
        const platform::Clock& Clock;
        TClockWaits& Waits;
        TUserQuestions& Questions;
        TCondorWindow& Window;
        const TCondorTranslation& Translation;
        TServerOutputInterpreter& Interpreter;
        TUserList& Users;
        TTaskList& Tasks;
        TCDSConfigFile& HostIni;
        TConfiguration& Config;                 // the unit's own copy of the settings
        platform::SoundPlayer* Sound = nullptr; // none: no task sound
    };

    static constexpr const char* kProgramName = "CondorDedicated.exe";
    static constexpr const char* kFlightPlanListName = "Pendrel.sfl";

    TServerLifecycle(Parts parts, int serverIndex);
    TServerLifecycle(const TServerLifecycle&) = delete;
    TServerLifecycle& operator=(const TServerLifecycle&) = delete;
    ~TServerLifecycle();

    // --- callbacks of the unit, each with its default when not set ---
    std::function<int(int serverIndex)> OnGiveMeTheServerStatus;           // 2
    std::function<int()> OnGiveMeAFreePort;                                // -1
    std::function<void(int port)> OnMarkPortAsBad;                         // nothing
    std::function<void(int serverIndex, int port)> OnServerUseAnotherPort; // nothing
    // The unit's status memo and status code.
    std::function<void(const QString& line)> OnWriteText;
    std::function<void(int status)> OnStatusChanged;
    // The unit's work around a task: before the next one is prepared, after one was stopped.
    std::function<void()> OnPrepareNextTask;
    std::function<void(int oldStatus)> OnTaskStopped;
    // A task has been loaded (the join time and the periodical text take it up); the server has closed.
    std::function<void()> OnTaskLoaded;
    std::function<void()> OnServerClosed;
    // The program's own main window back to the foreground; nothing without a window.
    std::function<void()> OnBringOwnWindowToFront;
    // Types a command into the server's input box; without it, the lifecycle types it itself.
    std::function<void(const QString& command)> OnSendTextToServer;
    // The program is closing: servers are closed, none is started and no task is loaded or started.
    std::function<bool()> OnProgramClosing;

    // --- the public operations; each result means "done" ---
    TAsyncTask<bool> StartDedicatedServer(TCompetitionVariables competitionVariables, int taskId,
                                          QString taskFilename, bool loadedAutomatic,
                                          bool stopServerAfterFlight);
    TAsyncTask<bool> StartFlight();
    TAsyncTask<bool> StopFlightDedicatedServer();
    TAsyncTask<bool> CloseDedicatedServer(bool checkConnectedUsers);
    // Runs the server program and waits for its window, without loading a task (onlyStart changes
    // nothing).
    TAsyncTask<bool> ExecuteDedicatedServer(bool onlyStart);
    void HideServer(bool userInput);
    void ShowServer(bool userInput);

    // Renames the server in the settings copy and in host.ini (kept first, so that closing puts it back).
    void ChangeServerName(const QString& newServerName);
    bool IsTaskSelected() const;
    bool CanTaskStarted() const;
    bool CanStartTask() const { return Status() < 2; }
    const QString& GetPath() const;

    // An operation runs: the unit's own cycle stays out.
    bool Busy() const { return fGate.Busy(); }
    int Status() const;
    bool StopAfterFlight() const { return fStopAfterFlight; }
    bool StopAfterFlightList() const { return fStopAfterFlightList; }
    const QString& StopAfterFlightFile() const { return fStopAfterFlightFile; }
    bool ServerWindowIsHidden() const { return fServerWindowIsHidden; }
    // The operator wants the server window hidden whenever it appears.
    bool UserHideWindow() const { return fUserHideWindow; }
    int CompetitionStarted() const { return fCompetitionStarted; }
    void SetCompetitionStarted(int value) { fCompetitionStarted = value; }
    const TCompetitionVariables& CurrentCompetitionVariables() const { return fCurrentCompetitionVariables; }
    // The unit's settings copy was replaced, its server now at serverIndex.
    void LoadConfig(int serverIndex);
    // What a new task starts without: no stop after the flight, no flight-plan overrides.
    void ResetForNextTask();
    // One look: the window is complete and shows its status lines.
    bool WindowLooksComplete();
    QString ServerDirectory() const;
    const TFlightPlanOverrides& Overrides() const { return fOverrides; }

    // The server ended its race by itself ("Dedicated server restarting.") and loads its next flight plan:
    // stopping that task needs no button and no "Confirm" box.
    void ServerEndedRaceItself() { fServerEndedRace = true; }

    // Writes "Pendrel.sfl" for the flight plan at index and names it in host.ini; false when a file
    // could not be written.
    bool WriteFlightplanList(int index);
    // Presses the start/stop button where the server program draws it.
    void ClickStartStopButton();

private:
    struct StartTaskResult
    {
        bool Started = false;
        bool TryAgain = false;
    };

    TAsyncTask<bool> Refused();
    TAsyncTask<bool> StartServer(TOperationGate::Pass pass, TCompetitionVariables competitionVariables,
                                 int taskId, QString taskFilename, bool loadedAutomatic,
                                 bool stopServerAfterFlight);
    TAsyncTask<bool> StartFlightSteps(TOperationGate::Pass pass);
    TAsyncTask<bool> StopFlightSteps(TOperationGate::Pass pass);
    TAsyncTask<bool> CloseSteps(TOperationGate::Pass pass, bool checkConnectedUsers);
    TAsyncTask<bool> ExecuteSteps(TOperationGate::Pass pass);

    // Runs the server when it is closed and loads the task, closing and starting it again on each new port
    // the pool gives after the server could not use its own.
    TAsyncTask<bool> LoadTaskTryingPorts(int taskId, bool prepareFiles);
    TAsyncTask<bool> Close(bool checkConnectedUsers);
    TAsyncTask<bool> ExecuteDedicatedServer();
    TAsyncTask<bool> WaitForCompleteServerWindow(int milliseconds);
    TAsyncTask<StartTaskResult> StartTaskDedicatedServer();
    bool StartFlightDedicatedServer();
    TAsyncTask<bool> StopFlight();
    // The tidy-up after a task has ended, introduced by the line given.
    void TaskStopped(const QString& line);
    // How many "Dedicated server restarting." lines the output box shows now.
    qsizetype RestartLinesShown();
    TAsyncTask<bool> TerminateDedicatedServer();
    TAsyncTask<bool> CheckForConnectedUsers();
    TAsyncTask<bool> OfferServerDebugFile();

    int LoadSFL(const QString& fileName, bool loadedAutomatic);
    bool SetFlightplan(int index);
    bool CheckForSamePortNumber(bool& portChanged);
    bool CheckForValidTaskOnServer();
    bool IsFinishedLoadingAfterStartingServer();
    bool LastOutputLineIs(const QString& line) const;
    platform::WindowHandle GetPopupBoxHWND(const QString& title);
    // One look at this server alone, as the waits take it many times a second: the process the window
    // map holds, or, when it holds none or that one has ended, the processes of this server's path. A look
    // about the server known (its boxes, its end) looks at no other process: not byName.
    void LookAtServer(bool byName = true);
    void SendCommand(const QString& command);
    // Bad input found before anything is written: a line in the memo and false.
    bool ServerFilesCanBePrepared();

    void PlayTaskSound();
    void StartExternalProgram();
    void OnLoadExtraFPLConfig(TFPLExtraConfigFile& file);
    void OnLoadNoExtraFPLConfig();
    void WriteServerSettings();
    // Keeps the server's own host.ini first when not yet kept, then writes it.
    void SaveServerConfig();

    // A program of this server folder runs (looked up afresh).
    bool ServerProgramRuns();
    // The program runs but its main window answers nothing (busy or hung).
    bool ServerDoesNotRespond() const;
    // Says so when the program is closing, so that nothing is started.
    bool StartRefusedWhileClosing();
    void TakePort(int port);
    TDedicatedServerConfig& S();
    const TDedicatedServerConfig& S() const;
    void SetStatus(int status);
    void WriteText(const QString& line);
    std::uint32_t TimeoutMs() const;
    std::uint32_t Since(std::uint32_t startTick) const;
    // The pause before the next look of a wait that began at startTick and ends after limitMs: the
    // given pace at first, slower once the server has kept us waiting, never past the limit.
    std::uint32_t LookPause(std::uint32_t pace, std::uint32_t startTick, std::uint32_t limitMs) const;

    Parts fParts;
    int fServerIndex;
    TCompetitionVariables fCurrentCompetitionVariables;
    TFlightPlanOverrides fOverrides;
    bool fStopAfterFlight = false;
    bool fStopAfterFlightList = false;
    QString fStopAfterFlightFile;
    bool fServerWindowIsHidden = false;
    bool fUserHideWindow = false;
    int fCompetitionStarted = -1;
    bool fServerEndedRace = false;
    TOperationGate fGate;
    // What LookAtServer last saw; the window map may point into it until the next refresh.
    std::unique_ptr<TProcesses> fOwnLook;
};
