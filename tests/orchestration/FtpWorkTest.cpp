// Flight plans and the magic file fetched from a real FTP server on 127.0.0.1 whose login folder is not its
// top folder: a flight plan with its settings, a list with its flight plans, remote paths from the top
// folder, remote names that try to leave the download folder, links planted in the download folder, a
// server that refuses the login or vanishes in the middle of a transfer, and the magic file taken from its
// folder.

#include "LocalServer.h"
#include "NamedCase.h"
#include "orchestration/FlightPlanFetcher.h"
#include "orchestration/MagicFileFTP.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Creates missing parent folders, so tests can name deep paths directly. A failed ASSERT leaves
// only this function, not the test that called it, and needs the return type void.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file and an empty one both give an empty result. Comparing with non-empty content
// therefore also proves that the file exists.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    // The iterator promises no order, so the names are sorted before they are compared. Sorting is
    // by character code: "Monday", "Tuesday", "_CON", "week", since the underscore lies between
    // capital and small letters.
    files.sort();
    return files;
}

// Each test has its own server, data folder and fetcher. Files are placed with Served() or
// ServedBelowLogin(), fetched through the server, and then looked for below fData.
class FtpWorkTest : public ::testing::Test
{
protected:
    // The default password is the one the server accepts; a test passes another to have the login
    // refused.
    TFtpAccess Access(const QString& password = u"secret"_s) const
    {
        return {fServer->Address(), u"pilot"_s, TSecret(password), true};
    }
    // A path from the server's top folder "/", and one from the login folder below it.
    QString Served(const QString& path) const { return QDir(fServer->Folder()).filePath(path); }
    QString ServedBelowLogin(const QString& path) const { return QDir(fServer->LoginFolder()).filePath(path); }
    // The fetcher is expected to keep one folder for each server, named after address and port.
    // The port is known only once the server runs, so the expected name is built here.
    QString ServerFolderName() const { return u"127.0.0.1-%1"_s.arg(fServer->Port()); }
    // The folder may not exist before the first fetch; this only puts its path together.
    QString ServerFolder() const { return QDir(fFetcher.DownloadFolder()).filePath(ServerFolderName()); }

    // Plants links of these names in the server's download folder, all pointing at one file outside it.
    QString PlantLinksToAnOutsideFile(const QTemporaryDir& outside, std::initializer_list<QString> names)
    {
        // The outside folder belongs to the caller, who has to keep it alive as long as the links
        // are used.
        const QString target = QDir(outside.path()).filePath(u"precious.txt"_s);
        WriteFile(target, "precious");
        // No fetch has run yet, so the folder has to be made before links can be put into it.
        EXPECT_TRUE(QDir().mkpath(ServerFolder()));
        for (const QString& name : names) {
            EXPECT_TRUE(QFile::link(target, QDir(ServerFolder()).filePath(name)));
        }
        // The caller reads this file after the fetch: content other than "precious" would mean
        // that a download was written through a link.
        return target;
    }

    // Fetches on the worker and waits for the hand-over.
    TFlightPlanFetcher::TResult Fetch(const QString& remotePath, const TFtpAccess& access)
    {
        // The callback writes to these locals by reference, so the function waits for it before it
        // returns the result.
        bool done = false;
        TFlightPlanFetcher::TResult result;
        fFetcher.Fetch(remotePath, access, [&](const TFlightPlanFetcher::TResult& r) {
            result = r;
            done = true;
        });
        // Asked before any events are processed. The hand-over comes through this thread's event
        // loop, so the fetcher has to count as busy here, however quickly the worker finished.
        EXPECT_TRUE(fFetcher.Busy());
        EXPECT_TRUE(ProcessEventsUntil(done));
        return result;
    }

    // Optional so that a test can take the server away with reset(); afterwards fServer may no
    // longer be dereferenced, which rules out Access() and Options(). Being declared first, it is
    // destroyed last, after the fetcher and the data folder.
    std::optional<TLocalServer> fServer{std::in_place, u"ftp_server.py"_s};
    QTemporaryDir fData;
    // Takes its path from fData, so it has to be declared after it.
    TFlightPlanFetcher fFetcher{fData.path()};
};

// Only the .fpl is asked for; the .pnd of the same base name comes along by itself. The remote
// folders tasks/club are not rebuilt locally: both files lie directly in the server's folder.
TEST_F(FtpWorkTest, AFlightPlanComesWithItsSettingsFromTwoFolderLevelsDown)
{
    WriteFile(Served(u"tasks/club/Race.fpl"_s), "[Task]\r\nTurnpoints=2\r\n");
    WriteFile(Served(u"tasks/club/Race.pnd"_s), "[Settings]\r\n");
    const auto result = Fetch(u"tasks/club/Race.fpl"_s, Access());
    const QString folder = QDir(fFetcher.DownloadFolder()).filePath(ServerFolderName());
    EXPECT_EQ(result.LocalFile, QDir(folder).filePath(u"Race.fpl"_s));
    EXPECT_EQ(ReadFile(result.LocalFile), "[Task]\r\nTurnpoints=2\r\n");
    EXPECT_EQ(ReadFile(QDir(folder).filePath(u"Race.pnd"_s)), "[Settings]\r\n");
    // One message for each file, the flight plan before its settings.
    EXPECT_EQ(
        result.Messages,
        (QStringList{u"Downloaded file \"Race.fpl\" from FTP server \"%1\"."_s.arg(fServer->Address()),
                     u"Downloaded file \"Race.pnd\" from FTP server \"%1\"."_s.arg(fServer->Address())}));
}

struct RootPathCase
{
    // Becomes part of the test's name, so it should consist of letters and digits only.
    std::string Name;
    QString RemotePath;
    // Where the file lies below the top folder, without a leading slash. It differs from
    // RemotePath in the cases where the request spells the same place in another way.
    QString ServedAt;
};

class RemotePathFromTheTopTest : public FtpWorkTest, public ::testing::WithParamInterface<RootPathCase>
{
};

// The login folder holds a file of the same path: a path taken from there fetches the wrong flight plan.
TEST_P(RemotePathFromTheTopTest, CountsFromTheTopFolderNotFromTheLoginFolder)
{
    // Four files with different contents, so the content fetched tells which folder it was taken
    // from.
    WriteFile(Served(GetParam().ServedAt), "top");
    // chopped(3) removes "fpl" and leaves the dot: "Race.fpl" becomes "Race." and then "Race.pnd".
    WriteFile(Served(GetParam().ServedAt.chopped(3) + u"pnd"_s), "top settings");
    WriteFile(ServedBelowLogin(GetParam().ServedAt), "login");
    WriteFile(ServedBelowLogin(GetParam().ServedAt.chopped(3) + u"pnd"_s), "login settings");
    const auto result = Fetch(GetParam().RemotePath, Access());
    EXPECT_EQ(ReadFile(result.LocalFile), "top") << result.Messages.join(u'|').toStdString();
    EXPECT_EQ(ReadFile(result.LocalFile.chopped(3) + u"pnd"_s), "top settings");
}

// A leading slash makes no difference, doubled slashes count as one, and a bare file name means
// the top folder itself.
INSTANTIATE_TEST_SUITE_P(
    FtpWork, RemotePathFromTheTopTest,
    ::testing::Values(RootPathCase{"TwoLevels", u"tasks/club/Race.fpl"_s, u"tasks/club/Race.fpl"_s},
                      RootPathCase{"LeadingSlash", u"/tasks/club/Race.fpl"_s, u"tasks/club/Race.fpl"_s},
                      RootPathCase{"DoubledSlashes", u"tasks//club/Race.fpl"_s, u"tasks/club/Race.fpl"_s},
                      RootPathCase{"NoFolder", u"Race.fpl"_s, u"Race.fpl"_s}),
    CaseName<RootPathCase>);

TEST_F(FtpWorkTest, AListAndItsFlightPlansComeFromItsFolderBelowTheTop)
{
    WriteFile(Served(u"lists/week.sfl"_s), "Monday.fpl\r\n");
    WriteFile(Served(u"lists/Monday.fpl"_s), "top");
    // This list names one flight plan more. If it were fetched by mistake, the local list would
    // have two lines instead of one.
    WriteFile(ServedBelowLogin(u"lists/week.sfl"_s), "Monday.fpl\r\nTuesday.fpl\r\n");
    WriteFile(ServedBelowLogin(u"lists/Monday.fpl"_s), "login");
    WriteFile(ServedBelowLogin(u"lists/Tuesday.fpl"_s), "login");
    const auto result = Fetch(u"lists/week.sfl"_s, Access());
    const QString folder = QDir(fFetcher.DownloadFolder()).filePath(ServerFolderName());
    // The fetched list is rewritten: each line becomes the full path of the local copy, so the
    // remote name "Monday.fpl" no longer stands there alone.
    EXPECT_EQ(QString::fromLatin1(ReadFile(result.LocalFile)),
              QDir(folder).filePath(u"Monday.fpl"_s) + u"\r\n"_s);
    EXPECT_EQ(ReadFile(QDir(folder).filePath(u"Monday.fpl"_s)), "top");
}

// The extension is recognised in capitals too. The .pnd that the server does not have is left out
// silently, so the only message is the one about the flight plan.
TEST_F(FtpWorkTest, AFlightPlanWithoutSettingsIsFetchedWithoutComplaint)
{
    WriteFile(Served(u"Race.FPL"_s), "plan");
    const auto result = Fetch(u"/Race.FPL"_s, Access());
    EXPECT_EQ(ReadFile(result.LocalFile), "plan");
    EXPECT_EQ(result.Messages.size(), 1);
}

TEST_F(FtpWorkTest, AListBringsEveryFlightPlanItNamesAndNamesTheLocalCopies)
{
    // The lines cover a Windows path, a foreign folder, an empty line, a missing file, a path with
    // parent folders and a device name. Only the last part of a line is used, looked up in the
    // list's own folder: "elsewhere/Tuesday.fpl" is fetched from lists/Tuesday.fpl.
    WriteFile(Served(u"lists/week.sfl"_s),
              "C:\\Condor\\FlightPlans\\Monday.fpl\r\nelsewhere/Tuesday.fpl\r\n\r\nMissing.fpl\r\n"
              "..\\..\\Escape.fpl\r\nCON.fpl\r\n");
    // Where a backslash does not separate folders, the third name creates one file whose name
    // contains the backslashes. A request for plain Escape.fpl therefore does not find it.
    for (const QString& name : {u"Monday.fpl"_s, u"Tuesday.fpl"_s, u"..\\..\\Escape.fpl"_s, u"CON.fpl"_s}) {
        WriteFile(Served(u"lists/"_s + name), name.toUtf8());
    }
    const auto result = Fetch(u"lists/week.sfl"_s, Access());
    const QString folder = QDir(fFetcher.DownloadFolder()).filePath(ServerFolderName());
    ASSERT_EQ(result.LocalFile, QDir(folder).filePath(u"week.sfl"_s));
    const QStringList lines =
        QString::fromLatin1(ReadFile(result.LocalFile)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The local list keeps the order of the remote one and names only files that arrived. CON.fpl
    // is stored as _CON.fpl, and the list has to use that changed name as well.
    EXPECT_EQ(lines,
              (QStringList{QDir(folder).filePath(u"Monday.fpl"_s), QDir(folder).filePath(u"Tuesday.fpl"_s),
                           QDir(folder).filePath(u"_CON.fpl"_s)}));
    EXPECT_EQ(result.Messages.filter(u"Downloading file \"Missing.fpl\" did not work! Reason: "_s).size(), 1);
    // The escaping name is asked for by its last part only, which the server does not have.
    EXPECT_EQ(FilesBelow(fData.path()),
              (QStringList{
                  u"Automatical downloaded FTP Content for Pendrel/%1/Monday.fpl"_s.arg(ServerFolderName()),
                  u"Automatical downloaded FTP Content for Pendrel/%1/Tuesday.fpl"_s.arg(ServerFolderName()),
                  u"Automatical downloaded FTP Content for Pendrel/%1/_CON.fpl"_s.arg(ServerFolderName()),
                  u"Automatical downloaded FTP Content for Pendrel/%1/week.sfl"_s.arg(ServerFolderName())}));
}

struct EscapeCase
{
    std::string Name;
    QString RemotePath;
    // Only the beginning of the expected message, because some messages end with a reason that
    // depends on the server.
    QString Message;
};

class RemotePathEscapeTest : public FtpWorkTest, public ::testing::WithParamInterface<EscapeCase>
{
};

TEST_P(RemotePathEscapeTest, NeverWritesOutsideTheDownloadFolder)
{
    // The file does exist in the top folder, where a path with its ".." parts simply dropped would
    // find it. An empty result therefore shows that the path was turned down and not that the file
    // was missing.
    WriteFile(Served(u"x.fpl"_s), "x");
    const auto result = Fetch(GetParam().RemotePath, Access());
    EXPECT_TRUE(result.LocalFile.isEmpty());
    ASSERT_EQ(result.Messages.size(), 1);
    EXPECT_TRUE(result.Messages[0].startsWith(GetParam().Message)) << result.Messages[0].toStdString();
    // Looks through the whole data folder, so a partial or misplaced file would be noticed too.
    EXPECT_TRUE(FilesBelow(fData.path()).isEmpty()) << FilesBelow(fData.path()).join(u' ').toStdString();
}

// With forward slashes the change of folder already fails, and the message shows the path counted
// from the top. Backslashes do not separate folders in a remote path: the whole text is asked for
// as one file name, which the server does not have.
INSTANTIATE_TEST_SUITE_P(
    FtpWork, RemotePathEscapeTest,
    ::testing::Values(EscapeCase{"ParentFolders", u"../../x.fpl"_s,
                                 u"Changing ftp directory \"/../..\" did not work!"_s},
                      EscapeCase{"AbsoluteOutside", u"/etc/../../x.fpl"_s,
                                 u"Changing ftp directory \"/etc/../..\" did not work!"_s},
                      EscapeCase{"BackslashParents", u"..\\..\\x.fpl"_s,
                                 u"Downloading file \"..\\..\\x.fpl\" did not work! Reason: "_s}),
    CaseName<EscapeCase>);

struct NameCase
{
    std::string Name;
    QString Remote;
    // The name to use locally; empty if nothing usable is left of the remote one.
    QString Local;
};

// SafeLocalName is called without a fetcher object, so these cases need no server and skip the FTP
// fixture.
class SafeLocalNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SafeLocalNameTest, KeepsOnlyAPlainNameInsideTheFolder)
{
    EXPECT_EQ(TFlightPlanFetcher::SafeLocalName(GetParam().Remote), GetParam().Local);
}

// Everything up to the last slash, backslash or drive colon is cut off. Windows device names get
// an underscore in front, whatever their letter case or extension: "com1.fpl" becomes "_com1.fpl".
// Superscript one to three count as port digits there, superscript four does not, and COM12 is an
// ordinary name. Trailing dots and blanks go, and each wildcard or control character becomes a
// hyphen: "a*b?.fpl" gives "a-b-.fpl".
INSTANTIATE_TEST_SUITE_P(FtpWork, SafeLocalNameTest,
                         ::testing::Values(NameCase{"Plain", u"Race.fpl"_s, u"Race.fpl"_s},
                                           NameCase{"ParentFolders", u"../../Race.fpl"_s, u"Race.fpl"_s},
                                           NameCase{"BackslashFolders", u"..\\..\\Race.fpl"_s, u"Race.fpl"_s},
                                           NameCase{"Absolute", u"/etc/passwd"_s, u"passwd"_s},
                                           NameCase{"DriveLetter", u"C:Race.fpl"_s, u"Race.fpl"_s},
                                           NameCase{"DriveAndFolder", u"D:\\x\\Race.fpl"_s, u"Race.fpl"_s},
                                           NameCase{"Device", u"NUL"_s, u"_NUL"_s},
                                           NameCase{"DeviceWithExtension", u"com1.fpl"_s, u"_com1.fpl"_s},
                                           NameCase{"PortWithSuperscriptOne", u"COM\u00B9"_s,
                                                    u"_COM\u00B9"_s},
                                           NameCase{"PortWithSuperscriptTwoAndExtension",
                                                    u"com\u00B2.fpl"_s, u"_com\u00B2.fpl"_s},
                                           NameCase{"PrinterWithSuperscriptThree", u"LPT\u00B3.sfl"_s,
                                                    u"_LPT\u00B3.sfl"_s},
                                           NameCase{"SuperscriptFourIsNoPort", u"COM\u2074.fpl"_s,
                                                    u"COM\u2074.fpl"_s},
                                           NameCase{"LongerNameIsNoPort", u"COM12.fpl"_s, u"COM12.fpl"_s},
                                           NameCase{"DotsOnly", u".."_s, QString()},
                                           NameCase{"TrailingDotsAndBlanks", u"Race.fpl. . "_s,
                                                    u"Race.fpl"_s},
                                           NameCase{"Wildcards", u"a*b?.fpl"_s, u"a-b-.fpl"_s},
                                           NameCase{"ControlCharacters", u"a\nb.fpl"_s, u"a-b.fpl"_s}),
                         CaseName<NameCase>);

// Links planted in the download folder by someone else: the download replaces them and never writes where
// they point.
TEST_F(FtpWorkTest, AFlightPlanReplacesALinkOfItsNameAndLeavesItsTargetAlone)
{
    QTemporaryDir outside;
    // Both names are planted because one request writes two files, the flight plan and its
    // settings.
    const QString target = PlantLinksToAnOutsideFile(outside, {u"Link.fpl"_s, u"Link.pnd"_s});
    const QString folder = ServerFolder();
    WriteFile(Served(u"Link.fpl"_s), "plan");
    WriteFile(Served(u"Link.pnd"_s), "settings");

    const auto result = Fetch(u"Link.fpl"_s, Access());

    EXPECT_EQ(ReadFile(target), "precious");
    ASSERT_EQ(result.LocalFile, QDir(folder).filePath(u"Link.fpl"_s)) << result.Messages.join(u'|').toStdString();
    // Opening a link reads its target, so the contents alone would not show what kind of file is
    // there. This makes sure that both names are now files of their own.
    for (const QString& name : {u"Link.fpl"_s, u"Link.pnd"_s}) {
        EXPECT_FALSE(QFileInfo(QDir(folder).filePath(name)).isSymLink()) << name.toStdString();
    }
    EXPECT_EQ(ReadFile(result.LocalFile), "plan");
    EXPECT_EQ(ReadFile(QDir(folder).filePath(u"Link.pnd"_s)), "settings");
}

TEST_F(FtpWorkTest, AListReplacesLinksOfItsOwnNameOfItsCopyAndOfItsFlightPlans)
{
    QTemporaryDir outside;
    // Three places are written for a list: the list itself, the .tmp copy used while it is
    // rewritten, and each flight plan. A link at any of them could lead the download outside.
    const QString target = PlantLinksToAnOutsideFile(outside, {u"week.sfl"_s, u"week.sfl.tmp"_s, u"Monday.fpl"_s});
    const QString folder = ServerFolder();
    WriteFile(Served(u"week.sfl"_s), "Monday.fpl\r\n");
    WriteFile(Served(u"Monday.fpl"_s), "plan");

    const auto result = Fetch(u"week.sfl"_s, Access());

    EXPECT_EQ(ReadFile(target), "precious");
    EXPECT_EQ(ReadFile(QDir(folder).filePath(u"Monday.fpl"_s)), "plan");
    EXPECT_EQ(QString::fromLatin1(ReadFile(result.LocalFile)),
              QDir(folder).filePath(u"Monday.fpl"_s) + u"\r\n"_s);
    // The temporary copy has to be gone afterwards. exists() follows links, and the target still
    // exists, so a planted link left in place would be noticed as well.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(u"week.sfl.tmp"_s)));
}

TEST_F(FtpWorkTest, AServersFolderThatIsALinkIsReplacedByAFolder)
{
    QTemporaryDir outside;
    // Only the parent is created. The server's own folder must not exist yet, as the link takes
    // its name.
    ASSERT_TRUE(QDir().mkpath(fFetcher.DownloadFolder()));
    const QString folder = QDir(fFetcher.DownloadFolder()).filePath(ServerFolderName());
    ASSERT_TRUE(QFile::link(outside.path(), folder));
    WriteFile(Served(u"Race.fpl"_s), "plan");

    const auto result = Fetch(u"Race.fpl"_s, Access());

    // Checks the folder the link pointed to: replacing the link must neither write into it nor
    // leave anything there.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(ReadFile(QDir(folder).filePath(u"Race.fpl"_s)), "plan");
    EXPECT_EQ(result.LocalFile, QDir(folder).filePath(u"Race.fpl"_s));
}

TEST_F(FtpWorkTest, ARefusedLoginIsReportedAndFetchesNothing)
{
    WriteFile(Served(u"Race.fpl"_s), "plan");
    const auto result = Fetch(u"Race.fpl"_s, Access(u"wrong-password"_s));
    EXPECT_TRUE(result.LocalFile.isEmpty());
    // The refused login ends the fetch with this one message; no attempt at the file is reported
    // after it.
    EXPECT_EQ(result.Messages,
              QStringList{u"Connecting ftp server \"%1\" did not work!"_s.arg(fServer->Address())});
    EXPECT_FALSE(result.Messages.join(u' ').contains(u"wrong-password"_s));
}

// The same server is asked twice. With its CA file the connection succeeds; without it the
// certificate cannot be verified and the fetch has to end with the connection message.
TEST(FtpWorkTls, TheLoginGoesOverTlsOnlyToAServerWhoseCertificateVerifies)
{
    TLocalServer server(u"ftp_server.py"_s, {u"--tls-required"_s});
    WriteFile(QDir(server.Folder()).filePath(u"Race.fpl"_s), "plan");
    for (const bool trusted : {true, false}) {
        QTemporaryDir data;
        TFlightPlanFetcher fetcher(data.path());
        const TFtpAccess access{server.Address(), u"pilot"_s, TSecret(u"secret"_s), true,
                                trusted ? server.CaFile() : QString()};
        // Run returns its result directly, so no callback and no event loop are needed here.
        const auto result = fetcher.Run(u"Race.fpl"_s, access);
        // value(0) gives an empty string if there are no messages, where an index would be out of
        // range. The connection message is expected just when the CA file was left out.
        EXPECT_EQ(result.Messages.value(0).startsWith(u"Connecting ftp server"_s), !trusted)
            << trusted << result.Messages.join(u"|"_s).toStdString();
    }
}

// The file exists on the server, so the empty result comes from its extension. The callback still
// arrives, with neither a file nor a message.
TEST_F(FtpWorkTest, OnlyFlightPlansAndListsAreFetched)
{
    WriteFile(Served(u"notes.txt"_s), "text");
    const auto result = Fetch(u"notes.txt"_s, Access());
    EXPECT_TRUE(result.LocalFile.isEmpty());
    EXPECT_TRUE(result.Messages.isEmpty());
}

TEST(FtpWorkVanish, AServerThatVanishesInTheMiddleOfATransferLeavesNoPartialFile)
{
    // The limit keeps the transfer going well past the moment the server is removed. The file of 4
    // MiB is 64 times the limit's value; with a much smaller file or a higher limit the download
    // could finish first.
    std::optional<TLocalServer> server(std::in_place, u"ftp_server.py"_s,
                                       QStringList{u"--rate-limit"_s, u"65536"_s});
    WriteFile(QDir(server->Folder()).filePath(u"Big.fpl"_s), QByteArray(4 * 1024 * 1024, 'x'));
    QTemporaryDir data;
    TFlightPlanFetcher fetcher(data.path());
    bool done = false;
    TFlightPlanFetcher::TResult result;
    fetcher.Fetch(u"Big.fpl"_s, {server->Address(), u"pilot"_s, TSecret(u"secret"_s), true},
                  [&](const TFlightPlanFetcher::TResult& r) {
                      result = r;
                      done = true;
                  });
    // Let the transfer begin, then take the server away.
    QObject context;
    // Runs inside ProcessEventsUntil below, on this thread. Tying the timer to context drops it if
    // the test ends early, so the lambda cannot reach a server variable that is gone.
    QTimer::singleShot(700, &context, [&server] { server.reset(); });
    ASSERT_TRUE(ProcessEventsUntil(done));
    EXPECT_TRUE(result.LocalFile.isEmpty());
    ASSERT_EQ(result.Messages.size(), 1);
    EXPECT_TRUE(result.Messages[0].startsWith(u"Downloading file \"Big.fpl\" did not work! Reason: "_s))
        << result.Messages[0].toStdString();
    // The part received before the break must not stay behind, where it could be taken for a
    // complete flight plan.
    EXPECT_TRUE(FilesBelow(data.path()).isEmpty()) << FilesBelow(data.path()).join(u' ').toStdString();
}

// --- the magic file ---

class MagicFileFtpTest : public FtpWorkTest
{
protected:
    // Returns a fresh configuration each time, so a test can change one value, such as the remote
    // folder, without affecting others. It reads the server's address and has to be called while
    // the server exists.
    TMagicFileConfig Options(const QString& password = u"secret"_s) const
    {
        TMagicFileConfig options;
        options.Location = 2;
        options.FTPConfig.Server = fServer->Address();
        options.FTPConfig.Username = TSecret(u"pilot"_s);
        options.FTPConfig.Password = TSecret(password);
        options.FTPConfig.Passive = true;
        options.FTPConfig.RemoteDirectory = u"/remote/pendrel"_s;
        return options;
    }

    // One pass; the error text, empty after a good one.
    QString Pass(TMagicFileFTP& downloader)
    {
        bool done = false;
        QString error;
        // Both callbacks are set anew for each pass because they write to locals of this call.
        downloader.OnError = [&](const QString& text) {
            error = text;
            done = true;
        };
        // Also called when a pass finds no file on the server; without that a second pass with
        // nothing to fetch would never end the wait.
        downloader.OnDownloadReadyEvent = [&] { done = true; };
        downloader.Check();
        EXPECT_TRUE(ProcessEventsUntil(done));
        return error;
    }

    QString Local() const { return QDir(fData.path()).filePath(u"commands.txt"_s); }
};

TEST_F(MagicFileFtpTest, TakesTheFileFromTheRemoteFolderAndDeletesItThere)
{
    WriteFile(Served(u"remote/pendrel/commands.txt"_s), "SAY A NOW hi\r\n");
    // Differs from the wanted file only in the case of one letter and has to survive. This needs a
    // file system that tells the two names apart.
    WriteFile(Served(u"remote/pendrel/Commands.txt"_s), "other letter case");
    TMagicFileFTP downloader(fData.path(), Options());
    EXPECT_EQ(Pass(downloader), QString());
    EXPECT_EQ(ReadFile(Local()), "SAY A NOW hi\r\n");
    EXPECT_FALSE(QFile::exists(Served(u"remote/pendrel/commands.txt"_s)));
    EXPECT_TRUE(QFile::exists(Served(u"remote/pendrel/Commands.txt"_s)));
    // The connection stays open for the next pass, which finds nothing.
    EXPECT_EQ(Pass(downloader), QString());
    // The local file is still there during this pass and stays unchanged. A leftover local file
    // holds a pass up only if there is something new to fetch.
    EXPECT_EQ(ReadFile(Local()), "SAY A NOW hi\r\n");
}

struct MagicFolderCase
{
    std::string Name;
    QString RemoteDirectory;
};

class MagicFileFolderTest : public MagicFileFtpTest, public ::testing::WithParamInterface<MagicFolderCase>
{
};

// The login folder holds a magic file of the same path, which must be neither read nor deleted.
TEST_P(MagicFileFolderTest, CountsFromTheTopFolderNotFromTheLoginFolder)
{
    WriteFile(Served(u"control/commands.txt"_s), "top");
    WriteFile(ServedBelowLogin(u"control/commands.txt"_s), "login");
    TMagicFileConfig options = Options();
    options.FTPConfig.RemoteDirectory = GetParam().RemoteDirectory;
    TMagicFileFTP downloader(fData.path(), options);
    // Reading and deleting are checked separately afterwards: the file at the top must be gone,
    // and the one below the login folder must still have its content.
    EXPECT_EQ(Pass(downloader), QString());
    EXPECT_EQ(ReadFile(Local()), "top");
    EXPECT_FALSE(QFile::exists(Served(u"control/commands.txt"_s)));
    EXPECT_EQ(ReadFile(ServedBelowLogin(u"control/commands.txt"_s)), "login");
}

// Three spellings of one folder; a slash in front or behind must not change where the file is
// looked for.
INSTANTIATE_TEST_SUITE_P(MagicFile, MagicFileFolderTest,
                         ::testing::Values(MagicFolderCase{"LeadingSlash", u"/control"_s},
                                           MagicFolderCase{"NoLeadingSlash", u"control"_s},
                                           MagicFolderCase{"TrailingSlash", u"/control/"_s}),
                         CaseName<MagicFolderCase>);

TEST_F(MagicFileFtpTest, TheTopFolderItselfIsTheRemoteFolderWhenNoneIsSet)
{
    WriteFile(Served(u"commands.txt"_s), "top");
    WriteFile(ServedBelowLogin(u"commands.txt"_s), "login");
    TMagicFileConfig options = Options();
    // With no remote folder set, the top folder is used and not the folder the login lands in,
    // which holds a file of the same name.
    options.FTPConfig.RemoteDirectory.clear();
    TMagicFileFTP downloader(fData.path(), options);
    EXPECT_EQ(Pass(downloader), QString());
    EXPECT_EQ(ReadFile(Local()), "top");
}

// Checks keep coming at every tick while a pass runs or waits to hand over; they must not lose its failure.
TEST_F(MagicFileFtpTest, AFailedPassIsReportedAlsoWhenChecksComeWhileItRunsOrWaitsToHandOver)
{
    TMagicFileFTP downloader(fData.path(), Options());
    // The downloader already has its options, so the address is no longer needed from fServer.
    // With the server gone before the first check, the connection is refused.
    fServer.reset();
    // Counters instead of flags, because a failure reported twice would be as wrong as one that
    // gets lost.
    int errors = 0;
    int ready = 0;
    QString error;
    bool done = false;
    downloader.OnError = [&](const QString& text) {
        ++errors;
        error = text;
        done = true;
    };
    downloader.OnDownloadReadyEvent = [&] {
        ++ready;
        done = true;
    };
    downloader.Check();
    // The refused connection fails the pass at once; its hand-over waits for this thread's event loop.
    for (int i = 0; i < 100; ++i) {
        // 100 rounds of 5 ms keep this thread busy for at least half a second without processing
        // events. The pass can fail in that time, but its result stays queued, and the checks in
        // between must not discard or replace it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        downloader.Check();
    }
    ASSERT_TRUE(ProcessEventsUntil(done));
    // Delivers what may still be queued, so that a second report would be counted before the
    // comparisons.
    QCoreApplication::processEvents();
    EXPECT_FALSE(downloader.Running());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(MagicFileFtpTest, WaitsUntilThePreviousLocalFileHasBeenRead)
{
    WriteFile(Local(), "old");
    WriteFile(Served(u"remote/pendrel/commands.txt"_s), "new");
    TMagicFileFTP downloader(fData.path(), Options());
    QObject context;
    // Plays the reader of the local file. It fires while Pass is processing events; the old
    // content still being there after 300 ms shows that the download waited, and removing the file
    // lets it go on.
    QTimer::singleShot(300, &context, [this] {
        EXPECT_EQ(ReadFile(Local()), "old");
        QFile::remove(Local());
    });
    EXPECT_EQ(Pass(downloader), QString());
    EXPECT_EQ(ReadFile(Local()), "new");
}

TEST_F(MagicFileFtpTest, ARefusedLoginIsReportedAndTheNextPassTriesAgain)
{
    WriteFile(Served(u"remote/pendrel/commands.txt"_s), "SAY A NOW hi\r\n");
    {
        // Lives only in this block, so it is destroyed before the second downloader works on the
        // same local file.
        TMagicFileFTP refused(fData.path(), Options(u"wrong-password"_s));
        const QString error = Pass(refused);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(u"wrong-password"_s));
        EXPECT_FALSE(QFile::exists(Local()));
    }
    // The password is handed over on construction, so the next try needs a new downloader. The
    // file is still on the server because the refused login neither fetched nor deleted it.
    TMagicFileFTP downloader(fData.path(), Options());
    EXPECT_EQ(Pass(downloader), QString());
    EXPECT_TRUE(QFile::exists(Local()));
}

TEST_F(MagicFileFtpTest, AServerThatIsGoneIsReportedAtEveryPass)
{
    TMagicFileFTP downloader(fData.path(), Options());
    // Has to come after Options(), which reads the address from fServer.
    fServer.reset();
    EXPECT_FALSE(Pass(downloader).isEmpty());
    // The second pass reports its own failure: a server found missing once is tried again, and the
    // error is not held back as already known.
    EXPECT_FALSE(Pass(downloader).isEmpty());
}

} // namespace
