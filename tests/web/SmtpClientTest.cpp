/*
 * Sends mails through TSmtpClient to a local server running smtp_server.py and compares what that
 * server recorded with what went in. The fixture supplies the server, settings that fit it and a
 * sample message, and a test changes one of these before it calls Send. Delivery tests read the
 * recorded mail back as JSON; failure tests want false from Send and an error text.
 */
#include "LocalServer.h"
#include "TestSupport.h"

#include "web/MailMessage.h"
#include "web/SmtpClient.h"

#include <QJsonArray>

#include "supervision/NamedCase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives 256 bytes, 0x00 to 0xFF, so NUL, CR, LF and the values above 127 all pass through the
// attachment encoding. The counter is an int because an 8-bit one would wrap before 256 and the
// loop would not end.
QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

class SmtpClientTest : public ::testing::Test
{
protected:
    // Port and CA file are asked from fSmtp, as they belong to the server of this test. The
    // failure cases start from this working set and change one field, so a rejection can be traced
    // to it.
    TSmtpClient::TServer Server() const
    {
        return {.Host = QStringLiteral("127.0.0.1"),
                .Port = fSmtp.Port(),
                .HeloName = QStringLiteral("pendrel.test"),
                .Username = QStringLiteral("pilot"),
                .Password = QStringLiteral("secret"),
                .RequireTls = true,
                .CaFile = fSmtp.CaFile()};
    }

    static TMailMessage Message()
    {
        TMailMessage message;
        message.From = QStringLiteral("server@example.org");
        message.Recipients = {QStringLiteral("one@example.org"), QStringLiteral("two@example.org")};
        message.Subject = QStringLiteral("Race log");
        message.BodyLines = {QStringLiteral("This mail contains:"), QStringLiteral("- a file")};
        return message;
    }

    // GoogleTest builds a new fixture object for each test, so the record starts empty and the
    // counts of mails below refer to one test alone.
    TLocalServer fSmtp{QStringLiteral("smtp_server.py")};
};

TEST_F(SmtpClientTest, DeliversSenderRecipientsSubjectBodyAndAttachmentsUnchanged)
{
    TMailMessage message = Message();
    // Ü and the dash need header encoding and the length needs folding, so this matches only if
    // the pieces join again without a lost or added space.
    message.Subject = QStringLiteral("Wettbewerb Überlingen – Tag 3 with a subject long enough to need folding");
    message.Attachments = {{QStringLiteral("DSRaceResult.csv"), QByteArray("Pos;Name\r\n1;Jörg\r\n")},
                           {QStringLiteral("Flugbuch Ü.bin"), AllByteValues()}};
    TSmtpClient client(Server());

    ASSERT_TRUE(client.Send(message)) << client.ErrorText().toStdString();

    const QList<QJsonObject> received = fSmtp.Messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject& mail = received.first();
    EXPECT_EQ(mail[u"mail_from"].toString(), message.From);
    EXPECT_EQ(mail[u"rcpt_tos"].toArray(), QJsonArray({u"one@example.org"_s, u"two@example.org"_s}));
    EXPECT_EQ(mail[u"from"].toString(), message.From);
    EXPECT_EQ(mail[u"to"].toString(), QStringLiteral("one@example.org, two@example.org"));
    EXPECT_EQ(mail[u"subject"].toString(), message.Subject);
    EXPECT_EQ(mail[u"body"].toString(), QStringLiteral("This mail contains:\r\n- a file\r\n"));
    const QJsonArray attachments = mail[u"attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(attachments[i][u"filename"].toString(), message.Attachments[i].FileName);
        // JSON text cannot carry arbitrary raw bytes, so the content comes as Base64 and is
        // decoded before the comparison.
        EXPECT_EQ(QByteArray::fromBase64(attachments[i][u"content"].toString().toLatin1()),
                  message.Attachments[i].Content);
    }
}

struct InjectionCase
{
    const char* Name;
    QString subject;
    QString fileName;
};

class SmtpHeaderInjectionTest : public SmtpClientTest, public ::testing::WithParamInterface<InjectionCase>
{
};

// Texts from settings and placeholders reach the headers; a line break in them must stay inside its header.
TEST_P(SmtpHeaderInjectionTest, ALineBreakNeverAddsAHeaderOrARecipient)
{
    TMailMessage message = Message();
    message.Subject = GetParam().subject;
    message.Attachments = {{GetParam().fileName, QByteArray("data")}};
    TSmtpClient client(Server());

    // Unlike a bad recipient, a line break in these texts does not stop the mail: it has to go out
    // with the text kept in its header.
    ASSERT_TRUE(client.Send(message)) << client.ErrorText().toStdString();

    const QList<QJsonObject> received = fSmtp.Messages();
    ASSERT_EQ(received.size(), 1);
    // Comparing the whole ordered list catches an added bcc or x-injected header as well as a
    // missing or moved one.
    EXPECT_EQ(received.first()[u"header_names"].toArray(),
              QJsonArray({u"from"_s, u"to"_s, u"subject"_s, u"date"_s, u"mime-version"_s, u"x-mailer"_s,
                          u"content-type"_s}));
    EXPECT_EQ(received.first()[u"rcpt_tos"].toArray(), QJsonArray({u"one@example.org"_s, u"two@example.org"_s}));
    const QJsonArray attachments = received.first()[u"attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_FALSE(attachments[0][u"filename"].toString().contains(u'\n'));
}

// Written as it stands, the first subject would end its header after Race and open a Bcc line. The
// others vary this: a lone LF, a subject that also needs encoding for Ü, and a file name whose
// quote mark would first close the quoted parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpHeaderInjectionTest,
    ::testing::Values(InjectionCase{"BccInSubject", QStringLiteral("Race\r\nBcc: thief@example.net"),
                                    QStringLiteral("log.txt")},
                      InjectionCase{"BareLineFeedInSubject", QStringLiteral("Race\nX-Injected: yes"),
                                    QStringLiteral("log.txt")},
                      InjectionCase{"NonAsciiSubjectWithLineBreak", QStringLiteral("Rennen Ü\r\nBcc: thief@example.net"),
                                    QStringLiteral("log.txt")},
                      InjectionCase{"HeaderInFileName", QStringLiteral("Race"),
                                    QStringLiteral("log.txt\"\r\nBcc: thief@example.net")}),
    CaseName<InjectionCase>);

// Between the angle brackets of RCPT TO:<...> this address would close the first command and add a
// second one for another mailbox, so Send has to refuse the mail instead of adjusting the text.
TEST_F(SmtpClientTest, ARecipientWithALineBreakIsRefusedBeforeAnythingIsSent)
{
    TMailMessage message = Message();
    message.Recipients = {QStringLiteral("one@example.org>\r\nRCPT TO:<thief@example.net")};
    TSmtpClient client(Server());

    EXPECT_FALSE(client.Send(message));
    EXPECT_FALSE(client.ErrorText().isEmpty());
    EXPECT_TRUE(fSmtp.Messages().isEmpty());
}

struct FailureCase
{
    const char* Name;
    std::function<void(TSmtpClient::TServer&)> change;
    QString errorPart;
};

class SmtpFailureTest : public SmtpClientTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(SmtpFailureTest, NothingIsDeliveredAndTheLibraryTellsWhy)
{
    TSmtpClient::TServer server = Server();
    // The change has to come before the client is built, since the client receives the settings in
    // its constructor.
    GetParam().change(server);
    TSmtpClient client(server);

    EXPECT_FALSE(client.Send(Message()));

    EXPECT_TRUE(client.ErrorText().contains(GetParam().errorPart, Qt::CaseInsensitive))
        << client.ErrorText().toStdString();
    EXPECT_TRUE(fSmtp.Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmtpFailureTest,
    ::testing::Values(
        FailureCase{"CertificateOfAnUnknownAuthority", [](auto& server) { server.CaFile.clear(); },
                    QStringLiteral("certificate")},
        FailureCase{"CertificateForAnotherName",
                    [](auto& server) { server.Host = QStringLiteral("localhost"); }, QStringLiteral("name")},
        FailureCase{"WrongPassword", [](auto& server) { server.Password = QStringLiteral("guess"); },
                    QStringLiteral("login")},
        FailureCase{"NoServerListening", [](auto& server) { server.Port = 1; }, QStringLiteral("connect")}),
    CaseName<FailureCase>);

// Runs its own server because the fixture's gets no extra argument. The settings are otherwise the
// working ones, so the failure has to come from --close-on-data.
TEST(SmtpClientClosingServerTest, AServerThatClosesDuringTheMessageIsAFailure)
{
    TLocalServer smtp(QStringLiteral("smtp_server.py"), {QStringLiteral("--close-on-data")});
    TSmtpClient client({.Host = QStringLiteral("127.0.0.1"),
                        .Port = smtp.Port(),
                        .HeloName = QStringLiteral("pendrel.test"),
                        .Username = QStringLiteral("pilot"),
                        .Password = QStringLiteral("secret"),
                        .RequireTls = true,
                        .CaFile = smtp.CaFile()});
    TMailMessage message;
    message.From = QStringLiteral("server@example.org");
    message.Recipients = {QStringLiteral("one@example.org")};
    message.BodyLines = {QStringLiteral("text")};

    EXPECT_FALSE(client.Send(message));
    EXPECT_FALSE(client.ErrorText().isEmpty());
}

} // namespace
