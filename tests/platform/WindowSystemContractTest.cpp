// One set of expectations on the window seam, held by the in-process fake and by the desktop backend
// with real simulator processes alike.

#include "SimulatorHarness.h"

#include "platform/WindowHandles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;
using platform::ProcessId;
using platform::WindowHandle;

namespace {

class WindowSystemContractTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        fHarness = GetParam() == "fake" ? createFakeHarness() : createDesktopHarness(300);
        simulator::ServerFolderOptions options;
        options.timeScale = 60;
        fExecutable = fHarness->installServer(fFolder.path() / "Server1", options);
        fProcess = fHarness->startServer(fExecutable);
        ASSERT_NE(fProcess, 0u) << "the server window did not appear";
        fServer = fHarness->findServerWindow(fProcess);
    }

    void TearDown() override { fHarness->endProcessesBelow(fFolder.path()); }

    platform::WindowSystem& windows() { return fHarness->windows(); }

    void clickStartStop()
    {
        const platform::Rect rect = windows().windowRect(fServer.main);
        const int x = rect.width() - 100;
        const int y = rect.height() - 56;
        windows().postMouse(fServer.main, platform::MouseMessage::Move, x, y);
        windows().postMouse(fServer.main, platform::MouseMessage::LeftButtonDown, x, y);
        windows().postMouse(fServer.main, platform::MouseMessage::LeftButtonUp, x, y);
    }

    void type(const std::u16string& text)
    {
        windows().setWindowText(fServer.input, text);
        windows().postKeyDownEnter(fServer.input);
    }

    bool outputShows(const std::u16string& line)
    {
        return fHarness->waitUntil([&] { return containsLine(windows(), fServer.output, line); });
    }

    TemporaryFolder fFolder;
    std::unique_ptr<SimulatorHarness> fHarness;
    std::u16string fExecutable;
    ProcessId fProcess = 0;
    ServerWindowHandles fServer;
};

TEST_P(WindowSystemContractTest, SnapshotNamesTheServerByItsFullPathWithItsThreads)
{
    const std::vector<platform::ProcessEntry> processes = fHarness->processesOf(fExecutable);
    ASSERT_EQ(processes.size(), 1u);
    EXPECT_EQ(processes[0].processId, fProcess);
    EXPECT_EQ(processes[0].exeFile, u"CondorDedicated.exe");
    EXPECT_FALSE(processes[0].threadIds.empty());
}

TEST_P(WindowSystemContractTest, MainWindowHasTheControlsWhereTheWindowMapLooks)
{
    EXPECT_TRUE(fServer.complete());
    const platform::Rect frame = windows().windowRect(fServer.main);
    EXPECT_EQ(frame.width(), 800);
    EXPECT_EQ(frame.height(), 600);
    EXPECT_TRUE(windows().windowText(fServer.main).starts_with(u"Condor dedicated server version "));
    // The memo and the input box sit inside a panel: descendants, not direct children.
    const std::vector<WindowHandle> controls = windows().childWindows(fServer.main);
    EXPECT_NE(std::find(controls.begin(), controls.end(), fServer.output), controls.end());
    EXPECT_NE(windows().controlId(fServer.status), 0);
    EXPECT_EQ(platform::processOfWindow(fServer.main), fProcess);
}

TEST_P(WindowSystemContractTest, ListBoxesGiveCountLengthAndItems)
{
    ASSERT_EQ(windows().listBoxCount(fServer.flightPlans), 3);
    EXPECT_EQ(windows().listBoxItem(fServer.flightPlans, 0), u"* Sample1.fpl");
    EXPECT_EQ(windows().listBoxItemLength(fServer.flightPlans, 0), 13);
    EXPECT_EQ(windows().listBoxItem(fServer.flightPlans, 2), u"Sample3.fpl");
    EXPECT_EQ(windows().listBoxItemLength(fServer.flightPlans, 3), platform::kListBoxError);
    EXPECT_EQ(windows().listBoxItemLength(fServer.flightPlans, -1), platform::kListBoxError);
    EXPECT_EQ(windows().listBoxItem(fServer.flightPlans, 3), u"");
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});
}

TEST_P(WindowSystemContractTest, OutputTextIsReadWholeUpToTheMessageLimit)
{
    const std::u16string longLine(70000, u'x');
    fHarness->injectOutput(fProcess, longLine);
    const std::size_t length = windows().windowTextLength(fServer.output);
    EXPECT_EQ(length, 70000u);
    EXPECT_EQ(windows().windowText(fServer.output).size(), 70000u);
    EXPECT_EQ(windows().windowText(fServer.output, 65535).size(), 65534u);
    EXPECT_EQ(windows().windowText(fServer.output, 1), u"");
}

TEST_P(WindowSystemContractTest, TypedChatAppearsAsAChatLineAndEmptiesTheInputBox)
{
    type(u"Welcome, pilots \u00e4\u00f6\u00fc");
    EXPECT_TRUE(outputShows(u"Server: Welcome, pilots \u00e4\u00f6\u00fc"));
    EXPECT_EQ(windows().windowText(fServer.input), u"");
}

TEST_P(WindowSystemContractTest, StartButtonLoadsATaskAndStopAsksForConfirmation)
{
    clickStartStop();
    EXPECT_TRUE(fHarness->waitUntil([&] { return anyItemStartsWith(windows(), fServer.status, u"Stop join in:"); }));
    EXPECT_TRUE(outputShows(u"Dedicated server started"));

    clickStartStop();
    WindowHandle confirm = 0;
    ASSERT_TRUE(fHarness->waitUntil([&] { return (confirm = fHarness->findDialog(fProcess, u"Confirm")) != 0; }));
    EXPECT_EQ(windows().owner(confirm), fServer.main);
    EXPECT_EQ(windows().className(confirm), u"TspMessageForm");
    windows().postKeyDownEnter(confirm);
    EXPECT_TRUE(fHarness->waitUntil([&] { return !windows().isWindow(confirm); }));
    EXPECT_TRUE(outputShows(u"Dedicated server stopped"));
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});
}

TEST_P(WindowSystemContractTest, HideShowAndBringToFront)
{
    EXPECT_TRUE(windows().showWindow(fServer.main, platform::ShowMode::Hide));
    EXPECT_FALSE(windows().isWindowVisible(fServer.main));
    EXPECT_FALSE(windows().setForegroundWindow(fServer.main));
    EXPECT_FALSE(windows().showWindow(fServer.main, platform::ShowMode::Show));
    windows().showWindow(fServer.main, platform::ShowMode::Minimize);
    EXPECT_TRUE(windows().isMinimized(fServer.main));
    EXPECT_TRUE(windows().bringWindowToFront(fServer.main));
    EXPECT_FALSE(windows().isMinimized(fServer.main));
    EXPECT_EQ(windows().foregroundWindow(), fServer.main);
    windows().showWindow(fServer.main, platform::ShowMode::Hide);
    EXPECT_EQ(windows().foregroundWindow(), 0u);
}

TEST_P(WindowSystemContractTest, ServerStartedMinimizedShowsMinimized)
{
    const std::u16string second =
        fHarness->installServer(fFolder.path() / "Server2", simulator::ServerFolderOptions());
    const ProcessId process = fHarness->startServer(second, platform::ShowMode::ShowMinimizedNoActivate);
    ASSERT_NE(process, 0u);
    EXPECT_TRUE(windows().isMinimized(fHarness->findServerWindow(process).main));
    windows().sendSystemCommand(fHarness->findServerWindow(process).main, platform::SystemCommand::Restore);
    EXPECT_FALSE(windows().isMinimized(fHarness->findServerWindow(process).main));
}

TEST_P(WindowSystemContractTest, CloseCommandEndsAnIdleServerAndItsWindowsReadEmpty)
{
    ASSERT_TRUE(windows().postSystemCommand(fServer.main, platform::SystemCommand::Close));
    ASSERT_TRUE(fHarness->waitUntil([&] { return fHarness->processesOf(fExecutable).empty(); }));
    EXPECT_FALSE(windows().isWindow(fServer.main));
    EXPECT_EQ(windows().windowText(fServer.output), u"");
    EXPECT_EQ(windows().className(fServer.main), u"");
    EXPECT_EQ(windows().windowRect(fServer.main), platform::Rect());
    EXPECT_EQ(windows().listBoxCount(fServer.status), 0);
    EXPECT_TRUE(windows().childWindows(fServer.main).empty());
    EXPECT_FALSE(windows().postKeyDownEnter(fServer.input));
    EXPECT_FALSE(windows().setWindowText(fServer.input, u"lost"));
}

TEST_P(WindowSystemContractTest, HandlesThatNameNoWindowReadEmpty)
{
    for (const WindowHandle window : {WindowHandle{0}, platform::makeWindowHandle(fProcess, 1000),
                                      platform::makeWindowHandle(4'000'000, 5)}) {
        EXPECT_FALSE(windows().isWindow(window)) << window;
        EXPECT_EQ(windows().windowTextLength(window), 0u) << window;
        EXPECT_EQ(windows().controlId(window), 0) << window;
        EXPECT_EQ(windows().owner(window), 0u) << window;
        EXPECT_EQ(windows().listBoxItemLength(window, 0), platform::kListBoxError) << window;
        EXPECT_FALSE(windows().postMouse(window, platform::MouseMessage::Move, 1, 1)) << window;
    }
    EXPECT_TRUE(windows().threadWindows(0).empty());
}

TEST_P(WindowSystemContractTest, HungServerReadsEmptyInsteadOfBlocking)
{
    fHarness->hang(fProcess);
    EXPECT_EQ(windows().windowText(fServer.main), u"");
    EXPECT_EQ(windows().listBoxCount(fServer.flightPlans), 0);
    EXPECT_FALSE(fHarness->processesOf(fExecutable).empty());
}

TEST_P(WindowSystemContractTest, CrashedServerDisappearsAndItsWindowsReadEmpty)
{
    fHarness->crash(fProcess);
    ASSERT_TRUE(fHarness->waitUntil([&] { return fHarness->processesOf(fExecutable).empty(); }));
    EXPECT_FALSE(windows().isWindow(fServer.main));
    EXPECT_TRUE(windows().threadWindows(fProcess).empty());
}

TEST_P(WindowSystemContractTest, OpeningAMissingFileFails)
{
    EXPECT_FALSE(windows().openFile(fExecutable + u".missing", u"", u"", platform::ShowMode::ShowNormal));
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowSystemContractTest, ::testing::Values("fake", "desktop"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
