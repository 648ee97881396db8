// The simulated server's behaviour, run in-process on a virtual clock through the fake backend.

#include "SimulatorHarness.h"

#include "platform/Text.h"
#include "platform/VirtualClock.h"
#include "simulator/fake/FakeRegistry.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "simulator/server/Scenario.h"
#include "simulator/server/ServerLogic.h"
#include "simulator/server/ServerSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace testing_support;
using platform::ProcessId;

namespace {

// Gives each test a temporary folder, a harness on the fake backend and helpers that act on one
// server. The helpers read fServer, the windows of the server looked at last, so a test that
// starts a server without start() has to fill fServer before it calls them.
class ServerSimulatorTest : public ::testing::Test
{
protected:
    // Installs a server folder, starts its program and looks up its windows. A second call
    // overwrites fExecutable and fServer, so from then on the helpers speak to the newer server
    // while the older one keeps running.
    ProcessId start(simulator::ServerFolderOptions options, const std::string& folder = "Server")
    {
        fExecutable = fHarness->installServer(fFolder.path() / folder, std::move(options));
        const ProcessId process = fHarness->startServer(fExecutable);
        fServer = fHarness->findServerWindow(process);
        return process;
    }

    platform::WindowSystem& windows() { return fHarness->windows(); }

    // Posts a press and a release to the main window itself, at the spot of the start/stop button.
    // The same click starts a stopped server and asks to stop a running one, so its effect depends
    // on the server's state.
    void clickStartStop(const ServerWindowHandles& server)
    {
        windows().postMouse(server.main, platform::MouseMessage::LeftButtonDown, 700, 544);
        windows().postMouse(server.main, platform::MouseMessage::LeftButtonUp, 700, 544);
    }

    void type(const std::u16string& text)
    {
        // The text has to be in the box before Enter is posted, because Enter is what submits it.
        windows().setWindowText(fServer.input, text);
        windows().postKeyDownEnter(fServer.input);
    }

    bool outputShows(const std::u16string& line, int timeoutMs = 5000)
    {
        return fHarness->waitUntil([&] { return containsLine(windows(), fServer.output, line); }, timeoutMs);
    }

    std::vector<std::u16string> output() { return linesOf(windows().windowText(fServer.output)); }

    // Counts equal lines, so that a test can tell a new answer from the same answer given earlier.
    long outputCount(const std::u16string& line)
    {
        const std::vector<std::u16string> lines = output();
        return std::count(lines.begin(), lines.end(), line);
    }

    // Compares the start of a line, since the rest often changes with the clock, as in "Stop join
    // in: 0:02:00".
    bool statusShows(const std::u16string& prefix, int timeoutMs = 5000)
    {
        return fHarness->waitUntil([&] { return anyItemStartsWith(windows(), fServer.status, prefix); }, timeoutMs);
    }

    // Lets the clock run for a while, looking at the server all along as a supervisor does.
    void wait(int milliseconds)
    {
        // The condition never holds, so waitUntil runs to its time limit; the process snapshot is
        // taken at each look.
        fHarness->waitUntil(
            [&] {
                windows().processSnapshot();
                return false;
            },
            milliseconds);
    }

    void appendToSimulatorIni(const std::string& folder, const std::string& lines)
    {
        // Appending keeps the settings that installServer wrote. The tests call this before they
        // start the program, so that the server finds the lines when it reads the file.
        std::ofstream(fFolder.path() / folder / "simulator.ini", std::ios::app) << lines;
    }

    // Gives a key of the folder's host.ini another value.
    static void setHostValue(const std::filesystem::path& folder, const std::string& key, const std::string& value)
    {
        std::ifstream in(folder / "host.ini", std::ios::binary);
        std::string host((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // Steps over the line feed, the key and the equals sign to the first character of the
        // value: for "\nPort=40000\r" found at 0 that is 0 + 4 + 2 = 6, the digit 4. The key must
        // already be in the file, not on its first line, and its line must end with a carriage
        // return, which marks the end of the value.
        const std::size_t start = host.find("\n" + key + "=") + key.size() + 2;
        host.replace(start, host.find('\r', start) - start, value);
        std::ofstream(folder / "host.ini", std::ios::binary) << host;
    }

    std::vector<std::filesystem::path> raceResults()
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // With the error code a missing RaceResults folder gives an empty list instead of an
        // exception. The order of the files is unspecified.
        for (const auto& entry : std::filesystem::directory_iterator(fFolder.path() / "Server" / "RaceResults", error)) {
            files.push_back(entry.path());
        }
        return files;
    }

    // Declared before the harness and therefore destroyed after it, so the folder outlives the
    // servers that run from it.
    TemporaryFolder fFolder;
    std::unique_ptr<SimulatorHarness> fHarness = createFakeHarness();
    std::u16string fExecutable;
    ServerWindowHandles fServer;
};

// Each event line holds a phase, a time in game seconds, an event and, where needed, a pilot and
// an argument. Load times count from the loading of the task, flight times from the start of the
// flight. Anna connects without the last field that Tom has, to show what the result file then
// holds for her. The first and last lines are no events and must not keep the others from being
// read.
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

// Runs one whole race from the scenario and compares the complete output, then the result file.
TEST_F(ServerSimulatorTest, PilotsFollowTheScenarioThroughARaceToItsResultFile)
{
    simulator::ServerFolderOptions options;
    options.scenario = kRaceScenario;
    // At 60 game seconds per second the five join minutes last 5 seconds, and the last load event,
    // at 120, comes after 2 of them, well before the flight starts.
    options.joinTimeLimit = 5;
    options.timeScale = 60;
    start(options);
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Flight started.", 60 * 1000));
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.pilots, u"Tom (1234)"));
    ASSERT_TRUE(outputShows(u"Dedicated server restarting.", 3 * 60 * 1000));
    // Index 1 is the second item of the list. Its star shows that the restarted server has gone on
    // to the next flight plan.
    ASSERT_TRUE(fHarness->waitUntil([&] { return windows().listBoxItem(fServer.flightPlans, 1) == u"* Sample2.fpl"; }));

    // The whole output is compared, so an extra line or another order fails too. "Race started!"
    // is not in the scenario: it comes from the server's own countdown, between the releases at 12
    // and the first start at 300. The turn events name no turnpoint; the server counts them, so
    // Tom's first is North Hill and his second East Lake. The last line belongs to the next task.
    const std::vector<std::u16string> expected{u"Dedicated server started",
                                               u"Tom(1234) connected.",
                                               u"Anna(77) connected.",
                                               u"Tom entered the game.",
                                               u"Anna entered the game.",
                                               u"Anna: hello all",
                                               u"Flight started.",
                                               u"Tom released",
                                               u"Anna released",
                                               u"Race started!",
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

    const std::vector<std::filesystem::path> results = raceResults();
    // Stops the test here if there is no file, since results[0] is used next.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].filename().string().starts_with("DSRace1 "));
    std::ifstream file(results[0]);
    std::string header, first, second;
    std::getline(file, header);
    std::getline(file, first);
    std::getline(file, second);
    // Keeps the line up to the comma after "TS": the double comma is found at 10, and 10 + 5 = 15
    // characters make up "1,1234,Tom,,TS,". The later fields are left out of the comparison.
    // Without a double comma npos + 5 wraps to 4, and the short text does not match.
    EXPECT_EQ(first.substr(0, first.find(",,") + 5), "1,1234,Tom,,TS,");
    // Anna crashed and so comes second. The field that holds TS for Tom holds "An" for her,
    // although the scenario gave her none.
    EXPECT_TRUE(second.starts_with("2,77,Anna,,An,Crashed")) << second;
}

// Landings do not end a race: the server goes on until it ends the race itself.
TEST_F(ServerSimulatorTest, RaceGoesOnAfterEveryPilotLandedUntilTheServerEndsIt)
{
    const struct
    {
        const char* name;
        std::string scenarioEnd;
        std::string simulatorIni;
        // Game seconds from the flight start: still racing at the first, restarted by the second.
        int stillRacing;
        // Both marks lie 20 game seconds from the expected end. The endrace event at 900 lies
        // between 880 and 920. RaceMinutes=20 gives 1200 seconds, counted from a race start 60
        // seconds after the flight start, so the end at 1260 lies between 1240 and 1280.
        int ended;
    } cases[] = {
        {"ended by the scenario", "flight 900 endrace\n", "", 880, 920},
        {"ended by the task time", "", "RaceMinutes=20\r\n", 60 + 1180, 60 + 1220},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        simulator::ServerFolderOptions options;
        options.timeScale = 60;
        options.joinTimeLimit = 1;
        options.scenario = "load 1 connect Tom 1\nload 2 join Tom\nflight 5 release Tom\nflight 100 land Tom\n" +
                           item.scenarioEnd;
        // The case name goes into the folder name, so the cases share no files and no executable
        // path.
        const std::string folder = std::string("Server ") + item.name;
        fExecutable = fHarness->installServer(fFolder.path() / folder, options);
        // The lines must be in place before the server starts in the next statement. For the first
        // case nothing is added.
        appendToSimulatorIni(folder, item.simulatorIni);
        fServer = fHarness->findServerWindow(fHarness->startServer(fExecutable));
        clickStartStop(fServer);
        ASSERT_TRUE(outputShows(u"Flight started.", 2 * 60 * 1000));
        // One game second is 1000 / 60 real milliseconds.
        ASSERT_TRUE(outputShows(u"Tom landed.", 100 * 1000 / 60 + 100));
        // The clock stands at about game second 100, where Tom landed. For the first case (880 -
        // 100) * 1000 / 60 = 13000 ms lead to game second 880, for the second 19000 ms lead to
        // 1240.
        wait((item.stillRacing - 100) * 1000 / 60);
        EXPECT_FALSE(containsLine(windows(), fServer.output, u"Dedicated server restarting."));
        // The distance line belongs to a running race, so it shows that the server is still racing
        // and not merely slow to restart.
        EXPECT_TRUE(anyItemStartsWith(windows(), fServer.status, u"DistanceFlown:"));
        // The 40 game seconds between the marks are 40 * 1000 / 60 = 666 ms; the restart has to
        // come within them.
        EXPECT_TRUE(outputShows(u"Dedicated server restarting.", (item.ended - item.stillRacing) * 1000 / 60));
    }
}

// With a single flight plan there is nothing to go on to, so the server stops after the race
// instead of restarting. The race still leaves its result file.
TEST_F(ServerSimulatorTest, LastFlightPlanEndsWithTheServerStopped)
{
    simulator::ServerFolderOptions options;
    options.flightPlanCount = 1;
    options.joinTimeLimit = 0;
    // At 600 game seconds per second the 30 seconds allowed below cover five game hours.
    options.timeScale = 600;
    start(options);
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Dedicated server stopped", 30 * 1000));
    EXPECT_FALSE(containsLine(windows(), fServer.output, u"Dedicated server restarting."));
    EXPECT_EQ(raceResults().size(), 1u);
}

// Follows the status list through joining, countdown and race. The times are exact because the
// clock is virtual.
TEST_F(ServerSimulatorTest, StatusLinesFollowTheTaskFromJoinToRace)
{
    simulator::ServerFolderOptions options;
    options.joinTimeLimit = 2;
    options.timeScale = 60;
    start(options);
    clickStartStop(fServer);
    ASSERT_TRUE(statusShows(u"Stop join in:"));
    // Read as soon as the countdown line is there. At scale 60 a game second lasts under 17 ms, so
    // any wait before this would change the times compared below.
    const std::vector<std::u16string> joining = windows().listBoxItems(fServer.status);
    EXPECT_EQ(joining,
              (std::vector<std::u16string>{u"Time: 12:00:00", u"Status: joining enabled", u"Stop join in: 0:02:00"}));

    // The flight starts with the join time's end; the race, and with it the distance, a countdown later.
    ASSERT_TRUE(outputShows(u"Flight started.", 2100));
    EXPECT_EQ(windows().listBoxItem(fServer.status, 2), u"Race starts in: 0:01:00");
    EXPECT_FALSE(containsLine(windows(), fServer.output, u"Race started!"));
    // The countdown of one game minute takes 1000 ms, again with 100 ms to spare.
    ASSERT_TRUE(outputShows(u"Race started!", 1100));
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.status, u"DistanceFlown: 0.0 km"));
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.status, u"Status: race in progress"));
}

// Types the admin commands one after the other into one running server; later rows build on what
// earlier ones did.
TEST_F(ServerSimulatorTest, AdminCommandsChangeJoinTimeAndRemovePilots)
{
    simulator::ServerFolderOptions options;
    // Tim and Tam share the last field T1, so a kick by T1 fits two pilots and must be refused.
    // Eve tries to connect again at 300, after she was banned.
    options.scenario = "load 1 connect Tom 1234\nload 1 connect Eve 666\nload 1 connect Tim 11 T1\n"
                       "load 1 connect Tam 12 T1\nload 300 connect Eve 666\n";
    options.timeScale = 60;
    start(options);
    clickStartStop(fServer);
    // Tam is on the last of the four lines for second 1, so the others have connected before him.
    ASSERT_TRUE(outputShows(u"Tam(12) connected."));
    // The limit of 18 digits still fits a 64-bit integer, but not once it is turned into seconds;
    // the server has to repeat it unharmed. The "inf" row that follows switches the limit off, so
    // joining does not end during the long wait below.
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
        {u".kick 999", u"Player does not exist or is not unique."},
        {u".kick T1", u"Player does not exist or is not unique."},
        {u".launch", u"Unknown command .launch."},
    };
    for (const auto& item : cases) {
        // Two rows expect the same refusal. Looking for the line alone would find the first one
        // again, so the count has to grow by exactly one.
        const long before = outputCount(item.answer);
        type(item.typed);
        EXPECT_TRUE(fHarness->waitUntil([&] { return outputCount(item.answer) == before + 1; }))
            << platform::toUtf8(item.typed);
    }
    EXPECT_TRUE(containsLine(windows(), fServer.output, u"Tom disconnected."));
    EXPECT_EQ(windows().listBoxItems(fServer.pilots), (std::vector<std::u16string>{u"Tim (11)", u"Tam (12)"}));
    // A banned pilot cannot come back.
    wait(6000);
    EXPECT_EQ(windows().listBoxCount(fServer.pilots), 2);
}

// The texts come from the language file of the installation and language the registry names, as the
// supervisor finds them, never from the server's own folder.
TEST_F(ServerSimulatorTest, LanguageFileOfTheRegisteredInstallationGivesTitleAndStatusTexts)
{
    using platform::RegistryRoot;
    // The cast to a reference throws if the harness runs on another backend, so fake is valid from
    // here on.
    platform::FakeWindowSystem& fake = dynamic_cast<platform::FakeWindowSystem&>(windows());
    platform::FakeRegistry& registry = fake.registry();
    simulator::ServerFolderOptions german;
    german.language = "German";
    german.texts = simulator::LanguageTexts::forLanguage("German");
    // Has both the program and the German language file, so it counts as an installation.
    const std::filesystem::path condor = fFolder.path() / "Condor";
    fHarness->installServer(condor, german);
    const std::filesystem::path noProgram = fFolder.path() / "NoProgram";
    fHarness->installServer(noProgram, german);
    // Keeps the German file but loses the program, which must be enough for the folder to be
    // passed over.
    std::filesystem::remove(noProgram / "CondorDedicated.exe");
    // The server's own folder holds a German file too.
    fExecutable = fHarness->installServer(fFolder.path() / "Server", german);

    const std::vector<std::u16string> germanLines{u"Spielzeit: 12:00:00", u"Lage: Einstieg offen",
                                                  u"Einstieg endet in: 0:10:00"};
    const std::vector<std::u16string> englishLines{u"Time: 12:00:00", u"Status: joining enabled",
                                                   u"Stop join in: 0:10:00"};
    // The user's folder comes first and the machine's is used when the user has none. When no
    // folder fits, or the language has no file there, the server falls back to English, even
    // though the German file lies in its own folder. In the Klingon row the installation is good
    // and the language alone is at fault.
    const struct
    {
        const char* name;
        std::filesystem::path userFolder;
        std::filesystem::path machineFolder;
        std::u16string language;
        std::u16string title;
        std::u16string notRunning;
        std::vector<std::u16string> joining;
    } cases[] = {
        {"the user's installation in German", condor, {}, u"German", u"Condor Wettbewerbsserver, Version 2.2.0",
         u"Server ist nicht gestartet", germanLines},
        {"the machine's installation when the user has none", {}, condor, u"German",
         u"Condor Wettbewerbsserver, Version 2.2.0", u"Server ist nicht gestartet", germanLines},
        {"no installation named", {}, {}, u"German", u"Condor dedicated server version 2.2.0", u"Server not running",
         englishLines},
        {"an installation without the program", noProgram, {}, u"German", u"Condor dedicated server version 2.2.0",
         u"Server not running", englishLines},
        {"a language without a file", condor, {}, u"Klingon", u"Condor dedicated server version 2.2.0",
         u"Server not running", englishLines},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Removes the values of the previous case, so that a case depends on its own row alone.
        registry.clear();
        registry.set(RegistryRoot::CurrentUser, u"SOFTWARE\\Condor", u"InstallDir", pathText(item.userFolder));
        registry.set(RegistryRoot::LocalMachine, u"SOFTWARE\\Condor", u"InstallDir", pathText(item.machineFolder));
        registry.set(RegistryRoot::CurrentUser, u"SOFTWARE\\Condor", u"Language", item.language);
        // The processes are listed before the launch so that the one picked below can be shown to
        // be new.
        std::vector<ProcessId> before;
        for (const platform::ProcessEntry& entry : fHarness->processesOf(fExecutable)) {
            before.push_back(entry.processId);
        }
        ASSERT_TRUE(windows().openFile(fExecutable, u"", u"", platform::ShowMode::ShowNormal));
        const ProcessId process = fHarness->processesOf(fExecutable).back().processId;
        // Fails if the last entry is an older process, which would mean that the wrong server is
        // being looked at.
        ASSERT_EQ(std::count(before.begin(), before.end(), process), 0);
        platform::WindowHandle main = 0;
        platform::WindowHandle status = 0;
        // The handles are looked up anew on each try, because the window and its controls may not
        // be there yet. Until then both are 0 or the list is empty, and the wait goes on. The
        // status list is the second child of the main window.
        ASSERT_TRUE(fHarness->waitUntil([&] {
            const std::vector<platform::WindowHandle> windowsOf = windows().threadWindows(process);
            main = windowsOf.empty() ? 0 : windowsOf[0];
            const std::vector<platform::WindowHandle> controls = windows().childWindows(main);
            status = controls.size() > 1 ? controls[1] : 0;
            return windows().listBoxCount(status) > 0;
        }));
        EXPECT_EQ(windows().windowText(main), item.title);
        // Compares the whole list, so the text for a stopped server has to be its one and only
        // line.
        EXPECT_EQ(windows().listBoxItems(status), std::vector<std::u16string>{item.notRunning});
        // The same click as in clickStartStop(), written out because this test keeps plain handles
        // and does not fill fServer.
        windows().postMouse(main, platform::MouseMessage::LeftButtonDown, 700, 544);
        windows().postMouse(main, platform::MouseMessage::LeftButtonUp, 700, 544);
        // A loaded task shows three lines, time, status and join countdown, against one line
        // before.
        EXPECT_TRUE(fHarness->waitUntil([&] { return windows().listBoxCount(status) == 3; }));
        EXPECT_EQ(windows().listBoxItems(status), item.joining);
        // The next case starts a server from the same folder and so with the same port; this one
        // must be gone or the port would be taken.
        fake.endProcess(process);
    }
}

TEST_F(ServerSimulatorTest, TakenOrBadPortKeepsTheServerFromStarting)
{
    // Stays running to the end of the test and so keeps its port taken.
    start(simulator::ServerFolderOptions(), "First");
    clickStartStop(fServer);
    ASSERT_TRUE(outputShows(u"Dedicated server started"));

    // The second server is given the first one's host.ini, port included.
    start(simulator::ServerFolderOptions(), "Second");
    std::filesystem::copy_file(fFolder.path() / "First" / "host.ini", fFolder.path() / "Second" / "host.ini",
                               std::filesystem::copy_options::overwrite_existing);
    // The process that start() launched began before host.ini was replaced, so another one is
    // started from the same folder after the copy.
    const platform::ProcessId second = fHarness->startServer(fExecutable);
    fServer = fHarness->findServerWindow(second);
    clickStartStop(fServer);
    EXPECT_TRUE(outputShows(u"Dedicated server could not be started."));

    simulator::ServerFolderOptions bad;
    // The test needs the port of the installed folder to be one of these five.
    bad.badPorts = "40000,40001,40002,40003,40004";
    start(bad, "Bad");
    clickStartStop(fServer);
    EXPECT_TRUE(outputShows(u"Dedicated server could not be started."));
    // A failed start must leave the status as it was before the click.
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});
}

// Damages one part of a complete folder per case. In each case the program must still start, show
// an empty list and answer the start click with a message.
TEST_F(ServerSimulatorTest, BrokenFilesGiveAServerWithAnEmptyList)
{
    const struct
    {
        const char* name;
        // Gets the folder after it was installed and before the server starts.
        std::function<void(const std::filesystem::path&)> breakIt;
    } cases[] = {
        {"no host.ini", [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "host.ini"); }},
        {"garbled host.ini", [](const std::filesystem::path& folder) {
             std::ofstream(folder / "host.ini", std::ios::binary) << "\x01\xff[[General\nPort==x\n\0\0";
         }},
        {"no list", [](const std::filesystem::path& folder) { std::filesystem::remove(folder / "Pendrel.sfl"); }},
        {"list of missing files", [](const std::filesystem::path& folder) {
             // The list itself can be read, but neither of the flight plans it names exists.
             std::ofstream(folder / "Pendrel.sfl") << "C:\\Condor\\FlightPlans\\Gone.fpl\r\n/nowhere/x.fpl\r\n";
         }},
        {"garbled flight plans", [](const std::filesystem::path& folder) {
             // An installed folder has three sample plans by default. All of them are garbled,
             // since one good plan would leave an entry in the list.
             for (int number = 1; number <= 3; ++number) {
                 std::ofstream(simulator::sampleFlightPlanPath(folder, number), std::ios::binary) << "[Task]\nCount=many\n\xff\xfe";
             }
         }},
    };
    int index = 0;
    for (const auto& item : cases) {
        // The number gives each case a folder of its own: Broken0, Broken1 and so on.
        const std::filesystem::path folder = fFolder.path() / ("Broken" + std::to_string(index++));
        const std::u16string executable = fHarness->installServer(folder, simulator::ServerFolderOptions());
        item.breakIt(folder);
        const ProcessId process = fHarness->startServer(executable);
        ASSERT_NE(process, 0u) << item.name;
        const ServerWindowHandles server = fHarness->findServerWindow(process);
        // The list is checked before the click, so the broken files must already have been dealt
        // with when the window is complete.
        EXPECT_EQ(windows().listBoxCount(server.flightPlans), 0) << item.name;
        clickStartStop(server);
        EXPECT_TRUE(fHarness->waitUntil([&] {
            return containsLine(windows(), server.output, u"There is no flight plan to load.");
        })) << item.name;
    }
}

// Closing a server with a loaded task must ask first, and Enter on the box must then close it.
TEST_F(ServerSimulatorTest, CloseDuringATaskAsksAndClosesOnEnter)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    clickStartStop(fServer);
    // The task has to be loaded before Close is posted; the question belongs to a running task.
    ASSERT_TRUE(statusShows(u"Stop join in:"));
    windows().postSystemCommand(fServer.main, platform::SystemCommand::Close);
    platform::WindowHandle confirm = 0;
    // The assignment inside the condition keeps the handle that ended the wait.
    ASSERT_TRUE(fHarness->waitUntil([&] { return (confirm = fHarness->findDialog(process, u"Confirm")) != 0; }));
    // The modal box keeps the main window from reacting.
    clickStartStop(fServer);
    // Gives the click time to have an effect, so that the checks below would notice one.
    wait(500);
    EXPECT_EQ(fHarness->processesOf(fExecutable).size(), 1u);
    // The same handle means that the click neither closed the box nor opened another.
    EXPECT_EQ(fHarness->findDialog(process, u"Confirm"), confirm);
    windows().postKeyDownEnter(confirm);
    // Looked at with no wait in between, so the process must end as a result of the key itself.
    EXPECT_TRUE(fHarness->processesOf(fExecutable).empty());
}

// Switches faults on in the running server through its ServerLogic and checks that each shows from
// the outside.
TEST_F(ServerSimulatorTest, FaultsRefuseCloseAndSlowStart)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    simulator::ServerLogic* logic = dynamic_cast<platform::FakeWindowSystem&>(windows()).server(process);
    ASSERT_NE(logic, nullptr);
    logic->setRefuseClose(true);
    windows().postSystemCommand(fServer.main, platform::SystemCommand::Close);
    // No task is loaded here, so there is nothing to confirm, and the process outliving the whole
    // second is due to the refusal.
    EXPECT_FALSE(fHarness->waitUntil([&] { return fHarness->processesOf(fExecutable).empty(); }, 1000));

    // The delay lies between the click and the loaded task. After 3000 ms the old status must
    // still stand, and 200 ms more must be enough for the new one.
    logic->setLoadDelay(3000);
    clickStartStop(fServer);
    wait(3000);
    EXPECT_EQ(windows().listBoxItems(fServer.status), std::vector<std::u16string>{u"Server not running"});
    EXPECT_TRUE(statusShows(u"Stop join in:", 200));

    logic->injectStatus(u"Extra status");
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.status, u"Extra status"));
    // An empty text takes the injected line away again.
    logic->injectStatus(u"");
    EXPECT_FALSE(anyItemStartsWith(windows(), fServer.status, u"Extra status"));
}

// A window that never gets its pilot list must be reported as incomplete however long one waits,
// while its other parts can still be found.
TEST_F(ServerSimulatorTest, IncompleteWindowLacksItsPilotListForGood)
{
    const std::filesystem::path folder = fFolder.path() / "Incomplete";
    fExecutable = fHarness->installServer(folder, simulator::ServerFolderOptions());
    std::ofstream(folder / "simulator.ini", std::ios::app) << "IncompleteWindow=1\r\n";
    ASSERT_TRUE(windows().openFile(fExecutable, u"", u"", platform::ShowMode::ShowNormal));
    const ProcessId process = fHarness->processesOf(fExecutable).at(0).processId;
    // Waits the full 10 seconds, so that a list which merely comes late would be noticed.
    EXPECT_FALSE(fHarness->waitUntil([&] { return fHarness->findServerWindow(process).complete(); }, 10000));
    // Looked up once more to see which part is missing: the main window and the status list are
    // there, the pilot list is 0.
    const ServerWindowHandles server = fHarness->findServerWindow(process);
    EXPECT_NE(server.main, 0u);
    EXPECT_NE(server.status, 0u);
    EXPECT_EQ(server.pilots, 0u);
    EXPECT_FALSE(server.complete());
}

// Shows the difference between posted and direct access. A click posted to a hung server waits in
// its queue, while setting a text fails and reading a list gives nothing.
TEST_F(ServerSimulatorTest, HungServerHandlesThePostedClickWhenItAnswersAgain)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    auto& fake = dynamic_cast<platform::FakeWindowSystem&>(windows());
    fake.setHung(process, true);
    clickStartStop(fServer);
    EXPECT_FALSE(windows().setWindowText(fServer.input, u"lost"));
    EXPECT_EQ(windows().listBoxCount(fServer.status), 0);
    // No second click follows, so the start below can come from the queued one alone.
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
    // The process is there at once, but it has no window yet.
    EXPECT_TRUE(windows().threadWindows(process).empty());
    // Together the two waits put the window between 1900 and 2100 ms after the start, around the
    // 2000 ms set above.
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
    // getline takes off the line feed and leaves the carriage return, so a replaced line gets its
    // "\r" here and the line feed is added back below. A last line without a line feed gains one.
    while (std::getline(in, line)) {
        // The equals sign belongs to the comparison, so the key "Port" does not match a longer key
        // that begins the same way.
        if (line.starts_with(key + "=")) {
            line = key + "=" + value + "\r";
            replaced = true;
        }
        content += line + "\n";
    }
    // Closed before the same file is opened for writing, which empties it; by then the whole text
    // is in content.
    in.close();
    if (!replaced) {
        content += key + "=" + value + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << content;
}

// One row of the number tests: value is written for key in file, and used reads back the number
// that the loaded setup then works with.
struct NumberCase
{
    const char* name;
    const char* file;
    const char* key;
    std::string value;
    // Returns double, so that whole numbers, fractions and a yes or no as 1 or 0 fit the same
    // column.
    std::function<double(const simulator::ServerSetup&)> used;
    double expected;
};

// GoogleTest prints a parameter with this operator; without it a failure would show the bytes of
// the struct.
std::ostream& operator<<(std::ostream& out, const NumberCase& item)
{
    return out << item.name;
}

// 401 characters, a number far beyond the largest double of about 1.8e308. It is defined above
// kNumberCases because that table copies it while it is being set up.
const std::string kManyDigits = "0" + std::string(400, '8');
const char* const kFirstPlan = "FlightPlans/Sample1.fpl";

double firstStartTime(const simulator::ServerSetup& setup)
{
    // at() throws if no plan was loaded, so a dropped flight plan fails the test clearly.
    return setup.flightPlans.at(0).startTimeHours;
}

// Numbers out of range move to the nearest end of the range: delays stop at 3'600'000 ms, which is
// one hour, and at 0, the time scale at 1e6, the start time at 24 hours, the race start delay at
// 24 * 60 = 1440 minutes and the port at 65535. Text that is no number gives the default instead,
// 1 for "fast" and 12 for "nan". For the turnpoint there is no exact figure; its row just asks
// whether the task became longer than 1e5 km.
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

// Carries nothing but the parameter; the test makes its own folder and harness.
class ServerNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

// Looks at the value twice: first in a setup loaded directly from the folder, then in a running
// server that reads the same files.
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

    // Loaded without arguments and with an empty registry, so the numbers come from the folder's
    // files alone.
    const simulator::ServerSetup setup = simulator::ServerSetup::load(serverFolder, {}, platform::FakeRegistry());
    EXPECT_DOUBLE_EQ(item.used(setup), item.expected);
    // Exactly one problem also means that the rest of the installed folder is in order.
    ASSERT_EQ(setup.problems.size(), 1u);
    EXPECT_NE(setup.problems[0].find(std::string(item.key) + "="), std::string::npos) << setup.problems[0];
    // The value of 401 characters must be cut short in the message, which therefore cannot simply
    // repeat it.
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
    // Begins the flight by command, so the test need not sit out the join time before it sees the
    // race countdown.
    windows.setWindowText(server.input, u".start");
    windows.postKeyDownEnter(server.input);
    EXPECT_TRUE(harness->waitUntil([&] { return anyItemStartsWith(windows, server.status, u"Race starts in:"); }));
}

// The time nan has no nearest value, so its line is dropped. 1e400 is cut to 1e9 and -3 is raised
// to 0, and both lines are kept. All three are reported, and the good line with 5 is not. The
// events stay in the order of their lines and are not sorted by time.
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

// The counterpart of the cases above: good values are taken as written and cause no message.
TEST(ServerSetupNumbersTest, NumbersThatFitAreNotReported)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createFakeHarness();
    harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    setValue(folder.path() / "Server" / "simulator.ini", "LoadDelayMs", "1500");
    // One number comes from the file and the other from the command line, so both ways in are
    // covered.
    const simulator::ServerSetup setup = simulator::ServerSetup::load(folder.path() / "Server", {"--TimeScale=2.5"},
                                                                      platform::FakeRegistry());
    EXPECT_EQ(setup.options.loadDelayMs, 1500);
    EXPECT_EQ(setup.options.timeScale, 2.5);
    // The streamed part is evaluated only when the check fails, that is, when there is a first
    // problem to show; at(0) on an empty list would throw.
    EXPECT_TRUE(setup.problems.empty()) << setup.problems.at(0);
}

// Each row becomes a test named after its first column. GoogleTest allows no blanks in such names
// and wants them unique, so these are written as one word, unlike the names in the other tables.
INSTANTIATE_TEST_SUITE_P(Values, ServerNumberTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Like the real program, the simulator takes its time: a window fills in stage by stage and every
// click, command and close request is answered a reaction time later.
TEST_F(ServerSimulatorTest, ReactionsComeAReactionTimeLater)
{
    const std::filesystem::path folder = fFolder.path() / "Slow";
    fExecutable = fHarness->installServer(folder, simulator::ServerFolderOptions());
    // The load delay is set to 0 so that loading takes the reaction time and nothing more.
    appendToSimulatorIni("Slow", "ReactionMs=300\r\nLoadDelayMs=0\r\n");
    ASSERT_TRUE(windows().openFile(fExecutable, u"", u"", platform::ShowMode::ShowNormal));
    const ProcessId process = fHarness->processesOf(fExecutable).at(0).processId;
    // The bare window is there at once; the stages that follow are what takes time.
    ASSERT_EQ(windows().threadWindows(process).size(), 1u);
    const platform::WindowHandle main = windows().threadWindows(process).at(0);

    // The rows are steps on one server and their order matters: the second fills fServer for those
    // after it, and the Confirm box can appear because the step before has loaded a task. The
    // first step does nothing, as opening the window already set it going.
    const struct
    {
        const char* name;
        std::function<void()> act;
        std::function<bool()> reacted;
    } cases[] = {
        {"the controls after the window", [] {}, [&] { return !windows().childWindows(main).empty(); }},
        {"the status line after the controls",
         [&] { fServer = fHarness->findServerWindow(process); },
         [&] { return windows().listBoxCount(fServer.status) > 0; }},
        {"a chat line after typing", [&] { type(u"hi"); },
         [&] { return containsLine(windows(), fServer.output, u"Server: hi"); }},
        {"loading after pressing start", [&] { clickStartStop(fServer); },
         [&] { return anyItemStartsWith(windows(), fServer.status, u"Stop join in:"); }},
        {"the Confirm box after pressing stop", [&] { clickStartStop(fServer); },
         [&] { return fHarness->findDialog(process, u"Confirm") != 0; }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        item.act();
        // Nothing may happen in the first 280 ms and the reaction must come in the next 40, which
        // puts it between 280 and 320 ms, around the 300 set above.
        EXPECT_FALSE(fHarness->waitUntil(item.reacted, 280));
        EXPECT_TRUE(fHarness->waitUntil(item.reacted, 40));
    }
}

// Checks the mark in three states: before a task is loaded, while it is loaded and after it was
// stopped.
TEST_F(ServerSimulatorTest, StarMarksTheLoadedFlightPlanOnly)
{
    const ProcessId process = start(simulator::ServerFolderOptions());
    // Collects the marked items anew at each call, so that a missing star and a second one both
    // show up in the comparison.
    const auto marked = [&] {
        std::vector<std::u16string> found;
        for (const std::u16string& item : windows().listBoxItems(fServer.flightPlans)) {
            if (item.starts_with(u"* ")) {
                found.push_back(item);
            }
        }
        return found;
    };
    EXPECT_TRUE(marked().empty()) << "before a task is loaded";
    clickStartStop(fServer);
    ASSERT_TRUE(statusShows(u"Stop join in:"));
    EXPECT_EQ(marked(), std::vector<std::u16string>{u"* Sample1.fpl"});
    // With a task running, the same click asks whether to stop it, and the Enter below says yes.
    clickStartStop(fServer);
    platform::WindowHandle confirm = 0;
    ASSERT_TRUE(fHarness->waitUntil([&] { return (confirm = fHarness->findDialog(process, u"Confirm")) != 0; }));
    windows().postKeyDownEnter(confirm);
    ASSERT_TRUE(outputShows(u"Dedicated server stopped"));
    EXPECT_TRUE(marked().empty()) << "after the task stopped";
}

// Reads one line at a time, so a line that is turned down shows as a scenario without events.
TEST(ScenarioTest, ReadsQuotedPilotNamesAndServerEvents)
{
    using Kind = simulator::ScenarioEvent::Kind;
    // Everything after the pilot's name is one argument, so "12 T1" stays together. Quotes allow
    // blanks in a name, but they must be closed and not empty. Events of the server take no pilot,
    // and a pilot event without one is turned down. EndRace is written with capitals here and in
    // small letters in other tests, and both must be read. In rows with read set to false the kind
    // is not looked at.
    const struct
    {
        const char* name;
        const char* line;
        bool read;
        Kind kind;
        std::string pilot;
        std::string argument;
    } cases[] = {
        {"plain name", "load 5 connect Tom 12 T1", true, Kind::Connect, "Tom", "12 T1"},
        {"quoted name with blanks", "flight 5 collide \"Tom van Dam\" Anna", true, Kind::Collide, "Tom van Dam", "Anna"},
        {"quoted name at the line's end", "flight 5 land \"Tom van Dam\"", true, Kind::Land, "Tom van Dam", ""},
        {"quote not closed", "flight 5 land \"Tom van Dam", false, Kind::Land, "", ""},
        {"empty quoted name", "flight 5 land \"\"", false, Kind::Land, "", ""},
        {"server event without pilot", "flight 0 aerotow", true, Kind::Aerotow, "", ""},
        {"race end", "flight 3600 EndRace", true, Kind::EndRace, "", ""},
        {"pilot event without pilot", "flight 5 gforces", false, Kind::GForces, "", ""},
        {"unknown event", "flight 5 loop Tom", false, Kind::Connect, "", ""},
    };
    for (const auto& item : cases) {
        const simulator::Scenario scenario = simulator::Scenario::parse(item.line);
        // An assertion, because events()[0] below needs the one event to be there.
        ASSERT_EQ(scenario.events().size(), item.read ? 1u : 0u) << item.name;
        if (item.read) {
            const simulator::ScenarioEvent& event = scenario.events()[0];
            EXPECT_EQ(event.kind, item.kind) << item.name;
            EXPECT_EQ(event.pilot, item.pilot) << item.name;
            EXPECT_EQ(event.argument, item.argument) << item.name;
        }
    }
}

// Puts all the events of the table into one scenario and compares the output line by line with the
// table.
TEST_F(ServerSimulatorTest, EveryPilotEventOfAScenarioIsWritten)
{
    // Events that can involve a second pilot take the name as an argument: "collide" with Anna
    // names her, and without an argument the pilot hits trees. Names with a blank are quoted in
    // the scenario and appear without quotes in the output.
    const struct
    {
        const char* event;
        std::u16string line;
    } cases[] = {
        {"aerotow", u"Aerotow launching procedure started."},
        {"release \"Tom Smith\"", u"Tom Smith released"},
        {"breakrope \"Tom Smith\"", u"Tom Smith broke the tow rope."},
        {"towtrouble \"Tom Smith\"", u"Tom Smith has trouble following the towplane."},
        {"winchtrouble \"Tom Smith\"", u"Tom Smith has trouble with winch launching."},
        {"starttask \"Tom Smith\"", u"Tom Smith started task."},
        {"restarttask \"Tom Smith\"", u"Tom Smith restarted task."},
        {"turn \"Tom Smith\"", u"Tom Smith turned North Hill."},
        {"entercloud \"Tom Smith\"", u"Tom Smith entered cloud."},
        {"leavecloud \"Tom Smith\"", u"Tom Smith left cloud."},
        {"flutter \"Tom Smith\"", u"Tom Smith tested flutter."},
        {"enterpenalty \"Tom Smith\"", u"Tom Smith entered penalty zone."},
        {"leavepenalty \"Tom Smith\"", u"Tom Smith left penalty zone."},
        {"lift \"Tom Smith\"", u"Tom Smith found an outstanding lift."},
        {"repair \"Tom Smith\"", u"Tom Smith repaired his plane on the fly."},
        {"wrongwindow \"Tom Smith\"", u"Tom Smith got penalty for wrong turnpoint window entrance."},
        {"touchwindow \"Tom Smith\"", u"Tom Smith got penalty for touching turnpoint window."},
        {"eattail \"Tom Smith\" Anna", u"Tom Smith has eaten Anna's tail knuckles."},
        {"gforces \"Tom Smith\"", u"Tom Smith likes G-forces."},
        {"collide \"Tom Smith\" Anna", u"Tom Smith collided with Anna."},
        {"collide Anna", u"Anna collided with trees."},
        {"ripwing Anna", u"Anna ripped his wing off."},
        {"crash Anna", u"Anna crashed."},
        {"restart Anna", u"Anna restarted."},
        {"chat \"Tom Smith\" see you", u"Tom Smith: see you"},
        {"finish \"Tom Smith\"", u"Tom Smith completed task."},
        {"land \"Tom Smith\"", u"Tom Smith landed."},
        {"disconnect \"Tom Smith\"", u"Tom Smith disconnected."},
    };
    simulator::ServerFolderOptions options;
    options.timeScale = 60;
    options.joinTimeLimit = 1;
    options.scenario = "load 1 connect \"Tom Smith\" 1\nload 1 connect Anna 2\nload 2 join \"Tom Smith\"\nload 2 join Anna\n";
    int second = 0;
    for (const auto& item : cases) {
        // Each event gets a second of its own, which fixes the order: the first row becomes
        // "flight 1 aerotow", the second "flight 2 release "Tom Smith"".
        options.scenario += "flight " + std::to_string(++second) + " " + item.event + "\n";
    }
    start(options);
    clickStartStop(fServer);
    // Belongs to the last row, so once it shows, the lines of all the rows before it are there
    // too.
    ASSERT_TRUE(outputShows(u"Tom Smith disconnected.", 10 * 1000));
    // Anna crashed and restarted but never disconnected, so she must still be in the list.
    EXPECT_TRUE(anyItemStartsWith(windows(), fServer.pilots, u"Anna (2)"));
    const std::vector<std::u16string> lines = output();
    // The lines before this one come from loading and joining and are not in the table.
    const auto flightStart = std::find(lines.begin(), lines.end(), u"Flight started.");
    ASSERT_NE(flightStart, lines.end());
    auto expected = flightStart + 1;
    for (const auto& item : cases) {
        // This line comes from the server's countdown and not from a row, so it is stepped over
        // wherever it falls.
        if (expected != lines.end() && *expected == u"Race started!") {
            ++expected;
        }
        // Must come before the iterator is read, as the output may be shorter than the table.
        ASSERT_NE(expected, lines.end()) << item.event;
        EXPECT_EQ(*expected++, item.line) << item.event;
    }
}

// Compares the whole output after loading, so without a password there must be no line about it at
// all.
TEST_F(ServerSimulatorTest, AdminPasswordIsAnnouncedWhenATaskLoads)
{
    const struct
    {
        const char* name;
        std::string password;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"with an admin password", "secret", {u"Dedicated server started", u"Admin password set to secret"}},
        {"without one", "", {u"Dedicated server started"}},
    };
    for (const auto& item : cases) {
        // The first case's server still runs during the second, so each case needs a folder of its
        // own, and the two folders must not name the same port.
        const std::filesystem::path folder = fFolder.path() / item.name;
        fExecutable = fHarness->installServer(folder, simulator::ServerFolderOptions());
        // For the second case the value becomes empty while the key stays in the file.
        setHostValue(folder, "AdminPassword", item.password);
        fServer = fHarness->findServerWindow(fHarness->startServer(fExecutable));
        clickStartStop(fServer);
        ASSERT_TRUE(statusShows(u"Stop join in:")) << item.name;
        EXPECT_EQ(output(), item.expected) << item.name;
    }
}

// With room for three lines, five typed lines must leave the last three in their order.
TEST_F(ServerSimulatorTest, OutputBoxDropsItsOldestLines)
{
    const std::filesystem::path folder = fFolder.path() / "Short";
    fExecutable = fHarness->installServer(folder, simulator::ServerFolderOptions());
    appendToSimulatorIni("Short", "OutputLines=3\r\n");
    fServer = fHarness->findServerWindow(fHarness->startServer(fExecutable));
    // The loop variable is a string and not a pointer, so that it can be joined to u"Server: "
    // below.
    for (const std::u16string text : {u"one", u"two", u"three", u"four", u"five"}) {
        type(text);
        // Waits for each line before typing the next, since type() replaces the text in the one
        // input box.
        ASSERT_TRUE(outputShows(u"Server: " + text));
    }
    EXPECT_EQ(output(), (std::vector<std::u16string>{u"Server: three", u"Server: four", u"Server: five"}));
}

// The same failed start is shown with and without the debug file. The debug lines must come in
// this order, ahead of the usual message, and must be missing without the file.
TEST_F(ServerSimulatorTest, ServerDebugFileAddsDebugLines)
{
    const struct
    {
        const char* name;
        bool debugFile;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"with ServerDebug.dat", true,
         {u"[Debug] Debug output is on (ServerDebug.dat).",
          u"[Debug] Host file read, port 40000, join time limit 10 minutes.",
          u"[Debug] Flight plan list read with 3 flight plans.",
          u"[Debug] Could not open UDP port 40000, it is taken or blocked.",
          u"Dedicated server could not be started."}},
        {"without", false, {u"Dedicated server could not be started."}},
    };
    for (const auto& item : cases) {
        const std::filesystem::path folder = fFolder.path() / item.name;
        simulator::ServerFolderOptions options;
        // Port 40000 is blocked, so the start fails in both cases and the debug output has
        // something to explain.
        options.badPorts = "40000,40001";
        fExecutable = fHarness->installServer(folder, options);
        // Both servers get the same port, the blocked one.
        setHostValue(folder, "Port", "40000");
        if (item.debugFile) {
            // Creates an empty file; that it exists is enough to switch the debug lines on.
            std::ofstream(folder / "ServerDebug.dat");
        }
        fServer = fHarness->findServerWindow(fHarness->startServer(fExecutable));
        clickStartStop(fServer);
        // This line is the last one in both cases, so the output is complete when it is compared.
        ASSERT_TRUE(outputShows(u"Dedicated server could not be started.")) << item.name;
        EXPECT_EQ(output(), item.expected) << item.name;
    }
}

// A test's virtual clock may jump far ahead at once: the server catches up in its own order.
TEST(ServerSimulatorClockTest, AJumpOfTheClockKeepsTheOrderOfEvents)
{
    // Builds the folder, the clock and the window system by hand instead of through the harness,
    // so that the test moves the clock itself and in one step.
    TemporaryFolder folder;
    simulator::ServerFolderOptions options;
    options.timeScale = 60;
    options.joinTimeLimit = 1;
    // The release at 5 comes before the race start at 60 and the landing at 90 after it, so the
    // server's own event has to be sorted in between events of the scenario.
    options.scenario = "load 10 connect Tom 1\nload 20 join Tom\nflight 5 release Tom\nflight 90 land Tom\n"
                       "flight 120 endrace\n";
    simulator::installServerFolder(folder.path() / "Server", {}, options);
    std::ofstream(folder.path() / "Server" / "CondorDedicated.exe") << "simulated";
    platform::VirtualClock clock{1'700'000'000'000};
    platform::FakeWindowSystem windows(clock);
    const ProcessId process = windows.startServer(pathText(folder.path() / "Server" / "CondorDedicated.exe"));
    // Lets the main window appear, as the next line needs it.
    clock.advance(1000);
    const platform::WindowHandle main = windows.threadWindows(process).at(0);
    windows.postMouse(main, platform::MouseMessage::LeftButtonDown, 700, 544);
    windows.postMouse(main, platform::MouseMessage::LeftButtonUp, 700, 544);
    // A single jump of 600 seconds, at scale 60 ten game hours. The join time, the countdown, the
    // whole race and the restart all fall inside it, and the server has to work them off one by
    // one in the order of their times.
    clock.advance(10 * 60 * 1000);

    platform::WindowHandle output = 0;
    // Finds the output box by its class, and output stays 0 if there is none.
    for (const platform::WindowHandle control : windows.childWindows(main)) {
        output = windows.className(control) == u"TspSkinMemo" ? control : output;
    }
    const std::vector<std::u16string> lines = linesOf(windows.windowText(output));
    // The jump also runs through later tasks, so just the first nine lines are compared, up to the
    // start after the first restart. The minimum keeps the copy inside a shorter output, which
    // then fails the comparison.
    const std::vector<std::u16string> firstRace(lines.begin(), lines.begin() + std::min<std::size_t>(lines.size(), 9));
    EXPECT_EQ(firstRace, (std::vector<std::u16string>{u"Dedicated server started", u"Tom(1) connected.",
                                                      u"Tom entered the game.", u"Flight started.", u"Tom released",
                                                      u"Race started!", u"Tom landed.", u"Dedicated server restarting.",
                                                      u"Dedicated server started"}));
}

} // namespace
