#pragma once

#include "core/NotificationEvent.h"
#include "orchestration/FtpAccess.h"
#include "orchestration/MagicFile.h"
#include "orchestration/UnitCommands.h"
#include "orchestration/WorkList.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace platform {
class Clock;
}
class TFlightPlanFetcher;
class TMagicFileFTP;
class TMainController;
class TScheduler;
class TSchedItem;
struct TFrameList;

// The remote work of the program: the magic file (local or fetched by FTP) and the due scheduler actions
// become work-list entries, and each tick carries out the entries that are due and not held up by an
// earlier one for the same server. Actions start the units' operations without waiting for them: an
// entry counts as carried out once its operation has ended, and later entries for that server wait.
class TWorkListRunner
{
public:
    TWorkListRunner(TMainController& controller, const platform::Clock& clock);
    ~TWorkListRunner();
    TWorkListRunner(const TWorkListRunner&) = delete;
    TWorkListRunner& operator=(const TWorkListRunner&) = delete;

    // --- each tick, in this order ---
    void CheckMagicFile();
    void CheckScheduler();
    void CheckWorkList();

    // A unit is about to start its next task: the due name changes for it are made now.
    void OnPrepareNextTaskStart(int serverIndex);
    void DeleteFromWorkList(int n);
    void ClearWorkList();
    // The program restarts: the work not yet done is kept for the instance that takes over.
    void SaveForRestart();
    // Takes up the work a restart kept, if any.
    void TakeUpAfterRestart();
    void DeleteMagicFile();
    // The magic-file downloader afresh from the settings (none unless the file is on FTP).
    void CreateMagicFileFTP();
    void LoadMagicFileFromFTP();
    // The local file when it exists, else empty.
    static QString GetFlightPlanFiles(const QString& fileName);
    // Appends a flight-plan entry once its flight plan is at hand: at once for a local file, after the
    // download for one on FTP (the entry waits in its place meanwhile). No entry when there is no file.
    void AddFlightPlanEntry(TWorkList entry, const QString& file, bool ftp, const TFtpAccess& access);
    // Reads the scheduler file again (after the scheduler window saved it).
    void ReloadScheduler();

    bool CanWork(int index) const;
    const std::vector<TWorkList>& WorkList() const { return fWorkList; }
    void Append(TWorkList entry);
    TUnitCommands& Commands() { return fCommands; }
    TScheduler& Scheduler() { return *fScheduler; }
    TMagicFileFTP* MagicFileFTP() { return fMagicFileFTP.get(); }
    TFlightPlanFetcher& FlightPlans() { return *fFlightPlans; }

private:
    // Each returns true when it removed the entry at index.
    bool CarryOut(std::size_t index);
    bool StartFlightPlan(std::size_t index);
    bool Close(std::size_t index);
    bool CloseProgram(std::size_t index);
    bool FinishCloseProgram(std::size_t index);
    bool Say(std::size_t index);
    void ArmNextFlight(std::size_t index, bool competition);
    void RestartProgram(std::size_t index);
    bool FollowOperation(std::size_t index);
    void Remove(std::size_t index);

    void ReadMagicLines(const QStringList& lines);
    void AddSchedulerEntry(const TSchedItem& item, TDateTime startTime);
    TFrameList* MatchingFrame(const QString& what);
    std::vector<TFrameList*> MatchingFrames(const QString& what);
    TFrameList* FrameOfServer(int serverIndex);
    QString DisplayName(const TFrameList& frame) const;
    bool AnyOperationRunning() const;
    void Write(int origin, const QString& text);
    // Carried-out and refused remote commands and scheduled actions are reported as notifications.
    void Report(TNotificationKind kind, const QString& detail);
    void ReportCarriedOut(const TWorkList& entry);
    TDateTime Now() const;

    TMainController& fController;
    const platform::Clock& fClock;
    std::vector<TWorkList> fWorkList;
    TMagicFile fMagicFile;
    TUnitCommands fCommands;
    std::unique_ptr<TScheduler> fScheduler;
    std::unique_ptr<TFlightPlanFetcher> fFlightPlans;
    std::unique_ptr<TMagicFileFTP> fMagicFileFTP;
    int fNextId = 1;
    // The entry being carried out (its id; 0: none) and the log texts each entry wrote, for its report.
    int fCurrentEntry = 0;
    std::map<int, QStringList> fEntryTexts;
    bool fAddingScheduled = false; // a due scheduler item becomes an entry
};
