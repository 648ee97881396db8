// A supervision unit delivering the log and race result of a race flown on a real simulator process to
// a mail server and an FTP folder of the test's own.

#include "LocalServer.h"
#include "UnitFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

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
flight 230 land Ann
)";

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LogDeliveryEndToEndTest : public UnitFixture
{
protected:
    LogDeliveryEndToEndTest() : UnitFixture(Backend::Desktop) {}

    void SetUp() override
    {
        fTimeScale = 120;
        fCycleMs = 250;
        InstallServer(0, {u"Scenario=scenario.txt"_s, u"RaceMinutes=10"_s});
        WriteScenario(0, kTwoPilots);
        TConfiguration& config = fConfig.Configuration;
        config.Timeout = 3;
        config.DedicatedServers[0].AutomaticStart = false;
        config.DedicatedServers[0].JoinTimeLimit = 1;
        config.CloseServerAfterAllLanding.CloseServer = true;
        config.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = false;
        config.CloseServerAfterAllLanding.AfterMinutes = 0;
        TLogfileConfig& logs = config.Logfile;
        logs.UseLogfiles = true;
        logs.SaveAsCSV = true;
        logs.Filename = u"Race-<FPL>-<RACENUMBER>.csv"_s;
        logs.RaceResultFile = u"Result-<FPL>-<RACENUMBER>.csv"_s;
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
        CreateFrame();
        fUnit->LogDelivery().SetCaFile(fSmtp.CaFile());
        const QFileInfo plan(SamplePlan(1));
        fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
    }

    TLocalServer fSmtp{u"smtp_server.py"_s};
    TLocalServer fFtp{u"ftp_server.py"_s};
};

TEST_F(LogDeliveryEndToEndTest, TheRacesLogAndResultReachTheMailServerAndTheFtpFolder)
{
    TCompetitionVariables none;
    InitCompetitionVariables(none);
    ASSERT_TRUE(RunOperation(fUnit->Lifecycle().StartDedicatedServer(none, 0, QString(), false, false), 20000))
        << UnitMemo().toStdString();
    const QDir uploaded(fFtp.Folder() + u"/logs/server1"_s);
    const auto delivered = [&] {
        return fSmtp.Messages().size() == 1 && uploaded.entryList(QDir::Files).size() == 2;
    };
    ASSERT_TRUE(SuperviseUntil(delivered, 90000)) << UnitMemo().toStdString();

    const QDir logs(fFolder.filePath(u"logs"_s));
    const QStringList logFiles = logs.entryList({u"Race-*.csv"_s}, QDir::Files);
    const QStringList results = logs.entryList({u"Result-*.csv"_s}, QDir::Files);
    ASSERT_EQ(logFiles.size(), 1);
    ASSERT_EQ(results.size(), 1);
    const QByteArray log = Bytes(logs.filePath(logFiles[0]));
    const QByteArray result = Bytes(logs.filePath(results[0]));
    EXPECT_TRUE(log.contains("Tom;T1;"));
    EXPECT_FALSE(result.isEmpty());
    EXPECT_EQ(Bytes(uploaded.filePath(logFiles[0])), log);
    EXPECT_EQ(Bytes(uploaded.filePath(results[0])), result);

    const QJsonObject mail = fSmtp.Messages().first();
    EXPECT_EQ(mail[u"rcpt_tos"].toArray(), QJsonArray({u"results@example.org"_s}));
    EXPECT_TRUE(mail[u"subject"].toString().startsWith(u"Race 1 on "_s)) << mail[u"subject"].toString().toStdString();
    const QJsonArray attachments = mail[u"attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0][u"filename"].toString(), results[0]);
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][u"content"].toString().toLatin1()), result);
    EXPECT_EQ(attachments[1][u"filename"].toString(), logFiles[0]);
    EXPECT_EQ(QByteArray::fromBase64(attachments[1][u"content"].toString().toLatin1()), log);
    EXPECT_TRUE(UnitMemoHas(u"Sending Logfile via Mail."_s));
    EXPECT_TRUE(UnitMemoHas(u"Upload logfile to the FTP server."_s));
    EXPECT_FALSE(UnitMemo().contains(u"[Error]"_s)) << UnitMemo().toStdString();
}

} // namespace
