#pragma once

#include "core/StringArray.h"
#include "flightplans/TaskFile.h"

#include <QString>

#include <functional>
#include <memory>

class TFPLExtraConfigFile;
class TPendrelConfigFile;

// One flight plan in a server's task list. Its flight plan file is read when it is first needed,
// so that long lists load quickly.
class TTask
{
public:
    using LoadFPLExtraConfig = std::function<void(TFPLExtraConfigFile&)>;
    using LoadNoFPLExtraConfig = std::function<void()>;
    // What became of the flight plan's settings of an older format: converted, or why not.
    using OldSettingsText = std::function<void(const QString&)>;

    // With a path whose file exists, that file; otherwise the file name is searched for in the
    // search directories and their subdirectories.
    TTask(const QString& fileName, const QString& path, const TStringArray& searchDirectories,
          std::shared_ptr<const TPendrelConfigFile> config, int serverIndex);
    // A copy of another task for another list.
    TTask(const TTask& oldTask, std::shared_ptr<const TPendrelConfigFile> config, int serverIndex);
    // Puts a flight plan rewritten for its race back.
    ~TTask();
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    const QString& Filename() const { return fFileName; }
    void SetFilename(const QString& fileName) { fFileName = fileName; }
    const QString& Path() const { return fPath; }
    const QString& DisplayName() const { return fDisplayName; }
    void SetDisplayName(const QString& name) { fDisplayName = name; }
    bool Running() const { return fRunning; }
    // Becoming the running task counts a run and loads the flight plan's own settings; ceasing to
    // be it puts the flight plan back from its backup.
    void SetRunning(bool running);
    int RunCount() const { return fRunTimes; }
    int RunAllowed() const { return fRunAllowed; }
    // Set while the task is not running, the allowance is for its next start: a change of the flight
    // plan found at that start does not undo it.
    void SetRunAllowed(int allowed)
    {
        fRunAllowed = allowed;
        fAllowanceForNextStart = !fRunning;
    }
    bool CanRunAgain() const { return fRunAllowed == -1 || fRunTimes < fRunAllowed; }
    bool LoadedAutomatical() const { return fLoadedAutomatical; }
    void SetLoadedAutomatical(bool value) { fLoadedAutomatical = value; }
    bool PartOfAList() const { return fPartOfAList; }
    void SetPartOfAList(bool value) { fPartOfAList = value; }
    int Votes() const { return fVotes; }
    void Vote() { ++fVotes; }
    void ClearVotes() { fVotes = 0; }

    LoadFPLExtraConfig OnLoadFPLExtraConfig;
    LoadNoFPLExtraConfig OnLoadNoFPLExtraConfig;
    OldSettingsText OnOldSettingsText;

    // The flight plan as last loaded.
    const TTaskFile& Properties() const;
    // Searches the file again when its path is empty or gone.
    void ReCheckPath();
    bool MakeABackup();
    // The flight plan changed on disk: read anew, the runs and marks forgotten.
    void Reset();
    void Assign(const TTask& newTask);

private:
    void LoadExtraSettings();
    // Puts the flight plan rewritten for a race back and removes its backup; true when done.
    bool putBackFlightPlan();
    void SearchPath();
    void CreateDisplayName();
    void LoadProperties() const;
    void applyRaceValues(const TFPLExtraConfigFile& settings);

    QString fFileName;
    QString fPath;
    QString fDisplayName;
    bool fRunning = false;
    TStringArray fSearchDirectories;
    mutable std::unique_ptr<TTaskFile> fTaskProperties;
    int fRunTimes = 0;
    int fRunAllowed = -1;
    bool fAllowanceForNextStart = false;
    std::shared_ptr<const TPendrelConfigFile> fConfig;
    int fServerIndex = -1;
    bool fLoadedAutomatical = false;
    bool fPartOfAList = false;
    int fVotes = 0;
    mutable QString fCRC;
};
