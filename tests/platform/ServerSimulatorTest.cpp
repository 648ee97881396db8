// The simulated server's behaviour, run in-process on a virtual clock through the fake backend.

#include "SimulatorHarness.h"

#include "platform/Text.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "simulator/server/ServerLogic.h"
#include "simulator/server/ServerSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testing_support;
using platform::ProcessId;

namespace {

class ServerSimulatorTest : public ::testing::Test
{
protected:
    ProcessId start(simulator::ServerFolderOptions options, const std::string& folder = "Server")
    {
        fExecutable = fHarness->installServer(fFolder.path() / folder, std::move(options));
        const ProcessId process = fHarness->startServer(fExecutable);
        fServer = fHarness->findServerWindow(process);
        return process;
    }

    platform::WindowSystem& windows() { return fHarness->windows(); }

    void clickStartStop(const ServerWindowHandles& server)
    {
        windows().postMouse(server.main, platform::MouseMessage::LeftButtonDown, 700, 544);
        windows().postMouse(server.main, platform::MouseMessage::LeftButtonUp, 700, 544);
    }

    void type(const std::u16string& text)
    {
        windows().setWindowText(fServer.input, text);
        windows().postKeyDownEnter(fServer.input);
    }

    bool outputShows(const std::u16string& line, int timeoutMs = 5000)
    {
        return fHarness->waitUntil([&] { return containsLine(windows(), fServer.output, line); }, timeoutMs);
    }

    std::vector<std::u16string> output() { return linesOf(windows().windowText(fServer.output)); }

    std::vector<std::filesystem::path> raceResults()
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder.path() / "Server" / "RaceResults", error)) {
            files.push_back(entry.path());
        }
        return files;
    }

    TemporaryFolder fFolder;
    std::unique_ptr<SimulatorHarness> fHarness = createFakeHarness();
    std::u16string fExecutable;
    ServerWindowHandles fServer;
};

const char* const kRaceScenario = R"(# two pilots fly the task
load 60 connect Tom 1234 TS
load 61 connect Anna 77
load 90 join Tom
load 95 join Anna
load 120 chat Anna hello all
flight 10 release Tom
flight 12 release Anna
flight 300 starttask Tom
flight 310 starttask Anna
flight 900 turn Tom
flight 1500 crash Anna
flight 1800 turn Tom
flight 2400 finish Tom
flight 2500 land Tom
this line is no event
)";

TEST_F(ServerSimulatorTest, PilotsFollowTheScenarioThroughARaceToItsResultFile)
{
    simulator::ServerFolderOptions options;
    options.scenario = kRaceScenario;
    options.joinTimeLimit = 5;
    options.timeScale = 60;
    start(options);
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Flight started.", 60 * 1000));
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.pilots, u"Tom (1234)"));
    ASSERT_TRUE(outputShows(u"Dedicated server restarting.", 3 * 60 * 1000));

    const std::vector<std::u16string> expected{u"Dedicated server started",
                                               u"Tom(1234) connected.",
                                               u"Anna(77) connected.",
                                               u"Tom entered the game.",
                                               u"Anna entered the game.",
                                               u"Anna: hello all",
                                               u"Flight started.",
                                               u"Tom released",
                                               u"Anna released",
                                               u"Tom started task.",
                                               u"Anna started task.",
                                               u"Tom turned North Hill.",
                                               u"Anna crashed.",
                                               u"Tom turned East Lake.",
                                               u"Tom completed task.",
                                               u"Tom landed.",
                                               u"Dedicated server restarting.",
                                               u"Dedicated server started"};
    EXPECT_EQ(output(), expected);
    EXPECT_EQ(windows().listBoxItem(fServer.flightPlans, 1), u"* Sample2.fpl");

    const std::vector<std::filesystem::path> results = raceResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].filename().string().starts_with("DSRace1 "));
    std::ifstream file(results[0]);
    std::string header, first, second;
    std::getline(file, header);
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(first.substr(0, first.find(",,") + 5), "1,1234,Tom,,TS,");
    EXPECT_TRUE(second.starts_with("2,77,Anna,,An,Crashed")) << second;
}

TEST_F(ServerSimulatorTest, LastFlightPlanEndsWithTheServerStopped)
{
    simulator::ServerFolderOptions options;
    options.flightPlanCount = 1;
    options.joinTimeLimit = 0;
    options.timeScale = 600;
    start(options);
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Dedicated server stopped", 30 * 1000));
    EXPECT_FALSE(containsLine(windows(), fServer.output, u"Dedicated server restarting."));
    EXPECT_EQ(raceResults().size(), 1u);
}

TEST_F(ServerSimulatorTest, StatusLinesFollowTheTaskFromJoinToRace)
{
    simulator::ServerFolderOptions options;
    options.joinTimeLimit = 2;
    options.timeScale = 60;
    start(options);
    clickStartStop(fServer);
    const std::vector<std::u16string> joining = windows().listBoxItems(fServer.status);
    EXPECT_EQ(joining, (std::vector<std::u16string>{u"Time: 12:00:00", u"Status: joining enabled", u"Stop join in: 2:00"}));
    ASSERT_TRUE(fHarness->waitUntil([&] { return anyItemStartsWith(windows(), fServer.status, u"Race starts in:"); }, 2100));
    EXPECT_EQ(windows().listBoxItem(fServer.status, 2), u"Race starts in: 1:00");
    ASSERT_TRUE(fHarness->waitUntil([&] { return anyItemStartsWith(windows(), fServer.status, u"DistanceFlown:"); }, 1100));
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.status, u"Status: race in progress"));
}

TEST_F(ServerSimulatorTest, AdminCommandsChangeJoinTimeAndRemovePilots)
{
    simulator::ServerFolderOptions options;
    options.scenario = "load 1 connect Tom 1234\nload 1 connect Eve 666\nload 300 connect Eve 666\n";
    options.timeScale = 60;
    start(options);
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Eve(666) connected."));
    const struct
    {
        std::u16string typed;
        std::u16string answer;
    } cases[] = {
        {u".stopjoin 5", u"Join time limit changed to 5 minutes."},
        {u".stopjoin 999999999999999999", u"Join time limit changed to 999999999999999999 minutes."},
        {u".stopjoin inf", u"Join time limit turned off."},
        {u".stopjoin soon", u"Syntax: .stopjoin TimeInMinutes or .stopjoin inf"},
        {u".kick 1234", u"Tom was kicked."},
        {u".ban 666", u"Eve was banned."},
        {u".kick 999", u"No player with ID 999."},
        {u".launch", u"Unknown command .launch."},
    };
    for (const auto& item : cases) {
        type(item.typed);
        EXPECT_TRUE(outputShows(item.answer)) << platform::toUtf8(item.typed);
    }
    EXPECT_TRUE(containsLine(windows(), fServer.output, u"Tom disconnected."));
    EXPECT_EQ(windows().listBoxCount(fServer.pilots), 0);
    // A banned pilot cannot come back.
    fHarness->waitUntil([] { return false; }, 6000);
    EXPECT_EQ(windows().listBoxCount(fServer.pilots), 0);
}

TEST_F(ServerSimulatorTest, LanguageFileGivesTitleAndStatusTexts)
{
    simulator::ServerFolderOptions options;
    options.language = "German";
    options.texts.windowTitle = "Condor Dedizierter Server Version";
    options.texts.serverNotRunning = "Server l\u00e4uft nicht";
    options.texts.stopJoinIn = "Beitritt endet in: %s";
    options.texts.status = "Zustand: %s";
    options.texts.joiningEnabled = "Beitritt m\u00f6glich";
    options.texts.time = "Zeit: %s";
    fExecutable = fHarness->installServer(fFolder.path() / "Server", options);
    ASSERT_TRUE(windows().openFile(fExecutable, u"", u"", platform::ShowMode::ShowNormal));
    const ProcessId process = fHarness->processesOf(fExecutable).at(0).processId;
    const platform::WindowHandle main = windows().threadWindows(process).at(0);
    EXPECT_EQ(windows().windowText(main), u"Condor Dedizierter Server Version 2.2.0");
    const platform::WindowHandle status = windows().childWindows(main).at(1);
    EXPECT_EQ(windows().listBoxItems(status), std::vector<std::u16string>{u"Server l\u00e4uft nicht"});
    windows().postMouse(main, platform::MouseMessage::LeftButtonDown, 700, 544);
    windows().postMouse(main, platform::MouseMessage::LeftButtonUp, 700, 544);
    EXPECT_EQ(windows().listBoxItems(status),
              (std::vector<std::u16string>{u"Zeit: 12:00:00", u"Zustand: Beitritt m\u00f6glich", u"Beitritt endet in: 10:00"}));
}

TEST_F(ServerSimulatorTest, TakenOrBadPortKeepsTheServerFromStarting)
{
    start(simulator::ServerFolderOptions(), "First");
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Dedicated server started"));

    // The second server is given the first one's host.ini, port included.
    start(simulator::ServerFolderOptions(), "Second");
    std::filesystem::copy_file(fFolder.path() / "First" / "host.ini", fFolder.path() / "Second" / "host.ini",
                               std::filesystem::copy_options::overwrite_existing);
    const platform::ProcessId second = fHarness->startServer(fExecutable);
    fServer = fHarness->findServerWindow(second);
    clickStartStop(fServer);
    EXPECT_TRUE(outputShows(u"Dedicated server could not be started."));

    simulator::ServerFolderOptions bad;
    bad.badPorts = "40000,40001,40002,40003,40004";
    start(bad, "Bad");
    clickStartStop(fServer);
    EXPECT_TRUE(outputShows(u"Dedicated server could not be started."));
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});
}

TEST_F(ServerSimulatorTest, BrokenFilesGiveAServerWithAnEmptyList)
{
    const struct
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> breakIt;
    } cases[] = {
        {"no host.ini", [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "host.ini"); }},
        {"garbled host.ini", [](const std::filesystem::path& folder) {
             std::ofstream(folder / "host.ini", std::ios::binary) << "\x01\xff[[General\nPort==x\n\0\0";
         }},
        {"no list", [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "Pendrel.sfl"); }},
        {"list of missing files", [](const std::filesystem::path& folder) {
             std::ofstream(folder / "Pendrel.sfl") << "C:\\Condor\\FlightPlans\\Gone.fpl\r\n/nowhere/x.fpl\r\n";
         }},
        {"garbled flight plans", [](const std::filesystem::path& folder) {
             for (int number = 1; number <= 3; ++number) {
                 std::ofstream(simulator::sampleFlightPlanPath(folder, number), std::ios::binary) << "[Task]\nCount=many\n\xff\xfe";
             }
         }},
    };
    int index = 0;
    for (const auto& item : cases) {
        const std::filesystem::path folder = fFolder.path() / ("Broken" + std::to_string(index++));
        const std::u16string executable = fHarness->installServer(folder, simulator::ServerFolderOptions());
        item.breakIt(folder);
        const ProcessId process = fHarness->startServer(executable);
        ASSERT_NE(process, 0u) << item.name;
        const ServerWindowHandles server = fHarness->findServerWindow(process);
        EXPECT_EQ(windows().listBoxCount(server.flightPlans), 0) << item.name;
        clickStartStop(server);
        EXPECT_TRUE(containsLine(windows(), server.output, u"There is no flight plan to load.")) << item.name;
    }
}

TEST_F(ServerSimulatorTest, CloseDuringATaskAsksAndClosesOnEnter)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    clickStartStop(fServer);
    windows().postSystemCommand(fServer.main, platform::SystemCommand::Close);
    const platform::WindowHandle confirm = fHarness->findDialog(process, u"Confirm");
    ASSERT_NE(confirm, 0u);
    // The modal box keeps the main window from reacting.
    clickStartStop(fServer);
    EXPECT_TRUE(fHarness->processesOf(fExecutable).size() == 1);
    windows().postKeyDownEnter(confirm);
    EXPECT_TRUE(fHarness->processesOf(fExecutable).empty());
}

TEST_F(ServerSimulatorTest, FaultsRefuseCloseAndSlowStart)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    simulator::ServerLogic* logic = dynamic_cast<platform::FakeWindowSystem&>(windows()).server(process);
    ASSERT_NE(logic, nullptr);
    logic->setRefuseClose(true);
    windows().postSystemCommand(fServer.main, platform::SystemCommand::Close);
    EXPECT_EQ(fHarness->processesOf(fExecutable).size(), 1u);

    logic->setLoadDelay(3000);
    clickStartStop(fServer);
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});
    EXPECT_TRUE(fHarness->waitUntil([&] { return anyItemStartsWith(windows(), fServer.status, u"Stop join in:"); }, 3100));

    logic->injectStatus(u"Extra status");
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.status, u"Extra status"));
    logic->injectStatus(u"");
    EXPECT_FALSE(anyItemStartsWith(windows(), fServer.status, u"Extra status"));
}

TEST_F(ServerSimulatorTest, IncompleteWindowLacksItsPilotListForGood)
{
    const std::filesystem::path folder = fFolder.path() / "Incomplete";
    fExecutable = fHarness->installServer(folder, simulator::ServerFolderOptions());
    std::ofstream(folder / "simulator.ini", std::ios::app) << "IncompleteWindow=1\r\n";
    ASSERT_TRUE(windows().openFile(fExecutable, u"", u"", platform::ShowMode::ShowNormal));
    const ProcessId process = fHarness->processesOf(fExecutable).at(0).processId;
    EXPECT_FALSE(fHarness->waitUntil([&] { return fHarness->findServerWindow(process).complete(); }, 10000));
    const ServerWindowHandles server = fHarness->findServerWindow(process);
    EXPECT_NE(server.main, 0u);
    EXPECT_NE(server.status, 0u);
    EXPECT_EQ(server.pilots, 0u);
    EXPECT_FALSE(server.complete());
}

TEST_F(ServerSimulatorTest, HungServerHandlesThePostedClickWhenItAnswersAgain)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    auto& fake = dynamic_cast<platform::FakeWindowSystem&>(windows());
    fake.setHung(process, true);
    clickStartStop(fServer);
    EXPECT_FALSE(windows().setWindowText(fServer.input, u"lost"));
    EXPECT_EQ(windows().listBoxCount(fServer.status), 0);
    fake.setHung(process, false);
    EXPECT_TRUE(outputShows(u"Dedicated server started"));
}

TEST_F(ServerSimulatorTest, StartupDelayKeepsTheWindowAwayForAWhile)
{
    const std::filesystem::path folder = fFolder.path() / "Late";
    fExecutable = fHarness->installServer(folder, simulator::ServerFolderOptions());
    std::ofstream(folder / "simulator.ini", std::ios::app) << "StartupDelayMs=2000\r\n";
    ASSERT_TRUE(windows().openFile(fExecutable, u"", u"", platform::ShowMode::ShowNormal));
    const ProcessId process = fHarness->processesOf(fExecutable).at(0).processId;
    EXPECT_TRUE(windows().threadWindows(process).empty());
    EXPECT_FALSE(fHarness->waitUntil([&] { return !windows().threadWindows(process).empty(); }, 1900));
    EXPECT_TRUE(fHarness->waitUntil([&] { return !windows().threadWindows(process).empty(); }, 200));
}

// --- numbers that do not fit ---

// Sets "key=value" in a file of the server folder: replaces the key's line, or adds one at the end.
void setValue(const std::filesystem::path& file, const std::string& key, const std::string& value)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::string content;
    bool replaced = false;
    while (std::getline(in, line)) {
        if (line.starts_with(key + "=")) {
            line = key + "=" + value + "\r";
            replaced = true;
        }
        content += line + "\n";
    }
    in.close();
    if (!replaced) {
        content += key + "=" + value + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << content;
}

struct NumberCase
{
    const char* name;
    const char* file;
    const char* key;
    std::string value;
    std::function<double(const simulator::ServerSetup&)> used;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const NumberCase& item)
{
    return out << item.name;
}

const std::string kManyDigits = "0" + std::string(400, '8');
const char* const kFirstPlan = "FlightPlans/Sample1.fpl";

double firstStartTime(const simulator::ServerSetup& setup)
{
    return setup.flightPlans.at(0).startTimeHours;
}

const NumberCase kNumberCases[] = {
    {"LoadDelayOfManyDigits", "simulator.ini", "LoadDelayMs", kManyDigits,
     [](const simulator::ServerSetup& setup) { return setup.options.loadDelayMs; }, 3'600'000},
    {"StartupDelayInExponentForm", "simulator.ini", "StartupDelayMs", "1e10",
     [](const simulator::ServerSetup& setup) { return setup.options.startupDelayMs; }, 3'600'000},
    {"NegativeStartupDelay", "simulator.ini", "StartupDelayMs", "-5",
     [](const simulator::ServerSetup& setup) { return setup.options.startupDelayMs; }, 0},
    {"InfiniteTimeScale", "simulator.ini", "TimeScale", "inf",
     [](const simulator::ServerSetup& setup) { return setup.options.timeScale; }, 1e6},
    {"TimeScaleThatIsNoNumber", "simulator.ini", "TimeScale", "fast",
     [](const simulator::ServerSetup& setup) { return setup.options.timeScale; }, 1},
    {"HugeStartTime", kFirstPlan, "StartTime", "1e300", firstStartTime, 24},
    {"StartTimeThatIsNotANumber", kFirstPlan, "StartTime", "nan", firstStartTime, 12},
    {"HugeRaceStartDelay", kFirstPlan, "RaceStartDelay", "1e300",
     [](const simulator::ServerSetup& setup) { return setup.flightPlans.at(0).raceStartDelayMinutes; }, 24 * 60},
    {"TurnpointFarOutside", kFirstPlan, "TPPosX4", "-1e999",
     [](const simulator::ServerSetup& setup) { return setup.flightPlans.at(0).distanceKm > 1e5 ? 1 : 0; }, 1},
    {"PortOfManyDigits", "host.ini", "Port", kManyDigits,
     [](const simulator::ServerSetup& setup) { return setup.host.port; }, 65535},
};

class ServerNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(ServerNumberTest, ValueIsClampedOrReplacedAndReportedAndTheServerRunsWithIt)
{
    const NumberCase& item = GetParam();
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createFakeHarness();
    simulator::ServerFolderOptions options;
    options.timeScale = 600;
    const std::u16string executable = harness->installServer(folder.path() / "Server", options);
    const std::filesystem::path serverFolder = folder.path() / "Server";
    setValue(serverFolder / item.file, item.key, item.value);

    const simulator::ServerSetup setup = simulator::ServerSetup::load(serverFolder, {});
    EXPECT_DOUBLE_EQ(item.used(setup), item.expected);
    ASSERT_EQ(setup.problems.size(), 1u);
    EXPECT_NE(setup.problems[0].find(std::string(item.key) + "="), std::string::npos) << setup.problems[0];
    EXPECT_LT(setup.problems[0].size(), 200u) << setup.problems[0];

    // Loading the task and counting down to the race shows the values on the status lines.
    if (setup.options.loadDelayMs > 0 || setup.options.startupDelayMs > 0) {
        return;
    }
    const ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    const ServerWindowHandles server = harness->findServerWindow(process);
    platform::WindowSystem& windows = harness->windows();
    windows.postMouse(server.main, platform::MouseMessage::LeftButtonDown, 700, 544);
    windows.postMouse(server.main, platform::MouseMessage::LeftButtonUp, 700, 544);
    ASSERT_TRUE(harness->waitUntil([&] { return anyItemStartsWith(windows, server.status, u"Stop join in:"); }));
    windows.setWindowText(server.input, u".start");
    windows.postKeyDownEnter(server.input);
    EXPECT_TRUE(harness->waitUntil([&] { return anyItemStartsWith(windows, server.status, u"Race starts in:"); }));
}

TEST(ServerSetupNumbersTest, ScenarioTimesThatDoNotFitAreReported)
{
    const simulator::Scenario scenario =
        simulator::Scenario::parse("load nan join Tom\nload 1e400 join Tom\nload -3 join Tom\nload 5 join Tom\n");
    ASSERT_EQ(scenario.events().size(), 3u);
    EXPECT_EQ(scenario.events()[0].seconds, 1e9);
    EXPECT_EQ(scenario.events()[1].seconds, 0);
    EXPECT_EQ(scenario.events()[2].seconds, 5);
    EXPECT_EQ(scenario.problems().size(), 3u);
}

TEST(ServerSetupNumbersTest, NumbersThatFitAreNotReported)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createFakeHarness();
    harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    setValue(folder.path() / "Server" / "simulator.ini", "LoadDelayMs", "1500");
    const simulator::ServerSetup setup = simulator::ServerSetup::load(folder.path() / "Server", {"--TimeScale=2.5"});
    EXPECT_EQ(setup.options.loadDelayMs, 1500);
    EXPECT_EQ(setup.options.timeScale, 2.5);
    EXPECT_TRUE(setup.problems.empty()) << setup.problems.at(0);
}

INSTANTIATE_TEST_SUITE_P(Values, ServerNumberTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
