/*
 * Delivers a task's log and race result by mail and FTP to local test servers and checks the
 * status lines and what the servers received. The fixture gives TLogDelivery a virtual clock, the
 * settings in fConfig and a callback that collects status lines in fStatus. A test calls UseMail()
 * or UseFtp(), sets SendOption (0 nothing, 1 mail, 2 FTP, 3 both) and calls Deliver(), which runs
 * the event loop until the delivery reports its end. The splitting of the recipient text is tested
 * without a server.
 */
#include "LocalServer.h"
#include "TestSupport.h"

#include "core/SystemCodePage.h"
#include "platform/VirtualClock.h"
#include "supervision/LogDelivery.h"
#include "supervision/LogDeliveryJob.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "supervision/NamedCase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#include <memory>

namespace {

// Both files are written in the simulator's 8-bit code page.
const QByteArray kLogText("line one\r\nline two \xE4\xF6\xFC\r\n");
// The byte F6 is "ö" in the Western code page but no valid UTF-8 here, so a delivery that took the
// file for UTF-8 would damage the name.
const QByteArray kRaceText("Pos;Name\r\n1;J\xF6rg\r\n");

// A unit's delivery with its settings, its status memo and a task's two files.
class LogDeliveryTest : public ::testing::Test
{
public:
    // The callback only sets a flag; Deliver() waits for it. Both files exist before a test body
    // starts, and their names return in the status lines, the attachments and the uploads.
    LogDeliveryTest()
    {
        fDelivery.SetOnDelivered([this] { fDelivered = true; });
        fLogFile = WriteFile(QStringLiteral("Pendrel-Server1-1.txt"), kLogText);
        fRaceFile = WriteFile(QStringLiteral("DSRaceResult-Server1-1.csv"), kRaceText);
    }

    QString WriteFile(const QString& name, const QByteArray& content)
    {
        QFile file(fFiles.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // The third recipient, "operator", has no at sign and must not receive the mail. The server's
    // certificate comes from a throwaway CA, so without SetCaFile() the TLS connection would be
    // refused. Tests that spoil one of these values have to do so after this call.
    void UseMail(const TLocalServer& smtp)
    {
        fConfig.EmailConfig = {.SMTPServer = QStringLiteral("127.0.0.1"),
                               .Username = QStringLiteral("pilot"),
                               .Password = QStringLiteral("secret"),
                               .Recipient = QStringLiteral("one@example.org;two@example.org;operator"),
                               .OwnAddress = QStringLiteral("server@example.org"),
                               .Port = smtp.Port(),
                               .UseTSL = true,
                               .HeloName = QStringLiteral("pendrel.test")};
        fDelivery.SetCaFile(smtp.CaFile());
    }

    void UseFtp(const TLocalServer& ftp, const QString& folder)
    {
        fConfig.FTPConfig = {.Server = ftp.Address(),
                             .Username = QStringLiteral("pilot"),
                             .Password = QStringLiteral("secret"),
                             .Passive = true,
                             .RemoteDirectory = folder};
    }

    // Delivers and waits for the worker's last status line.
    void Deliver(const QString& raceResultFile)
    {
        // Cleared before the start, or a second delivery in the same test would be taken for
        // finished at once because of the first one's flag.
        fDelivered = false;
        fDelivery.SendLogfiles(fLogFile, raceResultFile);
        // A failed ASSERT leaves only this function, so the test body goes on and its own checks
        // run too.
        ASSERT_TRUE(ProcessEventsUntil(fDelivered));
    }
    void Deliver() { Deliver(fRaceFile); }

    // Skips the "Pendrel: " and "RaceResult: " lines that open the status of a delivery. This
    // holds only for the first delivery after fStatus was empty.
    QStringList StatusAfterFileLines() const { return fStatus.mid(2); }

    // These members are public because the lambdas of MailFailureCase reach fDelivery from outside
    // the class.
    QTemporaryDir fFiles;
    QString fLogFile;
    QString fRaceFile;
    // Handed to the delivery by reference, so what a test sets after the fixture was built still
    // counts.
    TLogfileConfig fConfig;
    QStringList fStatus;
    bool fDelivered = false;
    platform::VirtualClock fClock;
    // Declared last on purpose: it refers to the clock, the settings and the status list through
    // this, so it has to be built after them and destroyed before them.
    TLogDelivery fDelivery{{.Clock = fClock,
                            .Settings = [this]() -> const TLogfileConfig& { return fConfig; },
                            .FullFilename = [](const QString& pattern) {
                                // Works on a copy, since replace() changes the string in place.
                                // Only <SERVERNAME> is filled in: "Log-<SERVERNAME>.txt" becomes
                                // "Log-Server1.txt".
                                return QString(pattern).replace(QStringLiteral("<SERVERNAME>"), QStringLiteral("Server1"));
                            },
                            .WriteStatus = [this](const QString& line) { fStatus.append(line); }}};
};

// The values of attachmentUse are 0 for attachments, 1 for the text and 2 for both; attached and
// inText say what the mail must then contain.
struct AttachmentCase
{
    const char* Name;
    int attachmentUse;
    bool attached;
    bool inText;
};

class LogDeliveryAttachmentTest : public LogDeliveryTest, public ::testing::WithParamInterface<AttachmentCase>
{
};

TEST_P(LogDeliveryAttachmentTest, TheMailCarriesBothFilesAsAttachmentsOrInTheText)
{
    TLocalServer smtp(QStringLiteral("smtp_server.py"));
    UseMail(smtp);
    fConfig.SendOption = 1;
    fConfig.AttachmentUse = GetParam().attachmentUse;

    Deliver();

    // The whole list is compared, so a delivery that succeeds must not add a line of its own after
    // "Sending Logfile via Mail."
    EXPECT_EQ(fStatus, QStringList({u"Pendrel: "_s + fLogFile, u"RaceResult: "_s + fRaceFile, u"Sending Logfile via Mail."_s}));
    const QList<QJsonObject> received = smtp.Messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject& mail = received.first();
    EXPECT_EQ(mail[u"rcpt_tos"].toArray(), QJsonArray({u"one@example.org"_s, u"two@example.org"_s}));
    EXPECT_EQ(mail[u"mail_from"].toString(), QStringLiteral("server@example.org"));
    EXPECT_EQ(mail[u"subject"].toString(), QStringLiteral("Pendrel, Server: Server1"));
    // In the text the content is decoded from the 8-bit code page and set between line breaks.
    // When the files are only attached, nothing follows the heading lines.
    const auto inText = [&](const QByteArray& content) {
        return GetParam().inText ? QStringLiteral("\r\n") + SystemCodePage::decode(content) + QStringLiteral("\r\n") : QString();
    };
    EXPECT_EQ(mail[u"body"].toString(), QStringLiteral("This mail contains:\r\n- ther Dedicated Server RaceResult file\r\n") +
                                            inText(kRaceText) + QStringLiteral("- the Pendrel logfile\r\n") +
                                            inText(kLogText));
    const QJsonArray attachments = mail[u"attachments"].toArray();
    // Stops on a wrong count, so the indexes 0 and 1 below exist. The race result comes before the
    // log, as in the text.
    ASSERT_EQ(attachments.size(), GetParam().attached ? 2 : 0);
    if (GetParam().attached) {
        EXPECT_EQ(attachments[0][u"filename"].toString(), QStringLiteral("DSRaceResult-Server1-1.csv"));
        // Compared as bytes: an attachment carries the file unchanged, so "ö" is still the single
        // byte F6, unlike in the decoded text.
        EXPECT_EQ(QByteArray::fromBase64(attachments[0][u"content"].toString().toLatin1()), kRaceText);
        EXPECT_EQ(attachments[1][u"filename"].toString(), QStringLiteral("Pendrel-Server1-1.txt"));
        EXPECT_EQ(QByteArray::fromBase64(attachments[1][u"content"].toString().toLatin1()), kLogText);
    }
}

INSTANTIATE_TEST_SUITE_P(Uses, LogDeliveryAttachmentTest,
                         ::testing::Values(AttachmentCase{"AsAttachment", 0, true, false},
                                           AttachmentCase{"InTheText", 1, false, true},
                                           AttachmentCase{"AsAttachmentAndInTheText", 2, true, true}),
                         CaseName<AttachmentCase>);

// An empty path stands for a task without a race result. The mail then leaves out its heading and
// attachment, but the status line "RaceResult: " is still written with nothing after it, so the
// two file lines keep their places.
TEST_F(LogDeliveryTest, WithoutARaceResultOnlyTheLogIsMentionedAndAttached)
{
    TLocalServer smtp(QStringLiteral("smtp_server.py"));
    UseMail(smtp);
    fConfig.SendOption = 1;

    Deliver(QString());

    ASSERT_EQ(smtp.Messages().size(), 1);
    EXPECT_EQ(smtp.Messages().first()[u"body"].toString(),
              QStringLiteral("This mail contains:\r\n- the Pendrel logfile\r\n"));
    EXPECT_EQ(smtp.Messages().first()[u"attachments"].toArray().size(), 1);
    EXPECT_EQ(fStatus.at(1), QStringLiteral("RaceResult: "));
}

struct RecipientCase
{
    const char* Name;
    QString text;
    QStringList recipients;
};

class LogDeliveryRecipientTest : public ::testing::TestWithParam<RecipientCase>
{
};

// Calls the static Recipients() directly, so the splitting is checked without a mail being sent.
TEST_P(LogDeliveryRecipientTest, EveryPartWithAnAtSignIsARecipient)
{
    EXPECT_EQ(TLogDeliveryJob::Recipients(GetParam().text), GetParam().recipients);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogDeliveryRecipientTest,
    ::testing::Values(
        RecipientCase{"TwoAddressesAndAPartWithoutAtSign", QStringLiteral("a@x.org;b@y.org;operator"),
                      {u"a@x.org"_s, u"b@y.org"_s}},
        RecipientCase{"SpacesAroundEveryPartIncludingTheLast", QStringLiteral(" a@x.org ; b@y.org "),
                      {u"a@x.org"_s, u"b@y.org"_s}},
        RecipientCase{"EmptyPartsAndTrailingSeparator", QStringLiteral(";a@x.org;;"), {u"a@x.org"_s}},
        RecipientCase{"None", QStringLiteral("operator"), {}},
        RecipientCase{"LineBreakSmugglingASecondRecipient", QStringLiteral("a@x.org\r\nRCPT TO:<t@z.net>;b@y.org"),
                      {u"b@y.org"_s}}),
    CaseName<RecipientCase>);

// The function change spoils one setting of an otherwise complete configuration, and message is
// the status line expected for it.
struct MissingSettingCase
{
    const char* Name;
    std::function<void(TLogfileConfig&)> change;
    QString message;
};

class LogDeliveryMissingSettingTest : public LogDeliveryTest, public ::testing::WithParamInterface<MissingSettingCase>
{
};

TEST_P(LogDeliveryMissingSettingTest, TheMailIsSkippedWithItsReasonAndTheFtpUploadStillRuns)
{
    TLocalServer ftp(QStringLiteral("ftp_server.py"));
    UseFtp(ftp, QString());
    fConfig.EmailConfig.SMTPServer = QStringLiteral("127.0.0.1");
    fConfig.EmailConfig.Recipient = QStringLiteral("a@x.org");
    // Has to follow the two assignments above, which would otherwise put back the value the case
    // removes.
    GetParam().change(fConfig);
    fConfig.SendOption = 3;

    Deliver();

    // The reason takes the place of the mail, and the FTP line after it shows that the second
    // delivery was still tried. An upload that succeeds adds no further line.
    EXPECT_EQ(StatusAfterFileLines(), QStringList({u"Sending Logfile via Mail."_s, GetParam().message,
                                                   u"Upload logfile to the FTP server."_s}));
    EXPECT_TRUE(QFile::exists(ftp.LoginFolder() + QStringLiteral("/Pendrel-Server1-1.txt")));
    EXPECT_TRUE(QFile::exists(ftp.LoginFolder() + QStringLiteral("/DSRaceResult-Server1-1.csv")));
}

// In the second case the field is not empty, but "operator" has no at sign, so no recipient is
// left.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogDeliveryMissingSettingTest,
    ::testing::Values(
        MissingSettingCase{"NoMailServer", [](auto& config) { config.EmailConfig.SMTPServer.clear(); },
                           QStringLiteral("Email could not be sent. There is no email server defined.")},
        MissingSettingCase{"NoRecipient", [](auto& config) { config.EmailConfig.Recipient = QStringLiteral("operator"); },
                           QStringLiteral("Email could not be sent. There is no recipient defined.")}),
    CaseName<MissingSettingCase>);

TEST_F(LogDeliveryTest, TheRemoteFolderIsCreatedAndEnteredLevelByLevel)
{
    TLocalServer ftp(QStringLiteral("ftp_server.py"));
    // Created in capitals before the delivery, which asks for "logs"; the upload must use this
    // folder and not make a second one beside it.
    ASSERT_TRUE(QDir(ftp.LoginFolder()).mkdir(QStringLiteral("LOGS")));
    // The spaces and the leading slash must not become part of a name: " /logs/ server1 " stands
    // for the two levels "logs" and "server1".
    UseFtp(ftp, QStringLiteral(" /logs/ server1 "));
    fConfig.SendOption = 2;

    Deliver();

    EXPECT_EQ(StatusAfterFileLines(), QStringList({u"Upload logfile to the FTP server."_s}));
    // The levels are entered from the login folder, a leading "/" notwithstanding, and an existing level is
    // found whatever its letter case.
    EXPECT_FALSE(QDir(ftp.Folder() + QStringLiteral("/logs")).exists());
    const QString folder = ftp.LoginFolder() + QStringLiteral("/LOGS/server1/");
    QFile log(folder + QStringLiteral("Pendrel-Server1-1.txt"));
    QFile race(folder + QStringLiteral("DSRaceResult-Server1-1.csv"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    ASSERT_TRUE(race.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), kLogText);
    EXPECT_EQ(race.readAll(), kRaceText);
}

TEST_F(LogDeliveryTest, AFolderThatCannotBeCreatedIsReported)
{
    TLocalServer ftp(QStringLiteral("ftp_server.py"), {QStringLiteral("--read-only")});
    UseFtp(ftp, QStringLiteral("logs/server1"));
    fConfig.SendOption = 2;

    Deliver();

    const QStringList status = StatusAfterFileLines();
    // Guards the indexes below. More lines may follow the two errors, so only a minimum is asked
    // for.
    ASSERT_GE(status.size(), 3);
    EXPECT_EQ(status.at(1), QStringLiteral("[Error] Seems that it is not allowed to create a new ftp directory."));
    EXPECT_TRUE(status.at(2).startsWith(QStringLiteral("[Error] Message: "))) << status.at(2).toStdString();
    EXPECT_FALSE(QDir(ftp.LoginFolder() + QStringLiteral("/logs")).exists());
}

// The function gets the fixture as well as the settings, because the CA file is set on fDelivery
// and is not part of TLogfileConfig.
struct MailFailureCase
{
    const char* Name;
    std::function<void(LogDeliveryTest&, TLogfileConfig&)> change;
    QString errorPart;
};

class LogDeliveryMailFailureTest : public LogDeliveryTest, public ::testing::WithParamInterface<MailFailureCase>
{
};

TEST_P(LogDeliveryMailFailureTest, IsReportedWithTheLibrarysReasonAndTheFtpUploadStillRuns)
{
    TLocalServer smtp(QStringLiteral("smtp_server.py"));
    TLocalServer ftp(QStringLiteral("ftp_server.py"));
    UseMail(smtp);
    UseFtp(ftp, QString());
    // Runs after UseMail(), which sets the CA file and the password that the cases replace.
    GetParam().change(*this, fConfig);
    fConfig.SendOption = 3;

    Deliver();

    const QStringList status = StatusAfterFileLines();
    // Four lines: the start of the mail, its two error lines and the start of the upload. The
    // upload must run although the mail failed before it.
    ASSERT_EQ(status.size(), 4) << status.join(u'\n').toStdString();
    EXPECT_EQ(status.at(1), QStringLiteral("[Error] Could not send the email."));
    EXPECT_TRUE(status.at(2).startsWith(QStringLiteral("[Error] Errormessage: ")));
    EXPECT_TRUE(status.at(2).contains(GetParam().errorPart, Qt::CaseInsensitive)) << status.at(2).toStdString();
    EXPECT_EQ(status.at(3), QStringLiteral("Upload logfile to the FTP server."));
    EXPECT_TRUE(smtp.Messages().isEmpty());
    EXPECT_TRUE(QFile::exists(ftp.LoginFolder() + QStringLiteral("/Pendrel-Server1-1.txt")));
    // Goes through all of fStatus, the file lines included: an error text must not carry the
    // password into the status.
    for (const QString& line : fStatus) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret"))) << line.toStdString();
    }
}

// The first case takes away the CA file, so the server's certificate no longer verifies. The
// second sends a wrong password. Only one word of each error is compared, without regard to case,
// because the rest of the wording belongs to the library.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogDeliveryMailFailureTest,
    ::testing::Values(
        MailFailureCase{"CertificateThatDoesNotVerify", [](auto& test, auto&) { test.fDelivery.SetCaFile({}); },
                        QStringLiteral("certificate")},
        MailFailureCase{"LoginRefused", [](auto&, auto& config) { config.EmailConfig.Password = QStringLiteral("guess"); },
                        QStringLiteral("login")}),
    CaseName<MailFailureCase>);

// The spacing is measured on fClock, so the test moves the time itself and does not have to wait.
// Each advance is followed by PollTimers(), so that the delivery takes note of the new time.
TEST_F(LogDeliveryTest, ASecondTaskEndWithinThirtySecondsIsRefusedAndNotRepeated)
{
    TLocalServer ftp(QStringLiteral("ftp_server.py"));
    UseFtp(ftp, QStringLiteral("logs"));
    fConfig.SendOption = 2;
    Deliver();
    fStatus.clear();
    fClock.advance(TLogDelivery::kSpacingMs - 1);
    fDelivery.PollTimers();

    // Called directly, not through Deliver(), because the refusal is expected in fStatus as soon
    // as the call returns.
    fDelivery.SendLogfiles(fLogFile, fRaceFile);

    EXPECT_EQ(fStatus,
              QStringList({u"[Error] Email/FTP of the logfiles skipped because it was tried to send them to fast."_s}));
    // Now exactly kSpacingMs have passed since the first delivery. The refused attempt one
    // millisecond earlier must not have started a new spacing.
    fClock.advance(1);
    fDelivery.PollTimers();
    EXPECT_FALSE(fDelivery.Spacing());
    Deliver();
    // One refusal, then two file lines and the upload line of the new delivery. A higher count
    // would mean that the refused delivery was made up for later.
    EXPECT_EQ(fStatus.size(), 1 + 3) << "the next one is delivered: " << fStatus.join(u'|').toStdString();
}

// With nothing to send even the file lines are left out, yet the end is still reported, or
// Deliver() would run into its time limit. The second call comes after a third of the spacing,
// when a configured delivery would be refused with an error line.
TEST_F(LogDeliveryTest, WithoutAnyDeliveryConfiguredTaskEndsCloseTogetherSayNothing)
{
    fConfig.SendOption = 0;
    Deliver();
    fClock.advance(TLogDelivery::kSpacingMs / 3);
    fDelivery.PollTimers();
    Deliver();

    EXPECT_TRUE(fStatus.isEmpty()) << fStatus.join(u'|').toStdString();
}

} // namespace
