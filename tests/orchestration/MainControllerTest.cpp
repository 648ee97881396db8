// The main controller on the fake desktop with a virtual clock: start-up on different data folders, the
// tabs following the configured servers, the order of one tick, the program log, the competition group
// and closing.

#include "ControllerFixture.h"
#include "TestSupport.h"
#include "orchestration/MagicLine.h"
#include "orchestration/WorkListRunner.h"
#include "orchestration/WorkListStore.h"
#include "serverwindow/PortHelper.h"
#include "serverwindow/ProcessItem.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves for comparing a file before and after an action byte for byte, so even a rewrite with
// changed line ends would be noticed.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --- start-up ---

struct StartUpCase
{
    const char* Name;
    bool Installation;
    int ConfiguredServers; // settings file with that many servers; -1: no settings file
    bool ReadOnly;
    QStringList LogLines;
    // Lines that must not appear, which shows that a start took one path and not another as well.
    QStringList MissingLogLines;
    int Tabs;
    bool TimerOn;
};

// The parameter comes through WithParamInterface because ControllerFixture already is a test
// fixture; deriving from TestWithParam too would bring in a second Test base.
class StartUpTest : public ControllerFixture, public ::testing::WithParamInterface<StartUpCase>
{
};

// The folder is built first from the row, then the controller is started once, and log, tabs,
// frames and timer are compared. The order of the preparation matters, as the start reads what
// lies on disk.
TEST_P(StartUpTest, ChoosesDefaultsMakesTabsAndArmsTheTimerAsTheFolderAllows)
{
    const StartUpCase& row = GetParam();
    if (row.Installation) {
        InstallCondor();
    }
    QStringList servers;
    // With -1 the loop doesn't run and no settings file is written below, which is the state of a
    // new user. With 2 it makes Server0 on port 56310 and Server1 on 56311.
    for (int i = 0; i < row.ConfiguredServers; ++i) {
        servers << InstallServer(u"Server%1"_s.arg(i), 56310 + i);
    }
    if (row.ConfiguredServers >= 0) {
        WriteSettings(servers);
    }
    if (row.ReadOnly) {
        // Comes after the file is written, since the permissions would stop the writing as well.
        QFile::setPermissions(SettingsFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    // Taken after all preparation and just before the start, so that a later difference can only
    // come from the controller.
    const QByteArray before = fileBytes(SettingsFile());

    ASSERT_TRUE(StartController());

    for (const QString& line : row.LogLines) {
        EXPECT_TRUE(LogHas(line)) << line.toStdString() << "\n" << fView.Log.join(u'\n').toStdString();
    }
    for (const QString& line : row.MissingLogLines) {
        EXPECT_FALSE(LogHas(line)) << line.toStdString();
    }
    EXPECT_EQ(fView.Tabs.size(), row.Tabs);
    // The view's tabs and the controller's frames are kept separately and have to agree in number.
    EXPECT_EQ(static_cast<int>(fController->FrameList().size()), row.Tabs);
    EXPECT_EQ(fController->TimerEnabled(), row.TimerOn);
    if (row.ReadOnly) {
        EXPECT_EQ(fileBytes(SettingsFile()), before);
    }
}

// These texts are shared by rows that expect a line and rows that forbid it. With one spelling for
// both, a changed message can't leave a forbidding row passing for the wrong reason.
const QString kStarted = u"Program is started at"_s;
const QString kDefaultPlans = u"Default flightplan directory is initialized."_s;
const QString kDefaultServer = u"Default dedicated Condor server is initialized now."_s;
const QString kMissing = u"The following important setting(s) are missing:"_s;
const QString kNoCondor =
    u"Can't find the Condor installation! It's not possible to setup the default server and flightplan directory without this."_s;

// With an installation but no settings, the installation itself becomes the one server. Existing
// settings win over it: two servers give two tabs and no default is added. With neither, or with
// settings that can't be written, the controller starts but stays idle, without tabs and with the
// timer off, even though the read-only file lists two servers.
INSTANTIATE_TEST_SUITE_P(
    Folders, StartUpTest,
    ::testing::Values(
        StartUpCase{"EmptyFolderTakesTheInstallationAsDefaultServer",
                    true,
                    -1,
                    false,
                    {kDefaultPlans, kDefaultServer},
                    {kMissing},
                    1,
                    true},
        StartUpCase{
            "ExistingSettingsKeepTheirServers", true, 2, false, {}, {kDefaultPlans, kDefaultServer}, 2, true},
        StartUpCase{"NoInstallationAndNoSettingsWaitsForTheSetup",
                    false,
                    -1,
                    false,
                    {u"Condor directory not found! User have to setup Pendrel by itself."_s, kMissing,
                     kNoCondor, u"Please setup a valid flightplan directory."_s,
                     u"Please setup at least one valid server."_s},
                    {},
                    0,
                    false},
        StartUpCase{"ReadOnlySettingsStayIdleAndUntouched", true, 2, true, {}, {kDefaultServer}, 0, false}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ControllerFixture, TheFreshSettingsRecordTheDefaultServerFoundThroughTheRegistry)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    // The settings are read again from disk, so the test proves that the defaults were saved and
    // not merely held in the running controller.
    TPendrelConfigFile saved(ProgramDirectory(), true);
    ASSERT_EQ(saved.Configuration.DedicatedServers.size(), 1u);
    EXPECT_EQ(saved.Configuration.DedicatedServers[0].Path, InstallationDirectory());
    EXPECT_EQ(saved.Configuration.DedicatedServers[0].DisplayName, u"Condor"_s);
    EXPECT_EQ(saved.Configuration.FlightplanDirectories,
              TStringArray{QDir(InstallationDirectory()).filePath(u"FlightPlans"_s)});
    EXPECT_EQ(saved.Configuration.Version, 2);
    EXPECT_EQ(fView.Tabs, QStringList{u"Condor"_s});
}

TEST_F(ControllerFixture, ADataFolderThatCannotBeCreatedStopsTheStartWithAClearMessage)
{
    // A plain file takes the name of the program folder, so creating the folder must fail. The
    // start then returns false, makes no frames and gives the cause in its last log line.
    QFile blocker(fFolder.filePath(u"program"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(StartController());
    ASSERT_FALSE(fView.Log.isEmpty());
    EXPECT_TRUE(fView.Log.last().contains(u"cannot be created"_s)) << fView.Log.last().toStdString();
    EXPECT_TRUE(fController->FrameList().empty());
}

TEST_F(ControllerFixture, ASettingsFileThatCannotBeReadIsReportedAndNeverOverwritten)
{
    InstallCondor();
    // A folder where the file should be: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));
    // An unreadable settings file doesn't end the start. The controller runs on idle, so that the
    // message can be seen and nothing replaces the user's file.
    ASSERT_TRUE(StartController());
    EXPECT_TRUE(std::any_of(fView.Log.begin(), fView.Log.end(), [](const QString& line) {
        return line.contains(u"cannot be read"_s);
    })) << fView.Log.join(u'\n').toStdString();
    EXPECT_TRUE(fController->FrameList().empty());
    EXPECT_FALSE(fController->TimerEnabled());
    // Closing comes before the last check because it is another occasion on which settings could
    // be written.
    fController->FinishClose();
    EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
}

// The second controller shares the desktop, clock and data folder with the first but has a view of
// its own, so its messages can be told apart. Only one line may come from it, and the settings
// must keep their bytes.
TEST_F(ControllerFixture, ASecondInstanceOnTheSameFolderSaysSoAndChangesNothing)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    const QByteArray settings = fileBytes(SettingsFile());
    // Declared before the controller that holds its address, so it is destroyed after it.
    TRecordingView secondView;
    TMainController second(TMainController::Parts{fWindows, fTime.Clock, fTime.Waits, fQuestions, fRegistry,
                                                  nullptr, &secondView});
    TMainController::StartOptions options;
    options.ProgramDirectory = ProgramDirectory();
    options.UserDirectory = fFolder.filePath(u"user"_s);
    EXPECT_FALSE(second.Start(options));
    // Closing has to work after a refused start too, and must leave the folder of the first
    // instance alone.
    second.FinishClose();
    ASSERT_EQ(secondView.Log.size(), 1);
    EXPECT_TRUE(secondView.Log[0].contains(u"already running"_s)) << secondView.Log[0].toStdString();
    EXPECT_EQ(fileBytes(SettingsFile()), settings);
}

// The start runs without a setup hook, so it ends idle. The hook is set afterwards and RunSetup
// called by hand: saved settings are then loaded, the tab made and the timer armed without a new
// start.
TEST_F(ControllerFixture, AnIdleStartWaitsForTheSetupAndRunsOnceItSavedAServer)
{
    ASSERT_TRUE(StartController());
    ASSERT_TRUE(fController->NoSettings());
    ASSERT_FALSE(fController->TimerEnabled());
    int setups = 0;
    // Stands for the settings dialog: it writes the file and returns true to say that something
    // was saved. The controller is expected to read the file after that.
    fController->OnRunSetup = [this, &setups] {
        ++setups;
        WriteSettings({InstallServer(u"A"_s, 56311)});
        return true;
    };
    fController->RunSetup();
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(fController->NoSettings());
    EXPECT_EQ(fView.Tabs, QStringList{u"A"_s});
    EXPECT_TRUE(fController->TimerEnabled());
}

TEST_F(ControllerFixture, AFirstStartWithoutSettingsLeadsTheNewUserThroughTheSetup)
{
    // The controller is made by hand here because the hook has to be in place before Start, which
    // calls the setup itself when no settings exist.
    fController = MakeController();
    int setups = 0;
    fController->OnRunSetup = [this, &setups] {
        ++setups;
        WriteSettings({InstallServer(u"A"_s, 56311)});
        return true;
    };
    TMainController::StartOptions options;
    options.ProgramDirectory = ProgramDirectory();
    options.UserDirectory = fFolder.filePath(u"user"_s);

    ASSERT_TRUE(fController->Start(options));

    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(fController->NoSettings());
    // The list of missing settings would be out of date once the setup has saved a server, so it
    // must not be logged in this case.
    EXPECT_FALSE(LogHas(kMissing));
    EXPECT_EQ(fView.Tabs, QStringList{u"A"_s});
    EXPECT_TRUE(fController->TimerEnabled());
}

TEST_F(ControllerFixture, WithoutASettingsDialogTheLogSaysWhereTheSettingsGo)
{
    ASSERT_TRUE(StartController());

    ASSERT_TRUE(fController->NoSettings());
    const QString expected = u"Pendrel has no settings dialog here: put the settings into \""_s +
                             QDir::toNativeSeparators(SettingsFile()) +
                             u"\" or start Pendrel once with its window to set it up."_s;
    EXPECT_TRUE(LogHas(expected)) << fView.Log.join(u'\n').toStdString();
}

TEST_F(ControllerFixture, ASetupLeftWithoutSavingKeepsTheProgramIdle)
{
    fController = MakeController();
    // False means that the user left the dialog without saving. The program then stays idle and
    // logs what is missing, but not the advice for a run without a dialog, because there was one.
    fController->OnRunSetup = [] { return false; };
    TMainController::StartOptions options;
    options.ProgramDirectory = ProgramDirectory();
    options.UserDirectory = fFolder.filePath(u"user"_s);

    ASSERT_TRUE(fController->Start(options));

    EXPECT_TRUE(fController->NoSettings());
    EXPECT_TRUE(LogHas(u"Please setup at least one valid server."_s));
    EXPECT_FALSE(std::any_of(fView.Log.begin(), fView.Log.end(),
                             [](const QString& line) { return line.contains(u"no settings dialog"_s); }));
    EXPECT_FALSE(fController->TimerEnabled());
}

// Runs a real rotation across an abandoned setup: the server flies one short race, the setup is
// opened and left meanwhile, and the unit must still notice the end of the race and start the
// server again. If leaving the setup disturbed the unit's state, there would be no second
// execution or the memo would speak of a server closed from outside.
TEST_F(ControllerFixture, ASetupLeftWithoutSavingLeavesTheRotationOfARunningServerAsItWas)
{
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    // A race of seconds: one game minute a second, twenty minutes long.
    const QString simulatorIni = QDir(a).filePath(u"simulator.ini"_s);
    // A scale of 60 passes one game minute per second, so the 20 minutes of the race last about 20
    // seconds of virtual time.
    writeBytes(simulatorIni,
               fileBytes(simulatorIni).replace("TimeScale=1\r\n", "TimeScale=60\r\n") + "RaceMinutes=20\r\n");
    WriteSettings({a});
    ASSERT_TRUE(StartController());
    fController->Config().Configuration.DedicatedServers[0].JoinTimeLimit = 1;
    ASSERT_TRUE(fController->StartServer(0));
    RunFor(5000);
    ASSERT_GE(Unit(0).GetStatus(), 2) << Unit(0).StatusMemo().join(u'\n').toStdString();

    fController->OnRunSetup = [] { return false; };
    fController->RunSetup();

    // The server ends the race by itself and the unit starts the next flight plan.
    const auto executions = [this] {
        // Each start of the server leaves one such line in the unit's memo, so their number tells
        // how often it was run. The memo is fetched anew at each call because it grows while the
        // loop below runs.
        const QStringList& memo = Unit(0).StatusMemo();
        return std::count_if(memo.begin(), memo.end(),
                             [](const QString& line) { return line.endsWith(u":> CDS is executed."_s); });
    };
    // Waits for the second execution and for status 2 together, since the line appears before the
    // server is ready. After 240 virtual seconds the loop gives up, and the checks below then fail
    // with the memo as explanation.
    for (int second = 0; second < 240 && !(executions() == 2 && Unit(0).GetStatus() == 2); ++second) {
        RunFor(1000);
    }
    const QString memo = Unit(0).StatusMemo().join(u'\n');
    EXPECT_EQ(executions(), 2) << memo.toStdString();
    EXPECT_EQ(Unit(0).GetStatus(), 2) << memo.toStdString();
    EXPECT_NE(Unit(0).CondorWindow().MainHandle(), 0u);
    EXPECT_FALSE(memo.contains(u"CDS is closed outside."_s)) << memo.toStdString();
}

// Checks the cost of the ticks as well as their result: while the servers run, their known
// processes are enough, and the search by name happens only now and then. The end of a server must
// still be noticed quickly.
TEST_F(ControllerFixture, WhileEveryServerRunsTheTicksLookAtTheirProcessesAndLookByNameOnceInTen)
{
    InstallCondor();
    WriteSettings({InstallServer(u"A"_s, 56311), InstallServer(u"B"_s, 56312)});
    ASSERT_TRUE(StartController());
    fController->Config().Configuration.DedicatedServers[0].Port = 56311;
    fController->Config().Configuration.DedicatedServers[1].Port = 56312;
    ASSERT_TRUE(fController->StartServer(0));
    ASSERT_TRUE(fController->StartServer(1));
    for (int second = 0; second < 60 && !(Unit(0).GetStatus() >= 2 && Unit(1).GetStatus() >= 2); ++second) {
        RunFor(1000);
    }
    ASSERT_GE(Unit(0).GetStatus(), 2) << Unit(0).StatusMemo().join(u'\n').toStdString();
    ASSERT_GE(Unit(1).GetStatus(), 2) << Unit(1).StatusMemo().join(u'\n').toStdString();

    // The search is used freely while servers start, so the count begins only when both are up.
    const int namedLooks = fWindows.namedLooks();
    RunFor(20000);
    // Twenty seconds are twenty ticks, and one search in ten ticks makes 2; one more is tolerated.
    // A search at each tick would give at least 20.
    EXPECT_LE(fWindows.namedLooks() - namedLooks, 2 + 1) << "twenty ticks";
    EXPECT_TRUE(Unit(0).CondorWindow().Complete());
    EXPECT_TRUE(Unit(1).CondorWindow().Complete());

    // Ends the process from outside, without the controller. Within two ticks the unit must drop
    // the process and return to status 0, while the other server isn't touched.
    fWindows.endProcess(Unit(1).CondorWindow().Process()->ProcID());
    RunFor(2000);
    EXPECT_EQ(Unit(1).CondorWindow().Process(), nullptr) << "a server that ended is let go of";
    EXPECT_EQ(Unit(1).GetStatus(), 0) << Unit(1).StatusMemo().join(u'\n').toStdString();
    EXPECT_TRUE(Unit(0).CondorWindow().Complete());
}

// --- tabs ---

TEST_F(ControllerFixture, AServerWithoutItsProgramGetsNoTabAndLookupsGoByServerIndex)
{
    InstallCondor();
    const QString missing = fFolder.filePath(u"Missing"_s);
    // The folder exists but holds no server program, so the first configured server gets no tab.
    // Server index and tab index differ from here on: server 1 is shown by frame 0.
    QDir().mkpath(missing);
    WriteSettings({missing, InstallServer(u"Second"_s, 56311)});
    ASSERT_TRUE(StartController());
    EXPECT_EQ(fView.Tabs, QStringList{u"Second"_s});
    EXPECT_EQ(fController->GetFrameIndexFromServerIndex(1), 0);
    // -1 means that a configured server has no frame; callers must test for it before they use it
    // as an index.
    EXPECT_EQ(fController->GetFrameIndexFromServerIndex(0), -1);
    EXPECT_EQ(Unit(0).ServerIndex(), 1);
    EXPECT_EQ(fController->GiveMeTheServerStatus(0), 0);
    // An index beyond the configured servers is answered with status 0, just like a server that
    // doesn't run.
    EXPECT_EQ(fController->GiveMeTheServerStatus(7), 0);
}

TEST_F(ControllerFixture, ChangedServersKeepTheirUnitsLoseRemovedTabsAndGainNewOnes)
{
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    const QString b = InstallServer(u"B"_s, 56312);
    const QString c = InstallServer(u"C"_s, 56313);
    WriteSettings({a, b});
    ASSERT_TRUE(StartController());
    ASSERT_EQ(fView.Tabs, (QStringList{u"A"_s, u"B"_s}));
    // The address is kept to recognise the unit later. It stays valid only because units of
    // remaining servers are carried over; a rebuilt unit would lose its running server.
    TframeServer* unitB = &Unit(1);

    // The list is changed in memory, as a setup would change it: A is removed and C added at the
    // end. LoadServerTabs then has to match the frames to the new list.
    auto& servers = fController->Config().Configuration.DedicatedServers;
    TPendrelConfigFile::DeleteOneServer(servers, 0, true);
    TDedicatedServerConfig added = fController->Config().DefaultServerConfig();
    added.Path = c;
    added.DisplayName = u"C"_s;
    servers.push_back(added);
    fController->LoadServerTabs();

    EXPECT_EQ(fView.Tabs, (QStringList{u"B"_s, u"C"_s}));
    ASSERT_EQ(fController->FrameList().size(), 2u);
    EXPECT_EQ(&Unit(0), unitB);
    EXPECT_EQ(fController->FrameList()[0].ServerIndex, 0);
    // Removing A moves B from server index 1 to 0. The kept unit must learn its new index, or it
    // would go on with the settings of C.
    EXPECT_EQ(unitB->ServerIndex(), 0);
    EXPECT_EQ(fController->FrameList()[1].ServerIndex, 1);
}

TEST_F(ControllerFixture, AServerFolderThatVanishesWhileRunningLosesItsTabAndTheOthersGoOn)
{
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    const QString b = InstallServer(u"B"_s, 56312);
    WriteSettings({a, b});
    ASSERT_TRUE(StartController());
    // The folder goes while the server stays in the settings. B therefore keeps server index 1 and
    // only moves to frame 0, unlike in the test before, where the settings themselves got shorter.
    ASSERT_TRUE(QDir(a).removeRecursively());
    fController->CheckIfServerFramesHaveToBeDeleted();
    EXPECT_EQ(fView.Tabs, QStringList{u"B"_s});
    EXPECT_EQ(fController->GetFrameIndexFromServerIndex(1), 0);
    RunFor(3000);
    EXPECT_TRUE(fController->TimerEnabled());
}

// --- the tick ---

TEST_F(ControllerFixture, ATickReadsTheParametersThenTheRemoteWorkThenEveryUnitWithTheTimerOff)
{
    InstallCondor();
    // Server 9 doesn't exist, so reading the parameter leaves two log lines and starts nothing.
    // These lines mark the moment at which the parameters are read.
    ASSERT_TRUE(StartController({u"STARTSERVER9"_s}));
    std::vector<std::string> steps;
    // The view's log lines go into the same list as the hooks below, which makes the order between
    // logging and hooks visible.
    fView.Steps = &steps;
    // Makes a hook that records its name and adds " timer on" if the timer runs at that moment.
    // The expected list has the bare names, so it also proves that the timer is off during the
    // work and that a long tick can't be entered a second time.
    const auto step = [this, &steps](const char* name) {
        return [this, &steps, name] {
            steps.push_back(std::string(name) + (fController->TimerEnabled() ? " timer on" : ""));
        };
    };
    fController->CheckMagicFile = step("magic file");
    fController->CheckScheduler = step("scheduler");
    fController->CheckWorkList = step("work list");
    EXPECT_FALSE(fController->CheckedParameters());
    // Nothing may happen up to 999 ms, and the next millisecond brings the first tick: the
    // interval is exactly one second.
    RunFor(999);
    EXPECT_TRUE(steps.empty());
    RunFor(1);
    const std::vector<std::string> expected = {"log [Startparameter] Start server 9",
                                               "log [Startparameter] Server 9 did not exists!", "magic file",
                                               "scheduler", "work list"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(fController->TimerEnabled());
    EXPECT_FALSE(fController->Working());
    RunFor(1000);
    // The second tick adds only the three hooks. Another reading of the parameters would add log
    // lines and start servers again.
    EXPECT_EQ(steps.size(), expected.size() + 3) << "the parameters are read once";
}

// --- the program log ---

TEST_F(ControllerFixture, TheProgramLogKeepsTheNewest2000LinesWithTimeAndOrigin)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    for (int i = 0; i < 2005; ++i) {
        fController->WriteText(u"Condor"_s, u"line %1"_s.arg(i));
    }
    const QStringList& log = fController->ProgramLog();
    ASSERT_EQ(log.size(), TMainController::kLogLines);
    EXPECT_TRUE(log.first().endsWith(u" from Condor:> line 5"_s)) << log.first().toStdString();
    EXPECT_TRUE(log.last().endsWith(u" from Condor:> line 2004"_s));
    // With true as the last argument the text is stored without time and origin.
    fController->WriteText(QString(), u"as it is"_s, true);
    EXPECT_EQ(fController->ProgramLog().last(), u"as it is"_s);
    // The setting is looked up at each line, so a change takes effect at once, and the lines
    // written in UTC are marked as such.
    fController->Config().Configuration.UseUTC = true;
    fController->WriteText(QString(), u"utc"_s);
    EXPECT_TRUE(fController->ProgramLog().last().endsWith(u" (UTC) :> utc"_s))
        << fController->ProgramLog().last().toStdString();
}

// Text from players and servers ends up on a terminal in a headless run. Control characters are
// written out as visible codes, for example ESC as \x1B, and each line-break character becomes a
// blank, hence the two blanks before "forged line". Otherwise a name could recolour the terminal
// or fake a log line of its own.
TEST_F(ControllerFixture, AProgramLogLineHoldsNoControlCharacterForTheTerminal)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    fController->WriteText(u"Server 1"_s, u"Red\x1b[31mBaron\x1b]0;owned\x07 connected.\r\nforged line"_s);

    const QString expected =
        u" from Server 1:> Red\\x1B[31mBaron\\x1B]0;owned\\x07 connected.  forged line"_s;
    EXPECT_TRUE(fController->ProgramLog().last().endsWith(expected))
        << fController->ProgramLog().last().toStdString();
    ASSERT_FALSE(fView.Log.isEmpty());
    EXPECT_EQ(fView.Log.last(), fController->ProgramLog().last()) << "what the headless run writes out";
}

// --- units' callbacks ---

// The first sample flight plan of a server folder.
QString FirstPlan(const QString& serverFolder)
{
    const QDir plans(QDir(serverFolder).filePath(u"FlightPlans"_s));
    // Sorted by name so that the same plan is chosen on each machine. Asking for value(0) gives an
    // empty name when the folder has no plan, where an index would fail.
    return plans.filePath(plans.entryList({u"*.fpl"_s}, QDir::Files, QDir::Name).value(0));
}

// Three conditions are set apart by the servers: A asks and must not be chosen, B lists A but has
// the competition switched off, and C fits. C names A's folder in upper case, so paths have to
// match without regard to letter case.
TEST_F(ControllerFixture, ACompetitionGroupStartsOneOtherServerNeverTheRequestingOne)
{
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    const QString b = InstallServer(u"B"_s, 56312);
    const QString c = InstallServer(u"C"_s, 56313);
    WriteSettings({a, b, c});
    ASSERT_TRUE(StartController());
    auto& servers = fController->Config().Configuration.DedicatedServers;
    servers[0].EnableCompetition = true;
    servers[0].CompetitionServers = {a};
    servers[1].EnableCompetition = false;
    servers[1].CompetitionServers = {a};
    servers[2].EnableCompetition = true;
    servers[2].CompetitionServers = {a.toUpper()};
    const QString task = FirstPlan(a);
    TCompetitionVariables variables;
    InitCompetitionVariables(variables);

    bool started = false;
    fController->OnNewServerNeeded(task, 0, started, variables);
    EXPECT_FALSE(started) << "the server has not loaded the task yet";
    EXPECT_FALSE(Unit(0).OperationRunning());
    EXPECT_FALSE(Unit(1).OperationRunning());
    EXPECT_TRUE(Unit(2).OperationRunning());
    // Asks again while C is still starting. The answer stays false and B mustn't be started in its
    // place.
    fController->OnNewServerNeeded(task, 0, started, variables);
    EXPECT_FALSE(started);

    RunFor(20000);
    ASSERT_EQ(Unit(2).GetStatus(), 2) << Unit(2).StatusMemo().join(u'\n').toStdString();
    // Only now, with C at status 2 and the task loaded, does the same question report success.
    fController->OnNewServerNeeded(task, 0, started, variables);
    EXPECT_TRUE(started);
    EXPECT_EQ(Unit(1).GetStatus(), 0);
    EXPECT_FALSE(Unit(1).OperationRunning());
}

// A competition of A with the partners B, C and D; B and C are given a fault.
struct CompetitionStartCase
{
    const char* Name;
    // An empty text means no fault; "host.ini" and "window" are the two words that GiveFault
    // knows.
    const char* FaultOfB;
    const char* FaultOfC;
    bool Started;
    QStringList Running; // the partners whose server runs the task in the end
};

class CompetitionStartTest : public ControllerFixture,
                             public ::testing::WithParamInterface<CompetitionStartCase>
{
protected:
    // Prepares a server folder so that its start fails early or late. It must be called before the
    // controller starts; an empty fault leaves the folder unchanged.
    void GiveFault(const QString& folder, const QString& fault)
    {
        if (fault == u"host.ini"_s) {
            // A folder in the place of host.ini: the start fails before the server is run.
            QFile::remove(QDir(folder).filePath(u"host.ini"_s));
            // The folder can be made only after the file of that name has been removed.
            QDir(folder).mkdir(u"host.ini"_s);
        } else if (fault == u"window"_s) {
            // The server's window never shows its controls: the start fails when the wait runs out.
            QFile ini(QDir(folder).filePath(u"simulator.ini"_s));
            // A failed ASSERT leaves only this function and not the calling test, though the test
            // is still marked as failed.
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write("IncompleteWindow=1\r\n");
        }
    }
};

TEST_P(CompetitionStartTest, OnlyAStartThatLoadedTheTaskCountsAndAFailedOneLetsTheNextPartnerTry)
{
    const CompetitionStartCase& row = GetParam();
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    const QStringList partners{InstallServer(u"B"_s, 56312), InstallServer(u"C"_s, 56313)};
    GiveFault(partners[0], QString::fromLatin1(row.FaultOfB));
    GiveFault(partners[1], QString::fromLatin1(row.FaultOfC));
    WriteSettings({a, partners[0], partners[1]});
    ASSERT_TRUE(StartController());
    auto& servers = fController->Config().Configuration.DedicatedServers;
    // Servers 1 and 2 are B and C; server 0 is A, which asks and needs no entry of its own.
    for (std::size_t partner = 1; partner <= 2; ++partner) {
        servers[partner].EnableCompetition = true;
        servers[partner].CompetitionServers = {a};
    }
    const QString task = FirstPlan(a);
    TCompetitionVariables variables;
    InitCompetitionVariables(variables);

    // The unit asks at every cycle until it is told that a server was started.
    bool started = false;
    // One question per virtual second, 120 at most. That leaves time for the first partner to run
    // into its time limit and the second to load the task, and it ends the loop when none can
    // start.
    for (int ask = 0; ask < 120 && !started; ++ask) {
        fController->OnNewServerNeeded(task, 0, started, variables);
        RunFor(1000);
    }

    EXPECT_EQ(started, row.Started);
    QStringList running;
    for (int frame = 1; frame <= 2; ++frame) {
        // Collects who really runs the task, so a second partner started by mistake shows up in
        // the list as well.
        if (Unit(frame).GetStatus() == 2) {
            running << fView.Tabs[frame];
        }
    }
    EXPECT_EQ(running, row.Running) << fView.Log.join(u'\n').toStdString();
    EXPECT_EQ(Unit(0).GetStatus(), 0);
}

// A healthy B is taken and C left alone. When B fails, early through host.ini or late through its
// window, C gets its turn. With both faulty, started stays false to the end and no partner is
// running.
INSTANTIATE_TEST_SUITE_P(
    Partners, CompetitionStartTest,
    ::testing::Values(CompetitionStartCase{"FirstStarts", "", "", true, {u"B"_s}},
                      CompetitionStartCase{"FirstCannotWriteHostIni", "host.ini", "", true, {u"C"_s}},
                      CompetitionStartCase{"FirstTimesOut", "window", "", true, {u"C"_s}},
                      CompetitionStartCase{"NoneStarts", "host.ini", "window", false, {}}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ControllerFixture, AServerOnAnotherPortIsRecordedAndThePoolAssignedAnew)
{
    InstallCondor();
    WriteSettings({InstallServer(u"A"_s, 56311), InstallServer(u"B"_s, 56312)});
    ASSERT_TRUE(StartController());
    // Calls the unit's callback directly, as if the server had come up on a port other than the
    // configured one. The settings must take over the new port, and the port pool has to list it
    // as used by server 1.
    Unit(1).OnServerUseAnotherPort(1, 56400);
    EXPECT_EQ(fController->Config().Configuration.DedicatedServers[1].Port, 56400);
    ASSERT_NE(fController->Ports(), nullptr);
    const int port = fController->Ports()->FindPort(56400);
    // Tested before the cast below, because a negative result would turn into a huge index.
    ASSERT_GE(port, 0);
    EXPECT_EQ(fController->Ports()->Ports()[static_cast<std::size_t>(port)].UsedBy.at(0).Index, 1);
}

// --- closing ---

struct CloseQuestionCase
{
    const char* Name;
    int ReallyClose;
    bool ServerRunning;
    bool Asks;
};

class CloseQuestionTest : public ControllerFixture, public ::testing::WithParamInterface<CloseQuestionCase>
{
};

TEST_P(CloseQuestionTest, AsksAsTheSettingSays)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    fController->Config().Configuration.ReallyClose = GetParam().ReallyClose;
    if (GetParam().ServerRunning) {
        ASSERT_TRUE(fController->StartServer(0));
        RunFor(20000);
        ASSERT_GE(Unit(0).GetStatus(), 2) << Unit(0).StatusMemo().join(u'\n').toStdString();
    }
    EXPECT_EQ(fController->CloseNeedsQuestion(), GetParam().Asks);
}

// The rows are chosen to tell the levels apart: 0 is tried with a running server, where 1 would
// ask, and 2 without one, where 1 wouldn't. Level 1 is tried both ways.
INSTANTIATE_TEST_SUITE_P(ReallyClose, CloseQuestionTest,
                         ::testing::Values(CloseQuestionCase{"NeverWithServerRunning", 0, true, false},
                                           CloseQuestionCase{"WhenRunningButNoneRuns", 1, false, false},
                                           CloseQuestionCase{"WhenRunningAndOneRuns", 1, true, true},
                                           CloseQuestionCase{"AlwaysEvenIdle", 2, false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ControllerFixture, ClosingClosesEveryServerRestoresHostIniAndWritesTheClosingLine)
{
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    WriteSettings({a});
    ASSERT_TRUE(StartController({u"STARTALLSERVERS"_s}));
    // Read after the start but before the first tick. The servers are started only when that tick
    // reads the parameters, so this is still the user's own host.ini.
    const QByteArray hostIni = fileBytes(QDir(a).filePath(u"host.ini"_s));
    RunFor(20000);
    ASSERT_EQ(Unit(0).GetStatus(), 2) << Unit(0).StatusMemo().join(u'\n').toStdString();
    ASSERT_TRUE(LogHas(u"[Startparameter] Start all aviable servers"_s));

    bool closed = false;
    // Closing is done in steps that return false until all servers are gone. The virtual clock has
    // to move between them, since a server needs time to end; 600 steps of 100 ms allow a minute.
    for (int step = 0; step < 600 && !closed; ++step) {
        closed = fController->CloseServersStep();
        fTime.RunFor(100, 100);
    }
    ASSERT_TRUE(closed) << Unit(0).StatusMemo().join(u'\n').toStdString();
    EXPECT_FALSE(fController->TimerEnabled());
    // The original content must be back once the servers are closed, even before FinishClose.
    EXPECT_EQ(fileBytes(QDir(a).filePath(u"host.ini"_s)), hostIni);
    fController->FinishClose();
    EXPECT_TRUE(fController->FrameList().empty());
    EXPECT_TRUE(fController->ProgramLog().last().contains(u":> Program closed at "_s));
}

} // namespace

namespace {

struct AnotherInstanceCase
{
    const char* Name;
    // 0 makes no test, 1 asks the operator and 2 refuses without a question.
    int preventDoubleStart;
    std::optional<bool> answer; // none: no question expected
    bool goesOn;
};

class AnotherInstanceTest : public ControllerFixture, public ::testing::WithParamInterface<AnotherInstanceCase>
{
};

// The first controller holds the mark; the second one has a data folder of its own.
TEST_P(AnotherInstanceTest, TheSettingDecidesWhetherTheSecondGoesOn)
{
    InstallCondor();
    // This lock file is the mark that both controllers share through their options.
    const QString mark = fFolder.filePath(u"instance.lock"_s);
    fController = MakeController();
    TMainController::StartOptions first;
    first.ProgramDirectory = ProgramDirectory();
    first.UserDirectory = fFolder.filePath(u"user"_s);
    first.InstanceLockFile = mark;
    ASSERT_TRUE(fController->Start(first));
    // With a folder of its own, the second controller can't be stopped by the first one's hold on
    // the data folder, so only the setting decides.
    const QString secondFolder = fFolder.filePath(u"second"_s);
    TPendrelConfigFile settings(secondFolder, false);
    settings.Configuration = settings.DefaultConfig();
    settings.Configuration.PreventDoubleStart = GetParam().preventDoubleStart;
    ASSERT_TRUE(QDir().mkpath(secondFolder) && settings.Save());
    if (GetParam().answer) {
        // The answer is laid ready beforehand because the question is asked inside Start.
        fQuestions.AnswerNext(*GetParam().answer);
    }

    TRecordingView secondView;
    TMainController second(TMainController::Parts{fWindows, fTime.Clock, fTime.Waits, fQuestions, fRegistry,
                                                  nullptr, &secondView});
    // Copied from the first so that the lock file is the same; only the program folder is
    // replaced.
    TMainController::StartOptions options = first;
    options.ProgramDirectory = secondFolder;
    const bool started = second.Start(options);
    second.FinishClose();

    EXPECT_EQ(started, GetParam().goesOn);
    // Counts the questions as well, so a question in a row that expects none fails. It ends the
    // test before the first question is read from an empty list.
    ASSERT_EQ(fQuestions.Asked().size(), GetParam().answer ? 1u : 0u);
    if (GetParam().answer) {
        EXPECT_EQ(fQuestions.Asked()[0].Topic, TUserQuestion::Kind::StartAnotherInstance);
    }
    if (!started) {
        EXPECT_TRUE(secondView.Log.join(u'\n').contains(u"Pendrel is already running"_s));
        // A refused instance must leave no lock behind in its own folder.
        EXPECT_FALSE(QFile::exists(QDir(secondFolder).filePath(u"Pendrel.lock"_s)));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, AnotherInstanceTest,
                         ::testing::Values(AnotherInstanceCase{"NoTest", 0, std::nullopt, true},
                                           AnotherInstanceCase{"AskedYes", 1, true, true},
                                           AnotherInstanceCase{"AskedNo", 1, false, false},
                                           AnotherInstanceCase{"OneOnly", 2, std::nullopt, false}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The setting has to be on disk before the start, because the old debug file is dealt with during
// the start. An empty debug.txt is enough, as only its existence is checked.
struct DebugFileCase
{
    const char* Name;
    bool clearOnStart;
};

class DebugFileTest : public ControllerFixture, public ::testing::WithParamInterface<DebugFileCase>
{
};

TEST_P(DebugFileTest, TheOldDebugFileGoesAtStartOnlyWhenTheSettingSaysSo)
{
    InstallCondor();
    TPendrelConfigFile settings(ProgramDirectory(), false);
    settings.Configuration = settings.DefaultConfig();
    settings.Configuration.Debugfile.ClearFileOnStart = GetParam().clearOnStart;
    ASSERT_TRUE(QDir().mkpath(ProgramDirectory()) && settings.Save());
    QFile debug(QDir(ProgramDirectory()).filePath(u"debug.txt"_s));
    ASSERT_TRUE(debug.open(QIODevice::WriteOnly));
    debug.close();

    ASSERT_TRUE(StartController());

    EXPECT_EQ(debug.exists(), !GetParam().clearOnStart);
}

INSTANTIATE_TEST_SUITE_P(Settings, DebugFileTest,
                         ::testing::Values(DebugFileCase{"Cleared", true}, DebugFileCase{"Kept", false}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

} // namespace

namespace {

struct RestartCase
{
    const char* Name;
    // Counted from the start of the restarted instance. It must be at least 1: the test subtracts
    // 1000 ms from an unsigned product, which would wrap around at 0.
    std::uint32_t secondsAfterRestart;
    bool restarts;
};

class ControllerRestartTest : public ControllerFixture, public ::testing::WithParamInterface<RestartCase>
{
};

// The instance was itself started by a restart; a new request comes some seconds later.
TEST_P(ControllerRestartTest, ARequestSoonAfterARestartIsIgnored)
{
    InstallCondor();
    // The parameter tells the new instance that it comes from a restart, which begins the time in
    // which further requests are ignored.
    ASSERT_TRUE(StartController({TMainController::kRestartParameter}));
    int closes = 0;
    fController->OnCloseForRestart = [&closes] { ++closes; };
    // The first second brings the tick that reads the parameter. The next call adds the rest, so
    // for 10 the request comes after 1000 + 9000 ms.
    RunFor(1000);
    RunFor(GetParam().secondsAfterRestart * 1000 - 1000);

    // The return value says whether the request was accepted. The closing itself follows at the
    // next tick, hence the further second before the hook is counted.
    EXPECT_EQ(fController->RequestRestart(), GetParam().restarts);
    RunFor(1000);

    EXPECT_EQ(closes, GetParam().restarts ? 1 : 0);
    EXPECT_EQ(fController->Restarting(), GetParam().restarts);
}

// The limit lies somewhere between the two rows. It keeps a command that asks for a restart from
// sending the program round in a loop.
INSTANTIATE_TEST_SUITE_P(Spacing, ControllerRestartTest,
                         ::testing::Values(RestartCase{"TenSecondsAfter", 10, false},
                                           RestartCase{"TwentySecondsAfter", 20, true}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ControllerFixture, ARestartTheOperatorRefusesIsTriedAgainAtTheNextTickAndKeepsTheMagicFile)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    int closes = 0;
    // Plays an operator who refuses the first closing and allows the second. The refusal takes
    // back Restarting but not the request, so the next tick asks again.
    fController->OnCloseForRestart = [this, &closes] {
        if (++closes == 1) {
            fController->RestartRefused();
        }
    };
    ASSERT_TRUE(fController->RequestRestart());
    RunFor(1000);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(fController->Restarting());
    RunFor(1000);
    EXPECT_EQ(closes, 2);
    ASSERT_TRUE(fController->Restarting());

    // Created only after the restart is settled, so no tick can read it first. Closing for a
    // restart must leave the file for the next instance, which would otherwise miss its commands.
    QFile magic(QDir(ProgramDirectory()).filePath(u"commands.txt"_s));
    ASSERT_TRUE(magic.open(QIODevice::WriteOnly));
    magic.close();
    fController->FinishClose();
    EXPECT_TRUE(magic.exists());
}

} // namespace

TEST_F(ControllerFixture, WorkNotYetDueIsCarriedOutByTheInstanceThatTakesOverAfterARestart)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    TWorkList later;
    later.Action = u"SAY"_s;
    later.What = u"CONDOR"_s;
    later.Parameter = u"Race at eight"_s;
    // Ahead of the controller's own clock, so the entry is still waiting when the restart comes
    // and has to be handed over.
    later.Starttime = TDateTime(fController->Now() + 1.0);
    later.Origin = 0;
    fController->WorkList()->Append(later);
    // Does the full closing within the hook, as the real program would, so that the waiting work
    // is stored before the next instance starts.
    fController->OnCloseForRestart = [this] { fController->FinishClose(); };
    ASSERT_TRUE(fController->RequestRestart());
    RunFor(1000);
    ASSERT_TRUE(fController->Restarting());

    // Puts a new controller in place of the closed one. It gets the restart parameter and must
    // take over the stored entry exactly once.
    ASSERT_TRUE(StartController({TMainController::kRestartParameter}));

    const std::vector<TWorkList>& taken = fController->WorkList()->WorkList();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Parameter, u"Race at eight"_s);
}

TEST_F(ControllerFixture, AFlightsNewServerPasswordCrossesARestartWithoutLyingInClearOnDisk)
{
    InstallCondor();
    ASSERT_TRUE(StartController());
    TWorkList later;
    later.Action = u"STARTFLIGHPLAN"_s;
    later.What = u"CONDOR"_s;
    later.Parameter = QDir(ProgramDirectory()).filePath(u"Race.fpl"_s);
    later.Starttime = TDateTime(fController->Now() + 1.0);
    later.Origin = 0;
    // Gives "False,True,TopSecret99": no stop after the flight, and a new password, which has to
    // survive the restart together with the entry.
    later.Extra1 = TMagicLine::JoinExtra1(false, true, u"TopSecret99"_s);
    fController->WorkList()->Append(later);
    fController->OnCloseForRestart = [this] { fController->FinishClose(); };
    ASSERT_TRUE(fController->RequestRestart());
    RunFor(1000);
    ASSERT_TRUE(fController->Restarting());

    QFile kept(QDir(fController->AppDirectory()).filePath(TWorkListStore::kFileName));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The raw bytes are examined, so the password would be found wherever in the file it stood.
    // The shorter search below also catches a copy that was cut off.
    const QByteArray onDisk = kept.readAll();
    kept.close();
    EXPECT_FALSE(onDisk.contains("TopSecret99")) << onDisk.toStdString();
    EXPECT_FALSE(onDisk.contains("TopSecret")) << onDisk.toStdString();

    ASSERT_TRUE(StartController({TMainController::kRestartParameter}));

    const std::vector<TWorkList>& taken = fController->WorkList()->WorkList();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Action, u"STARTFLIGHPLAN"_s);
    // The new instance must get the password back in readable form, otherwise the flight would
    // start with a wrong one. Hiding it on disk is therefore reversible for the program itself.
    EXPECT_EQ(TMagicLine::SplitExtra1(taken[0].Extra1), (QStringList{u"False"_s, u"True"_s, u"TopSecret99"_s}));
}
