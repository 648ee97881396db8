// The supervision unit on the fake desktop and the virtual clock: the heartbeat follows a server through
// its statuses, closes it after all pilots have landed or at a stop time, starts it at a start time, and
// notices what happens to the server from outside.

#include "TestSupport.h"
#include "UnitFixture.h"

#include "core/TextFunctions.h"
#include "core/TimeFunctions.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "simulator/server/ServerLogic.h"
#include "supervision/StartStopTimes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Walks "of" once from front to back and looks for the next wanted value behind the last match, so
// other values may lie in between. {1, 2, 4} is found in {1, 2, 3, 4}, but {2, 1} is not. An empty
// sequence is always found.
bool IsSubsequence(const std::vector<int>& sequence, const std::vector<int>& of)
{
    auto at = of.begin();
    for (const int value : sequence) {
        at = std::find(at, of.end(), value);
        if (at == of.end()) {
            return false;
        }
        // Steps past the match, so a value wanted twice must also occur twice: {2, 2} is not found
        // in {2}.
        ++at;
    }
    return true;
}

// Turns recorded statuses into one line for failure messages: {2, 3, 4} becomes "2 3 4".
QString Joined(const std::vector<int>& values)
{
    QStringList texts;
    for (const int value : values) {
        texts << QString::number(value);
    }
    return texts.join(u' ');
}

// Shared base of the tests that run a unit against the simulated server. The usual order is
// InstallFastServer(), changes to fConfig, CreateFrame(), AddSamplePlans() and then StartTask().
// Plans belong to a unit's task list, so they are added after the unit exists.
class FrameServerTest : public UnitFixture
{
protected:
    // A server whose race takes seconds: one game minute a virtual second.
    void InstallFastServer(const char* scenario, const QStringList& options = {}, double timeScale = 60)
    {
        // At 60 a 20-minute race passes in about 20 virtual seconds. Tests that measure real
        // spans, such as warnings or silence, pass 1 instead.
        fTimeScale = timeScale;
        InstallServer(0, QStringList{u"Scenario=scenario.txt"_s} + options);
        WriteScenario(0, scenario);
        TConfiguration& config = fConfig.Configuration;
        // The tests choose when the server starts, so the unit must not start it on its own.
        config.DedicatedServers[0].AutomaticStart = false;
        config.DedicatedServers[0].JoinTimeLimit = 1;
        config.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = false;
        // With zero minutes the close follows the landings without a countdown to wait for. Tests
        // about the countdown set their own value before CreateFrame().
        config.CloseServerAfterAllLanding.AfterMinutes = 0;
        config.CloseServerAfterAllLanding.SendWarning = true;
        config.ForceClosingWarning.SendWarning = true;
    }

    void AddSamplePlans()
    {
        // The sample plans are numbered from 1 but the task list counts from 0: plan 1 becomes
        // task 0, the id that StartTask() and GetActiveTask() use.
        for (int number = 1; number <= 3; ++number) {
            const QFileInfo plan(SamplePlan(number));
            fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
        }
    }

    // Starts a task without competition data and drives the start operation to its end on the
    // virtual clock. The result is the operation's own success, so callers can check the status
    // right after it.
    bool StartTask(int taskId)
    {
        TCompetitionVariables none;
        InitCompetitionVariables(none);
        return RunOperation(fUnit->Lifecycle().StartDedicatedServer(none, taskId, QString(), false, false));
    }

    // Names of the result files in the server's folder. Their count tells how many races the
    // server has ended, independent of what the unit reports.
    QStringList RaceResults() const
    {
        return QDir(QDir(ServerDirectory(0)).filePath(u"RaceResults"_s)).entryList(QDir::Files);
    }

    // Clicks the server's own button as a person at the desktop would, past the unit's lifecycle
    // methods. This lets a test show that the unit notices a start it did not make.
    void PressStartStop()
    {
        const platform::WindowHandle main = fUnit->CondorWindow().MainHandle();
        const platform::Rect rect = Windows().windowRect(main);
        for (const auto message : {platform::MouseMessage::Move, platform::MouseMessage::LeftButtonDown,
                                   platform::MouseMessage::LeftButtonUp}) {
            // The point is counted from the window's right and bottom edges, 100 and 56 pixels in,
            // using its width and height. The left and top of the rectangle are not added, so the
            // window's place on the desktop does not matter.
            Windows().postMouse(main, message, rect.width() - 100, rect.height() - 56);
        }
    }

    // Makes the simulated server show the given status line. Callers then let 200 ms of virtual
    // time pass before the Cycle() that is to read it.
    void InjectStatus(const QString& line) { RunningServer()->injectStatus(line.toStdU16String()); }
};

TEST_F(FrameServerTest, AWholeTaskRunsUnattendedAndTheNextFlightPlanStartsByItselfTwiceInARow)
{
    InstallFastServer(kFourPilots, {u"RaceMinutes=20"_s});
    fConfig.Configuration.Logfile.UseLogfiles = true;
    fConfig.Configuration.Logfile.SendOption = 0;
    fConfig.Configuration.Logfile.Filename = u"<FPL>.txt"_s;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // The statuses in these tests are 0 for no server, 1 for a server program without a task, 2
    // for a loaded task that pilots can join, 3 for a started flight and 4 for a running race.
    ASSERT_EQ(UnitStatus(), 2);

    const auto secondTaskLoaded = [this] {
        // Two result files mean two ended races, and status 2 means the third plan is loaded. The
        // check for a running operation keeps the test from looking while the unit is still in the
        // middle of a start or stop.
        return RaceResults().size() == 2 && UnitStatus() == 2 && !fUnit->OperationRunning();
    };
    // The limit is virtual time in milliseconds, and the wait ends as soon as the condition holds.
    // On failure the list of statuses shows how far the unit came.
    ASSERT_TRUE(SuperviseUntil(secondTaskLoaded, 240000))
        << "statuses " << Joined(fUnitStatusChanges).toStdString() << "\n" << UnitMemo().toStdString();

    // After status 4 the unit passes through 0 and 1 before the next plan is at 2. The comparison
    // as a subsequence allows further statuses in between but no missing or swapped ones.
    EXPECT_TRUE(IsSubsequence({2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}, fUnitStatusChanges))
        << Joined(fUnitStatusChanges).toStdString();
    // Two finished races must give exactly two of each message and event. A higher count would
    // mean that a per-task mark was not kept through the cycles, a lower one that it was not
    // cleared for the second task.
    EXPECT_EQ(MemoCount(u"Race started."_s), 2);
    EXPECT_EQ(EventCount(AutomaticTextEvent::JoinTimeIsOver), 2);
    EXPECT_EQ(EventCount(AutomaticTextEvent::TaskStarts), 2);
    EXPECT_EQ(EventCount(AutomaticTextEvent::CloseWarningAfterAllLanded), 2);
    EXPECT_EQ(MemoCount(u"Server will be closed now."_s), 2) << UnitMemo().toStdString();
    // The server ends each race itself and loads its next flight plan: the unit asks it for no stop.
    EXPECT_EQ(MemoCount(u"The server ended the race itself and loads its next flight plan."_s), 2)
        << UnitMemo().toStdString();
    EXPECT_EQ(MemoCount(u"Timeout error. Could not stop the CDS."_s), 0);
    EXPECT_EQ(fUnit->Tasklist().GetActiveTask(false), 2) << "the third flight plan of the list runs now";
    EXPECT_EQ(fUnit->Display().StatusPanels[0], u"Server is running"_s);
    EXPECT_EQ(fUnit->Display().StatusPanels[3], u"Task is online"_s);

    // Each task ended with a log of its own lines.
    const QDir logs(fUnit->Logs().LogFolder().Path());
    // The file name template "<FPL>.txt" gives the plan's file name plus ".txt". The third task is
    // still running, so it has no log yet.
    EXPECT_EQ(logs.entryList(QDir::Files), (QStringList{u"Sample1.fpl.txt"_s, u"Sample2.fpl.txt"_s}));
    for (const QString& name : logs.entryList(QDir::Files)) {
        const QString log = QString::fromLatin1(readBytes(logs.filePath(name)));
        SCOPED_TRACE(name.toStdString() + "\n" + log.toStdString());
        // A count of one in each file shows both that no line is missing and that lines of the
        // first task do not reappear in the log of the second.
        EXPECT_EQ(log.count(u":> Tom(101) connected."_s), 1);
        EXPECT_EQ(log.count(u":> Eve(104) connected."_s), 1);
        EXPECT_EQ(log.count(u":> Flight started."_s), 1);
        EXPECT_EQ(log.count(u":> Tom landed."_s), 1);
    }
}

// --- the status box ---

struct StatusLineCase
{
    // Becomes the suffix of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and the names must differ within the suite.
    const char* name;
    QString line;
    // A pointer to the display member to check, so one test body serves rows about different
    // fields.
    QString TServerUnitDisplay::*field;
    // The text expected in the field. For a countdown row this is the label constant and not the
    // remaining time.
    QString shown;
    int status; // after the cycle
};

// Joins the server fixture with one table row per run; the body reads its row through GetParam().
class StatusLineTest : public FrameServerTest, public ::testing::WithParamInterface<StatusLineCase>
{
};

TEST_P(StatusLineTest, TheFieldShowsWhatTheServerShowedAndTheCycleGoesOn)
{
    const StatusLineCase& row = GetParam();
    // An empty scenario connects no pilots, so a status above 2 can come only from the injected
    // line.
    InstallFastServer("");
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    Cycle();
    InjectStatus(row.line);
    fTime.RunFor(200);
    Cycle();
    EXPECT_EQ(fUnit->Display().*row.field, row.shown);
    EXPECT_EQ(UnitStatus(), row.status);
    // The injected line is still shown, so reading it a second time must neither clear the field
    // nor alter it.
    Cycle();
    EXPECT_EQ(fUnit->Display().*row.field, row.shown) << "the next cycle shows the same";
}

// The rows fix how tolerant the reading is. The label is found in any letter case, blanks around
// the value are dropped, and the value itself is not checked: "99:99" is shown as it stands. Any
// distance text moves status 2 to 4, even "far km", while the other lines leave the status at 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTest,
    ::testing::Values(
        StatusLineCase{"GameTime", u"Time: 14:05:00"_s, &TServerUnitDisplay::GameTime, u"14:05:00"_s, 2},
        StatusLineCase{"GameTimeOutOfRange", u"Time: 99:99"_s, &TServerUnitDisplay::GameTime, u"99:99"_s, 2},
        StatusLineCase{"AnyLetterCase", u"tImE:   07:30:00  "_s, &TServerUnitDisplay::GameTime, u"07:30:00"_s, 2},
        StatusLineCase{"StatusWithoutValue", u"Status:"_s, &TServerUnitDisplay::ServerStatus, QString(), 2},
        StatusLineCase{"Leader", u"Leader: Tom"_s, &TServerUnitDisplay::Leader, u"Tom"_s, 2},
        StatusLineCase{"DistanceStartsTheRace", u"DistanceFlown: 12.5 km"_s, &TServerUnitDisplay::DistanceFlown,
                       u"12.5 km"_s, 4},
        StatusLineCase{"DistanceThatIsNoNumber", u"DistanceFlown: far km"_s, &TServerUnitDisplay::DistanceFlown,
                       u"far km"_s, 4},
        StatusLineCase{"JoinCountdown", u"Stop join in: 0:00:42"_s, &TServerUnitDisplay::JoinLabel,
                       TframeServer::kStopjoinIn, 2},
        StatusLineCase{"RaceStartCountdown", u"Race starts in: 0:00:30"_s, &TServerUnitDisplay::JoinLabel,
                       TframeServer::kRaceStartsIn, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(FrameServerTest, ADistanceInStatusTwoStartsTheRaceInTheSameCycleAndTheRaceStartEventsComeOncePerTask)
{
    InstallFastServer("");
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    InjectStatus(u"Race starts in: 0:00:30"_s);
    fTime.RunFor(200);
    // The countdown line stays visible during all three cycles. The event for the end of the join
    // time belongs to the change to this line, so it must come once and not once per cycle.
    for (int cycle = 0; cycle < 3; ++cycle) {
        Cycle();
    }
    EXPECT_EQ(EventCount(AutomaticTextEvent::JoinTimeIsOver), 1);
    InjectStatus(u"DistanceFlown: 1.0 km"_s);
    fTime.RunFor(200);
    // One cycle is enough to go from status 2 straight to 4, without the flight start at 3 having
    // been seen.
    Cycle();
    EXPECT_EQ(UnitStatus(), 4);
    EXPECT_TRUE(UnitMemoHas(u"Race started."_s));
    EXPECT_EQ(EventCount(AutomaticTextEvent::TaskStarts), 1);
    // A further cycle sees the same distance again. Neither event may be raised a second time for
    // the same task.
    Cycle();
    EXPECT_EQ(EventCount(AutomaticTextEvent::TaskStarts), 1);
    EXPECT_EQ(EventCount(AutomaticTextEvent::JoinTimeIsOver), 1);
}

TEST_F(FrameServerTest, StatusLinesInTheServersSecondLanguageAreFoundThroughItsTexts)
{
    InstallFastServer("");
    fTranslation = TCondorTranslation(QString(), QString(), QString());
    simulator::ServerFolderOptions german;
    german.language = "German";
    // The simulated server draws its status labels from these texts, so the unit meets German
    // labels in the window.
    german.texts = simulator::LanguageTexts::forLanguage("German");
    const QString condor = fFolder.filePath(u"Condor"_s);
    simulator::installServerFolder(condor.toStdString(), {}, german);
    // Creates an empty program file in the Condor folder. The temporary QFile closes it again at
    // the end of the statement.
    QFile(QDir(condor).filePath(u"CondorDedicated.exe"_s)).open(QIODevice::WriteOnly);
    // The install folder and the language are registered for the current user, so the registry
    // agrees with the translation loaded below.
    fFake->registry().set(platform::RegistryRoot::CurrentUser, u"SOFTWARE\\Condor", u"InstallDir",
                          condor.toStdU16String());
    fFake->registry().set(platform::RegistryRoot::CurrentUser, u"SOFTWARE\\Condor", u"Language", u"German");
    // Loaded before CreateFrame(), so the unit has the German texts from its first cycle on.
    fTranslation = TCondorTranslation(condor, u"German"_s, QString());
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    Cycle();
    // The German label is mapped to the same constant that an English server gives. Code that
    // compares JoinLabel therefore needs no knowledge of the language.
    EXPECT_EQ(fUnit->Display().JoinLabel, TframeServer::kStopjoinIn);
    EXPECT_FALSE(fUnit->Display().JoinTime.isEmpty());
    // Only labels are translated. The value behind the label stays as the server wrote it.
    EXPECT_EQ(fUnit->Display().ServerStatus, u"Einstieg offen"_s);
    // The label is written in capitals with an umlaut, so finding it needs a comparison that
    // ignores case beyond plain ASCII letters.
    InjectStatus(u"ZURÜCKGELEGT: 3.0 km"_s);
    fTime.RunFor(200);
    Cycle();
    EXPECT_EQ(fUnit->Display().DistanceFlown, u"3.0 km"_s);
    EXPECT_EQ(UnitStatus(), 4);
}

TEST_F(FrameServerTest, AnIncompleteWindowWithoutTaskLinesLeavesTheFieldsEmptyAndTheCycleGoesOn)
{
    InstallFastServer("", {u"IncompleteWindow=1"_s});
    CreateFrame();
    // The first cycle looks at a desktop without a server and must leave status 0. The later
    // change to 1 is then the program start that the unit noticed.
    Cycle();
    EXPECT_EQ(UnitStatus(), 0);
    const QString program = QDir(ServerDirectory(0)).filePath(u"CondorDedicated.exe"_s);
    // Opens the program directly on the fake desktop, not through the unit, so the unit has to
    // report it as executed outside.
    ASSERT_TRUE(Windows().openFile(program.toStdU16String(), u"", ServerDirectory(0).toStdU16String(),
                                   platform::ShowMode::Show));
    Supervise(5000);
    // Without task lines the unit stays at 1: it knows that the program runs but sees no task.
    EXPECT_EQ(UnitStatus(), 1);
    EXPECT_TRUE(UnitMemoHas(u"CDS is executed outside."_s));
    EXPECT_TRUE(fUnit->Display().GameTime.isEmpty());
    EXPECT_TRUE(fUnit->Display().DistanceFlown.isEmpty());
    EXPECT_EQ(fUnit->Display().StatusPanels[0], u"Server is executed"_s);
}

// --- the status bar ---

TEST_F(FrameServerTest, TheStatusBarShowsTheUnitsStateTheServersVersionTheTimeBaseAndTheUtcClock)
{
    InstallFastServer("");
    CreateFrame();
    // Reads the panels anew at each call, so the same name can be used before and after a cycle.
    const auto panels = [this] { return fUnit->Display().StatusPanels; };
    EXPECT_EQ(panels()[0], u"DS is not running"_s);
    EXPECT_EQ(panels()[1], u"Version: not found"_s) << "the simulated server program has no version";
    EXPECT_EQ(panels()[2], u"Local time is used"_s);

    Cycle();
    // The expected text comes from the virtual clock and the system's short date format, the same
    // for any locale the test runs under.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(Clock().utcMilliseconds(), Qt::UTC);
    EXPECT_EQ(panels()[4], u"UTC: "_s + QLocale::system().toString(utc, QLocale::ShortFormat));
    EXPECT_EQ(panels()[0], u"DS is not running"_s) << "until a server window is seen";

    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // Starts the flight through the unit. No distance is shown, so the status stops at 3 and the
    // fourth panel can be checked before a race.
    ASSERT_TRUE(RunOperation(fUnit->Lifecycle().StartFlight())) << UnitMemo().toStdString();
    ASSERT_EQ(UnitStatus(), 3);
    Cycle();
    EXPECT_EQ(panels()[0], u"Task is running"_s);
    EXPECT_EQ(panels()[3], u"Flight is started"_s);

    TPendrelConfigFile utcSettings = fConfig;
    utcSettings.Configuration.UseUTC = true;
    // New settings for the same server index while its task runs. The time base panel must change
    // at once, without waiting for a cycle.
    fUnit->LoadConfig(utcSettings, 0, false);
    EXPECT_EQ(panels()[2], u"UTC time is used"_s);
}

// --- closing after all landed ---

const char* const kTwoPilotsLandThenChat = R"(load 5 connect Tom 101
load 5 connect Ann 102
load 10 join Tom
load 10 join Ann
flight 10 release Tom
flight 10 release Ann
flight 70 starttask Tom
flight 70 starttask Ann
flight 120 land Tom
flight 120 land Ann
flight 135 chat Tom thanks
flight 150 chat Ann well flown
flight 165 chat Tom see you
flight 180 chat Ann bye
)";

TEST_F(FrameServerTest, WithoutTheQuietOptionTheCloseCountdownStartsWhenAllHaveLandedAndKicksThemAtItsEnd)
{
    // A race limit of 600 minutes at normal speed keeps the server from ending the race itself, so
    // the close can come only from the unit.
    InstallFastServer(kTwoPilotsLandThenChat, {u"RaceMinutes=600"_s}, 1);
    fConfig.Configuration.CloseServerAfterAllLanding.AfterMinutes = 1;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // The pilots land 120 s after the flight start, which follows a join time of 60 s. The
    // countdown is therefore due after about 180 s, well inside the limit of 300 s.
    ASSERT_TRUE(SuperviseUntil([this] { return fUnit->CloseCountdownRunning(); }, 300000))
        << UnitMemo().toStdString();
    EXPECT_EQ(EventCount(AutomaticTextEvent::CloseWarningAfterAllLanded), 1);
    // Half of the one-minute countdown. The pilots also chat during it, which must not matter
    // while the quiet option is off.
    Supervise(30000);
    EXPECT_EQ(fUnit->UserCount(), 2) << "the countdown runs";
    // About 30 s of the countdown are left, so 40 s give 10 s of room for the close to be carried
    // out.
    ASSERT_TRUE(SuperviseUntil([this] { return fUnit->UserCount() == 0; }, 40000)) << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"Server will be closed now."_s));
    EXPECT_EQ(EventCount(AutomaticTextEvent::CloseWarningAfterAllLanded), 1);
}

// Fixture for the option that delays the close countdown while pilots still talk. SetUp() prepares
// everything up to the task start, so its tests only start tasks and measure.
class QuietRuleTest : public FrameServerTest
{
protected:
    void SetUp() override
    {
        InstallFastServer(kTwoPilotsLandThenChat, {u"RaceMinutes=600"_s}, 1);
        fConfig.Configuration.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = true;
        // The tests look at the start of the countdown, not its end. Five minutes leave time to
        // start another task before it runs out.
        fConfig.Configuration.CloseServerAfterAllLanding.AfterMinutes = 5;
        CreateFrame();
        AddSamplePlans();
    }

    // From the moment all pilots were found landed to the start of the close countdown.
    void ExpectCountdownAfterTwentySecondsOfSilence()
    {
        // Flight start after the one-minute join time; all have landed 120 s after it.
        ASSERT_TRUE(SuperviseUntil(
            [this] { return fUnit->UserList().AreAllUsersLanded() && fUnit->UserCount() == 2; }, 300000));
        // The landing and the start of the quiet timer may fall into different cycles, so the
        // timer gets up to 5 s to appear.
        ASSERT_TRUE(SuperviseUntil([this] { return fUnit->NotTalkingTimerRunning(); }, 5000))
            << "the quiet timer starts when all have landed";
        // The measurement starts when the unit has noticed the landings, not at the landing
        // itself. The difference of unsigned ticks below stays right even if the counter wraps.
        const std::uint32_t landedAt = fTime.Clock.tickCount();
        ASSERT_TRUE(SuperviseUntil([this] { return fUnit->CloseCountdownRunning(); }, 120000));
        const std::uint32_t quietFor = fTime.Clock.tickCount() - landedAt;
        // The last chat line comes 60 s after the landings; the countdown 20 s of silence later.
        EXPECT_GE(quietFor, 75000U);
        // The expected 80 s are the 60 s to the last chat line plus 20 s of silence. Five seconds
        // on either side allow for the steps in which the unit looks at the server.
        EXPECT_LE(quietFor, 85000U);
        EXPECT_TRUE(fUnit->NotTalking());
    }
};

// The scenario chats at 135, 150, 165 and 180 s of the flight, and the landings are at 120 s. No
// gap reaches 20 s before the last line, so each line has to restart the wait; otherwise the
// countdown would begin at about 140 s.
TEST_F(QuietRuleTest, ChatEveryFifteenSecondsHoldsTheCountdownUntilTwentySecondsOfSilence)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ExpectCountdownAfterTwentySecondsOfSilence();
}

// The first task leaves a silence already found and a countdown already running. Both must be
// cleared by the next start, or the second task would be closed on the silence of the first.
TEST_F(QuietRuleTest, TheNextTaskWaitsForItsOwnSilence)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ExpectCountdownAfterTwentySecondsOfSilence();
    // The operator starts the next flight plan while the pilots are still connected.
    fQuestions.AnswerNext(true);
    // The second run uses the same scenario, so the same bounds of 75 to 85 s apply to it, counted
    // from its own landings.
    ASSERT_TRUE(StartTask(1)) << UnitMemo().toStdString();
    EXPECT_FALSE(fUnit->NotTalking());
    EXPECT_FALSE(fUnit->CloseCountdownRunning());
    ExpectCountdownAfterTwentySecondsOfSilence();
}

// --- stop and start times ---

TEST_F(FrameServerTest, TryToStopWaitsForTheLastPilotToLeave)
{
    InstallFastServer(R"(load 5 connect Tom 101
load 300 disconnect Tom
)",
                      {}, 1);
    // A long join time holds the task at status 2 while Tom is connected, so a change of status
    // can come only from the stop time.
    fConfig.Configuration.DedicatedServers[0].JoinTimeLimit = 60;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    TStartStopTimes& times = fUnit->Times();
    // The moment is set first and the mode after it; the assertion below confirms that both
    // together arm the stop.
    times.SetStopMoment(times.Now().addSeconds(60));
    fUnit->ChangeStopServerLabel(TStartStopTimes::kTryStop);
    ASSERT_TRUE(times.StopArmed());
    // Goes 60 s past the stop moment. Tom leaves only 300 s after loading, so the unit must be
    // waiting for him.
    Supervise(120000);
    EXPECT_EQ(UnitStatus(), 2) << "Tom is still connected";
    EXPECT_EQ(fUnit->UserCount(), 1);
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 0 && !fUnit->OperationRunning(); }, 300000))
        << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"Server is closed automatically."_s));
    // The stop time is used up by one close. If the mode stayed set, the past moment would also
    // apply to the next task.
    EXPECT_EQ(fUnit->Times().StopRow().Mode, TStartStopTimes::kDontStop);
}

TEST_F(FrameServerTest, ForceToStopWarnsOnceBeforeAndClosesAtTheMomentWhateverPilotsAreConnected)
{
    // Tom connects and does not leave, so this stop has to go through with a pilot on the server.
    InstallFastServer("load 5 connect Tom 101\n", {}, 1);
    fConfig.Configuration.DedicatedServers[0].JoinTimeLimit = 60;
    fConfig.Configuration.ForceClosingWarning.BeforeMinutes = 5;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    TStartStopTimes& times = fUnit->Times();
    // The stop is 6 minutes ahead and the warning comes 5 minutes before it, so the warning is due
    // 60 s from now. The two checks look at 50 s, where it must be missing, and at 70 s, where it
    // must have come once.
    const TDateTime stopAt = times.Now().addSeconds(6 * 60);
    times.SetStopMoment(stopAt);
    fUnit->ChangeStopServerLabel(TStartStopTimes::kForceStop);
    Supervise(50000);
    EXPECT_EQ(EventCount(AutomaticTextEvent::ForcedCloseWarning), 0);
    Supervise(20000);
    EXPECT_EQ(EventCount(AutomaticTextEvent::ForcedCloseWarning), 1) << "five minutes before\n" << UnitMemo().toStdString() << Joined(fUnitStatusChanges).toStdString() << " armed " << fUnit->Times().StopArmed() << " " << fUnit->Times().Now().value() << " " << fUnit->Times().StopRow().Moment.value();
    // 70 s of the 360 s have passed, so the close is due in about 290 s; the limit adds 30 s for
    // the operation itself.
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 0 && !fUnit->OperationRunning(); }, 320000));
    // The close may be late by some cycles but must not come early.
    EXPECT_GE(times.Now(), stopAt);
    EXPECT_TRUE(UnitMemoHas(u"Server is forced to to close automatically."_s));
    // Counted again after the close: the cycles between the warning and the stop must not have
    // repeated it.
    EXPECT_EQ(EventCount(AutomaticTextEvent::ForcedCloseWarning), 1) << UnitMemo().toStdString();
}

TEST_F(FrameServerTest, TheAutomaticStartStartsTheFirstFlightPlanAtItsMoment)
{
    InstallFastServer("");
    CreateFrame();
    AddSamplePlans();
    TStartStopTimes& times = fUnit->Times();
    times.SetStartMoment(times.Now().addSeconds(90));
    fUnit->ChangeStartServerLabel(TStartStopTimes::kStartAt);
    ASSERT_TRUE(times.StartArmed());
    // Looks 30 s before the start moment, to show that the armed time alone starts nothing.
    Supervise(60000);
    EXPECT_EQ(UnitStatus(), 0);
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 2 && !fUnit->OperationRunning(); }, 90000))
        << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"Automatic start executed."_s));
    // With no task having run before, the automatic start takes index 0, the first plan of the
    // list.
    EXPECT_EQ(fUnit->Tasklist().GetActiveTask(false), 0);
    // Like a stop time, a start time works once and then falls back to "don't start".
    EXPECT_EQ(times.StartRow().Mode, TStartStopTimes::kDontStart);
}

// --- what happens from outside ---

TEST_F(FrameServerTest, TheUnitFollowsAServerRunStartedStoppedAndClosedFromOutside)
{
    InstallFastServer("");
    CreateFrame();
    AddSamplePlans();
    // The unit prepares the list file, as the last run left it.
    ASSERT_TRUE(fUnit->Lifecycle().WriteFlightplanList(1));
    const QByteArray original = HostIniBytes();
    const QString program = QDir(ServerDirectory(0)).filePath(u"CondorDedicated.exe"_s);
    // The program is started behind the unit's back. Up to the click below it runs without a task,
    // which is status 1.
    ASSERT_TRUE(Windows().openFile(program.toStdU16String(), u"", ServerDirectory(0).toStdU16String(),
                                   platform::ShowMode::Show));
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 1; }, 5000));
    EXPECT_TRUE(UnitMemoHas(u"CDS is executed outside."_s));

    PressStartStop();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 2; }, 10000)) << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"CDS is started outside."_s));
    // The task start came from outside, so the unit must take it up without running into its own
    // wait for a server start.
    EXPECT_FALSE(UnitMemoHas(u"[Error] Timeout when waiting for the complete server start."_s));
    EXPECT_EQ(fConfigRefreshes, 1) << "the task was prepared as one the unit started";

    InjectStatus(u"Server not running"_s);
    fTime.RunFor(200);
    // One cycle sees the task gone while the program still runs, so the status falls from 2 to 1
    // and not to 0.
    Cycle();
    EXPECT_TRUE(UnitMemoHas(u"Task is stopped outside."_s));
    EXPECT_EQ(UnitStatus(), 1);
    InjectStatus(QString());

    // Ends the server program itself, without a request to the unit, as a crash or a person at the
    // desktop would.
    for (const platform::ProcessEntry& process : fFake->processSnapshot()) {
        fFake->endProcess(process.processId);
    }
    Cycle();
    EXPECT_TRUE(UnitMemoHas(u"CDS is closed outside."_s));
    EXPECT_EQ(UnitStatus(), 0);
    // After start, stop and close from outside, no leftover state may block a normal start.
    EXPECT_TRUE(StartTask(0)) << "ready to start again: " << UnitMemo().toStdString();
    EXPECT_EQ(UnitStatus(), 2);
    Q_UNUSED(original);
}

TEST_F(FrameServerTest, AUnitCreatedWhileARaceRunsTakesItUpInItsFirstCycleWithoutPreparingANewTask)
{
    InstallFastServer(kFourPilots, {u"RaceMinutes=600"_s});
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0));
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
    // The program restarts: a new unit finds the race running.
    fUnit.reset();
    // The settings outlive the unit. Without this the new unit could begin with the old one's
    // status instead of finding out for itself.
    fConfig.Configuration.DedicatedServers[0].Status = 0;
    CreateFrame();
    // Cleared after the new unit is created, so the list and the counter below hold only what its
    // first cycle does.
    fUnitStatusChanges.clear();
    fConfigRefreshes = 0;
    // A single cycle has to catch up with the whole state of the server, from the program through
    // its task to the running race.
    Cycle();
    // The flight start in the output may show on the way.
    EXPECT_TRUE(IsSubsequence({1, 2, 4}, fUnitStatusChanges)) << Joined(fUnitStatusChanges).toStdString();
    EXPECT_EQ(UnitStatus(), 4);
    EXPECT_TRUE(UnitMemoHas(u"CDS is executed outside."_s));
    EXPECT_TRUE(UnitMemoHas(u"CDS is started outside."_s));
    // Preparing a task fetches fresh settings. That would be wrong here, because the race already
    // runs with the values it was started with.
    EXPECT_EQ(fConfigRefreshes, 0) << "no new task was prepared";
    // No plans were added to the new unit in this test, so the active task must come from what the
    // unit finds by itself.
    EXPECT_GE(fUnit->Tasklist().GetActiveTask(false), 0);
    EXPECT_FALSE(fUnit->Display().DistanceFlown.isEmpty());
}

TEST_F(FrameServerTest, AStartAskedOfANewUnitWhoseServerRunsTakesTheRaceOverAndItsLogIsSavedOnce)
{
    InstallFastServer(kFourPilots, {u"RaceMinutes=20"_s});
    fConfig.Configuration.Logfile.UseLogfiles = true;
    fConfig.Configuration.Logfile.Filename = u"<FPL>-<RACENUMBER>.txt"_s;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0));
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
    // The program was killed and starts again with its start parameters: the new unit is asked to start
    // its server before its first cycle has looked at it.
    fUnit.reset();
    // The new unit starts without knowledge of the server, as after a restart of the program.
    fConfig.Configuration.DedicatedServers[0].Status = 0;
    CreateFrame();
    AddSamplePlans();
    // The start reports success because the wanted state is reached: a task runs in this server's
    // folder, even though no new program was started.
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"The server is already running: it is taken over, not started again."_s));
    EXPECT_EQ(fFake->processSnapshot().size(), 1U) << "one server program in one server folder";

    // The end of the race is recognised by its log file. The name template holds the race number,
    // so a second save under another number would show up as a second file.
    const auto raceLogged = [this] {
        return !QDir(fUnit->Logs().LogFolder().Path()).entryList(QDir::Files).isEmpty();
    };
    ASSERT_TRUE(SuperviseUntil(raceLogged, 240000)) << UnitMemo().toStdString();
    // The memo belongs to the new unit, so this one line is its own and not a leftover of the
    // first unit.
    EXPECT_EQ(MemoCount(u"Race started."_s), 1) << "the running race was taken up";
    EXPECT_EQ(fFake->processSnapshot().size(), 1U);
    EXPECT_EQ(QDir(fUnit->Logs().LogFolder().Path()).entryList(QDir::Files).size(), 1);
}

TEST_F(FrameServerTest, AServerKilledInTheRaceIsReportedHostIniIsRestoredAndTheUnitCanStartAgain)
{
    InstallFastServer(kFourPilots, {u"RaceMinutes=600"_s});
    fConfig.Configuration.Logfile.UseLogfiles = true;
    fConfig.Configuration.Logfile.Filename = u"<FPL>-<RACENUMBER>.txt"_s;
    CreateFrame();
    AddSamplePlans();
    // Read before the start, because starting a task writes the task's values into host.ini.
    const QByteArray original = HostIniBytes();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    const QString plan = QFileInfo(fUnit->Tasklist().GetTaskPath(0)).fileName();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
    // Makes sure the file really was changed during the race. Otherwise the check that it is
    // restored would pass without anything having been restored.
    EXPECT_NE(HostIniBytes(), original);
    for (const platform::ProcessEntry& process : fFake->processSnapshot()) {
        fFake->endProcess(process.processId);
    }
    Cycle();
    EXPECT_TRUE(UnitMemoHas(u"CDS is closed outside."_s));
    // The crashed race has no race result and so no number, but its log still names its flight plan.
    EXPECT_EQ(QDir(fUnit->Logs().LogFolder().Path()).entryList(QDir::Files),
              QStringList{plan + u"-UnknownRaceNumber.txt"_s})
        << UnitMemo().toStdString();
    EXPECT_EQ(UnitStatus(), 0);
    EXPECT_EQ(HostIniBytes(), original);
    // Pilots and status fields of the dead server must be gone, or the next task would begin with
    // them.
    EXPECT_EQ(fUnit->UserCount(), 0);
    EXPECT_TRUE(fUnit->Display().DistanceFlown.isEmpty());
    EXPECT_TRUE(StartTask(1)) << UnitMemo().toStdString();
    EXPECT_EQ(UnitStatus(), 2);
}

TEST_F(FrameServerTest, AStopThatMeetsTheServersOwnRaceEndIsReportedAsSuchWithoutATimeOut)
{
    InstallFastServer(kFourPilots, {u"RaceMinutes=20"_s});
    // Keeps the unit from closing the server after the landings, so the stop under test is the
    // only one.
    fConfig.Configuration.CloseServerAfterAllLanding.CloseServer = false;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
    // 12 s at sixtyfold speed are 12 game minutes of race.
    Supervise(12000);
    // The button is pressed as the server ends its race: it shows no "Confirm" box but loads its next task.
    RunningServer()->setStopWithoutConfirm(true);
    const std::uint32_t start = Clock().tickCount();
    EXPECT_TRUE(RunOperation(fUnit->Lifecycle().StopFlightDedicatedServer())) << UnitMemo().toStdString();
    // The unit must recognise the missing box as a race end. Without that it would sit out its
    // wait and report the time-out excluded below.
    EXPECT_LT(Clock().tickCount() - start, 10000U) << "no wait for the whole time-out";
    EXPECT_TRUE(UnitMemoHas(u"The server ended the race itself and loads its next flight plan."_s))
        << UnitMemo().toStdString();
    EXPECT_FALSE(UnitMemoHas(u"Timeout error. Could not stop the CDS."_s));
    // The stop ends the task only. The server program runs on, so the status is 1 and not 0.
    EXPECT_EQ(UnitStatus(), 1);
}

// --- a server that does not answer ---

class UnresponsiveServerTest : public FrameServerTest
{
protected:
    // Runs a race up to status 4 and then makes the server's process hang. The two copies of
    // host.ini taken on the way let the tests tell "restored after a crash" from "left alone".
    void RaceThenHang(int unresponsiveMinutes)
    {
        InstallFastServer(kFourPilots, {u"RaceMinutes=600"_s});
        fConfig.Configuration.Logfile.UseLogfiles = true;
        fConfig.Configuration.Logfile.Filename = u"<FPL>-<RACENUMBER>.txt"_s;
        // The pilots land during the longer waits. With this off, the hang is the only thing that
        // can make the unit act.
        fConfig.Configuration.CloseServerAfterAllLanding.CloseServer = false;
        fConfig.Configuration.UnresponsiveMinutes = unresponsiveMinutes;
        CreateFrame();
        AddSamplePlans();
        fOriginalHostIni = HostIniBytes();
        ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
        ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
        fRaceHostIni = HostIniBytes();
        fServerProcess = fFake->processSnapshot().at(0).processId;
        // The process still exists but no longer answers, which the unit must not confuse with a
        // server that was closed.
        fFake->setHung(fServerProcess, true);
    }

    QStringList Logs() const
    {
        return QDir(fUnit->Logs().LogFolder().Path()).entryList(QDir::Files);
    }

    // The file as it was before the task start, expected again after the server has been ended.
    QByteArray fOriginalHostIni;
    // The file with the values of the running race, expected for as long as the hung server still
    // exists.
    QByteArray fRaceHostIni;
    platform::ProcessId fServerProcess = 0;
};

TEST_F(UnresponsiveServerTest, AServerThatHangsForAWhileKeepsItsTaskAndFilesAndIsFollowedOnWhenItAnswers)
{
    RaceThenHang(5);
    // 20 s are far below the limit of 5 minutes, so the unit may warn but must change nothing.
    Supervise(20000);
    // Compared by its beginning because a time follows "since". A count of one shows that the
    // warning is not repeated in each cycle of the hang.
    EXPECT_EQ(std::count_if(fUnit->StatusMemo().begin(), fUnit->StatusMemo().end(),
                            [](const QString& line) {
                                return line.contains(u":> [Warning] The server does not respond (since "_s);
                            }),
              1)
        << UnitMemo().toStdString();
    EXPECT_FALSE(UnitMemoHas(u"CDS is closed outside."_s));
    EXPECT_EQ(UnitStatus(), 4);
    EXPECT_EQ(HostIniBytes(), fRaceHostIni) << "the running server's host.ini stays";
    EXPECT_TRUE(Logs().isEmpty()) << "no log of a race that goes on";

    fFake->setHung(fServerProcess, false);
    Supervise(2000);
    // The reported 20 seconds are the time supervised while the server hung, rounded to whole
    // seconds.
    EXPECT_EQ(MemoCount(u"The server responds again after 20 seconds."_s), 1) << UnitMemo().toStdString();
    EXPECT_EQ(UnitStatus(), 4);
    EXPECT_EQ(fFake->processSnapshot().size(), 1U);
    EXPECT_EQ(fUnit->UserCount(), 4) << "the pilots are still known";
}

TEST_F(UnresponsiveServerTest, AServerThatStaysUnresponsiveIsEndedAndTreatedAsCrashed)
{
    RaceThenHang(1);
    // One second short of the limit of one minute, the process must still be there; 3 s later, at
    // 62 s, it must be gone.
    Supervise(59000);
    EXPECT_FALSE(UnitMemoHas(u"[Error] The server did not respond for 1 minutes and is ended."_s));
    EXPECT_EQ(fFake->processSnapshot().size(), 1U);
    Supervise(3000);
    EXPECT_EQ(MemoCount(u"[Error] The server did not respond for 1 minutes and is ended."_s), 1)
        << UnitMemo().toStdString();
    EXPECT_TRUE(fFake->processSnapshot().empty());
    // The ended server takes the same path as one that crashed: the close is reported once,
    // host.ini is put back and the log is saved.
    EXPECT_EQ(MemoCount(u"CDS is closed outside."_s), 1);
    EXPECT_EQ(UnitStatus(), 0);
    EXPECT_EQ(HostIniBytes(), fOriginalHostIni);
    EXPECT_EQ(Logs().size(), 1) << "the race's log, once";
    // Further cycles without a server must not treat the same race as ended again.
    Supervise(5000);
    EXPECT_EQ(Logs().size(), 1);
}

TEST_F(UnresponsiveServerTest, WithoutALimitAHungServerIsNeverEnded)
{
    // A limit of 0 switches the ending off rather than meaning "at once". Half an hour of hanging
    // must leave process, status and host.ini unchanged.
    RaceThenHang(0);
    Supervise(30 * 60000);
    EXPECT_EQ(fFake->processSnapshot().size(), 1U);
    EXPECT_EQ(UnitStatus(), 4);
    EXPECT_EQ(HostIniBytes(), fRaceHostIni);
}

TEST_F(UnresponsiveServerTest, AHungServerIsNotClosedAndItsHostIniStays)
{
    RaceThenHang(5);
    Supervise(2000);
    // A close asked for by the operator is refused with a warning while the server hangs. Were
    // host.ini put back now, the server would run on with a file that no longer fits its race.
    ASSERT_TRUE(RunOperation(fUnit->Lifecycle().CloseDedicatedServer(false)));
    EXPECT_TRUE(UnitMemoHas(u"[Warning] The server does not respond, so it cannot be closed now."_s))
        << UnitMemo().toStdString();
    EXPECT_FALSE(UnitMemoHas(u"CDS is closed."_s));
    EXPECT_EQ(fFake->processSnapshot().size(), 1U);
    EXPECT_EQ(HostIniBytes(), fRaceHostIni);
}

TEST_F(FrameServerTest, HostilePilotNamesReachTheMemosWithoutControlCharactersAndTheGreetingShort)
{
    // Far longer than any limit for names in texts, so the cut must show.
    const std::string longName(10000, 'x');
    // The escape character is followed by "[", which is no hexadecimal digit, so the literal
    // "\x1b" ends there as intended.
    const std::string scenario = "load 5 connect \"Red\x1b[31mBaron\" 101 RB\n"
                                 "load 6 connect \"" +
                                 longName + "\" 102 LN\n";
    InstallFastServer(scenario.c_str());
    fConfig.Configuration.WordWrap = 100;
    // Empties all automatic texts but the greeting set below, so other texts cannot mix into the
    // server output that is examined.
    fConfig.Configuration.AutomaticText = QStringList(TConfiguration::kAutomaticTextCount, QString());
    fConfig.Configuration.AutomaticText[AutomaticTextEvent::UserConnects] = u"Hi %USER%"_s;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return fUnit->UserCount() == 2; }, 60000))
        << UnitMemo().toStdString();
    // Leaves time for both greetings to be sent and to appear in the server output.
    Supervise(60000);

    const QStringList memos = fUnit->StatusMemo() + fUnit->ServerOutputMemo();
    const auto holdsControl = [](const QString& line) {
        // Counts everything below the blank except the tab as a control character, including the
        // escape character that begins a terminal colour code.
        return std::any_of(line.begin(), line.end(), [](QChar c) { return c < u' ' && c != u'\t'; });
    };
    EXPECT_EQ(std::count_if(memos.begin(), memos.end(), holdsControl), 0);
    // The control character is not dropped but written out as the four characters "\x1B", so the
    // operator can still see what the name held.
    EXPECT_TRUE(UnitMemoHas(u"Red\\x1B[31mBaron connected."_s)) << UnitMemo().toStdString();

    // The shortened name is kMaxNameInText characters long with the ellipsis included, so one
    // character fewer of the name remains.
    const QString cut = QString(kMaxNameInText - 1, u'x') + u'\u2026';
    QStringList greetings;
    for (const QString& line : fUnit->ServerOutputMemo()) {
        // Also takes lines without "Hi" that hold a run of x, so a name carried over to another
        // chat line by the word wrap is not missed.
        if (line.contains(u":> Server: "_s) && (line.contains(u"Hi "_s) || line.contains(u"xxxxxxxxxx"_s))) {
            // 11 is the length of ":> Server: ", so only the text that was sent remains.
            greetings << line.mid(line.indexOf(u":> Server: "_s) + 11);
        }
    }
    // Two pilots give at most two lines. An uncut name of 10000 characters would fill about a
    // hundred lines at a wrap of 100.
    EXPECT_LE(greetings.size(), 2) << greetings.join(u'\n').toStdString();
    EXPECT_TRUE(greetings.join(u' ').contains(cut)) << greetings.join(u'\n').toStdString();
    // A run of kMaxNameInText times x would mean that the name was not cut, or was cut one
    // character too late.
    EXPECT_FALSE(greetings.join(u' ').contains(QString(kMaxNameInText, u'x')));
}

TEST_F(FrameServerTest, TheHostIniCopyLeftByAKilledRunIsWhatTheNextRaceEndPutsBack)
{
    InstallFastServer(kFourPilots, {u"RaceMinutes=600"_s});
    const QByteArray original = HostIniBytes();
    {
        // The run before was killed in the middle of a race: our values stayed in the file.
        TCDSConfigFile killed(ServerDirectory(0));
        // The copy must be taken before the values change and are saved, because it is to hold the
        // server's own file.
        killed.Backup();
        killed.Configuration.MaxPing = 990;
        killed.Configuration.AdvertiseOnWeb = !killed.Configuration.AdvertiseOnWeb;
        ASSERT_TRUE(killed.Save());
    }
    // Proves that the file on disk is the altered one, so the restored content at the end can come
    // only from the older copy.
    ASSERT_NE(HostIniBytes(), original);
    CreateFrame();
    AddSamplePlans();
    // This start finds a copy already there and must keep it. A new copy taken now would preserve
    // the 990 of the killed run as if it were the server's own value.
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
    for (const platform::ProcessEntry& process : fFake->processSnapshot()) {
        fFake->endProcess(process.processId);
    }
    Cycle();

    EXPECT_EQ(HostIniBytes(), original);
    // Once put back, the copy is removed. If it stayed, a later run would restore it over changes
    // made to host.ini since.
    EXPECT_FALSE(QFile::exists(QDir(ServerDirectory(0)).filePath(u"host.ini.pendrel-backup"_s)));
}

TEST_F(FrameServerTest, ALeftOverHostIniCopyIsPutBackAtStartWhenItsServerDoesNotRun)
{
    InstallFastServer(kFourPilots);
    const QByteArray original = HostIniBytes();
    {
        TCDSConfigFile killed(ServerDirectory(0));
        killed.Backup();
        killed.Configuration.MaxPing = 990;
        ASSERT_TRUE(killed.Save());
    }
    CreateFrame();
    // The cycle establishes that no server runs. Putting the file back is meant for that case,
    // because a running server still uses the changed one.
    Cycle();
    ASSERT_EQ(UnitStatus(), 0);

    fUnit->RestoreLeftOverHostIni();

    EXPECT_EQ(HostIniBytes(), original);
    const QString hostIni = QDir(ServerDirectory(0)).filePath(u"host.ini"_s);
    EXPECT_TRUE(UnitMemoHas(
        u"The server's own values of \"%1\", kept by an earlier run, are put back."_s.arg(hostIni)))
        << UnitMemo().toStdString();
    // The first call used up the copy, so the second finds nothing to restore and adds no further
    // line.
    fUnit->RestoreLeftOverHostIni();
    EXPECT_EQ(fUnit->StatusMemo().filter(u"kept by an earlier run"_s).size(), 1) << "once";
}

TEST_F(FrameServerTest, NewSettingsWithTheServerAtAnotherIndexKeepItsStatusAndRunningTask)
{
    InstallFastServer("");
    // 10 minutes of join time are 10 s at sixtyfold speed, longer than the 3 s supervised below. A
    // change of status there could not be blamed on the flight start.
    fConfig.Configuration.DedicatedServers[0].JoinTimeLimit = 10;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    TPendrelConfigFile moved = fConfig;
    // A new first entry moves the running server from index 0 to 1, as when a server is added
    // above it in the settings.
    moved.Configuration.DedicatedServers.insert(moved.Configuration.DedicatedServers.begin(), TDedicatedServerConfig{});
    moved.Configuration.DedicatedServers[0].Path = fFolder.filePath(u"Other"_s);
    // The unit is told its new index together with the new settings. Its status must come from the
    // unit itself, since the entries in the settings may hold another.
    fUnit->LoadConfig(moved, 1, false);
    EXPECT_EQ(fUnit->ServerIndex(), 1);
    EXPECT_EQ(UnitStatus(), 2);
    fUnitStatusChanges.clear();
    Supervise(3000);
    EXPECT_EQ(UnitStatus(), 2) << UnitMemo().toStdString();
    EXPECT_TRUE(fUnitStatusChanges.empty());
    // The unit must still reach the same server after the move and be able to close it.
    EXPECT_TRUE(RunOperation(fUnit->Lifecycle().CloseDedicatedServer(false)));
    EXPECT_EQ(UnitStatus(), 0);
    EXPECT_EQ(fUnit->Times().StopRow().Mode, TStartStopTimes::kDontStop);
}

TEST_F(FrameServerTest, FreshSettingsForATaskNeverCarryAStatusIntoTheUnit)
{
    InstallFastServer("");
    CreateFrame();
    AddSamplePlans();
    // The shared settings still hold the status the unit had when the settings dialog was opened.
    fConfig.Configuration.DedicatedServers[0].Status = 2;
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // The start fetched the shared settings once, so the stale status 2 really passed through the
    // unit's loading of settings.
    EXPECT_EQ(fConfigRefreshes, 1);
    EXPECT_TRUE(UnitMemoHas(u"CDS is executed."_s)) << UnitMemo().toStdString();
    EXPECT_TRUE(UnitMemoHas(u"Started task on CDS."_s)) << UnitMemo().toStdString();
    EXPECT_NE(RunningServer(), nullptr);
    EXPECT_EQ(UnitStatus(), 2);
    // The start went through 1 and then 2. Had the stale 2 been taken over, the unit would have
    // believed a task was running and skipped the program start.
    EXPECT_EQ(fUnitStatusChanges, (std::vector<int>{1, 2}));
}

// --- figures ---

struct EstimateCase
{
    const char* name;
    // Handed to CalcEstimatedTime() directly; the unit's own status is 2 in all rows.
    int status;
    QString gameTime;
    QString joinLabel;
    QString joinTime;
    QString distanceFlown;
    // Whether one pilot connects. During the countdowns the flying time is added only if somebody
    // is there to fly.
    bool pilots;
    // Either the literal result or one of three phrases that the test replaces by a computed
    // value, because distance and start delay come from the sample plan. Empty means that no
    // estimate is given.
    QString expected;
};

class EstimatedTimeTest : public FrameServerTest, public ::testing::WithParamInterface<EstimateCase>
{
};

TEST_P(EstimatedTimeTest, MinutesAndSecondsAtEightyKilometresAnHour)
{
    const EstimateCase& row = GetParam();
    InstallFastServer(row.pilots ? "load 1 connect Tom 101\n" : "");
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // Tom connects one second after loading, so 3 s are enough. Without pilots there is nothing to
    // wait for.
    Supervise(row.pilots ? 3000 : 0);
    const int active = fUnit->Tasklist().GetActiveTask(false);
    const double distance = fUnit->Tasklist().GetTaskTotalDistance(active);
    const double delay = fUnit->Tasklist().GetRaceStartDelay(active);
    ASSERT_GT(distance, 0);
    // The display is the unit's own; the test sets what the status box would have shown.
    auto& display = const_cast<TServerUnitDisplay&>(fUnit->Display());
    // No cycle may run between these assignments and the calculation, since it would read the real
    // status box and overwrite them.
    display.GameTime = row.gameTime;
    display.JoinLabel = row.joinLabel;
    display.JoinTime = row.joinTime;
    display.DistanceFlown = row.distanceFlown;
    QString expected = row.expected;
    if (expected == u"by distance"_s) {
        // The remaining distance at 80 km/h, with the 10.0 km of the row already flown. A plan of
        // 90 km would leave 80 km, that is 3600 s or "60 min".
        const long long seconds = std::llround((distance - 10.0) / 80 * 3600);
        // Seconds appear only when they are not zero, and then with two digits: 90 s give "1:30
        // min", 720 s give "12 min". Minutes are not split into hours.
        expected = QString::number(seconds / 60) +
                   (seconds % 60 > 0 ? u":"_s + QString::number(seconds % 60).rightJustified(2, u'0') : QString()) +
                   u" min"_s;
    } else if (expected == u"race start countdown"_s) {
        // The start delay is in minutes and the row's countdown of 20 s is taken off it. A delay
        // of 5 minutes gives 280 s or "4:40 min"; with a pilot the time for the whole distance is
        // added.
        const long long seconds =
            std::llround(delay * 60) - 20 + (row.pilots ? std::llround(distance / 80 * 3600) : 0);
        expected =
            QString::number(seconds / 60) +
            (seconds % 60 > 0 ? u":"_s + QString::number(seconds % 60).rightJustified(2, u'0') : QString()) +
            u" min"_s;
    } else if (expected == u"join with pilots"_s) {
        // 90 s are the row's countdown of 0:01:30. With a delay of 5 minutes and a task of 80 km
        // the sum is 90 + 300 + 3600 = 3990 s, shown as "66:30 min".
        const long long seconds = 90 + std::llround(delay * 60) + std::llround(distance / 80 * 3600);
        expected = QString::number(seconds / 60) +
                   (seconds % 60 > 0 ? u":"_s + QString::number(seconds % 60).rightJustified(2, u'0') : QString()) +
                   u" min"_s;
    }
    EXPECT_EQ(fUnit->CalcEstimatedTime(row.status), expected);
}

// Without a game time there is no estimate, even if a distance is shown. While pilots can join but
// none is there, the countdown alone counts. A countdown that is no time, such as "soon", counts
// as zero and does not suppress the result.
INSTANTIATE_TEST_SUITE_P(
    Examples, EstimatedTimeTest,
    ::testing::Values(
        EstimateCase{"NoGameTime", 4, QString(), QString(), QString(), u"10 km"_s, false, QString()},
        EstimateCase{"RaceByDistanceLeft", 4, u"13:00"_s, QString(), QString(), u"10.0 km"_s, false,
                     u"by distance"_s},
        EstimateCase{"JoinWithoutPilots", 2, u"12:00"_s, TframeServer::kStopjoinIn, u"0:01:30"_s, QString(),
                     false, u"1:30 min"_s},
        EstimateCase{"JoinWithPilots", 2, u"12:00"_s, TframeServer::kStopjoinIn, u"0:01:30"_s, QString(), true,
                     u"join with pilots"_s},
        EstimateCase{"CountdownNotOfTheForm", 2, u"12:00"_s, TframeServer::kStopjoinIn, u"soon"_s, QString(),
                     false, u"0 min"_s},
        EstimateCase{"WholeMinutes", 2, u"12:00"_s, TframeServer::kStopjoinIn, u"0:12:00"_s, QString(), false,
                     u"12 min"_s},
        EstimateCase{"RaceStartCountdown", 3, u"12:00"_s, TframeServer::kRaceStartsIn, u"0:00:20"_s, QString(),
                     false, u"race start countdown"_s},
        EstimateCase{"RaceStartCountdownWithPilots", 3, u"12:00"_s, TframeServer::kRaceStartsIn, u"0:00:20"_s,
                     QString(), true, u"race start countdown"_s}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct UserCountCase
{
    const char* name;
    const char* scenario;
    // The whole label with its punctuation. For an empty server it ends in a blank.
    QString label;
};

class UserCountTest : public FrameServerTest, public ::testing::WithParamInterface<UserCountCase>
{
};

TEST_P(UserCountTest, TheLabelCountsJoinedAndConnectedPilots)
{
    InstallFastServer(GetParam().scenario);
    // Keeps the join time at 10 s of virtual time, so the 3 s below end while pilots can still
    // join.
    fConfig.Configuration.DedicatedServers[0].JoinTimeLimit = 10;
    CreateFrame();
    AddSamplePlans();
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    Supervise(3000);
    EXPECT_EQ(fUnit->Display().UserCount, GetParam().label);
}

// One number is shown when all connected pilots have joined. Otherwise the label gives joined
// before connected, so "[1/2]" is one of two.
INSTANTIATE_TEST_SUITE_P(
    Labels, UserCountTest,
    ::testing::Values(UserCountCase{"Nobody", "", u"Users "_s},
                      UserCountCase{"AllJoined", "load 1 connect Tom 1\nload 1 connect Ann 2\nload 2 join Tom\n"
                                                 "load 2 join Ann\n",
                                    u"Users [2]"_s},
                      UserCountCase{"SomeJoined", "load 1 connect Tom 1\nload 1 connect Ann 2\nload 2 join Tom\n",
                                    u"Users [1/2]"_s}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace

namespace {

// The task database: the sample flight plans carry no task-database identifiers, so a unit that uses the
// database learns once per task that the task is none of its; a unit that does not use it never asks.
class TaskDatabaseHookTest : public FrameServerTest
{
protected:
    // Brings a unit to a running task and gives it several cycles, so that a check made in every
    // cycle would show up as more than one memo line.
    void RunTask(bool useDatabase)
    {
        InstallFastServer("");
        fConfig.Configuration.CTDB.UseCTDB = useDatabase;
        CreateFrame();
        AddSamplePlans();
        ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
        for (int cycle = 0; cycle < 4; ++cycle) {
            Cycle();
        }
        // The task must still be on, because its end clears the mark that the tests look at next.
        ASSERT_GT(UnitStatus(), 1);
    }
    int NoTaskLines() const
    {
        // The text has to match the unit's message letter for letter, its spelling included; a
        // corrected message would make the count fall to 0.
        return MemoCount(u"Current task is no Condor-Club task! Results won't be transfered."_s);
    }
};

TEST_F(TaskDatabaseHookTest, AUnitUsingTheDatabaseChecksEachTaskOnce)
{
    RunTask(true);
    EXPECT_TRUE(fUnit->TaskDatabase().CTDBChecked());
    EXPECT_EQ(NoTaskLines(), 1) << UnitMemo().toStdString();
    // Calls the work for the task's end directly instead of waiting for a race to finish. The mark
    // must be cleared there, or the next task would go unchecked.
    fUnit->DoWorkForTaskStop(UnitStatus());
    EXPECT_FALSE(fUnit->TaskDatabase().CTDBChecked()) << "the end of the task makes the client forget it";
}

TEST_F(TaskDatabaseHookTest, AUnitNotUsingTheDatabaseNeverAsksIt)
{
    RunTask(false);
    EXPECT_FALSE(fUnit->TaskDatabase().CTDBChecked());
    EXPECT_EQ(NoTaskLines(), 0);
    // Searches the whole memo for the name, so other messages about the database would be found as
    // well, not just the one counted above.
    EXPECT_FALSE(UnitMemo().contains(u"Condor-Club"_s));
}

} // namespace
