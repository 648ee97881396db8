/*
 * Keeps a server's flight plans in step with the lines of a list box: position i in fTasks is line
 * i, and methods address a task by that number. The constructor fills the list from a file in the
 * server's folder, and the destructor writes it back. Insertions and deletions go through AddTask
 * and DeleteTask, which also shift the remembered running position, while Assign alone puts copies
 * in directly. ChangeActiveTask turns the running task into the last played one, and GetNextTask
 * starts its search from there. The getters at the end read values from a task's plan and give an
 * empty or zero value for an invalid number.
 */
#include "TaskList.h"

#include "core/FileFunctions.h"
#include "core/ListBoxView.h"
#include "core/SystemCodePage.h"
#include "core/TraceScope.h"
#include "settings/CDSConfigFile.h"
#include "settings/PendrelConfigFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// GetDSTasks reads this name and the destructor writes it, so both must use the same one for a
// list to come back at the next start.
const QString kServerList = u"Pendrel.list"_s;

// The usable lines of a flight-plan list: trimmed, neither empty nor naming a missing file.
QStringList readFlightplanList(const QString& fileName)
{
    QStringList paths;
    for (const QString& line : ReadTextFileLines(fileName)) {
        const QString path = line.trimmed();
        // isFile also drops lines that name a folder, so each path handed on was an existing file
        // when the list was read.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            paths << path;
        }
    }
    return paths;
}

// Turns a level number into its word, counting from 0: with five names, 0 to 4 give a name, while
// -1 or 5 give an empty string. The order of the names at the call is therefore the meaning of the
// number.
QString levelText(int value, std::initializer_list<const char16_t*> names)
{
    if (value < 0 || value >= static_cast<int>(names.size())) {
        return {};
    }
    return QString::fromUtf16(names.begin()[value]);
}

} // namespace

// The configuration is copied, so later changes to the caller's object show up only through
// LoadConfig. The server index and configuration must be set before GetDSTasks, which finds the
// server's folder through them.
TTaskList::TTaskList(TListBoxView& listBox, const TPendrelConfigFile& config, int serverIndex)
    : fListBox(&listBox), fConfig(std::make_shared<const TPendrelConfigFile>(config)), fServerIndex(serverIndex)
{
    Clear(false);
    GetDSTasks();
}

// Saving has to come before Clear, because the list is written from fTasks. The list box must
// still exist here, since Clear removes its lines one by one.
TTaskList::~TTaskList()
{
    if (!serverDirectory().isEmpty()) {
        SaveFlightplanList(QDir(serverDirectory()).filePath(kServerList));
    }
    Clear(false);
}

// Empty when the index names no configured server. Callers take that as having no folder and
// neither load nor save a list.
QString TTaskList::serverDirectory() const
{
    const auto& servers = fConfig->Configuration.DedicatedServers;
    if (fServerIndex < 0 || fServerIndex >= static_cast<int>(servers.size())) {
        return {};
    }
    return servers[static_cast<std::size_t>(fServerIndex)].Path;
}

void TTaskList::selectFirstLineIfNone()
{
    if (fListBox->firstSelected() < 0 && fListBox->count() > 0) {
        fListBox->select(0);
    }
}

// Loads only into an empty list, so a change of settings keeps the tasks already there. The
// server's own list wins as soon as the file exists, even if it holds no usable line; only without
// that file is LastSFL tried.
void TTaskList::GetDSTasks()
{
    const QString directory = serverDirectory();
    if (TaskCount() == 0 && !directory.isEmpty()) {
        const QString ownList = QDir(directory).filePath(kServerList);
        if (QFileInfo::exists(ownList)) {
            LoadFlightplanList(ownList, false);
        } else {
            const QString lastList = TCDSConfigFile(directory).Configuration.LastSFL.trimmed();
            if (!lastList.isEmpty() && QFileInfo::exists(lastList)) {
                LoadFlightplanList(lastList, false);
            }
        }
    }
    selectFirstLineIfNone();
}

// Index and configuration are both replaced first, because GetDSTasks works out the folder from
// them. Tasks already in the list stay and have their paths checked again.
void TTaskList::LoadConfig(const TPendrelConfigFile& config, int serverIndex)
{
    fServerIndex = serverIndex;
    fConfig = std::make_shared<const TPendrelConfigFile>(config);
    ReCheckPaths();
    GetDSTasks();
}

void TTaskList::ReCheckPaths()
{
    for (auto& task : fTasks) {
        task->ReCheckPath();
    }
}

// Each handler is looked up when the task calls, not when it is bound. One that is set after the
// constructor has loaded tasks is therefore still reached, and an unset one is ignored. The
// lambdas hold this list's address, so a task copied from another list has to be bound again.
void TTaskList::bindEvents(TTask& task)
{
    task.OnLoadFPLExtraConfig = [this](TFPLExtraConfigFile& settings) {
        if (OnLoadFPLExtraConfig) {
            OnLoadFPLExtraConfig(settings);
        }
    };
    task.OnLoadNoFPLExtraConfig = [this] {
        if (OnLoadNoFPLExtraConfig) {
            OnLoadNoFPLExtraConfig();
        }
    };
    task.OnOldSettingsText = [this](const QString& text) {
        if (OnOldSettingsText) {
            OnOldSettingsText(text);
        }
    };
}

int TTaskList::AddTask(const QString& fileName, const QString& path, int position, bool addedAutomatical,
                       bool partOfAList)
{
    TTraceScope trace("TTaskList.AddTask", [&] { return u"fileName="_s + fileName + u"; path="_s + path; });
    // With three tasks, positions -1, 3 and 8 all become 3 and append, while 1 inserts before the
    // second task.
    const int at = position < 0 || position >= TaskCount() ? TaskCount() : position;
    auto task = std::make_unique<TTask>(fileName, path, fConfig->Configuration.FlightplanDirectories, fConfig,
                                        fServerIndex);
    bindEvents(*task);
    task->SetLoadedAutomatical(addedAutomatical);
    task->SetPartOfAList(partOfAList);
    // The line and the task go in at the same position; a difference would make every later number
    // point at the wrong plan.
    fListBox->insertItem(at, task->DisplayName());
    fTasks.insert(fTasks.begin() + at, std::move(task));
    if (fListBox->firstSelected() < 0) {
        fListBox->select(at);
    }
    // A new task never runs: the running one only moves back when the new one comes before it.
    if (taskRunning >= at) {
        // With task 2 running, an insertion at 1 or 2 makes it 3, while one at 3 leaves it at 2.
        ++taskRunning;
    }
    trace.setResult(at);
    return at;
}

void TTaskList::DeleteTask(int taskId)
{
    if (!valid(taskId)) {
        return;
    }
    fTasks.erase(fTasks.begin() + taskId);
    fListBox->deleteItem(taskId);
    if (!fTasks.empty()) {
        // The selection goes to the task that took the deleted one's place, or to the new last
        // one: deleting 3 of four tasks selects 2.
        fListBox->select(std::min(taskId, TaskCount() - 1));
    }
    // Positions behind the deleted one moved up by one.
    if (taskRunning == taskId) {
        taskRunning = -1;
    } else if (taskRunning > taskId) {
        --taskRunning;
    }
    // Deleting the last played task itself leaves the number alone, so it now names the entry that
    // followed. GetNextTask relies on this after an entry of a handed-over list.
    if (fLastPlayed > taskId) {
        --fLastPlayed;
    }
}

void TTaskList::MoveUp(int taskId)
{
    if (taskId < 1 || taskId >= TaskCount()) {
        return;
    }
    std::swap(fTasks[static_cast<std::size_t>(taskId)], fTasks[static_cast<std::size_t>(taskId - 1)]);
    fListBox->setItemText(taskId, fTasks[static_cast<std::size_t>(taskId)]->DisplayName());
    fListBox->setItemText(taskId - 1, fTasks[static_cast<std::size_t>(taskId - 1)]->DisplayName());
    // Called for its side effect: the scan stores the running task's new position in taskRunning
    // after the swap.
    GetActiveTask(true);
}

// Moving a task down is the same swap as moving its lower neighbour up; the last task has none and
// stays.
void TTaskList::MoveDown(int taskId)
{
    if (taskId >= 0 && taskId < TaskCount() - 1) {
        MoveUp(taskId + 1);
    }
}

void TTaskList::Clear(bool clearOnlyNotRunning)
{
    if (!clearOnlyNotRunning) {
        // Deleting from the end means no remaining position has to shift.
        while (!fTasks.empty()) {
            DeleteTask(TaskCount() - 1);
        }
        fLastPlayed = -1;
        taskRunning = -1;
        return;
    }
    // Runs backwards because DeleteTask moves later tasks down by one; a forward loop would skip
    // the task after each deleted one. A running task keeps its state and DeleteTask corrects its
    // number: with task 1 of four running, 3, 2 and 0 go and it ends up as 0.
    for (int id = TaskCount() - 1; id >= 0; --id) {
        if (!fTasks[static_cast<std::size_t>(id)]->Running()) {
            DeleteTask(id);
        }
    }
}

// Clears before reading, so a list without usable lines leaves at most the running tasks. New
// tasks are appended behind those and marked as not added automatically, which lets
// SaveFlightplanList write them again.
void TTaskList::LoadFlightplanList(const QString& fileName, bool clearOnlyNotRunning)
{
    TTraceScope trace("TTaskList.LoadFlightplanList", [&] { return u"fileName="_s + fileName; });
    Clear(clearOnlyNotRunning);
    for (const QString& path : readFlightplanList(fileName)) {
        AddTask(QFileInfo(path).fileName(), path, -1, false, false);
    }
}

bool TTaskList::SaveFlightplanList(const QString& fileName) const
{
    if (!QFileInfo(fileName).absoluteDir().exists()) {
        return false;
    }
    QByteArray bytes;
    for (const auto& task : fTasks) {
        if (!task->LoadedAutomatical() && !task->Path().isEmpty() && QFileInfo(task->Path()).isFile()) {
            // Each path ends with a carriage return and line feed, in the system code page rather
            // than UTF-8; the list reader trims the line ends.
            bytes += SystemCodePage::encode(task->Path()) + "\r\n";
        }
    }
    // QSaveFile replaces the target only at commit, so a failed write leaves the previous list as
    // it was.
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// With false nothing is deleted, but the next search begins behind the last played task instead of
// at its position. With true, automatically added tasks go unless they are running or still
// waiting as part of a list.
void TTaskList::CleanUpTaskList(bool cleanIt)
{
    if (!cleanIt) {
        fLastPlayedWasFromList = false;
        return;
    }
    for (int id = TaskCount() - 1; id >= 0; --id) {
        const TTask& task = *fTasks[static_cast<std::size_t>(id)];
        if (task.LoadedAutomatical() && !task.Running() && !task.PartOfAList()) {
            DeleteTask(id);
        }
    }
}

void TTaskList::ChangeActiveTask(int newActiveTask)
{
    TTraceScope trace("TTaskList.ChangeActiveTask", [&] { return u"newActiveTask="_s + TraceValue(newActiveTask); });
    // Stopping twice must not reach the reset below, or the second call would forget the last
    // played task.
    if (newActiveTask == taskRunning) {
        return;
    }
    fLastPlayed = -1;
    for (int id = 0; id < TaskCount(); ++id) {
        TTask& task = *fTasks[static_cast<std::size_t>(id)];
        if (task.Running()) {
            fLastPlayed = id;
            fLastPlayedWasFromList = task.PartOfAList();
            // Once it has had its turn, an entry no longer counts as part of the list, so
            // CleanUpTaskList may remove it if it was added automatically. The flag is saved in
            // fLastPlayedWasFromList first, because GetNextTask needs it.
            task.SetPartOfAList(false);
        }
        if (id != newActiveTask) {
            task.SetRunning(false);
        }
    }
    // A number outside the list, such as the -1 from ServerStopped, means that no task runs. Going
    // from task 2 to task 4 leaves fLastPlayed at 2 and taskRunning at 4.
    if (valid(newActiveTask)) {
        taskRunning = newActiveTask;
        fTasks[static_cast<std::size_t>(newActiveTask)]->SetRunning(true);
    } else {
        taskRunning = -1;
    }
    // A line's colour and weight depend on the running state while its text stays the same, so the
    // box has to be told to redraw.
    fListBox->repaint();
}

void TTaskList::AddDSFlightPlans(QStringList& dsFlightPlans)
{
    int toActivate = -1;
    for (QString& entry : dsFlightPlans) {
        const bool loaded = entry.startsWith(u'*');
        if (loaded) {
            // Takes off the star and the character after it, so "* A.fpl" becomes "A.fpl". The
            // entry is a reference, so the caller's list is left without markers too.
            entry.remove(0, 2);
        }
        const auto existing = std::find_if(fTasks.cbegin(), fTasks.cend(),
                                           [&entry](const auto& task) { return task->Filename() == entry; });
        // A name that is already listed keeps its task and run count; only unknown names are
        // appended, without a path.
        const int id = existing != fTasks.cend() ? static_cast<int>(existing - fTasks.cbegin())
                                                 : AddTask(entry, QString(), -1, false, false);
        if (loaded) {
            toActivate = id;
        }
    }
    // Activation waits until all names are in. If several carry a star, the last one counts; if
    // none does, the running task stays as it is.
    if (toActivate >= 0) {
        ChangeActiveTask(toActivate);
        selectFirstLineIfNone();
    }
}

// Without a scan this returns the remembered position. With one it asks the tasks themselves and
// stores the first running one, which is needed after tasks were swapped or copied.
int TTaskList::GetActiveTask(bool scanAll)
{
    if (!scanAll) {
        return taskRunning;
    }
    for (int id = 0; id < TaskCount(); ++id) {
        if (fTasks[static_cast<std::size_t>(id)]->Running()) {
            taskRunning = id;
            return id;
        }
    }
    return -1;
}

int TTaskList::GetNextTask() const
{
    if (fTasks.empty()) {
        return -1;
    }
    // The search starts from the running task, else the last played one, else the selected line.
    int start = taskRunning >= 0 ? taskRunning : fLastPlayed >= 0 ? fLastPlayed : GetSelectedTask();
    if (start < 0) {
        return -1;
    }
    // Deletions can leave the starting number behind the end of the list, so it is brought back to
    // the last task.
    start = std::min(start, TaskCount() - 1);
    // The start task is looked at last, after every other one. After an entry of a handed-over list,
    // that entry was deleted and its position holds the list's next entry: look there first.
    const auto next = [this](int position) { return (position + 1) % TaskCount(); };
    // With four tasks and start 2, the order is 3, 0, 1, 2; after an entry of a handed-over list
    // it is 2, 3, 0, 1. Counting the visits ends the search after one round, with -1 if no task
    // may run.
    int position = fLastPlayedWasFromList ? start : next(start);
    for (int visited = 0; visited < TaskCount(); ++visited) {
        if (CanRunAgain(position)) {
            return position;
        }
        position = next(position);
    }
    return -1;
}

int TTaskList::GetSelectedTask() const { return fListBox->firstSelected(); }

void TTaskList::SetRunAllowed(int taskId, int allowance)
{
    if (valid(taskId)) {
        fTasks[static_cast<std::size_t>(taskId)]->SetRunAllowed(allowance);
    }
}

int TTaskList::GetRunCount(int taskId) const
{
    // -1 tells an invalid number apart from a task with a run count of 0.
    return valid(taskId) ? fTasks[static_cast<std::size_t>(taskId)]->RunCount() : -1;
}

bool TTaskList::CanRunAgain(int taskId) const
{
    return valid(taskId) && fTasks[static_cast<std::size_t>(taskId)]->CanRunAgain();
}

bool TTaskList::IsTaskLoadedAutomatical(int taskId) const
{
    return valid(taskId) && fTasks[static_cast<std::size_t>(taskId)]->LoadedAutomatical();
}

bool TTaskList::IsTaskRunning(int taskId) const
{
    return valid(taskId) && fTasks[static_cast<std::size_t>(taskId)]->Running();
}

bool TTaskList::IsSelectedTaskRunning() const { return IsTaskRunning(GetSelectedTask()); }

// The result only tells whether the number named a task.
bool TTaskList::MakeFPLBackup(int taskId)
{
    if (!valid(taskId)) {
        return false;
    }
    fTasks[static_cast<std::size_t>(taskId)]->MakeABackup();
    return true;
}

void TTaskList::ClearTaskVotes()
{
    for (auto& task : fTasks) {
        task->ClearVotes();
    }
}

void TTaskList::StartVote(const QList<int>&)
{
    ClearTaskVotes();
    fTaskVotingEnabled = true;
}

void TTaskList::StopVote(bool)
{
    ClearTaskVotes();
    fTaskVotingEnabled = false;
}

void TTaskList::Assign(const TTaskList& other)
{
    // Must run while fListBox is still this list's own box, because it deletes the lines there.
    // The other list's box, taken over next, already shows its tasks, so the copies go into fTasks
    // without inserting lines.
    Clear(false);
    fListBox = other.fListBox;
    fConfig = other.fConfig;
    for (const auto& task : other.fTasks) {
        // The copies get the other list's configuration but this list's server index, which Assign
        // leaves unchanged.
        auto copy = std::make_unique<TTask>(*task, fConfig, fServerIndex);
        bindEvents(*copy);
        fTasks.push_back(std::move(copy));
    }
    fLastPlayed = other.fLastPlayed;
    GetActiveTask(true);
}

TTaskLineLook TTaskList::LineLook(int taskId, int unitStatus, bool selected) const
{
    // Tested first, so a running task that has used up its runs is still drawn as running. When
    // unitStatus is 1 or less, the same task falls through to the next test.
    if (unitStatus > 1 && IsTaskRunning(taskId)) {
        return {true, selected ? TRgbColor{204, 255, 204} : TRgbColor{0, 128, 0}};
    }
    if (valid(taskId) && !CanRunAgain(taskId)) {
        return {false, selected ? TRgbColor{255, 255, 255} : TRgbColor{192, 192, 192}};
    }
    return {};
}

// The list keeps ownership. The pointer survives moves and insertions, because fTasks holds
// pointers to the tasks, but not the deletion of its task.
const TTask* TTaskList::Task(int taskId) const
{
    return valid(taskId) ? fTasks[static_cast<std::size_t>(taskId)].get() : nullptr;
}

// The shared check behind the plan getters: an invalid number never reaches the task and gives
// T{}, which is 0 or an empty string. The cast lets an integer field serve a getter that returns
// double.
template <typename T, typename Get> T TTaskList::fromPlan(int taskId, Get get) const
{
    return valid(taskId) ? static_cast<T>(get(fTasks[static_cast<std::size_t>(taskId)]->Properties())) : T{};
}

QString TTaskList::GetTaskDisplayName(int taskId) const
{
    return valid(taskId) ? fTasks[static_cast<std::size_t>(taskId)]->DisplayName() : QString();
}

QString TTaskList::GetTaskPath(int taskId) const
{
    return valid(taskId) ? fTasks[static_cast<std::size_t>(taskId)]->Path() : QString();
}

// clang-format off
QString TTaskList::GetTaskName(int id) const { return fromPlan<QString>(id, [](const TTaskFile& p) { return p.TaskName; }); }
QString TTaskList::GetTaskDescription(int id) const { return fromPlan<QString>(id, [](const TTaskFile& p) { return p.Description; }); }
// The distance dates from the plan's last load, so changing its turnpoints in memory does not
// alter it.
double TTaskList::GetTaskTotalDistance(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.TotalDistance(); }); }
int TTaskList::GetTurnPointCount(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.TurnpointCount(); }); }
QString TTaskList::GetPlaneClass(int id) const { return fromPlan<QString>(id, [](const TTaskFile& p) { return p.PlaneClass; }); }
QString TTaskList::GetPlaneName(int id) const { return fromPlan<QString>(id, [](const TTaskFile& p) { return p.PlaneName; }); }
QString TTaskList::GetLandscape(int id) const { return fromPlan<QString>(id, [](const TTaskFile& p) { return p.Landscape; }); }
double TTaskList::GetWindSpeed(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.WindSpeed; }); }
double TTaskList::GetWindDirection(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.WindDirection; }); }
int TTaskList::GetWindTurbulence(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.WindTurbulence; }); }
int TTaskList::GetThermalStrength(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.ThermalsStrength; }); }
int TTaskList::GetThermalWidth(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.ThermalsWidth; }); }
int TTaskList::GetThermalTurbulence(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.ThermalsTurbulence; }); }
int TTaskList::GetThermalActivity(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.ThermalsActivity; }); }
double TTaskList::GetThermalTemp(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.ThermalsTemp; }); }
double TTaskList::GetThermalInversionheight(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.ThermalsInversionheight; }); }
double TTaskList::GetThermalsDew(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.ThermalsDew; }); }
int TTaskList::GetPlaneIconsVisibleRange(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.IconsVisibleRange; }); }
int TTaskList::GetThermalHelpersRange(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.ThermalHelpersRange; }); }
int TTaskList::GetTurnpointHelpersRange(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.TurnpointHelpersRange; }); }
// The plan holds whole minutes; 5 comes back as 5.0.
double TTaskList::GetStartTimeWindow(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.StartTimeWindow; }); }
double TTaskList::GetRaceStartDelay(int id) const { return fromPlan<double>(id, [](const TTaskFile& p) { return p.RaceStartDelay; }); }
int TTaskList::GetPenaltyCloudFlying(int id) const { return fromPlan<int>(id, [](const TTaskFile& p) { return p.PenaltyCloudFlying; }); }
// clang-format on

TTurnpoint TTaskList::GetTurnPoint(int taskId, int turnpointIndex) const
{
    if (!valid(taskId)) {
        return {};
    }
    // Both numbers are checked: an invalid task or turnpoint index gives a default turnpoint,
    // which the caller cannot tell from a stored one with the same values.
    const auto& turnpoints = fTasks[static_cast<std::size_t>(taskId)]->Properties().Turnpoints;
    return turnpointIndex >= 0 && turnpointIndex < static_cast<int>(turnpoints.size())
               ? turnpoints[static_cast<std::size_t>(turnpointIndex)]
               : TTurnpoint{};
}

QString TTaskList::WindDirectionText(double degrees)
{
    // Upper bounds in whole degrees, searched from the top, so they must stay in ascending order.
    // North appears twice because it spans the wrap: 0 to 11 and 349 to 360. For example, 12
    // passes the first bound and gives "NNE".
    static const struct
    {
        int upTo;
        const char16_t* name;
    } kSectors[] = {{11, u"N"},    {33, u"NNE"}, {56, u"NE"},  {78, u"NEE"}, {101, u"E"},  {123, u"SEE"},
                    {146, u"SE"},  {168, u"SSE"}, {191, u"S"},  {213, u"SSW"}, {236, u"SW"}, {258, u"SWW"},
                    {281, u"W"},   {303, u"NWW"}, {326, u"NW"}, {348, u"NNW"}, {360, u"N"}};
    // Rounding first closes the gaps between whole bounds: 11.4 becomes 11 and "N", 11.6 becomes
    // 12 and "NNE".
    const double rounded = std::nearbyint(degrees);
    // Written as a negated range so that NaN, which fails both comparisons, also gives an empty
    // string. 360.4 rounds to 360 and is still north, while 361 is refused.
    if (!(rounded >= 0 && rounded <= 360)) {
        return {};
    }
    for (const auto& sector : kSectors) {
        if (rounded <= sector.upTo) {
            return QString::fromUtf16(sector.name);
        }
    }
    return {};
}

QString TTaskList::GetWindDirectionText(int taskId) const
{
    // The check is needed although the getter has its own: an invalid task would yield 0 degrees
    // and read as "N". The level texts below check for the same reason, since 0 would give their
    // first word.
    return valid(taskId) ? WindDirectionText(GetWindDirection(taskId)) : QString();
}

QString TTaskList::GetWindTurbulenceText(int taskId) const
{
    return valid(taskId) ? levelText(GetWindTurbulence(taskId), {u"none", u"light", u"moderate", u"strong", u"severe"})
                         : QString();
}

QString TTaskList::GetThermalTurbulenceText(int taskId) const
{
    return valid(taskId)
               ? levelText(GetThermalTurbulence(taskId), {u"none", u"light", u"moderate", u"strong", u"severe"})
               : QString();
}

QString TTaskList::GetThermalStrengthText(int taskId) const
{
    // This scale has no "none": level 0 is already "very weak" and 4 is "very strong".
    return valid(taskId) ? levelText(GetThermalStrength(taskId),
                                     {u"very weak", u"weak", u"moderate", u"strong", u"very strong"})
                         : QString();
}

QString TTaskList::GetThermalWidthText(int taskId) const
{
    return valid(taskId)
               ? levelText(GetThermalWidth(taskId), {u"very narrow", u"narrow", u"normal", u"wide", u"very wide"})
               : QString();
}

QString TTaskList::GetThermalActivityText(int taskId) const
{
    // Here 0 is "none" and "normal" is level 3, whereas the width scale has "normal" at 2, so the
    // two word lists cannot be shared.
    return valid(taskId)
               ? levelText(GetThermalActivity(taskId), {u"none", u"very low", u"low", u"normal", u"high"})
               : QString();
}
