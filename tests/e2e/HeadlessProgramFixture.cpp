/*
 * Sets up two simulated servers in a temporary folder, saves the program's settings for them, runs
 * the built program and gathers its output for the tests to search. SetUp must finish before
 * Start, because the program reads the saved settings and the server folders. ReadUntil then fills
 * fOutput, from the program's pipe or from a file, and LinesOf counts in what was gathered so far.
 * Which processes run is read from /proc, independently of what the program reports. TearDown
 * kills the program before it ends the servers left over.
 */
#include "HeadlessProgramFixture.h"

#include "ProgramEnvironment.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include <algorithm>
#include <map>
#include <filesystem>
#include <fstream>

using namespace Qt::Literals::StringLiterals;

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

// A file that cannot be opened gives an empty array, just like an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Processes whose program lies below the folder.
namespace {

// The stat line reads "pid (name) state parent ...", and the name may itself hold spaces and
// brackets, so the fields are counted from the last closing bracket. "42 (a (b) c) S 7 ..." gives
// "S" and "7", hence 7. For a process already gone the text is empty and the result is 0.
pid_t ParentOf(const std::string& pid)
{
    const QByteArray stat = fileBytes(QString::fromStdString("/proc/" + pid + "/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? static_cast<pid_t>(fields[1].toInt()) : 0;
}

} // namespace

int processesBelow(const QString& folder)
{
    // The exe links in /proc show resolved paths, so the folder is resolved as well. It must
    // exist, otherwise canonical throws.
    const std::string prefix = std::filesystem::canonical(folder.toStdString()).string();
    // Maps each process found to its parent. With 100 started by 50 and 101 started by 100, the
    // map holds both, but only 100 counts, because the parent of 101 is itself in the map.
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        // With an error code the call does not throw for entries without a readable link, such as
        // plain files, other users' processes or ones that have just ended.
        const auto program = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (!error && program.string().rfind(prefix, 0) == 0) {
            const std::string pid = entry.path().filename().string();
            parents[static_cast<pid_t>(std::stoi(pid))] = ParentOf(pid);
        }
    }
    // A sanitized server checks for leaks as it ends, with a helper process of its own program: that
    // helper is part of the ending server, not a second one.
    return static_cast<int>(std::count_if(parents.begin(), parents.end(),
                                          [&parents](const auto& entry) { return !parents.contains(entry.second); }));
}

// The process ids of the programs started with all these arguments.
QList<pid_t> ProgramsWithArguments(const QList<QByteArray>& arguments)
{
    QList<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // /proc also holds entries that are not process ids, such as "self", which std::stoi could
        // not convert.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        QFile cmdline(QString::fromStdString((entry.path() / "cmdline").string()));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The kernel separates the arguments with zero bytes. Each wanted argument must equal a
        // whole one, in any order, so part of a path does not match.
        const QList<QByteArray> started = cmdline.readAll().split('\0');
        if (std::all_of(arguments.begin(), arguments.end(),
                        [&started](const QByteArray& argument) { return started.contains(argument); })) {
            found << static_cast<pid_t>(std::stoi(name));
        }
    }
    // A program that starts another one is copied for a moment before the other is loaded: that copy is
    // a child of one found already.
    const QList<pid_t> all = found;
    // The parents are looked up in the untouched copy, since removeIf moves the entries of found
    // while it runs. With 200 and its child 201 found, only 200 stays.
    found.removeIf([&all](pid_t pid) {
        const QByteArray stat = fileBytes(u"/proc/%1/stat"_s.arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 && all.contains(static_cast<pid_t>(fields[1].toInt()));
    });
    return found;
}

// The steps build on each other: the harness supplies ports and the simulator binary, each server
// folder is installed before its files are read or extended, and the settings are saved last. A
// failed ASSERT here keeps the test body from running.
void HeadlessProgramFixture::SetUp()
{
    fHarness = testing_support::createDesktopHarness();
    QDir().mkpath(DataFolder());
    TPendrelConfigFile settings(DataFolder(), false);
    settings.Configuration = settings.DefaultConfig();
    settings.Configuration.Timeout = 3;
    // With these three settings a server is closed soon after the last landing, so the tests reach
    // the next task without a long wait.
    settings.Configuration.CloseServerAfterAllLanding.CloseServer = true;
    settings.Configuration.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = false;
    settings.Configuration.CloseServerAfterAllLanding.AfterMinutes = 0;
    settings.Configuration.Debugfile.UseDebugFile = true;
    settings.Configuration.NewVersionCheck = false;
    // The built-in server list is the maker's web service, not one of the test's.
    settings.Configuration.AlternateServerlist.UseIt = false;
    for (int i = 0; i < 2; ++i) {
        const QString folder = fFolder.filePath(u"Server%1"_s.arg(i));
        simulator::ServerFolderOptions options;
        options.port = fHarness->freePort();
        options.timeScale = 120;
        options.joinTimeLimit = 1;
        options.scenario = fScenario;
        options.serverName = "Server " + std::to_string(i);
        ASSERT_TRUE(simulator::installServerFolder(folder.toStdString(), fHarness->simulatorBinary(), options));
        // Appended, so what the installation wrote into the file stays. The temporary stream
        // closes at the end of the statement, and the line is on disk before the program can
        // start.
        std::ofstream(QDir(folder).filePath(u"simulator.ini"_s).toStdString(), std::ios::app)
            << "RaceMinutes=" << fRaceMinutes << "\r\n";
        // Keeps host.ini as installed, under the same index as the folder in fServers, for
        // comparison after the program has run.
        fHostIni << fileBytes(QDir(folder).filePath(u"host.ini"_s));
        AddProgramServer(settings, folder, i, options.port, 1);
        fServers << folder;
    }
    // Called after both servers were added, so an override can change their entries too, and
    // before Save, so its changes reach the program.
    AdjustSettings(settings.Configuration);
    ASSERT_TRUE(settings.Save());
}

// A killed program cannot close its servers any more, so the harness ends them. The program goes
// first, or it would still be supervising while they disappear.
void HeadlessProgramFixture::TearDown()
{
    if (fProgram.state() != QProcess::NotRunning) {
        fProgram.kill();
        fProgram.waitForFinished(5000);
    }
    fHarness->endProcessesBelow(fFolder.path().toStdString());
}

QString HeadlessProgramFixture::DataFolder() const
{
    return fFolder.filePath(u"data"_s);
}

void HeadlessProgramFixture::Start(const QStringList& moreArguments)
{
    fProgram.setProcessEnvironment(ProgramEnvironment(fFolder.path()));
    fProgram.setProgram(QStringLiteral(PENDREL_BINARY));
    fProgram.setArguments(QStringList{u"--headless"_s, u"--datadir="_s + DataFolder(), u"STARTALLSERVERS"_s} +
                          moreArguments);
    if (fOutputToFile) {
        // A file outlives the program: an instance it starts in its place writes on into it.
        fProgram.setStandardOutputFile(OutputFile(), QIODevice::Append);
    }
    fProgram.start();
    ASSERT_TRUE(fProgram.waitForStarted(10000));
}

// Asks done before waiting, so a condition already met returns at once. The loop also stops when
// the program ends. The last read then picks up what was still in the pipe, and done is asked once
// more, so late text counts.
bool HeadlessProgramFixture::ReadUntil(const std::function<bool()>& done, int milliseconds)
{
    if (fOutputToFile) {
        return ReadFileUntil(done, milliseconds);
    }
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired() && fProgram.state() == QProcess::Running) {
        // Waits at most 200 ms at a time, so the deadline and conditions that do not depend on
        // output are checked even when the program is silent.
        fProgram.waitForReadyRead(200);
        fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
    }
    fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
    return done();
}

// Replaces fOutput with the whole file each time instead of adding to it, so no line counts twice.
// It does not look at fProgram, because another instance may be writing by now. The file is read
// at least once, even with no time given.
bool HeadlessProgramFixture::ReadFileUntil(const std::function<bool()>& done, int milliseconds)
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

QString HeadlessProgramFixture::OutputFile() const
{
    return fFolder.filePath(u"output.txt"_s);
}

int HeadlessProgramFixture::LinesOf(int server, const QString& text) const
{
    // The text is matched from the start of the message but need not reach its end. For server 1
    // and "Race started." the search is for " from Server 1:> Race started.".
    return static_cast<int>(fOutput.count(u" from Server %1:> %2"_s.arg(server).arg(text)));
}

pid_t HeadlessProgramFixture::ServerProcess(int server) const
{
    // Resolved like the links in /proc, so that the two paths can be compared for equality. The
    // server's program file must exist, or canonical throws.
    const std::string program =
        std::filesystem::canonical(QDir(fServers[server]).filePath(u"CondorDedicated.exe"_s).toStdString()).string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const auto running = std::filesystem::read_symlink(entry.path() / "exe", error);
        const std::string name = entry.path().filename().string();
        // The name is tested as well, so that only numeric entries reach std::stoi.
        if (!error && running.string() == program && name.find_first_not_of("0123456789") == std::string::npos) {
            return static_cast<pid_t>(std::stoi(name));
        }
    }
    return 0;
}

int HeadlessProgramFixture::RunSpy(const QStringList& arguments) const
{
    QProcess spy;
    spy.start(QStringLiteral(PENDREL_SPY_BINARY), arguments);
    // A spy that cannot be started, takes longer than 20 seconds or crashes gives -1, which keeps
    // these cases apart from its own exit codes of 0 and above.
    return spy.waitForFinished(20000) && spy.exitStatus() == QProcess::NormalExit ? spy.exitCode() : -1;
}
