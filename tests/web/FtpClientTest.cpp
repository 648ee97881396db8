/*
 * Runs TFtpClient against an FTP server in a separate process and checks the outcome both through
 * the client and in the server's folder on disk. A test that connects starts its own TLocalServer,
 * fills a TServer with Account(), changes the fields it is about and calls Connect() before any
 * other step. Transfers run in active and passive mode; further tests cover refusals and the
 * choice between TLS and plain FTP. The parsing of listing lines needs no server.
 */
#include "LocalServer.h"
#include "TestSupport.h"

#include "web/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "supervision/NamedCase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fields not set here keep the defaults of TServer; the tests set the transfer mode or the TLS
// fields on the returned copy.
TFtpClient::TServer Account(const TLocalServer& server)
{
    return {.Host = server.Address(), .Username = QStringLiteral("pilot"), .Password = QStringLiteral("secret")};
}

// The check is an EXPECT because an ASSERT needs a function that returns void. The QFile closes as
// it goes out of scope, so the content is written out before the caller uses the path.
QString WriteFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
}

// The parameter goes into the Passive field. googletest builds a new fixture for each test and
// mode, so no run sees the folders of another.
class FtpClientTest : public ::testing::TestWithParam<bool>
{
protected:
    TLocalServer fFtp{QStringLiteral("ftp_server.py")};
    QTemporaryDir fLocal;
};

TEST_P(FtpClientTest, MakesEntersListsStoresAndFetchesInTheFolderEntered)
{
    TFtpClient::TServer account = Account(fFtp);
    account.Passive = GetParam();
    TFtpClient ftp;
    ASSERT_TRUE(ftp.Connect(account)) << ftp.ErrorText().toStdString();
    // The length is given because the content holds a zero byte, where a plain C string would end.
    // With "ö" as two UTF-8 bytes the literal has 21 bytes, and 22 takes in its closing zero too.
    // CR LF, zero and 0xFF would show a transfer that converts text.
    const QByteArray content("Pos;Name\r\n1;Jörg\r\n\x00\xff", 22);
    const QString local = WriteFile(fLocal, QStringLiteral("race.csv"), content);

    ASSERT_TRUE(ftp.MakeDir(QStringLiteral("logs")));
    ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("logs")));
    ASSERT_TRUE(ftp.MakeDir(QStringLiteral("server 1")));
    ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("server 1")));
    ASSERT_TRUE(ftp.Upload(local, QStringLiteral("race result.csv"))) << ftp.ErrorText().toStdString();

    EXPECT_EQ(ftp.CurrentDir(), QStringList({u"logs"_s, u"server 1"_s}));
    const auto items = ftp.List();
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().Name, QStringLiteral("race result.csv"));
    EXPECT_EQ(items->first().Type, TFtpClient::ItemType::File);
    EXPECT_EQ(ftp.Download(QStringLiteral("race result.csv")), content);
    // Read from disk as well, since an upload and a download that both change the data could
    // cancel each other out.
    QFile stored(fFtp.LoginFolder() + QStringLiteral("/logs/server 1/race result.csv"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), content);
}

// Both starting folders get a tasks/Race.fpl with different content, so the downloaded text tells
// where the levels were counted from: "login" for the login folder, "top" for the server's "/".
TEST_P(FtpClientTest, FromTheTopFolderTheLevelsCountFromThereAlsoOnTheSameConnectionLater)
{
    TFtpClient::TServer account = Account(fFtp);
    account.Passive = GetParam();
    ASSERT_TRUE(QDir().mkpath(fFtp.Folder() + QStringLiteral("/tasks")));
    ASSERT_TRUE(QDir().mkpath(fFtp.LoginFolder() + QStringLiteral("/tasks")));
    WriteFile(fLocal, QStringLiteral("top.fpl"), "top");
    WriteFile(fLocal, QStringLiteral("login.fpl"), "login");
    ASSERT_TRUE(QFile::copy(fLocal.filePath(u"top.fpl"_s), fFtp.Folder() + QStringLiteral("/tasks/Race.fpl")));
    ASSERT_TRUE(
        QFile::copy(fLocal.filePath(u"login.fpl"_s), fFtp.LoginFolder() + QStringLiteral("/tasks/Race.fpl")));
    TFtpClient ftp;
    ASSERT_TRUE(ftp.Connect(account)) << ftp.ErrorText().toStdString();

    ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("tasks")));
    EXPECT_EQ(ftp.Download(QStringLiteral("Race.fpl")), QByteArray("login"));
    ASSERT_TRUE(ftp.ChangeToRoot()) << ftp.ErrorText().toStdString();
    EXPECT_TRUE(ftp.FromRoot());
    EXPECT_TRUE(ftp.CurrentDir().isEmpty());
    ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("tasks")));
    EXPECT_EQ(ftp.Download(QStringLiteral("Race.fpl")), QByteArray("top"));
    EXPECT_EQ(ftp.Download(QStringLiteral("Race.fpl")), QByteArray("top")) << "the reused connection too";
    ASSERT_TRUE(ftp.ChangeToRoot());
    const auto items = ftp.List();
    ASSERT_TRUE(items.has_value());
    QStringList names;
    for (const TFtpClient::TItem& item : *items) {
        names << item.Name;
    }
    // The order of a listing is up to the server, hence the sort. "home" appears because the login
    // folder is home/pilot below the top.
    names.sort();
    EXPECT_EQ(names, QStringList({u"home"_s, u"tasks"_s}));
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpClientTest, ::testing::Bool(),
                         [](const auto& mode) { return mode.param ? "Passive" : "Active"; });

// With --read-only the login still works and only the change is refused. The look at the disk
// makes sure that no folder was created despite the false.
TEST(FtpClientFailureTest, AFolderTheUserMayNotCreateIsAFailureWithTheServersReason)
{
    TLocalServer server(QStringLiteral("ftp_server.py"), {QStringLiteral("--read-only")});
    TFtpClient ftp;
    ASSERT_TRUE(ftp.Connect(Account(server)));

    EXPECT_FALSE(ftp.MakeDir(QStringLiteral("logs")));
    EXPECT_FALSE(ftp.ErrorText().isEmpty());
    EXPECT_FALSE(QDir(server.LoginFolder() + QStringLiteral("/logs")).exists());
}

// A failed ChangeDir() must leave the position as it was, or later calls would work in a folder
// that does not exist. This is checked from both starting folders, and FromRoot() has to stay
// true.
TEST(FtpClientFailureTest, AMissingFolderCannotBeEntered)
{
    TLocalServer server(QStringLiteral("ftp_server.py"));
    TFtpClient ftp;
    ASSERT_TRUE(ftp.Connect(Account(server)));

    EXPECT_FALSE(ftp.ChangeDir(QStringLiteral("missing")));
    EXPECT_TRUE(ftp.CurrentDir().isEmpty());
    ASSERT_TRUE(ftp.ChangeToRoot());
    EXPECT_FALSE(ftp.ChangeDir(QStringLiteral("missing")));
    EXPECT_TRUE(ftp.CurrentDir().isEmpty());
    EXPECT_TRUE(ftp.FromRoot());
}

TEST(FtpClientFailureTest, AWrongPasswordRefusesTheConnection)
{
    TLocalServer server(QStringLiteral("ftp_server.py"));
    TFtpClient::TServer account = Account(server);
    account.Password = QStringLiteral("guess");
    TFtpClient ftp;

    EXPECT_FALSE(ftp.Connect(account));
    EXPECT_FALSE(ftp.Connected());
    EXPECT_FALSE(ftp.ErrorText().isEmpty());
}

// A name must be a single level: "a/b" and ".." lead to another folder. FTP commands end at a line
// break, so "x\r\nDELE y" would send a second command.
TEST(FtpClientFailureTest, NamesThatWouldBeAPathOrASecondCommandAreRefused)
{
    TLocalServer server(QStringLiteral("ftp_server.py"));
    TFtpClient ftp;
    ASSERT_TRUE(ftp.Connect(Account(server)));

    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("x\r\nDELE y")}) {
        EXPECT_FALSE(ftp.MakeDir(name)) << name.toStdString();
    }
    EXPECT_TRUE(QDir(server.LoginFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// With trustTheServersCa false the CaFile stays empty. The field works stands for the whole
// sequence: connect, make a folder, enter it.
struct TlsCase
{
    const char* Name;
    QStringList serverOptions;
    bool trustTheServersCa;
    bool requireTls;
    bool works;
};

class FtpClientTlsTest : public ::testing::TestWithParam<TlsCase>
{
};

// Only the command connection is checked: the test server closes every protected data connection that
// libcurl opens (Python's own FTP client, which starts the handshake later, gets through).
TEST_P(FtpClientTlsTest, TlsIsUsedWhenOfferedAndOnlyWithACertificateThatVerifies)
{
    TLocalServer server(QStringLiteral("ftp_server.py"), GetParam().serverOptions);
    TFtpClient::TServer account = Account(server);
    account.RequireTls = GetParam().requireTls;
    account.CaFile = GetParam().trustTheServersCa ? server.CaFile() : QString();
    TFtpClient ftp;

    // The chain stops at the first failure, so ErrorText() below belongs to the step that failed.
    const bool worked = ftp.Connect(account) && ftp.MakeDir(QStringLiteral("logs")) &&
                        ftp.ChangeDir(QStringLiteral("logs"));

    EXPECT_EQ(worked, GetParam().works) << ftp.ErrorText().toStdString();
    EXPECT_EQ(QDir(server.LoginFolder() + QStringLiteral("/logs")).exists(), GetParam().works);
    if (!GetParam().works) {
        EXPECT_FALSE(ftp.ErrorText().isEmpty());
    }
}

// In the third case TLS is optional, yet once it is offered a certificate that does not verify
// ends the connection; there is no fallback to plain FTP. Without an offer, requireTls decides:
// true fails, false connects unencrypted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpClientTlsTest,
    ::testing::Values(
        // A server that insists on TLS proves that the client took up the offer.
        TlsCase{"OfferedAndInsistedOn", {u"--tls-required"_s}, true, false, true},
        TlsCase{"OfferedAndRequired", {u"--tls"_s}, true, true, true},
        TlsCase{"CertificateThatDoesNotVerify", {u"--tls"_s}, false, false, false},
        TlsCase{"RequiredButNotOffered", {}, true, true, false},
        TlsCase{"NotOfferedNorRequired", {}, false, false, true}),
    CaseName<TlsCase>);

// An itemName without a value means that the line yields no item; type is then not compared.
struct ListLineCase
{
    const char* Name;
    QString line;
    std::optional<QString> itemName;
    TFtpClient::ItemType type;
};

class FtpListLineTest : public ::testing::TestWithParam<ListLineCase>
{
};

TEST_P(FtpListLineTest, ReadsNameAndType)
{
    const auto item = TFtpClient::ParseListLine(GetParam().line);
    ASSERT_EQ(item.has_value(), GetParam().itemName.has_value());
    if (item) {
        EXPECT_EQ(item->Name, *GetParam().itemName);
        EXPECT_EQ(item->Type, GetParam().type);
    }
}

// The name keeps its inner spaces, as in "race result.csv". For a link it ends before the arrow,
// so "latest -> logs" gives "latest". The line "total 8" and the entry ".." give no item.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpListLineTest,
    ::testing::Values(
        ListLineCase{"Folder", QStringLiteral("drwxr-xr-x   2 root root 4096 Dec 15 22:21 logs"),
                     QStringLiteral("logs"), TFtpClient::ItemType::Directory},
        ListLineCase{"FileWithSpaces", QStringLiteral("-rw-r--r-- 1 ftp ftp 12 Jan  1  2025 race result.csv"),
                     QStringLiteral("race result.csv"), TFtpClient::ItemType::File},
        ListLineCase{"Link", QStringLiteral("lrwxrwxrwx 1 ftp ftp 4 Jan  1 10:00 latest -> logs"),
                     QStringLiteral("latest"), TFtpClient::ItemType::Other},
        ListLineCase{"TotalLine", QStringLiteral("total 8"), std::nullopt, TFtpClient::ItemType::Other},
        ListLineCase{"DotFolder", QStringLiteral("drwxr-xr-x 2 ftp ftp 4096 Jan  1 10:00 .."), std::nullopt,
                     TFtpClient::ItemType::Other}),
    CaseName<ListLineCase>);

} // namespace
