/*
 * Carries out the window and process operations of WindowSystem on Windows. Process lists are
 * passed on to the tool-help functions; most of the rest wraps a single API call behind a test for
 * a null window. Questions that another program's window must answer go through send(), which
 * bounds the wait and keeps no answer apart from an answer of 0. Posted messages and the
 * foreground calls do not go through it. Reading an edit box builds on this in steps: line count,
 * start of a line, its length, then its text.
 */
#include "platform/win32/Win32WindowSystem.h"

#include "platform/win32/ToolHelpSnapshot.h"
#include "platform/win32/Win32Conversions.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {

namespace {

// A value outside the enumeration is treated as a move, which presses nothing.
UINT mouseMessage(MouseMessage message)
{
    switch (message) {
    case MouseMessage::Move:
        return WM_MOUSEMOVE;
    case MouseMessage::LeftButtonDown:
        return WM_LBUTTONDOWN;
    case MouseMessage::LeftButtonUp:
        return WM_LBUTTONUP;
    }
    return WM_MOUSEMOVE;
}

WPARAM systemCommand(SystemCommand command)
{
    return command == SystemCommand::Close ? SC_CLOSE : SC_RESTORE;
}

// Callback shared by threadWindows and childWindows. The list parameter is the address of the
// caller's vector, valid because the enumeration ends before the caller goes on. Returning FALSE
// stops it as soon as kMaxChildWindows handles are collected.
BOOL CALLBACK collectWindow(HWND window, LPARAM list)
{
    auto* windows = reinterpret_cast<std::vector<WindowHandle>*>(list);
    windows->push_back(fromHwnd(window));
    return windows->size() < kMaxChildWindows ? TRUE : FALSE;
}

// The pointer belongs to the text passed in, which has to outlive its use: pass a named string,
// not a temporary.
const wchar_t* nullWhenEmpty(const std::wstring& text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

std::unique_ptr<WindowSystem> createSystemWindowSystem()
{
    return std::make_unique<Win32WindowSystem>();
}

Win32WindowSystem::Win32WindowSystem(unsigned replyTimeoutMs) : fReplyTimeoutMs(replyTimeoutMs)
{
}

// Sends a message and waits for the answer, at most for the reply timeout. Gives nullopt for a
// null window, a hung or too slow program, or a failed call.
std::optional<std::intptr_t> Win32WindowSystem::send(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                                     std::intptr_t lParam)
{
    if (window == 0) {
        return std::nullopt;
    }
    DWORD_PTR result = 0;
    // The return value tells whether there was an answer, the last argument what it was.
    // SMTO_ABORTIFHUNG gives up on a hung program without waiting out the time.
    if (SendMessageTimeoutW(toHwnd(window), message, wParam, lParam, SMTO_ABORTIFHUNG, fReplyTimeoutMs, &result) == 0) {
        return std::nullopt;
    }
    return static_cast<std::intptr_t>(result);
}

std::vector<ProcessEntry> Win32WindowSystem::processSnapshot()
{
    return takeToolHelpSnapshot();
}

std::vector<ProcessEntry> Win32WindowSystem::processesNamed(const std::vector<std::u16string>& exeFiles)
{
    return takeToolHelpSnapshotOf(exeFiles);
}

std::vector<ProcessEntry> Win32WindowSystem::processesStillRunning(const std::vector<ProcessEntry>& known)
{
    return takeToolHelpProcessesAgain(known);
}

std::vector<ThreadId> Win32WindowSystem::processThreads(ProcessId process)
{
    return takeToolHelpThreadsOf(process);
}

std::vector<WindowHandle> Win32WindowSystem::threadWindows(ThreadId thread)
{
    std::vector<WindowHandle> windows;
    if (thread != 0) {
        EnumThreadWindows(thread, collectWindow, reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

// The enumeration also descends into children of children. With a null parent it would list the
// top-level windows instead, hence the test.
std::vector<WindowHandle> Win32WindowSystem::childWindows(WindowHandle window)
{
    std::vector<WindowHandle> windows;
    if (window != 0) {
        EnumChildWindows(toHwnd(window), collectWindow, reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

bool Win32WindowSystem::isWindow(WindowHandle window)
{
    return window != 0 && IsWindow(toHwnd(window));
}

// No answer and a negative one both count as length 0.
std::size_t Win32WindowSystem::windowTextLength(WindowHandle window)
{
    const std::intptr_t length = send(window, WM_GETTEXTLENGTH, 0, 0).value_or(0);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// The buffer size includes the terminating null: 10 gives at most 9 characters.
std::u16string Win32WindowSystem::windowText(WindowHandle window, std::size_t bufferSize)
{
    if (bufferSize == 0) {
        return {};
    }
    std::wstring buffer(bufferSize, L'\0');
    const std::intptr_t copied =
        send(window, WM_GETTEXT, bufferSize, reinterpret_cast<std::intptr_t>(buffer.data())).value_or(0);
    // The count comes from the other program, so it is bounded before it is used as a size.
    buffer.resize(copied > 0 ? std::min(static_cast<std::size_t>(copied), bufferSize - 1) : 0);
    return fromWide(buffer);
}

std::u16string Win32WindowSystem::className(WindowHandle window)
{
    wchar_t name[kMaxClassNameLength + 1] = {};
    const int length = window != 0 ? GetClassNameW(toHwnd(window), name, static_cast<int>(std::size(name))) : 0;
    return fromWide(std::wstring_view(name, length > 0 ? static_cast<std::size_t>(length) : 0));
}

Rect Win32WindowSystem::windowRect(WindowHandle window)
{
    RECT rect{};
    if (window == 0 || !GetWindowRect(toHwnd(window), &rect)) {
        return {};
    }
    return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// 0 can mean a null window, a failed call or a control whose id is 0.
std::int32_t Win32WindowSystem::controlId(WindowHandle window)
{
    return window != 0 ? GetDlgCtrlID(toHwnd(window)) : 0;
}

bool Win32WindowSystem::isWindowVisible(WindowHandle window)
{
    return window != 0 && IsWindowVisible(toHwnd(window));
}

bool Win32WindowSystem::isMinimized(WindowHandle window)
{
    return window != 0 && IsIconic(toHwnd(window));
}

WindowHandle Win32WindowSystem::owner(WindowHandle window)
{
    return window != 0 ? fromHwnd(GetWindow(toHwnd(window), GW_OWNER)) : 0;
}

// LB_ERR is negative and so becomes 0, the same as no answer.
int Win32WindowSystem::listBoxCount(WindowHandle listBox)
{
    const std::intptr_t count = send(listBox, LB_GETCOUNT, 0, 0).value_or(0);
    return static_cast<int>(std::clamp<std::intptr_t>(count, 0, INT32_MAX));
}

// No answer gives kListBoxError, which is also the lowest value an answer is clamped to, so
// callers have one failure value to test.
int Win32WindowSystem::listBoxItemLength(WindowHandle listBox, int index)
{
    const std::intptr_t length = send(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0).value_or(kListBoxError);
    return static_cast<int>(std::clamp<std::intptr_t>(length, kListBoxError, INT32_MAX));
}

std::u16string Win32WindowSystem::listBoxItem(WindowHandle listBox, int index)
{
    // LB_GETTEXT copies the whole item: one longer than the bound cannot be read in part.
    const int length = listBoxItemLength(listBox, index);
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxListBoxItemLength) {
        return {};
    }
    // One character more for the null that LB_GETTEXT writes behind the item.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const std::intptr_t copied =
        send(listBox, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<std::intptr_t>(buffer.data()))
            .value_or(LB_ERR);
    buffer.resize(copied > 0 ? std::min(static_cast<std::size_t>(copied), static_cast<std::size_t>(length)) : 0);
    return fromWide(buffer);
}

// An edit box reports at least one line even when it is empty, so 0 here means that it did not
// answer.
int Win32WindowSystem::editLineCount(WindowHandle box)
{
    const std::intptr_t count = send(box, EM_GETLINECOUNT, 0, 0).value_or(0);
    return static_cast<int>(std::clamp<std::intptr_t>(count, 0, INT32_MAX));
}

// EM_LINEINDEX answers -1 for a line past the end; that becomes nullopt, like no answer.
std::optional<std::intptr_t> Win32WindowSystem::lineStart(WindowHandle box, int index)
{
    const std::optional<std::intptr_t> start = send(box, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    return start && *start >= 0 ? start : std::nullopt;
}

// Needs the line's start as well as its number, because EM_LINELENGTH takes a character position
// and EM_GETLINE a line index. An empty line gives an empty text, while nullopt means that the box
// failed to answer.
std::optional<std::u16string> Win32WindowSystem::lineAt(WindowHandle box, int index, std::intptr_t start)
{
    const std::optional<std::intptr_t> length = send(box, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    if (!length || *length < 0) {
        return std::nullopt;
    }
    const std::size_t size = std::min(static_cast<std::size_t>(*length), kMaxEditLineLength);
    if (size == 0) {
        return std::u16string();
    }
    // EM_GETLINE takes the buffer's size in its first unit and writes no terminating null. Across
    // processes the size has been taken for bytes (Wine): the buffer is twice the line, and the line is
    // cut to its length afterwards.
    std::wstring buffer(std::min<std::size_t>(2 * size + 2, 0xFFFF), L'\0');
    // The size has to fit into one 16-bit unit, hence the cap of 0xFFFF above. A line of 10
    // characters gets 22 units; taken for bytes, that is still room for 11.
    buffer[0] = static_cast<wchar_t>(buffer.size());
    const std::optional<std::intptr_t> copied =
        send(box, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<std::intptr_t>(buffer.data()));
    if (!copied) {
        return std::nullopt;
    }
    buffer.resize(std::clamp<std::size_t>(static_cast<std::size_t>(std::max<std::intptr_t>(*copied, 0)), 0, size));
    return fromWide(buffer);
}

// Failures end in an empty text here, so they look like an empty line; editLines keeps them apart.
std::u16string Win32WindowSystem::editLine(WindowHandle box, int index)
{
    const std::optional<std::intptr_t> start = index >= 0 ? lineStart(box, index) : std::nullopt;
    return start ? lineAt(box, index, *start).value_or(std::u16string()) : std::u16string();
}

// Reads the lines from first to the end, as a whole or not at all: one unanswered message or one
// wrapped line gives nullopt.
std::optional<EditLines> Win32WindowSystem::editLines(WindowHandle box, int first)
{
    EditLines read;
    read.count = editLineCount(box);
    // first may equal the count: there is nothing new then, and the answer holds the count without
    // lines. The other limits refuse a box without answer, a start past the end and more lines
    // than kMaxEditLinesRead.
    if (read.count <= 0 || first < 0 || first > read.count || read.count - first > kMaxEditLinesRead) {
        return std::nullopt;
    }
    if (first == read.count) {
        return read;
    }
    std::optional<std::intptr_t> start = lineStart(box, first);
    for (int index = first; index < read.count && start; ++index) {
        std::optional<std::u16string> line = lineAt(box, index, *start);
        if (!line) {
            return std::nullopt;
        }
        // Position just behind the line's text. A line of 5 characters from 0 ends at 5: after a
        // carriage return and line feed the next one starts at 7 and is accepted, but a wrapped
        // one starts at 5 and is refused below.
        const std::intptr_t end = *start + static_cast<std::intptr_t>(line->size());
        read.lines.push_back(std::move(*line));
        if (index + 1 == read.count) {
            return read;
        }
        // A line the box wrapped goes on at once on the next one, without a line end between them:
        // such lines are not the output's lines.
        start = lineStart(box, index + 1);
        if (!start || *start <= end) {
            return std::nullopt;
        }
    }
    // Reached when the box gave no start for the very first line.
    return std::nullopt;
}

bool Win32WindowSystem::setWindowText(WindowHandle window, const std::u16string& text)
{
    const std::wstring wide = toWide(text);
    return send(window, WM_SETTEXT, 0, reinterpret_cast<std::intptr_t>(wide.c_str())).value_or(0) != 0;
}

// Posting does not wait: true means that the message is queued, not that it was handled.
bool Win32WindowSystem::postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y)
{
    // These flags name the buttons held during the event, so the left one is set on its press and
    // no longer on its release.
    const WPARAM keys = message == MouseMessage::LeftButtonDown ? MK_LBUTTON : 0;
    // x goes into the low word and y into the high one: 10 and 20 give 0x0014000A. Negative
    // positions keep their low 16 bits, which the receiver reads as signed again.
    const LPARAM point = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    return window != 0 && PostMessageW(toHwnd(window), mouseMessage(message), keys, point);
}

bool Win32WindowSystem::postKeyDownEnter(WindowHandle window)
{
    return window != 0 && PostMessageW(toHwnd(window), WM_KEYDOWN, VK_RETURN, 0);
}

bool Win32WindowSystem::postSystemCommand(WindowHandle window, SystemCommand command)
{
    return window != 0 && PostMessageW(toHwnd(window), WM_SYSCOMMAND, systemCommand(command), 0);
}

// True means that the window answered in time, whatever the answer was. postSystemCommand does not
// wait for that.
bool Win32WindowSystem::sendSystemCommand(WindowHandle window, SystemCommand command)
{
    return send(window, WM_SYSCOMMAND, systemCommand(command), 0).has_value();
}

// The result is that of ShowWindow: whether the window was visible before, not whether the call
// worked.
bool Win32WindowSystem::showWindow(WindowHandle window, ShowMode mode)
{
    return window != 0 && ShowWindow(toHwnd(window), toShowCommand(mode));
}

bool Win32WindowSystem::setForegroundWindow(WindowHandle window)
{
    return window != 0 && SetForegroundWindow(toHwnd(window));
}

WindowHandle Win32WindowSystem::foregroundWindow()
{
    return fromHwnd(GetForegroundWindow());
}

// Tries the base class first and then two stronger ways, each just when the one before has not
// worked. Success is judged by which window is in front at the end, not by what the calls return.
bool Win32WindowSystem::bringWindowToFront(WindowHandle window)
{
    if (WindowSystem::bringWindowToFront(window)) {
        return true;
    }
    if (!isWindow(window)) {
        return false;
    }
    // The system lets only the foreground thread hand the foreground on: borrow its input queue.
    const DWORD ownThread = GetCurrentThreadId();
    // 0 when no window is in front, and then there is no queue to join. A thread cannot be
    // attached to itself either.
    const DWORD frontThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (frontThread != 0 && frontThread != ownThread && AttachThreadInput(ownThread, frontThread, TRUE)) {
        SetForegroundWindow(toHwnd(window));
        // Has to follow whether or not the switch worked, or both threads would go on sharing one
        // input state.
        AttachThreadInput(ownThread, frontThread, FALSE);
    }
    if (foregroundWindow() != window) {
        // Last resort: no foreground lock for this one call.
        DWORD lockTimeout = 0;
        // The timeout holds for the whole session, so the old value is read first and put back
        // right after the attempt.
        SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0);
        // For this setting the pointer argument carries the number itself: null means 0
        // milliseconds, and the cast below passes the old value the same way.
        SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
        SetForegroundWindow(toHwnd(window));
        SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(lockTimeout)), 0);
    }
    return foregroundWindow() == window;
}

// The verb open starts programs and opens documents with the program registered for them. Empty
// parameters and an empty folder are passed as null, which means not given.
bool Win32WindowSystem::openFile(const std::u16string& file, const std::u16string& parameters,
                                 const std::u16string& workingFolder, ShowMode showMode)
{
    const std::wstring wideFile = toWide(file);
    const std::wstring wideParameters = toWide(parameters);
    const std::wstring wideFolder = toWide(workingFolder);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wideFile.c_str(), nullWhenEmpty(wideParameters),
                                           nullWhenEmpty(wideFolder), toShowCommand(showMode));
    // Values above 32 mean success.
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

// Ends the process with exit code 1 and without giving it a chance to save or clean up.
// TerminateProcess returns before the process is fully gone, so a true result is no proof that it
// has already left the lists.
bool Win32WindowSystem::terminateProcess(ProcessId process)
{
    const HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, process);
    if (handle == nullptr) {
        return false;
    }
    const bool ended = TerminateProcess(handle, 1) != FALSE;
    CloseHandle(handle);
    return ended;
}

} // namespace platform
