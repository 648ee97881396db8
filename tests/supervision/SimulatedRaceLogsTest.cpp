// Two races in a row on the real simulator process: the interpreter mirrors the server's output into the
// unit's logs, and each race end leaves its own CSV log and the copy of its own race result file, with
// the pilots' competition numbers in the rows.

#include "SimulatorHarness.h"
#include "TestSupport.h"
#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "platform/VirtualClock.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ServerLogs.h"
#include "supervision/ServerOutputHandler.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;

namespace {

// Tom completes the task and lands while Bob crashes, which gives each pilot a row of his own to
// look for in the log. The connect lines carry both numbers: 101 appears in the server's output,
// T1 in the CSV rows.
const char* const kScenario = R"(load 1 connect Tom 101 T1
load 1 connect Bob 103 B7
load 2 join Tom
load 2 join Bob
flight 5 release Tom
flight 5 release Bob
flight 10 starttask Tom
flight 10 starttask Bob
flight 20 turn Tom
flight 30 crash Bob
flight 40 finish Tom
flight 50 land Tom
flight 90 endrace
)";

// The unit's side of the interpreter as far as the logs go: the lines it writes reach the memos.
class TLogsHandler final : public TIgnoringOutputHandler
{
public:
    // The handler keeps a reference, so the logs must outlive it; the test class declares fLogs
    // before fHandler for that reason.
    explicit TLogsHandler(TServerLogs& logs) : fLogs(logs) {}

    void WriteText(const QString& s) override { fLogs.WriteText(s); }
    void WriteServerOutput(const QString& textLine) override { fLogs.WriteServerOutput(textLine); }

private:
    TServerLogs& fLogs;
};

class SimulatedRaceLogsTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the task list, the logs and the interpreter
    // are made while the configuration has no server yet. They are given the index 0, and the
    // entry has to be added before any of them is put to work.
    SimulatedRaceLogsTest()
    {
        auto& server = fConfig.Configuration.DedicatedServers.emplace_back();
        server.Path = ServerDirectory();
        server.ServerName = u"Race Server"_s;
        TLogfileConfig& logfile = fConfig.Configuration.Logfile;
        logfile.UseLogfiles = true;
        logfile.SaveAsCSV = true;
        logfile.Filename = u"<SERVERNAME>-race-<RACENUMBER>.csv"_s;
        logfile.RaceResultFile = u"<SERVERNAME>-result-<RACENUMBER>.csv"_s;
        fLogs.OnSendLogfiles = [this](const QString& log, const QString& raceResult) {
            fDelivered.emplace_back(log, raceResult);
        };
    }

    // The server runs from the temporary folder, so its processes are ended before the members are
    // destroyed and the folder is removed.
    void TearDown() override { fHarness->endProcessesBelow(fServerFolder.path()); }

    QString ServerDirectory() const
    {
        return QString::fromStdString((fServerFolder.path() / "Server").string());
    }
    QString InLogs(const QString& name) const { return QDir(fLogs.LogFolder().Path()).filePath(name); }
    QString ServerResult(int race) const
    {
        const QStringList files = QDir(ServerDirectory() + u"/RaceResults"_s)
                                      .entryList({u"DSRace%1 *.csv"_s.arg(race)}, QDir::Files);
        // Exactly one match is required; none or several give an empty string, which
        // ExpectRaceLogs reports. The blank after the number in the pattern keeps race 1 from
        // matching a file of race 10.
        return files.size() == 1 ? ServerDirectory() + u"/RaceResults/"_s + files.first() : QString();
    }

    // Returns void because GoogleTest's ASSERT macros leave the function with a plain return.
    void StartServer()
    {
        simulator::ServerFolderOptions options;
        options.timeScale = 600;
        options.scenario = kScenario;
        const std::u16string executable = fHarness->installServer(fServerFolder.path() / "Server", options);
        const QString hostIni = ServerDirectory() + u"/host.ini"_s;
        // The password is put into the file before the server starts, so that the server has one
        // to report and the test can check that it does not reach the log.
        writeBytes(hostIni, readBytes(hostIni).replace("AdminPassword=\r\n", "AdminPassword=Secret42\r\n"));
        const platform::ProcessId process = fHarness->startServer(executable);
        ASSERT_NE(process, 0u);
        fServer = fHarness->findServerWindow(process);
        ASSERT_TRUE(fServer.complete());
    }

    void PressStartStop()
    {
        platform::WindowSystem& windows = fHarness->windows();
        const platform::Rect rect = windows.windowRect(fServer.main);
        // A click is sent as move, press and release. The point is counted from the right and
        // bottom edges, so it follows the size of the window.
        for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                                   platform::MouseMessage::LeftButtonUp}) {
            windows.postMouse(fServer.main, message, rect.width() - 100, rect.height() - 56);
        }
    }

    // The output box shows the server's start of that race; a cycle that came sooner would read the
    // previous race again from its start.
    bool WaitForServerStart(int race)
    {
        return fHarness->waitUntil(
            [&] {
                const QString output =
                    QString::fromStdU16String(fHarness->windows().windowText(fServer.output));
                // The box keeps the text of earlier races, so the second race has started only
                // when the line stands there twice.
                return output.count(u"Dedicated server started"_s) >= race;
            },
            20000);
    }

    // Supervision cycles until the server ends its race and restarts for the next flight plan.
    bool RunRace()
    {
        return fHarness->waitUntil(
            [&] {
                // Reading fetches the window's text and interpreting works on what was read, so
                // the two calls belong together in this order. Interpreting also passes the output
                // lines to the logs through the handler, which is how the race's log gets its
                // content.
                fInterpreter.ReadServerWindow(fServer.status, fServer.output);
                return fInterpreter.InterpretServerText(2).serverRestarted;
            },
            20000);
    }

    void ExpectRaceLogs(int race)
    {
        SCOPED_TRACE(race);
        const QString log = InLogs(u"Race Server-race-%1.csv"_s.arg(race));
        const QString copy = InLogs(u"Race Server-result-%1.csv"_s.arg(race));
        // Each race must add exactly one delivery, so the last entry is the one for this race.
        ASSERT_EQ(fDelivered.size(), static_cast<std::size_t>(race));
        EXPECT_EQ(fDelivered.back(), std::pair(log, copy));
        ASSERT_FALSE(ServerResult(race).isEmpty());
        EXPECT_EQ(readBytes(copy), readBytes(ServerResult(race)));
        const QString rows = QString::fromLatin1(readBytes(log));
        // The server's own connect lines, "Tom(101) connected.", name the pilots.
        EXPECT_EQ(rows.count(u";Tom;T1;Connected"_s), 1) << rows.toStdString();
        // The count must be exactly one: in the second race, lines left over from the first would
        // bring it to two.
        EXPECT_EQ(rows.count(u";Bob;B7;Connected"_s), 1) << rows.toStdString();
        EXPECT_EQ(rows.count(u";Tom;T1;\"Completed Task\""_s), 1) << rows.toStdString();
        EXPECT_EQ(rows.count(u";Bob;B7;Crashed"_s), 1) << rows.toStdString();
        EXPECT_EQ(rows.count(u";SERVER;EVENT;\"Set admin password\""_s), 1) << rows.toStdString();
        EXPECT_FALSE(rows.contains(u"Secret42"_s));
        EXPECT_TRUE(fLogs.ServerOutputMemo().IsEmpty());
    }

    QTemporaryDir fFolder;
    TemporaryFolder fServerFolder;
    std::unique_ptr<SimulatorHarness> fHarness = createDesktopHarness();
    ServerWindowHandles fServer;
    // The simulator's result files carry real file times, and the save passes over a result older
    // than five minutes, so this test needs the real clock and not a virtual one.
    platform::SystemClock fClock;
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TMemoryListBox fTaskBox;
    TMemoryListBox fUserBox;
    TTaskList fTasks{fTaskBox, fConfig, 0};
    TUserList fUsers{fClock, &fUserBox};
    // The logs are built from the clock, the configuration, the task list and the user list, so
    // all four are declared above them; the handler and the interpreter follow because they build
    // on the logs.
    TServerLogs fLogs{{fClock, fConfig.Configuration, fTasks, fUsers, 0, fFolder.path()}};
    TLogsHandler fHandler{fLogs};
    TServerOutputInterpreter fInterpreter{fHarness->windows(), fUsers, fHandler, fConfig.Configuration, 0};
    std::vector<std::pair<QString, QString>> fDelivered;
};

TEST_F(SimulatedRaceLogsTest, EachOfTwoRacesLeavesItsLogAndItsRaceResult)
{
    StartServer();
    // One cycle takes in what the server shows before any race, and only then is the first-run
    // flag cleared for the cycles that follow.
    fInterpreter.ReadServerWindow(fServer.status, fServer.output);
    fInterpreter.InterpretServerText(0);
    fInterpreter.SetFirstRun(false);

    // The scan comes before the button is pressed, so that the file written at the end of the race
    // is new to the logs. The same holds for the second race, whose scan takes in the result file
    // of the first.
    fLogs.ScanRaceResultFiles();
    PressStartStop();
    ASSERT_TRUE(RunRace());
    fLogs.SaveLogfile();
    ExpectRaceLogs(1);

    // The next flight plan loads and flies by itself.
    fLogs.ScanRaceResultFiles();
    ASSERT_TRUE(WaitForServerStart(2));
    ASSERT_TRUE(RunRace());
    // The save follows the end of the race, when the result file exists, and has to pick DSRace2
    // although DSRace1 is still in the folder.
    fLogs.SaveLogfile();
    ExpectRaceLogs(2);
}

} // namespace
