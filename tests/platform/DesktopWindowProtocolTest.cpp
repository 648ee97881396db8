// The socket side of the desktop backend: the protocol's text form and a real simulator's answers to
// requests that do not parse.

#include "SimulatorHarness.h"

#include "platform/WindowHandles.h"
#include "platform/desktop/WindowConnection.h"
#include "platform/desktop/WindowProtocol.h"
#include "spy/WindowSpy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testing_support;

namespace {

TEST(WindowProtocolTest, TextsSurviveTheTripWithLineEndsAndBackslashes)
{
    for (const std::u16string& text : {std::u16string(u""), std::u16string(u"a\r\nb\\nc\\"),
                                      std::u16string(u"\u00e4 \U0001F6E9 \\r"), std::u16string(u"trailing blank ")}) {
        const std::string escaped = platform::escapeProtocolText(text);
        EXPECT_EQ(escaped.find('\n'), std::string::npos);
        EXPECT_EQ(platform::unescapeProtocolText(escaped), text);
    }
}

TEST(WindowProtocolTest, LastWordTakesTheRestOfTheLine)
{
    EXPECT_EQ(platform::splitProtocolLine("settext 5 hello  world", 3),
              (std::vector<std::string>{"settext", "5", "hello  world"}));
    EXPECT_EQ(platform::splitProtocolLine("settext 5 ", 3), (std::vector<std::string>{"settext", "5", ""}));
    EXPECT_EQ(platform::splitProtocolLine("hello", 3), (std::vector<std::string>{"hello"}));
}

TEST(WindowProtocolTest, WindowDescriptionsSurviveTheTripWithBlanksInClassNames)
{
    const std::vector<platform::WindowDescription> descriptions = {
        {7, 3, u"TspListBox", platform::Rect{-5, 0, 100, 2000}},
        {8, -1, u"A class \\ with blanks", platform::Rect{1, 2, 3, 4}},
        {9, 0, u"", platform::Rect{}},
    };
    const std::string reply = platform::formatWindowDescriptions(descriptions);
    EXPECT_EQ(platform::parseWindowDescriptions(reply), descriptions);
    EXPECT_EQ(platform::parseWindowDescriptions(""), std::vector<platform::WindowDescription>());
    for (const std::string broken : {"7 3 1 2 3", "7 3 1 2 3 4 99 short", "x 3 1 2 3 4 1 a", "0 3 1 2 3 4 1 a",
                                     "7 3 99999999999 2 3 4 1 a", "7 3 1 2 3 4 -1 a"}) {
        EXPECT_FALSE(platform::parseWindowDescriptions(broken)) << broken;
    }
}

TEST(DesktopWindowSystemTest, ControlsAreDescribedInOneGoAsEachWouldBeAlone)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const ServersBelow servers(*harness, folder.path());
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    platform::WindowSystem& windows = harness->windows();
    const platform::WindowHandle main = harness->findServerWindow(process).main;
    const std::vector<platform::WindowDescription> inOneGo = windows.describeChildWindows(main);
    EXPECT_EQ(inOneGo, windows.WindowSystem::describeChildWindows(main));
    EXPECT_GE(inOneGo.size(), 5u);
    EXPECT_TRUE(windows.describeChildWindows(0).empty());
}

TEST(DesktopWindowSystemTest, MalformedRequestsGetAnErrorAndTheConnectionStaysUsable)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    platform::WindowConnection connection(process, 2000);
    for (const std::string request : {"", "bogus", "text", "text x 10", "text 5 -3", "rect 99999999999",
                                      "mouse 5 jump 1 2", "mouse 5 down 1", "show 5 sideways", "lbtext 5 first",
                                      "sim.fault hang soon", "sim.nothing", "syscommand 5 reboot", "describechildren x"}) {
        EXPECT_FALSE(connection.request(request)) << request;
        EXPECT_EQ(connection.failure(), platform::WindowConnection::Failure::Refused) << request;
        EXPECT_EQ(connection.request("hello"), std::to_string(process) + " 1") << "after " << request;
    }
    harness->endProcessesBelow(folder.path());
}

TEST(DesktopWindowSystemTest, SocketLeftByACrashedServerReadsAsNoWindowsAndIsRemoved)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    const platform::WindowHandle main = harness->findServerWindow(process).main;
    harness->crash(process);
    ASSERT_TRUE(harness->waitUntil([&] { return harness->processesOf(executable).empty(); }));
    EXPECT_TRUE(std::filesystem::exists(platform::windowSocketPath(process)));
    EXPECT_EQ(harness->windows().windowText(main), u"");
    EXPECT_FALSE(std::filesystem::exists(platform::windowSocketPath(process)));
}

TEST(WindowSpyTest, ListsWindowsAndControlsRelativeToTheWindow)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createFakeHarness();
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    tools::WindowSpy spy(harness->windows());
    std::ostringstream listing;
    EXPECT_EQ(spy.list(executable, listing), 1);
    const std::string text = listing.str();
    EXPECT_NE(text.find("class \"TDedicatedForm\" rect 120,80,920,680 title \"Condor dedicated server version 2.2.0\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("id 102 class \"TspListBox\" rect 520,110,-10,-410"), std::string::npos) << text;
    EXPECT_NE(text.find("item 0 \"Sample1.fpl\""), std::string::npos) << text;

    const ServerWindowHandles server = harness->findServerWindow(process);
    EXPECT_TRUE(spy.type(server.input, u".start"));
    EXPECT_TRUE(harness->waitUntil([&] { return containsLine(harness->windows(), server.output, u"No task is loaded."); }));
    EXPECT_TRUE(spy.click(server.main, 700, 544));
    EXPECT_TRUE(harness->waitUntil(
        [&] { return containsLine(harness->windows(), server.output, u"Dedicated server started"); }));
    std::ostringstream nothing;
    EXPECT_EQ(spy.list(executable + u"x", nothing), 0);
}

TEST(WindowSpyTest, LongTextsAreCutAndLineEndsShown)
{
    EXPECT_EQ(tools::spyText(u"a\r\nb"), "\"a\\r\\nb\"");
    EXPECT_EQ(tools::spyText(std::u16string(200, u'x'), 3), "\"xxx\" ... (200 characters)");
}

} // namespace
