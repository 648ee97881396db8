// The built program, headless, on two real simulator processes, remote-controlled by a magic file that an
// operator leaves in a folder of a real FTP server: a flight plan fetched from that server starts on the
// first server, a text is said there, the second server gets a new name for its next task, and both close.

#include "LocalServer.h"
#include "SimulatorHarness.h"
#include "ProgramEnvironment.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the FTP server, the settings and the magic file, so one search of the output covers
// each place it could leak from.
const QString kFtpPassword = u"s3cret-Pw"_s;

// Creates missing parent folders first. A failed ASSERT leaves only this function, not the test
// that called it.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class RemoteControlEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Needed before the loop below, which asks the harness for free ports and the simulator
        // binary.
        fHarness = testing_support::createDesktopHarness();
        QDir().mkpath(DataFolder());
        TPendrelConfigFile settings(DataFolder(), false);
        settings.Configuration = settings.DefaultConfig();
        settings.Configuration.Timeout = 3;
        settings.Configuration.NewVersionCheck = false;
        // The built-in server list is the maker's web service, not one of the test's.
        settings.Configuration.AlternateServerlist.UseIt = false;
        TMagicFileConfig& magic = settings.Configuration.MagicFile;
        magic.Location = 2;
        magic.FTPConfig.Server = fFtp.Address();
        magic.FTPConfig.Username = TSecret(u"pilot"_s);
        magic.FTPConfig.Password = TSecret(kFtpPassword);
        magic.FTPConfig.Passive = true;
        magic.FTPConfig.RemoteDirectory = u"/control"_s;
        // Each server gets a folder and port of its own. The same port goes into the installed
        // folder and into the program's settings, so the two agree. The names "Server 0" and
        // "Server 1" are the ones the magic file's commands address.
        for (int i = 0; i < 2; ++i) {
            const QString folder = fFolder.filePath(u"Server%1"_s.arg(i));
            simulator::ServerFolderOptions options;
            options.port = fHarness->freePort();
            options.timeScale = 120;
            options.joinTimeLimit = 600;
            options.serverName = "Server " + std::to_string(i);
            ASSERT_TRUE(
                simulator::installServerFolder(folder.toStdString(), fHarness->simulatorBinary(), options));
            AddProgramServer(settings, folder, i, options.port, 600);
            // Kept in index order, since Plan looks up a server's folder by its number.
            fServers << folder;
        }
        // The program is a separate process and sees these settings only through the data folder,
        // so they must be saved before Start.
        ASSERT_TRUE(settings.Save());
    }

    void TearDown() override
    {
        // A killed program gets no chance to close its servers, so the simulators below the test's
        // folder are ended separately afterwards.
        if (fProgram.state() != QProcess::NotRunning) {
            fProgram.kill();
            fProgram.waitForFinished(5000);
        }
        fHarness->endProcessesBelow(fFolder.path().toStdString());
    }

    QString DataFolder() const { return fFolder.filePath(u"data"_s); }
    QString Plan(int server, int number) const
    {
        return QString::fromStdString(
            simulator::sampleFlightPlanPath(fServers[server].toStdString(), number).string());
    }

    void Start()
    {
        fProgram.setProcessEnvironment(ProgramEnvironment(fFolder.path()));
        fProgram.start(QStringLiteral(PENDREL_BINARY), {u"--headless"_s, u"--datadir="_s + DataFolder()});
        ASSERT_TRUE(fProgram.waitForStarted(10000));
    }

    // Output collects in fOutput and is never dropped, so a text that came during an earlier wait
    // is found at once. Waiting in steps of 200 ms lets the loop notice the deadline or the
    // program's end even when nothing is printed.
    bool ReadUntil(const QString& text, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!fOutput.contains(text) && !deadline.hasExpired() && fProgram.state() == QProcess::Running) {
            fProgram.waitForReadyRead(200);
            fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
        }
        return fOutput.contains(text);
    }

    // Waits for the last line, then finds each line after the one before.
    void ExpectInOrder(const QStringList& lines)
    {
        // The result is not checked here: if the last line never comes, the loop below fails and
        // names the first line missing.
        ReadUntil(lines.last(), 60000);
        qsizetype at = 0;
        for (const QString& line : lines) {
            const qsizetype found = fOutput.indexOf(line, at);
            ASSERT_GE(found, 0) << "missing in order: " << line.toStdString() << "\n"
                                << fOutput.toStdString();
            // The next search starts behind this match, so a line listed twice would have to
            // appear twice. Other output may stand in between.
            at = found + line.size();
        }
    }

    // The server is started with the password that the settings and the magic file use to log in.
    TLocalServer fFtp{u"ftp_server.py"_s, {u"--password"_s, kFtpPassword}};
    QTemporaryDir fFolder;
    std::unique_ptr<testing_support::SimulatorHarness> fHarness;
    QStringList fServers;
    QProcess fProgram;
    QString fOutput;
};

TEST_F(RemoteControlEndToEndTest, CarriesOutTheCommandsOfAMagicFileOnFtpInOrder)
{
    // A copy of server 0's second sample plan, put on the FTP server under a name of its own, so
    // the download can be told by "Remote.fpl" in the output.
    QFile plan(Plan(0, 2));
    ASSERT_TRUE(plan.open(QIODevice::ReadOnly));
    WriteFile(QDir(fFtp.Folder()).filePath(u"plans/club/Remote.fpl"_s), plan.readAll());
    // Both files are in place before the program starts. Names and paths that may contain spaces
    // are quoted, and "server 0" in small letters must still reach Server 0. The three values are
    // filled in by one call of arg, so a percent sign inside one of them is not taken for a
    // placeholder.
    WriteFile(QDir(fFtp.Folder()).filePath(u"control/commands.txt"_s),
              u"OPENFTPFILE \"Server 0\" NOW plans/club/Remote.fpl PASSIVE %1 pilot %2\r\n"
              u"SAY \"server 0\" NOW Welcome to the remote race\r\n"
              u"CHANGESERVERNAME \"Server 1\" NOW \"Evening Race\"\r\n"
              u"OPENFILE \"Server 1\" NOW \"%3\"\r\n"
              u"CLOSE \"Server 0\" NOW FORCE\r\n"
              u"CLOSE \"Server 1\" NOW FORCE\r\n"_s.arg(fFtp.Address(), kFtpPassword, Plan(1, 1))
                  .toUtf8());
    Start();
    // The two servers may close in either order: if Server 1 is first, its line is already in
    // fOutput and the next wait returns at once.
    ASSERT_TRUE(ReadUntil(u"MagicCommand:> Closing SERVER 0!"_s, 120000)) << fOutput.toStdString();
    ASSERT_TRUE(ReadUntil(u"MagicCommand:> Closing SERVER 1!"_s, 60000)) << fOutput.toStdString();
    // Once its commands are carried out, the file must be gone from the FTP folder.
    EXPECT_FALSE(QFile::exists(QDir(fFtp.Folder()).filePath(u"control/commands.txt"_s)));

    // Each server's commands in the order written; the two servers are served side by side.
    ExpectInOrder(
        {u" from FTP:> Downloaded file \"Remote.fpl\" from FTP server \"%1\"."_s.arg(fFtp.Address()),
         u" from Server 0:> Started task on CDS."_s,
         u" from MagicCommand:> Say \"Welcome to the remote race\" to Server 0."_s,
         u" from MagicCommand:> Closing SERVER 0!"_s, u" from Server 0:> CDS is closed."_s});
    // This search begins again at the start of the output, so lines of the two servers may be
    // interleaved freely.
    ExpectInOrder({u" from MagicCommand:> Change the server name from \"Server 1\" to \"Evening Race\"!"_s,
                   u" from Server 1:> Started task on CDS."_s, u" from MagicCommand:> Closing SERVER 1!"_s,
                   u" from Server 1:> CDS is closed."_s});
    // One for OPENFTPFILE and one for OPENFILE; a third would mean that a command was carried out
    // twice.
    EXPECT_EQ(fOutput.count(u" from MagicCommand:> Start a flight!"_s), 2);
    EXPECT_FALSE(fOutput.contains(kFtpPassword)) << "passwords are never shown";
    EXPECT_FALSE(fOutput.contains(u"[ERROR]"_s)) << fOutput.toStdString();

    ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
    // SIGTERM can be handled, unlike the kill in TearDown, so the program is expected to end by
    // itself with exit code 0.
    ASSERT_TRUE(fProgram.waitForFinished(60000)) << fOutput.toStdString();
    // Collects what was printed after the last wait, so that the repeated password check covers
    // the shutdown as well.
    fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
    EXPECT_EQ(fProgram.exitCode(), 0);
    EXPECT_FALSE(fOutput.contains(kFtpPassword));
}

} // namespace
