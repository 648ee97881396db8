// The work list on the fake desktop with the virtual clock: the magic file's readiness, bad input, every
// action against the units, entries that wait for an earlier one, and the scheduler's due window.

#include "ControllerFixture.h"
#include "NamedCase.h"
#include "core/TimeFunctions.h"
#include "orchestration/PowerAction.h"
#include "orchestration/WorkListRunner.h"
#include "scheduler/Scheduler.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, so the caller fails on the missing content
// and not here.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 101 is the number by which a later test removes this pilot with ".kick 101".
const std::string kPilotOnline = "load 5 connect Tom 101 T1\n";

// The tests start with StartTwoServers, since WorkList() and MagicFile() need a running
// controller. Entries reach the list as lines of the magic file, through the scheduler or directly
// by Append; the log, the units and the two counters then show what became of them.
class WorkListTest : public ControllerFixture
{
protected:
    // Servers A and B, A with a pilot who joins once a task is loaded.
    void StartTwoServers()
    {
        // The order matters: the servers are installed and written to the settings first, then the
        // settings are loaded, completed and saved, and the controller starts last so that it
        // finds the finished file.
        InstallCondor();
        fA = InstallServer(u"A"_s, 56311, kPilotOnline);
        fB = InstallServer(u"B"_s, 56312);
        WriteSettings({fA, fB});
        TPendrelConfigFile settings(ProgramDirectory(), false);
        ASSERT_TRUE(settings.Load());
        for (int i = 0; i < 2; ++i) {
            TDedicatedServerConfig& server =
                settings.Configuration.DedicatedServers[static_cast<std::size_t>(i)];
            // Matches the ports given at installation: 56311 for frame 0 and 56312 for frame 1.
            server.Port = 56311 + i;
            server.ServerName = server.DisplayName;
        }
        ASSERT_TRUE(settings.Save());
        ASSERT_TRUE(StartController());
        // Both requests are only counted, so the controller goes on ticking after them and a test
        // can see what it does next.
        fController->OnRestartRequested = [this] { ++fRestarts; };
        fController->OnCloseRequested = [this] { ++fCloses; };
    }

    TWorkListRunner& WorkList() { return *fController->WorkList(); }
    QString MagicFile() const { return QDir(fController->AppDirectory()).filePath(u"commands.txt"_s); }

    void WriteMagicFile(const QByteArray& content)
    {
        QFile file(MagicFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Written, then left alone until the ticks have read it.
    void SendCommands(const QByteArray& content)
    {
        WriteMagicFile(content);
        // Eight seconds cover the more than five for which the file must lie unchanged, and leave
        // time for the tick that reads it. The assertion after it ends this helper only; the
        // calling test runs on with the failure noted.
        RunFor(8000);
        ASSERT_FALSE(QFile::exists(MagicFile())) << "the file was read";
    }

    QString PlanOf(const QString& server) const
    {
        const QDir plans(QDir(server).filePath(u"FlightPlans"_s));
        // Takes the first plan by name. value(0) gives an empty name when the folder holds no
        // plan, where an index access would be out of range.
        return plans.filePath(plans.entryList({u"*.fpl"_s}, QDir::Files).value(0));
    }

    void StartServerAndLoad(int frameIndex)
    {
        ASSERT_TRUE(fController->StartServer(frameIndex));
        // The start runs over many ticks, so the clock has to move on before the status can be
        // judged.
        RunFor(20000);
        ASSERT_GE(Unit(frameIndex).GetStatus(), 2) << Unit(frameIndex).StatusMemo().join(u'\n').toStdString();
    }

    // The program log's texts from the work list, in order.
    QStringList WorkLog() const
    {
        QStringList lines;
        for (const QString& line : fView.Log) {
            // Lines from other sources are left out. section keeps what follows the first ":> ",
            // so "... from MagicCommand:> Closing Pendrel!" becomes "Closing Pendrel!", and a
            // further ":> " in the text would stay.
            if (line.contains(u" from MagicCommand:> "_s) || line.contains(u" from Scheduler:> "_s)) {
                lines << line.section(u":> "_s, 1);
            }
        }
        return lines;
    }

    int CountLog(const QString& start) const
    {
        // Unlike WorkLog this looks at lines from every source, and matches the beginning of the
        // text behind the prefix.
        return static_cast<int>(
            std::count_if(fView.Log.begin(), fView.Log.end(), [&start](const QString& line) {
                return line.section(u":> "_s, 1).startsWith(start);
            }));
    }

    // A scheduler item for the server, starting secondsAgo before now (local time, as the scheduler has it).
    TSchedItem& NewItem(const QString& server, int action, int secondsAgo = 0)
    {
        // Ticks are stopped so that the item is looked at just when the test calls CheckScheduler,
        // after it has finished filling it in.
        fTicking = false;
        TScheduler& scheduler = WorkList().Scheduler();
        scheduler.CreateItem();
        TSchedItem& item = *scheduler.Current();
        item.Servername = server;
        item.Action = action;
        // A negative secondsAgo puts the start into the future: -60 means in one minute.
        item.Serie.StartTime = GetCurrentTime(fTime.Clock, false).addSeconds(-secondsAgo);
        return item;
    }

    QString Label() { return fController->PowerAction().Caption(); }

    QString fA;
    QString fB;
    int fRestarts = 0;
    int fCloses = 0;
};

// --- readiness ---

TEST_F(WorkListTest, AnUnchangedFileIsReadAtTheFirstTickMoreThanFiveSecondsAfterItWasSeenThenDeleted)
{
    StartTwoServers();
    WriteMagicFile("HIBERNATE NOW\r\n");
    // After six seconds the file must still be there and one second later be gone, which pins the
    // waiting time down to a single second.
    RunFor(6000);
    EXPECT_TRUE(QFile::exists(MagicFile())) << fView.Log.join(u'\n').toStdString();
    EXPECT_EQ(Label(), TPowerAction::kDontShutdown);
    RunFor(1000);
    EXPECT_FALSE(QFile::exists(MagicFile()));
    EXPECT_EQ(Label(), TPowerAction::kHibernate);
    EXPECT_EQ(WorkLog(), QStringList{u"Setup hibernate sequence!"_s});
}

TEST_F(WorkListTest, AFileThatChangesEveryTwoSecondsIsNeverRead)
{
    StartTwoServers();
    for (int i = 0; i < 8; ++i) {
        // The digit changes in each round but the length does not, so the change cannot be seen
        // from the file's size.
        WriteMagicFile("SHUTDOWN NOW\r\nSAY A NOW " + QByteArray::number(i) + "\r\n");
        RunFor(2000);
        ASSERT_TRUE(QFile::exists(MagicFile())) << "round " << i;
    }
    EXPECT_TRUE(WorkLog().isEmpty());
    // The last write is two seconds old by now, so these six make eight seconds of rest, enough
    // for the file to be read.
    RunFor(6000);
    EXPECT_FALSE(QFile::exists(MagicFile()));
    EXPECT_EQ(Label(), TPowerAction::kShutdown);
}

TEST_F(WorkListTest, AFileInTheLocalFolderOfTheSettingsIsReadThere)
{
    StartTwoServers();
    const QString folder = fFolder.filePath(u"remote"_s);
    QDir().mkpath(folder);
    fController->Config().Configuration.MagicFile.Location = 1;
    fController->Config().Configuration.MagicFile.LocalPath = folder + u'/';
    QFile file(folder + u"/commands.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte order mark. A hex escape runs on as long as hex
    // digits follow, which works here because H is none; a command beginning with A to F would
    // need a split literal.
    file.write("\xEF\xBB\xBFHIBERNATE NOW\n");
    file.close();
    RunFor(8000);
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(Label(), TPowerAction::kHibernate) << "the byte order mark is no part of the command";
}

// --- bad input ---

TEST_F(WorkListTest, TenMegabytesOfBadLinesAreEachReportedAndSkippedAndTheGoodLinesCarriedOut)
{
    StartTwoServers();
    StartServerAndLoad(1);
    QByteArray content = "SAY B NOW first\r\n";
    int badLines = 0;
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator random(24);
    // Each round adds 1002 bytes including the line break, so 10465 bad lines are needed to pass
    // the limit.
    while (content.size() < 10 * 1024 * 1024) {
        QByteArray line(1000, '\0');
        for (char& byte : line) {
            // Letters first, so that no line is only separators; then any byte but a line break.
            do {
                // A line break inside would split the line in two and put the count of bad lines
                // out.
                byte = static_cast<char>(random.bounded(256));
            } while (byte == '\r' || byte == '\n');
        }
        line[0] = 'Q';
        content += line + "\r\n";
        ++badLines;
    }
    content += QByteArray(100000, 'x') + "\r\n";
    content += "SAY B 10:00:00 30.02.2027 never\r\n";
    content += "SAY B 24:00:00 01.01.2027 never\r\n";
    content += "CLOSE B\r\n";
    // The four are the line of 100000 letters, 30 February, the hour 24 and the CLOSE without a
    // time.
    badLines += 4;
    content += "SAY B NOW last\r\n";
    SendCommands(content);
    EXPECT_EQ(CountLog(u"[Warning] Line "_s), badLines);
    EXPECT_TRUE(LogHas(u"Say \"first\" to B."_s));
    EXPECT_TRUE(LogHas(u"Say \"last\" to B."_s));
    EXPECT_FALSE(LogHas(u"Say \"never\" to B."_s));
    EXPECT_TRUE(LogHas(
        u"[Warning] Line %1 of the magic file is skipped: the time is no valid date and time (hh:mm:ss dd.mm.yyyy)."_s
            .arg(badLines - 1)));
}

// The help of the magic commands beside the program says what the program does with a time that is no
// date and with a text that begins with ".".
TEST_F(WorkListTest, TheHelpOfTheMagicCommandsSaysWhatTheyDo)
{
    StartTwoServers();
    StartServerAndLoad(0);
    // The pilot has to be online first, or the count of 0 at the end would prove nothing about the
    // kick.
    ASSERT_EQ(Unit(0).UserCount(), 1);
    SendCommands("SAY A 25:00:00 01.01.2027 never\r\nSAY A NOW .kick 101\r\n");
    RunFor(5000);
    EXPECT_TRUE(LogHas(
        u"[Warning] Line 1 of the magic file is skipped: the time is no valid date and time (hh:mm:ss dd.mm.yyyy)."_s));
    EXPECT_FALSE(LogHas(u"Say \"never\" to A."_s));
    EXPECT_EQ(Unit(0).UserCount(), 0) << "the text beginning with \".\" was carried out as a command";

    QFile help(QStringLiteral(PENDREL_HELP_DIR) + u"/MagicCommands.txt"_s);
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    // simplified turns line breaks and runs of blanks into single blanks, so a sentence is found
    // however the help text is wrapped.
    const QString text = QString::fromUtf8(help.readAll()).simplified();
    EXPECT_FALSE(text.contains(u"counts as NOW"_s));
    EXPECT_TRUE(text.contains(u"is no valid date and time (for example 25:00:00, 30.02.2027, or the date "
                              u"written first) is skipped with a warning in the program log; it is not "
                              u"carried out."_s));
    // Cuts out the part from the SAY heading up to CHANGESERVERNAME, so the sentence must stand
    // under SAY itself. Without the heading the cut is empty and the check fails.
    const QString say = text.section(u"SAY SERVER TIME words..."_s, 1).section(u"CHANGESERVERNAME"_s, 0, 0);
    EXPECT_TRUE(say.contains(u"Words that begin with \".\" are no chat: the server carries them out as a "
                             u"server command"_s))
        << say.toStdString();
}

// --- actions ---

TEST_F(WorkListTest, AFlightPlanStartsOnTheStoppedServerAndTheNextEntryForItWaitsForTheStartToEnd)
{
    StartTwoServers();
    // The server is written "b" on purpose: names in commands match without regard to case.
    SendCommands(
        u"OPENFILE b NOW \"%1\" /stopserverafterflight\r\nSAY B NOW welcome\r\n"_s.arg(PlanOf(fB)).toUtf8());
    // The start is still loading the task: the text waits for it.
    RunFor(20000);
    EXPECT_GE(Unit(1).GetStatus(), 2);
    EXPECT_EQ(WorkLog(), (QStringList{u"Start a flight!"_s, u"Say \"welcome\" to B."_s}));
    EXPECT_TRUE(WorkList().WorkList().empty());
    EXPECT_EQ(Unit(0).GetStatus(), 0) << "A was never asked";
}

TEST_F(WorkListTest, TwoTextsForARunningServerAreBothSaidInOneWalk)
{
    StartTwoServers();
    StartServerAndLoad(1);
    WorkList().Append({u"SAY"_s, u"B"_s, u"one"_s, TDateTime(fController->Now()), 0, {}});
    WorkList().Append({u"SAY"_s, u"B"_s, u"two"_s, TDateTime(fController->Now()), 0, {}});
    // One call without any tick in between must carry out both, so a text that is done at once
    // does not hold back the next entry for its server.
    WorkList().CheckWorkList();
    EXPECT_EQ(WorkLog(), (QStringList{u"Say \"one\" to B."_s, u"Say \"two\" to B."_s}));
    EXPECT_TRUE(WorkList().WorkList().empty());
}

// Stays tells whether the entry is still in the list after the file was read; %1 in Command is
// replaced by the path of a plan of server A.
struct UnknownServerCase
{
    std::string Name;
    QString Command;
    QStringList Log;
    bool Stays;
};

class UnknownServerTest : public WorkListTest, public ::testing::WithParamInterface<UnknownServerCase>
{
};

TEST_P(UnknownServerTest, IsReportedIgnoredOrWaitedForAsTheActionSays)
{
    StartTwoServers();
    SendCommands(GetParam().Command.arg(PlanOf(fA)).toUtf8());
    EXPECT_EQ(WorkLog(), GetParam().Log);
    EXPECT_EQ(WorkList().WorkList().size(), GetParam().Stays ? 1U : 0U);
}

// The actions differ in how they treat a server they cannot use. A flight and a text report an
// error, and SAY does so even for A, which exists but is stopped. CLOSE is logged and dropped.
// Competition mode stays in the list. A missing plan is refused before "Start a flight!" is
// logged.
INSTANTIATE_TEST_SUITE_P(
    WorkList, UnknownServerTest,
    ::testing::Values(
        UnknownServerCase{"StartFlightPlan",
                          u"OPENFILE Nope NOW \"%1\""_s,
                          {u"Start a flight!"_s, u"[ERROR] Server \"NOPE\" not found!"_s},
                          false},
        UnknownServerCase{
            "SayToAStoppedServer", u"SAY A NOW hi"_s, {u"[ERROR] Server \"A\" not found!"_s}, false},
        UnknownServerCase{"Close", u"CLOSE Nope NOW FORCE"_s, {u"Closing NOPE!"_s}, false},
        UnknownServerCase{"CompetitionModeWaits", u"USECOMPETITIONMODE Nope NOW 3"_s, {}, true},
        UnknownServerCase{
            "MissingFlightPlan",
            u"OPENFILE A NOW /nowhere/gone.fpl"_s,
            {u"[Warning] The flight plan \"/nowhere/gone.fpl\" does not exist; nothing is started."_s},
            false}),
    CaseName<UnknownServerCase>);

struct CloseCase
{
    std::string Name;
    QString Mode;
    bool StillRunning;
};

class CloseWithPilotTest : public WorkListTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseWithPilotTest, ClosesWithAPilotOnlineOnlyByForce)
{
    StartTwoServers();
    StartServerAndLoad(0);
    ASSERT_GT(Unit(0).UserCount(), 0);
    // The text behind the CLOSE shows the outcome a second time: it is said if the server survived
    // TRY, and cannot be said after FORCE.
    SendCommands(u"CLOSE A NOW %1\r\nSAY A NOW after\r\n"_s.arg(GetParam().Mode).toUtf8());
    RunFor(20000);
    EXPECT_EQ(Unit(0).GetStatus() >= 2, GetParam().StillRunning)
        << Unit(0).StatusMemo().join(u'\n').toStdString();
    EXPECT_EQ(LogHas(u"Say \"after\" to A."_s), GetParam().StillRunning);
    EXPECT_TRUE(WorkList().WorkList().empty());
}

INSTANTIATE_TEST_SUITE_P(WorkList, CloseWithPilotTest,
                         ::testing::Values(CloseCase{"Try", u"TRY"_s, true},
                                           CloseCase{"Force", u"force"_s, false}),
                         CaseName<CloseCase>);

TEST_F(WorkListTest, CompetitionModeWaitsForTheServerToStopAndHoldsLaterEntriesForItBack)
{
    StartTwoServers();
    StartServerAndLoad(1);
    // B is running, so its competition mode waits and the text behind it is held as well. The
    // entry for A is done at once although it stands last, which leaves two in the list.
    SendCommands("USECOMPETITIONMODE B NOW 4\r\nSAY B NOW held\r\nSTOPAFTERONEFLIGHT A NOW\r\n");
    EXPECT_FALSE(LogHas(u"Say \"held\" to B."_s));
    EXPECT_TRUE(
        LogHas(u"Activate the stop after one flight option for the next flight on the server \"A\"!"_s));
    const TCompetitionVariables& a = fController->FrameList()[0].CompetitionVariables;
    EXPECT_TRUE(a.UseIt && a.RunTaskOnlyOnce.UseIt && a.RunTaskOnlyOnce.Value);
    ASSERT_EQ(WorkList().WorkList().size(), 2U);

    // Stopping B releases the waiting entry. Its 4 becomes the user count for the backup servers,
    // and the held text follows and finds no running server.
    ASSERT_TRUE(Unit(1).RunOperation(Unit(1).Lifecycle().CloseDedicatedServer(false)));
    RunFor(20000);
    ASSERT_LT(Unit(1).GetStatus(), 2);
    EXPECT_TRUE(LogHas(u"Activate competition mode for the next flight on the server \"B\"!"_s));
    const TCompetitionVariables& b = fController->FrameList()[1].CompetitionVariables;
    EXPECT_TRUE(b.UseIt && b.UseOtherServers.UseIt && b.RunOtherServerWithUser.UseIt);
    EXPECT_EQ(b.UseOtherServers.Value, static_cast<int>(OtherServersMode::AsBackup));
    EXPECT_EQ(b.RunOtherServerWithUser.Value, 4);
    EXPECT_TRUE(LogHas(u"[ERROR] Server \"B\" not found!"_s))
        << "the held text comes after, to a stopped server";
}

// The word STARTALLSERVERS in place of a number selects StartAll and sets the user count to 0.
TEST_F(WorkListTest, CompetitionModeForAllServersStartsThemAllByNameOrByACountOfNone)
{
    StartTwoServers();
    SendCommands("USECOMPETITIONMODE A NOW STARTALLSERVERS\r\n");
    const TCompetitionVariables& a = fController->FrameList()[0].CompetitionVariables;
    EXPECT_EQ(a.UseOtherServers.Value, static_cast<int>(OtherServersMode::StartAll));
    EXPECT_EQ(a.RunOtherServerWithUser.Value, 0);
}

TEST_F(WorkListTest, ANameChangeWaitsForTheNextTaskStartAndHoldsNothingBack)
{
    StartTwoServers();
    // The name change waits for a flight that stands behind it for the same server. If it held
    // that entry back as other waiting entries do, both would wait for ever.
    SendCommands(
        u"CHANGESERVERNAME A NOW \"Evening Race\"\r\nOPENFILE A NOW \"%1\"\r\n"_s.arg(PlanOf(fA)).toUtf8());
    RunFor(20000);
    EXPECT_TRUE(LogHas(u"Change the server name from \"A\" to \"Evening Race\"!"_s))
        << fView.Log.join(u'\n').toStdString();
    // The new name must reach the server's own host.ini, not just the log.
    EXPECT_TRUE(QString::fromLatin1(fileBytes(QDir(fA).filePath(u"host.ini"_s))).contains(u"Evening Race"_s));
    EXPECT_TRUE(WorkList().WorkList().empty());
}

struct RestartCase
{
    std::string Name;
    int SecondsSinceLastRestart;
    int Restarts;
};

class RestartTest : public WorkListTest, public ::testing::WithParamInterface<RestartCase>
{
};

TEST_P(RestartTest, IsRequestedUnlessTheLastRestartWasWithinFifteenSeconds)
{
    StartTwoServers();
    fTicking = false;
    // The last restart is moved back by the row's seconds: 10 lies within the fifteen and is
    // refused, 16 lies outside and is requested.
    fController->SetLastRestartTime(
        TDateTime(fController->Now()).addSeconds(-GetParam().SecondsSinceLastRestart).value());
    WorkList().Append({u"RESTARTPND"_s, u"dummy"_s, {}, TDateTime(fController->Now()), 1, {}});
    WorkList().CheckWorkList();
    EXPECT_EQ(fRestarts, GetParam().Restarts);
    EXPECT_EQ(LogHas(u"Initialize restart of PND."_s), GetParam().Restarts == 1);
    // The entry goes in both cases, so a refused restart is not tried again once the fifteen
    // seconds are over.
    EXPECT_TRUE(WorkList().WorkList().empty());
}

INSTANTIATE_TEST_SUITE_P(WorkList, RestartTest,
                         ::testing::Values(RestartCase{"JustRestarted", 10, 0},
                                           RestartCase{"LongAgo", 16, 1}),
                         CaseName<RestartCase>);

TEST_F(WorkListTest, ClosingTheProgramAtOnceHoldsEveryLaterEntryBack)
{
    StartTwoServers();
    SendCommands("CLOSE PENDREL NOW PENDREL\r\nHIBERNATE NOW\r\n");
    // The close request is only counted here and the ticks go on. Three more seconds show that
    // HIBERNATE stays undone and that the request is not repeated.
    RunFor(3000);
    EXPECT_EQ(fCloses, 1);
    EXPECT_EQ(Label(), TPowerAction::kDontShutdown);
    EXPECT_EQ(WorkLog(), QStringList{u"Closing Pendrel!"_s});
}

TEST_F(WorkListTest, ClosingTheProgramByForceClosesTheServersFirst)
{
    StartTwoServers();
    StartServerAndLoad(0);
    StartServerAndLoad(1);
    bool serverRanAtClose = false;
    // Replaces the plain counter to note the servers' state at the moment of the request. Looked
    // at after the run, they would be stopped even if the request had come too early.
    fController->OnCloseRequested = [this, &serverRanAtClose] {
        ++fCloses;
        serverRanAtClose = Unit(0).GetStatus() > 1 || Unit(1).GetStatus() > 1 || Unit(0).OperationRunning();
    };
    SendCommands("CLOSE PENDREL NOW FORCE\r\n");
    RunFor(30000);
    EXPECT_FALSE(serverRanAtClose);
    EXPECT_LT(Unit(0).GetStatus(), 2);
    EXPECT_LT(Unit(1).GetStatus(), 2);
    EXPECT_EQ(fCloses, 1);
    EXPECT_TRUE(WorkList().WorkList().empty());
}

TEST_F(WorkListTest, ClosingTheProgramWithoutForceLeavesAServerWithPilotsAndTheProgramOpen)
{
    StartTwoServers();
    StartServerAndLoad(0);
    // A has a pilot online, so TRY leaves it running and the program must stay open with it. The
    // entry is dropped all the same and not tried again.
    SendCommands("CLOSE PENDREL NOW TRY\r\n");
    RunFor(20000);
    EXPECT_GE(Unit(0).GetStatus(), 2);
    EXPECT_EQ(fCloses, 0);
    EXPECT_TRUE(WorkList().WorkList().empty());
}

TEST_F(WorkListTest, DeletingAnEntryKeepsTheOrderOfTheOthers)
{
    StartTwoServers();
    for (const QString& what : {u"A"_s, u"B"_s, u"C"_s}) {
        // The entries are due in 100 seconds, so none is carried out before the deletion is
        // checked.
        WorkList().Append({u"SAY"_s, what, {}, TDateTime(fController->Now()).addSeconds(100), 0, {}});
    }
    // The index counts from 0, so 1 removes B.
    WorkList().DeleteFromWorkList(1);
    ASSERT_EQ(WorkList().WorkList().size(), 2U);
    EXPECT_EQ(WorkList().WorkList()[0].What, u"A"_s);
    EXPECT_EQ(WorkList().WorkList()[1].What, u"C"_s);
    WorkList().ClearWorkList();
    EXPECT_TRUE(WorkList().WorkList().empty());
}

TEST_F(WorkListTest, AnEntryWaitsForItsTimeAndBlocksLaterOnesForTheSameServerOnly)
{
    StartTwoServers();
    StartServerAndLoad(0);
    StartServerAndLoad(1);
    fTicking = false;
    const TDateTime now(fController->Now());
    // Index 0 is not due for a minute, index 1 is due but stands behind it for A, and index 2 is
    // for B. So the walk may do 2 and must skip 1.
    WorkList().Append({u"SAY"_s, u"A"_s, u"later"_s, now.addSeconds(60), 0, {}});
    WorkList().Append({u"SAY"_s, u"A"_s, u"behind"_s, now, 0, {}});
    WorkList().Append({u"SAY"_s, u"B"_s, u"free"_s, now, 0, {}});
    EXPECT_FALSE(WorkList().CanWork(1));
    EXPECT_TRUE(WorkList().CanWork(2));
    WorkList().CheckWorkList();
    EXPECT_EQ(WorkLog(), QStringList{u"Say \"free\" to B."_s});
    // Ticks are still off, so this only moves the clock. The next walk then does "later" before
    // "behind", in the order of the list and not of their start times.
    RunFor(60000);
    WorkList().CheckWorkList();
    EXPECT_EQ(WorkLog(),
              (QStringList{u"Say \"free\" to B."_s, u"Say \"later\" to A."_s, u"Say \"behind\" to A."_s}));
}

// --- the scheduler ---

struct ScheduleCase
{
    std::string Name;
    int SecondsAgo;
    bool Due;
};

class ScheduleWindowTest : public WorkListTest, public ::testing::WithParamInterface<ScheduleCase>
{
};

TEST_P(ScheduleWindowTest, TakesAnItemOnlyWithinTheTenSecondsUpToNowAndOnlyOnce)
{
    StartTwoServers();
    TSchedItem& item = NewItem(u"b"_s, 6, GetParam().SecondsAgo);
    item.SayText = u"hello"_s;
    // Copied before the check, so the comparison below holds even if the scheduler moves the
    // item's start on.
    const TDateTime start = item.Serie.StartTime;
    WorkList().CheckScheduler();
    // The item is still within its window at this second call, so it must be remembered as taken;
    // otherwise the list would hold two entries.
    WorkList().CheckScheduler();
    ASSERT_EQ(WorkList().WorkList().size(), GetParam().Due ? 1U : 0U);
    if (GetParam().Due) {
        const TWorkList& entry = WorkList().WorkList()[0];
        EXPECT_EQ(entry.Action, u"SAY"_s);
        EXPECT_EQ(entry.What, u"B"_s);
        EXPECT_EQ(entry.Parameter, u"hello"_s);
        EXPECT_EQ(entry.Origin, 1);
        // The value counts days, so 1e-9 allows less than a tenth of a millisecond.
        EXPECT_NEAR(entry.Starttime.value(), start.value(), 1e-9);
    }
}

// 9 and 11 seconds lie on either side of the ten-second limit. An item missed by more than that is
// not made up for later.
INSTANTIATE_TEST_SUITE_P(WorkList, ScheduleWindowTest,
                         ::testing::Values(ScheduleCase{"Now", 0, true},
                                           ScheduleCase{"NineSecondsAgo", 9, true},
                                           ScheduleCase{"ElevenSecondsAgo", 11, false},
                                           ScheduleCase{"InAMinute", -60, false}),
                         CaseName<ScheduleCase>);

struct ActionCase
{
    std::string Name;
    int Action;
    // May be null; the item then keeps the values it was created with, apart from server, action
    // and start.
    std::function<void(TSchedItem&)> Set;
    // Empty means that the item must not produce an entry.
    QString EntryAction;
    QString Parameter;
};

class ScheduledActionTest : public WorkListTest, public ::testing::WithParamInterface<ActionCase>
{
};

TEST_P(ScheduledActionTest, BecomesTheEntryOfItsAction)
{
    StartTwoServers();
    TSchedItem& item = NewItem(u"A"_s, GetParam().Action);
    if (GetParam().Set) {
        GetParam().Set(item);
    }
    WorkList().CheckScheduler();
    if (GetParam().EntryAction.isEmpty()) {
        EXPECT_TRUE(WorkList().WorkList().empty());
        return;
    }
    ASSERT_EQ(WorkList().WorkList().size(), 1U);
    EXPECT_EQ(WorkList().WorkList()[0].Action, GetParam().EntryAction);
    EXPECT_EQ(WorkList().WorkList()[0].Parameter, GetParam().Parameter);
}

// Rows without a Set function show what a new item does by itself: close by force, hibernate, use
// all servers. CloseServer set to true gives the gentler TRY, and a server count of 5 becomes the
// parameter "5". A flight without a plan, or with one that does not exist, and the action 8 give
// no entry.
INSTANTIATE_TEST_SUITE_P(
    WorkList, ScheduledActionTest,
    ::testing::Values(
        ActionCase{"EmptyFlightPlan", 0, nullptr, {}, {}},
        ActionCase{
            "MissingFlightPlan", 0, [](TSchedItem& item) { item.Filename = u"/nowhere/x.fpl"_s; }, {}, {}},
        ActionCase{"CloseTrying", 1, [](TSchedItem& item) { item.CloseServer = true; }, u"CLOSE"_s, u"TRY"_s},
        ActionCase{"CloseByForce", 1, nullptr, u"CLOSE"_s, u"FORCE"_s},
        ActionCase{"Shutdown", 2, [](TSchedItem& item) { item.ShutdownPC = true; }, u"SHUTDOWN"_s,
                   u"SHUTDOWN"_s},
        ActionCase{"Hibernate", 2, nullptr, u"SHUTDOWN"_s, u"HIBERNATE"_s},
        ActionCase{"ChangeName", 3, [](TSchedItem& item) { item.ChangeName = u"New"_s; },
                   u"CHANGESERVERNAME"_s, u"New"_s},
        ActionCase{"AllServers", 4, nullptr, u"COMPETITIONMODE"_s, u"USEALLSERVERS"_s},
        ActionCase{"BackupServers", 4, [](TSchedItem& item) { item.UseMultipleServersCount = 5; },
                   u"COMPETITIONMODE"_s, u"5"_s},
        ActionCase{"StopAfterOneFlight", 5, nullptr, u"STOPAFTERONEFLIGHT"_s, {}},
        ActionCase{"Say", 6, [](TSchedItem& item) { item.SayText = u"hi"_s; }, u"SAY"_s, u"hi"_s},
        ActionCase{"Restart", 7, nullptr, u"RESTARTPND"_s, {}}, ActionCase{"Unknown", 8, nullptr, {}, {}}),
    CaseName<ActionCase>);

TEST_F(WorkListTest, AScheduledLocalFlightPlanCarriesItsOptions)
{
    StartTwoServers();
    TSchedItem& item = NewItem(u"A"_s, 0);
    // The plan must exist, as a missing file produces no entry.
    item.Filename = PlanOf(fA);
    item.StopServerAfterThisFlight = false;
    item.UseNewPassword = true;
    item.NewPassword = u"club"_s;
    WorkList().CheckScheduler();
    ASSERT_EQ(WorkList().WorkList().size(), 1U);
    EXPECT_EQ(WorkList().WorkList()[0].Action, u"STARTFLIGHPLAN"_s);
    EXPECT_EQ(WorkList().WorkList()[0].Parameter, PlanOf(fA));
    // The order is stop after the flight, use a new password, then the password itself: false,
    // true and "club" give "False,True,club".
    EXPECT_EQ(WorkList().WorkList()[0].Extra1, u"False,True,club"_s);
}

} // namespace
