#pragma once

#include "orchestration/FrameList.h"
#include "orchestration/InstanceGuard.h"
#include "orchestration/StartParameters.h"
#include "serverwindow/WindowRefresh.h"
#include "settings/DataFolderChooser.h"
#include "supervision/SendHistory.h"
#include "supervision/ServerlistPublishing.h"
#include "web/StatusSnapshot.h"
#include "core/NotificationEvent.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Clock;
class Power;
class Registry;
class SoundPlayer;
class WindowSystem;
} // namespace platform
class TClockTimer;
class TClockWaits;
class TCTDBQueueFile;
class TCondorTranslation;
class TMainView;
class TPendrelConfigFile;
class TPortHelper;
class TPowerAction;
class TReportingServices;
class TProcesses;
class TServerCommands;
class TTraceLog;
class TUserQuestions;
class TWorkListRunner;
struct TCompetitionVariables;

// The owner of everything the program supervises: it chooses the data folder, loads the settings,
// makes one supervision unit per configured server, drives them all from one timer, answers their
// callbacks, keeps the program log and closes in order. It needs no display; a window or a headless
// run shows what it does through TMainView.
class TMainController
{
public:
    struct Parts
    {
        platform::WindowSystem& Windows;
        platform::Clock& Clock;
        TClockWaits& Waits;
        TUserQuestions& Questions;
        const platform::Registry& Registry;
        platform::SoundPlayer* Sound = nullptr;
        TMainView* View = nullptr;
        // The computer's power service; none refuses every power action.
        platform::Power* Power = nullptr;
    };

    struct StartOptions
    {
        QString ProgramDirectory;
        QString UserDirectory;
        bool ProgramDirectoryWritable = true;
        // The command-line arguments after the program name.
        QStringList Arguments;
        // The mark another instance of the computer would hold; empty: no test for one.
        QString InstanceLockFile;
    };

    static constexpr int kLogLines = 2000;
    static inline const QString kProgramName = QStringLiteral("CondorDedicated.exe");

    explicit TMainController(Parts parts);
    TMainController(const TMainController&) = delete;
    TMainController& operator=(const TMainController&) = delete;
    ~TMainController();

    // The start-up; false when the program cannot go on (no data folder, another instance).
    bool Start(const StartOptions& options);

    // --- what later parts of the program hook in; nothing happens while unset ---
    std::function<void()> CheckMagicFile;
    std::function<void()> CheckScheduler;
    std::function<void()> CheckWorkList;
    std::function<void(int serverIndex)> PrepareNextTaskStart;
    // The settings dialog; true when the settings were saved.
    std::function<bool()> OnRunSetup;
    // Remote work asked the program to restart (told once the request is taken), or to close.
    std::function<void()> OnRestartRequested;
    std::function<void()> OnCloseRequested;

    // --- the main timer ---
    void tmrIntervalTimer();
    // Runs the main timer when it is due (the event loop does it too).
    void PollTimers();
    bool TimerEnabled() const;
    bool Working() const { return fWorking; }

    // --- servers and tabs ---
    int AddServer(const QString& serverPath);
    void LoadServerTabs();
    void CheckIfServerFramesHaveToBeDeleted();
    void ClearFrame(int frameIndex, bool reOrder);
    void ClearFrameList();
    int GetFrameIndexFromServerIndex(int serverIndex) const;
    void RunSetup();
    bool StartServer(int frameIndex);
    // The operator's text to every server that runs; with saveHistory it is kept for the send line.
    void SentTextToAllServers(const QString& s, bool saveHistory);
    // Some unit's server runs (status 1 to 4): the line that sends to all servers is on.
    bool SomeServerActive() const;
    TSendHistory& SendHistory() { return fSendHistory; }

    // --- callbacks of the units ---
    // A start waits for its server and task, so a partner's success is known only later: serverStarted
    // stays false while that start runs and turns true at the ask after it succeeded. After a failure the
    // next partner of the group is tried.
    void OnNewServerNeeded(const QString& task, int serverIndex, bool& serverStarted,
                           const TCompetitionVariables& competitionVariables);
    int GiveMeTheServerStatus(int serverIndex) const;
    void GetAllWindowHandles();

    // --- the program log ---
    void WriteText(const QString& who, const QString& s, bool plainText = false, bool withDateTime = true);
    const QStringList& ProgramLog() const { return fProgramLog; }

    // --- closing ---
    // Whether closing asks the operator first (the setting ReallyClose).
    bool CloseNeedsQuestion() const;
    // Stops the timer and asks every unit to close its server; true once none is running or busy.
    // Called again until it says so (or the caller gives up).
    bool CloseServersStep();
    // Everything after the units: they are freed, the temporary files go, the settings are saved and
    // the closing line is written.
    void FinishClose();

    // --- state ---
    const QString& AppDirectory() const { return fAppDirectory; }
    bool NoSettings() const { return fNoSettings; }
    bool SettingsWritable() const { return fSettingsWritable; }
    bool CheckedParameters() const { return fStartParameters.Checked(); }
    const QString& CondorDirectory() const { return fCondorDirectory; }
    TPendrelConfigFile& Config() { return *fConfig; }
    std::vector<TFrameList>& FrameList() { return fFrameList; }
    TPortHelper* Ports() { return fPorts.get(); }
    // --- the program's own restart ---
    // Asks for a restart at the end of the tick (the work list's RESTARTPND). The servers keep running and
    // the new instance, started with STARTFROMRESTART, takes them over. Within 15 s of the last restart
    // the request is ignored (false).
    bool RequestRestart();
    bool RestartRequested() const { return fMakeRestart; }
    // The program closes for a restart: the closing keeps the magic file for the new instance.
    bool Restarting() const { return fRestart; }
    // Closes the program without closing its servers. A close the operator refuses is reported with
    // RestartRefused, and the next tick tries again.
    std::function<void()> OnCloseForRestart;
    void RestartRefused() { fRestart = false; }
    // The start parameter that tells the new instance it follows a restart.
    static inline const QString kRestartParameter = QStringLiteral("STARTFROMRESTART");
    static constexpr int kRestartSpacingSeconds = 15;

    double LastRestartTime() const { return fLastRestartTime; }
    void SetLastRestartTime(double value) { fLastRestartTime = value; }
    double Now() const;
    // The work list with the magic file and the scheduler; exists once Start has read the settings.
    TWorkListRunner* WorkList() { return fWorkList.get(); }

    // --- the operator's commands and the power action ---
    TServerCommands& Commands() { return *fCommands; }
    TPowerAction& PowerAction() { return *fPowerAction; }
    TMainView* View() const { return fParts.View; }
    platform::Clock& Clock() const { return fParts.Clock; }
    // The program is closing its servers (or has closed).
    bool Closing() const { return fClosing; }
    // The close was given up (the system refused to power off): the servers are supervised again.
    void ResumeAfterClose();
    bool SaveSettings();
    // The notifications and the status page; the units report to it.
    TReportingServices& Reporting() { return *fReporting; }

private:
    bool ChooseDataFolder(const StartOptions& options);
    bool TakeInstanceLock();
    bool CheckSingleInstance(const QString& lockFile);
    bool AskToStartAnotherInstance();
    void CheckRestart();
    void AbandonStart();
    void DeleteDebugLogFile();
    // True when the settings file was converted from the old format on the way.
    bool ReadSettings();
    // True when the settings file was of the old format and is converted now.
    bool ConvertOldSettings(const QString& settingsFile);
    void DeleteOldThreadFile(const QString& programDirectory);
    void SetUpDefaults(bool& changed);
    void CheckSettingsComplete(bool changed);
    bool CheckForValidFlightPlanDirectories() const;
    bool CheckForValidServers() const;
    static bool HasServerProgram(const QString& directory);
    bool CheckIfTabIsAlreadyPresent(int serverIndex);
    void CreateFrame(int frameIndex, int serverIndex);
    void ConnectFrame(TframeServer& unit);
    void DeleteServerDebugFiles();
    void ClearTemp();
    QString DateTimeText() const;
    bool IsCompetitionPartner(const TFrameList& entry, int serverIndex) const;
    std::vector<TStatusServer> StatusOfServers() const;
    void ReportProgram(TNotificationKind kind);
    // Once per close, whichever way the program ends.
    void ReportProgramClosing();

    // A competition start under way, by the server that asked for it.
    struct TCompetitionStart
    {
        QString Task;
        int Partner = -1; // server index
        std::shared_ptr<std::optional<bool>> Outcome;
    };
    // Whether the start succeeded; nothing while it runs. A start whose unit is gone failed.
    std::optional<bool> CompetitionStartOutcome(const TCompetitionStart& start) const;
    std::map<int, TCompetitionStart> fCompetitionStarts;

    Parts fParts;
    std::unique_ptr<TTraceLog> fTrace;
    std::unique_ptr<TCondorTranslation> fCondorTranslation;
    std::unique_ptr<TProcesses> fProcesses;
    std::unique_ptr<TPendrelConfigFile> fConfig;
    // The task database uploads still owed, of every unit; outlives the units.
    std::unique_ptr<TCTDBQueueFile> fTaskDatabaseQueue;
    // What every unit's server lists use.
    TServerlistServices fServerlistServices{&fParts.Registry, {}};
    std::unique_ptr<TPortHelper> fPorts;
    std::unique_ptr<TClockTimer> tmrInterval;
    // Before the units, which report to it, so that it outlives them.
    std::unique_ptr<TReportingServices> fReporting;
    std::unique_ptr<QLockFile> fInstanceLock;
    std::unique_ptr<TInstanceGuard> fInstanceGuard;
    TWindowRefresh fWindowRefresh;
    std::vector<TFrameList> fFrameList;
    TStartParameters fStartParameters;
    TSendHistory fSendHistory;

    QString fAppDirectory;
    bool fUseAppDir = false;
    bool fSaveUseAppDir = false;
    QString fCondorDirectory;
    double fLastRestartTime = 0;
    bool fMakeRestart = false;
    bool fRestart = false;
    bool fWorking = false;
    bool fNoSettings = false;
    bool fSettingsWritable = true;
    bool fClosing = false;
    bool fClosingReported = false;
    QStringList fProgramLog;
    bool fFinished = false;
    std::unique_ptr<TServerCommands> fCommands;
    std::unique_ptr<TPowerAction> fPowerAction;
    std::unique_ptr<TWorkListRunner> fWorkList;
    void CreateWorkList();
};
