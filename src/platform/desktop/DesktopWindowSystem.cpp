#include "platform/desktop/DesktopWindowSystem.h"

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

std::optional<std::string> DesktopWindowSystem::askProgram(ProcessId process, const std::string& request)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<WindowConnection>& connection = fConnections[process];
        const bool reused = connection != nullptr;
        if (!reused) {
            connection = std::make_unique<WindowConnection>(process, fReplyTimeoutMs);
        }
        std::optional<std::string> reply = connection->request(request);
        fLastFailure = connection->failure();
        if (!connection->connected()) {
            fConnections.erase(process);
            fLastDescriptions.erase(process);
        }
        // A kept connection may belong to a program that has since ended; one fresh try tells.
        if (reply || fLastFailure != WindowConnection::Failure::Broken || !reused) {
            return reply;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DesktopWindowSystem::ask(ProcessId process, const std::string& request)
{
    fLastFailure = WindowConnection::Failure::Unreachable;
    if (process == 0) {
        return std::nullopt;
    }
    std::optional<std::string> reply = askProgram(process, request);
    if (!describesWindows(request)) {
        return reply;
    }
    // What the system itself knows of a window (its class, place, children) stays readable while the
    // program hangs; only what the program must answer (texts, list items) does not.
    std::map<std::string, std::string>& known = fLastDescriptions[process];
    if (reply) {
        remember(known, request, *reply);
    } else if (fLastFailure == WindowConnection::Failure::TimedOut ||
               fLastFailure == WindowConnection::Failure::NotResponding) {
        if (!known.contains(request)) {
            readPublishedDescription(process, known);
        }
        if (const auto found = known.find(request); found != known.end()) {
            return found->second;
        }
    }
    return reply;
}

void DesktopWindowSystem::remember(std::map<std::string, std::string>& known, const std::string& request,
                                   const std::string& reply)
{
    known[request] = reply;
    // A list of windows also says that each of them exists, and a description what each is.
    const std::string_view verb = std::string_view(request).substr(0, request.find(' '));
    if (verb == "windows" || verb == "children") {
        std::istringstream words(reply);
        std::string handle;
        while (words >> handle) {
            known["exists " + handle] = "1";
        }
    } else if (verb == "describechildren") {
        for (const WindowDescription& child : parseWindowDescriptions(reply).value_or(std::vector<WindowDescription>())) {
            const std::string handle = std::to_string(child.handle);
            const Rect& r = child.rect;
            known["exists " + handle] = "1";
            known["id " + handle] = std::to_string(child.controlId);
            known["class " + handle] = escapeProtocolText(child.className);
            known["rect " + handle] = std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' +
                                      std::to_string(r.right) + ' ' + std::to_string(r.bottom);
        }
    }
}

void DesktopWindowSystem::readPublishedDescription(ProcessId process, std::map<std::string, std::string>& known)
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

std::optional<std::string> DesktopWindowSystem::askWindow(WindowHandle window, const std::string& verb,
                                                          const std::string& arguments)
{
    return ask(processOfWindow(window), requestLine(verb, window, arguments));
}

bool DesktopWindowSystem::postToWindow(WindowHandle window, const std::string& verb, const std::string& arguments)
{
    const std::string request = requestLine(verb, window, arguments);
    const ProcessId process = processOfWindow(window);
    if (const std::optional<std::string> reply = ask(process, request)) {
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
    const std::optional<std::string> reply = askWindow(window, verb, arguments);
    return reply ? parseProtocolNumber(*reply).value_or(0) : 0;
}

std::u16string DesktopWindowSystem::askText(WindowHandle window, const std::string& verb, const std::string& arguments)
{
    const std::optional<std::string> reply = askWindow(window, verb, arguments);
    return reply ? unescapeProtocolText(*reply) : std::u16string();
}

std::vector<WindowHandle> DesktopWindowSystem::askHandles(ProcessId process, const std::string& request)
{
    std::vector<WindowHandle> handles;
    const std::optional<std::string> reply = ask(process, request);
    if (!reply) {
        return handles;
    }
    std::istringstream words(*reply);
    std::string word;
    while (handles.size() < kMaxChildWindows && words >> word) {
        if (const std::optional<std::int64_t> handle = parseProtocolNumber(word); handle && *handle > 0) {
            handles.push_back(static_cast<WindowHandle>(*handle));
        }
    }
    return handles;
}

std::vector<ProcessEntry> DesktopWindowSystem::processSnapshot()
{
    return readProcFsSnapshot();
}

std::vector<WindowHandle> DesktopWindowSystem::threadWindows(ThreadId thread)
{
    const std::optional<ProcessId> process = processOfThread(thread);
    return process ? askHandles(*process, "windows " + std::to_string(thread)) : std::vector<WindowHandle>();
}

std::vector<WindowHandle> DesktopWindowSystem::childWindows(WindowHandle window)
{
    return askHandles(processOfWindow(window), "children " + std::to_string(window));
}

std::vector<WindowDescription> DesktopWindowSystem::describeChildWindows(WindowHandle window)
{
    // One round trip instead of three per control: the inventory asks this every second per server.
    if (const std::optional<std::string> reply = askWindow(window, "describechildren", std::string())) {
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
    if (const std::optional<std::string> reply = askWindow(window, "rect")) {
        std::istringstream values(*reply);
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
    const std::optional<std::string> reply = askWindow(listBox, "lbtextlen", std::to_string(index));
    const std::int64_t length = reply ? parseProtocolNumber(*reply).value_or(kListBoxError) : kListBoxError;
    return static_cast<int>(std::clamp<std::int64_t>(length, kListBoxError, INT32_MAX));
}

std::u16string DesktopWindowSystem::listBoxItem(WindowHandle listBox, int index)
{
    std::u16string item = askText(listBox, "lbtext", std::to_string(index));
    item.resize(std::min(item.size(), kMaxListBoxItemLength));
    return item;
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
    const std::optional<std::string> reply = askWindow(box, "lines", std::to_string(first));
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
