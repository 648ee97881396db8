// A whole server life driven through the desktop backend, against the real simulator process.

#include "SimulatorHarness.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace testing_support;

namespace {

class SimulatorEndToEndTest : public ::testing::Test
{
protected:
    void TearDown() override { fHarness->endProcessesBelow(fFolder.path()); }

    platform::WindowSystem& windows() { return fHarness->windows(); }

    void pressStartStop()
    {
        const platform::Rect rect = windows().windowRect(fServer.main);
        for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                                   platform::MouseMessage::LeftButtonUp}) {
            windows().postMouse(fServer.main, message, rect.width() - 100, rect.height() - 56);
        }
    }

    bool waitForLine(const std::u16string& line)
    {
        return fHarness->waitUntil([&] { return containsLine(windows(), fServer.output, line); });
    }

    bool waitForStatus(const std::u16string& prefix)
    {
        return fHarness->waitUntil([&] { return anyItemStartsWith(windows(), fServer.status, prefix); });
    }

    std::size_t raceResultCount()
    {
        std::size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder.path() / "Server" / "RaceResults", error)) {
            const std::string name = entry.path().filename().string();
            count += name.starts_with("DSRace") && name.ends_with(".csv") ? 1 : 0;
        }
        return count;
    }

    TemporaryFolder fFolder;
    std::unique_ptr<SimulatorHarness> fHarness = createDesktopHarness();
    ServerWindowHandles fServer;
};

TEST_F(SimulatorEndToEndTest, RunsATaskThroughItsRaceAndClosesThroughTheWindow)
{
    simulator::ServerFolderOptions options;
    options.timeScale = 600;
    options.scenario = "load 5 connect Tom 1234\nload 10 join Tom\nflight 5 release Tom\nflight 60 land Tom\n";
    const std::u16string executable = fHarness->installServer(fFolder.path() / "Server", options);
    const platform::ProcessId process = fHarness->startServer(executable);
    ASSERT_NE(process, 0u);
    fServer = fHarness->findServerWindow(process);
    ASSERT_TRUE(fServer.complete());
    EXPECT_EQ(windows().listBoxItems(fServer.flightPlans),
              (std::vector<std::u16string>{u"* Sample1.fpl", u"Sample2.fpl", u"Sample3.fpl"}));
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});

    pressStartStop();
    ASSERT_TRUE(waitForStatus(u"Stop join in:"));
    EXPECT_TRUE(waitForLine(u"Dedicated server started"));
    ASSERT_TRUE(waitForLine(u"Tom entered the game."));
    EXPECT_EQ(windows().listBoxItems(fServer.pilots), std::vector<std::u16string>{u"Tom (1234)"});

    windows().setWindowText(fServer.input, u".start");
    windows().postKeyDownEnter(fServer.input);
    ASSERT_TRUE(waitForLine(u"Flight started."));
    ASSERT_TRUE(waitForLine(u"Dedicated server restarting."));
    EXPECT_EQ(raceResultCount(), 1u);
    EXPECT_TRUE(waitForStatus(u"Stop join in:"));
    EXPECT_EQ(windows().listBoxItem(fServer.flightPlans, 1), u"* Sample2.fpl");

    pressStartStop();
    platform::WindowHandle confirm = 0;
    ASSERT_TRUE(fHarness->waitUntil([&] { return (confirm = fHarness->findDialog(process, u"Confirm")) != 0; }));
    windows().postKeyDownEnter(confirm);
    EXPECT_TRUE(waitForLine(u"Dedicated server stopped"));
    EXPECT_TRUE(waitForStatus(u"Server not running"));

    windows().postSystemCommand(fServer.main, platform::SystemCommand::Close);
    EXPECT_TRUE(fHarness->waitUntil([&] { return fHarness->processesOf(executable).empty(); }));
    EXPECT_FALSE(windows().isWindow(fServer.main));
}

TEST_F(SimulatorEndToEndTest, SpyListsTheRunningServer)
{
    const std::u16string executable = fHarness->installServer(fFolder.path() / "Server", simulator::ServerFolderOptions());
    ASSERT_NE(fHarness->startServer(executable), 0u);
    const std::string command = std::string(PENDREL_SPY_BINARY) + " '" + platform::toUtf8(executable) + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char buffer[4096];
    while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
        listing.append(buffer, read);
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(listing.find("class \"TDedicatedForm\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("class \"TspSkinMemo\""), std::string::npos) << listing;
}

} // namespace
