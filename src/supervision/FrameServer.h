#pragma once

#include "core/CompetitionVariables.h"
#include "core/DateTime.h"
#include "core/ListBoxView.h"
#include "core/NotificationSink.h"
#include "serverwindow/CondorWindow.h"
#include "settings/CDSConfigFile.h"
#include "settings/PendrelConfigFile.h"
#include "flightplans/TaskList.h"
#include "supervision/AsyncTask.h"
#include "supervision/ChatAutomation.h"
#include "supervision/ClockTimer.h"
#include "supervision/LogDelivery.h"
#include "supervision/ServerLifecycle.h"
#include "supervision/ServerListHooks.h"
#include "supervision/ServerlistPublishing.h"
#include "supervision/ServerLogs.h"
#include "supervision/ServerOutputHandler.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/ServerUnitView.h"
#include "supervision/StartStopTimes.h"
#include "supervision/UserList.h"
#include "web/CTDB.h"
#include "web/CTDBQueueFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Clock;
class SoundPlayer;
class WindowSystem;
} // namespace platform
class TClockWaits;
class TWindowPositionConfig;
class TCondorTranslation;
class TUserQuestions;

// The supervision unit of one server: owns its window map, output interpreter, pilot list, task list and
// lifecycle, and runs the heartbeat (CheckServer) that the controller calls every second. It derives the
// server's status code from what the window shows, follows the task through join time, race start and
// landing, closes the server after all pilots have landed or at a stop time, starts it at a start time and
// hands the next flight plan to the server when a race has ended.
//
// Operations that wait for the server (start, close, start the flight) run as the unit's one running
// operation; the cycle stays out while it runs and looks again once it has ended.
class TframeServer final : public TServerOutputHandler
{
public:
    struct Parts
    {
        platform::WindowSystem& Windows;
        const platform::Clock& Clock;
        TClockWaits& Waits;
        TUserQuestions& Questions;
        const TCondorTranslation& Translation;
        platform::SoundPlayer* Sound = nullptr;
        TServerUnitView* View = nullptr;           // none: nothing shown
        const TServerlistServices* ServerLists = nullptr; // none: nothing published
        // Where unanswered task database uploads are kept, shared by all units; none: the unit keeps
        // its own in the settings folder.
        TCTDBQueueFile* TaskDatabaseQueue = nullptr;
        // Where the unit reports what an operator who is not watching wants to hear of; none: nothing.
        TNotificationSink* Notifications = nullptr;
    };

    static inline const QString kStopjoinIn = QStringLiteral("Stopjoin in:");
    static inline const QString kRaceStartsIn = QStringLiteral("Race starts in:");

    // settings: the program's settings; the unit works on its own copy.
    TframeServer(Parts parts, int serverIndex, const TPendrelConfigFile& settings);
    TframeServer(const TframeServer&) = delete;
    TframeServer& operator=(const TframeServer&) = delete;
    ~TframeServer() override;

    // --- callbacks for the controller; none is raised when unassigned ---
    std::function<void(const QString& value, const QString& serverName)> OnNewStatusText;
    std::function<void(int value, int serverIndex)> OnNewServerStatus;
    std::function<void(const QString& task, int serverIndex, bool& serverStarted,
                       const TCompetitionVariables& competitionVariables)>
        OnNewServerNeeded;
    std::function<void(TConfiguration& config)> OnGiveMeTheConfig;
    std::function<int(int serverIndex)> OnGiveMeTheServerStatus;
    std::function<void(int serverIndex)> OnPrepareNextTaskStart;
    std::function<int()> OnGiveMeAFreePort;
    std::function<void(int port)> OnMarkPortAsBad;
    std::function<void(int serverIndex, int port)> OnServerUseAnotherPort;
    // The program's own main window back to the foreground after a server window took it.
    std::function<void()> OnBringOwnWindowToFront;
    // Every automatic-text event the unit raises, after the chat has taken it.
    std::function<void(int event, const QString& someText)> OnAddEvent;

    // Takes a new copy of the settings, the server now at serverIndex; its status goes with it.
    void LoadConfig(const TPendrelConfigFile& config, int serverIndex, bool resetAutoTime);

    // --- the heartbeat ---
    void CheckServer();
    // Puts back the server's own host.ini values that an earlier run (killed during a race) left on
    // disk, and says so. Only for a server known not to run: a running one is taken over, and its
    // close puts them back.
    void RestoreLeftOverHostIni();
    // Runs the unit's timers that are due (the event loop does it too).
    void PollTimers();

    // --- operations that wait; false when another one still runs ---
    bool RunOperation(TAsyncTask<bool> operation);
    bool OperationRunning() const;
    TServerLifecycle& Lifecycle() { return *fLifecycle; }

    // --- status ---
    int GetStatus() const;
    void SetStatus(int newStatus);
    int Status() const { return GetStatus(); }

    // --- the steps of the cycle ---
    void ServerStatusHandling(int status);
    int CloseServerHandling(int status);
    void JoinTimeIsOver();
    void GetFlightplanFromDS(int status);
    void DoWorkForTaskStop(int status);
    void PrepareAllStufForNextTask();
    void CheckTheNeedForOtherMoreServers();
    void CheckLeader(const QString& newLeader);
    void CheckFlownDistance(const QString& newDistance);
    QString CalcEstimatedTime(int status);
    int GetSimulatorTime() const;
    int CheckStartServer(int status);
    void ModifyStartStopDateTime();
    void ChangeStartServerLabel(const QString& mode);
    void ChangeStopServerLabel(const QString& mode);
    void DisplayServerVersion(bool resetAutoTime);
    void DisplayStatus(int status);
    void RefreshUserCountLabel() override;
    void TaskSelectionChanged();
    TStartStopTimes& Times() { return fTimes; }

    // --- what the panel forwards ---
    void btnChangeStartDateClick();
    void btnChangeStopDateClick();

    // --- properties ---
    TCondorWindow& CondorWindow() { return *fCondorWindow; }
    int CompetitionStarted() const { return fLifecycle->CompetitionStarted(); }
    void SetCompetitionStarted(int value) { fLifecycle->SetCompetitionStarted(value); }
    bool IsServerWindowHidden() const { return fLifecycle->ServerWindowIsHidden(); }
    int StartOtherServers = -1;
    bool Closing = false;
    bool RemoteControlled = false;
    bool RemoteViewed = false;
    int UserCount() const { return fUserList->Count(); }
    int ServerIndex() const { return fServerIndex; }

    const TServerUnitDisplay& Display() const { return fDisplay; }
    const QStringList& StatusMemo() const { return fLogs->StatusMemo().Lines(); }
    const QStringList& ServerOutputMemo() const { return fLogs->ServerOutputMemo().Lines(); }
    TServerLogs& Logs() { return *fLogs; }
    TLogDelivery& LogDelivery() { return *fLogDelivery; }
    TChatAutomation& Chat() { return *fChat; }
    TCTDB& TaskDatabase() { return *fCTDB; }
    TServerListHooks& ServerLists() { return *fServerLists; }
    TUserList& UserList() { return *fUserList; }
    TTaskList& Tasklist() { return *fTasklist; }
    TConfiguration& Config() { return fConfig.Configuration; }
    const TServerOutputInterpreter& Interpreter() const { return *fInterpreter; }
    bool NotTalking() const { return fNotTalking; }
    // The server program runs but its windows answer nothing.
    bool ServerNotResponding() const { return fNotRespondingWarned; }
    bool CloseCountdownRunning() const { return tmrCloseServerIn.Enabled(); }
    const QString& CurrentJoinTime() const { return fCurrentJoinTime; }
    const QString& CurrentRaceStartTime() const { return fCurrentRaceStartTime; }
    TDateTime StartDateTime() const { return fStartDateTime; }

    // --- what the output interpreter hands on ---
    void UpdateServerList() override;
    void ServerlistUpdateJoinTime(int status) override;
    void ServerlistUserAdd(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserDelete(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserJoined(const QString& userName, bool flightIsStarted) override;
    void ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted) override;
    void ServerlistTalking(const QString& talkingText, const QString& userName, bool flightIsStarted) override;
    void AddEvent(int event, const QString& someText) override;
    void InfoTextHandling(const QString& textLine, const QString& textCommand) override;
    void VoteForKickHandling(const QString& textLine) override;
    void CheckForAbuse(const QString& textLine) override;
    void WriteText(const QString& s) override;
    void WriteServerOutput(const QString& textLine) override;
    bool NotTalkingTimerRunning() const override { return tmrNotTalkingTimer.Enabled(); }
    void RestartNotTalkingTimer() override { tmrNotTalkingTimer.Start(); }

private:
    TDedicatedServerConfig* Server();
    const TDedicatedServerConfig* Server() const;
    void ConnectLifecycle();
    // The upper panel's height is kept in the settings file under "Server" and the server index.
    TWindowPositionConfig Positions() const;
    QString DividerSection() const;
    void ConnectUserList();
    void ConnectLogs();
    void CreateChat();
    TTaskDatabaseFacts TaskDatabaseFacts() const;
    // The task database: the running task is checked once, and its race's results go up when it ends;
    // only while the settings use the database.
    void CreateTaskDatabase(TCTDBQueueFile* sharedQueue);
    QString TaskDatabaseServiceUrl() const;
    void StartCTDB();
    void SendCTDB();
    void CreateServerLists(const TServerlistServices* services);
    qint64 MillisecondsToForcedStop() const;
    // The steps of CheckServer while the server window exists, and once after it has gone.
    void CheckVisibleServer(int& status);
    void ServerHasGone(int& status);
    // The server's windows answer nothing while its program runs; ended after the configured minutes.
    void ServerDoesNotRespond();
    void ServerRespondsAgain();
    void ForgetNotResponding();
    void StatusChanged(int newStatus);
    void Notify(TNotificationKind kind, const QString& detail = {});
    void NotifyStatusChange(int newStatus);
    void NotifyRaceEnded();
    void RestartOnNextFlightPlan();
    TAsyncTask<bool> CloseAndStartNext();
    void RaceStartLine(const QString& value);
    void SaveLogfile();
    void ScanRaceResultFiles();
    void ShowTaskFigures(int status);
    void ClearTaskFields();
    void tmrCloseServerInTimer();
    void tmrNotTalkingTimerTimer();
    void StopAtStopTime(int& status);
    void PublishDisplay();
    QString StatusValue(const QString& line, const QString& translationText) const;

    Parts fParts;
    int fServerIndex;
    TPendrelConfigFile fConfig;
    TMemoryListBox fOwnPilotBox;
    TMemoryListBox fOwnTaskBox;
    TListBoxView* fTaskBox;
    std::unique_ptr<TServerListHooks> fServerLists;
    std::unique_ptr<TCondorWindow> fCondorWindow;
    std::unique_ptr<TUserList> fUserList;
    std::unique_ptr<TTaskList> fTasklist;
    std::unique_ptr<TCDSConfigFile> fHostIni;
    std::unique_ptr<TServerLogs> fLogs;
    // After the logs: a delivery still running is waited for before the logs it reports to go.
    std::unique_ptr<TLogDelivery> fLogDelivery;
    std::unique_ptr<TChatAutomation> fChat;
    std::unique_ptr<TServerOutputInterpreter> fInterpreter;
    std::unique_ptr<TServerLifecycle> fLifecycle;
    // After the logs, which it writes to; its queue file outlives it.
    std::unique_ptr<TCTDBQueueFile> fOwnTaskDatabaseQueue;
    std::unique_ptr<TCTDB> fCTDB;
    TStartStopTimes fTimes;
    TAsyncTask<bool> fOperation;

    TClockTimer tmrNotTalkingTimer;
    TClockTimer tmrCloseServerIn;

    bool fCheckIsRunning = false;
    bool fServerIsExecuted = false;
    QStringList fDSFlightplans;
    QString fCurrentJoinTime;
    QString fCurrentRaceStartTime;
    bool fJoinIsRunning = false;
    bool fWaitForRace = false;
    TDateTime fStartDateTime = TDateTime::never();
    bool fWantMoreServersSended = false;
    bool fNotTalking = false;
    bool fWarnedIfForced = false;
    std::optional<std::uint32_t> fNotRespondingSince; // tick count of the first look without an answer
    bool fNotRespondingWarned = false;
    bool fUnresponsiveServerEnded = false;
    bool fKickSent = false; // the close countdown kicked the pilots, who have not all left yet
    QString fOldLeaderForServerlist;
    QString fOldFlownDistanceForServerlist;
    int fNotifiedStatus = 0;
    bool fRaceNotified = false; // a race start was reported and its end is not yet

    TServerUnitDisplay fDisplay;
    TServerUnitDisplay fShownDisplay;
    bool fDisplayShown = false;
};
