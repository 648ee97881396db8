// The rules of the settings dialog on a throwaway folder: adding and removing servers, what removing
// deletes on disk, the port pool, the lists, the enabling and that only saving writes anything.

#include "orchestration/SettingsEditor.h"

#include "ScriptedQuestions.h"
#include "TestSupport.h"
#include "settings/CDSConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives each test its own temporary folder with a settings folder and an installation folder named
// Condor. A test first prepares servers with MakeServerFolder and Configure, queues answers in
// fQuestions, and then works through Editor().
class SettingsEditorTest : public ::testing::Test
{
protected:
    SettingsEditorTest()
    {
        QDir(fFolder.path()).mkpath(u"settings"_s);
        fCondor = MakeServerFolder(u"Condor"_s, 56278);
        fSettings = std::make_unique<TPendrelConfigFile>(SettingsDirectory(), true);
    }

    // Ends with a slash, while SettingsFile names the file inside the same folder.
    QString SettingsDirectory() const { return fFolder.filePath(u"settings"_s) + u'/'; }
    QString SettingsFile() const { return fFolder.filePath(u"settings/Pendrel.ini"_s); }

    QString MakeServerFolder(const QString& name, int port)
    {
        const QString folder = fFolder.filePath(name);
        QDir().mkpath(folder);
        writeBytes(QDir(folder).filePath(u"CondorDedicated.exe"_s), "program");
        writeBytes(QDir(folder).filePath(u"host.ini"_s),
                   "[General]\r\nServerName=" + name.toLatin1() + "\r\nPort=" + QByteArray::number(port) + "\r\n");
        return folder;
    }

    // A server in the settings the editor copies.
    int Configure(const QString& folder, int status = 0)
    {
        TDedicatedServerConfig server;
        server.Path = folder;
        // The last part of the path. A path that ends with a slash has none, so the name is empty
        // then.
        server.DisplayName = QFileInfo(folder).fileName();
        // Read back from the host.ini on disk, so the settings and the file agree until a test
        // changes one of them.
        server.Port = TCDSConfigFile(folder).Configuration.Port;
        server.Status = status;
        fSettings->Configuration.DedicatedServers.push_back(server);
        return static_cast<int>(fSettings->Configuration.DedicatedServers.size()) - 1;
    }

    // Made on first use, because the editor works on a copy of the settings. Configure has to be
    // called before the first Editor(); a server added later would not be in that copy.
    TSettingsEditor& Editor()
    {
        if (!fEditor) {
            fEditor = std::make_unique<TSettingsEditor>(*fSettings, nullptr, fCondor, fQuestions);
        }
        return *fEditor;
    }

    // Turns the callback into a return value. This works only if the answers were queued with
    // AnswerNext beforehand: a question left waiting would keep the callback from running, and the
    // check on done reports that.
    TServerDeletion Delete(int server)
    {
        TServerDeletion outcome;
        bool done = false;
        Editor().DeleteServer(server, [&](const TServerDeletion& deletion) {
            outcome = deletion;
            done = true;
        });
        EXPECT_TRUE(done);
        return outcome;
    }

    // Members are destroyed in reverse order, so the editor goes before the questions and settings
    // it was given, and the folder is deleted last.
    QTemporaryDir fFolder;
    QString fCondor;
    std::unique_ptr<TPendrelConfigFile> fSettings;
    TScriptedQuestions fQuestions;
    std::unique_ptr<TSettingsEditor> fEditor;
};

// --- adding servers ---

TEST_F(SettingsEditorTest, AddingAnExistingServerTakesItsHostIniAndMakesRaceResults)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    // Neither an index nor the -1 for nothing added, so a callback that never ran cannot pass for
    // a result.
    int added = -2;
    // The chooser returns the path of the program, as a file dialog would, and the editor works
    // out the server folder from it.
    Editor().AddExistingServer([&] { return QDir(folder).filePath(u"CondorDedicated.exe"_s); },
                               [&](int index) { added = index; });

    ASSERT_EQ(added, 0);
    const TDedicatedServerConfig& server = Editor().Config().DedicatedServers[0];
    EXPECT_EQ(server.ServerName, u"Ridge"_s);
    EXPECT_EQ(server.DisplayName, u"Ridge"_s);
    EXPECT_EQ(server.Port, 56300);
    // MakeServerFolder does not make this folder, so it can only come from adding the server.
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(u"RaceResults"_s)).isDir());
    EXPECT_TRUE(Editor().Ports().IsPortAlreadyInList(56300));
    EXPECT_TRUE(fQuestions.Asked().empty());
}

TEST_F(SettingsEditorTest, AddingTheSameFolderTwiceAsksAndNoAddsNothing)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    Configure(folder);
    // Answers the question whether to select another directory; no gives up the adding altogether.
    fQuestions.AnswerNext(false);
    int added = -2;
    Editor().AddExistingServer([&] { return QDir(folder + u"/"_s).filePath(u"CondorDedicated.exe"_s); },
                               [&](int index) { added = index; });

    // The callback runs even when nothing is added and then gets -1 in place of an index.
    EXPECT_EQ(added, -1);
    EXPECT_EQ(Editor().ServerCount(), 1);
    ASSERT_EQ(fQuestions.Asked().size(), 1u);
    EXPECT_EQ(fQuestions.Asked()[0].Text,
              u"This server directory is already used by another configured server in Pendrel! Do you want to "
              u"select another directory?"_s);
}

TEST_F(SettingsEditorTest, AddingTheSameFolderTwiceAndYesLetsTheOperatorChooseAgain)
{
    const QString used = MakeServerFolder(u"Ridge"_s, 56300);
    const QString other = MakeServerFolder(u"Valley"_s, 56301);
    Configure(used);
    fQuestions.AnswerNext(true);
    // Each call of the chooser takes one path off the list: first the folder already in use, then,
    // after the yes, the free one. Ending at index 1 proves that the chooser was asked again.
    QStringList choices{QDir(used).filePath(u"CondorDedicated.exe"_s), QDir(other).filePath(u"CondorDedicated.exe"_s)};
    int added = -2;
    Editor().AddExistingServer([&] { return choices.takeFirst(); }, [&](int index) { added = index; });

    EXPECT_EQ(added, 1);
    EXPECT_EQ(Editor().Config().DedicatedServers[1].ServerName, u"Valley"_s);
}

TEST_F(SettingsEditorTest, CreatingANewServerCopiesTheServerProgramFromTheInstallation)
{
    const QString folder = fFolder.filePath(u"NewServer"_s);
    // The folder exists but is empty, so the program found in it later has been put there by
    // CreateNewServer.
    QDir().mkpath(folder);

    const int added = Editor().CreateNewServer(folder);

    ASSERT_EQ(added, 0);
    EXPECT_EQ(readBytes(QDir(folder).filePath(u"CondorDedicated.exe"_s)), "program");
    EXPECT_TRUE(Editor().ServerHasProgram(0));
    // There is no host.ini in the new folder to take a name from, so the default name stands.
    EXPECT_EQ(Editor().Config().DedicatedServers[0].ServerName, u"Default Server Name"_s);
    // The target folder has to exist beforehand: for a missing one the result is -1.
    EXPECT_EQ(Editor().CreateNewServer(fFolder.filePath(u"missing"_s)), -1);
}

// --- deleting servers ---

TEST_F(SettingsEditorTest, ARunningServerIsNotDeleted)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    // Any status above 0 is a running server; the editor goes by the status stored in the
    // settings, as no real process exists here.
    Configure(folder, 3);

    const TServerDeletion deletion = Delete(0);

    EXPECT_FALSE(deletion.Removed);
    EXPECT_EQ(deletion.Message, u"This server is running! Close it before you delete it from Pendrel."_s);
    EXPECT_EQ(Editor().ServerCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(u"host.ini"_s)));
    // The refusal comes before the first question, so the operator is not asked about files that
    // would stay anyway.
    EXPECT_TRUE(fQuestions.Asked().empty());
}

TEST_F(SettingsEditorTest, DeletingRemovesOnlyTheServerFilesInsideTheServerFolder)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    const QString neighbour = MakeServerFolder(u"Valley"_s, 56301);
    QDir(folder).mkpath(u"RaceResults"_s);
    writeBytes(QDir(folder).filePath(u"Pendrel.list"_s), "list");
    // The upper case ending shows that lists are recognised whatever the case of their letters.
    writeBytes(QDir(folder).filePath(u"Evening.SFL"_s), "list");
    // The operator's own file. It must survive, and it is the reason why the folder itself stays.
    writeBytes(QDir(folder).filePath(u"notes.txt"_s), "mine");
    writeBytes(QDir(folder).filePath(u"RaceResults/race1.csv"_s), "result");
    writeBytes(QDir(folder).filePath(u"RaceResults/race1.fpl"_s), "plan");
    writeBytes(QDir(neighbour).filePath(u"other.sfl"_s), "list");
    // A link inside the folder to a file of somebody else: the link goes, the file stays.
    QFile::link(QDir(neighbour).filePath(u"other.sfl"_s), QDir(folder).filePath(u"linked.sfl"_s));
    Configure(folder);
    Configure(neighbour);
    // Two answers for two questions: the first yes is for the server files, the second for the
    // race results.
    fQuestions.AnswerNext(true);
    fQuestions.AnswerNext(true);

    const TServerDeletion deletion = Delete(0);

    EXPECT_TRUE(deletion.Removed);
    ASSERT_EQ(fQuestions.Asked().size(), 2u);
    EXPECT_EQ(fQuestions.Asked()[0].Text, u"Do you want to delete the server files and directory too?"_s);
    EXPECT_EQ(fQuestions.Asked()[1].Text, u"Do you want to delete the RaceResults files from this server too?"_s);
    // The report names files with the separators of the platform, so the expected paths are
    // converted in the same way.
    auto native = [&](const QString& name) { return QDir::toNativeSeparators(QDir(folder).filePath(name)); };
    QStringList removed = deletion.Files.Removed;
    // Both lists are sorted because the order of deletion is not part of the rule, only which
    // files went.
    removed.sort();
    // RaceResults is listed along with the two files in it, as it was empty after they went. The
    // server folder is absent from the list because notes.txt still lies in it.
    QStringList expected{native(u"CondorDedicated.exe"_s), native(u"Evening.SFL"_s), native(u"host.ini"_s),
                         native(u"linked.sfl"_s),         native(u"Pendrel.list"_s), native(u"RaceResults"_s),
                         native(u"RaceResults/race1.csv"_s), native(u"RaceResults/race1.fpl"_s)};
    expected.sort();
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(deletion.Files.UserFilesLeft);
    EXPECT_EQ(deletion.Message, u"The dedicated server files are deleted. But there are still some user files in "
                                u"this directory therefore the directory is not removed and still in place!"_s);
    EXPECT_EQ(readBytes(QDir(folder).filePath(u"notes.txt"_s)), "mine");
    EXPECT_EQ(readBytes(QDir(neighbour).filePath(u"other.sfl"_s)), "list");
    EXPECT_TRUE(QFileInfo::exists(QDir(neighbour).filePath(u"host.ini"_s)));
    EXPECT_TRUE(QFileInfo::exists(QDir(fCondor).filePath(u"CondorDedicated.exe"_s)));
    ASSERT_EQ(Editor().ServerCount(), 1);
    // With Ridge removed from the settings, Valley has moved up from index 1 to 0.
    EXPECT_EQ(Editor().Config().DedicatedServers[0].Path, neighbour);
}

TEST_F(SettingsEditorTest, KeepingTheRaceResultsKeepsTheirFolderAndNoAnswerKeepsEverything)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    QDir(folder).mkpath(u"RaceResults"_s);
    writeBytes(QDir(folder).filePath(u"RaceResults/race1.csv"_s), "result");
    Configure(folder);
    Configure(MakeServerFolder(u"Valley"_s, 56301));
    // Yes to the server files, then no to the race results.
    fQuestions.AnswerNext(true);
    fQuestions.AnswerNext(false);

    const TServerDeletion kept = Delete(0);
    EXPECT_EQ(readBytes(QDir(folder).filePath(u"RaceResults/race1.csv"_s)), "result");
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(u"host.ini"_s)));
    // The kept results count as files of the user, so the server folder stays too.
    EXPECT_TRUE(kept.Files.UserFilesLeft);

    // One answer is enough here: no to the server files means that the race results are not asked
    // about.
    fQuestions.AnswerNext(false);
    // Copied before the deletion, because afterwards the list is empty and has no element 0.
    const QString valley = Editor().Config().DedicatedServers[0].Path;
    const TServerDeletion untouched = Delete(0);
    // No concerns the files only. The server still leaves the settings, but nothing on disk is
    // touched.
    EXPECT_TRUE(untouched.Removed);
    EXPECT_TRUE(untouched.Files.Removed.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(valley).filePath(u"host.ini"_s)));
    EXPECT_EQ(Editor().ServerCount(), 0);
}

TEST_F(SettingsEditorTest, AServerFolderWithNothingElseIsRemovedWhole)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    QDir(folder).mkpath(u"RaceResults"_s);
    Configure(folder);
    // A single answer, since an empty RaceResults folder holds nothing to ask about; the count of
    // questions at the end confirms it.
    fQuestions.AnswerNext(true);

    const TServerDeletion deletion = Delete(0);

    EXPECT_FALSE(deletion.Files.UserFilesLeft);
    EXPECT_TRUE(deletion.Message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(deletion.Files.Removed.contains(QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath())) ||
                deletion.Files.Removed.contains(QDir::toNativeSeparators(folder)));
    EXPECT_EQ(fQuestions.Asked().size(), 1u);
}

TEST_F(SettingsEditorTest, TheInstallationFolderIsNeverOfferedForDeletion)
{
    // The slash at the end makes the path differ as text from the installation folder, which still
    // has to be recognised as the same folder.
    Configure(fCondor + u"/"_s);

    const TServerDeletion deletion = Delete(0);

    // The server entry goes from the settings without a question, while program and host.ini of
    // the installation stay.
    EXPECT_TRUE(deletion.Removed);
    EXPECT_TRUE(fQuestions.Asked().empty());
    EXPECT_TRUE(QFileInfo::exists(QDir(fCondor).filePath(u"CondorDedicated.exe"_s)));
    EXPECT_TRUE(QFileInfo::exists(QDir(fCondor).filePath(u"host.ini"_s)));
}

TEST_F(SettingsEditorTest, AnAnswerAfterTheDialogClosedChangesNothing)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    Configure(folder);
    bool done = false;
    // Called directly rather than through Delete, because no answer is queued and the question has
    // to stay open.
    Editor().DeleteServer(0, [&](const TServerDeletion&) { done = true; });
    ASSERT_EQ(fQuestions.WaitingCount(), 1u);
    // Stands for closing the dialog while the question is still on the screen.
    fEditor.reset();

    // A yes that arrives now finds no editor: it must neither delete files nor run the callback,
    // which would report to a dialog that is gone.
    fQuestions.AnswerWaiting(true);

    EXPECT_FALSE(done);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(u"host.ini"_s)));
}

// --- ports, lists, enabling ---

TEST_F(SettingsEditorTest, PortsAreAddedOnceAndOnlyFreeOnesDeleted)
{
    // The pool starts with the port of this configured server, before any port is added by hand.
    Configure(MakeServerFolder(u"Ridge"_s, 56300));
    EXPECT_TRUE(Editor().AddPort(28800));
    EXPECT_FALSE(Editor().AddPort(28800));
    EXPECT_FALSE(Editor().AddPort(0));
    // One port from the server and one added by hand; the duplicate and the 0 were refused and
    // left nothing behind.
    ASSERT_EQ(Editor().Ports().Ports().size(), 2u);
    // Both indexes are looked up before anything is deleted. The second stays right because
    // deleting the server's port is refused and moves nothing.
    const int serverPort = Editor().Ports().FindPort(56300);
    const int userPort = Editor().Ports().FindPort(28800);

    EXPECT_FALSE(Editor().CanDeletePort(serverPort));
    // The -1 stands for nothing selected in the other lists, so only the port decides here.
    EXPECT_TRUE(Editor().Enabling(-1, userPort, -1).DeletePort);
    // DeletePort checks for itself whether the port is in use and does nothing then, so the rule
    // does not hang on a disabled button.
    Editor().DeletePort(serverPort);
    EXPECT_TRUE(Editor().Ports().IsPortAlreadyInList(56300));
    Editor().DeletePort(userPort);
    EXPECT_FALSE(Editor().Ports().IsPortAlreadyInList(28800));
}

TEST_F(SettingsEditorTest, ABadWordInOtherLetterCaseIsRefused)
{
    EXPECT_EQ(Editor().AddBadWord(u"Idiot"_s), TBadWordAdding::Added);
    // The comparison ignores case, and the spelling entered first is the one that stays in the
    // list.
    EXPECT_EQ(Editor().AddBadWord(u"IDIOT"_s), TBadWordAdding::AlreadyListed);
    EXPECT_EQ(Editor().AddBadWord(QString()), TBadWordAdding::Empty);
    // The first entry comes from the default settings; new words are put behind it.
    EXPECT_EQ(Editor().Config().BadWords.BadWords, (QStringList{u"fuck"_s, u"Idiot"_s}));
}

TEST_F(SettingsEditorTest, ANewServerlistIsAnEmptyPhpFileThatPublishesNothing)
{
    const int added = Editor().AddServerlist();
    // Refers into the list of serverlists, so it is read before DeleteServerlist changes that list
    // and not again afterwards.
    const TAlternateServerListRecord& serverlist =
        Editor().Config().AlternateServerlist.Serverlists[static_cast<std::size_t>(added)];
    EXPECT_EQ(serverlist, TAlternateServerListRecord{});
    Editor().DeleteServerlist(0);
    EXPECT_EQ(Editor().Config().AlternateServerlist.Serverlists.size(), 1u);
}

// One state of a server and what the dialog must make of it: whether its settings can be edited
// and which note explains it if not.
struct ServerStateCase
{
    const char* Name;
    int Status;
    // Whether the server program lies in the server folder.
    bool Program;
    bool Editable;
    // Empty when the settings are editable, otherwise the exact text shown to the operator.
    const char* Note;
};

class ServerSettingsEnablingTest : public SettingsEditorTest, public ::testing::WithParamInterface<ServerStateCase>
{
};

TEST_P(ServerSettingsEnablingTest, ServerSettingsAreEditableOnlyOnAClosedServerWithItsProgram)
{
    const ServerStateCase& row = GetParam();
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    // MakeServerFolder always puts a program into the folder, so the case without one has to take
    // it away again.
    if (!row.Program) {
        QFile::remove(QDir(folder).filePath(u"CondorDedicated.exe"_s));
    }
    Configure(folder, row.Status);

    const TSettingsEnabling on = Editor().Enabling(0, -1, -1);

    EXPECT_EQ(on.ServerSettings, row.Editable);
    EXPECT_EQ(on.ServerSettingsNote, QString::fromUtf8(row.Note));
    // Deleting stays on in all three cases, even for the running server: there DeleteServer itself
    // refuses and gives the reason.
    EXPECT_TRUE(on.DeleteServer);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsEditor, ServerSettingsEnablingTest,
    ::testing::Values(ServerStateCase{"Closed", 0, true, true, ""},
                      ServerStateCase{"Running", 2, true, false,
                                      "Server is running! You can change these values only when server is closed."},
                      ServerStateCase{"NoProgram", 0, false, false,
                                      "Serverpath is wrong! Please configure the right path before."}),
    [](const ::testing::TestParamInfo<ServerStateCase>& row) { return std::string(row.param.Name); });

TEST_F(SettingsEditorTest, SwitchesEnableTheControlsThatDependOnThem)
{
    // A reference to the editor's own copy. Enabling works out its result anew at each call, so a
    // changed value shows up without any notification.
    TConfiguration& config = Editor().Config();
    config.Logfile.UseLogfiles = false;
    config.Logfile.SendOption = static_cast<std::uint8_t>(LogSendOption::MailAndFtp);
    // With log files switched off the mail settings are off too, although the send option asks for
    // mail and FTP.
    EXPECT_FALSE(Editor().Enabling(-1, -1, -1).MailSettings);
    config.Logfile.UseLogfiles = true;
    EXPECT_TRUE(Editor().Enabling(-1, -1, -1).MailSettings);
    EXPECT_TRUE(Editor().Enabling(-1, -1, -1).FtpSettings);
    config.Logfile.SendOption = static_cast<std::uint8_t>(LogSendOption::Ftp);
    // Log files are still on here; it is the send option without mail that turns the mail settings
    // off.
    EXPECT_FALSE(Editor().Enabling(-1, -1, -1).MailSettings);
    // The location chooses between the two groups of controls: FTP turns MagicFtp on and
    // MagicLocalPath off.
    config.MagicFile.Location = static_cast<int>(MagicFileLocation::Ftp);
    EXPECT_TRUE(Editor().Enabling(-1, -1, -1).MagicFtp);
    EXPECT_FALSE(Editor().Enabling(-1, -1, -1).MagicLocalPath);
    EXPECT_TRUE(Editor().Enabling(-1, -1, -1).CreateNewServer);
}

// --- saving ---

TEST_F(SettingsEditorTest, LeavingWithoutSavingChangesNothingOnDisk)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    Configure(folder);
    // Writes the file once, so that the comparison at the end has real content to compare with.
    ASSERT_TRUE(fSettings->Save());
    const QByteArray settingsBefore = readBytes(SettingsFile());
    const QByteArray hostBefore = readBytes(QDir(folder).filePath(u"host.ini"_s));
    // A full copy by value, which shows that the edits below stay in the editor and do not reach
    // the caller's settings.
    const TConfiguration callerBefore = fSettings->Configuration;

    Editor().Config().DedicatedServers[0].Port = 56999;
    // Inverted rather than set to a fixed value, so it is a real change whatever the default is.
    Editor().Config().UseUTC = !Editor().Config().UseUTC;
    Editor().AddPort(28800);
    Editor().AddBadWord(u"Idiot"_s);
    // Takes the settings folder simply because it exists; a missing folder would give -1 and
    // change nothing.
    Editor().CreateNewServer(fFolder.filePath(u"settings"_s));
    // The dialog is left without a call of Save.
    fEditor.reset();

    EXPECT_EQ(readBytes(SettingsFile()), settingsBefore);
    EXPECT_EQ(readBytes(QDir(folder).filePath(u"host.ini"_s)), hostBefore);
    EXPECT_EQ(fSettings->Configuration, callerBefore);
}

TEST_F(SettingsEditorTest, SavingWritesTheSettingsTheOpenPortsAndEachServersHostIni)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    const QString running = MakeServerFolder(u"Valley"_s, 56301);
    Configure(folder);
    Configure(running, 2);
    // Kept to show that the host.ini of a running server is left alone, although its port is
    // changed in the editor below.
    const QByteArray runningHost = readBytes(QDir(running).filePath(u"host.ini"_s));
    Editor().Config().DedicatedServers[0].Port = 56310;
    Editor().Config().DedicatedServers[0].Password = TSecret(u"ridge-pass"_s);
    Editor().Config().DedicatedServers[1].Port = 56311;
    // Set to an older number so that the 2 expected below can only come from saving.
    Editor().Config().Version = 1;
    Editor().AddPort(28800);

    QString error;
    ASSERT_TRUE(Editor().Save(&error)) << error.toStdString();

    // A new object reads everything back from disk, so the checks do not see values that are only
    // in memory.
    TPendrelConfigFile saved(SettingsDirectory(), true);
    EXPECT_EQ(saved.Configuration.Version, 2);
    EXPECT_EQ(saved.Configuration.DedicatedServers[0].Port, 56310);
    // Only the port added by hand is stored here. The servers' own ports are in the pool as well,
    // but they are saved with their servers.
    EXPECT_EQ(saved.Configuration.OpenPorts, QStringList{u"28800"_s});
    const THostIniFile host = TCDSConfigFile(folder).Configuration;
    // Ridge is closed, so its new port has reached the host.ini: 56300 became 56310. Valley has
    // status 2 and its file must be the same byte for byte.
    EXPECT_EQ(host.Port, 56310);
    EXPECT_EQ(host.Password.Reveal(), u"ridge-pass"_s);
    EXPECT_EQ(readBytes(QDir(running).filePath(u"host.ini"_s)), runningHost);
}

TEST_F(SettingsEditorTest, ASettingsFileThatCannotBeWrittenWritesNoHostIni)
{
    const QString folder = MakeServerFolder(u"Ridge"_s, 56300);
    Configure(folder);
    const QByteArray hostBefore = readBytes(QDir(folder).filePath(u"host.ini"_s));
    // A pending change for a closed server: if the host.ini were written after all, its bytes
    // would differ.
    Editor().Config().DedicatedServers[0].Port = 56310;
    // A plain file takes the place of the settings folder, so nothing can be created below that
    // path. Unlike a write protection this works whatever rights the test runs with.
    QDir(SettingsDirectory()).removeRecursively();
    writeBytes(fFolder.filePath(u"settings"_s), "a file where the folder was");

    QString error;
    // The settings are written first, and their failure ends the saving before any server file is
    // touched. Otherwise a server would run with values that Pendrel does not know.
    EXPECT_FALSE(Editor().Save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(QDir(folder).filePath(u"host.ini"_s)), hostBefore);
}

TEST_F(SettingsEditorTest, AHostIniThatCannotBeWrittenIsReportedAndTheOthersAreWritten)
{
    const QString broken = MakeServerFolder(u"Ridge"_s, 56300);
    const QString fine = MakeServerFolder(u"Valley"_s, 56301);
    Configure(broken);
    Configure(fine);
    // A folder with the name of the file makes writing it impossible. It is swapped only after
    // Configure has read the port from the real file.
    QFile::remove(QDir(broken).filePath(u"host.ini"_s));
    QDir(broken).mkpath(u"host.ini"_s);
    Editor().Config().DedicatedServers[1].Port = 56311;

    QString error;
    // Still counts as saved, because the settings themselves were written; the failed host.ini is
    // reported separately in HostIniErrors.
    ASSERT_TRUE(Editor().Save(&error)) << error.toStdString();

    ASSERT_EQ(Editor().HostIniErrors().size(), 1);
    // The message starts with the path, so the operator can tell which server it is about.
    EXPECT_TRUE(Editor().HostIniErrors()[0].startsWith(QDir::toNativeSeparators(QDir(broken).filePath(u"host.ini"_s))))
        << Editor().HostIniErrors()[0].toStdString();
    // The broken server is first in the list, so the new port 56311 shows that the saving went on
    // after the failure.
    EXPECT_EQ(TCDSConfigFile(fine).Configuration.Port, 56311);
}

} // namespace
