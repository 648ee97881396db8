/*
 * Drives a platform::WindowSystem against a dedicated server window that a SimulatorHarness
 * starts, and records what it finds in ScenarioChecks. Most scenarios build a RunningServer, which
 * installs and starts a server in its own folder and keeps the window handles; they leave at once
 * if it did not start, and its destructor ends the processes. Posted clicks, keys and commands are
 * handled later by the server, so a scenario waits for a visible effect before it reads anything
 * that depends on it. The result of a check often serves as a guard for the steps after it. Two
 * tables at the end pair names with the scenario functions and are the way out of the unnamed
 * namespace.
 */
#include "WindowSeamScenarios.h"

#include "platform/WindowHandles.h"

#include <algorithm>
#include <filesystem>

namespace testing_support {

using platform::ProcessId;
using platform::WindowHandle;

namespace {

// A server started for one scenario in a throwaway folder, ended with the object.
class RunningServer
{
public:
    // Installs into a subfolder of the temporary folder, starts the program and looks up its
    // windows. A failed start is recorded as a failed check and does not throw, so the caller has
    // to ask started() before using the handles.
    RunningServer(SimulatorHarness& harness, ScenarioChecks& checks, simulator::ServerFolderOptions options,
                  const char* folderName = "Server1")
        : fHarness(harness)
    {
        // The member bodies rely on this order: the executable's path comes from the installation,
        // the process from the path, and the window handles from the process.
        executable = harness.installServer(fFolder.path() / folderName, std::move(options));
        process = harness.startServer(executable);
        // Without a process there is nothing to search, so window keeps its default handles.
        if (checks.expect(process != 0, "the server window appears")) {
            window = harness.findServerWindow(process);
        }
    }
    // Ends processes by folder and not by the stored id, so a program that was launched but gave
    // no window, leaving process at 0, is covered too. The body runs before the members are
    // destroyed, so fFolder's path still holds here.
    ~RunningServer() { fHarness.endProcessesBelow(fFolder.path()); }
    // A copy would end the same server a second time, and while the first object still uses it.
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    // False after a start that gave no window. Scenarios test it first and return, since the
    // failure is already recorded by the constructor.
    bool started() const { return process != 0; }
    const std::filesystem::path& folder() const { return fFolder.path(); }

    // Clicks a point in the main window measured from its right and bottom edges: in a frame of
    // 800 by 600 it is (700, 544). The same click starts an idle server and asks to stop a running
    // one, so the caller must know which state the server is in. It returns before the server has
    // handled the click.
    void pressStartStop()
    {
        const platform::Rect rect = windows().windowRect(window.main);
        // Move, press and release are posted in the order a real click gives them.
        for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                                   platform::MouseMessage::LeftButtonUp}) {
            windows().postMouse(window.main, message, rect.width() - 100, rect.height() - 56);
        }
    }

    // Replaces whatever the input box holds and then posts Enter to it. The text has to be in
    // place first, because Enter is what submits it. Callers wait for the resulting output line,
    // as the key is only posted here.
    void type(const std::u16string& text)
    {
        windows().setWindowText(window.input, text);
        windows().postKeyDownEnter(window.input);
    }

    // Polls the output box until the line is there and returns false if the wait gives up. The
    // whole box is looked at, not just what was added since the call, so a line from an earlier
    // step of the same scenario would also satisfy it.
    bool outputShows(const std::u16string& line)
    {
        return fHarness.waitUntil([&] { return containsLine(windows(), window.output, line); });
    }

    // Matches only the start of a status line, because the rest can change from one look to the
    // next: "Stop join in:" is followed by a countdown.
    bool statusShows(const std::u16string& prefix)
    {
        return fHarness.waitUntil([&] { return anyItemStartsWith(windows(), window.status, prefix); });
    }

    // Returns the handle of the "Confirm" box, or 0 if none turned up in time. Callers have to
    // test for 0 before they post to it.
    WindowHandle waitForConfirm()
    {
        WindowHandle confirm = 0;
        // The lambda stores what each look finds in the local variable, so the last look's handle
        // survives the wait and the wait's own result is not needed.
        fHarness.waitUntil([&] { return (confirm = fHarness.findDialog(process, u"Confirm")) != 0; });
        return confirm;
    }

    platform::WindowSystem& windows() { return fHarness.windows(); }

    // Path of the installed program as installServer returned it; processesOf takes it to find
    // this server among others.
    std::u16string executable;
    // Stays 0 if the server did not start.
    ProcessId process = 0;
    // Looked up once at the start and not refreshed. Scenarios keep using these handles after the
    // server has ended, to see how handles of vanished windows read.
    ServerWindowHandles window;

private:
    // Gives each server a folder of its own, which is what lets the destructor end this server's
    // processes without touching others.
    TemporaryFolder fFolder;
    // Held by reference, so the harness has to outlive this object, whose destructor still calls
    // it.
    SimulatorHarness& fHarness;
};

// Common settings of the contract scenarios that use RunningServer. The end-to-end scenarios don't
// use them: one sets a time scale of 600, the others keep the defaults.
simulator::ServerFolderOptions contractOptions()
{
    simulator::ServerFolderOptions options;
    options.timeScale = 60;
    return options;
}

// --- the contract ---

void snapshotNamesTheServerByItsFullPathWithItsThreads(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    // The folder is new for this scenario, so one start must give exactly one process with this
    // path.
    const std::vector<platform::ProcessEntry> processes = harness.processesOf(server.executable);
    // The return also protects the access to processes[0] below.
    if (!checks.expectEqual(processes.size(), 1, "processes of the executable")) {
        return;
    }
    checks.expectEqual(processes[0].processId, server.process, "process id");
    // exeFile carries no folder, unlike the path by which the process was looked up.
    checks.expectEqual(processes[0].exeFile, u"CondorDedicated.exe", "bare file name");
    checks.expect(!processes[0].threadIds.empty(), "the process has threads");
}

// The supervisor looks for its servers by their file name, without reading every process whole.
void processesOfAFileNameAreListedAsASnapshotListsThem(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    // Taken while the server is idle, to be compared field by field with the look by name below.
    const std::vector<platform::ProcessEntry> snapshot = harness.processesOf(server.executable);
    // Picks this server's entry out of a list that may hold other processes of the same name. If
    // it is missing, a default entry comes back, whose process id of 0 the checks below read as
    // "not listed".
    const auto ofServer = [&server](const std::vector<platform::ProcessEntry>& processes) {
        const auto found = std::find_if(processes.begin(), processes.end(), [&server](const platform::ProcessEntry& p) {
            return p.processId == server.process;
        });
        return found != processes.end() ? *found : platform::ProcessEntry();
    };
    // Two names are asked for at once, one that is not this server's and one in odd capitals. The
    // server must be found by the second, so the comparison ignores case and one name without a
    // match does not spoil the look.
    const platform::ProcessEntry named = ofServer(windows.processesNamed({u"other.exe", u"condorDEDICATED.exe"}));
    if (!checks.expectEqual(named.processId, server.process, "the server is listed under its file name in any case")) {
        return;
    }
    const platform::ProcessEntry listed = ofServer(snapshot);
    checks.expectEqual(named.exeFile, listed.exeFile, "file name as the snapshot gives it");
    checks.expectEqual(named.executablePath, listed.executablePath, "path as the snapshot gives it");
    // Compared as whole lists, so the order of the threads has to agree as well as their ids.
    checks.expect(named.threadIds == listed.threadIds, "threads as the snapshot gives them");
    checks.expectEqual(named.startTime, listed.startTime, "start time as the snapshot gives it");
    // The name without ".exe" must not match, neither as a prefix nor with the extension filled
    // in.
    checks.expectEqual(ofServer(windows.processesNamed({u"CondorDedicated"})).processId, 0,
                       "a name is the whole file name");
    checks.expect(windows.processesNamed({}).empty(), "no names, no processes");
    harness.crash(server.process);
    // Asked again and again, because the entry need not be gone at the moment crash returns.
    checks.expect(harness.waitUntil([&] {
                      return ofServer(windows.processesNamed({u"CondorDedicated.exe"})).processId == 0;
                  }),
                  "an ended server is no longer listed");
}

// A wait looks at its own server alone: its threads without a snapshot of every process.
void oneProcessIsLookedAtByItsThreads(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const std::vector<platform::ThreadId> threads = windows.processThreads(server.process);
    // True if the main window is among the windows of this thread. The scenario asks it of the
    // threads in turn, since it does not matter which of them owns the window.
    const auto showsMain = [&windows, &server](platform::ThreadId thread) {
        const std::vector<WindowHandle> shown = windows.threadWindows(thread);
        return std::find(shown.begin(), shown.end(), server.window.main) != shown.end();
    };
    checks.expect(std::any_of(threads.begin(), threads.end(), showsMain),
                  "the main window is on one of the process's threads");
    checks.expect(windows.processThreads(0).empty(), "process 0 has no threads");
    // The same id is asked about once more after the crash, so an id that no longer names a
    // process has to give an empty list and not the old threads.
    harness.crash(server.process);
    checks.expect(harness.waitUntil([&] { return windows.processThreads(server.process).empty(); }),
                  "an ended process has no threads");
}

// The servers found once are looked at again by their id and start time alone, so that an id given to a
// new process after the old one ended is not taken for it.
void knownProcessesAreLookedAtAgainByIdAndStartTime(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const std::vector<platform::ProcessEntry> named = windows.processesNamed({u"CondorDedicated.exe"});
    const auto found = std::find_if(named.begin(), named.end(), [&server](const platform::ProcessEntry& process) {
        return process.processId == server.process;
    });
    // Guards the uses of found below, which would otherwise go through the end iterator.
    if (!checks.expect(found != named.end(), "the server is found by its name")) {
        return;
    }
    // The start time is half of the identity asked for below, so a backend that left it at 0 could
    // not tell two processes with the same id apart.
    checks.expect(found->startTime != 0, "the system tells when the server started");
    // Only the id and the start time are filled in. The file name, path and threads checked below
    // therefore have to be read by the call itself; they cannot be echoed from the request.
    platform::ProcessEntry asked;
    asked.processId = found->processId;
    asked.startTime = found->startTime;
    const std::vector<platform::ProcessEntry> again = windows.processesStillRunning({asked});
    if (checks.expectEqual(again.size(), 1, "the known server still runs")) {
        checks.expectEqual(again[0].processId, found->processId, "id");
        checks.expectEqual(again[0].startTime, found->startTime, "start time as the look by name gives it");
        checks.expectEqual(again[0].exeFile, found->exeFile, "file name as the look by name gives it");
        checks.expectEqual(again[0].executablePath, found->executablePath, "path as the look by name gives it");
        checks.expect(again[0].threadIds == found->threadIds, "threads as the look by name gives them");
    }
    // Stands for a reused id: the id is that of the running server, but the start time is one unit
    // later, so the running process must not be returned for it.
    platform::ProcessEntry startedLater = asked;
    startedLater.startTime = asked.startTime + 1;
    // A default entry has id 0 and must be skipped instead of matching something.
    platform::ProcessEntry none;
    checks.expect(windows.processesStillRunning({startedLater, none}).empty(),
                  "another start time is another process, and id 0 is none");
    checks.expect(windows.processesStillRunning({}).empty(), "nothing asked, nothing found");
    harness.crash(server.process);
    // Uses the same request that found the server above, so the only thing that has changed is
    // that the process has ended.
    checks.expect(harness.waitUntil([&] { return windows.processesStillRunning({asked}).empty(); }),
                  "an ended server no longer runs");
}

// What the inventory reads of each window, in one go where the backend can.
void aWindowReadWholeGivesWhatItsPartsGive(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    // One window with controls inside it and one list box, so that the comparison covers both a
    // tree with descendants and a single control.
    for (const WindowHandle window : {server.window.main, server.window.status}) {
        const std::string which = " of handle " + std::to_string(window);
        const platform::WindowTree tree = windows.describeWindowTree(window);
        // Built from the separate calls in the order of the description's fields: handle, control
        // id, class, rectangle. The single reading has to equal it in full.
        const platform::WindowDescription own{window, windows.controlId(window), windows.className(window),
                                              windows.windowRect(window)};
        checks.expect(tree.window == own, "own description" + which);
        checks.expect(tree.text == windows.windowText(window), "text" + which);
        checks.expect(tree.descendants == windows.describeChildWindows(window), "descendants" + which);
    }
    // The comparisons above would also hold if both ways read nothing, so the title is checked
    // against a known text.
    checks.expect(windows.describeWindowTree(server.window.main).text.starts_with(u"Condor dedicated server version "),
                  "the title");
    // Three ways for a handle to name no window: zero, one built from the running server's process
    // id, and one built from a number that is not the server's process id.
    for (const WindowHandle window : {WindowHandle{0}, platform::makeWindowHandle(server.process, 1000),
                                      platform::makeWindowHandle(4'000'000, 5)}) {
        // Equality with a default tree covers the description, the text and the descendants in one
        // check.
        checks.expect(windows.describeWindowTree(window) == platform::WindowTree(),
                      "a handle that names no window reads empty: " + std::to_string(window));
    }
}

void mainWindowHasTheControlsWhereTheWindowMapLooks(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    // The scenarios that read the list boxes and the output box depend on these handles, so this
    // check shows first whether the lookup itself works.
    checks.expect(server.window.complete(), "all six windows found by class, title and position");
    const platform::Rect frame = windows.windowRect(server.window.main);
    // A changed frame size moves the point that pressStartStop clicks, as it is measured from the
    // far edges.
    checks.expectEqual(frame.width(), 800, "main window width");
    checks.expectEqual(frame.height(), 600, "main window height");
    // Only the start is compared, because the version follows it.
    checks.expect(windows.windowText(server.window.main).starts_with(u"Condor dedicated server version "), "title");
    // The memo and the input box sit inside a panel: descendants, not direct children.
    const std::vector<WindowHandle> controls = windows.childWindows(server.window.main);
    // childWindows has to go deeper than one level for this to hold.
    checks.expect(std::find(controls.begin(), controls.end(), server.window.output) != controls.end(),
                  "the memo is a descendant of the main window");
    checks.expect(windows.controlId(server.window.status) != 0, "the status box has a control id");
}

void listBoxesGiveCountLengthAndItems(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const WindowHandle plans = server.window.flightPlans;
    // The indexes below assume exactly three plans, 0 to 2 being valid and 3 the first one past
    // the end.
    if (!checks.expectEqual(windows.listBoxCount(plans), 3, "flight plan count")) {
        return;
    }
    checks.expectEqual(windows.listBoxItem(plans, 0), u"Sample1.fpl", "first item, unmarked before a task is loaded");
    // The length counts characters without a terminator: "Sample1" has 7 and ".fpl" has 4, which
    // makes 11.
    checks.expectEqual(windows.listBoxItemLength(plans, 0), 11, "first item's length");
    checks.expectEqual(windows.listBoxItem(plans, 2), u"Sample3.fpl", "last item");
    // A missing item gives the error value as its length but an empty string as its text, so only
    // the length tells a missing item from an empty one.
    checks.expectEqual(windows.listBoxItemLength(plans, 3), platform::kListBoxError, "length past the end");
    checks.expectEqual(windows.listBoxItemLength(plans, -1), platform::kListBoxError, "length before the start");
    checks.expectEqual(windows.listBoxItem(plans, 3), u"", "item past the end");
    checks.expectEqual(windows.listBoxItems(server.window.status), std::vector<std::u16string>{u"Server not running"},
                       "status lines");
    // Must agree with the item-by-item reading above, and give a count of 0 for a handle of no
    // window.
    const platform::ListBoxContents contents = windows.listBoxContents(plans);
    checks.expectEqual(contents.count, 3, "flight plan count read in one go");
    checks.expect(contents.items == std::vector<std::u16string>{u"Sample1.fpl", u"Sample2.fpl", u"Sample3.fpl"},
                  "flight plans read in one go, as item by item");
    checks.expectEqual(windows.listBoxContents(0).count, 0, "the contents of no window");
}

void outputTextIsReadWholeUpToTheMessageLimit(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    // 70000 characters are more than the 65535 asked for below, so the same text serves both for a
    // whole reading and for one that is cut.
    harness.injectOutput(server.process, std::u16string(70000, u'x'));
    // Waits for the text to arrive but lets a longer one pass; the exact length is checked on the
    // next line, where a surplus such as an added line end would show.
    harness.waitUntil([&] { return windows.windowTextLength(server.window.output) >= 70000; });
    checks.expectEqual(windows.windowTextLength(server.window.output), 70000, "text length");
    checks.expectEqual(windows.windowText(server.window.output).size(), 70000, "whole text");
    // The limit is the size of the buffer including its terminator: 65535 leaves room for 65534
    // characters, and a buffer of one has room for none.
    checks.expectEqual(windows.windowText(server.window.output, 65535).size(), 65534, "text cut at the limit");
    checks.expectEqual(windows.windowText(server.window.output, 1), u"", "text into a buffer of one");
}

// The box's text split at its line ends, as an edit box numbers its lines.
std::vector<std::u16string> splitAtLineEnds(const std::u16string& text)
{
    // Starts with one empty line, so the result is never empty: "" gives one line, and
    // "a\r\nb\r\n" gives "a", "b" and a last empty line.
    std::vector<std::u16string> lines(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only the pair counts as a line end; a lone "\r" or "\n" stays in its line. The bound is
        // tested before the next character is read, so a text that ends in "\r" is not read past
        // its end.
        if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
            lines.emplace_back();
            // Steps over the "\n"; the loop's own increment steps over the "\r".
            ++at;
        } else {
            lines.back() += text[at];
        }
    }
    return lines;
}

void outputBoxGivesItsLinesByNumber(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const WindowHandle output = server.window.output;
    // Holds a backslash, letters outside ASCII and a character that takes two char16_t units, so a
    // reading that mangles any of them fails the comparison of the last three lines.
    harness.injectOutput(server.process, u"Tom: a\\b \u00e4\u00f6 \U0001F6E9");
    // An empty line between two others must keep its number and not be dropped.
    harness.injectOutput(server.process, u"");
    harness.injectOutput(server.process, u"Tom landed.");
    // The line injected last is awaited, so that the earlier two are in the box as well before the
    // text is read and counted.
    checks.expect(server.outputShows(u"Tom landed."), "the last line");
    const std::vector<std::u16string> lines = splitAtLineEnds(windows.windowText(output));
    const int count = windows.editLineCount(output);
    // At least three lines are needed below: with fewer, count - 3 would be negative and
    // lines.end() - 3 would point before the first line.
    if (!checks.expectEqual(count, static_cast<int>(lines.size()), "line count") || count < 3) {
        return;
    }
    // Lines are numbered from 0, so the last one is count - 1 and count itself is the first number
    // the box lacks.
    checks.expectEqual(windows.editLine(output, count - 1), u"Tom landed.", "the last line by number");
    checks.expectEqual(windows.editLine(output, count - 2), u"", "an empty line");
    checks.expectEqual(windows.editLine(output, count), u"", "a line the box lacks");
    const std::optional<platform::EditLines> tail = windows.editLines(output, count - 3);
    if (checks.expect(tail.has_value(), "the last three lines in one go")) {
        checks.expectEqual(tail->count, count, "line count of the reading");
        checks.expectEqual(tail->lines, std::vector<std::u16string>(lines.end() - 3, lines.end()), "the lines");
    }
    // Starting exactly at the count is a valid question with an empty answer, while starting one
    // further gives no value. A caller that remembers how many lines it has read can thus tell
    // "nothing new" from "the box now has fewer lines".
    const std::optional<platform::EditLines> none = windows.editLines(output, count);
    checks.expect(none.has_value() && none->lines.empty(), "no lines from the count on");
    checks.expect(!windows.editLines(output, count + 1).has_value(), "lines beyond the count");
    checks.expectEqual(windows.editLineCount(0), 0, "line count of no window");
    checks.expect(!windows.editLines(0, 0).has_value(), "lines of no window");
}

void typedChatAppearsAsAChatLineAndEmptiesTheInputBox(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    // The letters outside ASCII have to survive both the way into the input box and the way out of
    // the output box.
    server.type(u"Welcome, pilots \u00e4\u00f6\u00fc");
    checks.expect(server.outputShows(u"Server: Welcome, pilots \u00e4\u00f6\u00fc"), "the chat line");
    // Read only after the chat line has shown up, which proves that the server has handled the
    // Enter; before that the box could still hold the text.
    checks.expectEqual(harness.windows().windowText(server.window.input), u"", "the input box afterwards");
}

void startButtonLoadsATaskAndStopAsksForConfirmation(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    server.pressStartStop();
    // The second press must not come before the task is loaded, since the same click means start
    // or stop depending on the state.
    checks.expect(server.statusShows(u"Stop join in:"), "the join countdown");
    checks.expect(server.outputShows(u"Dedicated server started"), "the start line");

    server.pressStartStop();
    const WindowHandle confirm = server.waitForConfirm();
    if (!checks.expect(confirm != 0, "the Confirm box appears")) {
        return;
    }
    // Ties the box to this server's main window and not just to a matching title.
    checks.expectEqual(windows.owner(confirm), server.window.main, "the box's owner");
    checks.expectEqual(windows.className(confirm), u"TspMessageForm", "the box's class");
    // Enter is posted to the box itself and accepts the stop, as the stop line below shows.
    windows.postKeyDownEnter(confirm);
    checks.expect(harness.waitUntil([&] { return !windows.isWindow(confirm); }), "Enter closes the box");
    checks.expect(server.outputShows(u"Dedicated server stopped"), "the stop line");
    // Read once without waiting, so it relies on the status having changed by the time the stop
    // line is visible.
    checks.expectEqual(windows.listBoxItems(server.window.status), std::vector<std::u16string>{u"Server not running"},
                       "status lines after stopping");
}

void confirmBoxButtonsAnswerWhenClicked(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    // Finds a control of the box by its text and clicks it near its upper left corner, in the
    // control's own coordinates. It returns whether such a control was found; whether the click
    // had an effect has to be awaited by the caller.
    const auto clickButton = [&](WindowHandle confirm, const std::u16string& text) {
        for (const WindowHandle control : windows.childWindows(confirm)) {
            if (windows.windowText(control) == text) {
                for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                                           platform::MouseMessage::LeftButtonUp}) {
                    windows.postMouse(control, message, 5, 5);
                }
                return true;
            }
        }
        return false;
    };
    server.pressStartStop();
    if (!checks.expect(server.statusShows(u"Stop join in:"), "the join countdown")) {
        return;
    }
    server.pressStartStop();
    WindowHandle confirm = server.waitForConfirm();
    // The test for 0 comes first, so no button is looked for in a box that never appeared.
    if (!checks.expect(confirm != 0 && clickButton(confirm, u"No"), "the Confirm box has a No button")) {
        return;
    }
    // The first box has to be gone before the next press, or waitForConfirm could return the old
    // one.
    checks.expect(harness.waitUntil([&] { return !windows.isWindow(confirm); }), "No closes the box");
    // Shows that No left the task alone: the join countdown is still in the status box.
    checks.expect(server.statusShows(u"Stop join in:"), "the task runs on after No");

    server.pressStartStop();
    // A new box with a handle of its own, so the variable is filled again before Yes is clicked.
    confirm = server.waitForConfirm();
    if (!checks.expect(confirm != 0 && clickButton(confirm, u"Yes"), "the Confirm box has a Yes button")) {
        return;
    }
    checks.expect(server.outputShows(u"Dedicated server stopped"), "Yes stops the task");
}

void faultsStopWithoutConfirmAndWindowThatStaysAfterConfirmedClose(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    server.pressStartStop();
    if (!checks.expect(server.statusShows(u"Stop join in:"), "the join countdown")) {
        return;
    }
    // Switched on only after the task is loaded, so that the start above runs as usual and the
    // next press meets the fault.
    harness.switchOn(server.process, SimulatorHarness::Fault::StopWithoutConfirm);
    server.pressStartStop();
    // A "Confirm" box would keep the input box from taking the line typed after the click.
    server.type(u"after the stop");
    checks.expect(server.outputShows(u"Server: after the stop"), "no Confirm box keeps the input box");
    // A single look is enough here: the chat line was typed after the click and has already
    // appeared, so the click has been dealt with and a box would be open by now.
    checks.expectEqual(harness.findDialog(server.process, u"Confirm"), 0, "no Confirm box for the stop");

    harness.switchOn(server.process, SimulatorHarness::Fault::StayOpenAfterConfirm);
    // In the scenario for an idle server this command ends the program with no box to answer, so
    // waiting for a box here counts on a task still being loaded.
    windows.postSystemCommand(server.window.main, platform::SystemCommand::Close);
    const WindowHandle confirm = server.waitForConfirm();
    if (!checks.expect(confirm != 0, "the Confirm box of the close appears")) {
        return;
    }
    windows.postKeyDownEnter(confirm);
    // The stop line and the closed box are awaited before the next two checks. Right after the
    // Enter the window would still exist in any case, and its staying would prove nothing.
    checks.expect(server.outputShows(u"Dedicated server stopped"), "the task stops");
    checks.expect(harness.waitUntil([&] { return !windows.isWindow(confirm); }), "the box closes");
    checks.expect(windows.isWindow(server.window.main), "the window stays");
    // A window that stays is not enough; the process behind it must also still be listed.
    checks.expect(!harness.processesOf(server.executable).empty(), "the process runs on");
}

void hideShowAndBringToFront(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const WindowHandle main = server.window.main;
    // showWindow returns whether the window was visible before the call, not whether the call
    // worked: true when hiding a visible window, false when showing a hidden one.
    checks.expect(windows.showWindow(main, platform::ShowMode::Hide), "hiding a visible window");
    checks.expect(!windows.isWindowVisible(main), "hidden");
    checks.expect(!windows.showWindow(main, platform::ShowMode::Show), "showing a hidden window");
    windows.showWindow(main, platform::ShowMode::Minimize);
    checks.expect(windows.isMinimized(main), "minimised");
    // Bringing a minimised window to the front has to restore it too, which the next check
    // confirms.
    checks.expect(windows.bringWindowToFront(main), "brought to front");
    checks.expect(!windows.isMinimized(main), "restored by bringing to front");
    checks.expectEqual(windows.foregroundWindow(), main, "foreground window");
    // Hiding the window that is in front must also give up the foreground.
    windows.showWindow(main, platform::ShowMode::Hide);
    checks.expect(windows.foregroundWindow() != main, "a hidden window is not in front");
}

void serverStartedMinimizedShowsMinimized(SimulatorHarness& harness, ScenarioChecks& checks)
{
    // Manages its folder and process by hand, because RunningServer offers no way to pass a show
    // mode to the start.
    TemporaryFolder folder;
    const std::u16string executable = harness.installServer(folder.path() / "Server2", simulator::ServerFolderOptions());
    const ProcessId process = harness.startServer(executable, platform::ShowMode::ShowMinimizedNoActivate);
    if (checks.expect(process != 0, "the server window appears")) {
        platform::WindowSystem& windows = harness.windows();
        const WindowHandle main = harness.findServerWindow(process).main;
        checks.expect(windows.isMinimized(main), "started minimised");
        // Sent and not posted, so the check that follows reads the new state without a wait.
        windows.sendSystemCommand(main, platform::SystemCommand::Restore);
        checks.expect(!windows.isMinimized(main), "restored by the restore command");
    }
    // Has to be reached on every path, as no object does it here; that is why a failed start skips
    // the block above and does not return. It also has to run before the folder object is
    // destroyed.
    harness.endProcessesBelow(folder.path());
}

void ownerWindowMinimisesAndRestoresTheServerWindow(SimulatorHarness& harness, ScenarioChecks& checks)
{
    simulator::ServerFolderOptions options = contractOptions();
    // The only difference from the other contract scenarios: the main window gets an owner window,
    // whose state it follows.
    options.ownerWindow = true;
    RunningServer server(harness, checks, options);
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const WindowHandle main = server.window.main;
    const WindowHandle owner = windows.owner(main);
    if (!checks.expect(owner != 0, "the server window has an owner")) {
        return;
    }
    checks.expectEqual(windows.className(owner), u"TApplication", "the owner's class");
    // The lookup by class, title and position must not be misled by the additional top-level
    // window.
    checks.expect(server.window.complete(), "the server window is still found");
    // Aimed at the owner, not at the main window. The effect on the main window is that it becomes
    // invisible, not that it is minimised.
    windows.showWindow(owner, platform::ShowMode::Minimize);
    // Both conditions are tested in the same look, since the owner may be minimised a little
    // before the main window disappears.
    checks.expect(harness.waitUntil([&] { return windows.isMinimized(owner) && !windows.isWindowVisible(main); }),
                  "minimising the owner hides the server window");
    windows.sendSystemCommand(owner, platform::SystemCommand::Restore);
    checks.expect(harness.waitUntil([&] { return !windows.isMinimized(owner) && windows.isWindowVisible(main); }),
                  "restoring the owner shows the server window again");
}

void closeCommandEndsAnIdleServerAndItsWindowsReadEmpty(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const ServerWindowHandles& window = server.window;
    // If posting fails, the wait for the end is not even begun. No task is loaded, so the server
    // closes without a "Confirm" box.
    if (!checks.expect(windows.postSystemCommand(window.main, platform::SystemCommand::Close), "posting close") ||
        !checks.expect(harness.waitUntil([&] { return harness.processesOf(server.executable).empty(); }),
                       "the process ends")) {
        return;
    }
    // From here on the handles name windows that no longer exist. Readings must give empty values
    // and actions must report failure; nothing is awaited, since the process is already known to
    // have ended.
    checks.expect(!windows.isWindow(window.main), "the main window is gone");
    checks.expectEqual(windows.windowText(window.output), u"", "text of a vanished memo");
    checks.expectEqual(windows.className(window.main), u"", "class of a vanished window");
    checks.expectEqual(windows.windowRect(window.main), platform::Rect(), "rectangle of a vanished window");
    checks.expectEqual(windows.listBoxCount(window.status), 0, "count of a vanished list box");
    checks.expect(windows.childWindows(window.main).empty(), "children of a vanished window");
    // Posting returns false for a window that is gone, so a caller can notice it without asking
    // isWindow first.
    checks.expect(!windows.postKeyDownEnter(window.input), "posting to a vanished window");
    checks.expect(!windows.setWindowText(window.input, u"lost"), "setting the text of a vanished window");
}

void handlesThatNameNoWindowReadEmpty(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    // Zero, a handle built from the running server's process id, and one built from a number that
    // is not the server's process id; the calls below must treat them alike.
    for (const WindowHandle window : {WindowHandle{0}, platform::makeWindowHandle(server.process, 1000),
                                      platform::makeWindowHandle(4'000'000, 5)}) {
        const std::string which = " of handle " + std::to_string(window);
        checks.expect(!windows.isWindow(window), "no window" + which);
        checks.expectEqual(windows.windowTextLength(window), 0, "text length" + which);
        checks.expectEqual(windows.controlId(window), 0, "control id" + which);
        checks.expectEqual(windows.owner(window), 0, "owner" + which);
        // The error value and not 0, since 0 would be the length of an existing empty item.
        checks.expectEqual(windows.listBoxItemLength(window, 0), platform::kListBoxError, "item length" + which);
        checks.expect(!windows.postMouse(window, platform::MouseMessage::Move, 1, 1), "posting" + which);
    }
    checks.expect(windows.threadWindows(0).empty(), "windows of thread 0");
}

void hungServerStaysListedWithItsTextsUnreadable(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const ServerWindowHandles& window = server.window;
    // Rectangle, controls and the whole tree are read while the server still answers, to be
    // compared with what can be read once it hangs.
    const platform::Rect frame = windows.windowRect(window.main);
    const std::vector<platform::WindowDescription> controls = windows.describeChildWindows(window.main);
    const platform::WindowTree whole = windows.describeWindowTree(window.main);
    harness.hang(server.process);

    // Texts, list boxes and sent commands need an answer from the server, so they come back empty
    // or as failures. The checks from the process list on cover what can be read without its help.
    checks.expectEqual(windows.windowText(window.main), u"", "title of a hung window");
    checks.expectEqual(windows.listBoxCount(window.flightPlans), 0, "count of a hung list box");
    checks.expectEqual(windows.listBoxItemLength(window.status, 0), platform::kListBoxError, "item of a hung list box");
    checks.expect(!windows.sendSystemCommand(window.main, platform::SystemCommand::Restore), "sending to a hung window");
    checks.expect(!harness.processesOf(server.executable).empty(), "the hung process still runs");
    checks.expect(!windows.processThreads(server.process).empty(), "the hung process has its threads");
    // The window has to stay in the list, or a hung server would look like one that has ended.
    const std::vector<WindowHandle> listed = harness.topLevelWindowsOf(server.process);
    checks.expect(std::find(listed.begin(), listed.end(), window.main) != listed.end(), "the main window is listed");
    checks.expect(windows.isWindow(window.main), "the main window exists");
    checks.expectEqual(windows.className(window.main), u"TDedicatedForm", "class of a hung window");
    checks.expectEqual(windows.windowRect(window.main), frame, "rectangle of a hung window");
    // Compared as whole descriptions, so ids, classes and rectangles of the controls have to be
    // unchanged as well.
    checks.expect(windows.describeChildWindows(window.main) == controls, "the controls of a hung window");
    // The reading in one go must degrade in the same way as its parts: description and controls
    // stay, only the text is lost.
    const platform::WindowTree hung = windows.describeWindowTree(window.main);
    checks.expect(hung.window == whole.window, "a hung window read whole keeps its description");
    checks.expect(hung.descendants == whole.descendants, "a hung window read whole keeps its controls");
    checks.expectEqual(hung.text, u"", "a hung window read whole has no text");
}

void crashedServerDisappearsAndItsWindowsReadEmpty(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, contractOptions());
    if (!server.started()) {
        return;
    }
    // The thread ids have to be noted before the crash, as the process is no longer listed
    // afterwards.
    const std::vector<platform::ProcessEntry> before = harness.processesOf(server.executable);
    harness.crash(server.process);
    if (!checks.expect(harness.waitUntil([&] { return harness.processesOf(server.executable).empty(); }),
                       "the process ends")) {
        return;
    }
    checks.expect(!harness.windows().isWindow(server.window.main), "the main window is gone");
    // An empty list stands in if nothing was listed before the crash, so before[0] is not touched.
    for (const platform::ThreadId thread : before.empty() ? std::vector<platform::ThreadId>() : before[0].threadIds) {
        checks.expect(harness.windows().threadWindows(thread).empty(), "no windows left on a thread of the process");
    }
}

void openingAMissingFileFails(SimulatorHarness& harness, ScenarioChecks& checks)
{
    TemporaryFolder folder;
    // The folder itself exists, so the failure can only come from the missing file. No process is
    // started and none has to be ended.
    const std::u16string missing = pathText(folder.path() / "CondorDedicated.exe.missing");
    checks.expect(!harness.windows().openFile(missing, u"", u"", platform::ShowMode::ShowNormal),
                  "opening a file that does not exist");
}

// --- whole lives ---

std::size_t raceResultCount(const std::filesystem::path& serverFolder)
{
    // Counts the files in RaceResults whose names start with "DSRace" and end in ".csv". If the
    // folder cannot be opened, the error goes into the error code, the loop has nothing to visit
    // and the count is 0.
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(serverFolder / "RaceResults", error)) {
        const std::string name = entry.path().filename().string();
        // Both conditions together decide between adding 1 and 0: "DSRace1.csv" counts,
        // "DSRace1.txt" does not.
        count += name.starts_with("DSRace") && name.ends_with(".csv") ? 1 : 0;
    }
    return count;
}

void runsATaskThroughItsRaceAndClosesThroughTheWindow(SimulatorHarness& harness, ScenarioChecks& checks)
{
    simulator::ServerFolderOptions options;
    options.timeScale = 600;
    // The script brings about what the scenario waits for below: Tom joins with the number 1234,
    // is released, lands, and the race ends. The "flight" lines need a flight, which the scenario
    // starts by typing ".start".
    options.scenario = "load 5 connect Tom 1234\nload 10 join Tom\nflight 5 release Tom\nflight 90 land Tom\n"
                       "flight 180 endrace\n";
    RunningServer server(harness, checks, options, "Server");
    // The pilot, flight plan and status boxes are all read below, so an incomplete set of handles
    // ends the scenario here.
    if (!server.started() || !checks.expect(server.window.complete(), "the server window is complete")) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    const ServerWindowHandles& window = server.window;
    checks.expectEqual(windows.listBoxItems(window.flightPlans),
                       std::vector<std::u16string>{u"Sample1.fpl", u"Sample2.fpl", u"Sample3.fpl"}, "flight plans");
    checks.expectEqual(windows.listBoxItems(window.status), std::vector<std::u16string>{u"Server not running"},
                       "status before the start");

    server.pressStartStop();
    if (!checks.expect(server.statusShows(u"Stop join in:"), "the join countdown")) {
        return;
    }
    checks.expect(server.outputShows(u"Dedicated server started"), "the start line");
    // The loaded plan is shown with "* " in front of its name, so an item's text depends on
    // whether its task is loaded.
    checks.expectEqual(windows.listBoxItem(window.flightPlans, 0), u"* Sample1.fpl", "the loaded flight plan is marked");
    if (!checks.expect(server.outputShows(u"Tom entered the game."), "the pilot joins")) {
        return;
    }
    // Name and number from the script's connect line appear together in one item.
    checks.expectEqual(windows.listBoxItems(window.pilots), std::vector<std::u16string>{u"Tom (1234)"}, "pilots");

    // Goes in through the chat box like any other line. The pilot has to have joined before, as
    // the script releases and lands him during the flight.
    server.type(u".start");
    // The lines are awaited in the order of the race, and the first one that fails to appear ends
    // the scenario without waiting for the others.
    if (!checks.expect(server.outputShows(u"Flight started."), "the flight starts") ||
        !checks.expect(server.outputShows(u"Race started!"), "the race starts") ||
        !checks.expect(server.outputShows(u"Dedicated server restarting."), "the race ends and the server restarts")) {
        return;
    }
    // "Server" is the folder name given to RunningServer above. The count is taken once, right
    // after the restart line, so the result file has to be written by then.
    checks.expectEqual(raceResultCount(server.folder() / "Server"), 1, "race result files");
    checks.expect(server.statusShows(u"Stop join in:"), "the next task's join countdown");
    // After the restart the mark has moved from index 0 to index 1, without another press of the
    // start button.
    checks.expectEqual(windows.listBoxItem(window.flightPlans, 1), u"* Sample2.fpl", "the next flight plan is marked");

    server.pressStartStop();
    const WindowHandle confirm = server.waitForConfirm();
    if (!checks.expect(confirm != 0, "the Confirm box appears")) {
        return;
    }
    windows.postKeyDownEnter(confirm);
    checks.expect(server.outputShows(u"Dedicated server stopped"), "the stop line");
    // Waited for, so that the mark read next belongs to the stopped state.
    checks.expect(server.statusShows(u"Server not running"), "status after stopping");
    checks.expectEqual(windows.listBoxItem(window.flightPlans, 1), u"Sample2.fpl", "no mark without a task");

    // The task has been stopped, so this close ends the program without another "Confirm" box.
    windows.postSystemCommand(window.main, platform::SystemCommand::Close);
    checks.expect(harness.waitUntil([&] { return harness.processesOf(server.executable).empty(); }), "the process ends");
    checks.expect(!windows.isWindow(window.main), "the main window is gone");
}

// The supervisor's way to close a server whose task could not be stopped: the close command asks in a
// "Confirm" box, Enter answers it, and the program ends.
void closingAServerWithALoadedTaskAsksAndEnds(SimulatorHarness& harness, ScenarioChecks& checks)
{
    // Uses the default options, as nothing here depends on a script or a time scale set by the
    // scenario.
    RunningServer server(harness, checks, simulator::ServerFolderOptions(), "Server");
    if (!server.started()) {
        return;
    }
    platform::WindowSystem& windows = harness.windows();
    server.pressStartStop();
    // The task must be loaded before the close is posted; an idle server would end at once and no
    // box would appear.
    if (!checks.expect(server.statusShows(u"Stop join in:"), "the task is loaded")) {
        return;
    }
    windows.postSystemCommand(server.window.main, platform::SystemCommand::Close);
    const WindowHandle confirm = server.waitForConfirm();
    if (!checks.expect(confirm != 0, "the close command asks in a Confirm box")) {
        return;
    }
    // Read while the box is still open, which shows that the close has not gone through before it
    // is confirmed.
    checks.expect(windows.isWindow(server.window.main), "the window waits for the answer");
    // One Enter is enough for both the stop and the close: no second command is posted before the
    // process is expected to end.
    windows.postKeyDownEnter(confirm);
    checks.expect(harness.waitUntil([&] { return harness.processesOf(server.executable).empty(); }), "the process ends");
    checks.expect(!windows.isWindow(server.window.main), "the main window is gone");
}

void spyListsTheRunningServer(SimulatorHarness& harness, ScenarioChecks& checks)
{
    RunningServer server(harness, checks, simulator::ServerFolderOptions(), "Server");
    if (!server.started()) {
        return;
    }
    // Has no value if the spy did not run or found no server; the check below guards the access to
    // the text.
    const std::optional<std::string> listing = harness.runSpy(server.executable);
    if (!checks.expect(listing.has_value(), "the spy runs and finds the server")) {
        return;
    }
    // Finding the class names of the main window and of the memo inside it shows that the listing
    // goes below the top level.
    checks.expect(listing->find("class \"TDedicatedForm\"") != std::string::npos, "the spy lists the main window");
    checks.expect(listing->find("class \"TspSkinMemo\"") != std::string::npos, "the spy lists the memo");
}

} // namespace

// Scenarios about what single calls of the window system must return. The functions are local to
// this translation unit, so a new one becomes reachable for callers only once it has an entry
// here. The names repeat the function names with a capital first letter.
const std::vector<Scenario>& windowSeamContract()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const std::vector<Scenario> scenarios{
        {"SnapshotNamesTheServerByItsFullPathWithItsThreads", snapshotNamesTheServerByItsFullPathWithItsThreads},
        {"ProcessesOfAFileNameAreListedAsASnapshotListsThem", processesOfAFileNameAreListedAsASnapshotListsThem},
        {"OneProcessIsLookedAtByItsThreads", oneProcessIsLookedAtByItsThreads},
        {"KnownProcessesAreLookedAtAgainByIdAndStartTime", knownProcessesAreLookedAtAgainByIdAndStartTime},
        {"AWindowReadWholeGivesWhatItsPartsGive", aWindowReadWholeGivesWhatItsPartsGive},
        {"MainWindowHasTheControlsWhereTheWindowMapLooks", mainWindowHasTheControlsWhereTheWindowMapLooks},
        {"ListBoxesGiveCountLengthAndItems", listBoxesGiveCountLengthAndItems},
        {"OutputTextIsReadWholeUpToTheMessageLimit", outputTextIsReadWholeUpToTheMessageLimit},
        {"OutputBoxGivesItsLinesByNumber", outputBoxGivesItsLinesByNumber},
        {"TypedChatAppearsAsAChatLineAndEmptiesTheInputBox", typedChatAppearsAsAChatLineAndEmptiesTheInputBox},
        {"StartButtonLoadsATaskAndStopAsksForConfirmation", startButtonLoadsATaskAndStopAsksForConfirmation},
        {"ConfirmBoxButtonsAnswerWhenClicked", confirmBoxButtonsAnswerWhenClicked},
        {"FaultsStopWithoutConfirmAndWindowThatStaysAfterConfirmedClose",
         faultsStopWithoutConfirmAndWindowThatStaysAfterConfirmedClose},
        {"HideShowAndBringToFront", hideShowAndBringToFront},
        {"ServerStartedMinimizedShowsMinimized", serverStartedMinimizedShowsMinimized},
        {"OwnerWindowMinimisesAndRestoresTheServerWindow", ownerWindowMinimisesAndRestoresTheServerWindow},
        {"CloseCommandEndsAnIdleServerAndItsWindowsReadEmpty", closeCommandEndsAnIdleServerAndItsWindowsReadEmpty},
        {"HandlesThatNameNoWindowReadEmpty", handlesThatNameNoWindowReadEmpty},
        {"HungServerStaysListedWithItsTextsUnreadable", hungServerStaysListedWithItsTextsUnreadable},
        {"CrashedServerDisappearsAndItsWindowsReadEmpty", crashedServerDisappearsAndItsWindowsReadEmpty},
        {"OpeningAMissingFileFails", openingAMissingFileFails},
    };
    return scenarios;
}

// Scenarios that take a server through longer sequences: a whole race, a close with a task loaded,
// and a listing by the spy. Kept apart from the contract so that a caller can choose either list;
// the returned reference stays valid in the same way.
const std::vector<Scenario>& endToEndScenarios()
{
    static const std::vector<Scenario> scenarios{
        {"RunsATaskThroughItsRaceAndClosesThroughTheWindow", runsATaskThroughItsRaceAndClosesThroughTheWindow},
        {"ClosingAServerWithALoadedTaskAsksAndEnds", closingAServerWithALoadedTaskAsksAndEnds},
        {"SpyListsTheRunningServer", spyListsTheRunningServer},
    };
    return scenarios;
}

} // namespace testing_support
