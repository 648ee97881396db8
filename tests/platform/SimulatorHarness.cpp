/*
 * Installs simulated server folders, starts servers from them and finds their windows, reaching
 * the system only through windows() and the other virtual methods, so the same steps run against
 * the fake and the desktop backend. The executable text from installServer goes into startServer,
 * and the process id that comes back goes into findServerWindow and findDialog. No lookup result
 * is stored here: each call walks a new process snapshot, so handles describe the moment of the
 * call and 0 means not found. The free functions convert paths and search memo and list box text.
 */
#include "SimulatorHarness.h"

#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace testing_support {

using platform::ProcessId;
using platform::WindowHandle;

// The name joins a clock reading with a random number, because create_directories accepts an
// existing folder and would silently share it between two tests.
TemporaryFolder::TemporaryFolder()
{
    std::random_device random;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    fPath = std::filesystem::temp_directory_path() /
            ("pendrel-test-" + std::to_string(now) + "-" + std::to_string(random()));
    std::filesystem::create_directories(fPath);
}

// The error_code overload keeps the destructor from throwing; a folder that can't be removed is
// left behind. Declare a ServersBelow for this folder after it, so that reverse destruction ends
// the servers before their files are removed.
TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    std::filesystem::remove_all(fPath, error);
}

std::u16string SimulatorHarness::installServer(const std::filesystem::path& folder, simulator::ServerFolderOptions options)
{
    // The options are a copy, so a port set by the caller is replaced here and the caller's object
    // stays unchanged.
    options.port = freePort();
    simulator::installServerFolder(folder, simulatorBinary(), options);
    const std::filesystem::path executable = folder / "CondorDedicated.exe";
    if (simulatorBinary().empty()) {
        // The fake only needs the file to exist.
        std::ofstream(executable) << "simulated";
    }
    // processesOf compares whole path texts, so links and dot segments are resolved here rather
    // than left to make two spellings of one file differ.
    return pathText(std::filesystem::weakly_canonical(executable));
}

std::u16string pathText(const std::filesystem::path& path)
{
    // u8string gives UTF-8 on every platform, whereas string() would use the native narrow
    // encoding and could lose characters. Its char8_t elements need the cast to be viewed as char.
    const std::u8string text = path.u8string();
    return platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::filesystem::path pathOf(const std::u16string& text)
{
    const std::string utf8 = platform::toUtf8(text);
    // The char8_t string tells the path constructor that the bytes are UTF-8; a plain std::string
    // would be read in the native narrow encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool SimulatorHarness::pollInRealTime(const std::function<bool()>& condition, int timeoutMs)
{
    // Only the sleeps are counted, so a slow condition stretches the real wait. A time-out of 0
    // still checks once, and 5000 allows 501 checks.
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<platform::ProcessEntry> SimulatorHarness::processesOf(const std::u16string& executable)
{
    std::vector<platform::ProcessEntry> matching;
    // Both sides lower-cased, as the supervisor's inventory compares them.
    const std::u16string wanted = platform::lowerAscii(executable);
    for (platform::ProcessEntry& process : windows().processSnapshot()) {
        if (platform::lowerAscii(process.executablePath) == wanted) {
            matching.push_back(std::move(process));
        }
    }
    return matching;
}

ProcessId SimulatorHarness::startServer(const std::u16string& executable, platform::ShowMode showMode)
{
    // Servers already running from the same executable are noted before the launch, so that the
    // wait below can't return one of them as the new process.
    std::vector<ProcessId> before;
    for (const platform::ProcessEntry& process : processesOf(executable)) {
        before.push_back(process.processId);
    }
    if (!windows().openFile(executable, u"", pathText(pathOf(executable).parent_path()), showMode)) {
        return 0;
    }
    // As the supervisor does: the window is complete and its status box has a line.
    ProcessId found = 0;
    // The result of the wait is not needed: after a time-out found is still 0, which is what the
    // caller gets.
    waitUntil([&] {
        for (const platform::ProcessEntry& process : processesOf(executable)) {
            if (std::find(before.begin(), before.end(), process.processId) != before.end()) {
                continue;
            }
            // Looked up again on every poll, since controls may appear one after another and an
            // earlier, incomplete set of handles would stay incomplete.
            const ServerWindowHandles window = findServerWindow(process.processId);
            if (window.complete() && windows().listBoxCount(window.status) > 0) {
                found = process.processId;
            }
        }
        return found != 0;
    });
    return found;
}

// Windows are asked for by thread, so the process's thread ids come from the snapshot first. An id
// that is not in the snapshot gives an empty list.
std::vector<WindowHandle> SimulatorHarness::topLevelWindowsOf(ProcessId process)
{
    std::vector<WindowHandle> found;
    for (const platform::ProcessEntry& entry : windows().processSnapshot()) {
        if (entry.processId != process) {
            continue;
        }
        for (const platform::ThreadId thread : entry.threadIds) {
            const std::vector<WindowHandle> ofThread = windows().threadWindows(thread);
            found.insert(found.end(), ofThread.begin(), ofThread.end());
        }
    }
    return found;
}

ServerWindowHandles SimulatorHarness::findServerWindow(ProcessId process)
{
    platform::WindowSystem& w = windows();
    ServerWindowHandles handles;
    for (const WindowHandle window : topLevelWindowsOf(process)) {
        if (w.className(window) != u"TDedicatedForm" || !w.windowText(window).starts_with(u"Condor dedicated server version")) {
            continue;
        }
        handles.main = window;
        const platform::Rect frame = w.windowRect(window);
        for (const WindowHandle control : w.childWindows(window)) {
            const std::u16string kind = w.className(control);
            const platform::Rect rect = w.windowRect(control);
            // Positions are taken relative to the main window, so the areas below hold wherever it
            // stands. With the main window at 300, 200, a list box at 850, 320 becomes 550, 120
            // and is taken as the status box.
            const int left = rect.left - frame.left;
            const int top = rect.top - frame.top;
            const auto inArea = [&](int l, int t, int r, int b) { return left >= l && left <= r && top >= t && top <= b; };
            // The list boxes share one class and are told apart by position alone; the areas don't
            // overlap. The checks for 0 keep the first match of each kind.
            if (kind == u"TspSkinMemo" && handles.output == 0) {
                handles.output = control;
            } else if (kind == u"TspSkinEdit" && handles.input == 0) {
                handles.input = control;
            } else if (kind == u"TspListBox" && inArea(0, 0, 100, 120) && handles.flightPlans == 0) {
                handles.flightPlans = control;
            } else if (kind == u"TspListBox" && inArea(500, 100, 600, 150) && handles.status == 0) {
                handles.status = control;
            } else if (kind == u"TspListBox" && inArea(500, 200, 600, 250) && handles.pilots == 0) {
                handles.pilots = control;
            }
        }
        // Only the first matching main window is read. Controls it lacks stay 0, which complete()
        // reports as false.
        break;
    }
    return handles;
}

WindowHandle SimulatorHarness::findDialog(ProcessId process, const std::u16string& title)
{
    platform::WindowSystem& w = windows();
    for (const WindowHandle window : topLevelWindowsOf(process)) {
        // The title is matched as a prefix, and a form without child windows is passed over, so a
        // caller that polls gets a dialog only once it has controls.
        if (w.className(window) == u"TspMessageForm" && w.windowText(window).starts_with(title) &&
            !w.childWindows(window).empty()) {
            return window;
        }
    }
    return 0;
}

// Accepts CR, LF and CRLF as line ends and keeps empty lines in the middle: "a\r\n\r\nb" gives
// "a", "" and "b".
std::vector<std::u16string> linesOf(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == u'\r' || text[at] == u'\n') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CRLF pair, which would otherwise add an empty line after each
            // real one.
            if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
                ++at;
            }
        } else {
            line += text[at];
        }
    }
    // Text after the last line end still counts as a line, while a closing line end adds none:
    // "a\r\n" gives just "a".
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The whole line must match, including case and spaces; part of a line is not enough.
bool containsLine(platform::WindowSystem& windows, WindowHandle memo, const std::u16string& line)
{
    const std::vector<std::u16string> lines = linesOf(windows.windowText(memo, 65535));
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// An empty prefix matches as soon as the list box has one item; an empty list box gives false.
bool anyItemStartsWith(platform::WindowSystem& windows, WindowHandle listBox, const std::u16string& prefix)
{
    for (const std::u16string& item : windows.listBoxItems(listBox)) {
        if (item.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace testing_support
