// A supervision unit delivering the log and race result of a race flown on a real simulator process to
// a mail server and an FTP folder of the test's own.

#include "LocalServer.h"
#include "RaceUnitFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so two unreadable
// files would compare as equal. The test therefore first checks that the local files have content.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogDeliveryEndToEndTest : public RaceUnitFixture
{
protected:
    void SetUp() override
    {
        // SetUpRace calls this function before it makes the unit, so the unit starts with the
        // addresses of the two local servers. Those are members and already exist when SetUp runs,
        // which is why their port and address can be read here.
        SetUpRace(kFourPilotsRace, 1, [this](TConfiguration& config) {
            TLogfileConfig& logs = config.Logfile;
            logs.Subject = u"Race <RACENUMBER> on <SERVERNAME>"_s;
            logs.SendOption = 3;
            logs.AttachmentUse = 0;
            logs.EmailConfig = {.SMTPServer = u"127.0.0.1"_s,
                                .Username = u"pilot"_s,
                                .Password = u"secret"_s,
                                .Recipient = u"results@example.org"_s,
                                .OwnAddress = u"server@example.org"_s,
                                .Port = fSmtp.Port(),
                                .UseTSL = true,
                                .HeloName = u"pendrel.test"_s};
            logs.FTPConfig = {.Server = fFtp.Address(),
                              .Username = u"pilot"_s,
                              .Password = u"secret"_s,
                              .Passive = true,
                              .RemoteDirectory = u"logs/server1"_s};
        });
        // Has to follow SetUpRace: until then there is no unit whose delivery could take the mail
        // server's CA file.
        fUnit->LogDelivery().SetCaFile(fSmtp.CaFile());
    }

    TLocalServer fSmtp{u"smtp_server.py"_s};
    TLocalServer fFtp{u"ftp_server.py"_s};
};

TEST_F(LogDeliveryEndToEndTest, TheRacesLogAndResultReachTheMailServerAndTheFtpFolder)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    const QDir uploaded(fFtp.LoginFolder() + u"/logs/server1"_s);
    // One mail carries both files, while the FTP folder gets them as two separate uploads, hence
    // the counts 1 and 2.
    const auto delivered = [&] {
        // The worker's status lines reach the memo through the event loop, after the transfers.
        return fSmtp.Messages().size() == 1 && uploaded.entryList(QDir::Files).size() == 2 &&
               UnitMemoHas(u"Sending Logfile via Mail."_s) && UnitMemoHas(u"Upload logfile to the FTP server."_s);
    };
    ASSERT_TRUE(SuperviseUntil(delivered, 90000)) << UnitMemo().toStdString();

    const QDir logs(fFolder.filePath(u"logs"_s));
    // The file names are filled in from the flight plan and race number, so they are looked up by
    // pattern. Exactly one match each is required before index 0 is used below.
    const QStringList logFiles = logs.entryList({u"Race-*.csv"_s}, QDir::Files);
    const QStringList results = logs.entryList({u"Result-*.csv"_s}, QDir::Files);
    ASSERT_EQ(logFiles.size(), 1);
    ASSERT_EQ(results.size(), 1);
    const QByteArray log = Bytes(logs.filePath(logFiles[0]));
    const QByteArray result = Bytes(logs.filePath(results[0]));
    // Rules out two empty arrays passing the comparisons with the uploaded copies.
    EXPECT_TRUE(log.contains("Tom;T1;"));
    EXPECT_FALSE(result.isEmpty());
    // Uploads keep the local file name and must match byte for byte.
    EXPECT_EQ(Bytes(uploaded.filePath(logFiles[0])), log);
    EXPECT_EQ(Bytes(uploaded.filePath(results[0])), result);

    const QJsonObject mail = fSmtp.Messages().first();
    EXPECT_EQ(mail[u"rcpt_tos"].toArray(), QJsonArray({u"results@example.org"_s}));
    // With race number 1 the subject "Race <RACENUMBER> on <SERVERNAME>" becomes "Race 1 on " and
    // the server's name, which is left open here.
    EXPECT_TRUE(mail[u"subject"].toString().startsWith(u"Race 1 on "_s)) << mail[u"subject"].toString().toStdString();
    const QJsonArray attachments = mail[u"attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    // The order is part of the expectation: the race result comes first, the log second. Contents
    // arrive as base64 and are decoded before they are compared.
    EXPECT_EQ(attachments[0][u"filename"].toString(), results[0]);
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][u"content"].toString().toLatin1()), result);
    EXPECT_EQ(attachments[1][u"filename"].toString(), logFiles[0]);
    EXPECT_EQ(QByteArray::fromBase64(attachments[1][u"content"].toString().toLatin1()), log);
    EXPECT_FALSE(UnitMemo().contains(u"[Error]"_s)) << UnitMemo().toStdString();
}

} // namespace
