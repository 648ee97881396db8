/*
 * Supervises the configured Condor servers from start-up to close. Start picks and locks the data
 * folder, reads the settings, builds a unit for each server whose program is found and sets up the
 * work list; after that the main timer, driven by PollTimers, runs the hooks and checks the units.
 * Units talk back through the handlers set in ConnectFrame. Tabs and menu entries go by a unit's
 * position in fFrameList, while ServerIndex is the position in the configured servers, so both are
 * renewed when the settings change. An orderly close repeats CloseServersStep until it returns
 * true and then calls FinishClose; ResumeAfterClose takes a begun close back.
 */
#include "MainController.h"

#include "core/CondorInstallation.h"
#include "core/FileFunctions.h"
#include "core/TextFunctions.h"
#include "core/TimeFunctions.h"
#include "core/TraceLog.h"
#include "orchestration/MainView.h"
#include "orchestration/PowerAction.h"
#include "orchestration/ReportingServices.h"
#include "orchestration/ServerCommands.h"
#include "orchestration/WorkListRunner.h"
#include "platform/Clock.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/PortHelper.h"
#include "serverwindow/Processes.h"
#include "settings/NewServerConfig.h"
#include "settings/OldConfigConversion.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ClockTimer.h"
#include "supervision/FrameServer.h"
#include "supervision/UnitStatus.h"
#include "supervision/UserQuestions.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Units and servers are matched by folder, so spelling must not matter: "C:/Condor/" and
// "c:/condor" count as the same. Only the text is compared; links are not resolved.
bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// The read-only attribute of the settings file, or of its folder while it has none. The permission
// bits are looked at rather than the access check, which always passes for an administrator.
bool carriesReadOnlyAttribute(const QString& settingsFile)
{
    const QFileInfo file(settingsFile);
    const QFileInfo target = file.exists() ? file : QFileInfo(file.absolutePath());
    // WriteUser is left out: it tells what the current user may do, not the file's own marks.
    constexpr auto kWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // One write mark of the three is enough to count as writable. When neither the file nor its
    // folder exists, the answer is false, so a missing folder does not make the settings
    // read-only.
    return target.exists() && (target.permissions() & kWrite) == 0;
}

// Runs a start and keeps its result for whoever asked for it before it ended.
TAsyncTask<bool> ReportOutcome(TAsyncTask<bool> start, std::shared_ptr<std::optional<bool>> outcome)
{
    // The outcome stays empty while the start is suspended, which is how OnNewServerNeeded tells a
    // start under way from one that failed. The shared pointer keeps the slot alive even when the
    // requester has dropped its entry meanwhile.
    const bool ok = co_await std::move(start);
    *outcome = ok;
    co_return ok;
}

} // namespace

TMainController::TMainController(Parts parts)
    : fParts(parts),
      tmrInterval(std::make_unique<TClockTimer>(parts.Clock, 1000, [this] { tmrIntervalTimer(); })),
      fReporting(std::make_unique<TReportingServices>(
          parts.Clock, [this] { return StatusOfServers(); },
          [this](const QString& line) { WriteText(QString(), line); })),
      fCommands(std::make_unique<TServerCommands>(*this, parts.Waits, parts.Questions)),
      fPowerAction(std::make_unique<TPowerAction>(*this, parts.Clock, parts.Power))
{
    // Times are counted in days, so 10 / 1440 is ten minutes. RequestRestart measures its spacing
    // from this backdated moment instead of from the launch itself.
    fLastRestartTime = Now() - 10.0 / (24 * 60);
}

TMainController::~TMainController()
{
    tmrInterval->Stop();
    // The units hold pointers to the reporting, the task queue and the translation, and their
    // handlers capture this object, so they go while all of that still exists.
    ClearFrameList();
    // The installed trace is global and may belong to someone else. Only our own is taken out,
    // which keeps the global pointer from outliving the object it points to.
    if (TTraceLog::Installed() == fTrace.get()) {
        TTraceLog::Install(nullptr);
    }
}

double TMainController::Now() const
{
    // Log lines are written before ReadSettings has created fConfig; until then UseUTC counts as
    // off.
    const bool utc = fConfig && fConfig->Configuration.UseUTC;
    return GetCurrentTime(fParts.Clock, utc).value();
}

QString TMainController::DateTimeText() const
{
    const TDateTime now(Now());
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(u"HH:mm:ss"_s);
}

// --- start-up ---

bool TMainController::Start(const StartOptions& options)
{
    DeleteOldThreadFile(options.ProgramDirectory);
    fStartParameters.SetArguments(options.Arguments);
    // The order is fixed: the lock file lies in the folder that ChooseDataFolder has just picked.
    // When either step fails, fAppDirectory is empty and FinishClose will find nothing to wind up.
    if (!ChooseDataFolder(options) || !TakeInstanceLock()) {
        return false;
    }
    // The trace begins after the lock is held, so a second instance never writes into the first
    // one's folder. Log lines from before this point reach the log list and the view but no file.
    fTrace = std::make_unique<TTraceLog>(fParts.Clock);
    fTrace->StartTrace(fAppDirectory);
    if (!TTraceLog::Installed()) {
        TTraceLog::Install(fTrace.get());
    }
    const QString installation = GetCondorInstallDir(fParts.Registry);
    fCondorTranslation = std::make_unique<TCondorTranslation>(
        installation, GetCondorLanguage(fParts.Registry),
        installation.isEmpty() ? QString() : GetFileVersion(QDir(installation).filePath(kProgramName)));
    fProcesses = std::make_unique<TProcesses>(fParts.Windows);
    const bool converted = ReadSettings();
    // This has to follow ReadSettings, because the rule for a second instance is one of the
    // settings.
    if (!CheckSingleInstance(options.InstanceLockFile)) {
        AbandonStart();
        return false;
    }
    if (converted) {
        if (fParts.View) {
            fParts.View->ShowMessage(u"Attention"_s, u"Converted settings from old settings"_s);
        }
        RunSetup();
    }
    // With settings that cannot be written or read, this whole block is skipped: no defaults are
    // added, and CheckSettingsComplete neither creates units nor starts the timer. That is the
    // idle state the error messages speak of.
    if (fSettingsWritable) {
        WriteText(QString(), u"Program is started at "_s + DateTimeText());
        fCondorDirectory = installation;
        bool changed = false;
        // The defaults come first and report through changed whether they added something;
        // CheckSettingsComplete saves only then.
        SetUpDefaults(changed);
        CheckSettingsComplete(changed);
        DeleteServerDebugFiles();
        DeleteDebugLogFile();
    }
    if (fSaveUseAppDir && fSettingsWritable) {
        fConfig->Configuration.UseAppDir = true;
        fConfig->Save();
    }
    fPowerAction->ChangeShutdownLabel(TPowerAction::kDontShutdown);
    fCommands->LoadMenu();
    fPowerAction->DoButtonAndLabelStuff();
    CreateWorkList();
    fReporting->Apply(fConfig->Configuration);
    ReportProgram(TNotificationKind::ProgramStarted);
    return true;
}

void TMainController::ReportProgram(TNotificationKind kind)
{
    TNotificationEvent event;
    event.Kind = kind;
    event.UtcMilliseconds = fParts.Clock.utcMilliseconds();
    fReporting->Notify(event);
}

void TMainController::ReportProgramClosing()
{
    // CloseServersStep runs many times and FinishClose reports once more, so the flag keeps it to
    // one message per close. ResumeAfterClose clears it, and a later close is reported again.
    if (!fClosingReported) {
        fClosingReported = true;
        ReportProgram(TNotificationKind::ProgramClosing);
    }
}

std::vector<TStatusServer> TMainController::StatusOfServers() const
{
    std::vector<TStatusServer> servers;
    for (const TFrameList& entry : fFrameList) {
        if (entry.ServerFrame && entry.ServerIndex >= 0) {
            servers.push_back(UnitStatus(*entry.ServerFrame));
        }
    }
    return servers;
}

void TMainController::CreateWorkList()
{
    // RunSetup may have run earlier in the start, when there was no work list to give an FTP
    // download to. It is created here from the settings as they stand now.
    fWorkList = std::make_unique<TWorkListRunner>(*this, fParts.Clock);
    fWorkList->CreateMagicFileFTP();
    fWorkList->TakeUpAfterRestart();
    // Closing frees the work list while these stay set.
    CheckMagicFile = [this] {
        if (fWorkList) {
            fWorkList->CheckMagicFile();
        }
    };
    CheckScheduler = [this] {
        if (fWorkList) {
            fWorkList->CheckScheduler();
        }
    };
    CheckWorkList = [this] {
        if (fWorkList) {
            fWorkList->CheckWorkList();
        }
    };
    PrepareNextTaskStart = [this](int serverIndex) {
        if (fWorkList) {
            fWorkList->OnPrepareNextTaskStart(serverIndex);
        }
    };
}

bool TMainController::ChooseDataFolder(const StartOptions& options)
{
    TDataFolderFacts facts;
    facts.ProgramDirectory = options.ProgramDirectory;
    facts.UserDirectory = options.UserDirectory;
    facts.ProgramAnswer = TPendrelConfigFile(options.ProgramDirectory, false).CheckAppDirUse();
    facts.UserAnswer = TPendrelConfigFile(options.UserDirectory, false).CheckAppDirUse();
    facts.ProgramDirectoryWritable = options.ProgramDirectoryWritable;
    // No restart with administrator rights exists here: the per-user folder is taken instead.
    facts.CanRestartElevated = false;
    // The leading colons pick the free function; without them the name would find this method,
    // which takes other arguments.
    const TDataFolderChoice choice = ::ChooseDataFolder(facts);
    // The folder is made before fAppDirectory is set. A failure thus leaves the member empty,
    // which the closing code reads as a program that never got going.
    if (!PrepareDataFolder(choice)) {
        WriteText(QString(), u"[Error] The data folder \"%1\" cannot be created; Pendrel cannot start."_s.arg(
                                 choice.Directory));
        return false;
    }
    fAppDirectory = choice.Directory;
    fUseAppDir = choice.UseAppDir;
    fSaveUseAppDir = choice.SaveUseAppDir;
    if (!choice.LogLine.isEmpty()) {
        WriteText(QString(), choice.LogLine);
    }
    return true;
}

// Two programs on one data folder would overwrite each other's settings and host.ini backups.
bool TMainController::TakeInstanceLock()
{
    fInstanceLock = std::make_unique<QLockFile>(QDir(fAppDirectory).filePath(u"Pendrel.lock"_s));
    // Zero switches off the expiry by age. A lock is then taken over when its process is gone,
    // however long the owner has been running.
    fInstanceLock->setStaleLockTime(0);
    if (fInstanceLock->tryLock(0)) {
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    fInstanceLock->getLockInfo(&pid, &host, &application);
    WriteText(QString(), u"[Error] Pendrel is already running on the data folder \"%1\" (process %2); this "
                         u"instance closes without changing anything."_s.arg(fAppDirectory)
                             .arg(pid));
    // Forgetting both the lock and the folder makes a later FinishClose return early, so it cannot
    // clear the temporary files of the instance that owns the folder.
    fInstanceLock.reset();
    fAppDirectory.clear();
    return false;
}

// Whether this instance may go on beside another one of the computer, as the setting PreventDoubleStart
// says: 0 without a test, 1 when the operator agrees, otherwise never.
bool TMainController::CheckSingleInstance(const QString& lockFile)
{
    const int rule = fConfig->Configuration.PreventDoubleStart;
    if (rule == 0 || lockFile.isEmpty()) {
        return true;
    }
    // This mark is separate from the lock in the data folder: it also catches an instance that
    // works on a different folder. An empty lock file name switches the test off.
    fInstanceGuard = std::make_unique<TInstanceGuard>(lockFile);
    if (fInstanceGuard->Acquire()) {
        return true;
    }
    WriteText(QString(), u"Pendrel is already running (process %1)."_s.arg(fInstanceGuard->OtherProcessId()));
    // After a yes this instance runs on without owning the mark, which stays with the first one.
    if (rule == 1 && AskToStartAnotherInstance()) {
        return true;
    }
    WriteText(QString(), u"This instance closes."_s);
    return false;
}

// Nothing is supervised yet, so waiting here for the answer holds up nobody.
bool TMainController::AskToStartAnotherInstance()
{
    std::optional<bool> answer;
    // The answer may come during this call or later from the event loop. The handler writes into a
    // local variable, so the function must not return before it has been called.
    fParts.Questions.Ask(TUserQuestion::StartAnotherInstance(), [&answer](bool yes) { answer = yes; });
    QEventLoop loop;
    while (!answer) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return *answer;
}

// A start that ends before supervising touches nothing of the data folder on its way out.
void TMainController::AbandonStart()
{
    // The global pointer is taken back before the trace is destroyed, or the next trace call would
    // reach a dead object. Clearing the folder name below then turns FinishClose into a no-op.
    if (TTraceLog::Installed() == fTrace.get()) {
        TTraceLog::Install(nullptr);
    }
    fTrace.reset();
    fInstanceGuard.reset();
    fInstanceLock.reset();
    fAppDirectory.clear();
}

void TMainController::DeleteDebugLogFile()
{
    if (fConfig->Configuration.Debugfile.ClearFileOnStart) {
        QFile::remove(QDir(fAppDirectory).filePath(u"debug.txt"_s));
    }
}

bool TMainController::ReadSettings()
{
    const QString file = QDir(fAppDirectory).filePath(TPendrelConfigFile::kFileName);
    // The attribute is tested before anything is written. Read-only settings are not converted
    // either, as the conversion would have to replace the file.
    fSettingsWritable = !carriesReadOnlyAttribute(file);
    const bool converted = fSettingsWritable && ConvertOldSettings(file);
    // This comes after the conversion so that Load sees the new file. The object is kept even when
    // loading fails, which lets the rest of the start use fConfig without testing it.
    fConfig = std::make_unique<TPendrelConfigFile>(fAppDirectory, false);
    if (!fConfig->Load()) {
        // Saving over a file that could not be read would lose every setting in it.
        fSettingsWritable = false;
        WriteText(QString(), u"[Error] The settings file \"%1\" cannot be read (%2); Pendrel stays idle and "
                             u"leaves it untouched."_s.arg(file, fConfig->errorString()));
    }
    return converted;
}

// Settings of the first versions become the current file once; the old file stays beside it as a copy.
bool TMainController::ConvertOldSettings(const QString& settingsFile)
{
    const TOldConfigConversion::TResult result = TOldConfigConversion::Convert(fAppDirectory);
    for (const QString& warning : result.Warnings) {
        WriteText(QString(), u"[Warning] "_s + warning);
    }
    if (!result.Error.isEmpty()) {
        // Settings saved now would mix into the old file, which would then never be converted.
        fSettingsWritable = false;
        WriteText(QString(), u"[Error] "_s + result.Error + u" Pendrel stays idle and leaves it untouched."_s);
        return false;
    }
    if (result.Converted) {
        WriteText(QString(), u"Converted settings from old settings; the old file is kept as \"%1\"."_s.arg(
                                 QDir::toNativeSeparators(settingsFile + TOldConfigConversion::kOldSuffix)));
    }
    // True means that a conversion took place, not merely that none failed; Start shows its notice
    // and the setup on it. With no old settings the result is false without an error.
    return result.Converted;
}

// Older versions left this file in the program folder; nothing reads it any more.
void TMainController::DeleteOldThreadFile(const QString& programDirectory)
{
    // QDir takes an empty path for the current directory, so without this test a file of that name
    // in the working folder would be deleted.
    if (!programDirectory.isEmpty()) {
        QFile::remove(QDir(programDirectory).filePath(u"thread.txt"_s));
    }
}

void TMainController::SetUpDefaults(bool& changed)
{
    // A default is added only where no valid entry of its kind exists and the installation is a
    // real folder. Entries that are set but invalid stay in the list beside it.
    TConfiguration& config = fConfig->Configuration;
    const bool installed = !fCondorDirectory.isEmpty() && QFileInfo(fCondorDirectory).isDir();
    if (!CheckForValidFlightPlanDirectories() && installed) {
        config.FlightplanDirectories << QDir(fCondorDirectory).filePath(u"FlightPlans"_s);
        WriteText(QString(), u"Default flightplan directory is initialized."_s);
        changed = true;
    }
    if (!CheckForValidServers() && installed) {
        AddServer(fCondorDirectory);
        WriteText(QString(), u"Default dedicated Condor server is initialized now."_s);
        changed = true;
    }
    // Both checks run again because an added default can be invalid too, for instance when the
    // installation has no FlightPlans folder. The setup is then the remaining way to complete the
    // settings.
    if (!CheckForValidFlightPlanDirectories() || !CheckForValidServers()) {
        WriteText(QString(), u"Condor directory not found! User have to setup Pendrel by itself."_s);
        RunSetup();
    }
}

void TMainController::CheckSettingsComplete(bool changed)
{
    TConfiguration& config = fConfig->Configuration;
    // The setting is in seconds, the timer wants milliseconds. Values below 1 are raised first: 0
    // or -5 gives 1000 ms, 10 gives 10000 ms, and a negative number never reaches the unsigned
    // conversion.
    tmrInterval->SetInterval(static_cast<std::uint32_t>(std::max(1, config.RefreshInterval)) * 1000);
    const bool plans = CheckForValidFlightPlanDirectories();
    const bool servers = CheckForValidServers();
    if (plans && servers) {
        config.Version = 2;
        if (changed && !fConfig->Save()) {
            WriteText(QString(), u"[Error] The settings cannot be saved: "_s + fConfig->errorString());
        }
        // The units are created before the port helper exists, which is why their handlers test
        // fPorts before using it. The timer starts last, when both are there.
        LoadServerTabs();
        fPorts = std::make_unique<TPortHelper>(config.OpenPorts, config.DedicatedServers);
        tmrInterval->Start();
        return;
    }
    // The flag keeps SaveSettings from writing incomplete settings and ResumeAfterClose from
    // starting the timer. RunSetup works it out afresh once the settings have been changed.
    fNoSettings = true;
    WriteText(QString(), u"The following important setting(s) are missing:"_s);
    if (fCondorDirectory.isEmpty() || !QFileInfo(fCondorDirectory).isDir()) {
        WriteText(QString(),
                  u"Can't find the Condor installation! It's not possible to setup the default server "
                  u"and flightplan directory without this."_s);
    }
    if (!plans) {
        WriteText(QString(), u"Please setup a valid flightplan directory."_s);
    }
    if (!servers) {
        WriteText(QString(), u"Please setup at least one valid server."_s);
    }
    if (!OnRunSetup) {
        // Without a window nobody can be led through the settings dialog.
        WriteText(QString(), u"Pendrel has no settings dialog here: put the settings into \""_s +
                                 QDir::toNativeSeparators(fConfig->ConfigFile()) +
                                 u"\" or start Pendrel once with its window to set it up."_s);
    }
}

bool TMainController::CheckForValidFlightPlanDirectories() const
{
    for (const QString& directory : fConfig->Configuration.FlightplanDirectories) {
        if (!directory.isEmpty() && QFileInfo(directory).isDir()) {
            return true;
        }
    }
    return false;
}

bool TMainController::HasServerProgram(const QString& directory)
{
    // The program file is what makes a folder a server. An empty path is refused first because
    // QDir would search the working folder instead, and a server without a path could appear
    // valid.
    return !directory.isEmpty() && QFileInfo::exists(QDir(directory).filePath(kProgramName));
}

bool TMainController::CheckForValidServers() const
{
    for (const TDedicatedServerConfig& server : fConfig->Configuration.DedicatedServers) {
        if (HasServerProgram(server.Path)) {
            return true;
        }
    }
    return false;
}

void TMainController::DeleteServerDebugFiles()
{
    for (const TDedicatedServerConfig& server : fConfig->Configuration.DedicatedServers) {
        if (!server.Path.isEmpty()) {
            QFile::remove(QDir(server.Path).filePath(u"ServerDebug.dat"_s));
        }
    }
}

int TMainController::AddServer(const QString& serverPath)
{
    // The new server goes to the end, so the indices of the others stay valid; the index of the
    // new one is returned. Nothing is saved here.
    fConfig->Configuration.DedicatedServers.push_back(NewServerConfig(*fConfig, serverPath));
    return static_cast<int>(fConfig->Configuration.DedicatedServers.size()) - 1;
}

void TMainController::RunSetup()
{
    // The live states are copied into the configuration before the handler runs. The range test
    // skips units whose server index no longer fits the list.
    for (const TFrameList& entry : fFrameList) {
        if (entry.ServerFrame && entry.ServerIndex >= 0 &&
            entry.ServerIndex < static_cast<int>(fConfig->Configuration.DedicatedServers.size())) {
            fConfig->Configuration.DedicatedServers[static_cast<std::size_t>(entry.ServerIndex)].Status =
                entry.ServerFrame->GetStatus();
        }
    }
    if (OnRunSetup && OnRunSetup()) {
        tmrInterval->Stop();
        // The settings are read back from the file, so whatever the handler changed must be on
        // disk when it returns true. Changes held only in memory are replaced by this.
        fConfig->Load();
        tmrInterval->SetInterval(
            static_cast<std::uint32_t>(std::max(1, fConfig->Configuration.RefreshInterval)) * 1000);
        if (fPorts) {
            fPorts->LoadOpenPorts(fConfig->Configuration.OpenPorts, fConfig->Configuration.DedicatedServers,
                                  false);
        } else {
            fPorts = std::make_unique<TPortHelper>(fConfig->Configuration.OpenPorts,
                                                   fConfig->Configuration.DedicatedServers);
        }
        // The list of servers may have been reordered or shortened, so every unit has to be
        // matched anew before anything uses its ServerIndex again.
        LoadServerTabs();
        fNoSettings = !CheckForValidFlightPlanDirectories() || !CheckForValidServers();
        if (fWorkList) {
            fWorkList->CreateMagicFileFTP();
        }
        fReporting->Apply(fConfig->Configuration);
    }
    // This also runs when the setup was cancelled or no handler is set. A timer that is already
    // running is left alone, so its current interval is not begun again.
    if (!fConfig->Configuration.DedicatedServers.empty() && !tmrInterval->Enabled() && !fNoSettings) {
        tmrInterval->Start();
    }
}

// --- tabs ---

void TMainController::LoadServerTabs()
{
    // Units are matched by folder, not by index. With servers A, B and C where B was removed, the
    // unit of B goes here first, and in the loop below the unit of C gets ServerIndex 1 instead of
    // 2.
    CheckIfServerFramesHaveToBeDeleted();
    const auto& servers = fConfig->Configuration.DedicatedServers;
    for (int index = 0; index < static_cast<int>(servers.size()); ++index) {
        if (!HasServerProgram(servers[static_cast<std::size_t>(index)].Path) ||
            CheckIfTabIsAlreadyPresent(index)) {
            continue;
        }
        // CreateFrame appends, so the present size is the position the new unit will have, and its
        // tab gets that number plus one.
        CreateFrame(static_cast<int>(fFrameList.size()), index);
    }
    CheckIfServerFramesHaveToBeDeleted();
    fCommands->LoadMenu();
}

bool TMainController::CheckIfTabIsAlreadyPresent(int serverIndex)
{
    const TDedicatedServerConfig& server =
        fConfig->Configuration.DedicatedServers[static_cast<std::size_t>(serverIndex)];
    for (std::size_t i = 0; i < fFrameList.size(); ++i) {
        TFrameList& entry = fFrameList[i];
        if (entry.ServerFrame && samePath(entry.ServerFrame->Lifecycle().GetPath(), server.Path)) {
            // The existing unit is kept and given the new settings, so a server it supervises is
            // not lost through a change of the setup. CreateFrame passes true here for a fresh
            // unit.
            entry.ServerFrame->LoadConfig(*fConfig, serverIndex, false);
            entry.ServerIndex = serverIndex;
            if (fParts.View) {
                fParts.View->SetServerTabCaption(static_cast<int>(i) + 1, server.DisplayName);
            }
            return true;
        }
    }
    return false;
}

void TMainController::CreateFrame(int frameIndex, int serverIndex)
{
    const TDedicatedServerConfig& server =
        fConfig->Configuration.DedicatedServers[static_cast<std::size_t>(serverIndex)];
    // Without a window there is no view, and the unit is built with a null panel.
    TServerUnitView* view =
        fParts.View ? fParts.View->AddServerTab(frameIndex + 1, server.DisplayName) : nullptr;
    TFrameList entry;
    entry.ServerIndex = serverIndex;
    InitCompetitionVariables(entry.CompetitionVariables);
    // One queue serves all units. It is created with the first of them, when the data folder is
    // known, and outlives a single unit.
    if (!fTaskDatabaseQueue) {
        fTaskDatabaseQueue = std::make_unique<TCTDBQueueFile>(fAppDirectory);
    }
    entry.ServerFrame = std::make_unique<TframeServer>(
        TframeServer::Parts{fParts.Windows, fParts.Clock, fParts.Waits, fParts.Questions, *fCondorTranslation,
                            fParts.Sound, view, &fServerlistServices, fTaskDatabaseQueue.get(), fReporting.get()},
        serverIndex, *fConfig);
    // The handlers are set before LoadConfig, so they are in place for whatever the unit reports
    // while it takes in its settings.
    ConnectFrame(*entry.ServerFrame);
    entry.ServerFrame->LoadConfig(*fConfig, serverIndex, true);
    // Moving the entry moves the owning pointer, not the unit. The reference that ConnectFrame
    // captured therefore stays valid here and whenever the list grows or shrinks.
    fFrameList.push_back(std::move(entry));
    if (fParts.View) {
        fParts.View->ServerTabReady(frameIndex + 1, *fFrameList.back().ServerFrame);
    }
}

void TMainController::ConnectFrame(TframeServer& unit)
{
    unit.OnNewStatusText = [this](const QString& value, const QString& serverName) {
        WriteText(serverName, value);
    };
    // The handler looks for its unit by address because positions shift when an earlier unit is
    // removed; a position captured here would soon name the wrong tab. A state above 0 counts as
    // running for the ports.
    unit.OnNewServerStatus = [this, &unit](int value, int serverIndex) {
        if (fPorts) {
            fPorts->SetServerRunning(serverIndex, value > 0);
        }
        for (std::size_t i = 0; fParts.View && i < fFrameList.size(); ++i) {
            if (fFrameList[i].ServerFrame.get() == &unit) {
                fParts.View->ServerStatusChanged(static_cast<int>(i) + 1, value);
            }
        }
        fCommands->Refresh();
        fPowerAction->DoButtonAndLabelStuff();
    };
    unit.OnNewServerNeeded = [this](const QString& task, int serverIndex, bool& serverStarted,
                                    const TCompetitionVariables& variables) {
        OnNewServerNeeded(task, serverIndex, serverStarted, variables);
    };
    // The unit receives a copy, so nothing it changes there reaches the settings.
    unit.OnGiveMeTheConfig = [this](TConfiguration& config) { config = fConfig->Configuration; };
    unit.OnGiveMeTheServerStatus = [this](int serverIndex) { return GiveMeTheServerStatus(serverIndex); };
    unit.OnPrepareNextTaskStart = [this](int serverIndex) {
        if (PrepareNextTaskStart) {
            PrepareNextTaskStart(serverIndex);
        }
    };
    // Before the port helper exists the answer is -1, which is no port number.
    unit.OnGiveMeAFreePort = [this] { return fPorts ? fPorts->GetFreePort() : -1; };
    unit.OnMarkPortAsBad = [this](int port) {
        if (fPorts) {
            fPorts->PortIsNotWorking(port);
        }
    };
    // The new port is kept in memory and reaches the file with the next save. The port helper then
    // drops its assignments and rebuilds them from the changed list, so that both agree on the
    // server's port.
    unit.OnServerUseAnotherPort = [this](int serverIndex, int port) {
        auto& servers = fConfig->Configuration.DedicatedServers;
        if (serverIndex >= 0 && serverIndex < static_cast<int>(servers.size())) {
            servers[static_cast<std::size_t>(serverIndex)].Port = port;
        }
        if (fPorts) {
            fPorts->ClearPrograms();
            fPorts->AssignServers(servers);
        }
    };
    unit.OnBringOwnWindowToFront = [this] {
        if (fParts.View) {
            fParts.View->BringToFront();
        }
    };
}

void TMainController::CheckIfServerFramesHaveToBeDeleted()
{
    const auto& servers = fConfig->Configuration.DedicatedServers;
    // The index advances only past a unit that stays. Both ways of removing one erase its entry,
    // which brings the next unit to the same position; advancing then would skip it.
    for (int i = 0; i < static_cast<int>(fFrameList.size());) {
        TFrameList& entry = fFrameList[static_cast<std::size_t>(i)];
        if (!entry.ServerFrame) {
            fFrameList.erase(fFrameList.begin() + i);
            continue;
        }
        // This refers to text inside the unit. ClearFrame destroys the unit, so the path must not
        // be used after that call.
        const QString& path = entry.ServerFrame->Lifecycle().GetPath();
        const bool configured = std::any_of(servers.begin(), servers.end(), [&path](const auto& server) {
            return samePath(server.Path, path);
        });
        if (configured && HasServerProgram(path)) {
            ++i;
        } else {
            ClearFrame(i, true);
        }
    }
}

void TMainController::ClearFrame(int frameIndex, bool reOrder)
{
    if (frameIndex < 0 || frameIndex >= static_cast<int>(fFrameList.size())) {
        return;
    }
    TFrameList& entry = fFrameList[static_cast<std::size_t>(frameIndex)];
    // The entry loses its index before the unit is destroyed, so a lookup by server index made
    // from a handler during the destruction no longer leads to it.
    entry.ServerIndex = -1;
    // The unit keeps its panel's divider when it goes: the tab goes after it.
    const bool hadUnit = entry.ServerFrame != nullptr;
    entry.ServerFrame.reset();
    if (fParts.View && hadUnit) {
        fParts.View->RemoveServerTab(frameIndex + 1);
    }
    // Without reOrder the emptied entry stays, and the positions of the other units do not move.
    // ClearFrameList relies on this and empties the list itself at the end.
    if (reOrder) {
        fFrameList.erase(fFrameList.begin() + frameIndex);
        // Competition settings waiting for a unit that moved would start the wrong server.
        for (std::size_t i = static_cast<std::size_t>(frameIndex); i < fFrameList.size(); ++i) {
            InitCompetitionVariables(fFrameList[i].CompetitionVariables);
        }
        // The menu entries find their unit by position.
        fCommands->LoadMenu();
    }
}

void TMainController::ClearFrameList()
{
    // Going from the last to the first keeps the tab numbers right: with three units, tabs 4-1,
    // 3-1 and 2-1 are removed in turn, and none still to go has moved up.
    for (int i = static_cast<int>(fFrameList.size()) - 1; i >= 0; --i) {
        ClearFrame(i, false);
    }
    fFrameList.clear();
}

int TMainController::GetFrameIndexFromServerIndex(int serverIndex) const
{
    for (std::size_t i = 0; i < fFrameList.size(); ++i) {
        if (fFrameList[i].ServerIndex == serverIndex) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TMainController::StartServer(int frameIndex)
{
    if (frameIndex < 0 || frameIndex >= static_cast<int>(fFrameList.size()) ||
        !fFrameList[static_cast<std::size_t>(frameIndex)].ServerFrame) {
        return false;
    }
    TframeServer& unit = *fFrameList[static_cast<std::size_t>(frameIndex)].ServerFrame;
    // This start uses reset competition variables instead of those stored in the entry, so
    // settings waiting there for a competition task do not slip into it.
    TCompetitionVariables fresh;
    InitCompetitionVariables(fresh);
    return unit.RunOperation(unit.Lifecycle().StartDedicatedServer(fresh, -1, QString(), false, false));
}

void TMainController::SentTextToAllServers(const QString& s, bool saveHistory)
{
    // The text enters the history once, however many servers receive it and even when none is
    // running.
    if (saveHistory) {
        fSendHistory.Append(s);
        fSendHistory.Enter();
    }
    for (TFrameList& entry : fFrameList) {
        if (entry.ServerFrame && entry.ServerFrame->GetStatus() > 0) {
            entry.ServerFrame->Chat().SendTextToServer(s, false);
        }
    }
}

bool TMainController::SomeServerActive() const
{
    // States 1 to 4 count as active, both ends included; 0 and anything above 4 do not.
    return std::any_of(fFrameList.begin(), fFrameList.end(), [](const TFrameList& entry) {
        return entry.ServerFrame && entry.ServerFrame->GetStatus() >= 1 &&
               entry.ServerFrame->GetStatus() <= 4;
    });
}

// --- the main timer ---

bool TMainController::TimerEnabled() const
{
    return tmrInterval->Enabled();
}

void TMainController::PollTimers()
{
    // The main tick may rebuild fFrameList, so it has to be over before the loop below starts to
    // walk the list.
    tmrInterval->Poll();
    fPowerAction->PollTimers();
    fReporting->PollTimers();
    for (TFrameList& entry : fFrameList) {
        if (entry.ServerFrame) {
            entry.ServerFrame->PollTimers();
        }
    }
}

void TMainController::tmrIntervalTimer()
{
    // The timer rests during the pass and is started again at its end. A pass that takes longer
    // than the interval, or one that lets events through, therefore cannot be entered a second
    // time.
    tmrInterval->Stop();
    fWorking = true;
    fStartParameters.CheckParameters(*this);
    // A hook may still be unset, and one that is set does nothing once the work list is gone.
    for (const auto* step : {&CheckMagicFile, &CheckScheduler, &CheckWorkList}) {
        if (*step) {
            (*step)();
        }
    }
    // The window handles are refreshed before the units are checked, so that each one judges its
    // server by the windows present in this pass.
    GetAllWindowHandles();
    // A unit's cycle may end in a callback that rebuilds the list; index it afresh each time.
    for (std::size_t i = 0; i < fFrameList.size(); ++i) {
        if (fTrace && fTrace->detailActive()) {
            fTrace->TraceText(u"ServerIndex=%1"_s.arg(fFrameList[i].ServerIndex));
        }
        if (fFrameList[i].ServerFrame) {
            fFrameList[i].ServerFrame->CheckServer();
        }
    }
    fWorking = false;
    // Operations started or ended by the units themselves change what the menus offer.
    fCommands->Refresh();
    // A close may have begun during the pass. Starting the timer regardless would bring the
    // supervision back while the servers are being shut.
    if (!fClosing) {
        tmrInterval->Start();
    }
    // The restart comes last because its handler may close the program; after it, nothing in this
    // pass touches the units any more.
    CheckRestart();
}

bool TMainController::RequestRestart()
{
    // The spacing is turned from seconds into days to match Now(): 3600 seconds would be 1/24. A
    // request exactly at the limit is still refused.
    constexpr double kSpacingDays = kRestartSpacingSeconds / (24.0 * 60 * 60);
    if (Now() - kSpacingDays <= fLastRestartTime) {
        return false;
    }
    // The request is only noted. CheckRestart carries it out at the end of a tick, when no unit is
    // in the middle of its work.
    fMakeRestart = true;
    if (OnRestartRequested) {
        OnRestartRequested();
    }
    return true;
}

void TMainController::CheckRestart()
{
    if (!fMakeRestart || fRestart || !OnCloseForRestart) {
        return;
    }
    // A start or close under way is finished first: the new instance could not take it over.
    for (const TFrameList& entry : fFrameList) {
        if (entry.ServerFrame && entry.ServerFrame->OperationRunning()) {
            return;
        }
    }
    WriteText(QString(), u"Pendrel restarts now."_s);
    // The flag must be set before the handler runs: FinishClose reads it to keep the temporary
    // files and to save the open work instead of clearing it. It also prevents a second restart on
    // a later tick.
    fRestart = true;
    OnCloseForRestart();
}

void TMainController::GetAllWindowHandles()
{
    std::vector<TCondorWindow*> maps;
    // A unit that starts or closes its server looks for it itself, many times a second.
    std::vector<const TCondorWindow*> foundByTheirUnits;
    for (TFrameList& entry : fFrameList) {
        if (entry.ServerFrame) {
            // The pointers lead into the units and are used for this one call. A unit with an
            // operation under way is passed in both lists.
            maps.push_back(&entry.ServerFrame->CondorWindow());
            if (entry.ServerFrame->OperationRunning()) {
                foundByTheirUnits.push_back(maps.back());
            }
        }
    }
    fWindowRefresh.GetAllWindowHandles(*fProcesses, maps, foundByTheirUnits);
}

// --- callbacks ---

void TMainController::OnNewServerNeeded(const QString& task, int serverIndex, bool& serverStarted,
                                        const TCompetitionVariables& competitionVariables)
{
    // False tells the requester either that no partner can take the task or that a start is still
    // under way. In the second case it has to ask again with the same task to learn the result,
    // which is kept in fCompetitionStarts under its server index.
    serverStarted = false;
    const auto& servers = fConfig->Configuration.DedicatedServers;
    if (serverIndex < 0 || serverIndex >= static_cast<int>(servers.size())) {
        return;
    }
    std::size_t first = 0;
    if (const auto pending = fCompetitionStarts.find(serverIndex); pending != fCompetitionStarts.end()) {
        // A start for another task of the server is of no interest any more.
        if (pending->second.Task == task) {
            const std::optional<bool> outcome = CompetitionStartOutcome(pending->second);
            if (!outcome) {
                return;
            }
            serverStarted = *outcome;
            // After a failed start the search goes on behind that partner: one at position 1 gives
            // 2. If the partner's unit is gone, the lookup gives -1 and the search begins again at
            // 0.
            first = static_cast<std::size_t>(GetFrameIndexFromServerIndex(pending->second.Partner) + 1);
        }
        // The entry is erased after its last use, whether the start has ended or belongs to
        // another task. For another task the search then begins with the first unit in this same
        // call.
        fCompetitionStarts.erase(pending);
        if (serverStarted) {
            return;
        }
    }
    for (std::size_t i = first; i < fFrameList.size(); ++i) {
        TFrameList& entry = fFrameList[i];
        if (!IsCompetitionPartner(entry, serverIndex)) {
            continue;
        }
        TframeServer& unit = *entry.ServerFrame;
        auto outcome = std::make_shared<std::optional<bool>>();
        unit.RunOperation(ReportOutcome(
            unit.Lifecycle().StartDedicatedServer(competitionVariables, -1, task, true, true), outcome));
        // A start that ended inside RunOperation has its result already, and a failed one lets the
        // loop try the next partner. An empty result means it is still going, so no second partner
        // may be started for the same task.
        if (!outcome->has_value()) {
            fCompetitionStarts[serverIndex] = {task, entry.ServerIndex, outcome};
            return;
        }
        if (**outcome) {
            serverStarted = true;
            return;
        }
    }
}

bool TMainController::IsCompetitionPartner(const TFrameList& entry, int serverIndex) const
{
    const auto& servers = fConfig->Configuration.DedicatedServers;
    // A server cannot be its own partner, and an emptied entry or an outdated index must not reach
    // the list below. The requester's index is used unchecked, as OnNewServerNeeded has tested it.
    if (entry.ServerIndex == serverIndex || !entry.ServerFrame || entry.ServerIndex < 0 ||
        entry.ServerIndex >= static_cast<int>(servers.size())) {
        return false;
    }
    const QString& requester = servers[static_cast<std::size_t>(serverIndex)].Path;
    const TDedicatedServerConfig& other = servers[static_cast<std::size_t>(entry.ServerIndex)];
    // The consent lies with the partner: B takes over a task of A only if B has competition
    // enabled and lists A's folder. A listing B has no effect.
    return other.EnableCompetition &&
           std::any_of(other.CompetitionServers.begin(), other.CompetitionServers.end(),
                       [&requester](const QString& path) { return samePath(path, requester); }) &&
           entry.ServerFrame->Lifecycle().CanStartTask();
}

std::optional<bool> TMainController::CompetitionStartOutcome(const TCompetitionStart& start) const
{
    if (start.Outcome->has_value()) {
        return *start.Outcome;
    }
    const int frame = GetFrameIndexFromServerIndex(start.Partner);
    const TFrameList* entry = frame >= 0 ? &fFrameList[static_cast<std::size_t>(frame)] : nullptr;
    if (entry && entry->ServerFrame && entry->ServerFrame->OperationRunning()) {
        return std::nullopt;
    }
    // No result and no operation means that the start ended without reporting, or that its unit is
    // gone. Counting this as a failure keeps the requester from waiting forever.
    return false;
}

int TMainController::GiveMeTheServerStatus(int serverIndex) const
{
    // A server without a unit gives 0 as well.
    int status = 0;
    for (const TFrameList& entry : fFrameList) {
        if (entry.ServerIndex == serverIndex && entry.ServerFrame) {
            status = entry.ServerFrame->GetStatus();
        }
    }
    return status;
}

// --- the program log ---

void TMainController::WriteText(const QString& who, const QString& s, bool plainText, bool withDateTime)
{
    // This works at every stage of the program, since the settings, the trace and the view are
    // each tested before use. A full line is the date and time, then " from " and the name if
    // there is one, then ":> " and the text.
    QString line = s;
    if (!plainText) {
        QString prefix;
        if (withDateTime) {
            prefix = DateTimeText();
            if (fConfig && fConfig->Configuration.UseUTC) {
                prefix += u" (UTC) "_s;
            }
        }
        if (!who.isEmpty()) {
            prefix += u" from "_s + who;
        }
        line = prefix + u":> "_s + s;
    }
    // Pilot names and server texts reach this line: it goes to a terminal and to files.
    line = PrintableLine(line);
    if (fTrace) {
        fTrace->WriteLogLine(line);
    }
    // The oldest lines go before the new one is added, so the list never holds more than
    // kLogLines.
    while (fProgramLog.size() >= kLogLines) {
        fProgramLog.removeFirst();
    }
    fProgramLog << line;
    if (fParts.View) {
        fParts.View->AppendLogLine(line);
    }
}

// --- closing ---

bool TMainController::CloseNeedsQuestion() const
{
    // After an orderly close (the power action) there is nothing left to ask about.
    if (fAppDirectory.isEmpty() || !fConfig || fFinished) {
        return false;
    }
    // With 1 the question comes only while some unit's state is above 1, with 2 every time, and
    // with any other value not at all.
    switch (fConfig->Configuration.ReallyClose) {
    case 1:
        return std::any_of(fFrameList.begin(), fFrameList.end(), [](const TFrameList& entry) {
            return entry.ServerFrame && entry.ServerFrame->GetStatus() > 1;
        });
    case 2:
        return true;
    default:
        return false;
    }
}

bool TMainController::CloseServersStep()
{
    // Told while the servers close, so that the post has their closing time to go out.
    ReportProgramClosing();
    fClosing = true;
    tmrInterval->Stop();
    // The result describes what this round found, not what it set off. A server that closes at
    // once still makes the round return false, and a later call has to confirm that it is gone.
    bool allClosed = true;
    // The main timer is stopped during the close, so each step has to refresh the windows itself
    // before the units look at their servers.
    GetAllWindowHandles();
    for (TFrameList& entry : fFrameList) {
        if (!entry.ServerFrame) {
            continue;
        }
        TframeServer& unit = *entry.ServerFrame;
        unit.Closing = true;
        // A start or close under way is left to finish; a second operation on the same unit would
        // get in its way.
        if (unit.OperationRunning()) {
            allClosed = false;
            continue;
        }
        unit.CheckServer();
        if (unit.ServerNotResponding()) {
            // It cannot be closed while it answers nothing; the close waits for it up to its limit.
            allClosed = false;
            continue;
        }
        // State 0 alone is not enough: while the window still has a process, the server counts as
        // open.
        if (unit.GetStatus() > 0 || unit.CondorWindow().Process() != nullptr) {
            allClosed = false;
            // The operator or the system asked the whole program to stop: pilots still connected do not
            // keep a server open.
            unit.RunOperation(unit.Lifecycle().CloseDedicatedServer(false));
        }
    }
    return allClosed;
}

void TMainController::ResumeAfterClose()
{
    // Everything CloseServersStep set is taken back, in the units too. Operations already begun
    // are not undone.
    fClosing = false;
    fClosingReported = false;
    for (TFrameList& entry : fFrameList) {
        if (entry.ServerFrame) {
            entry.ServerFrame->Closing = false;
        }
    }
    if (!fNoSettings && !fFrameList.empty()) {
        tmrInterval->Start();
    }
}

bool TMainController::SaveSettings()
{
    // Nothing is written over a file that is read-only or could not be read, nor while important
    // settings are missing.
    if (!fSettingsWritable || fNoSettings || !fConfig) {
        return false;
    }
    if (!fConfig->Save()) {
        WriteText(QString(), u"[Error] The settings cannot be saved: "_s + fConfig->errorString());
        return false;
    }
    return true;
}

void TMainController::FinishClose()
{
    if (fFinished) {
        return;
    }
    fClosing = true;
    tmrInterval->Stop();
    for (TFrameList& entry : fFrameList) {
        if (entry.ServerFrame) {
            entry.ServerFrame->Closing = true;
        }
    }
    // The start failed or was abandoned, so there is no folder, lock or saved work of this
    // instance to wind up.
    if (fAppDirectory.isEmpty()) {
        return;
    }
    // A close that leaves the servers running (the window closed, a restart) is the program's end too.
    ReportProgramClosing();
    fFinished = true;
    // The units go first, while the settings, the work list, the trace and the view that their
    // handlers use still exist.
    ClearFrameList();
    // After a restart the new instance carries on with what is left here: the magic file, the temporary
    // files and the work not yet done.
    if (!fRestart) {
        ClearTemp();
    }
    if (fWorkList && fRestart) {
        fWorkList->SaveForRestart();
    } else if (fWorkList) {
        fWorkList->ClearWorkList();
        fWorkList->DeleteMagicFile();
    }
    // Its downloads end before the folder they write to is left.
    fWorkList.reset();
    // The settings are saved after the units are gone and before the lock is released, so no other
    // instance can be using the file yet.
    SaveSettings();
    WriteText(QString(), u"Program closed at "_s + DateTimeText());
    // The farewell line above is the last one for the trace. The locks are dropped after it, so a
    // waiting instance gets the folder once all writing here is done.
    if (TTraceLog::Installed() == fTrace.get()) {
        TTraceLog::Install(nullptr);
    }
    fTrace.reset();
    fInstanceGuard.reset();
    fInstanceLock.reset();
}

void TMainController::ClearTemp()
{
    QDir temp(QDir(fAppDirectory).filePath(u"temp"_s));
    // Only files directly in the folder are removed, hidden ones included; subfolders stay. A
    // missing folder gives an empty list.
    for (const QString& name : temp.entryList(QDir::Files | QDir::Hidden)) {
        temp.remove(name);
    }
}
