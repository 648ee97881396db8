/*
 * Follows one flight plan from finding its file through its races. The plan's contents and
 * checksum are loaded on first use and kept in memory. A start checks contents loaded earlier
 * against the file, counts the run and lets the extra settings limit the runs and write race
 * values into the plan, after a backup. A stop puts a backed-up plan back and loads it anew, while
 * destruction only puts it back.
 */
#include "Task.h"

#include "FPLExtraConfigFile.h"
#include "OldFPLSettingsConversion.h"

#include "core/FileFunctions.h"
#include "core/TraceLog.h"
#include "core/TraceScope.h"
#include "settings/HostIniFile.h"
#include "settings/PendrelConfigFile.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

TTask::TTask(const QString& fileName, const QString& path, const TStringArray& searchDirectories,
             std::shared_ptr<const TPendrelConfigFile> config, int serverIndex)
    : fFileName(fileName), fSearchDirectories(searchDirectories), fConfig(std::move(config)),
      fServerIndex(serverIndex)
{
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        fPath = path;
        CreateDisplayName();
    } else {
        SearchPath();
    }
}

TTask::TTask(const TTask& oldTask, std::shared_ptr<const TPendrelConfigFile> config, int serverIndex)
{
    Assign(oldTask);
    // Assign has just copied the other task's configuration and server index, so the new list's
    // values have to come after it.
    fConfig = std::move(config);
    fServerIndex = serverIndex;
}

TTask::~TTask()
{
    putBackFlightPlan();
}

// Restore also reports success when the plan was changed after its backup; the changed plan then
// stays and the outdated backup is removed.
bool TTask::putBackFlightPlan()
{
    // The backup is the only copy of the original: it goes only once it is back in place.
    if (!fTaskProperties || !fTaskProperties->IsBackuped() || !fTaskProperties->Restore()) {
        return false;
    }
    fTaskProperties->ClearBackupFile();
    return true;
}

void TTask::LoadProperties() const
{
    // The object is replaced, so a reference obtained from Properties() earlier is no longer valid
    // after this.
    fTaskProperties = std::make_unique<TTaskFile>(fPath);
    fCRC = fTaskProperties->CRC();
}

const TTaskFile& TTask::Properties() const
{
    if (!fTaskProperties) {
        LoadProperties();
    }
    return *fTaskProperties;
}

void TTask::CreateDisplayName()
{
    // Only the last extension goes: "Alps.Day1.fpl" becomes "Alps.Day1".
    const auto dot = fFileName.lastIndexOf(u'.');
    fDisplayName = dot < 0 ? fFileName : fFileName.left(dot);
}

void TTask::SearchPath()
{
    // The first directory with an exact match wins; without one the path stays empty.
    fPath.clear();
    for (const QString& directory : fSearchDirectories) {
        TStringArray found;
        FindFilesRecursive(directory, fFileName, true, found);
        // File names compare as the file system does; the pattern match above ignores case.
        const auto exact = std::find_if(found.cbegin(), found.cend(), [this](const QString& file) {
            return QFileInfo(file).fileName() == fFileName;
        });
        if (exact != found.cend()) {
            fPath = *exact;
            break;
        }
    }
    if (TTraceLog* trace = TTraceLog::Installed()) {
        trace->TraceText(u"fPath="_s + fPath);
    }
    CreateDisplayName();
}

void TTask::ReCheckPath()
{
    if (!fPath.isEmpty() && QFileInfo(fPath).isFile()) {
        return;
    }
    SearchPath();
    // Contents that were never read stay unread, which keeps loading on first use.
    if (fTaskProperties) {
        LoadProperties();
    }
}

bool TTask::MakeABackup()
{
    // Called for its side effect: it fills fTaskProperties, which the next line dereferences.
    Properties();
    return fTaskProperties->Backup();
}

void TTask::Reset()
{
    CreateDisplayName();
    LoadProperties();
    fRunTimes = 0;
    // -1 lifts the limit, as CanRunAgain then ignores the run count.
    fRunAllowed = -1;
    fLoadedAutomatical = false;
    fPartOfAList = false;
}

void TTask::SetRunning(bool running)
{
    TTraceScope trace("TTask.SetRunning", [&] { return u"running="_s + TraceValue(running); });
    // Both branches act only on a change of state, so a repeated call neither counts a run twice
    // nor reloads the settings.
    if (running && !fRunning) {
        if (!fTaskProperties) {
            LoadProperties();
        } else if (TextFileChecksum(fPath) != fCRC) {
            // Reset sets the allowance to -1, so one given for this start is saved first and put
            // back after it.
            const int allowance = fRunAllowed;
            Reset();
            if (fAllowanceForNextStart) {
                fRunAllowed = allowance;
            }
        }
        fAllowanceForNextStart = false;
        ++fRunTimes;
        // Set before the settings load, so that a callback calling SetRunAllowed changes the
        // current run's allowance and not that of the next start.
        fRunning = true;
        LoadExtraSettings();
    } else if (!running && fRunning && putBackFlightPlan()) {
        // Memory still holds the race's values; the next race starts from the file's own.
        LoadProperties();
    }
    fRunning = running;
}

void TTask::applyRaceValues(const TFPLExtraConfigFile& settings)
{
    TTaskFile& plan = *fTaskProperties;
    // Ties go to the even minute in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const auto minutes = [](double value) { return static_cast<std::int32_t>(std::nearbyint(value)); };
    if (settings.RaceStart.UseIt) {
        plan.RaceStartDelay = minutes(settings.RaceStart.Value);
    }
    if (settings.TimeWindow.UseIt) {
        plan.StartTimeWindow = minutes(settings.TimeWindow.Value);
    }
    if (settings.FlightDescription.UseIt) {
        plan.Description = settings.FlightDescription.Value;
    }
    // With none of the three in use the file is not touched and no backup is made here, so the
    // stop has nothing to put back.
    if (settings.RaceStart.UseIt || settings.TimeWindow.UseIt || settings.FlightDescription.UseIt) {
        // The server program reads the file, so the race's values go into it; the backup puts it back.
        plan.Backup();
        plan.Save();
    }
}

void TTask::LoadExtraSettings()
{
    if (!fConfig) {
        return;
    }
    const auto convertOldSettings = [this](const QString& flightPlan, const THostIniFile& host,
                                           const TConfiguration& configuration, const TConfiguration& defaults) {
        const auto result = TOldFPLSettingsConversion::Convert(flightPlan, host, configuration, defaults,
                                                               fConfig->DefaultServerConfig());
        if (!OnOldSettingsText) {
            return;
        }
        if (result.Converted) {
            OnOldSettingsText(u"The old settings of the flight plan \"%1\" are converted into its .pnd file."_s.arg(
                QDir::toNativeSeparators(flightPlan)));
        } else if (!result.Error.isEmpty()) {
            OnOldSettingsText(u"[Warning] "_s + result.Error);
        }
    };
    TFPLExtraConfigFile settings(fPath, DefaultHostIniFile(), fConfig->Configuration, fConfig->DefaultConfig(),
                                 fConfig->DefaultServerConfig(), true, convertOldSettings);
    if (!settings.ExtraConfigFound()) {
        if (OnLoadNoFPLExtraConfig) {
            OnLoadNoFPLExtraConfig();
        }
        return;
    }
    settings.Load();
    // The run is already counted here: with 1 run and 1 allowed, CanRunAgain tests 1 < 1 and
    // refuses another.
    if (settings.RunTaskOnlyOnce.UseIt && settings.RunTaskOnlyOnce.Value) {
        fRunAllowed = 1;
    }
    applyRaceValues(settings);
    if (OnLoadFPLExtraConfig) {
        OnLoadFPLExtraConfig(settings);
    }
}

void TTask::Assign(const TTask& newTask)
{
    fFileName = newTask.fFileName;
    fPath = newTask.fPath;
    fDisplayName = newTask.fDisplayName;
    fRunning = newTask.fRunning;
    fRunTimes = newTask.fRunTimes;
    fRunAllowed = newTask.fRunAllowed;
    fAllowanceForNextStart = newTask.fAllowanceForNextStart;
    fConfig = newTask.fConfig;
    fServerIndex = newTask.fServerIndex;
    fLoadedAutomatical = newTask.fLoadedAutomatical;
    fPartOfAList = newTask.fPartOfAList;
    fCRC = newTask.fCRC;
    fSearchDirectories = newTask.fSearchDirectories;
    if (newTask.fTaskProperties) {
        // A deep copy, so that race values set in one task do not show in the other.
        fTaskProperties = std::make_unique<TTaskFile>(*newTask.fTaskProperties);
        // The task copied from still runs its flight plan and puts it back when it stops.
        fTaskProperties->LeaveBackupToItsMaker();
    }
    OnLoadFPLExtraConfig = newTask.OnLoadFPLExtraConfig;
    OnLoadNoFPLExtraConfig = newTask.OnLoadNoFPLExtraConfig;
}
