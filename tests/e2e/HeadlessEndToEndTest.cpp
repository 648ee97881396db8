// The built program run headless on real simulator processes: started with STARTALLSERVERS it supervises
// two servers through a whole task each and into the next, and SIGTERM closes both servers and then itself.
// Restarted by a magic-file command in the middle of a race, it takes both servers over without
// interrupting them, and their race logs are complete.

#include "SimulatorHarness.h"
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

// Game seconds; the simulator runs 120 of them a second.
const char* const kTwoPilots = R"(load 5 connect Tom 101 T1
load 5 connect Ann 102 A2
load 10 join Tom
load 10 join Ann
flight 10 release Tom
flight 10 release Ann
flight 70 starttask Tom
flight 70 starttask Ann
flight 200 finish Tom
flight 220 land Tom
flight 240 land Ann
)";

// A race long enough for a restart to come in the middle of it: the landings come some 17 s after the
// start.
const char* const kLongRace = R"(load 5 connect Tom 101 T1
load 5 connect Ann 102 A2
load 10 join Tom
load 10 join Ann
flight 10 release Tom
flight 10 release Ann
flight 70 starttask Tom
flight 70 starttask Ann
flight 2000 finish Tom
flight 2020 land Tom
flight 2040 land Ann
)";

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Processes whose program lies below the folder.
int processesBelow(const QString& folder)
{
    int count = 0;
    const std::string prefix = std::filesystem::canonical(folder.toStdString()).string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const auto program = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (!error && program.string().rfind(prefix, 0) == 0) {
            ++count;
        }
    }
    return count;
}

// The process ids of the programs started with all these arguments.
QList<pid_t> ProgramsWithArguments(const QList<QByteArray>& arguments)
{
    QList<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        QFile cmdline(QString::fromStdString((entry.path() / "cmdline").string()));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> started = cmdline.readAll().split('\0');
        if (std::all_of(arguments.begin(), arguments.end(),
                        [&started](const QByteArray& argument) { return started.contains(argument); })) {
            found << static_cast<pid_t>(std::stoi(name));
        }
    }
    // A program that starts another one is copied for a moment before the other is loaded: that copy is
    // a child of one found already.
    const QList<pid_t> all = found;
    found.removeIf([&all](pid_t pid) {
        const QByteArray stat = fileBytes(u"/proc/%1/stat"_s.arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 && all.contains(static_cast<pid_t>(fields[1].toInt()));
    });
    return found;
}

class HeadlessEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHarness = testing_support::createDesktopHarness();
        QDir().mkpath(DataFolder());
        TPendrelConfigFile settings(DataFolder(), false);
        settings.Configuration = settings.DefaultConfig();
        settings.Configuration.Timeout = 3;
        settings.Configuration.CloseServerAfterAllLanding.CloseServer = true;
        settings.Configuration.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = false;
        settings.Configuration.CloseServerAfterAllLanding.AfterMinutes = 0;
        settings.Configuration.Debugfile.UseDebugFile = true;
        settings.Configuration.NewVersionCheck = false;
        for (int i = 0; i < 2; ++i) {
            const QString folder = fFolder.filePath(u"Server%1"_s.arg(i));
            simulator::ServerFolderOptions options;
            options.port = fHarness->freePort();
            options.timeScale = 120;
            options.joinTimeLimit = 1;
            options.scenario = fScenario;
            options.serverName = "Server " + std::to_string(i);
            ASSERT_TRUE(
                simulator::installServerFolder(folder.toStdString(), fHarness->simulatorBinary(), options));
            std::ofstream(QDir(folder).filePath(u"simulator.ini"_s).toStdString(), std::ios::app)
                << "RaceMinutes=" << fRaceMinutes << "\r\n";
            fHostIni << fileBytes(QDir(folder).filePath(u"host.ini"_s));
            AddProgramServer(settings, folder, i, options.port, 1);
            fServers << folder;
        }
        AdjustSettings(settings.Configuration);
        ASSERT_TRUE(settings.Save());
    }

    virtual void AdjustSettings(TConfiguration&) {}

    void TearDown() override
    {
        if (fProgram.state() != QProcess::NotRunning) {
            fProgram.kill();
            fProgram.waitForFinished(5000);
        }
        fHarness->endProcessesBelow(fFolder.path().toStdString());
    }

    QString DataFolder() const { return fFolder.filePath(u"data"_s); }

    void Start()
    {
        fProgram.setProcessEnvironment(ProgramEnvironment(fFolder.path()));
        fProgram.setProgram(QStringLiteral(PENDREL_BINARY));
        fProgram.setArguments({u"--headless"_s, u"--datadir="_s + DataFolder(), u"STARTALLSERVERS"_s});
        if (fOutputToFile) {
            // A file outlives the program: an instance it starts in its place writes on into it.
            fProgram.setStandardOutputFile(OutputFile(), QIODevice::Append);
        }
        fProgram.start();
        ASSERT_TRUE(fProgram.waitForStarted(10000));
    }

    // Reads the program's output until done says so or the time is spent.
    bool ReadUntil(const std::function<bool()>& done, int milliseconds)
    {
        if (fOutputToFile) {
            return ReadFileUntil(done, milliseconds);
        }
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired() && fProgram.state() == QProcess::Running) {
            fProgram.waitForReadyRead(200);
            fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
        }
        fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
        return done();
    }

    bool ReadFileUntil(const std::function<bool()>& done, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        for (;;) {
            fOutput = QString::fromUtf8(fileBytes(OutputFile()));
            if (done() || deadline.hasExpired()) {
                return done();
            }
            QThread::msleep(200);
        }
    }

    QString OutputFile() const { return fFolder.filePath(u"output.txt"_s); }

    int LinesOf(int server, const QString& text) const
    {
        return static_cast<int>(fOutput.count(u" from Server %1:> %2"_s.arg(server).arg(text)));
    }

    QTemporaryDir fFolder;
    std::unique_ptr<testing_support::SimulatorHarness> fHarness;
    QStringList fServers;
    QList<QByteArray> fHostIni;
    QProcess fProgram;
    QString fOutput;
    const char* fScenario = kTwoPilots;
    int fRaceMinutes = 10;
    bool fOutputToFile = false;
};

TEST_F(HeadlessEndToEndTest, SupervisesTwoServersIntoTheirSecondTaskAndClosesBothOnSigterm)
{
    Start();
    const auto bothOnTheirSecondTask = [this] {
        return LinesOf(0, u"Started task on CDS."_s) >= 2 && LinesOf(1, u"Started task on CDS."_s) >= 2;
    };
    ASSERT_TRUE(ReadUntil(bothOnTheirSecondTask, 120000)) << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u":> [Startparameter] Start all aviable servers"_s));
    for (int server = 0; server < 2; ++server) {
        EXPECT_GE(LinesOf(server, u"Race started."_s), 1) << server;
        EXPECT_FALSE(
            QDir(QDir(fServers[server]).filePath(u"RaceResults"_s)).entryList(QDir::Files).isEmpty());
    }
    ASSERT_EQ(processesBelow(fFolder.path()), 2);

    ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
    ASSERT_TRUE(fProgram.waitForFinished(60000)) << fOutput.toStdString();
    fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
    EXPECT_EQ(fProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fProgram.exitCode(), 0);
    EXPECT_EQ(processesBelow(fFolder.path()), 0);
    for (int server = 0; server < 2; ++server) {
        EXPECT_EQ(fileBytes(QDir(fServers[server]).filePath(u"host.ini"_s)), fHostIni[server]) << server;
    }
    const QStringList lines = fOutput.trimmed().split(u'\n');
    EXPECT_TRUE(lines.first().contains(u":> Program is started at "_s)) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().contains(u":> Program closed at "_s)) << fOutput.toStdString();
    // The same lines reach the log file.
    const QDir traceFolder(QDir(DataFolder()).filePath(u"ExtraDebug"_s));
    const QStringList logFiles = traceFolder.entryList({u"*-LOG-part-*"_s}, QDir::Files);
    ASSERT_EQ(logFiles.size(), 1) << traceFolder.entryList().join(u' ').toStdString();
    const QByteArray logFile = fileBytes(traceFolder.filePath(logFiles[0]));
    EXPECT_TRUE(logFile.contains("[Startparameter] Start all aviable servers"));
    EXPECT_TRUE(logFile.trimmed().endsWith(lines.last().section(u":> "_s, 1).toUtf8()));
}

TEST_F(HeadlessEndToEndTest, ASecondInstanceByHandSaysSoAndLeavesTheFirstAlone)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return fOutput.contains(u"Program is started at"_s); }, 20000));
    const QByteArray settings = fileBytes(QDir(DataFolder()).filePath(u"Pendrel.ini"_s));
    QProcess second;
    second.setProcessEnvironment(fProgram.processEnvironment());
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
    HeadlessRestartTest()
    {
        fScenario = kLongRace;
        // 60 game minutes take 30 s: the pilots land before the race time is over.
        fRaceMinutes = 60;
        fOutputToFile = true;
    }

    void AdjustSettings(TConfiguration& configuration) override
    {
        configuration.Logfile.UseLogfiles = true;
        configuration.Logfile.Filename = u"Race-<DISPLAYNAME>-<RACENUMBER>.txt"_s;
    }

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
    magic.close();

    ASSERT_TRUE(fProgram.waitForFinished(30000)) << fOutput.toStdString();
    EXPECT_EQ(fProgram.exitCode(), 0);
    ASSERT_TRUE(ReadUntil([this] { return fOutput.count(u"Program is started at"_s) == 2; }, 20000))
        << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u"Initialize restart of PND."_s));
    EXPECT_EQ(processesBelow(fFolder.path()), 2) << "the servers run on through the restart";

    // The new instance supervises both races to their end and writes their logs.
    ASSERT_TRUE(ReadUntil([this] { return RaceLogs().size() == 2; }, 90000)) << fOutput.toStdString();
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
    ASSERT_EQ(restarted.size(), 1) << [&restarted] {
        std::string cmdlines;
        for (const pid_t pid : restarted) {
            cmdlines += fileBytes(u"/proc/%1/cmdline"_s.arg(pid)).replace('\0', ' ').toStdString() + "\n";
        }
        return cmdlines;
    }();
    ::kill(restarted.first(), SIGTERM);
    EXPECT_TRUE(ReadUntil([this] { return fOutput.count(u"Program closed at"_s) == 2; }, 60000))
        << fOutput.toStdString();
}

} // namespace
