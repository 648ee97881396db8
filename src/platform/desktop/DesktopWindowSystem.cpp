#include "platform/desktop/DesktopWindowSystem.h"

#include "platform/WindowHandles.h"
#include "platform/desktop/DesktopProgramRunner.h"
#include "platform/desktop/ProcFs.h"
#include "platform/desktop/WindowProtocol.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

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

} // namespace

std::unique_ptr<WindowSystem> createSystemWindowSystem()
{
    return std::make_unique<DesktopWindowSystem>();
}

DesktopWindowSystem::DesktopWindowSystem(int replyTimeoutMs) : fReplyTimeoutMs(replyTimeoutMs)
{
}

std::optional<std::string> DesktopWindowSystem::ask(ProcessId process, const std::string& request)
{
    if (process == 0) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<WindowConnection>& connection = fConnections[process];
        const bool reused = connection != nullptr;
        if (!reused) {
            connection = std::make_unique<WindowConnection>(process, fReplyTimeoutMs);
        }
        std::optional<std::string> reply = connection->request(request);
        const WindowConnection::Failure failure = connection->failure();
        if (!connection->connected()) {
            fConnections.erase(process);
        }
        // A kept connection may belong to a program that has since ended; one fresh try tells.
        if (reply || failure != WindowConnection::Failure::Broken || !reused) {
            return reply;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DesktopWindowSystem::askWindow(WindowHandle window, const std::string& verb,
                                                          const std::string& arguments)
{
    std::string request = verb + ' ' + std::to_string(window);
    if (!arguments.empty()) {
        request += ' ' + arguments;
    }
    return ask(processOfWindow(window), request);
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
    // A program that does not know the request refuses it and keeps the connection: ask it the long
    // way. One that did not answer at all is not asked again, so a hung server costs one wait.
    if (!fConnections.contains(processOfWindow(window))) {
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
    return bufferSize > 1 ? askText(window, "text", std::to_string(bufferSize)) : std::u16string();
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

bool DesktopWindowSystem::setWindowText(WindowHandle window, const std::u16string& text)
{
    return askNumber(window, "settext", escapeProtocolText(text)) != 0;
}

bool DesktopWindowSystem::postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y)
{
    return askNumber(window, "mouse", std::string(mouseName(message)) + ' ' + std::to_string(x) + ' ' +
                                          std::to_string(y)) != 0;
}

bool DesktopWindowSystem::postKeyDownEnter(WindowHandle window)
{
    return askNumber(window, "enter") != 0;
}

bool DesktopWindowSystem::postSystemCommand(WindowHandle window, SystemCommand command)
{
    return askNumber(window, "syscommand", commandName(command)) != 0;
}

bool DesktopWindowSystem::sendSystemCommand(WindowHandle window, SystemCommand command)
{
    // The program handles every message before it replies, so posting already waits.
    return postSystemCommand(window, command);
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

} // namespace platform
