#pragma once

#include "flightplans/Task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TListBoxView;
class TPendrelConfigFile;

struct TVoteInfo
{
    int TaskNumber = 0;
    QString TaskName;
    double Percent = 0;
};
using TVoteInfos = std::vector<TVoteInfo>;

struct TRgbColor
{
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const TRgbColor&) const = default;
};

// How a line of the task list is drawn.
struct TTaskLineLook
{
    bool Bold = false;
    std::optional<TRgbColor> TextColor; // none: the list box's own colour
    bool operator==(const TTaskLineLook&) const = default;
};

// The flight plans a server flies one after the other, shown one per line in a list box. It picks
// the next flight plan after a race, counts runs against their allowance, drops what was added
// automatically, and loads and saves flight-plan lists (one full path per line, 8-bit text).
class TTaskList
{
public:
    // Fills itself from the server's own list: "Pendrel.list" in its folder, or the list its
    // host.ini names.
    TTaskList(TListBoxView& listBox, const TPendrelConfigFile& config, int serverIndex);
    // Saves the list as "Pendrel.list" in the server's folder.
    ~TTaskList();
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    TTask::LoadFPLExtraConfig OnLoadFPLExtraConfig;
    TTask::LoadNoFPLExtraConfig OnLoadNoFPLExtraConfig;
    TTask::OldSettingsText OnOldSettingsText;

    void LoadConfig(const TPendrelConfigFile& config, int serverIndex);
    // A position outside the list appends. Returns the new task's position.
    int AddTask(const QString& fileName, const QString& path, int position, bool addedAutomatical,
                bool partOfAList);
    void DeleteTask(int taskId);
    void MoveUp(int taskId);
    void MoveDown(int taskId);
    void LoadFlightplanList(const QString& fileName, bool clearOnlyNotRunning);
    // Writes the paths of the tasks the user added whose flight plans exist. False when the folder
    // does not exist or the file cannot be written.
    bool SaveFlightplanList(const QString& fileName) const;
    void Clear(bool clearOnlyNotRunning);
    void CleanUpTaskList(bool cleanIt);
    void ChangeActiveTask(int newActiveTask);
    void ServerStopped() { ChangeActiveTask(-1); }
    // The names the server program shows in its flight-plan box; the loaded one starts with "*".
    void AddDSFlightPlans(QStringList& dsFlightPlans);

    int GetActiveTask(bool scanAll);
    int GetNextTask() const;
    int GetSelectedTask() const;
    int TaskCount() const { return static_cast<int>(fTasks.size()); }
    void SetRunAllowed(int taskId, int allowance);
    int GetRunCount(int taskId) const;
    bool CanRunAgain(int taskId) const;
    bool IsTaskLoadedAutomatical(int taskId) const;
    bool IsTaskRunning(int taskId) const;
    bool IsSelectedTaskRunning() const;
    bool MakeFPLBackup(int taskId);

    void StartVote(const QList<int>& availableTasks);
    void StopVote(bool changeOrder);
    void Vote(int taskNumber) { Q_UNUSED(taskNumber); }
    void VoteInfo(TVoteInfos& info) const { Q_UNUSED(info); }
    void ClearTaskVotes();
    bool TaskVotingEnabled() const { return fTaskVotingEnabled; }

    // A copy of the other list's tasks, last played task and settings, shown in its list box.
    void Assign(const TTaskList& other);

    // The look of a line: the running task bold and green while its server is up, tasks that
    // may not run again silver.
    TTaskLineLook LineLook(int taskId, int unitStatus, bool selected) const;

    const TTask* Task(int taskId) const;

    // --- the flight plan of a task; empty or 0 for an invalid ID ---
    QString GetTaskDisplayName(int taskId) const;
    QString GetTaskPath(int taskId) const;
    QString GetTaskName(int taskId) const;
    QString GetTaskDescription(int taskId) const;
    double GetTaskTotalDistance(int taskId) const;
    int GetTurnPointCount(int taskId) const;
    TTurnpoint GetTurnPoint(int taskId, int turnpointIndex) const;
    QString GetPlaneClass(int taskId) const;
    QString GetPlaneName(int taskId) const;
    QString GetLandscape(int taskId) const;
    double GetWindSpeed(int taskId) const;
    double GetWindDirection(int taskId) const;
    int GetWindTurbulence(int taskId) const;
    int GetThermalStrength(int taskId) const;
    int GetThermalWidth(int taskId) const;
    int GetThermalTurbulence(int taskId) const;
    int GetThermalActivity(int taskId) const;
    double GetThermalTemp(int taskId) const;
    double GetThermalInversionheight(int taskId) const;
    double GetThermalsDew(int taskId) const;
    int GetPlaneIconsVisibleRange(int taskId) const;
    int GetThermalHelpersRange(int taskId) const;
    int GetTurnpointHelpersRange(int taskId) const;
    double GetStartTimeWindow(int taskId) const;
    double GetRaceStartDelay(int taskId) const;
    int GetPenaltyCloudFlying(int taskId) const;
    QString GetWindDirectionText(int taskId) const;
    QString GetWindTurbulenceText(int taskId) const;
    QString GetThermalTurbulenceText(int taskId) const;
    QString GetThermalStrengthText(int taskId) const;
    QString GetThermalWidthText(int taskId) const;
    QString GetThermalActivityText(int taskId) const;

    static QString WindDirectionText(double degrees);

private:
    bool valid(int taskId) const { return taskId >= 0 && taskId < TaskCount(); }
    template <typename T, typename Get> T fromPlan(int taskId, Get get) const;
    void GetDSTasks();
    void ReCheckPaths();
    QString serverDirectory() const;
    void bindEvents(TTask& task);
    void selectFirstLineIfNone();

    TListBoxView* fListBox;
    std::vector<std::unique_ptr<TTask>> fTasks;
    std::shared_ptr<const TPendrelConfigFile> fConfig;
    int fServerIndex = -1;
    int fLastPlayed = -1;
    int taskRunning = -1;
    bool fLastPlayedWasFromList = false;
    bool fTaskVotingEnabled = false;
};
