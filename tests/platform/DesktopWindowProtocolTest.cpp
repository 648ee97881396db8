// The socket side of the desktop backend: the protocol's text form and a real simulator's answers to
// requests that do not parse.

#include "SimulatorHarness.h"

#include "platform/Text.h"
#include "platform/WindowHandles.h"
#include "platform/desktop/ProcFs.h"
#include "platform/desktop/WindowConnection.h"
#include "platform/desktop/WindowProtocol.h"
#include "spy/WindowSpy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <sys/wait.h>
#include <utility>
#include <sstream>

using namespace testing_support;

namespace {

// Checks the desktop backend from its text form up to whole programs. The first tests need no
// process: they send values through a format function and its parser, then feed the parser broken
// text. The later ones mostly install a server in a temporary folder, start it through a harness,
// find its main window and act on it; RunningSimulatorTest shares that setup. Server effects
// arrive from another process, so tests poll with waitUntil before they check them. The last tests
// run the simulator and spy binaries through a shell and read a running program's path from the
// process list.
TEST(WindowProtocolTest, TextsSurviveTheTripWithLineEndsAndBackslashes)
{
    // The second sample holds a real line end and also a backslash followed by the letter n.
    // Unless backslashes are escaped too, that pair would come back as a line feed.
    for (const std::u16string& text : {std::u16string(u""), std::u16string(u"a\r\nb\\nc\\"),
                                      std::u16string(u"\u00e4 \U0001F6E9 \\r"), std::u16string(u"trailing blank ")}) {
        const std::string escaped = platform::escapeProtocolText(text);
        EXPECT_EQ(escaped.find('\n'), std::string::npos);
        EXPECT_EQ(platform::unescapeProtocolText(escaped), text);
    }
}

TEST(WindowProtocolTest, LastWordTakesTheRestOfTheLine)
{
    // The limit of 3 stops the splitting after two blanks, so the double blank inside the text is
    // kept.
    EXPECT_EQ(platform::splitProtocolLine("settext 5 hello  world", 3),
              (std::vector<std::string>{"settext", "5", "hello  world"}));
    // A blank with nothing after it still yields an empty third word, which tells an empty text
    // from a missing one. With no blank at all, as in "hello", the result is shorter and is not
    // padded.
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
    // Comparing the optional with a plain list also proves that parsing succeeded, since an empty
    // optional equals no list. The next line uses this to show that an empty reply means no
    // windows and not an error.
    EXPECT_EQ(platform::parseWindowDescriptions(reply), descriptions);
    EXPECT_EQ(platform::parseWindowDescriptions(""), std::vector<platform::WindowDescription>());
    // A well-formed entry reads like "7 3 1 2 3 4 1 a": handle, id, four rectangle numbers, length
    // of the class name, then the name. The samples break this in turn: too few numbers, a length
    // of 99 with only "short" behind it, a handle that is no number, handle 0, a coordinate too
    // large, and a negative length.
    for (const std::string broken : {"7 3 1 2 3", "7 3 1 2 3 4 99 short", "x 3 1 2 3 4 1 a", "0 3 1 2 3 4 1 a",
                                     "7 3 99999999999 2 3 4 1 a", "7 3 1 2 3 4 -1 a"}) {
        EXPECT_FALSE(platform::parseWindowDescriptions(broken)) << broken;
    }
}

TEST(WindowProtocolTest, AWindowReadWholeSurvivesTheTripWithLineEndsInItsText)
{
    // The title ends in a blank and contains a line feed, so the parser cannot find its end by
    // looking for a separator. The length written in front of the text decides where the window
    // descriptions begin.
    const platform::WindowTree tree{{7, 0, u"TDedicatedForm", platform::Rect{10, 20, 810, 620}},
                                    u"Condor dedicated server \\ two\nlines ",
                                    {{8, 3, u"TspListBox", platform::Rect{1, 2, 3, 4}}, {9, 0, u"A b", platform::Rect{}}}};
    EXPECT_EQ(platform::parseWindowTree(platform::formatWindowTree(tree)), tree);
    const platform::WindowTree untitled{{7, 0, u"TspMemo", platform::Rect{}}, u"", {}};
    EXPECT_EQ(platform::parseWindowTree(platform::formatWindowTree(untitled)), untitled);
    EXPECT_EQ(platform::parseWindowTree(platform::formatWindowTree({})), platform::WindowTree());
    // A tree without any window is written as a text of length 0 and the blank after it, with no
    // descriptions. Entirely empty input is refused instead, as the first broken sample below
    // shows.
    EXPECT_EQ(platform::formatWindowTree({}), "0 ");
    // "5 abc" promises more text than there is, "3 abc7 ..." lacks the blank between text and
    // descriptions, and "3 abc 7 0 1 2" stops in the middle of a description.
    for (const std::string broken : {"", "x", "5 abc", "3 abc7 0 1 2 3 4 1 a", "3 abc ", "3 abc 7 0 1 2", "-1 a"}) {
        EXPECT_FALSE(platform::parseWindowTree(broken)) << broken;
    }
}

TEST(WindowProtocolTest, EditLinesSurviveTheTripWithEmptyLinesAndBlanks)
{
    // The count of 7 differs from the four lines on purpose: it travels as a value of its own and
    // must not be worked out from the lines received.
    const platform::EditLines read{7, {u"Tom: a \\ b", u"", u" two  blanks ", u"\u00e4"}};
    const std::optional<platform::EditLines> back = platform::parseEditLines(platform::formatEditLines(read));
    // Has to be an ASSERT, because the next checks dereference the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 7);
    EXPECT_EQ(back->lines, read.lines);
    // In "3 5 ab" the count is 3 and the line's length 5, but only two characters follow. A
    // negative count or a negative length is refused as well.
    for (const std::string broken : {"", "x", "-1", "3 5 ab", "3 x ab", "3 -2 ab"}) {
        EXPECT_FALSE(platform::parseEditLines(broken)) << broken;
    }
}

TEST(WindowProtocolTest, BrokenUtf8AndLoneEscapesDecodeAsBefore)
{
    // An unknown escape loses its backslash and keeps the letter, while a lone backslash at the
    // end stays as it is.
    EXPECT_EQ(platform::unescapeProtocolText("a\\qb\\"), u"aqb\\");
    // C3 and A4 side by side would decode to one letter. With an escape between them they must not
    // be joined, nor may C3 swallow the escape, so each becomes U+FFFD around a real line feed.
    EXPECT_EQ(platform::unescapeProtocolText("\xC3\\n\xA4"), u"\uFFFD\n\uFFFD");
    // The first four bytes form one whole character. The sequence after it is cut short and gives
    // one U+FFFD for each of its two bytes.
    EXPECT_EQ(platform::fromUtf8("\xF0\x9F\x9B\xA9\xE2\x82"), u"\U0001F6E9\uFFFD\uFFFD");
    // D800 is half of a surrogate pair and has no UTF-8 form of its own, so it is written as EF BF
    // BD, the bytes of U+FFFD.
    EXPECT_EQ(platform::toUtf8(u"\xD800x\u00e4"), "\xEF\xBF\xBDx\xC3\xA4");
}

TEST(DesktopWindowSystemTest, ControlsAreDescribedInOneGoAsEachWouldBeAlone)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    // Declared after the folder and the harness, so it is destroyed before them, while both can
    // still be used.
    const ServersBelow servers(*harness, folder.path());
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    platform::WindowSystem& windows = harness->windows();
    const platform::WindowHandle main = harness->findServerWindow(process).main;
    const std::vector<platform::WindowDescription> inOneGo = windows.describeChildWindows(main);
    // The qualified name bypasses virtual dispatch and runs the base class's version, so two ways
    // of describing the same live window are compared.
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
    // A connection of the test's own lets it send raw lines that the window system would not form.
    platform::WindowConnection connection(process, 2000);
    // The samples cover an empty line, unknown words, missing arguments, text where a number
    // belongs, a negative number and one that is too large. Handle 5 only fills the place of an
    // argument.
    for (const std::string request : {"", "bogus", "text", "text x 10", "text 5 -3", "rect 99999999999",
                                      "mouse 5 jump 1 2", "mouse 5 down 1", "show 5 sideways", "lbtext 5 first",
                                      "sim.fault hang soon", "sim.nothing", "syscommand 5 reboot", "describechildren x"}) {
        EXPECT_FALSE(connection.request(request)) << request;
        EXPECT_EQ(connection.failure(), platform::WindowConnection::Failure::Refused) << request;
        // A valid request on the same connection must still get its own answer, for example "4711
        // 1" for process 4711. A leftover reply or a closed socket would show up here, next to the
        // request that caused it.
        EXPECT_EQ(connection.request("hello"), std::to_string(process) + " 1") << "after " << request;
    }
    // This test has no ServersBelow, so it ends the server itself, before the folder is destroyed.
    // The EXPECT checks above do not return early, so this line is reached even when they fail.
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
    // Has to be checked before the next read: a crashed process leaves its socket file behind, and
    // it is the read of the window's text that removes it.
    EXPECT_TRUE(std::filesystem::exists(platform::windowSocketPath(process)));
    EXPECT_EQ(harness->windows().windowText(main), u"");
    EXPECT_FALSE(std::filesystem::exists(platform::windowSocketPath(process)));
}

// Counts this process's open descriptors by listing /proc/self/fd. The listing holds a descriptor
// of its own while it runs, which is counted on every call alike, so two results can be compared.
std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(DesktopWindowSystemTest, AServerThatEndedLeavesNoConnectionOpenOnceTheProcessesAreListed)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    const platform::WindowHandle main = harness->findServerWindow(process).main;
    // Reading a text makes sure that a connection to the server is open before the descriptors are
    // counted. Without one, the later count would have nothing to fall below.
    ASSERT_NE(harness->windows().windowText(main), u"");
    const std::size_t whileItRuns = openDescriptors();

    harness->crash(process);
    ASSERT_TRUE(harness->waitUntil([&] { return harness->processesOf(executable).empty(); }));
    // Nobody asks a server that ended again: only the process list can tell its connection is done.
    EXPECT_LT(openDescriptors(), whileItRuns);
}

TEST(DesktopWindowSystemTest, AServerThatEndedLeavesNoConnectionOpenOnceItsNameIsLookedFor)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    ASSERT_NE(process, 0u);
    const platform::WindowHandle main = harness->findServerWindow(process).main;
    ASSERT_NE(harness->windows().describeWindowTree(main).text, u"");
    const std::size_t whileItRuns = openDescriptors();

    harness->crash(process);
    // Nobody asks a server that ended again: looking for the servers' name tells its connection is done
    // (once the process has finished exiting).
    EXPECT_TRUE(harness->waitUntil([&] {
        // Called for its effect on the connections, so the result is dropped. It stands inside the
        // polled condition because a lookup made while the process is still exiting may come too
        // early and has to be repeated.
        harness->windows().processesNamed({u"CondorDedicated.exe"});
        return openDescriptors() < whileItRuns;
    }));
}

// One simulator process of the test's own, ended with the test.
class RunningSimulatorTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so the tests can rely
    // on a running process.
    void SetUp() override
    {
        fExecutable = fHarness->installServer(fFolder.path() / "Server", simulator::ServerFolderOptions());
        fProcess = fHarness->startServer(fExecutable);
        ASSERT_NE(fProcess, 0u);
        fServer = fHarness->findServerWindow(fProcess);
    }

    platform::WindowSystem& windows() { return fHarness->windows(); }
    bool outputShows(const std::u16string& line, int timeoutMs = 5000)
    {
        return fHarness->waitUntil([&] { return containsLine(windows(), fServer.output, line); }, timeoutMs);
    }

    TemporaryFolder fFolder;
    // The reply timeout of 300 ms is kept short because tests here hang the server on purpose and
    // have to sit through it.
    std::unique_ptr<SimulatorHarness> fHarness = createDesktopHarness(300);
    // Must stay below the folder and the harness: members are initialised in the order of
    // declaration, and this one uses both.
    ServersBelow fServers{*fHarness, fFolder.path()};
    std::u16string fExecutable;
    platform::ProcessId fProcess = 0;
    ServerWindowHandles fServer;
};

TEST_F(RunningSimulatorTest, HungServerCostsOneWaitAndHandlesClicksPostedMeanwhileWhenItAnswersAgain)
{
    // Read before the hang starts, since the click position is worked out from it while the server
    // does not answer.
    const platform::Rect frame = windows().windowRect(fServer.main);
    platform::WindowConnection control(fProcess, 2000);
    ASSERT_TRUE(control.request("sim.fault hang 1500"));

    // This first read bears the cost of the full reply timeout and then gives an empty text, so
    // the clock is started only after it.
    EXPECT_EQ(windows().windowText(fServer.output), u"");
    const auto afterTheWait = std::chrono::steady_clock::now();
    for (int read = 0; read < 20; ++read) {
        EXPECT_EQ(windows().windowText(fServer.output), u"");
    }
    // Twenty reads that each waited 300 ms would take 6 seconds. Staying below 300 ms in total
    // shows that a server known to hang is not waited for again.
    EXPECT_LT(std::chrono::steady_clock::now() - afterTheWait, std::chrono::milliseconds(300));
    for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                               platform::MouseMessage::LeftButtonUp}) {
        // In a window of 800 by 600 this is the point 700, 544, where the other tests click to
        // start the server. Posting must succeed although nobody handles the message yet.
        EXPECT_TRUE(windows().postMouse(fServer.main, message, frame.width() - 100, frame.height() - 56));
    }
    EXPECT_TRUE(outputShows(u"Dedicated server started", 8000));
}

TEST(WindowSpyTest, ListsWindowsAndControlsRelativeToTheWindow)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createFakeHarness();
    const std::u16string executable = harness->installServer(folder.path() / "Server", simulator::ServerFolderOptions());
    const platform::ProcessId process = harness->startServer(executable);
    tools::WindowSpy spy(harness->windows());
    std::ostringstream listing;
    // The result is the number of servers listed: 1 here, and 0 further down for a path that no
    // process runs from.
    EXPECT_EQ(spy.list(executable, listing), 1);
    const std::string text = listing.str();
    EXPECT_NE(text.find("class \"TDedicatedForm\" rect 120,80,920,680 title \"Condor dedicated server version 2.2.0\""),
              std::string::npos)
        << text;
    // Right and bottom are negative because they count back from the window's far edges: in a
    // window of 800 by 600, -10 is 790 and -410 is 190.
    EXPECT_NE(text.find("id 102 class \"TspListBox\" rect 520,110,-10,-410"), std::string::npos) << text;
    EXPECT_NE(text.find("item 0 \"Sample1.fpl\""), std::string::npos) << text;

    const ServerWindowHandles server = harness->findServerWindow(process);
    EXPECT_TRUE(spy.type(server.input, u".start"));
    // The typed command and the click give different output lines, so each wait proves its own
    // input and cannot be met by the other's result.
    EXPECT_TRUE(harness->waitUntil([&] { return containsLine(harness->windows(), server.output, u"No task is loaded."); }));
    EXPECT_TRUE(spy.click(server.main, 700, 544));
    EXPECT_TRUE(harness->waitUntil(
        [&] { return containsLine(harness->windows(), server.output, u"Dedicated server started"); }));
    std::ostringstream nothing;
    EXPECT_EQ(spy.list(executable + u"x", nothing), 0);
}

TEST(WindowSpyTest, TextsAreWholeUnlessACutIsAskedForAndLineEndsShown)
{
    EXPECT_EQ(tools::spyText(u"a\r\nb"), "\"a\\r\\nb\"");
    EXPECT_EQ(tools::spyText(std::u16string(200, u'x')), '"' + std::string(200, 'x') + '"');
    // A cut text is followed by its full length outside the quotes, so it cannot be mistaken for a
    // whole one.
    EXPECT_EQ(tools::spyText(std::u16string(200, u'x'), 3), "\"xxx\" ... (200 characters)");
}

// --- the programs as a person runs them ---

struct ProgramRun
{
    // Stays -1 when the program could not be run or did not exit normally. Real exit codes run
    // from 0 to 255, so the two cannot be confused.
    int exitCode = -1;
    std::string output;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string command = "'" + program + "'";
    for (const std::string& argument : arguments) {
        // The quotes keep an argument with blanks, such as "hello pilots", together when the shell
        // splits the command.
        command += " '" + argument + "'";
    }
    ProgramRun run;
    // Standard error is merged into the output, so that tests find messages such as "unknown fault
    // melt" whichever stream they were written to.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    // fread returns 0 at the end of the output, which ends the loop. The buffer has no terminator,
    // so the number of bytes read is passed along.
    while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
        run.output.append(buffer, read);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun runSpy(const std::vector<std::string>& arguments)
{
    return runProgram(PENDREL_SPY_BINARY, arguments);
}

TEST(CommandLineTest, HelpIsPrintedAndNoServerStarts)
{
    for (const auto& [program, mentions] : {std::pair{PENDREL_SIMULATOR_BINARY, "LoadDelayMs"},
                                           std::pair{PENDREL_SPY_BINARY, "--fault"}}) {
        const ProgramRun run = runProgram(program, {"--help"});
        EXPECT_EQ(run.exitCode, 0) << program;
        EXPECT_NE(run.output.find("usage"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(mentions), std::string::npos) << run.output;
    }
}

TEST_F(RunningSimulatorTest, SpyStartedWhileTheServerHangsListsItsWindowsWithoutTexts)
{
    ASSERT_EQ(runSpy({"--fault", "hang", std::to_string(fProcess)}).exitCode, 0);
    // The spy is a new process with no earlier answers to fall back on. Classes and rectangles
    // must still be listed, while texts come out empty and list items are missing.
    const ProgramRun listing = runSpy({platform::toUtf8(fExecutable)});
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_NE(listing.output.find("class \"TDedicatedForm\" rect 120,80,920,680 title \"\""), std::string::npos)
        << listing.output;
    EXPECT_NE(listing.output.find("id 102 class \"TspListBox\" rect 520,110,-10,-410 text \"\""), std::string::npos)
        << listing.output;
    EXPECT_EQ(listing.output.find("item 0"), std::string::npos) << listing.output;
}

TEST_F(RunningSimulatorTest, SpyWorksAServerAndItsConfirmBoxAndInjectsFaults)
{
    const std::string executable = platform::toUtf8(fExecutable);
    const std::string pid = std::to_string(fProcess);
    fHarness->injectOutput(fProcess, std::u16string(300, u'y'));
    // The spy reads the output only once, so the line must have arrived before the spy is started.
    ASSERT_TRUE(outputShows(std::u16string(300, u'y')));
    EXPECT_NE(runSpy({executable}).output.find(std::string(300, 'y')), std::string::npos);
    // The first ten characters of the title "Condor dedicated server ..." are "Condor ded",
    // counting the blank.
    EXPECT_NE(runSpy({executable, "--cut", "10"}).output.find("\"Condor ded\" ..."), std::string::npos);

    EXPECT_EQ(runSpy({"--click", std::to_string(fServer.main), "700", "544"}).exitCode, 0);
    EXPECT_TRUE(outputShows(u"Dedicated server started"));
    EXPECT_EQ(runSpy({"--type", std::to_string(fServer.input), "hello pilots"}).exitCode, 0);
    EXPECT_TRUE(outputShows(u"Server: hello pilots"));

    // Has to be switched on before the close is confirmed, as it decides whether the main window
    // outlives the confirmation.
    EXPECT_EQ(runSpy({"--fault", "stayopen", pid}).exitCode, 0);
    windows().postSystemCommand(fServer.main, platform::SystemCommand::Close);
    platform::WindowHandle confirm = 0;
    // The assignment inside the condition keeps the handle for the steps below. The search gives 0
    // until the box has appeared.
    ASSERT_TRUE(fHarness->waitUntil([&] { return (confirm = fHarness->findDialog(fProcess, u"Confirm")) != 0; }));
    const std::vector<platform::WindowHandle> buttons = windows().childWindows(confirm);
    // An ASSERT, because buttons[1] is read right after it.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(windows().windowText(buttons[1]), u"Yes");
    EXPECT_EQ(runSpy({executable, "--click", std::to_string(buttons[1]), "5", "5"}).exitCode, 0);
    EXPECT_TRUE(outputShows(u"Dedicated server stopped"));
    EXPECT_FALSE(windows().isWindow(confirm));
    EXPECT_TRUE(windows().isWindow(fServer.main)) << "the window stays after the close was confirmed";

    const ProgramRun unknown = runSpy({"--fault", "melt", pid});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("unknown fault melt"), std::string::npos) << unknown.output;
    // Comes last, since every step above needs the server alive.
    EXPECT_EQ(runSpy({"--fault", "crash", pid}).exitCode, 0);
    EXPECT_TRUE(fHarness->waitUntil([&] { return fHarness->processesOf(fExecutable).empty(); }));
}

} // namespace

TEST(ProcFsSnapshotTest, AProgramWhoseFileWasDeletedWhileItRunsKeepsItsPath)
{
    TemporaryFolder folder;
    const std::filesystem::path program = folder.path() / "CondorDedicated.exe";
    // A renamed copy of sleep gives a running program whose file can be deleted without touching
    // the real one.
    std::filesystem::copy_file("/bin/sleep", program);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child at once, without running the exit
        // handlers or flushing the buffers it inherited from the test program.
        _exit(127);
    }
    // Takes a fresh snapshot on each call and gives an empty path when the child is not listed.
    const auto pathOfChild = [child] {
        for (const platform::ProcessEntry& entry : platform::readProcFsSnapshot()) {
            if (entry.processId == static_cast<platform::ProcessId>(child)) {
                return entry.executablePath;
            }
        }
        return std::u16string();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Until execl has taken effect the child still shows the test program's path. Deleting the
    // copy before that would make execl fail.
    while (pathOfChild() != platform::fromUtf8(program.string()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::remove(program);
    // Linux adds " (deleted)" to the /proc link of a program whose file is gone, so the path must
    // come back without that ending.
    EXPECT_EQ(pathOfChild(), platform::fromUtf8(program.string()))
        << "the server folder was deleted, but its program still runs";
    kill(child, SIGKILL);
    // Collects the killed child, which would otherwise stay in the process table as a zombie.
    waitpid(child, nullptr, 0);
}
