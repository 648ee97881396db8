// An operator's bad day, end to end: the built program supervises two real simulated servers while one of
// them crashes, hangs, refuses to close, or Pendrel itself is killed or told to stop in the middle of a
// load. Whatever happens, the other server races on, every finished race is logged exactly once, no server
// folder runs two server programs, and once everything is closed no server program is left and every
// host.ini holds the server's own values again, byte for byte.

#include "HeadlessProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

class BadDayTest : public HeadlessProgramFixture
{
protected:
    void AdjustSettings(TConfiguration& configuration) override
    {
        configuration.Logfile.UseLogfiles = true;
        configuration.Logfile.Filename = u"Race-<DISPLAYNAME>-<RACENUMBER>-<FPL>-<DATE>-<TIME>.txt"_s;
    }

    QDir LogFolder() const { return QDir(QDir(DataFolder()).filePath(u"logs"_s)); }

    // The race numbers of that server's logs, each with how many logs name it.
    std::map<QString, int> LoggedRaces(int server) const
    {
        std::map<QString, int> races;
        const QRegularExpression name(u"^Race-Server %1-([^-]+)-"_s.arg(server));
        for (const QString& file : LogFolder().entryList(QDir::Files)) {
            if (const QRegularExpressionMatch match = name.match(file); match.hasMatch()) {
                ++races[match.captured(1)];
            }
        }
        return races;
    }

    // The race numbers of the race result files the server wrote.
    QStringList FinishedRaces(int server) const
    {
        QStringList races;
        const QRegularExpression number(u"(\\d+)"_s);
        for (const QString& file :
             QDir(QDir(fServers[server]).filePath(u"RaceResults"_s)).entryList(QDir::Files, QDir::Name)) {
            races << number.match(file).captured(1);
        }
        return races;
    }

    void ExpectEachFinishedRaceLoggedOnce(int server) const
    {
        const std::map<QString, int> logged = LoggedRaces(server);
        for (const QString& race : FinishedRaces(server)) {
            const auto found = logged.find(race);
            EXPECT_TRUE(found != logged.end() && found->second == 1)
                << "server " << server << ", race " << race.toStdString() << ": "
                << LogFolder().entryList(QDir::Files).join(u'\n').toStdString();
        }
        for (const auto& [race, count] : logged) {
            EXPECT_EQ(count, 1) << "server " << server << ", race " << race.toStdString();
        }
    }

    void ExpectNoFolderRunsTwoServers() const
    {
        for (int server = 0; server < 2; ++server) {
            EXPECT_LE(processesBelow(fServers[server]), 1) << "server " << server << "\n" << fOutput.toStdString();
        }
    }

    // SIGTERM closes every server and the program; then nothing is left running and host.ini is the
    // server's own again.
    void CloseAndExpectEverythingPutBack()
    {
        ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
        ASSERT_TRUE(fProgram.waitForFinished(60000)) << fOutput.toStdString();
        fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
        EXPECT_EQ(fProgram.exitCode(), 0);
        EXPECT_EQ(processesBelow(fFolder.path()), 0) << fOutput.toStdString();
        for (int server = 0; server < 2; ++server) {
            EXPECT_EQ(fileBytes(QDir(fServers[server]).filePath(u"host.ini"_s)), fHostIni[server]) << server;
            ExpectEachFinishedRaceLoggedOnce(server);
        }
    }

    bool Racing(int server, int races = 1) const { return LinesOf(server, u"Race started."_s) >= races; }

    // The healthy server goes on into a further task.
    void ExpectServerOneGoesOn()
    {
        const int started = LinesOf(1, u"Started task on CDS."_s);
        EXPECT_TRUE(ReadUntil([&] { return LinesOf(1, u"Started task on CDS."_s) > started; }, 60000))
            << fOutput.toStdString();
    }
};

TEST_F(BadDayTest, EveryRaceEndsWithoutATimeOutAndIsLoggedOnce)
{
    Start();
    const auto twoRacesEach = [this] {
        return LinesOf(0, u"Started task on CDS."_s) >= 3 && LinesOf(1, u"Started task on CDS."_s) >= 3;
    };
    ASSERT_TRUE(ReadUntil(twoRacesEach, 120000)) << fOutput.toStdString();
    EXPECT_FALSE(fOutput.contains(u"Timeout error"_s)) << fOutput.toStdString();
    for (int server = 0; server < 2; ++server) {
        EXPECT_GE(LinesOf(server, u"The server ended the race itself and loads its next flight plan."_s), 2);
    }
    ExpectNoFolderRunsTwoServers();
    CloseAndExpectEverythingPutBack();
}

TEST_F(BadDayTest, AServerThatCrashesInItsRaceIsLoggedOnceAndTheOtherRacesOn)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return Racing(0); }, 60000)) << fOutput.toStdString();
    ASSERT_EQ(RunSpy({u"--fault"_s, u"crash"_s, QString::number(ServerProcess(0))}), 0);
    ASSERT_TRUE(ReadUntil([this] { return LinesOf(0, u"CDS is closed outside."_s) == 1; }, 20000))
        << fOutput.toStdString();
    // The line comes first, then host.ini and the log.
    fHarness->waitUntil([this] { return LoggedRaces(0).contains(u"UnknownRaceNumber"_s); }, 5000);
    EXPECT_EQ(fileBytes(QDir(fServers[0]).filePath(u"host.ini"_s)), fHostIni[0]);
    EXPECT_EQ(LoggedRaces(0).count(u"UnknownRaceNumber"_s), 1U)
        << "the crashed race is logged, once: " << LogFolder().entryList(QDir::Files).join(u'\n').toStdString();
    ExpectServerOneGoesOn();
    EXPECT_EQ(processesBelow(fServers[0]), 0) << "a crashed server is not started again by itself";
    CloseAndExpectEverythingPutBack();
}

TEST_F(BadDayTest, AServerThatHangsForAFewSecondsKeepsItsRaceAndIsFollowedOnWhenItAnswers)
{
    fRaceMinutes = 30; // 15 s of race: the hang falls into it
    Start();
    ASSERT_TRUE(ReadUntil([this] { return Racing(0) && Racing(1); }, 60000)) << fOutput.toStdString();
    const QByteArray raceHostIni = fileBytes(QDir(fServers[0]).filePath(u"host.ini"_s));
    ASSERT_EQ(RunSpy({u"--fault"_s, u"hang"_s, QString::number(ServerProcess(0)), u"5000"_s}), 0);
    ASSERT_TRUE(ReadUntil([this] { return fOutput.contains(u"The server responds again after "_s); }, 30000))
        << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u" from Server 0:> [Warning] The server does not respond (since "_s));
    EXPECT_FALSE(fOutput.contains(u"CDS is closed outside."_s)) << fOutput.toStdString();
    EXPECT_EQ(fileBytes(QDir(fServers[0]).filePath(u"host.ini"_s)), raceHostIni)
        << "the running server's host.ini stays while it hangs";
    ASSERT_TRUE(ReadUntil([this] { return LinesOf(0, u"Started task on CDS."_s) >= 2; }, 60000))
        << fOutput.toStdString();
    ExpectNoFolderRunsTwoServers();
    CloseAndExpectEverythingPutBack();
}

TEST_F(BadDayTest, AServerThatRefusesToCloseIsNotDoubledAndTheOtherRacesOn)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return Racing(0); }, 60000)) << fOutput.toStdString();
    const QString server0 = QString::number(ServerProcess(0));
    ASSERT_EQ(RunSpy({u"--fault"_s, u"refuseclose"_s, server0, u"1"_s}), 0);
    ASSERT_TRUE(ReadUntil([this] { return LinesOf(0, u"Timeout error. CDS seems to stay open."_s) >= 1; }, 60000))
        << fOutput.toStdString();
    const QString afterStayOpen = fOutput.section(u"Timeout error. CDS seems to stay open."_s, 1);
    ExpectServerOneGoesOn();
    EXPECT_FALSE(afterStayOpen.contains(u" from Server 0:> CDS is executed."_s)) << fOutput.toStdString();
    EXPECT_EQ(processesBelow(fServers[0]), 1);
    ASSERT_EQ(RunSpy({u"--fault"_s, u"refuseclose"_s, server0, u"0"_s}), 0);
    CloseAndExpectEverythingPutBack();
}

TEST_F(BadDayTest, AStopDuringALoadClosesEverythingAndStartsNothingMore)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return Racing(0) && Racing(1); }, 60000)) << fOutput.toStdString();
    ASSERT_EQ(RunSpy({u"--fault"_s, u"loaddelay"_s, QString::number(ServerProcess(0)), u"4000"_s}), 0);
    // The server ends its race itself and loads its next task slowly; the stop comes in the middle.
    ASSERT_TRUE(ReadUntil([this] { return LinesOf(0, u"Changed flightplanlist for the task "_s) >= 2; }, 60000))
        << fOutput.toStdString();
    CloseAndExpectEverythingPutBack();
    const QString afterClosing = fOutput.section(u"Closing: every running server is closed first."_s, 1);
    EXPECT_FALSE(afterClosing.contains(u":> Started task on CDS."_s)) << fOutput.toStdString();
}

class KilledProgramTest : public BadDayTest
{
protected:
    KilledProgramTest()
    {
        fScenario = kLongRace;
        fRaceMinutes = 60;
    }
};

TEST_F(KilledProgramTest, AfterPendrelIsKilledTheNextStartTakesTheRunningRacesOver)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return Racing(0) && Racing(1); }, 60000)) << fOutput.toStdString();
    fProgram.kill();
    ASSERT_TRUE(fProgram.waitForFinished(10000));
    fOutput.clear();

    Start();
    ASSERT_TRUE(ReadUntil([this] { return Racing(0) && Racing(1); }, 30000)) << fOutput.toStdString();
    for (int server = 0; server < 2; ++server) {
        EXPECT_EQ(LinesOf(server, u"The server is already running: it is taken over, not started again."_s), 1)
            << fOutput.toStdString();
        EXPECT_EQ(processesBelow(fServers[server]), 1) << server;
    }
    // Both races run to their end under the new instance and are logged.
    ASSERT_TRUE(ReadUntil([this] { return LoggedRaces(0).size() == 1 && LoggedRaces(1).size() == 1; }, 90000))
        << fOutput.toStdString();
    for (int server = 0; server < 2; ++server) {
        EXPECT_FALSE(LoggedRaces(server).contains(u"UnknownRaceNumber"_s)) << "the finished race, with its number";
    }
    ExpectNoFolderRunsTwoServers();
    CloseAndExpectEverythingPutBack();
}

} // namespace
