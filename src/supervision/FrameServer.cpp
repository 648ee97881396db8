/*
 * Runs one dedicated-server unit: it builds the parts that watch the server's windows, keep pilots
 * and tasks, chat, log and publish, and connects them by callbacks. CheckServer is the heartbeat;
 * it derives a status from 0 (not executed) to 4 (race running) from what the windows show, while
 * PollTimers drives the timers apart from it. Starting and closing are coroutines kept in
 * fOperation, and the heartbeat leaves the server alone while one runs. Status changes pass
 * through StatusChanged, which updates display, notifications and server lists. What the operator
 * sees is gathered in fDisplay and handed over by PublishDisplay.
 */
#include "supervision/FrameServer.h"

#include "core/FileFunctions.h"
#include "core/TimeFunctions.h"
#include "platform/Clock.h"
#include "platform/WindowSystem.h"
#include "serverwindow/ProcessItem.h"
#include "serverwindow/CondorTranslation.h"
#include "settings/WindowPositionConfig.h"
#include "supervision/RaceResultFiles.h"
#include "supervision/ServerListHooks.h"
#include "supervision/StatusFieldNumbers.h"
#include "supervision/User.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
// Time between all pilots having landed and the start of the close countdown when the settings ask
// for silence first.
constexpr std::uint32_t kNotTalkingMs = 20000;
// Speed behind the estimates: a task of 200 km takes 200 / 80 * 3600 = 9000 seconds, shown as "150
// min".
constexpr double kAssumedSpeedKmh = 80.0;

QDateTime UtcNow(const platform::Clock& clock)
{
    return QDateTime::fromMSecsSinceEpoch(clock.utcMilliseconds(), Qt::UTC);
}

using StatusFieldNumbers::CountdownSeconds;
using StatusFieldNumbers::LeadingNumber;

// Seconds appear only when there are some, padded to two digits: 150 gives "2:30 min", 125 gives
// "2:05 min" and 120 gives "2 min".
QString MinutesText(long long seconds)
{
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    QString text = QString::number(minutes);
    if (rest > 0) {
        text += u':' + QString::number(rest).rightJustified(2, u'0');
    }
    return text + u" min"_s;
}

// Texts of the status bar per status code: panel 0 and panel 3.
struct StatusTexts
{
    const char16_t* Status;
    const char16_t* Detail;
};
// The row number is the status code, so the order must not change. A further status needs a row
// here and a wider clamp in DisplayStatus.
constexpr StatusTexts kStatusTexts[] = {
    {u"Server is not executed", u"Offline"},    {u"Server is executed", u"Offline"},
    {u"Server is running", u"Task is online"},  {u"Task is running", u"Flight is started"},
    {u"Task is running", u"Competition started"},
};
} // namespace

// Parts are built in the order they need each other: the chat and the logs take the user and task
// lists, the lifecycle takes the interpreter and host.ini, and the preparation at the end uses
// nearly all of them. The unit works on its own copy of the settings, which LoadConfig and
// PrepareAllStufForNextTask renew.
TframeServer::TframeServer(Parts parts, int serverIndex, const TPendrelConfigFile& settings)
    : fParts(parts), fServerIndex(serverIndex), fConfig(settings),
      fTimes(parts.Clock, fConfig.Configuration, parts.Questions, [this] { return GetStatus(); }),
      tmrNotTalkingTimer(parts.Clock, kNotTalkingMs, [this] { tmrNotTalkingTimerTimer(); }),
      tmrCloseServerIn(parts.Clock, 60000, [this] { tmrCloseServerInTimer(); })
{
    // An index without a server entry still gives a complete unit, with an empty path and status
    // 0.
    const TDedicatedServerConfig* server = Server();
    const QString directory = server ? server->Path : QString();
    fCondorWindow = std::make_unique<TCondorWindow>(TCondorWindow::ExecutablePath(directory), parts.Translation);
    // Without a view the lists fill boxes the unit owns, so the code behind them works the same
    // with no window.
    TListBoxView& pilotBox = parts.View ? parts.View->PilotList() : fOwnPilotBox;
    fTaskBox = parts.View ? &parts.View->FlightPlanList() : &fOwnTaskBox;
    CreateServerLists(parts.ServerLists);
    fUserList = std::make_unique<TUserList>(parts.Clock, &pilotBox);
    fTasklist = std::make_unique<TTaskList>(*fTaskBox, fConfig, serverIndex);
    CreateChat();
    ConnectUserList();
    fHostIni = std::make_unique<TCDSConfigFile>(directory);
    fLogs = std::make_unique<TServerLogs>(TServerLogs::Parts{parts.Clock, fConfig.Configuration, *fTasklist,
                                                             *fUserList, serverIndex,
                                                             QFileInfo(fConfig.ConfigFile()).absolutePath()});
    ConnectLogs();
    fInterpreter = std::make_unique<TServerOutputInterpreter>(parts.Windows, *fUserList, *this,
                                                              fConfig.Configuration, serverIndex);
    fLifecycle = std::make_unique<TServerLifecycle>(
        TServerLifecycle::Parts{parts.Windows, parts.Clock, parts.Waits, parts.Questions, *fCondorWindow,
                                parts.Translation, *fInterpreter, *fUserList, *fTasklist, *fHostIni,
                                fConfig.Configuration, parts.Sound},
        serverIndex);
    ConnectLifecycle();
    // Needs the logs already connected, because a warning about unreadable queue lines is written
    // from there.
    CreateTaskDatabase(parts.TaskDatabaseQueue);

    DisplayServerVersion(true);
    fDisplay.JoinLabel = kStopjoinIn;
    fDisplay.StatusPanels[0] = u"DS is not running"_s;
    // The operator edits the flight-plan list of a server that is not running too: its menu must open.
    fDisplay.ListsEnabled = true;
    RefreshUserCountLabel();
    if (parts.View) {
        parts.View->SetUpperPanelHeight(
            Positions().LoadDivider(DividerSection(), parts.View->UpperPanelHeight()));
    }
    PrepareAllStufForNextTask();
    PublishDisplay();
}

TframeServer::~TframeServer()
{
    // The operation waits on parts destroyed below: end it first.
    fOperation.Reset();
    // A hidden server would go on running with no window the user could reach once the unit is
    // gone.
    if (GetStatus() > 0 && IsServerWindowHidden()) {
        fLifecycle->ShowServer(false);
    }
    if (fParts.View) {
        Positions().SaveDivider(DividerSection(), fParts.View->UpperPanelHeight());
    }
    // Ends a publication while the parts its reports read still exist.
    fServerLists.reset();
}

// Without services a TNoServerLists object is created, so the rest of the unit can call
// fServerLists without testing it.
void TframeServer::CreateServerLists(const TServerlistServices* services)
{
    if (!services) {
        fServerLists = std::make_unique<TNoServerLists>();
        return;
    }
    // The callbacks read the interpreter, the task list and other parts that the constructor
    // creates later, so they work only once those exist.
    TServerlistPublishing::TUnit unit{fParts.Clock,
                                      [this]() -> const TConfiguration& { return fConfig.Configuration; },
                                      [this] { return Server(); },
                                      [this] { return GetStatus(); },
                                      [this] { return fCurrentJoinTime; },
                                      [this] { return fCurrentRaceStartTime; },
                                      [this] { return fDisplay.Leader; },
                                      [this] { return fDisplay.DistanceFlown; },
                                      [this] { return fInterpreter->FirstRun(); },
                                      [this] { return fInterpreter->ServerStarted(); },
                                      [this](QString& landscape, double& distance) {
                                          const int active = fTasklist->GetActiveTask(true);
                                          // With no active task both outputs stay untouched and
                                          // false tells the caller not to use them.
                                          if (active < 0) {
                                              return false;
                                          }
                                          landscape = fTasklist->GetLandscape(active);
                                          distance = fTasklist->GetTaskTotalDistance(active);
                                          return true;
                                      },
                                      [this](int status) {
                                          // The box is read first because ServerStatusHandling
                                          // works on the lines the interpreter holds, not on the
                                          // window itself.
                                          fInterpreter->ReadStatusBox(fCondorWindow->ServerBox());
                                          ServerStatusHandling(status);
                                      },
                                      [this](const QString& line) { WriteText(line); }};
    fServerLists = std::make_unique<TServerlistPublishing>(std::move(unit), *services);
}

TWindowPositionConfig TframeServer::Positions() const
{
    return TWindowPositionConfig(fConfig.ConfigFile(), u"frmMain"_s);
}

// The index is part of the name, so units 0 and 1 keep their dividers apart under "Server0" and
// "Server1".
QString TframeServer::DividerSection() const
{
    return u"Server"_s + QString::number(fServerIndex);
}

void TframeServer::ConnectLogs()
{
    if (fParts.View) {
        fLogs->SetStatusView(&fParts.View->StatusMemo());
        fLogs->SetServerOutputView(&fParts.View->ServerOutputMemo());
    }
    // Asked for through a callback because the start time changes with each task, while this
    // connection is made once.
    fLogs->OnGiveMeStartDateTime = [this] { return fStartDateTime; };
    fLogs->OnNewStatusText = [this](const QString& text, const QString& serverName) {
        if (OnNewStatusText) {
            OnNewStatusText(text, serverName);
        }
    };
    fLogDelivery = std::make_unique<TLogDelivery>(TLogDelivery::TParts{
        fParts.Clock, [this]() -> const TLogfileConfig& { return fConfig.Configuration.Logfile; },
        [this](const QString& pattern) { return fLogs->GetFullFilename(pattern, false); },
        [this](const QString& line) {
            WriteText(line);
            // The headline of a failed delivery; the server's own message after it may quote an account.
            if (line.startsWith(u"[Error] "_s) && !line.startsWith(u"[Error] Message: "_s) &&
                !line.startsWith(u"[Error] Errormessage: "_s)) {
                // Cuts the eight characters of "[Error] ", so the notification carries just the
                // message.
                Notify(TNotificationKind::DeliveryFailed, line.mid(8));
            }
        }});
    fLogs->OnSendLogfiles = [this](const QString& logFile, const QString& raceResultFile) {
        fLogDelivery->SendLogfiles(logFile, raceResultFile);
    };
}

// The hooks are asked at the moment of use, so the chat answers with the present status and
// countdowns rather than with values from its creation.
void TframeServer::CreateChat()
{
    TChatAutomation::Hooks hooks;
    hooks.Status = [this] { return GetStatus(); };
    hooks.Countdowns = [this] {
        TCountdowns countdowns;
        countdowns.JoinLabel = fDisplay.JoinLabel;
        countdowns.JoinTime = fCurrentJoinTime;
        countdowns.RaceStartTime = fCurrentRaceStartTime;
        return countdowns;
    };
    hooks.WriteText = [this](const QString& line) { WriteText(line); };
    hooks.TaskDatabase = [this] { return TaskDatabaseFacts(); };
    hooks.CloseCountdownMs = [this] {
        // Negative minutes count as 0, and 5 minutes give 300000 ms. CloseServerHandling converts
        // the same setting for the timer itself, so the two have to change together.
        return static_cast<std::uint32_t>(std::max(0, fConfig.Configuration.CloseServerAfterAllLanding.AfterMinutes)) *
               60000U;
    };
    hooks.MillisecondsToForcedStop = [this] { return MillisecondsToForcedStop(); };
    fChat = std::make_unique<TChatAutomation>(
        TChatAutomation::Parts{fParts.Windows, fParts.Clock, *fCondorWindow, *fUserList, *fTasklist,
                               fConfig.Configuration},
        std::move(hooks), fServerIndex);
}

TTaskDatabaseFacts TframeServer::TaskDatabaseFacts() const
{
    TTaskDatabaseFacts facts;
    // A task the database does not know leaves the name and the results at their defaults.
    facts.Known = fCTDB->CTDB();
    if (facts.Known) {
        facts.ShortName = fCTDB->CTDBTaskShortName();
        facts.BestResult = fCTDB->CTDBBestScore();
        facts.BestOnlineResult = fCTDB->CTDBBestOnlineScore();
    }
    return facts;
}

// Units handed the same queue share it. A unit without one creates its own in the folder of the
// configuration file and holds it in a member.
void TframeServer::CreateTaskDatabase(TCTDBQueueFile* sharedQueue)
{
    if (!sharedQueue) {
        fOwnTaskDatabaseQueue = std::make_unique<TCTDBQueueFile>(QFileInfo(fConfig.ConfigFile()).absolutePath());
        sharedQueue = fOwnTaskDatabaseQueue.get();
    }
    fCTDB = std::make_unique<TCTDB>(fParts.Clock, *sharedQueue, TaskDatabaseServiceUrl());
    fCTDB->OnText = [this](const QString& text) { WriteText(text); };
    fCTDB->OnValidCTDBTask = [this](const QString& id) { fServerLists->ServerlistCTDB(id); };
    if (const int skipped = sharedQueue->TakeSkippedLines(); skipped > 0) {
        const QString warning =
            u"[Warning] %1 line(s) of the Condor-Club queue file %2 could not be read and were left out."_s;
        WriteText(warning.arg(skipped).arg(QDir::toNativeSeparators(sharedQueue->FileName())));
    }
}

QString TframeServer::TaskDatabaseServiceUrl() const
{
    QString site = fConfig.Configuration.ServiceAddresses.TaskDatabase.trimmed();
    // Cuts every trailing slash, so an address entered with none, one or two of them ends in a
    // single "/results/0/".
    while (site.endsWith(u'/')) {
        site.chop(1);
    }
    return site + u"/results/0/"_s;
}

// Reached in each cycle that shows task figures, so the test of CTDBChecked is what keeps a task
// already checked from being sent again.
void TframeServer::StartCTDB()
{
    const TDedicatedServerConfig* server = Server();
    if (!server || !fConfig.Configuration.CTDB.UseCTDB || fCTDB->CTDBChecked()) {
        return;
    }
    QString link;
    // Only an advertised server needs its address for the link; others are checked at once with an
    // empty link.
    if (server->AdvertiseOnWeb) {
        const std::optional<QString> url = fServerLists->GetServerURL(true);
        if (!url) {
            return; // the external address is still asked for: a later cycle checks the task
        }
        link = *url;
    }
    const QString resultFile = fLogs->GetLastRaceResultFile();
    fCTDB->StartCTDB(fTasklist->GetTaskPath(fTasklist->GetActiveTask(false)), server->ServerName, resultFile,
                     TRaceResultFiles::GetRaceID(resultFile), link);
}

void TframeServer::SendCTDB()
{
    if (!fConfig.Configuration.CTDB.UseCTDB) {
        return;
    }
    // For a task the database does not know there is no result to send; its variables are cleared
    // so that they do not reach into the next task.
    if (!fCTDB->CTDB()) {
        fCTDB->ClearVariables();
        return;
    }
    const QString resultFile = fLogs->GetLastRaceResultFile();
    fCTDB->SendCTDB(resultFile, TRaceResultFiles::GetRaceID(resultFile));
}

// Moments count in days, hence the factor of 86400000 ms: 0.0625 days are 90 minutes or 5400000
// ms. A moment already past gives 0, not a negative time.
qint64 TframeServer::MillisecondsToForcedStop() const
{
    const TTimeRowDisplay& row = fTimes.StopRow();
    const double days = row.Moment.value() - fTimes.Now().value();
    return std::max<qint64>(0, std::llround(days * 86400000.0));
}

void TframeServer::ConnectUserList()
{
    fUserList->SetOnSendStatusTextToServer([this](const QString& text) { WriteText(text); });
    fUserList->SetOnSendTextToServer([this](const QString& text) { fChat->SendUserListText(text); });
    fUserList->SetOnFirstUserConnected([this] { fChat->UserListOnFirstUserConnected(); });
}

void TframeServer::ConnectLifecycle()
{
    TServerLifecycle& life = *fLifecycle;
    life.OnWriteText = [this](const QString& line) { WriteText(line); };
    // StatusChanged does not store the number, so the lifecycle must have written the new status
    // before it calls.
    life.OnStatusChanged = [this](int status) { StatusChanged(status); };
    life.OnPrepareNextTask = [this] { PrepareAllStufForNextTask(); };
    life.OnTaskStopped = [this](int oldStatus) { DoWorkForTaskStop(oldStatus); };
    life.OnServerClosed = [this] { fTimes.ChangeStopServerLabel(TStartStopTimes::kDontStop); };
    life.OnTaskLoaded = [this] {
        // Both depend on the task just loaded, so they are looked at again here and not only when
        // settings change.
        fChat->ChangeLargerJoinTime();
        fChat->SwitchPeriodicalText();
    };
    life.OnSendTextToServer = [this](const QString& text) { fChat->SendTextToServer(text, false); };
    life.OnProgramClosing = [this] { return Closing; };
    life.OnBringOwnWindowToFront = [this] {
        if (OnBringOwnWindowToFront) {
            OnBringOwnWindowToFront();
        }
    };
    // With no owner connected the answer is 2, the status of a server whose task is online; a free
    // port is answered with -1, which is no port number.
    life.OnGiveMeTheServerStatus = [this](int index) {
        return OnGiveMeTheServerStatus ? OnGiveMeTheServerStatus(index) : 2;
    };
    life.OnGiveMeAFreePort = [this] { return OnGiveMeAFreePort ? OnGiveMeAFreePort() : -1; };
    life.OnMarkPortAsBad = [this](int port) {
        if (OnMarkPortAsBad) {
            OnMarkPortAsBad(port);
        }
    };
    life.OnServerUseAnotherPort = [this](int index, int port) {
        if (OnServerUseAnotherPort) {
            OnServerUseAnotherPort(index, port);
        }
    };
}

// Gives nullptr for an index outside the list, which callers have to test. The pointer leads into
// the configuration and can go stale when that is replaced, so fetch it again afterwards, as
// LoadConfig does.
TDedicatedServerConfig* TframeServer::Server()
{
    auto& servers = fConfig.Configuration.DedicatedServers;
    return fServerIndex >= 0 && fServerIndex < static_cast<int>(servers.size())
               ? &servers[static_cast<std::size_t>(fServerIndex)]
               : nullptr;
}

const TDedicatedServerConfig* TframeServer::Server() const
{
    // The other version writes nothing, so the cast lets both share one range check.
    return const_cast<TframeServer*>(this)->Server();
}

void TframeServer::LoadConfig(const TPendrelConfigFile& config, int serverIndex, bool resetAutoTime)
{
    if (serverIndex < 0) {
        return;
    }
    // The status lives inside the configuration that the next line replaces. It is kept here and
    // written back below, or a running server would take on whatever status the new settings hold.
    const int status = GetStatus();
    fConfig.Configuration = config.Configuration;
    fServerIndex = serverIndex;
    TDedicatedServerConfig* server = Server();
    if (!server) {
        return;
    }
    server->Status = status;
    if (fHostIni->ServerPath() != server->Path) {
        fHostIni->SetServerPath(server->Path);
    }
    // These parts keep the index themselves, so each has to be told, or it would go on working for
    // the old server entry.
    fTasklist->LoadConfig(fConfig, serverIndex);
    fInterpreter->SetServerIndex(serverIndex);
    fLogs->SetServerIndex(serverIndex);
    fChat->SetServerIndex(serverIndex);
    fLifecycle->LoadConfig(serverIndex);
    fCTDB->SetServiceUrl(TaskDatabaseServiceUrl());
    DisplayServerVersion(resetAutoTime);
    PublishDisplay();
}

// --- operations ---

bool TframeServer::OperationRunning() const
{
    // A finished operation stays in fOperation until the next cycle releases it, so being valid is
    // not enough to count as running.
    return (fOperation.Valid() && !fOperation.Done()) || fLifecycle->Busy();
}

// True says that the operation was started, not that it has ended or succeeded.
bool TframeServer::RunOperation(TAsyncTask<bool> operation)
{
    if (fOperation.Valid() && !fOperation.Done()) {
        // The lifecycle made it a refusal when it was asked for; running it reports that. The running
        // operation must not be ended for it.
        operation.Start();
        return false;
    }
    // The member keeps the operation alive after this call returns; left in the parameter it would
    // be destroyed while still waiting.
    fOperation = std::move(operation);
    fOperation.Start();
    return true;
}

// --- status ---

int TframeServer::GetStatus() const
{
    const TDedicatedServerConfig* server = Server();
    return server ? server->Status : 0;
}

void TframeServer::SetStatus(int newStatus)
{
    TDedicatedServerConfig* server = Server();
    if (!server || server->Status == newStatus) {
        return;
    }
    // Stored before StatusChanged runs, because the callbacks and server lists called from there
    // ask GetStatus. The early return above keeps an unchanged status from being announced twice.
    server->Status = newStatus;
    StatusChanged(newStatus);
}

void TframeServer::StatusChanged(int newStatus)
{
    // Shown at once: an operation that changes the status keeps the cycle, and its publishing, out.
    DisplayStatus(newStatus);
    if (newStatus <= 1) {
        // A server gone or stopped in its race: its end is told while its leader is still known.
        NotifyRaceEnded();
        ClearTaskFields();
        // ClearTaskFields leaves the label and the input line alone, so they are reset here.
        fDisplay.JoinLabel.clear();
        fDisplay.SendLineEnabled = false;
    }
    PublishDisplay();
    NotifyStatusChange(newStatus);
    if (OnNewServerStatus) {
        OnNewServerStatus(newStatus, fServerIndex);
    }
    UpdateServerList();
    fTimes.ChangeStartServer();
}

// Describes the unit as it is at the moment of the call, so it has to come before the task, the
// leader or the pilots are cleared.
void TframeServer::Notify(TNotificationKind kind, const QString& detail)
{
    if (!fParts.Notifications) {
        return;
    }
    TNotificationEvent event;
    event.Kind = kind;
    event.UtcMilliseconds = fParts.Clock.utcMilliseconds();
    if (const TDedicatedServerConfig* server = Server()) {
        event.Server = server->ServerName;
    }
    event.Task = fTasklist->GetTaskName(fTasklist->GetActiveTask(false));
    event.Leader = fDisplay.Leader;
    // A race's end counts those who flew in it: pilots kicked after landing or gone with a crashed
    // server took part all the same.
    event.Pilots = kind == TNotificationKind::RaceEnded
                       ? static_cast<int>(std::ranges::count_if(fUserList->Users(), &TUser::StartedFlight))
                       : fUserList->Count();
    event.Detail = detail;
    fParts.Notifications->Notify(event);
}

// Compares with the status last announced, and a jump announces each stage it passes: from 0 to 4
// gives ServerStarted, TaskLoaded and RaceStarted in one call, from 1 to 2 gives TaskLoaded alone.
void TframeServer::NotifyStatusChange(int newStatus)
{
    const int oldStatus = fNotifiedStatus;
    fNotifiedStatus = newStatus;
    if (oldStatus == 0 && newStatus > 0) {
        Notify(TNotificationKind::ServerStarted);
    }
    if (oldStatus < 2 && newStatus >= 2) {
        Notify(TNotificationKind::TaskLoaded);
    }
    if (oldStatus < 4 && newStatus == 4 && !fRaceNotified) {
        fRaceNotified = true;
        Notify(TNotificationKind::RaceStarted);
    }
}

// Called both from the tidy-up and from StatusChanged. The flag pairs each announced start with
// one end, so the second call does nothing, and a race never announced has no end either.
void TframeServer::NotifyRaceEnded()
{
    // Before the task's fields are cleared: the leader and the pilots are the race's.
    if (fRaceNotified) {
        fRaceNotified = false;
        Notify(TNotificationKind::RaceEnded);
    }
}

// Sends the unchanged status through the owner's callback, so the owner looks at the unit again
// without the notifications and list updates of a real change.
void TframeServer::TaskSelectionChanged()
{
    if (OnNewServerStatus) {
        OnNewServerStatus(GetStatus(), fServerIndex);
    }
}

// --- the heartbeat ---

void TframeServer::CheckServer()
{
    // A callback made during the cycle could lead back here; a second pass would then work on
    // lists and a status that the first has half updated.
    if (fCheckIsRunning) {
        return;
    }
    if (fOperation.Valid() && fOperation.Done()) {
        fOperation.Reset();
    }
    // An operation takes the server through states that would look like a crash or a start from
    // outside, so the cycle does not judge the windows meanwhile.
    if (!OperationRunning()) {
        fCheckIsRunning = true;
        int status = GetStatus();
        if (fInterpreter->FirstRun() && fCondorWindow->Process() == nullptr) {
            // Values a killed run left in host.ini go back once their server is known not to run; a running
            // one gets them back when it closes.
            RestoreLeftOverHostIni();
        }
        // Three cases: a window is found; the window is gone but the process lives, so the server
        // hangs; or the server has ended. The last two need fServerIsExecuted, so a server that
        // was not seen before is reported neither as hanging nor as closed. With status 0 a
        // missing window counts as ended, whatever the process does.
        if (fCondorWindow->MainHandle() != 0) {
            ServerRespondsAgain();
            CheckVisibleServer(status);
        } else if (fServerIsExecuted && status > 0 && fCondorWindow->Process() != nullptr) {
            ServerDoesNotRespond();
        } else if (fServerIsExecuted) {
            ServerHasGone(status);
        }
        status = CheckStartServer(status);
        if (fCondorWindow->MainHandle() != 0) {
            fDisplay.SendLineEnabled = status > 1;
        }
        if (CompetitionStarted() >= 0 && status <= 1) {
            SetCompetitionStarted(-1);
        }
        const QDateTime utc = UtcNow(fParts.Clock);
        fDisplay.StatusPanels[4] = u"UTC: "_s + QLocale::system().toString(utc, QLocale::ShortFormat);
        fCheckIsRunning = false;
        ModifyStartStopDateTime();
        PublishDisplay();
    }
    // Also done when an operation kept the cycle out, so the special treatment of the first look
    // is not applied later.
    fInterpreter->SetFirstRun(false);
}

// The caller asks only in the first cycle. A failure is written to the log and the cycle goes on.
void TframeServer::RestoreLeftOverHostIni()
{
    if (!fHostIni->HasLeftOverBackup()) {
        return;
    }
    if (QString error; !fHostIni->RestoreLeftOverBackup(&error)) {
        WriteText(
            u"[Error] The server's own values of \"%1\", kept by an earlier run, cannot be put back. %2"_s
                .arg(fHostIni->Filename(), error)
                .trimmed());
        return;
    }
    WriteText(u"The server's own values of \"%1\", kept by an earlier run, are put back."_s.arg(
        fHostIni->Filename()));
}

// Climbs the status step by step: the flight-plan box shows a task (2), the output text a started
// flight (3), the status box a flown distance (4). A server found already racing can go from 0 to
// 4 in one call. The caller's status is refreshed after the steps that may change it, because the
// stored value also changes in methods called from here.
void TframeServer::CheckVisibleServer(int& status)
{
    fInterpreter->ReadServerWindow(fCondorWindow->ServerBox(), fCondorWindow->ServerOutput());
    if (!fServerIsExecuted) {
        fServerIsExecuted = true;
        fDisplay.ListsEnabled = true;
        fTimes.ChangeStartServer();
        fServerLists->CheckForServerlist();
        if (status == 0) {
            WriteText(u"CDS is executed outside."_s);
            SetStatus(1);
            status = 1;
        }
    }
    // Has to come before the active task is asked for below, since this is where the task list
    // learns what the server has loaded.
    GetFlightplanFromDS(status);
    const TInterpretation found = fInterpreter->InterpretServerText(status);
    const bool hasTask = fTasklist->GetActiveTask(false) >= 0;
    status = GetStatus();
    if (hasTask && status < 2) {
        WriteText(u"CDS is started outside."_s);
        // In the first cycle the constructor has already made this preparation.
        if (!fInterpreter->FirstRun()) {
            PrepareAllStufForNextTask();
        }
        if (!fLifecycle->WindowLooksComplete()) {
            WriteText(u"[Error] Timeout when waiting for the complete server start."_s);
        }
    }
    if (!hasTask && status > 1) {
        DoWorkForTaskStop(status);
        // The unit lost track of the task: look at the server's flight-plan box again from status 1
        // rather than tidying up (and saving a log) in every cycle.
        SetStatus(1);
        status = 1;
    }
    if (hasTask && status == 1) {
        SetStatus(2);
        status = 2;
    }
    if (status == 2 && found.flightIsStarted) {
        SetStatus(3);
        status = 3;
    }
    if (status > 1 && found.serverStopped) {
        SetStatus(1);
        status = 1;
    }
    if (status > 1) {
        CheckTheNeedForOtherMoreServers();
    }
    if (found.serverRestarted) {
        fLifecycle->ServerEndedRaceItself();
        RestartOnNextFlightPlan();
        // What the window showed belongs to the task that ended; the next cycle after the operation
        // looks at the new one.
        status = GetStatus();
        return;
    }
    ServerStatusHandling(status);
    TDedicatedServerConfig* server = Server();
    // Status 2 limits this to a loaded task whose flight has not begun. If an operation is already
    // running, RunOperation turns the request down.
    if (server && server->AutomaticStart && status == 2 && !Closing) {
        RunOperation(fLifecycle->StartFlight());
    }
    // A stop time reached in this call may have begun closing the server, so the returned status
    // is shown instead of the one passed in.
    DisplayStatus(CloseServerHandling(status));
    // Hides a window that is visible again although the user wanted it hidden, but not while an
    // operation may be working with it.
    if (fLifecycle->UserHideWindow() && !IsServerWindowHidden() && !OperationRunning()) {
        fLifecycle->HideServer(false);
    }
    status = GetStatus();
    if (fChat->PeriodicalTextRunning() && fConfig.Configuration.PeriodicalText.StopWhenRaceStarts && status == 4) {
        fChat->StopPeriodicalText();
    }
    if (status > 1) {
        ShowTaskFigures(status);
    }
}

void TframeServer::ShowTaskFigures(int status)
{
    const int active = fTasklist->GetActiveTask(false);
    // Up to 15 significant digits without trailing zeros: 123.45 stays "123.45 km" and 200 becomes
    // "200 km".
    fDisplay.TaskDistance = QString::number(fTasklist->GetTaskTotalDistance(active), 'g', 15) + u" km"_s;
    fDisplay.EstimatedTime = CalcEstimatedTime(status);
    StartCTDB();
}

void TframeServer::RestartOnNextFlightPlan()
{
    RunOperation(CloseAndStartNext());
}

// Closes the server and, if that worked, starts the next flight plan of the list. Without a next
// one it ends with the result of the close, so true does not always mean that a server runs again.
TAsyncTask<bool> TframeServer::CloseAndStartNext()
{
    const bool ok = co_await fLifecycle->CloseDedicatedServer(false);
    // Asked after the close because closing takes time, and the user may have ended the program or
    // chosen to stop after this flight meanwhile.
    if (!ok || Closing || fLifecycle->StopAfterFlight()) {
        co_return ok;
    }
    const int next = fTasklist->GetNextTask();
    if (next < 0) {
        co_return ok;
    }
    TCompetitionVariables defaults;
    InitCompetitionVariables(defaults);
    const bool started = co_await fLifecycle->StartDedicatedServer(defaults, next, QString(), false, false);
    if (started) {
        Notify(TNotificationKind::ServerRestarted, fTasklist->GetTaskName(next));
    }
    co_return started;
}

// Works in stages over several cycles: the first only notes the time, the second warns, and later
// ones end the process once the configured minutes are over.
void TframeServer::ServerDoesNotRespond()
{
    // Its windows are still there but answer nothing: the program is busy or hangs. It keeps its task,
    // host.ini and log until it answers again or is ended.
    const std::uint32_t now = fParts.Clock.tickCount();
    // The start is an optional because 0 is a valid tick count.
    if (!fNotRespondingSince) {
        // A program that has just closed its window is on its way out: one more look tells.
        fNotRespondingSince = now;
        return;
    }
    if (!fNotRespondingWarned) {
        fNotRespondingWarned = true;
        Notify(TNotificationKind::ServerNotResponding);
        WriteText(u"[Warning] The server does not respond (since %1). Its task and files are kept until it "
                  "answers again."_s.arg(GetCurrentTime(fParts.Clock, fConfig.Configuration.UseUTC)
                                             .addSeconds(-(now - *fNotRespondingSince) / 1000.0)
                                             .time()
                                             .toString(u"hh:mm:ss"_s)));
        return;
    }
    const int minutes = fConfig.Configuration.UnresponsiveMinutes;
    // Zero or fewer minutes turn the ending off; 5 minutes mean 300000 ms. The unsigned difference
    // stays right when the 32-bit counter wraps: 0x10 - 0xFFFFFFF0 is 0x20, or 32 ms.
    if (minutes <= 0 || fUnresponsiveServerEnded ||
        now - *fNotRespondingSince < static_cast<std::uint32_t>(minutes) * 60000U) {
        return;
    }
    WriteText(u"[Error] The server did not respond for %1 minutes and is ended."_s.arg(minutes));
    // Set before the attempt, so a process that cannot be ended is tried once and not in every
    // cycle.
    fUnresponsiveServerEnded = true;
    // CheckServer calls this method only after finding a process, so the pointer is not null here.
    if (!fParts.Windows.terminateProcess(fCondorWindow->Process()->ProcID())) {
        WriteText(u"[Error] The server program could not be ended."_s);
    }
}

// Called in each cycle that finds a window. A pause too short to have been warned about passes
// without a word, and the count starts afresh for the next one.
void TframeServer::ServerRespondsAgain()
{
    if (fNotRespondingWarned) {
        const std::uint32_t seconds = (fParts.Clock.tickCount() - *fNotRespondingSince) / 1000U;
        WriteText(u"The server responds again after %1 seconds."_s.arg(seconds));
        Notify(TNotificationKind::ServerRespondingAgain, u"after %1 seconds"_s.arg(seconds));
    }
    ForgetNotResponding();
}

void TframeServer::ForgetNotResponding()
{
    fNotRespondingSince.reset();
    fNotRespondingWarned = false;
    fUnresponsiveServerEnded = false;
}

void TframeServer::ServerHasGone(int& status)
{
    ForgetNotResponding();
    // A status still above 0 means that no closing operation of the unit ended the server. The
    // host.ini values such an operation would put back are therefore restored here.
    if (status > 0) {
        WriteText(u"CDS is closed outside."_s);
        Notify(TNotificationKind::ServerClosedOutside);
        if (fHostIni->NeedToRestore()) {
            fHostIni->Restore();
        }
        fLifecycle->WriteFlightplanList(-1);
    }
    fServerIsExecuted = false;
    SetStatus(0);
    status = GetStatus();
    // The tidy-up forgets the task only after its log is saved, so the log is named after it.
    DoWorkForTaskStop(status);
}

// The timers fire only when polled. Nothing here asks for a running operation, so their handlers
// can run while the heartbeat is held back.
void TframeServer::PollTimers()
{
    tmrNotTalkingTimer.Poll();
    tmrCloseServerIn.Poll();
    fUserList->VoteKickTimer().Poll();
    fChat->Poll();
    fLogDelivery->PollTimers();
    fCTDB->PollTimers();
    fServerLists->PollTimers();
}

// --- the flight-plan box and the status box ---

void TframeServer::GetFlightplanFromDS(int status)
{
    // At status 1 no task is known, so the box is read in each cycle until one appears. Above that
    // it is read only in the first cycle, when the unit may meet a server that was already busy.
    if (status == 1 || (fInterpreter->FirstRun() && status > 1)) {
        fInterpreter->ReadListBox(fCondorWindow->FlightBox(), fDSFlightplans);
        fTasklist->AddDSFlightPlans(fDSFlightplans);
    }
}

// Gives what follows the label, found in either case: label "Time:" and line "time: 01:25" give
// "01:25". An empty label would be found at position 0 and return the whole line, so it is turned
// away first.
QString TframeServer::StatusValue(const QString& line, const QString& translationText) const
{
    if (translationText.isEmpty()) {
        return {};
    }
    const qsizetype at = line.indexOf(translationText, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : line.mid(at + translationText.size()).trimmed();
}

void TframeServer::ServerStatusHandling(int status)
{
    const TCondorTranslation& texts = fParts.Translation;
    // Emptied first and filled again only by a matching line, so a countdown that has left the
    // status box does not linger.
    fCurrentJoinTime.clear();
    fCurrentRaceStartTime.clear();
    const auto shows = [](const QString& line, const QString& text) {
        // Every line contains an empty text, so a missing translation must not count as a match.
        return !text.isEmpty() && line.contains(text, Qt::CaseInsensitive);
    };
    for (const QString& line : fInterpreter->ServerStatusList()) {
        if (shows(line, texts.ServerTime())) {
            fDisplay.GameTime = StatusValue(line, texts.ServerTime());
        }
        if (shows(line, texts.ServerStatus())) {
            fDisplay.ServerStatus = StatusValue(line, texts.ServerStatus());
        }
        if (shows(line, texts.ServerLeader())) {
            CheckLeader(StatusValue(line, texts.ServerLeader()));
        }
        if (shows(line, texts.ServerDistanceFlown())) {
            fDisplay.DistanceFlown = StatusValue(line, texts.ServerDistanceFlown());
            // The first flown distance marks the start of the race. The stored status is asked
            // for, as an earlier line in this loop may have changed it, and setting it to 4 keeps
            // the event from being repeated.
            if (GetStatus() < 4) {
                fServerLists->CheckForServerlist();
                WriteText(u"Race started."_s);
                AddEvent(AutomaticTextEvent::TaskStarts, QString());
                SetStatus(4);
            }
            CheckFlownDistance(fDisplay.DistanceFlown);
        }
        if (shows(line, texts.ServerStopJoin())) {
            fDisplay.JoinTime = StatusValue(line, texts.ServerStopJoin());
            fDisplay.JoinLabel = kStopjoinIn;
            fCurrentJoinTime = fDisplay.JoinTime;
            // Lets RaceStartLine recognise that a join period has just ended.
            fJoinIsRunning = true;
        }
        if (shows(line, texts.ServerISNotRunning()) && GetStatus() > 1) {
            WriteText(u"Task is stopped outside."_s);
            DoWorkForTaskStop(GetStatus());
            SetStatus(1);
        }
        if (shows(line, texts.ServerRaceStart())) {
            RaceStartLine(StatusValue(line, texts.ServerRaceStart()));
        }
    }
    if (fCurrentJoinTime.isEmpty() && fCurrentRaceStartTime.isEmpty()) {
        // Neither count-down is on the server's status lines any more: the race runs or the task ended.
        fDisplay.JoinTime.clear();
        fDisplay.JoinLabel.clear();
    }
    // Set in the first pass with a task loaded. PrepareAllStufForNextTask puts it back to never,
    // so each task gets its own start time.
    if (GetStatus() > 1 && fStartDateTime.isNever()) {
        fStartDateTime = TDateTime::fromQDateTime(
            UtcNow(fParts.Clock));
    }
    Q_UNUSED(status);
}

// Called whenever the status box shows the countdown to the race, so flags pick out what may
// happen once: fWaitForRace holds the events back until the task has stopped, and fJoinIsRunning
// lets the end of the join period through a single time.
void TframeServer::RaceStartLine(const QString& value)
{
    fDisplay.JoinTime = value;
    fDisplay.JoinLabel = kRaceStartsIn;
    fCurrentRaceStartTime = value;
    if (!fWaitForRace) {
        fWaitForRace = true;
        fServerLists->CheckForServerlist();
        AddEvent(AutomaticTextEvent::JoinTimeIsOver, QString());
        if (fCTDB->CTDB()) {
            AddEvent(AutomaticTextEvent::TaskIsCondorClubTask, QString());
        }
    }
    if (fJoinIsRunning) {
        JoinTimeIsOver();
    }
    fJoinIsRunning = false;
}

void TframeServer::JoinTimeIsOver()
{
    UpdateServerList();
}

// The server repeats its leader in each cycle, so only a change goes to the server lists. The
// tidy-up clears the remembered name, so the same pilot leading the next task counts as new.
void TframeServer::CheckLeader(const QString& newLeader)
{
    if (newLeader == fOldLeaderForServerlist) {
        return;
    }
    fDisplay.Leader = newLeader;
    UpdateServerList();
    fOldLeaderForServerlist = newLeader;
}

// Keeps an unchanged distance from causing an update in each cycle.
void TframeServer::CheckFlownDistance(const QString& newDistance)
{
    if (newDistance == fOldFlownDistanceForServerlist) {
        return;
    }
    UpdateServerList();
    fOldFlownDistanceForServerlist = newDistance;
}

// --- closing ---

int TframeServer::CloseServerHandling(int status)
{
    const TCloseServerAfterAllLandingConfig& close = fConfig.Configuration.CloseServerAfterAllLanding;
    // The mark is taken back only when everybody has left, so pilots who come later can get a
    // countdown of their own.
    if (fUserList->Count() == 0) {
        fKickSent = false;
    }
    // Kicked pilots take a moment to leave; they get no second countdown and warning meanwhile.
    if (fUserList->Count() > 0 && !fKickSent && status > 3 && close.CloseServer && fUserList->AreAllUsersLanded()) {
        // If talking does not matter, the countdown may begin at once; otherwise the quiet timer
        // has to run out first and set fNotTalking. This code runs in each cycle, so the tests of
        // Enabled keep a running timer from being started again.
        if (!close.OnlyWhenNobodyTalks) {
            fNotTalking = true;
        } else if (!fNotTalking && !tmrNotTalkingTimer.Enabled()) {
            tmrNotTalkingTimer.Start();
        }
        if (fNotTalking && !tmrCloseServerIn.Enabled()) {
            if (close.SendWarning) {
                AddEvent(AutomaticTextEvent::CloseWarningAfterAllLanded, QString());
            }
            tmrCloseServerIn.SetInterval(static_cast<std::uint32_t>(std::max(0, close.AfterMinutes)) * 60000U);
            tmrCloseServerIn.Start();
        }
    }
    if (status > 1 && fTimes.StopArmed()) {
        StopAtStopTime(status);
    }
    return status;
}

// A forced stop closes the server once its time has passed, whoever is connected; the milder mode
// waits until nobody is left and asks again in each cycle.
void TframeServer::StopAtStopTime(int& status)
{
    const TForceClosingServerConfig& warning = fConfig.Configuration.ForceClosingWarning;
    const TTimeRowDisplay& row = fTimes.StopRow();
    const TDateTime now = fTimes.Now();
    const bool force = row.Mode == TStartStopTimes::kForceStop;
    // With a stop at 20:00 and BeforeMinutes at 10, the warning goes out in the first cycle after
    // 19:50. The flag limits it to once per task.
    if (force && !fWarnedIfForced && warning.SendWarning &&
        now > row.Moment.addSeconds(-60.0 * warning.BeforeMinutes)) {
        AddEvent(AutomaticTextEvent::ForcedCloseWarning, QString());
        fWarnedIfForced = true;
    }
    if (now <= row.Moment) {
        return;
    }
    if (force) {
        WriteText(u"Server is forced to to close automatically."_s);
    } else if (row.Mode == TStartStopTimes::kTryStop && fUserList->Count() == 0) {
        WriteText(u"Server is closed automatically."_s);
    } else {
        return;
    }
    // Disarmed before the close begins, or the following cycles would find the time passed and ask
    // for another close.
    ChangeStopServerLabel(TStartStopTimes::kDontStop);
    RunOperation(fLifecycle->CloseDedicatedServer(false));
    status = GetStatus();
}

// Kicks the pilots when the countdown ends; if all have left by then, nothing is written or sent.
// fKickSent holds back another countdown until the list has been empty.
void TframeServer::tmrCloseServerInTimer()
{
    tmrCloseServerIn.Stop();
    if (fUserList->Count() > 0) {
        WriteText(u"Server will be closed now."_s);
        fUserList->KickAllUsers();
        fKickSent = true;
    }
}

void TframeServer::tmrNotTalkingTimerTimer()
{
    tmrNotTalkingTimer.Stop();
    // Only the permission is given here; the next CloseServerHandling that still finds all pilots
    // landed starts the countdown.
    fNotTalking = true;
}

// --- around a task ---

void TframeServer::DoWorkForTaskStop(int status)
{
    Q_UNUSED(status);
    // The order counts: the announcement, the log and the database result need the leader, the
    // pilots and the active task, which the lines further down clear.
    NotifyRaceEnded();
    SaveLogfile();
    SendCTDB();
    fJoinIsRunning = false;
    fChat->StopTaskInfoCoolDown();
    fWarnedIfForced = false;
    ClearTaskFields();
    fUserList->ServerStopped();
    fTasklist->ServerStopped();
    // A countdown left running would kick the pilots of the next task.
    tmrCloseServerIn.Stop();
    SetCompetitionStarted(-1);
    fChat->StopPeriodicalText();
    fChat->StopServerInfoCoolDown();
    fInterpreter->SetLastServerText({});
    fWaitForRace = false;
    ChangeStopServerLabel(TStartStopTimes::kDontStop);
    fOldLeaderForServerlist.clear();
    RefreshUserCountLabel();
    fTasklist->CleanUpTaskList(fConfig.Configuration.DeleteAutomaticTasks);
}

void TframeServer::ClearTaskFields()
{
    fDisplay.GameTime.clear();
    fDisplay.ServerStatus.clear();
    fDisplay.EstimatedTime.clear();
    fDisplay.JoinTime.clear();
    fDisplay.Leader.clear();
    fDisplay.TaskDistance.clear();
    fDisplay.DistanceFlown.clear();
}

// Brings the unit back to the state before a task: from the constructor, from the lifecycle, and
// when a server started outside is found.
void TframeServer::PrepareAllStufForNextTask()
{
    fServerLists->DeleteServerList();
    fLifecycle->ResetForNextTask();
    fJoinIsRunning = false;
    fWantMoreServersSended = false;
    // Every task closes only after its own quiet time.
    fNotTalking = false;
    tmrNotTalkingTimer.Stop();
    fCurrentJoinTime.clear();
    fInterpreter->SetServerStarted(false);
    RefreshUserCountLabel();
    fStartDateTime = TDateTime::never();
    // Skipped while a backup is held, since a new one could take values written for a task for the
    // server's own.
    if (QFileInfo::exists(fHostIni->Filename()) && !fHostIni->Backuped()) {
        fHostIni->Backup();
    }
    if (OnGiveMeTheConfig) {
        // The status is the unit's own, written only by SetStatus: a value the shared settings still
        // hold from an earlier look (the settings dialog) would make the start skip its steps.
        const int status = GetStatus();
        OnGiveMeTheConfig(fConfig.Configuration);
        if (TDedicatedServerConfig* server = Server()) {
            server->Status = status;
        }
    }
    if (OnPrepareNextTaskStart) {
        OnPrepareNextTaskStart(fServerIndex);
    }
    // Comes after the configuration is fetched, because the times are worked out from it.
    ModifyStartStopDateTime();
    ScanRaceResultFiles();
}

void TframeServer::CheckTheNeedForOtherMoreServers()
{
    if (fWantMoreServersSended) {
        return;
    }
    const TFlightPlanOverrides& use = fLifecycle->Overrides();
    // Mode 1 asks for another server at once, mode 2 when enough pilots are connected: with
    // UseOtherServersWhen at 10, the tenth one. The owner is asked again in each cycle while the
    // flag is false.
    const bool wanted = use.UseOtherServers == 1 ||
                        (use.UseOtherServers == 2 && fUserList->Count() >= use.UseOtherServersWhen);
    if (wanted && OnNewServerNeeded) {
        OnNewServerNeeded(fTasklist->GetTaskPath(fTasklist->GetActiveTask(false)), fServerIndex,
                          fWantMoreServersSended, fLifecycle->CurrentCompetitionVariables());
    }
}

// --- figures ---

QString TframeServer::CalcEstimatedTime(int status)
{
    // Without a game time from the server there is nothing to base an estimate on, and the field
    // stays empty.
    if (GetSimulatorTime() <= 0) {
        return {};
    }
    const int active = fTasklist->GetActiveTask(false);
    const double distance = fTasklist->GetTaskTotalDistance(active);
    const double raceStartDelay = fTasklist->GetRaceStartDelay(active);
    const bool pilots = fUserList->Count() > 0;
    long long seconds = 0;
    if (status > 3) {
        // In the race only the remaining distance counts: 200 km with 120 km flown leaves 80 km,
        // 3600 seconds or "60 min".
        seconds = std::llround((distance - LeadingNumber(fDisplay.DistanceFlown)) / kAssumedSpeedKmh * 3600);
    } else {
        if (fDisplay.JoinLabel == kStopjoinIn) {
            // While joining, the countdown, the race start delay and the flight add up: 300
            // seconds, 3 minutes and 160 km give 300 + 180 + 7200 = 7680 seconds, "128 min". With
            // no pilots only the countdown is shown.
            seconds = CountdownSeconds(fDisplay.JoinTime);
            if (pilots) {
                seconds += std::llround(raceStartDelay * 60);
            }
        } else if (fDisplay.JoinLabel == kRaceStartsIn) {
            seconds = std::llround(raceStartDelay * 60) - CountdownSeconds(fDisplay.JoinTime);
        }
        if (pilots) {
            seconds += std::llround(distance / kAssumedSpeedKmh * 3600);
        }
    }
    return MinutesText(seconds);
}

// Minutes since midnight, taken from fixed places in the text: "14:35" gives 14 * 60 + 35 = 875.
// Parts that are not numbers count as 0.
int TframeServer::GetSimulatorTime() const
{
    const QString& time = fDisplay.GameTime;
    if (time.isEmpty()) {
        return 0;
    }
    return time.mid(0, 2).toInt() * 60 + time.mid(3, 2).toInt();
}

// --- start and stop times ---

int TframeServer::CheckStartServer(int status)
{
    // A loaded task, a closing program or an unarmed start rules this out. The time only has to
    // have passed, so a start that falls into a running operation is made up for in the next
    // cycle.
    if (status >= 2 || Closing || !fTimes.StartArmed() || fTimes.Now() <= fTimes.StartRow().Moment) {
        return status;
    }
    WriteText(u"Automatic start executed."_s);
    // The start below names no flight plan (-1), so a line of the list has to be selected for it.
    if (fTasklist->GetSelectedTask() < 0 && fTasklist->TaskCount() > 0) {
        fTaskBox->select(0);
    }
    TCompetitionVariables defaults;
    InitCompetitionVariables(defaults);
    // Disarmed before the start, so that the next cycle does not start again, even if this attempt
    // fails.
    ChangeStartServerLabel(TStartStopTimes::kDontStart);
    RunOperation(fLifecycle->StartDedicatedServer(defaults, -1, QString(), false, false));
    return GetStatus();
}

void TframeServer::ModifyStartStopDateTime()
{
    fTimes.ModifyStartStopDateTime();
}

// Publishes by itself, because a mode changed between two cycles would otherwise be shown only by
// the next one.
void TframeServer::ChangeStartServerLabel(const QString& mode)
{
    fTimes.ChangeStartServerLabel(mode);
    PublishDisplay();
}

void TframeServer::ChangeStopServerLabel(const QString& mode)
{
    fTimes.ChangeStopServerLabel(mode);
    PublishDisplay();
}

void TframeServer::btnChangeStartDateClick()
{
    fTimes.btnChangeStartDateClick();
    PublishDisplay();
}

void TframeServer::btnChangeStopDateClick()
{
    fTimes.btnChangeStopDateClick();
    PublishDisplay();
}

// --- what is shown ---

void TframeServer::DisplayServerVersion(bool resetAutoTime)
{
    const TDedicatedServerConfig* server = Server();
    const QString version =
        server ? GetFileVersion(QDir(server->Path).filePath(QString::fromLatin1(TServerLifecycle::kProgramName)))
               : QString();
    fDisplay.StatusPanels[1] = version.isEmpty() ? u"Version: not found"_s : u"Version: "_s + version;
    fDisplay.StatusPanels[2] = fConfig.Configuration.UseUTC ? u"UTC time is used"_s : u"Local time is used"_s;
    // A change of settings can pass false to keep the start and stop times the operator has set.
    if (resetAutoTime) {
        fTimes.ResetTimes();
    }
    fChat->SwitchPeriodicalText();
}

void TframeServer::DisplayStatus(int status)
{
    // Clamped so that a status outside 0 to 4 cannot read beyond the table.
    const StatusTexts& texts = kStatusTexts[std::clamp(status, 0, 4)];
    fDisplay.StatusPanels[0] = QString::fromUtf16(texts.Status);
    fDisplay.StatusPanels[3] = QString::fromUtf16(texts.Detail);
}

// With 3 pilots joined of 5 connected the label is "Users [3/5]", with all 5 joined "Users [5]",
// and on an empty server it has no number.
void TframeServer::RefreshUserCountLabel()
{
    const int connected = fUserList->Count();
    const int joined = fUserList->CountJoined();
    QString label = u"Users "_s;
    if (connected > 0 || joined > 0) {
        label += joined == connected ? u"[%1]"_s.arg(joined) : u"[%1/%2]"_s.arg(joined).arg(connected);
    }
    fDisplay.UserCount = label;
    // Also while an operation keeps the cycle out: the count must match the list beside it.
    PublishDisplay();
}

// Cheap to call often: the view is told only when something differs from what it last got.
// fDisplayShown lets the first call through even if the display still equals its defaults. The
// time rows are fetched here, so callers need not copy them.
void TframeServer::PublishDisplay()
{
    fDisplay.StartRow = fTimes.StartRow();
    fDisplay.StopRow = fTimes.StopRow();
    if (fDisplayShown && fDisplay == fShownDisplay) {
        return;
    }
    fShownDisplay = fDisplay;
    fDisplayShown = true;
    if (fParts.View) {
        fParts.View->ShowDisplay(fDisplay);
    }
}

// --- memos ---

void TframeServer::WriteText(const QString& s)
{
    // Needs fLogs, so parts the constructor builds before the logs must not write text while they
    // are being created.
    fLogs->WriteText(s);
}

void TframeServer::WriteServerOutput(const QString& textLine)
{
    fLogs->WriteServerOutput(textLine);
}

void TframeServer::SaveLogfile()
{
    fLogs->SaveLogfile();
}

void TframeServer::ScanRaceResultFiles()
{
    fLogs->ScanRaceResultFiles();
}

// --- chat ---

void TframeServer::AddEvent(int event, const QString& someText)
{
    fChat->AddEvent(event, someText);
    // The unit's own chat has handled the event before the owner hears of it.
    if (OnAddEvent) {
        OnAddEvent(event, someText);
    }
}

void TframeServer::InfoTextHandling(const QString& textLine, const QString& textCommand)
{
    fChat->InfoTextHandling(textLine, textCommand);
}

void TframeServer::VoteForKickHandling(const QString& textLine)
{
    fChat->VoteForKickHandling(textLine);
}

void TframeServer::CheckForAbuse(const QString& textLine)
{
    fChat->CheckForAbuse(textLine);
}

// --- server lists ---

void TframeServer::UpdateServerList()
{
    // This and the methods below pass their calls straight on. The destructor releases
    // fServerLists, so nothing may call them after that.
    fServerLists->UpdateServerList();
}

void TframeServer::ServerlistUpdateJoinTime(int status)
{
    fServerLists->ServerlistUpdateJoinTime(status);
}

void TframeServer::ServerlistUserAdd(const QString& userName, bool flightIsStarted)
{
    fServerLists->ServerlistUserAdd(userName, flightIsStarted);
}

void TframeServer::ServerlistUserDelete(const QString& userName, bool flightIsStarted)
{
    fServerLists->ServerlistUserDelete(userName, flightIsStarted);
}

void TframeServer::ServerlistUserJoined(const QString& userName, bool flightIsStarted)
{
    fServerLists->ServerlistUserJoined(userName, flightIsStarted);
}

void TframeServer::ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted)
{
    fServerLists->ServerlistUserEvent(eventNr, userName, flightIsStarted);
}

void TframeServer::ServerlistTalking(const QString& talkingText, const QString& userName, bool flightIsStarted)
{
    fServerLists->ServerlistTalking(talkingText, userName, flightIsStarted);
}
