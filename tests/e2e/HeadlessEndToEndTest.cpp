// The built program run headless on real simulator processes: started with STARTALLSERVERS it supervises
// two servers through a whole task each and into the next, and SIGTERM closes both servers and then itself.
// Restarted by a magic-file command in the middle of a race, it takes both servers over without
// interrupting them, and their race logs are complete.

#include "HeadlessProgramFixture.h"
#include "ProgramEnvironment.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using HeadlessEndToEndTest = HeadlessProgramFixture;

TEST_F(HeadlessEndToEndTest, SupervisesTwoServersIntoTheirSecondTaskAndClosesBothOnSigterm)
{
    Start();
    // A server's first such line belongs to the start by STARTALLSERVERS. The second shows that
    // the program went on to the next task without help.
    const auto bothOnTheirSecondTask = [this] {
        return LinesOf(0, u"Started task on CDS."_s) >= 2 && LinesOf(1, u"Started task on CDS."_s) >= 2;
    };
    ASSERT_TRUE(ReadUntil(bothOnTheirSecondTask, 120000)) << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u":> [Startparameter] Start all aviable servers"_s));
    for (int server = 0; server < 2; ++server) {
        // At least one, not exactly one: while one server is awaited, the other may already be in
        // its second race.
        EXPECT_GE(LinesOf(server, u"Race started."_s), 1) << server;
        EXPECT_FALSE(
            QDir(QDir(fServers[server]).filePath(u"RaceResults"_s)).entryList(QDir::Files).isEmpty());
    }
    // Counts the two servers only. The program itself does not lie below the test's temporary
    // folder.
    ASSERT_EQ(processesBelow(fFolder.path()), 2);

    ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
    ASSERT_TRUE(fProgram.waitForFinished(60000)) << fOutput.toStdString();
    // Waiting for the end does not add to fOutput, so the last lines, with the closing message
    // among them, have to be fetched here.
    fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
    EXPECT_EQ(fProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fProgram.exitCode(), 0);
    EXPECT_EQ(processesBelow(fFolder.path()), 0);
    for (int server = 0; server < 2; ++server) {
        // Compared with the bytes SetUp saved before the program first ran, so any setting left
        // behind in host.ini shows.
        EXPECT_EQ(fileBytes(QDir(fServers[server]).filePath(u"host.ini"_s)), fHostIni[server]) << server;
    }
    // Trimmed first, because a line break at the end would make the last list entry an empty one.
    const QStringList lines = fOutput.trimmed().split(u'\n');
    EXPECT_TRUE(lines.first().contains(u":> Program is started at "_s)) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().contains(u":> Program closed at "_s)) << fOutput.toStdString();
    // The same lines reach the log file.
    const QDir traceFolder(QDir(DataFolder()).filePath(u"ExtraDebug"_s));
    const QStringList logFiles = traceFolder.entryList({u"*-LOG-part-*"_s}, QDir::Files);
    ASSERT_EQ(logFiles.size(), 1) << traceFolder.entryList().join(u' ').toStdString();
    const QByteArray logFile = fileBytes(traceFolder.filePath(logFiles[0]));
    EXPECT_TRUE(logFile.contains("[Startparameter] Start all aviable servers"));
    // Only the part after the first ":> " is compared, so whatever stands before it on the console
    // need not be the same in the log file.
    EXPECT_TRUE(logFile.trimmed().endsWith(lines.last().section(u":> "_s, 1).toUtf8()));
}

TEST_F(HeadlessEndToEndTest, ASecondInstanceByHandSaysSoAndLeavesTheFirstAlone)
{
    Start();
    // The first instance must be up before the second is started, or the two would race for the
    // data folder.
    ASSERT_TRUE(ReadUntil([this] { return fOutput.contains(u"Program is started at"_s); }, 20000));
    // Read while the first instance runs, to show afterwards that the second one wrote nothing to
    // the settings.
    const QByteArray settings = fileBytes(QDir(DataFolder()).filePath(u"Pendrel.ini"_s));
    QProcess second;
    second.setProcessEnvironment(fProgram.processEnvironment());
    // The same data folder and environment as the first instance, but without STARTALLSERVERS.
    second.start(QStringLiteral(PENDREL_BINARY), {u"--headless"_s, u"--datadir="_s + DataFolder()});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardOutput()).contains(u"already running"_s));
    EXPECT_EQ(fileBytes(QDir(DataFolder()).filePath(u"Pendrel.ini"_s)), settings);
    EXPECT_EQ(fProgram.state(), QProcess::Running);
}

class HeadlessRestartTest : public HeadlessEndToEndTest
{
protected:
    // The values are set in the constructor because googletest runs it before SetUp, which writes
    // them into the server folders. The default of 10 race minutes is 600 game seconds and would
    // end before the landings at 2020 and 2040.
    HeadlessRestartTest()
    {
        fScenario = kLongRace;
        // 60 game minutes take 30 s: the pilots land before the race time is over.
        fRaceMinutes = 60;
        // QProcess follows only the first instance. With a file, ReadUntil also sees what the
        // instance started in its place writes.
        fOutputToFile = true;
    }

    void AdjustSettings(TConfiguration& configuration) override
    {
        configuration.Logfile.UseLogfiles = true;
        configuration.Logfile.Filename = u"Race-<DISPLAYNAME>-<RACENUMBER>.txt"_s;
    }

    // The base class knows only the process it started itself. The restarted instance is found by
    // its data folder argument, which is unique to this test, and killed before the base class
    // ends the servers, so that none is left supervising.
    void TearDown() override
    {
        for (const pid_t pid : ProgramsWithArguments({"--datadir=" + DataFolder().toUtf8()})) {
            ::kill(pid, SIGKILL);
        }
        HeadlessEndToEndTest::TearDown();
    }

    QStringList RaceLogs() const
    {
        return QDir(QDir(DataFolder()).filePath(u"logs"_s)).entryList({u"Race-*.txt"_s}, QDir::Files, QDir::Name);
    }
};

TEST_F(HeadlessRestartTest, ARestartInARaceTakesBothServersOverWithoutInterruptingThemAndLosesNoRaceLog)
{
    Start();
    const auto bothRacing = [this] {
        return LinesOf(0, u"Race started."_s) >= 1 && LinesOf(1, u"Race started."_s) >= 1;
    };
    ASSERT_TRUE(ReadUntil(bothRacing, 60000)) << fOutput.toStdString();
    QFile magic(QDir(DataFolder()).filePath(u"commands.txt"_s));
    ASSERT_TRUE(magic.open(QIODevice::WriteOnly));
    magic.write("RESTARTPND NOW\r\n");
    // Closing writes the buffered command to disk; it must be there before the wait for the
    // program's end begins.
    magic.close();

    ASSERT_TRUE(fProgram.waitForFinished(30000)) << fOutput.toStdString();
    EXPECT_EQ(fProgram.exitCode(), 0);
    // The file holds the output of both instances, so the second such line is the new instance's
    // start.
    ASSERT_TRUE(ReadUntil([this] { return fOutput.count(u"Program is started at"_s) == 2; }, 20000))
        << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u"Initialize restart of PND."_s));
    EXPECT_EQ(processesBelow(fFolder.path()), 2) << "the servers run on through the restart";

    // The new instance supervises both races to their end and writes their logs.
    ASSERT_TRUE(ReadUntil([this] { return RaceLogs().size() == 2; }, 90000)) << fOutput.toStdString();
    // Cutting at each start message gives part 0 before the first start, part 1 from the first
    // instance and part 2 from the restarted one. Only part 2 may be searched for an unwanted new
    // start.
    const QString afterRestart = fOutput.section(u"Program is started at"_s, 2);
    for (int server = 0; server < 2; ++server) {
        EXPECT_FALSE(afterRestart.contains(u" from Server %1:> Started task on CDS."_s.arg(server)))
            << "the running race was taken over, not started again";
        const QByteArray log = fileBytes(QDir(QDir(DataFolder()).filePath(u"logs"_s)).filePath(RaceLogs()[server]));
        // Both the pilots' arrival before the restart and their landing after it are in the log.
        EXPECT_TRUE(log.contains("Tom(101) connected.")) << log.toStdString();
        EXPECT_TRUE(log.contains("Ann landed.")) << log.toStdString();
    }
    EXPECT_FALSE(fOutput.contains(u"CDS is closed outside."_s));

    const QList<pid_t> restarted =
        ProgramsWithArguments({"STARTFROMRESTART", "--datadir=" + DataFolder().toUtf8()});
    // Exactly one, since the signal below goes to the first entry. On failure the command lines
    // are printed with spaces for the zero bytes that separate their arguments.
    ASSERT_EQ(restarted.size(), 1) << [&restarted] {
        std::string cmdlines;
        for (const pid_t pid : restarted) {
            cmdlines += fileBytes(u"/proc/%1/cmdline"_s.arg(pid)).replace('\0', ' ').toStdString() + "\n";
        }
        return cmdlines;
    }();
    ::kill(restarted.first(), SIGTERM);
    // The new instance is not a child of the test's QProcess, so its end is seen from the second
    // closing message in the file.
    EXPECT_TRUE(ReadUntil([this] { return fOutput.count(u"Program closed at"_s) == 2; }, 60000))
        << fOutput.toStdString();
}

} // namespace
