/*
 * Processes, their windows and the messages sent to them are played in memory, with a simulated
 * server behind each process that has windows. A call on a window finds the process from the
 * handle, lets the running servers catch up through pump, and then reads or changes that server's
 * window model. Pumping also removes servers that have closed, so a process or model pointer must
 * not be kept across it. A hung process still shows the shape of its windows, but gives no text or
 * list items and has posted messages queued until it answers again.
 */
#include "simulator/fake/FakeWindowSystem.h"

#include "platform/Text.h"
#include "platform/WindowHandles.h"
#include "simulator/model/WindowMessage.h"
#include "simulator/server/PortClaims.h"
#include "simulator/server/SimulatedServer.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace platform {

namespace {

// Only the end of the lowercased path is compared, so the folder and the letter case do not
// matter.
bool isServerProgram(const std::u16string& file)
{
    return platform::lowerAscii(file).ends_with(u"condordedicated.exe");
}

} // namespace

// One entry of the process table. Without a server it is a plain process that has an id and a path
// but no windows, and it stays until it is ended explicitly.
struct FakeWindowSystem::FakeProcess
{
    ProcessId id = 0;
    // A running count of starts, not a time of day. It tells two processes apart when the second
    // was given the id of the first.
    std::uint64_t startTime = 0;
    std::u16string path;
    std::unique_ptr<simulator::SimulatedServer> server;
    // While set, pump does not tick the server and modelOf hides its model.
    bool hung = false;
    // Messages posted while the program hangs, handled in order when it answers again.
    std::vector<std::pair<WindowHandle, simulator::WindowMessage>> queued;
};

// The port table shared by the servers of one window system: a second claim of a taken port fails
// until the port is released.
class FakeWindowSystem::FakePortClaims final : public simulator::PortClaims
{
public:
    bool claim(int port) override { return fTaken.insert(port).second; }
    void release(int port) override { fTaken.erase(port); }

private:
    std::set<int> fTaken;
};

FakeWindowSystem::FakeWindowSystem(Clock& clock) : fClock(clock), fPorts(std::make_unique<FakePortClaims>())
{
}

// The servers release their ports on the way out, so they go before the port table.
FakeWindowSystem::~FakeWindowSystem()
{
    fProcesses.clear();
}

ProcessId FakeWindowSystem::addProcess(const std::u16string& executablePath)
{
    auto process = std::make_unique<FakeProcess>();
    // A requested id is used only if no listed process has it. With 7 requested and process 7
    // ended, the new process is 7 and the counter stays put; with 7 still listed, the counter
    // supplies the id.
    process->id = fReusedProcess != 0 && find(fReusedProcess) == nullptr ? fReusedProcess : fNextProcess++;
    // The request holds for one start, whether or not it could be met.
    fReusedProcess = 0;
    process->startTime = ++fStartedProcesses;
    process->path = executablePath;
    fProcesses.push_back(std::move(process));
    return fProcesses.back()->id;
}

ProcessId FakeWindowSystem::startServer(const std::u16string& executablePath, ShowMode showMode,
                                        const std::vector<std::string>& arguments)
{
    const ProcessId id = addProcess(executablePath);
    const bool minimized = showMode == ShowMode::ShowMinimizedNoActivate || showMode == ShowMode::Minimize;
    const std::filesystem::path folder = std::filesystem::path(toUtf8(executablePath)).parent_path();
    // The id is passed twice because the process's single thread shares it. threadWindows relies
    // on this when it looks up a thread as if it were a process.
    find(id)->server = std::make_unique<simulator::SimulatedServer>(id, id, folder, arguments, fRegistry, fClock, *fPorts,
                                                                  minimized);
    return id;
}

void FakeWindowSystem::endProcess(ProcessId process)
{
    // Erasing the entry destroys its server and any queued messages with it. An unknown id changes
    // nothing.
    std::erase_if(fProcesses, [process](const std::unique_ptr<FakeProcess>& p) { return p->id == process; });
}

void FakeWindowSystem::setHung(ProcessId process, bool hung)
{
    FakeProcess* found = find(process);
    if (found == nullptr) {
        return;
    }
    // The flag must be cleared before the queue is played, since deliver reaches no model while
    // the process is hung.
    found->hung = hung;
    if (!hung && found->server) {
        // The queue is moved out first because a message may close the program, and the pump
        // inside deliver then frees the entry behind found. The messages left after that find no
        // process and are dropped.
        const auto queued = std::move(found->queued);
        found->queued.clear();
        for (const auto& [window, message] : queued) {
            deliver(window, message);
        }
    }
}

simulator::ServerLogic* FakeWindowSystem::server(ProcessId process)
{
    // A server that has closed is removed first, so the result is null for it. A hung server is
    // still returned, just not ticked.
    pump();
    FakeProcess* found = find(process);
    return found != nullptr && found->server ? &found->server->logic() : nullptr;
}

// This does not pump, so a server that has closed counts as running until another call pumps.
bool FakeWindowSystem::isRunning(ProcessId process) const
{
    return find(process) != nullptr;
}

void FakeWindowSystem::pump()
{
    for (const std::unique_ptr<FakeProcess>& process : fProcesses) {
        if (process->server && !process->hung) {
            process->server->logic().tick();
        }
    }
    // Removal waits until the loop is over, as erasing inside it would invalidate the iteration.
    // Processes without a server are not touched here.
    std::erase_if(fProcesses, [](const std::unique_ptr<FakeProcess>& p) { return p->server && p->server->logic().closed(); });
}

FakeWindowSystem::FakeProcess* FakeWindowSystem::find(ProcessId process)
{
    const auto it = std::find_if(fProcesses.begin(), fProcesses.end(),
                                 [process](const std::unique_ptr<FakeProcess>& p) { return p->id == process; });
    // Entries are held by pointer, so the result survives growth of the table, but not the removal
    // of its process.
    return it != fProcesses.end() ? it->get() : nullptr;
}

const FakeWindowSystem::FakeProcess* FakeWindowSystem::find(ProcessId process) const
{
    return const_cast<FakeWindowSystem*>(this)->find(process);
}

FakeWindowSystem::FakeProcess* FakeWindowSystem::serverOf(WindowHandle window)
{
    // Pumping comes before the lookup; the other way round, the pointer found could be freed by
    // the pump.
    pump();
    FakeProcess* process = window != 0 ? find(processOfWindow(window)) : nullptr;
    return process != nullptr && process->server ? process : nullptr;
}

// For calls that need the program to answer, such as reading text or list items: null when it
// hangs, so those calls return their empty result.
simulator::WindowModel* FakeWindowSystem::modelOf(WindowHandle window)
{
    FakeProcess* process = serverOf(window);
    return process != nullptr && !process->hung ? &process->server->model() : nullptr;
}

const simulator::WindowModel* FakeWindowSystem::shapeOf(WindowHandle window)
{
    // A hung program's model stands still: it is what was last seen of its windows.
    FakeProcess* process = serverOf(window);
    return process != nullptr ? &process->server->model() : nullptr;
}

std::vector<ProcessEntry> FakeWindowSystem::processSnapshot()
{
    ++fSnapshots;
    return listProcesses();
}

std::vector<ProcessEntry> FakeWindowSystem::processesNamed(const std::vector<std::u16string>& exeFiles)
{
    // Counted apart from full snapshots, so a test can tell which kind of look was made.
    ++fNamedLooks;
    std::vector<std::u16string> wanted;
    for (const std::u16string& name : exeFiles) {
        wanted.push_back(lowerAscii(name));
    }
    std::vector<ProcessEntry> named = listProcesses();
    // Names are compared without regard to ASCII letter case, and an empty list of names matches
    // no process.
    std::erase_if(named, [&wanted](const ProcessEntry& process) {
        return std::find(wanted.begin(), wanted.end(), lowerAscii(process.exeFile)) == wanted.end();
    });
    return named;
}

std::vector<ProcessEntry> FakeWindowSystem::listProcesses()
{
    pump();
    std::vector<ProcessEntry> entries;
    for (const std::unique_ptr<FakeProcess>& process : fProcesses) {
        ProcessEntry entry;
        entry.processId = process->id;
        entry.executablePath = process->path;
        entry.exeFile = std::filesystem::path(toUtf8(process->path)).filename().u16string();
        entry.threadIds = {process->id};
        entry.startTime = process->startTime;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ProcessEntry> FakeWindowSystem::processesStillRunning(const std::vector<ProcessEntry>& known)
{
    ++fProcessLooks;
    const std::vector<ProcessEntry> running = listProcesses();
    std::vector<ProcessEntry> still;
    for (const ProcessEntry& process : known) {
        const auto now = std::find_if(running.begin(), running.end(), [&process](const ProcessEntry& entry) {
            // The id alone is not enough: if process 7 with start count 3 ended and a new process
            // 7 has start count 5, the known one is no longer running.
            return entry.processId == process.processId && entry.startTime == process.startTime;
        });
        if (now != running.end()) {
            // The fresh entry is returned, in the order of the known list.
            still.push_back(*now);
        }
    }
    return still;
}

std::vector<ThreadId> FakeWindowSystem::processThreads(ProcessId process)
{
    pump();
    ++fProcessLooks;
    return find(process) != nullptr ? std::vector<ThreadId>{process} : std::vector<ThreadId>();
}

std::vector<WindowHandle> FakeWindowSystem::threadWindows(ThreadId thread)
{
    pump();
    FakeProcess* process = find(thread);
    if (process == nullptr || !process->server) {
        return {};
    }
    // Whether the process hangs is not asked here, so its windows can still be listed.
    return process->server->model().topLevelWindows(thread);
}

std::vector<WindowHandle> FakeWindowSystem::childWindows(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr ? model->descendants(window) : std::vector<WindowHandle>();
}

bool FakeWindowSystem::isWindow(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr && model->exists(window);
}

std::size_t FakeWindowSystem::windowTextLength(WindowHandle window)
{
    simulator::WindowModel* model = modelOf(window);
    // Zero stands for empty text as well as for a hung or vanished program.
    return model != nullptr ? model->text(window).size() : 0;
}

std::u16string FakeWindowSystem::windowText(WindowHandle window, std::size_t bufferSize)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr ? model->text(window, bufferSize) : std::u16string();
}

int FakeWindowSystem::editLineCount(WindowHandle box)
{
    simulator::WindowModel* model = modelOf(box);
    return model != nullptr ? model->lineCount(box) : 0;
}

std::u16string FakeWindowSystem::editLine(WindowHandle box, int index)
{
    simulator::WindowModel* model = modelOf(box);
    return model != nullptr ? model->line(box, index) : std::u16string();
}

std::u16string FakeWindowSystem::className(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr ? model->className(window) : std::u16string();
}

Rect FakeWindowSystem::windowRect(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr ? model->rect(window) : Rect();
}

std::int32_t FakeWindowSystem::controlId(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr ? model->controlId(window) : 0;
}

bool FakeWindowSystem::isWindowVisible(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr && model->isVisible(window);
}

bool FakeWindowSystem::isMinimized(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr && model->isMinimized(window);
}

WindowHandle FakeWindowSystem::owner(WindowHandle window)
{
    const simulator::WindowModel* model = shapeOf(window);
    return model != nullptr ? model->owner(window) : 0;
}

int FakeWindowSystem::listBoxCount(WindowHandle listBox)
{
    simulator::WindowModel* model = modelOf(listBox);
    return model != nullptr ? static_cast<int>(model->items(listBox).size()) : 0;
}

int FakeWindowSystem::listBoxItemLength(WindowHandle listBox, int index)
{
    simulator::WindowModel* model = modelOf(listBox);
    // The sign is tested before the cast, which would turn -1 into a huge index. With three items,
    // 0 to 2 are valid; an empty item has length 0, distinct from the error value.
    if (model == nullptr || index < 0 || static_cast<std::size_t>(index) >= model->items(listBox).size()) {
        return kListBoxError;
    }
    return static_cast<int>(model->items(listBox)[static_cast<std::size_t>(index)].size());
}

std::u16string FakeWindowSystem::listBoxItem(WindowHandle listBox, int index)
{
    simulator::WindowModel* model = modelOf(listBox);
    if (model == nullptr || index < 0 || static_cast<std::size_t>(index) >= model->items(listBox).size()) {
        return std::u16string();
    }
    // The text is cut at the limit, while listBoxItemLength reports the full length, so the two
    // can differ for a long item.
    return model->items(listBox)[static_cast<std::size_t>(index)].substr(0, kMaxListBoxItemLength);
}

bool FakeWindowSystem::setWindowText(WindowHandle window, const std::u16string& text)
{
    simulator::WindowModel* model = modelOf(window);
    // A hung program refuses the text at once; unlike a posted message, it is not queued.
    if (model == nullptr || !model->exists(window)) {
        return false;
    }
    model->setText(window, text);
    return true;
}

bool FakeWindowSystem::post(WindowHandle window, const simulator::WindowMessage& message)
{
    FakeProcess* process = serverOf(window);
    if (process != nullptr && process->hung) {
        if (!process->server->model().exists(window)) {
            return false;
        }
        // Success here means queued, not handled. The window exists now but may be gone when the
        // queue is played.
        process->queued.emplace_back(window, message);
        return true;
    }
    return deliver(window, message);
}

bool FakeWindowSystem::deliver(WindowHandle window, const simulator::WindowMessage& message)
{
    simulator::WindowModel* model = modelOf(window);
    // The result is taken before the pump below, which may destroy the model.
    const bool delivered = model != nullptr && model->deliver(window, message);
    // A program that closed on this message is gone for the next call.
    pump();
    return delivered;
}

bool FakeWindowSystem::postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y)
{
    return post(window, simulator::WindowMessage::mouseAt(message, x, y));
}

bool FakeWindowSystem::postKeyDownEnter(WindowHandle window)
{
    return post(window, simulator::WindowMessage::enter());
}

bool FakeWindowSystem::postSystemCommand(WindowHandle window, SystemCommand command)
{
    return post(window, simulator::WindowMessage::systemCommand(command));
}

bool FakeWindowSystem::sendSystemCommand(WindowHandle window, SystemCommand command)
{
    // Sent, not posted: a program that does not answer does not get it.
    return deliver(window, simulator::WindowMessage::systemCommand(command));
}

bool FakeWindowSystem::showWindow(WindowHandle window, ShowMode mode)
{
    simulator::WindowModel* model = modelOf(window);
    return model != nullptr && model->show(window, mode);
}

bool FakeWindowSystem::setForegroundWindow(WindowHandle window)
{
    return fForeground.set(*this, window);
}

WindowHandle FakeWindowSystem::foregroundWindow()
{
    return fForeground.current(*this);
}

bool FakeWindowSystem::terminateProcess(ProcessId process)
{
    if (find(process) == nullptr) {
        return false;
    }
    // No answer from the program is needed, so a hung process ends this way too.
    endProcess(process);
    return true;
}

bool FakeWindowSystem::openFile(const std::u16string& file, const std::u16string& parameters,
                                const std::u16string& workingFolder, ShowMode showMode)
{
    std::error_code error;
    // With the error code, a path that cannot be examined gives false instead of an exception, and
    // nothing is recorded or started.
    if (!std::filesystem::is_regular_file(std::filesystem::path(toUtf8(file)), error)) {
        return false;
    }
    fOpenedFiles.push_back(OpenedFile{file, parameters, workingFolder, showMode});
    if (isServerProgram(file)) {
        // The parameters are only recorded above; the simulated server is started without them.
        startServer(file, showMode);
    } else {
        addProcess(file);
    }
    return true;
}

} // namespace platform
