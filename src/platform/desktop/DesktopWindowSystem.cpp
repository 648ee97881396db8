#include "platform/desktop/DesktopWindowSystem.h"

#include "platform/Text.h"
#include "platform/WindowHandles.h"
#include "platform/desktop/DesktopProgramRunner.h"
#include "platform/desktop/ProcFs.h"
#include "platform/desktop/WindowProtocol.h"

#include <csignal>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

const char* mouseName(MouseMessage message)
{
    switch (message) {
    case MouseMessage::Move:
        return "move";
    case MouseMessage::LeftButtonDown:
        return "down";
    case MouseMessage::LeftButtonUp:
        return "up";
    }
    return "move";
}

const char* commandName(SystemCommand command)
{
    return command == SystemCommand::Close ? "close" : "restore";
}

std::string requestLine(const std::string& verb, WindowHandle window, const std::string& arguments)
{
    std::string request = verb + ' ' + std::to_string(window);
    if (!arguments.empty()) {
        request += ' ' + arguments;
    }
    return request;
}

// The requests whose answers the system keeps about a window, not its program.
bool describesWindows(const std::string& request)
{
    static const std::array<std::string_view, 10> verbs{"windows", "children", "describechildren", "exists", "class",
                                                        "rect",    "id",       "visible",          "minimized", "owner"};
    const std::string_view verb = std::string_view(request).substr(0, request.find(' '));
    return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
}

} // namespace

std::unique_ptr<WindowSystem> createSystemWindowSystem()
{
    return std::make_unique<DesktopWindowSystem>();
}

DesktopWindowSystem::DesktopWindowSystem(int replyTimeoutMs) : fReplyTimeoutMs(replyTimeoutMs)
{
}

std::optional<std::string_view> DesktopWindowSystem::askProgram(ProcessId process, const std::string& request)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<WindowConnection>& connection = fConnections[process];
        const bool reused = connection != nullptr;
        if (!reused) {
            connection = std::make_unique<WindowConnection>(process, fReplyTimeoutMs);
        }
        const std::optional<std::string_view> reply = connection->request(request);
        fLastFailure = connection->failure();
        // A reply only comes over a connection that stays open: the reply lives in its buffer.
        if (connection->connected()) {
            return reply;
        }
        fConnections.erase(process);
        fLastDescriptions.erase(process);
        // A kept connection may belong to a program that has since ended; one fresh try tells.
        if (fLastFailure != WindowConnection::Failure::Broken || !reused) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> DesktopWindowSystem::ask(ProcessId process, const std::string& request)
{
    fLastFailure = WindowConnection::Failure::Unreachable;
    if (process == 0) {
        return std::nullopt;
    }
    const std::optional<std::string_view> reply = askProgram(process, request);
    if (!describesWindows(request)) {
        return reply;
    }
    // What the system itself knows of a window (its class, place, children) stays readable while the
    // program hangs; only what the program must answer (texts, list items) does not.
    Descriptions& known = fLastDescriptions[process];
    if (reply) {
        remember(known, request, *reply);
    } else if (fLastFailure == WindowConnection::Failure::TimedOut ||
               fLastFailure == WindowConnection::Failure::NotResponding) {
        if (!known.contains(request)) {
            readPublishedDescription(process, known);
        }
        if (const auto found = known.find(request); found != known.end()) {
            return std::string_view(found->second);
        }
    }
    return reply;
}

void DesktopWindowSystem::remember(Descriptions& known, std::string_view request, std::string_view reply)
{
    // Asked every second per server and mostly unchanged: a known entry is overwritten in place.
    const auto keep = [&known](std::string_view key, std::string_view value) {
        if (const auto found = known.find(key); found != known.end()) {
            found->second.assign(value);
        } else {
            known.emplace(key, value);
        }
    };
    keep(request, reply);
    // A list of windows also says that each of them exists, and a description what each is.
    const std::string_view verb = request.substr(0, request.find(' '));
    std::string key;
    const auto keepOf = [&keep, &key](std::string_view what, WindowHandle handle, std::string_view value) {
        key.assign(what);
        key += ' ';
        key += std::to_string(handle);
        keep(key, value);
    };
    if (verb == "windows" || verb == "children") {
        std::istringstream words{std::string(reply)};
        WindowHandle handle = 0;
        while (words >> handle) {
            keepOf("exists", handle, "1");
        }
    } else if (verb == "describechildren") {
        for (const WindowDescription& child : parseWindowDescriptions(reply).value_or(std::vector<WindowDescription>())) {
            const Rect& r = child.rect;
            keepOf("exists", child.handle, "1");
            keepOf("id", child.handle, std::to_string(child.controlId));
            keepOf("class", child.handle, escapeProtocolText(child.className));
            keepOf("rect", child.handle,
                   std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right) + ' ' +
                       std::to_string(r.bottom));
        }
    }
}

void DesktopWindowSystem::readPublishedDescription(ProcessId process, Descriptions& known)
{
    std::ifstream file(windowDescriptionPath(process), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos) {
            // What this program was told directly is newer than what it published.
            known.try_emplace(line.substr(0, tab), line.substr(tab + 1));
        }
    }
}

std::optional<std::string_view> DesktopWindowSystem::askWindow(WindowHandle window, const std::string& verb,
                                                          const std::string& arguments)
{
    return ask(processOfWindow(window), requestLine(verb, window, arguments));
}

bool DesktopWindowSystem::postToWindow(WindowHandle window, const std::string& verb, const std::string& arguments)
{
    const std::string request = requestLine(verb, window, arguments);
    const ProcessId process = processOfWindow(window);
    if (const std::optional<std::string_view> reply = ask(process, request)) {
        return parseProtocolNumber(*reply).value_or(0) != 0;
    }
    // A program that does not answer still receives the message and handles it when it answers again.
    if (fLastFailure == WindowConnection::Failure::TimedOut) {
        return true;
    }
    const auto connection = fConnections.find(process);
    return fLastFailure == WindowConnection::Failure::NotResponding && connection != fConnections.end() &&
           connection->second->post(request);
}

std::int64_t DesktopWindowSystem::askNumber(WindowHandle window, const std::string& verb, const std::string& arguments)
{
    const std::optional<std::string_view> reply = askWindow(window, verb, arguments);
    return reply ? parseProtocolNumber(*reply).value_or(0) : 0;
}

std::u16string DesktopWindowSystem::askText(WindowHandle window, const std::string& verb, const std::string& arguments)
{
    const std::optional<std::string_view> reply = askWindow(window, verb, arguments);
    return reply ? unescapeProtocolText(*reply) : std::u16string();
}

std::vector<WindowHandle> DesktopWindowSystem::askHandles(ProcessId process, const std::string& request)
{
    std::vector<WindowHandle> handles;
    const std::optional<std::string_view> reply = ask(process, request);
    if (!reply) {
        return handles;
    }
    std::string_view rest = *reply;
    while (handles.size() < kMaxChildWindows && !rest.empty()) {
        const std::size_t blank = rest.find_first_of(" \t");
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (const std::optional<std::int64_t> handle = parseProtocolNumber(word); handle && *handle > 0) {
            handles.push_back(static_cast<WindowHandle>(*handle));
        }
    }
    return handles;
}

std::vector<ProcessEntry> DesktopWindowSystem::processSnapshot()
{
    std::vector<ProcessEntry> processes = readProcFsSnapshot();
    std::vector<ProcessId> running;
    running.reserve(processes.size());
    fThreadOwners.clear();
    for (const ProcessEntry& process : processes) {
        running.push_back(process.processId);
        for (const ThreadId thread : process.threadIds) {
            fThreadOwners.emplace_back(thread, process.processId);
        }
    }
    std::sort(running.begin(), running.end());
    std::sort(fThreadOwners.begin(), fThreadOwners.end());
    forgetEndedPrograms(running);
    return processes;
}

std::vector<ProcessEntry> DesktopWindowSystem::processesNamed(const std::vector<std::u16string>& exeFiles)
{
    std::vector<std::string> names;
    names.reserve(exeFiles.size());
    for (const std::u16string& name : exeFiles) {
        names.push_back(toUtf8(lowerAscii(name)));
    }
    std::vector<ProcessEntry> processes = readProcFsProcessesNamed(names);
    std::vector<ProcessId> found;
    found.reserve(processes.size());
    for (const ProcessEntry& process : processes) {
        found.push_back(process.processId);
    }
    std::sort(found.begin(), found.end());
    // A program asked before and not found here may just have another name: only an ended one goes.
    std::vector<ProcessId> running = found;
    for (const auto& [process, connection] : fConnections) {
        if (!std::binary_search(found.begin(), found.end(), process) && isProcessAlive(process)) {
            running.push_back(process);
        }
    }
    std::sort(running.begin(), running.end());
    forgetEndedPrograms(running);
    // The owners of threads are kept for the programs found and those still asked; the threads of the
    // found ones are taken as they are now.
    std::erase_if(fThreadOwners, [this, &found](const std::pair<ThreadId, ProcessId>& owner) {
        return std::binary_search(found.begin(), found.end(), owner.second) || !fConnections.contains(owner.second);
    });
    for (const ProcessEntry& process : processes) {
        for (const ThreadId thread : process.threadIds) {
            fThreadOwners.emplace_back(thread, process.processId);
        }
    }
    std::sort(fThreadOwners.begin(), fThreadOwners.end());
    return processes;
}

std::optional<ProcessId> DesktopWindowSystem::ownerOfThread(ThreadId thread)
{
    // The threads' owners as the last look saw them: the windows of a process's threads are asked for
    // right after, and /proc would be read once more per thread.
    const auto known = std::lower_bound(fThreadOwners.begin(), fThreadOwners.end(), std::make_pair(thread, ProcessId{0}));
    if (known != fThreadOwners.end() && known->first == thread) {
        return known->second;
    }
    return processOfThread(thread);
}

void DesktopWindowSystem::rememberThreads(ProcessId process, const std::vector<ThreadId>& threads)
{
    for (const ThreadId thread : threads) {
        const auto at = std::lower_bound(fThreadOwners.begin(), fThreadOwners.end(), std::make_pair(thread, ProcessId{0}));
        if (at != fThreadOwners.end() && at->first == thread) {
            at->second = process;
        } else {
            fThreadOwners.emplace(at, thread, process);
        }
    }
}

std::vector<ProcessEntry> DesktopWindowSystem::processesStillRunning(const std::vector<ProcessEntry>& known)
{
    std::vector<ProcessEntry> processes = readProcFsProcessesAgain(known);
    for (const ProcessEntry& process : known) {
        const auto still = std::find_if(processes.begin(), processes.end(), [&process](const ProcessEntry& entry) {
            return entry.processId == process.processId;
        });
        if (still != processes.end()) {
            rememberThreads(process.processId, still->threadIds);
        } else {
            // What was kept of an ended program would never be asked for again; its id may come back as
            // another program's.
            fConnections.erase(process.processId);
            fLastDescriptions.erase(process.processId);
        }
    }
    return processes;
}

std::vector<ThreadId> DesktopWindowSystem::processThreads(ProcessId process)
{
    std::vector<ThreadId> threads = readProcessThreads(process);
    if (threads.empty()) {
        fConnections.erase(process);
        fLastDescriptions.erase(process);
    }
    rememberThreads(process, threads);
    return threads;
}

void DesktopWindowSystem::forgetEndedPrograms(const std::vector<ProcessId>& running)
{
    // Servers come and go all day under new ids; what is kept of one that ended would never be asked
    // for again, and its connection would hold a descriptor for good. A program that ended may still
    // be listed while nobody has collected its exit (a zombie): its closed socket tells.
    std::erase_if(fConnections, [&running](const auto& entry) {
        return !std::binary_search(running.begin(), running.end(), entry.first) || !entry.second->peerOpen();
    });
    std::erase_if(fLastDescriptions, [this](const auto& entry) { return !fConnections.contains(entry.first); });
}

std::vector<WindowHandle> DesktopWindowSystem::threadWindows(ThreadId thread)
{
    const std::optional<ProcessId> process = ownerOfThread(thread);
    return process ? askHandles(*process, "windows " + std::to_string(thread)) : std::vector<WindowHandle>();
}

std::vector<WindowHandle> DesktopWindowSystem::childWindows(WindowHandle window)
{
    return askHandles(processOfWindow(window), "children " + std::to_string(window));
}

std::vector<WindowDescription> DesktopWindowSystem::describeChildWindows(WindowHandle window)
{
    // One round trip instead of three per control: the inventory asks this every second per server.
    if (const std::optional<std::string_view> reply = askWindow(window, "describechildren", std::string())) {
        if (std::optional<std::vector<WindowDescription>> descriptions = parseWindowDescriptions(*reply)) {
            return std::move(*descriptions);
        }
    }
    // A program that does not know the request refuses it: ask it the long way. One that did not
    // answer is not asked again, so a hung server costs one wait.
    if (fLastFailure != WindowConnection::Failure::Refused) {
        return {};
    }
    return WindowSystem::describeChildWindows(window);
}

WindowTree DesktopWindowSystem::describeWindowTree(WindowHandle window)
{
    // One round trip instead of five: the inventory reads every server's windows every second.
    const ProcessId process = processOfWindow(window);
    const std::string request = requestLine("describewindow", window, std::string());
    if (const std::optional<std::string_view> reply = ask(process, request)) {
        if (std::optional<WindowTree> tree = parseWindowTree(*reply);
            tree && (tree->window.handle == window || tree->window.handle == 0)) {
            tree->window.className.resize(std::min(tree->window.className.size(), kMaxClassNameLength));
            tree->text.resize(std::min(tree->text.size(), kMaxWindowTextLength));
            // The whole reply is kept only to tell whether anything changed (it holds the text, so it is
            // never given out while the program hangs): mostly nothing did, and then nothing new is kept.
            Descriptions& known = fLastDescriptions[process];
            if (const auto last = known.find(request); last == known.end() || last->second != *reply) {
                rememberTree(known, window, *tree);
                remember(known, request, *reply);
            }
            return std::move(*tree);
        }
    }
    // A program that does not know the request, or answers it in a form of its own, is asked the long
    // way; one that does not answer is read as the system knows its windows, with the text empty (its
    // further replies are not waited for).
    return WindowSystem::describeWindowTree(window);
}

void DesktopWindowSystem::rememberTree(Descriptions& known, WindowHandle window, const WindowTree& tree)
{
    const std::string handle = std::to_string(window);
    if (tree.window.handle == 0) {
        remember(known, "exists " + handle, "0");
        return;
    }
    const WindowDescription& own = tree.window;
    const Rect& r = own.rect;
    remember(known, "exists " + handle, "1");
    remember(known, "id " + handle, std::to_string(own.controlId));
    remember(known, "class " + handle, escapeProtocolText(own.className));
    remember(known, "rect " + handle,
             std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right) + ' ' +
                 std::to_string(r.bottom));
    remember(known, "describechildren " + handle, formatWindowDescriptions(tree.descendants));
}

bool DesktopWindowSystem::isWindow(WindowHandle window)
{
    return askNumber(window, "exists") != 0;
}

std::size_t DesktopWindowSystem::windowTextLength(WindowHandle window)
{
    return static_cast<std::size_t>(std::max<std::int64_t>(0, askNumber(window, "textlength")));
}

std::u16string DesktopWindowSystem::windowText(WindowHandle window, std::size_t bufferSize)
{
    // As the window message does: a program that sends more than asked for does not overrun the caller.
    if (bufferSize <= 1) {
        return std::u16string();
    }
    std::u16string text = askText(window, "text", std::to_string(bufferSize));
    text.resize(std::min(text.size(), bufferSize - 1));
    return text;
}

std::u16string DesktopWindowSystem::className(WindowHandle window)
{
    return askText(window, "class").substr(0, kMaxClassNameLength);
}

Rect DesktopWindowSystem::windowRect(WindowHandle window)
{
    Rect rect;
    if (const std::optional<std::string_view> reply = askWindow(window, "rect")) {
        std::istringstream values{std::string(*reply)};
        if (!(values >> rect.left >> rect.top >> rect.right >> rect.bottom)) {
            rect = Rect();
        }
    }
    return rect;
}

std::int32_t DesktopWindowSystem::controlId(WindowHandle window)
{
    return static_cast<std::int32_t>(askNumber(window, "id"));
}

bool DesktopWindowSystem::isWindowVisible(WindowHandle window)
{
    return askNumber(window, "visible") != 0;
}

bool DesktopWindowSystem::isMinimized(WindowHandle window)
{
    return askNumber(window, "minimized") != 0;
}

WindowHandle DesktopWindowSystem::owner(WindowHandle window)
{
    return static_cast<WindowHandle>(askNumber(window, "owner"));
}

int DesktopWindowSystem::listBoxCount(WindowHandle listBox)
{
    return static_cast<int>(std::clamp<std::int64_t>(askNumber(listBox, "lbcount"), 0, INT32_MAX));
}

int DesktopWindowSystem::listBoxItemLength(WindowHandle listBox, int index)
{
    const std::optional<std::string_view> reply = askWindow(listBox, "lbtextlen", std::to_string(index));
    const std::int64_t length = reply ? parseProtocolNumber(*reply).value_or(kListBoxError) : kListBoxError;
    return static_cast<int>(std::clamp<std::int64_t>(length, kListBoxError, INT32_MAX));
}

std::u16string DesktopWindowSystem::listBoxItem(WindowHandle listBox, int index)
{
    std::u16string item = askText(listBox, "lbtext", std::to_string(index));
    item.resize(std::min(item.size(), kMaxListBoxItemLength));
    return item;
}

ListBoxContents DesktopWindowSystem::listBoxContents(WindowHandle listBox)
{
    // One round trip instead of one per item: the status box is read every second per server.
    if (const std::optional<std::string_view> reply = askWindow(listBox, "lbitems")) {
        std::optional<ListBoxContents> read = parseListBoxContents(*reply);
        if (read && read->items.size() == static_cast<std::size_t>(std::min(read->count, kMaxListBoxItems))) {
            for (std::u16string& item : read->items) {
                item.resize(std::min(item.size(), kMaxListBoxItemLength));
            }
            return std::move(*read);
        }
    } else if (fLastFailure != WindowConnection::Failure::Refused) {
        // One that did not answer is not asked again item by item, so a hung server costs one wait.
        return {};
    }
    // A program that does not know the request, or answers it in a form of its own: the long way.
    return WindowSystem::listBoxContents(listBox);
}

int DesktopWindowSystem::editLineCount(WindowHandle box)
{
    return static_cast<int>(std::clamp<std::int64_t>(askNumber(box, "linecount"), 0, INT32_MAX));
}

std::u16string DesktopWindowSystem::editLine(WindowHandle box, int index)
{
    std::u16string line = askText(box, "line", std::to_string(index));
    line.resize(std::min(line.size(), kMaxEditLineLength));
    return line;
}

std::optional<EditLines> DesktopWindowSystem::editLines(WindowHandle box, int first)
{
    // One round trip for the count and the lines: the output box is read so every second per server.
    const std::optional<std::string_view> reply = askWindow(box, "lines", std::to_string(first));
    std::optional<EditLines> read = reply ? parseEditLines(*reply) : std::nullopt;
    if (!read || read->count <= 0 || first < 0 || first > read->count ||
        read->lines.size() != static_cast<std::size_t>(read->count - first)) {
        return std::nullopt;
    }
    for (std::u16string& line : read->lines) {
        line.resize(std::min(line.size(), kMaxEditLineLength));
    }
    return read;
}

bool DesktopWindowSystem::setWindowText(WindowHandle window, const std::u16string& text)
{
    return askNumber(window, "settext", escapeProtocolText(text)) != 0;
}

bool DesktopWindowSystem::postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y)
{
    return postToWindow(window, "mouse",
                        std::string(mouseName(message)) + ' ' + std::to_string(x) + ' ' + std::to_string(y));
}

bool DesktopWindowSystem::postKeyDownEnter(WindowHandle window)
{
    return postToWindow(window, "enter");
}

bool DesktopWindowSystem::postSystemCommand(WindowHandle window, SystemCommand command)
{
    return postToWindow(window, "syscommand", commandName(command));
}

bool DesktopWindowSystem::sendSystemCommand(WindowHandle window, SystemCommand command)
{
    // The program handles every message before it replies; one that does not answer is not sent to.
    return askNumber(window, "syscommand", commandName(command)) != 0;
}

bool DesktopWindowSystem::showWindow(WindowHandle window, ShowMode mode)
{
    return askNumber(window, "show", showModeWord(mode)) != 0;
}

bool DesktopWindowSystem::setForegroundWindow(WindowHandle window)
{
    return fForeground.set(*this, window);
}

WindowHandle DesktopWindowSystem::foregroundWindow()
{
    return fForeground.current(*this);
}

bool DesktopWindowSystem::openFile(const std::u16string& file, const std::u16string& parameters,
                                   const std::u16string& workingFolder, ShowMode showMode)
{
    return runDetached(file, parameters, workingFolder, showMode);
}

bool DesktopWindowSystem::terminateProcess(ProcessId process)
{
    return process != 0 && ::kill(static_cast<pid_t>(process), SIGKILL) == 0;
}

} // namespace platform
