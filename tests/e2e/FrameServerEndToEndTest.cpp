// A supervision unit running real simulator processes through the desktop backend on the system clock:
// a whole task of four pilots, closed after all have landed, and the next flight plan started by the
// unit itself, twice; and a server killed in the middle of a race.

#include "RaceUnitFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

class FrameServerEndToEndTest : public RaceUnitFixture
{
protected:
    void SetUp() override { SetUpRace(kFourPilotsRace, 3); }
};

// Only the first task is started by the test. The second and third must come from the unit's own
// supervision, which SuperviseUntil keeps going until the condition holds or 90 seconds are over.
TEST_F(FrameServerEndToEndTest, FourPilotsFlyTwoTasksInARowAndTheUnitStartsEachNextFlightPlanItself)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_EQ(UnitStatus(), 2);
    // The three conditions are needed together. Status 2 already holds right after the first
    // start, and two result files can exist while the unit is still busy with the change to the
    // next task.
    const auto thirdTaskLoaded = [this] {
        return RaceResults().size() == 2 && UnitStatus() == 2 && !fUnit->OperationRunning();
    };
    ASSERT_TRUE(SuperviseUntil(thirdTaskLoaded, 90000)) << UnitMemo().toStdString();
    // Two and not three: the third task is loaded at this point, but its race has not started.
    EXPECT_EQ(MemoCount(u"Race started."_s), 2);
    EXPECT_EQ(MemoCount(u"CDS is closed."_s), 2);
    // The index counts from 0, so 2 is the third task: 0 was started by the test, 1 and 2 by the
    // unit.
    EXPECT_EQ(fUnit->Tasklist().GetActiveTask(false), 2);
    EXPECT_EQ(EventCount(AutomaticTextEvent::TaskStarts), 2);
    EXPECT_EQ(EventCount(AutomaticTextEvent::JoinTimeIsOver), 2);

    // Each race left its log and a copy of its own race result file.
    const QDir logs(fFolder.filePath(u"logs"_s));
    // Sorting by name gives the lists a fixed order, which the index comparisons below rely on.
    const QStringList logFiles = logs.entryList({u"Race-*.csv"_s}, QDir::Files, QDir::Name);
    const QStringList copies = logs.entryList({u"Result-*.csv"_s}, QDir::Files, QDir::Name);
    EXPECT_EQ(logFiles.size(), 2) << logs.entryList(QDir::Files).join(u' ').toStdString();
    ASSERT_EQ(copies.size(), 2) << UnitMemo().toStdString();
    EXPECT_TRUE(copies[0].startsWith(u"Result-Sample1"_s));
    EXPECT_TRUE(copies[1].startsWith(u"Result-Sample2"_s));
    // Sorted like the copies, so that the same index means the same race in both lists.
    QStringList results = RaceResults();
    results.sort();
    for (int race = 0; race < 2; ++race) {
        QFile copy(logs.filePath(copies[race]));
        QFile original(QDir(QDir(ServerDirectory(0)).filePath(u"RaceResults"_s)).filePath(results[race]));
        // Both files must be open before they are compared, since two failed reads would give
        // equal empty contents.
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll()) << "race " << race;
    }
    // The size check above does not end the test. With no log file, value(0) gives an empty name
    // instead of reading past the list, and the open below then fails with a clear message.
    QFile firstLog(logs.filePath(logFiles.value(0)));
    ASSERT_TRUE(firstLog.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(firstLog.readAll());
    EXPECT_TRUE(log.contains(u"Tom;T1;"_s)) << log.left(3000).toStdString();
}

TEST_F(FrameServerEndToEndTest, AServerKilledInARaceIsReportedHostIniIsRestoredAndTheUnitStartsAgain)
{
    // The bytes are taken before the first start, as the state to which host.ini must return once
    // the server is gone.
    const QByteArray original = HostIniBytes();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // Waiting for status 4 makes sure that the server is killed during the race and not while the
    // task is still loading.
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 30000)) << UnitMemo().toStdString();
    // The processes are ended from outside, without a call to the unit, so the unit has to notice
    // the loss in its own cycle.
    fDesktop->endProcessesBelow(fFolder.path().toStdString());
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 0; }, 5000)) << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"CDS is closed outside."_s));
    EXPECT_EQ(HostIniBytes(), original);
    EXPECT_EQ(fUnit->UserCount(), 0);
    // The start in the same server folder shows that nothing left over from the killed server
    // keeps the unit from working on.
    ASSERT_TRUE(StartTask(1)) << UnitMemo().toStdString();
    EXPECT_EQ(UnitStatus(), 2);
}

class ChatThroughTheUnitTest : public UnitFixture
{
protected:
    ChatThroughTheUnitTest() : UnitFixture(Backend::Desktop) {}

    // Blank lines are kept here. They do no harm, because the test only looks for and counts
    // complete lines that have text.
    QStringList ServerOutput()
    {
        const platform::WindowHandle output = fUnit->CondorWindow().ServerOutput();
        return QString::fromStdU16String(Windows().windowText(output, 65536)).split(u"\r\n"_s);
    }
};

TEST_F(ChatThroughTheUnitTest, APilotAskingForTheTaskGetsItAndAPilotWhoSwearsIsWarnedThenKicked)
{
    InstallServer(0, {u"Scenario=scenario.txt"_s});
    WriteScenario(0, "load 1 connect Tom 101\n"
                     "load 1 connect Anna 102\n"
                     "load 2 join Tom\n"
                     "load 2 join Anna\n"
                     "load 20 chat Tom TASKINFO please\n"
                     "load 40 chat Anna what the fuck\n"
                     "load 60 chat Anna fuck it\n");
    // The settings and the cycle length are all set before CreateFrame, which must come before the
    // first use of the unit.
    TConfiguration& config = fConfig.Configuration;
    // Off because the test starts the server itself further down, once the task is in the list.
    config.DedicatedServers[0].AutomaticStart = false;
    config.WordWrap = 100;
    config.AutomaticText = QStringList(TConfiguration::kAutomaticTextCount, QString());
    config.AutomaticText[AutomaticTextEvent::UserAskForTaskInfo] = u"%TASKINFO%"_s;
    config.BadWords.UseIt = true;
    config.BadWords.BadWords = {u"fuck"_s};
    config.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::KickAfterWarning);
    config.BadWords.Warning = u"%USER%, mind your language!"_s;
    fCycleMs = 250;
    CreateFrame();
    const QFileInfo plan(SamplePlan(1));
    // The start below needs an entry in the task list, and the landscape for the expected welcome
    // is read from that entry as well.
    fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
    TCompetitionVariables none;
    InitCompetitionVariables(none);
    ASSERT_TRUE(RunOperation(fUnit->Lifecycle().StartDedicatedServer(none, 0, QString(), false, false), 20000))
        << UnitMemo().toStdString();

    const QString welcome = u"Server: Welcome to the wonderful "_s + fUnit->Tasklist().GetLandscape(0) + u'.';
    const QStringList wanted = {welcome, u"Server: Anna, mind your language!"_s, u"Anna was kicked."_s};
    // Takes one fresh copy of the window's text per call and looks for all three lines in it.
    // SuperviseUntil asks again until they are all there.
    const auto allShown = [&] {
        const QStringList output = ServerOutput();
        return std::all_of(wanted.begin(), wanted.end(), [&output](const QString& line) { return output.contains(line); });
    };
    // An EXPECT, so that after a time-out the checks below still run and tell which part of the
    // chat failed.
    EXPECT_TRUE(SuperviseUntil(allShown, 30000)) << ServerOutput().join(u'\n').toStdString();
    const QStringList output = ServerOutput();
    EXPECT_FALSE(output.contains(u"Tom was kicked."_s));
    EXPECT_EQ(output.count(welcome), 1);
    EXPECT_TRUE(UnitMemoHas(u"Kick user \"Anna\" because of bad language."_s)) << UnitMemo().toStdString();
}

} // namespace
