// A server driven through its life on the fake desktop with a virtual clock: started on a flight plan,
// flown, stopped and closed, and each way the server program can fail to react.

#include "LifecycleFixture.h"
#include "simulator/server/ServerLogic.h"
#include "supervision/ClockTimer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a TServerLifecycle against a simulated server program on a virtual clock. Tests install a
// server folder, create the unit over it, run start, flight, stop and close operations, and then
// check the status, memo lines, files on disk and what the fake desktop recorded. An operation is
// a TAsyncTask: Run takes it to its end, while tests that must act midway start it by hand and
// move the clock themselves. The status is 0 for closed, 1 for open without a task, 2 for a loaded
// task and 3 once the flight is started.
TCompetitionVariables NoCompetition()
{
    return {};
}

// Every file below a folder with its bytes.
std::map<QString, QByteArray> FilesBelow(const QString& folder)
{
    // The map sorts by path, so two snapshots compare equal whatever order the directory walk
    // gives the files in.
    std::map<QString, QByteArray> files;
    // Without the Hidden filter a hidden file left behind by an operation would go unseen;
    // Subdirectories takes in folders such as FlightPlans.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened still gets an entry, so its appearing or vanishing shows up
        // in a comparison.
        files[file.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
}

// Splits on CR LF and drops empty parts, so the line end after the last entry adds no empty line.
// A file that cannot be opened gives an empty list, and value(0) on that is an empty string, not a
// crash.
QStringList LinesOf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

class ServerLifecycleTest : public LifecycleFixture
{
protected:
    // Starts by file name: the task index is -1 and the plan's path is given instead. An empty
    // optional equals neither true nor false, so a check against either one fails when no result
    // came back.
    std::optional<bool> StartOn(const QString& plan, bool stopAfterFlight = false)
    {
        return Run(fLifecycle->StartDedicatedServer(NoCompetition(), -1, plan, false, stopAfterFlight));
    }
};

TEST_F(ServerLifecycleTest, AFlightPlanIsStartedFlownStoppedAndClosedAndHostIniIsPutBack)
{
    InstallServer(0);
    CreateUnit();
    TDedicatedServerConfig& server = fConfig.Configuration.DedicatedServers[0];
    server.UseSound = true;
    server.SoundFile = SamplePlan(3); // any file that exists
    server.StartExternalProg = true;
    server.ExternalProg = QDir(fFolder.path()).filePath(u"after-race.cmd"_s);
    server.ExternalProgParam = u"--upload"_s;
    // The temporary QFile creates an empty file and closes it at the end of the statement. It only
    // has to exist, because the fake desktop records the call that opens it.
    QFile(server.ExternalProg).open(QIODevice::WriteOnly);
    // Taken before the start, which writes to host.ini; the last part of the test compares the
    // file with these bytes after the close.
    const QByteArray original = HostIniBytes();

    EXPECT_EQ(StartOn(SamplePlan(2)), true);
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(MemoHas(u"CDS is executed."_s)) << fMemo.join(u'\n').toStdString();
    EXPECT_TRUE(MemoHas(u"Started task on CDS."_s));
    const QString list = QDir(ServerDirectory(0)).filePath(u"Pendrel.sfl"_s);
    EXPECT_EQ(LinesOf(list).value(0), SamplePlan(2));
    // Both paths are cleaned first, so a different spelling of the same path does not fail the
    // check. The first line of Pendrel.sfl names the plan, and LastSFL in host.ini names that
    // list.
    EXPECT_EQ(QDir::cleanPath(HostIniValue(u"LastSFL"_s)), QDir::cleanPath(list));
    ASSERT_NE(RunningServer(), nullptr);
    EXPECT_EQ(RunningServer()->phase(), simulator::ServerLogic::Phase::Joining);

    EXPECT_EQ(Run(fLifecycle->StartFlight()), true);
    EXPECT_EQ(Status(), 3);
    EXPECT_TRUE(MemoHas(u"Start procedure is running."_s));
    // Gives the simulated server 100 ms of virtual time to act on the command before its phase is
    // read.
    fTime.RunFor(100);
    EXPECT_EQ(RunningServer()->phase(), simulator::ServerLogic::Phase::RaceStarting)
        << "the server took \".start\"";

    EXPECT_EQ(Run(fLifecycle->StopFlightDedicatedServer()), true);
    EXPECT_EQ(Status(), 1);
    EXPECT_TRUE(MemoHas(u"Stopped task on CDS."_s));
    EXPECT_EQ(fSound.Played.size(), 2U) << "the task sound on the start and on the stop";
    // Stops the test here if nothing was opened, since back() on an empty container is undefined.
    ASSERT_FALSE(fFake->openedFiles().empty());
    const auto& external = fFake->openedFiles().back();
    EXPECT_EQ(QString::fromStdU16String(external.file), QDir::toNativeSeparators(server.ExternalProg));
    EXPECT_EQ(external.parameters, u"--upload");
    EXPECT_EQ(external.showMode, platform::ShowMode::Show);

    // With true, connected pilots make the close ask the operator first. Nobody is connected here,
    // so no answer has to be scripted.
    EXPECT_EQ(Run(fLifecycle->CloseDedicatedServer(true)), true);
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(MemoHas(u"CDS is closed."_s));
    EXPECT_EQ(RunningServer(), nullptr);
    EXPECT_EQ(HostIniBytes(), original);
    EXPECT_FALSE(fLifecycle->Busy());
}

TEST_F(ServerLifecycleTest, StartFlightOnAClosedServerRunsItLoadsTheTaskAndSendsStart)
{
    InstallServer(0);
    CreateUnit();
    // StartFlight takes no plan, so the task and the list on disk have to be there beforehand.
    // Index 0 makes this task the first entry of the list.
    fTasks->AddTask(QFileInfo(SamplePlan(2)).fileName(), SamplePlan(2), -1, false, false);
    ASSERT_TRUE(fLifecycle->WriteFlightplanList(0));

    EXPECT_EQ(Run(fLifecycle->StartFlight()), true) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), 3);
    // Compares the whole sequence: the closed server opens (1), loads its task (2) and starts the
    // flight (3), with no repeated or extra change between.
    EXPECT_EQ(fStatusChanges, (std::vector<int>{1, 2, 3}));
}

TEST_F(ServerLifecycleTest, AShownServerWindowGivesTheForegroundBackToTheProgramAndAHiddenOneDoesNot)
{
    for (const bool hide : {false, true}) {
        InstallServer(0);
        fConfig.Configuration.DedicatedServers[0].HideWindow = hide;
        CreateUnit();
        int broughtToFront = 0;
        // The hook refers to a counter that lives for one pass of the loop; the reset at the end
        // of the pass destroys the unit before the counter goes.
        fLifecycle->OnBringOwnWindowToFront = [&broughtToFront] { ++broughtToFront; };
        EXPECT_EQ(StartOn(SamplePlan(1)), true);
        EXPECT_EQ(broughtToFront, hide ? 0 : 1) << (hide ? "hidden" : "shown");
        EXPECT_EQ(fLifecycle->ServerWindowIsHidden(), hide);
        EXPECT_EQ(Run(fLifecycle->CloseDedicatedServer(false)), true);
        // The next pass installs the folder again and creates a new unit, so the old one is let go
        // of first.
        fLifecycle.reset();
    }
}

TEST_F(ServerLifecycleTest, ClosingAServerThatIsNotRunningIsDoneAtOnceAndLeavesHostIniAlone)
{
    InstallServer(0);
    CreateUnit();
    const auto before = FilesBelow(ServerDirectory(0));
    TAsyncTask<bool> close = fLifecycle->CloseDedicatedServer(true);
    // Started by hand and not through Run: the clock does not move, so Done on the next line
    // proves that the close ended without waiting for anything.
    close.Start();
    ASSERT_TRUE(close.Done());
    EXPECT_TRUE(close.Result());
    EXPECT_EQ(FilesBelow(ServerDirectory(0)), before);
}

// --- the ways the server program fails to react ---

struct FailureCase
{
    // Forms the last part of the test's name, so it must be unique among the rows and free of
    // blanks and punctuation.
    const char* Name;
    // Key=value settings handed to InstallServer, which make the simulated server slow or let it
    // fail on a port.
    QStringList SimulatorOptions;
    // Applied to a server started on a flight plan; without it the start itself is the operation.
    std::function<TAsyncTask<bool>(LifecycleFixture&)> AfterStart;
    QString ExpectedLine;
    int ExpectedStatus;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.Name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already has.
class LifecycleFailureTest : public ServerLifecycleTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(LifecycleFailureTest, ThePlainLineIsWrittenTheOperationFailsAndTheStatusIsAsTheServerLeftIt)
{
    const FailureCase& c = GetParam();
    InstallServer(0, c.SimulatorOptions);
    CreateUnit();
    // Answers no for the rows that ask something: the debug file after a port failure and the
    // close with a pilot connected. Without an answer the question would wait and the operation
    // could not end. In the other rows the answer stays unused.
    fQuestions.AnswerNext(false);
    std::optional<bool> result;
    // An empty std::function converts to false, so a row with {} here tests the start itself.
    if (c.AfterStart) {
        // The start before the tested operation has to succeed, otherwise a false result could
        // come from the wrong step.
        ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();
        result = Run(c.AfterStart(*this));
    } else {
        result = StartOn(SamplePlan(1));
    }
    EXPECT_EQ(result, false) << fMemo.join(u'\n').toStdString();
    EXPECT_TRUE(MemoHas(c.ExpectedLine)) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), c.ExpectedStatus);
    EXPECT_FALSE(fLifecycle->Busy());
}

// The status tells how far the server got. A window that needs 20 seconds misses the timeout,
// which leaves 0; a window without a loaded task leaves 1; a stop without its confirm box leaves
// the task in place at 2. Port 56300 is the unit's own port, and with no free port set the start
// has nowhere to move to.
INSTANTIATE_TEST_SUITE_P(
    Rows, LifecycleFailureTest,
    ::testing::Values(
        FailureCase{"WindowSlowerThanTheTimeout",
                    {u"StartupDelayMs=20000"_s},
                    {},
                    u"Timeout error. Could not execute CDS."_s,
                    0},
        FailureCase{"TaskNeverLoads",
                    {u"LoadDelayMs=600000"_s},
                    {},
                    u"Timeout error. Could not start the task in the CDS."_s,
                    1},
        FailureCase{"PortFailsAndThePoolHasNoOther",
                    {u"BadPorts=56300"_s},
                    {},
                    u"There is a problem with starting the task on server. Looks like port forwarding or "
                    "generel port problems."_s,
                    1},
        FailureCase{"NoConfirmBoxAfterStop",
                    {},
                    [](LifecycleFixture& f) {
                        // Set after the start has succeeded, so just the stop meets a server that
                        // shows no confirm box.
                        f.RunningServer()->setStopWithoutConfirm(true);
                        return f.fLifecycle->StopFlightDedicatedServer();
                    },
                    u"Timeout error. Could not stop the CDS."_s,
                    2},
        FailureCase{"WindowStaysAfterTheCloseAttempts",
                    {},
                    [](LifecycleFixture& f) {
                        // The status falls from 2 to 1 although the window stays: the task no
                        // longer counts as running, but the server is still open.
                        f.RunningServer()->setRefuseClose(true);
                        return f.fLifecycle->CloseDedicatedServer(false);
                    },
                    u"Timeout error. CDS seems to stay open."_s,
                    1},
        FailureCase{"OperatorKeepsAServerWithPilots",
                    {},
                    [](LifecycleFixture& f) {
                        // The connected pilot makes the close ask, and the scripted no ends it
                        // with the task untouched at status 2. The expected line was already
                        // written by the start.
                        f.fUsers.Connected(u"Pilot"_s, u"1"_s);
                        return f.fLifecycle->CloseDedicatedServer(true);
                    },
                    u"Started task on CDS."_s,
                    2}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ServerLifecycleTest, ANextTaskIsNotStartedWhenTheRunningServerStaysOpen)
{
    InstallServer(0);
    CreateUnit();
    ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();
    const QString list = QDir(ServerDirectory(0)).filePath(u"Pendrel.sfl"_s);
    // Copied before the second start, because a start that got further would write the new plan
    // into this same file.
    const QStringList listBefore = LinesOf(list);
    RunningServer()->setRefuseClose(true);
    // The first start has written "CDS is executed." too, so the old lines must go before its
    // absence can be checked.
    fMemo.clear();

    // A start on a unit with a running server closes that server first. As the close fails, the
    // start ends before it writes the list or runs a program.
    EXPECT_EQ(StartOn(SamplePlan(2)), false);
    EXPECT_TRUE(MemoHas(u"Timeout error. CDS seems to stay open."_s)) << fMemo.join(u'\n').toStdString();
    EXPECT_FALSE(MemoHas(u"CDS is executed."_s)) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(fFake->processSnapshot().size(), 1U) << "one server program in one server folder";
    EXPECT_EQ(LinesOf(list), listBefore) << "the running server's flight-plan list stays";
    EXPECT_FALSE(fLifecycle->Busy());
}

TEST_F(ServerLifecycleTest, WhileTheProgramClosesARunningServerIsClosedAndNothingIsStarted)
{
    InstallServer(0);
    CreateUnit();
    ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();
    bool closing = true;
    // The hook reads the local variable through a reference, so setting it to false further down
    // calls the close off without a new hook.
    fLifecycle->OnProgramClosing = [&closing] { return closing; };
    fMemo.clear();

    // The order matters: the running server is closed first and the new start is refused after
    // that, so the program leaves no server behind.
    EXPECT_EQ(StartOn(SamplePlan(2)), false);
    EXPECT_TRUE(MemoHas(u"CDS is closed."_s)) << fMemo.join(u'\n').toStdString();
    EXPECT_TRUE(MemoHas(u"The program is closing: no server or task is started."_s));
    EXPECT_FALSE(MemoHas(u"CDS is executed."_s));
    EXPECT_EQ(RunningServer(), nullptr);
    EXPECT_EQ(Status(), 0);

    // The list holds callables and not tasks, so an operation is created when its turn comes,
    // after the one before it has ended.
    for (auto operation : {std::function<TAsyncTask<bool>()>([this] { return fLifecycle->StartFlight(); }),
                           std::function<TAsyncTask<bool>()>(
                               [this] { return fLifecycle->ExecuteDedicatedServer(false); })}) {
        EXPECT_EQ(Run(operation()), false);
        EXPECT_EQ(RunningServer(), nullptr);
    }
    closing = false;
    EXPECT_EQ(StartOn(SamplePlan(2)), true) << "once the close was called off, servers start again";
}

TEST_F(ServerLifecycleTest, AServerThatStartsSlowlyWithinTheTimeOutIsWaitedFor)
{
    // Both delays lie below the ten-second timeout, but their sum of 16 seconds lies above it. The
    // start succeeds because the wait for the window and the wait for the task have a timeout
    // each.
    InstallServer(0, {u"StartupDelayMs=8000"_s, u"LoadDelayMs=8000"_s});
    CreateUnit();
    const std::uint32_t start = Clock().tickCount();
    EXPECT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), 2);
    // Unsigned subtraction gives the right span even if the tick count wraps around in between.
    EXPECT_GE(Clock().tickCount() - start, 16000U);
}

TEST_F(ServerLifecycleTest, AServerClosedFromOutsideWhileItsTaskLoadsEndsTheLoadAndLeavesTheUnitUsable)
{
    InstallServer(0, {u"LoadDelayMs=600000"_s});
    CreateUnit();
    TAsyncTask<bool> start = fLifecycle->StartDedicatedServer({}, -1, SamplePlan(1), false, false);
    start.Start();
    // After two seconds the window is up and the load, which would take 600 seconds, is still
    // being waited for.
    fTime.RunFor(2000);
    for (const platform::ProcessEntry& process : fFake->processSnapshot()) {
        fFake->endProcess(process.processId);
    }
    // Run takes over a task that has already been started and carries it to its end. The load ends
    // with the same line as a timeout.
    EXPECT_EQ(Run(std::move(start)), false);
    EXPECT_TRUE(MemoHas(u"Timeout error. Could not start the task in the CDS."_s))
        << fMemo.join(u'\n').toStdString();
    EXPECT_FALSE(fLifecycle->Busy());
    EXPECT_EQ(Run(fLifecycle->CloseDedicatedServer(false)), true) << "nothing left to close";
}

TEST_F(ServerLifecycleTest, ARenamedServerKeepsItsOwnNameToPutBack)
{
    InstallServer(0);
    CreateUnit();
    const QString ownName = HostIniValue(u"ServerName"_s);
    fLifecycle->ChangeServerName(u"Evening Races"_s);
    EXPECT_EQ(HostIniValue(u"ServerName"_s), u"Evening Races"_s);
    EXPECT_EQ(fConfig.Configuration.DedicatedServers[0].ServerName, u"Evening Races"_s);
    // The rename must have saved the old file first; without that copy Restore would have nothing
    // to put back.
    ASSERT_TRUE(fHostIni->Backuped());
    ASSERT_TRUE(fHostIni->Restore());
    EXPECT_EQ(HostIniValue(u"ServerName"_s), ownName);
}

TEST_F(ServerLifecycleTest, APortFailureWithoutAnotherPortShowsTheHiddenServerAndOffersTheDebugFileOnce)
{
    // The port fails and no free port is set, so the start cannot move elsewhere and ends by
    // asking about the debug file.
    InstallServer(0, {u"BadPorts=56300"_s});
    fConfig.Configuration.DedicatedServers[0].HideWindow = true;
    CreateUnit();
    fQuestions.AnswerNext(true);
    EXPECT_EQ(StartOn(SamplePlan(1)), false);
    // indexOf gives -1 for a missing line. The check for 0 or more has to come with the order
    // check, because any line found would lie after -1.
    const int hidden = static_cast<int>(fMemo.indexOf(u"Server window is hidden now."_s));
    EXPECT_GE(hidden, 0) << "a server set to run hidden is hidden once its window is complete";
    EXPECT_GT(fMemo.indexOf(u"Server window is visible now."_s), hidden)
        << "and shown for the operator to look";
    EXPECT_TRUE(Windows().isWindowVisible(fWindow->MainHandle()));
    EXPECT_EQ(fBadPorts, (std::vector<int>{kPort}));
    // Guards the index below, and shows that the operator was asked once and not again.
    ASSERT_EQ(fQuestions.Asked().size(), 1U);
    EXPECT_EQ(fQuestions.Asked()[0].Topic, TUserQuestion::Kind::CreateServerDebugFile);
    // The scripted yes is what creates this file.
    EXPECT_TRUE(QFile::exists(QDir(ServerDirectory(0)).filePath(u"ServerDebug.dat"_s)));
}

TEST_F(ServerLifecycleTest, APortFailureWithAFreePortRestartsTheServerOnIt)
{
    InstallServer(0, {u"BadPorts=56300"_s});
    CreateUnit();
    // One port is left to move to. The start fails on 56300, reports it as bad, takes 56350,
    // closes the server and runs it again, and still returns true.
    fFreePorts = {56350};
    EXPECT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(fBadPorts, (std::vector<int>{kPort}));
    EXPECT_EQ(fPortChanges.back(), (std::pair<int, int>{0, 56350}));
    EXPECT_TRUE(MemoHas(u"Port 56300 could not be used; the server now uses port 56350."_s))
        << fMemo.join(u'\n').toStdString();
    // A position in the memo stands for a moment in time. If the close line were missing, its
    // index of -1 would make the order check below fail as well.
    const qsizetype told = fMemo.indexOf(u"(port 56350 in use by server 0)"_s);
    EXPECT_GE(told, 0);
    EXPECT_LT(told, fMemo.indexOf(u"CDS is closed."_s))
        << "the pool learns of the new port before the wait for the server to close";
    // The restarted server reads its port from host.ini, so the new number has to be there and not
    // just in the settings.
    EXPECT_EQ(HostIniValue(u"Port"_s), u"56350"_s);
    EXPECT_TRUE(fQuestions.Asked().empty());
}

struct SamePortCase
{
    const char* Name;
    // The ports the pool can still hand out; an empty list means that the unit cannot move.
    std::vector<int> FreePorts;
    bool Started;
    // The port in the unit's settings afterwards: the new one after a move, the old one after a
    // refusal.
    int PortAfter;
};

void PrintTo(const SamePortCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SamePortTest : public ServerLifecycleTest, public ::testing::WithParamInterface<SamePortCase>
{
};

TEST_P(SamePortTest, AnotherUnitRunningATaskOnTheSamePortMovesThisOneToAFreePortOrStopsIt)
{
    InstallServer(0);
    InstallServer(1);
    fConfig.Configuration.DedicatedServers[1].Port = kPort;
    // Unit 1 is not created here: its folder, its port and a reported status of 2 are enough to
    // make it count as running a task.
    fOtherStatus[1] = 2;
    CreateUnit();
    fFreePorts = GetParam().FreePorts;
    EXPECT_EQ(StartOn(SamplePlan(1)), GetParam().Started) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(fConfig.Configuration.DedicatedServers[0].Port, GetParam().PortAfter);
    if (!GetParam().Started) {
        EXPECT_TRUE(
            MemoHas(u"You can't start this server. Server \"Server 1\" is already running and using the same "
                    "port number. Change the port number of this server first in the settings."_s));
    }
}

// With 56360 free the unit takes that port and starts. With none free the start is refused and the
// setting stays at kPort, so a refusal does not change the configuration.
INSTANTIATE_TEST_SUITE_P(Pool, SamePortTest,
                         ::testing::Values(SamePortCase{"WithAFreePort", {56360}, true, 56360},
                                           SamePortCase{
                                               "WithoutAFreePort", {}, false, LifecycleFixture::kPort}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ServerLifecycleTest, TheListForTheThirdOfFivePlansGoesOnWithTheRunnableOnesAndWrapsAround)
{
    InstallServer(0);
    CreateUnit();
    // Empties the task list first, so the indexes used below match those of the five plans.
    fTasks->Clear(false);
    QStringList plans;
    for (int number = 1; number <= 5; ++number) {
        const QString plan = QDir(ServerDirectory(0)).filePath(u"FlightPlans/plan%1.fpl"_s.arg(number));
        QFile::copy(SamplePlan(1), plan);
        fTasks->AddTask(QFileInfo(plan).fileName(), plan, -1, false, false);
        plans << plan;
    }
    // Index 0 is the first plan. It may not run, so the list has to leave it out when it wraps
    // around.
    fTasks->SetRunAllowed(0, 0);
    // Index 2 is the third plan. The list takes indexes 2, 3 and 4, goes back to 0, skips it as
    // not runnable and ends with 1: four entries from five plans.
    ASSERT_TRUE(fLifecycle->WriteFlightplanList(2));
    EXPECT_EQ(LinesOf(QDir(ServerDirectory(0)).filePath(u"Pendrel.sfl"_s)),
              (QStringList{plans[2], plans[3], plans[4], plans[1]}));
}

// --- lists of flight plans and the stop after the last of them ---

struct ListCase
{
    const char* Name;
    QString Extension;
    // When false, the list's second entry names a file that is not created.
    bool LastEntryExists;
    // Passed to the start of the list; it asks for a stop after the list's last entry, not after
    // the flight that starts now.
    bool StopAfterFlight;
    bool ExpectedList;     // the unit stops after the list's last entry
    bool ExpectedLastFile; // that entry is known
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.Name;
}

class FlightPlanListTest : public ServerLifecycleTest, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(FlightPlanListTest, AListStartsItsFirstExistingEntryAndRemembersItsLastForTheStopAfterFlight)
{
    const ListCase& c = GetParam();
    InstallServer(0);
    CreateUnit();
    // The name of the missing file lies in the real server folder, so the file alone is missing
    // and not its folder.
    const QString last = c.LastEntryExists ? SamplePlan(3) : QDir(ServerDirectory(0)).filePath(u"gone.fpl"_s);
    const QString list = QDir(fFolder.path()).filePath(u"race"_s + c.Extension);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((SamplePlan(2) + u"\r\n"_s + last + u"\r\n"_s).toLatin1());
    // Closing writes out what QFile still buffers; the start could otherwise read an empty or cut
    // list.
    file.close();

    EXPECT_EQ(StartOn(list, c.StopAfterFlight), true) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(LinesOf(QDir(ServerDirectory(0)).filePath(u"Pendrel.sfl"_s)).value(0), SamplePlan(2));
    EXPECT_EQ(fLifecycle->StopAfterFlightList(), c.ExpectedList);
    EXPECT_EQ(fLifecycle->StopAfterFlightFile(), c.ExpectedLastFile ? last : QString());
    // The first of two entries is running, so this flight is not the one to stop after, even when
    // the stop was asked for.
    EXPECT_FALSE(fLifecycle->StopAfterFlight());
}

// The flag and the file are independent. Without the stop the last entry is still remembered, and
// with a missing last entry the flag stays set while the file name is empty. The ".Sfl" row shows
// that the extension is compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Lists, FlightPlanListTest,
    ::testing::Values(ListCase{"StopAfterItsLastEntry", u".sfl"_s, true, true, true, true},
                      ListCase{"ExtensionInAnotherCase", u".Sfl"_s, true, true, true, true},
                      ListCase{"WithoutTheStop", u".sfl"_s, true, false, false, true},
                      ListCase{"LastEntryMissing", u".sfl"_s, false, true, true, false}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(ServerLifecycleTest, StartingTheLastEntryOfAListStartedWithTheStopMarksTheStopAfterThisFlight)
{
    InstallServer(0);
    CreateUnit();
    const QString list = QDir(fFolder.path()).filePath(u"race.sfl"_s);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((SamplePlan(2) + u"\r\n"_s + SamplePlan(3) + u"\r\n"_s).toLatin1());
    file.close();
    ASSERT_EQ(StartOn(list, true), true);

    // Starting the list has put its entries into the unit's tasks, so the last index should be the
    // list's last plan; the next line makes sure of it.
    const int lastTask = fTasks->TaskCount() - 1;
    ASSERT_EQ(fTasks->GetTaskPath(lastTask), SamplePlan(3));
    // Started by index with an empty file name, and the stop argument is false. The stop comes
    // from the earlier start of the list: this plan is the remembered last entry, so the list's
    // mark turns into one for this flight.
    EXPECT_EQ(Run(fLifecycle->StartDedicatedServer({}, lastTask, QString(), false, false)), true)
        << fMemo.join(u'\n').toStdString();
    EXPECT_TRUE(fLifecycle->StopAfterFlight());
    EXPECT_FALSE(fLifecycle->StopAfterFlightList());
}

TEST_F(ServerLifecycleTest, AFlightPlansOwnSettingsAndTheCompetitionPasswordReachHostIniUntilTheServerCloses)
{
    InstallServer(0);
    CreateUnit();
    // Taken before the plan's own settings and the password are written over the file, for the
    // comparison after the close.
    const QByteArray original = HostIniBytes();
    const QString plan = QDir(ServerDirectory(0)).filePath(u"FlightPlans/own.fpl"_s);
    ASSERT_TRUE(QFile::copy(SamplePlan(1), plan));
    // The settings file lies beside the plan and has the same base name with another extension,
    // which is how the start finds it.
    QFile settings(QDir(ServerDirectory(0)).filePath(u"FlightPlans/own.pnd"_s));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Server name and player limit reach host.ini unchanged, whereas a JoinTimeLimit of INF is
    // written as the number 999999.
    settings.write("[DedicatedServer]\r\nServerName=Own Server\r\nMaxPlayers=17\r\n"
                   "[FlightSettings]\r\nJoinTimeLimit=INF\r\n");
    settings.close();
    TCompetitionVariables competition;
    competition.OverridePassword = {u"race-night"_s, true};

    EXPECT_EQ(Run(fLifecycle->StartDedicatedServer(competition, -1, plan, false, false)), true)
        << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(HostIniValue(u"ServerName"_s), u"Own Server"_s);
    EXPECT_EQ(HostIniValue(u"MaxPlayers"_s), u"17"_s);
    EXPECT_EQ(HostIniValue(u"JoinTimeLimit"_s), u"999999"_s);
    EXPECT_EQ(HostIniValue(u"Password"_s), u"race-night"_s);

    EXPECT_EQ(Run(fLifecycle->CloseDedicatedServer(false)), true);
    // The plan's values and the password last as long as the server runs; the close puts the whole
    // file back byte for byte.
    EXPECT_EQ(HostIniBytes(), original);
}

// --- bad input: a clear line, nothing changed on disk, the unit still usable ---

struct BadInputCase
{
    const char* Name;
    // Called once the unit exists, so a row can damage a folder that was complete when the unit
    // was created.
    std::function<QString(LifecycleFixture&)> Prepare; // gives the file to start
    // Compared with startsWith, so a row need not spell out the rest of a line that may go on with
    // a path.
    QString ExpectedStart;                             // the beginning of the expected line
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.Name;
}

class BadInputTest : public ServerLifecycleTest, public ::testing::WithParamInterface<BadInputCase>
{
};

TEST_P(BadInputTest, NothingOnDiskChangesAndTheUnitStaysUsable)
{
    InstallServer(0);
    CreateUnit();
    const QString file = GetParam().Prepare(*this);
    // Taken after Prepare, so the files a row adds or removes itself do not count as changes made
    // by the start.
    const auto before = FilesBelow(ServerDirectory(0));
    EXPECT_EQ(StartOn(file), false);
    const QString expected = GetParam().ExpectedStart;
    EXPECT_TRUE(std::any_of(fMemo.begin(), fMemo.end(), [&expected](const QString& line) {
        return line.startsWith(expected);
    })) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(FilesBelow(ServerDirectory(0)), before);
    EXPECT_EQ(Status(), 0);
    EXPECT_FALSE(fLifecycle->Busy());
    EXPECT_EQ(RunningServer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadInputTest,
    ::testing::Values(
        BadInputCase{"MissingFlightPlan",
                     [](LifecycleFixture& f) { return QDir(f.ServerDirectory(0)).filePath(u"gone.fpl"_s); },
                     u"[Error] The flight plan"_s},
        BadInputCase{"ListWhoseEntriesAreAllMissing",
                     [](LifecycleFixture& f) {
                         const QString list = QDir(f.fFolder.path()).filePath(u"missing.sfl"_s);
                         QFile file(list);
                         file.open(QIODevice::WriteOnly);
                         // Neither entry exists, so the list itself can be read but gives nothing
                         // to start.
                         file.write("/nowhere/a.fpl\r\n/nowhere/b.fpl\r\n");
                         return list;
                     },
                     u"No task defined."_s},
        BadInputCase{"ServerFolderWithoutTheProgram",
                     [](LifecycleFixture& f) {
                         QFile::remove(QDir(f.ServerDirectory(0)).filePath(u"CondorDedicated.exe"_s));
                         return f.SamplePlan(1);
                     },
                     u"[Error] Can't start the server: there is no"_s},
        BadInputCase{"HostIniThatCannotBeWritten",
                     [](LifecycleFixture& f) {
                         const QString hostIni = QDir(f.ServerDirectory(0)).filePath(u"host.ini"_s);
                         QFile::remove(hostIni);
                         // A folder with the name of the file cannot be opened for writing,
                         // whatever rights the test runs with. The file has to be removed first,
                         // or the folder could not be created.
                         QDir().mkpath(hostIni);
                         return f.SamplePlan(1);
                     },
                     u"[Error] Can't start the server: "_s}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

// --- other units go on while one waits ---

// The parts of a further unit on the fixture's desktop, clock and settings.
struct FurtherUnit
{
    // Members are built in the order of their declaration, not of this list, so the two boxes
    // exist before the user and task lists that take them. The unit shares the fixture's clock,
    // waits, questions and settings, and the fixture must outlive it.
    FurtherUnit(LifecycleFixture& f, int serverIndex)
        : Window(TCondorWindow::ExecutablePath(f.ServerDirectory(serverIndex)), f.fTranslation),
          Users(f.Clock(), &UserBox),
          Interpreter(f.Windows(), Users, Handler, f.fConfig.Configuration, serverIndex),
          Tasks(TaskBox, f.fConfig, serverIndex), HostIni(f.ServerDirectory(serverIndex)),
          Lifecycle({f.Windows(), f.Clock(), f.Waits(), f.fQuestions, Window, f.fTranslation, Interpreter,
                     Users, Tasks, HostIni, f.fConfig.Configuration, nullptr},
                    serverIndex)
    {
        // The hook keeps the address of this object, so a FurtherUnit must stay where it was
        // built.
        Lifecycle.OnWriteText = [this](const QString& line) { Memo << line; };
    }

    // Declared first and so destroyed last: the lifecycle, declared at the end, goes before the
    // memo and the other parts it was given.
    QStringList Memo;
    TCondorWindow Window;
    TMemoryListBox UserBox;
    TMemoryListBox TaskBox;
    TUserList Users;
    TRecordingHandler Handler;
    TServerOutputInterpreter Interpreter;
    TTaskList Tasks;
    TCDSConfigFile HostIni;
    TServerLifecycle Lifecycle;
};

TEST_F(ServerLifecycleTest, WhileTwoUnitsWaitOnSlowServersAThirdUnitsCycleStillRunsEverySecond)
{
    InstallServer(0, {u"LoadDelayMs=600000"_s});
    InstallServer(1, {u"LoadDelayMs=600000"_s});
    CreateUnit();
    FurtherUnit second(*this, 1);
    int thirdUnitCycles = 0;
    TClockTimer thirdUnitCycle(Clock(), 1000, [&thirdUnitCycles] { ++thirdUnitCycles; });
    // The timer does not fire by itself; it has to be polled while the virtual clock moves.
    fTime.AlsoPoll([&thirdUnitCycle] { thirdUnitCycle.Poll(); });
    thirdUnitCycle.Start();

    TAsyncTask<bool> first = fLifecycle->StartDedicatedServer({}, -1, SamplePlan(1), false, false);
    // The second unit starts a plan from its own server folder, so the two starts share no files.
    TAsyncTask<bool> other = second.Lifecycle.StartDedicatedServer(
        {}, -1,
        QString::fromStdString(simulator::sampleFlightPlanPath(ServerDirectory(1).toStdString(), 1).string()),
        false, false);
    first.Start();
    other.Start();
    // Eight seconds lie within the ten-second timeout, so both loads are still waiting, and a
    // timer of 1000 ms has fired eight times.
    fTime.RunFor(8000);

    EXPECT_TRUE(fLifecycle->Busy());
    EXPECT_TRUE(second.Lifecycle.Busy()) << second.Memo.join(u'\n').toStdString();
    EXPECT_EQ(thirdUnitCycles, 8);
    // Brings the total to twelve seconds: both loads have timed out by now and the timer has fired
    // four more times.
    fTime.RunFor(4000);
    EXPECT_TRUE(first.Done() && second.Lifecycle.Busy() == false) << "both loads time out after ten seconds";
    EXPECT_EQ(thirdUnitCycles, 12);
}

// --- one operation at a time, and an end while waiting ---

TEST_F(ServerLifecycleTest, ASecondOperationWhileTheFirstWaitsIsRefusedAndTheFirstGoesOn)
{
    InstallServer(0, {u"LoadDelayMs=3000"_s});
    CreateUnit();
    TAsyncTask<bool> start =
        fLifecycle->StartDedicatedServer(NoCompetition(), -1, SamplePlan(1), false, false);
    start.Start();
    // One second into a load of three, so the first operation is certainly in the middle of its
    // wait.
    fTime.RunFor(1000);
    ASSERT_TRUE(fLifecycle->Busy());

    // The refusal comes back as an ordinary false result with a warning in the memo, and the
    // running start does not notice it.
    EXPECT_EQ(Run(fLifecycle->CloseDedicatedServer(false)), false);
    EXPECT_TRUE(MemoHas(u"[Warning] Another operation is still running on this server; try again when it has "
                        "ended."_s));
    EXPECT_EQ(Run(std::move(start)), true);
    EXPECT_EQ(Status(), 2);
}

TEST_F(ServerLifecycleTest, AUnitRemovedWhileItsStartWaitsEndsTheStartWithoutTouchingIt)
{
    InstallServer(0, {u"LoadDelayMs=600000"_s});
    CreateUnit();
    // Held by a pointer so that the test can destroy the task in the middle of its wait.
    auto start = std::make_unique<TAsyncTask<bool>>(
        fLifecycle->StartDedicatedServer(NoCompetition(), -1, SamplePlan(1), false, false));
    start->Start();
    fTime.RunFor(3000);
    ASSERT_TRUE(fLifecycle->Busy());
    // Shows that something is waiting; without this the check for zero waits below would prove
    // nothing.
    ASSERT_GT(fTime.Waits.Count(), 0U);

    // Destroying the suspended task has to take back its wait and the busy mark. It goes before
    // the unit, because it works on the unit's parts.
    start.reset();
    EXPECT_FALSE(fLifecycle->Busy());
    EXPECT_EQ(fTime.Waits.Count(), 0U);
    fLifecycle.reset();
    fTasks.reset();
    fTime.RunFor(30000, 1000); // the sanitizers see anything resumed on the freed unit
}

} // namespace

namespace {

// Looks at the server while a wait for its "Confirm" box runs, and when the wait gives up.
struct TWaitLooks
{
    // Looks at the server's own process.
    int Looks = 0;
    // Looks at every running process.
    int Snapshots = 0;
    // Stays empty if the timeout line is not written, so callers check it before they read the
    // number.
    std::optional<std::uint32_t> GaveUpAfter;
};

TWaitLooks WatchAStopThatGetsNoConfirmBox(LifecycleFixture& f)
{
    TWaitLooks seen;
    // The start of the span that GaveUpAfter measures, taken before the stop is run.
    const std::uint32_t start = f.Clock().tickCount();
    f.fLifecycle->OnWriteText = [&f, &seen, start](const QString& line) {
        if (line == u"Timeout error. Could not stop the CDS."_s) {
            seen.GaveUpAfter = f.Clock().tickCount() - start;
        }
    };
    f.RunningServer()->setStopWithoutConfirm(true);
    // The fake's counters run on from the start of the server, so the looks of this stop are the
    // difference between two readings.
    const int looksBefore = f.fFake->processLooks();
    const int snapshotsBefore = f.fFake->snapshots();
    // The result is not needed: without a confirm box the stop fails, and the callers judge the
    // time and the looks.
    f.Run(f.fLifecycle->StopFlightDedicatedServer());
    seen.Looks = f.fFake->processLooks() - looksBefore;
    seen.Snapshots = f.fFake->snapshots() - snapshotsBefore;
    return seen;
}

} // namespace

TEST_F(ServerLifecycleTest, ASlowServerIsLookedAtSeldomAfterTheFirstSecondAndItsTimeoutComesOnTime)
{
    InstallServer(0);
    CreateUnit();
    ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();

    const TWaitLooks seen = WatchAStopThatGetsNoConfirmBox(*this);
    ASSERT_TRUE(seen.GaveUpAfter);
    // Every 10 ms in the first second, then every 100 ms: not a thousand looks in the ten seconds.
    EXPECT_GE(seen.Looks, 100);
    // The first second gives 1000 / 10 = 100 looks and the other nine give 9000 / 100 = 90. The
    // limit of 205 leaves 15 to spare, while a steady 10 ms would need about 1000.
    EXPECT_LE(seen.Looks, 100 + 95 + 10);
    EXPECT_GE(*seen.GaveUpAfter, kTimeoutMs);
    // The longer pause of 100 ms must not push the timeout back: it may come at most 10 ms late.
    EXPECT_LE(*seen.GaveUpAfter, kTimeoutMs + 10);
}

TEST_F(ServerLifecycleTest, AWaitLooksAtItsOwnServerAloneNotAtEveryServer)
{
    InstallServer(0);
    CreateUnit();
    ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();

    const TWaitLooks seen = WatchAStopThatGetsNoConfirmBox(*this);
    ASSERT_TRUE(seen.GaveUpAfter);
    EXPECT_GE(seen.Looks, 100);
    // The looks counted above go to a single process; a snapshot would list every process on each
    // turn of the wait.
    EXPECT_EQ(seen.Snapshots, 0);
}

TEST_F(ServerLifecycleTest, ANextTaskLooksForItsServerByNameOnceBeforeRunningItAndOnceAfterAndACloseNever)
{
    InstallServer(0);
    CreateUnit();
    ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();

    int before = fFake->namedLooks();
    ASSERT_EQ(StartOn(SamplePlan(2)), true) << "closes the first task's server and starts the next";
    // Whether another program of the folder runs, then where the new one is: the rest are looks at it.
    EXPECT_EQ(fFake->namedLooks() - before, 2);

    // Read again, because the start above has moved the counter on by two.
    before = fFake->namedLooks();
    ASSERT_EQ(Run(fLifecycle->CloseDedicatedServer(false)), true);
    EXPECT_EQ(fFake->namedLooks(), before) << "the close looks at its own server alone";
    // A server object kept after the close could be mistaken for a running server by the next
    // operation.
    EXPECT_EQ(fWindow->Process(), nullptr) << "and lets go of it";
}

TEST_F(ServerLifecycleTest, StartsAndClosesLookAtTheProcessesOfTheServersNameAloneNotAtEveryProcess)
{
    InstallServer(0);
    CreateUnit();
    // A program that has nothing to do with the server, there to show that starts and closes leave
    // it alone.
    const platform::ProcessId other = fFake->addProcess(u"/usr/bin/other-program");
    const int snapshotsBefore = fFake->snapshots();

    ASSERT_EQ(StartOn(SamplePlan(1)), true) << fMemo.join(u'\n').toStdString();
    ASSERT_EQ(StartOn(SamplePlan(2)), true) << "closes the first task's server and starts the next";
    ASSERT_EQ(Run(fLifecycle->CloseDedicatedServer(false)), true);

    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(fWindow->Process(), nullptr) << "the closed server is let go of";
    // Three closes and starts in a row took no list of all processes; the server was found by its
    // name or through the object already held.
    EXPECT_EQ(fFake->snapshots(), snapshotsBefore);
    // The closes ended the unit's own server and not the other program.
    EXPECT_TRUE(fFake->isRunning(other));
}
