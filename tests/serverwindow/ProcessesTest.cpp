// The inventory on the fake desktop: simulated servers, and programs laid out by hand where a case
// needs a window the servers do not have.

#include "ProbedDesktop.h"
#include "SimulatorHarness.h"

#include "serverwindow/Processes.h"

#include "core/TraceLog.h"
#include "platform/Text.h"
#include "simulator/server/ServerFolderInstaller.h"
#include "simulator/server/ServerLogic.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;
using platform::ProcessId;
using platform::Rect;
using platform::WindowHandle;

namespace {

QString q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Searching by id keeps the tests independent of the order of the controls. If two controls had
// the same id, the first in the list would be returned; with no match the result is nullptr, so
// callers assert on it before reading. The pointer goes into the window item's own list and must
// not be used after that item is gone.
const TControlItem* controlWithId(const TWindowItem& window, std::int32_t id)
{
    const auto found = std::ranges::find(window.Controls(), id, &TControlItem::ID);
    return found != window.Controls().end() ? &*found : nullptr;
}

// A trace with both switches on, installed while the object lives.
class InstalledTrace
{
public:
    InstalledTrace() : fTrace(fClock)
    {
        // The ini file has to be in the folder before StartTrace is given that folder, so that
        // both switches are there to be read. Install comes last, when the trace has already been
        // started.
        writeBytes(fFolder.filePath(u"Pendrel.ini"_s),
                   "[Options]\r\nWriteDebugLogfile=1\r\nDetailedDebugInfos=1\r\n");
        fTrace.StartTrace(fFolder.path());
        TTraceLog::Install(&fTrace);
    }
    // The body of a destructor runs before the members are destroyed, so the global pointer is
    // taken back while fTrace is still alive. Without this, later tests would write through a
    // pointer to a dead object.
    ~InstalledTrace() { TTraceLog::Install(nullptr); }

    QString text() const { return QString::fromLatin1(readBytes(fTrace.traceFileName())); }

private:
    // The order of the three members matters. fTrace is constructed from fClock and so has to
    // follow it, and as members are destroyed in reverse, the trace goes first and the folder
    // last.
    QTemporaryDir fFolder;
    platform::VirtualClock fClock{1'700'000'000'000};
    TTraceLog fTrace;
};

// Holds a fake desktop and the inventory under test. A case first puts servers or programs on the
// desktop, then registers search names, and only then calls Refresh, because the inventory shows
// the desktop as it was at the last refresh.
class ProcessesTest : public ::testing::Test
{
protected:
    std::u16string installServer(const std::string& name)
    {
        // Each name gets a folder of its own, so Server1 and Server2 have different full paths but
        // the same bare file name. Nothing runs yet: the returned path goes to startServer and,
        // through q, to AddSearchFilename.
        const std::filesystem::path folder = fFolder.path() / name;
        simulator::installServerFolder(folder, {}, simulator::ServerFolderOptions());
        return platform::fromUtf8((folder / "CondorDedicated.exe").string());
    }
    ProcessId startServer(const std::u16string& executable) { return fDesktop.startServer(executable); }

    // A program with one window at (200, 100)-(600, 400) on the screen.
    WindowHandle startProgramWithWindow(const std::u16string& executable, const std::u16string& title)
    {
        simulator::WindowLayout window;
        window.className = u"TMonitorForm";
        window.text = title;
        window.rect = Rect{200, 100, 600, 400};
        // addControl creates its controls in the program remembered here, so this helper has to
        // run first. A second call would make fProgram point to the newer program.
        fProgram = &fDesktop.startProgram(executable);
        return fProgram->create(window);
    }
    // A control placed relative to its parent's top-left corner.
    WindowHandle addControl(WindowHandle parent, Rect rect, std::int32_t id, const std::u16string& text = {})
    {
        simulator::WindowLayout control;
        control.className = u"TLabel";
        control.text = text;
        control.rect = rect;
        control.parent = parent;
        control.controlId = id;
        return fProgram->create(control);
    }

    // Keeps the order of Items(), so comparing the result with an expected vector checks the
    // number of processes and their order as well as the ids.
    std::vector<ProcessId> processIds() const
    {
        std::vector<ProcessId> ids;
        for (const TProcessItem& process : fProcesses.Items()) {
            ids.push_back(process.ProcID());
        }
        return ids;
    }

    TemporaryFolder fFolder;
    ProbedDesktop fDesktop;
    // Null until startProgramWithWindow has run. It points to a program that the desktop handed
    // out by reference, and the fixture does not delete it.
    simulator::WindowModel* fProgram = nullptr;
    // Built on fDesktop, so it must be declared after it; it is then also destroyed before it.
    TProcesses fProcesses{fDesktop};
};

// The second server is started between the two processes of the first one, and an editor stands
// before them all. The result must therefore leave out processes from the start and the middle of
// the list without disturbing the order of the rest.
TEST_F(ProcessesTest, TwoProcessesOfOneServerAreBothRecordedInSnapshotOrderAndOthersNot)
{
    const std::u16string server = installServer("Server1");
    const std::u16string otherServer = installServer("Server2");
    fDesktop.fake().addProcess(u"/usr/bin/editor");
    const ProcessId first = startServer(server);
    startServer(otherServer);
    const ProcessId second = startServer(server);

    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();

    EXPECT_EQ(processIds(), (std::vector<ProcessId>{first, second}));
    for (const TProcessItem& process : fProcesses.Items()) {
        // The inventory records file names in lower case, whatever the spelling of the path on the
        // desktop, so expected names are lowered too.
        EXPECT_EQ(process.Filename(), q(server).toLower());
        ASSERT_EQ(process.WindowsCount(), 1);
        EXPECT_EQ(process.GetWindowItem(0)->ItemClass(), u"TDedicatedForm"_s);
        // The list is flat: controls inside a panel are counted together with those directly on
        // the form.
        EXPECT_EQ(process.GetWindowItem(0)->ControlsCount(), 7);
    }
}

TEST_F(ProcessesTest, SearchNamesMatchWhateverTheLetterCaseOfEitherSide)
{
    const std::u16string server = installServer("Server1");
    const ProcessId process = startServer(server);
    for (const QString& name : {q(server), q(server).toUpper(), q(server).toLower()}) {
        // A new inventory for every spelling, as a name added in an earlier round would otherwise
        // still match and hide a failure.
        TProcesses processes(fDesktop);
        processes.AddSearchFilename(name);
        processes.Refresh();
        ASSERT_EQ(processes.Count(), 1) << name.toStdString();
        EXPECT_EQ(processes.GetItem(0)->ProcID(), process);
        EXPECT_EQ(processes.GetItem(0)->Filename(), q(server).toLower());
    }
}

TEST_F(ProcessesTest, ServerControlsAreRecordedRelativeToTheMainWindowWithTheirTexts)
{
    const std::u16string server = installServer("Server1");
    const ProcessId process = startServer(server);
    // Both lines must be in the memo before Refresh, which records the texts; output that came
    // later would not show in the items.
    fDesktop.fake().server(process)->injectOutput(u"first line");
    fDesktop.fake().server(process)->injectOutput(u"last line");
    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();
    ASSERT_EQ(fProcesses.Count(), 1);
    const TWindowItem& window = *fProcesses.GetItem(0)->GetWindowItem(0);
    EXPECT_EQ(window.Rect(), (Rect{120, 80, 920, 680}));
    EXPECT_TRUE(window.Title().startsWith(u"Condor dedicated server version "_s)) << window.Title().toStdString();

    struct Expected
    {
        std::int32_t id;
        const char16_t* itemClass;
        // Left and top count from the window's left and top edges, right and bottom from its right
        // and bottom edges, so the last two are negative inside the window. The window is 800 by
        // 600 here (920 - 120, 680 - 80), so {10, 40, -310, -480} reaches from 10 to 490 across
        // and from 40 to 120 down.
        Rect rect;
        const char16_t* text;
    };
    // The memo and the input box lie inside a panel; their offsets are still from the main window.
    const Expected expected[] = {
        {101, u"TspListBox", {10, 40, -310, -480}, u""},
        {104, u"TspSkinPanel", {5, 130, -290, -40}, u""},
        {106, u"TspSkinEdit", {10, 525, -295, -51}, u""},
        {107, u"TspSkinButton", {650, 530, -50, -42}, u"Start"},
    };
    for (const Expected& want : expected) {
        const TControlItem* control = controlWithId(window, want.id);
        ASSERT_NE(control, nullptr) << want.id;
        EXPECT_EQ(control->ItemClass(), QString::fromUtf16(want.itemClass)) << want.id;
        EXPECT_EQ(control->Rect(), want.rect) << want.id;
        EXPECT_EQ(control->Text(), QString::fromUtf16(want.text)) << want.id;
        EXPECT_NE(control->Handle(), 0u);
    }
    const TControlItem* memo = controlWithId(window, 105);
    ASSERT_NE(memo, nullptr);
    // Comparing the end leaves room for lines the memo already held before the two injected ones.
    EXPECT_TRUE(memo->Text().endsWith(u"first line\r\nlast line"_s)) << "the memo's whole text, all its lines";
}

TEST_F(ProcessesTest, ControlRectanglesAreOffsetsFromTheWindowsEdges)
{
    const WindowHandle window = startProgramWithWindow(u"/opt/monitor/Monitor.exe", u"Monitor");
    const WindowHandle label = addControl(window, Rect{5, 30, 105, 50}, 7);
    fProcesses.AddSearchFilename(u"/opt/monitor/Monitor.exe"_s);
    fProcesses.Refresh();

    ASSERT_EQ(fProcesses.Count(), 1);
    const TWindowItem& item = *fProcesses.GetItem(0)->GetWindowItem(0);
    EXPECT_EQ(item.Handle(), window);
    EXPECT_EQ(item.Title(), u"Monitor"_s);
    EXPECT_EQ(item.Rect(), (Rect{200, 100, 600, 400}));
    const TControlItem& control = *item.GetControl(0);
    EXPECT_EQ(control.Handle(), label);
    EXPECT_EQ(control.ID(), 7);
    // The window is 400 wide and 300 high, so the label's right edge at 105 becomes -295 and its
    // bottom at 50 becomes -250. Left and top stay as they were placed. The window's position on
    // the screen, (200, 100), must not enter into it.
    EXPECT_EQ(control.Rect(), (Rect{5, 30, 105 - 400, 50 - 300}));
}

TEST_F(ProcessesTest, TextIsOnlyFetchedWhenThereIsSome)
{
    const WindowHandle window = startProgramWithWindow(u"/opt/monitor/Monitor.exe", u"");
    const WindowHandle empty = addControl(window, Rect{0, 0, 10, 10}, 1);
    const WindowHandle ready = addControl(window, Rect{0, 20, 10, 30}, 2, u"Ready");
    fProcesses.AddSearchFilename(u"/opt/monitor/Monitor.exe"_s);
    fProcesses.Refresh();

    const TWindowItem& item = *fProcesses.GetItem(0)->GetWindowItem(0);
    EXPECT_TRUE(item.Title().isEmpty());
    EXPECT_TRUE(item.GetControl(0)->Text().isEmpty());
    EXPECT_EQ(item.GetControl(1)->Text(), u"Ready"_s);
    // ProbedDesktop counts text fetches per window handle. Zero for the untitled window and the
    // empty label means that Refresh learned they had no text without fetching it; the label with
    // a text is fetched exactly once.
    EXPECT_EQ(fDesktop.textFetches(window), 0);
    EXPECT_EQ(fDesktop.textFetches(empty), 0);
    EXPECT_EQ(fDesktop.textFetches(ready), 1);
}

TEST_F(ProcessesTest, AWindowThatFailsToBeReadIsTracedAndLeftOut)
{
    // Has to be installed before Refresh, since the message looked for at the end is written while
    // the windows are read.
    const InstalledTrace trace;
    const WindowHandle broken = startProgramWithWindow(u"/opt/monitor/Monitor.exe", u"Broken");
    const WindowHandle brokenControl = addControl(broken, Rect{0, 0, 10, 10}, 1);
    simulator::WindowLayout second;
    second.className = u"TMonitorForm";
    second.text = u"Fine";
    const WindowHandle fine = fProgram->create(second);
    const std::u16string server = installServer("Server1");
    const ProcessId serverProcess = startServer(server);
    // The failure is set on the control, not on its window. One unreadable control is enough to
    // drop the whole window, so no window is recorded with part of its controls.
    fDesktop.failReading(brokenControl);

    fProcesses.AddSearchFilename(u"/opt/monitor/Monitor.exe"_s);
    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();

    ASSERT_EQ(fProcesses.Count(), 2);
    const TProcessItem& monitor = *fProcesses.GetItem(0);
    // The loss stops at that one window: the second window of the same program is kept, and so is
    // the server process that comes after it.
    ASSERT_EQ(monitor.WindowsCount(), 1);
    EXPECT_EQ(monitor.GetWindowItem(0)->Handle(), fine);
    EXPECT_EQ(fProcesses.GetItem(1)->ProcID(), serverProcess);
    EXPECT_EQ(fProcesses.GetItem(1)->WindowsCount(), 1);

    const QString written = trace.text();
    // The message names the window being read as well as the control that failed, which have
    // different handles here. The path appears in the lower case in which the inventory records
    // it.
    EXPECT_TRUE(written.contains(u"Exception while reading window "_s + QString::number(broken) + u" of process "_s +
                                 QString::number(monitor.ProcID()) + u" (/opt/monitor/monitor.exe): window "_s +
                                 QString::number(brokenControl) + u" cannot be read"_s))
        << written.toStdString();
    EXPECT_TRUE(written.contains(u"Process /opt/monitor/monitor.exe ProcID="_s + QString::number(monitor.ProcID())))
        << written.toStdString();
}

TEST_F(ProcessesTest, APathThatCannotBeReadFallsBackToTheBareFileName)
{
    const std::u16string server = installServer("Server1");
    const ProcessId process = startServer(server);
    // From here on the inventory can learn only the bare name of this process, so that is what
    // gets compared with the search names.
    fDesktop.hidePathOf(process);

    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();
    EXPECT_EQ(fProcesses.Count(), 0) << "a full path never equals a bare file name";

    // Added beside the full path, which stays registered. A bare search name is what matches a
    // process whose path is unknown.
    fProcesses.AddSearchFilename(u"CondorDedicated.exe"_s);
    fProcesses.Refresh();
    ASSERT_EQ(fProcesses.Count(), 1);
    EXPECT_EQ(fProcesses.GetItem(0)->Filename(), u"condordedicated.exe"_s);
}

TEST_F(ProcessesTest, EachRefreshStartsAfreshAndClearKeepsTheSearchNames)
{
    const std::u16string server = installServer("Server1");
    const ProcessId first = startServer(server);
    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();
    EXPECT_EQ(processIds(), std::vector<ProcessId>{first});

    // The first process ends and another starts from the same executable, so the search name
    // matches as before and only the id tells whether the old item was really replaced.
    fDesktop.fake().endProcess(first);
    const ProcessId second = startServer(server);
    fProcesses.Refresh();
    EXPECT_EQ(processIds(), std::vector<ProcessId>{second});

    fProcesses.Clear();
    EXPECT_EQ(fProcesses.Count(), 0);
    // A name nobody registered again is still searched: nothing drops it.
    fProcesses.ResetFilenamesInUse();
    fProcesses.RemoveSearchFilename(q(server).toLower());
    fProcesses.Refresh();
    // Clear had emptied the list, so this process can only come from the last Refresh, made with
    // names registered before the Clear.
    EXPECT_EQ(processIds(), std::vector<ProcessId>{second});
}

TEST_F(ProcessesTest, KnownProcessesAreReadAloneUnderTheirGivenNamesAndAreGoneOnceTheyEnd)
{
    const std::u16string server = installServer("Server1");
    const std::u16string otherServer = installServer("Server2");
    const ProcessId process = startServer(server);
    const ProcessId other = startServer(otherServer);
    fProcesses.AddSearchFilename(q(server));
    fProcesses.AddSearchFilename(q(otherServer));
    fProcesses.Refresh();
    ASSERT_EQ(processIds(), (std::vector<ProcessId>{process, other}));
    // Both descriptions are taken now, because the refreshes below replace the items they are made
    // from.
    const TProcesses::KnownProcess known = TProcesses::Known(*fProcesses.GetItem(0));
    const TProcesses::KnownProcess knownOther = TProcesses::Known(*fProcesses.GetItem(1));
    // The desktop's snapshot counter before RefreshKnown; if it is unchanged afterwards, the known
    // process was read without listing all processes.
    const int namedLooks = fDesktop.fake().snapshots();

    // The other server still runs and its name is still registered, yet it drops out of the list:
    // RefreshKnown goes by the processes it is given, not by the search names.
    EXPECT_TRUE(fProcesses.RefreshKnown(std::vector{known}));
    ASSERT_EQ(processIds(), std::vector<ProcessId>{process});
    EXPECT_EQ(fProcesses.GetItem(0)->Filename(), q(server).toLower());
    EXPECT_EQ(fProcesses.GetItem(0)->StartTime(), known.StartTime);
    ASSERT_EQ(fProcesses.GetItem(0)->WindowsCount(), 1);
    EXPECT_EQ(fProcesses.GetItem(0)->GetWindowItem(0)->ControlsCount(), 7);
    EXPECT_EQ(fDesktop.fake().snapshots(), namedLooks) << "no other process is looked at";

    // Same id and same start time, but a different file name. That alone must be enough for the
    // process to be refused.
    TProcesses::KnownProcess anotherProgram = known;
    anotherProgram.Filename = q(otherServer).toLower();
    EXPECT_FALSE(fProcesses.RefreshKnown(std::vector{anotherProgram})) << "the process runs another program now";
    EXPECT_EQ(fProcesses.Count(), 0);

    fDesktop.fake().endProcess(process);
    // The result tells whether all the given processes were found, while the list holds those that
    // were. With one of two gone it is false, and the survivor is still recorded.
    EXPECT_FALSE(fProcesses.RefreshKnown(std::vector{known, knownOther}));
    EXPECT_EQ(processIds(), std::vector<ProcessId>{other}) << "the one still running is kept";
    EXPECT_FALSE(fProcesses.RefreshKnown(std::vector{TProcesses::KnownProcess{}}));
    EXPECT_EQ(fProcesses.Count(), 0);
    // With nothing asked for nothing can be missing, so an empty request succeeds and leaves an
    // empty list.
    EXPECT_TRUE(fProcesses.RefreshKnown({}));
    EXPECT_EQ(fProcesses.Count(), 0);
}

TEST_F(ProcessesTest, AKnownProcessWhoseIdWasGivenToAnotherProgramIsNotTakenForIt)
{
    const std::u16string server = installServer("Server1");
    const ProcessId process = startServer(server);
    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();
    ASSERT_EQ(processIds(), std::vector<ProcessId>{process});
    const TProcesses::KnownProcess known = TProcesses::Known(*fProcesses.GetItem(0));

    fDesktop.fake().endProcess(process);
    // Must come between the end of the old process and the next start, which then receives the old
    // id. The new process runs from the Server2 folder, so the id is the same but the program is
    // not.
    fDesktop.fake().reuseProcessIdNext(process);
    ASSERT_EQ(startServer(installServer("Server2")), process) << "the system gives the id again";

    EXPECT_FALSE(fProcesses.RefreshKnown(std::vector{known}));
    EXPECT_EQ(fProcesses.Count(), 0);
}

TEST_F(ProcessesTest, IndexesOutsideTheListsGiveNothing)
{
    const std::u16string server = installServer("Server1");
    startServer(server);
    fProcesses.AddSearchFilename(q(server));
    fProcesses.Refresh();
    ASSERT_EQ(fProcesses.Count(), 1);
    const TProcessItem& process = *fProcesses.GetItem(0);
    const TWindowItem& window = *process.GetWindowItem(0);

    EXPECT_EQ(fProcesses.GetItem(-1), nullptr);
    // Count() is the first index past the end, so together with -1 both borders are tested. The
    // last line of the test asks for the highest valid index, which shows that the upper limit is
    // not one too low.
    EXPECT_EQ(fProcesses.GetItem(fProcesses.Count()), nullptr);
    EXPECT_EQ(process.GetWindowItem(-1), nullptr);
    EXPECT_EQ(process.GetWindowItem(process.WindowsCount()), nullptr);
    EXPECT_EQ(window.GetControl(-1), nullptr);
    EXPECT_EQ(window.GetControl(window.ControlsCount()), nullptr);
    EXPECT_NE(window.GetControl(window.ControlsCount() - 1), nullptr);
}

} // namespace
