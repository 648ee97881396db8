// A supervision unit registering a race flown on a real simulator process with a task database of the
// test's own on 127.0.0.1: the task is checked once it is online, and its result goes up when it ends.

#include "LocalServer.h"
#include "RaceUnitFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives empty bytes, so the failure shows in the comparisons that use
// them.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TaskDatabaseEndToEndTest : public RaceUnitFixture
{
protected:
    void SetUp() override
    {
        // The two texts tell the requests apart: the test expects "nbresults=" at the end of the
        // upload and "server=" in the check. The upload does hold "serverid=", but that does not
        // contain "server=".
        fDatabase.SetReplies(QJsonArray{
            QJsonObject{{u"when"_s, u"nbresults="_s}, {u"body"_s, u"<p>Thank you Tolmo!</p>"_s}},
            QJsonObject{{u"when"_s, u"server="_s},
                        {u"body"_s, u"ticket=TK-9\r\ntaskshortname=PND1\r\nbestscore=812\r\nbestmpscore=790\r\n"_s}}});
        SetUpRace(kFourPilotsRace, 1, [this](TConfiguration& config) {
            config.CTDB.UseCTDB = true;
            config.ServiceAddresses.TaskDatabase = u"http://"_s + fDatabase.Address();
            // The flight plan carries the database's identifiers of the task.
            QByteArray plan = Bytes(SamplePlan(1));
            // The replacement needs a [Task] line ended by CR LF; without one the plan stays as it
            // was and the request checks below fail. The plan is rewritten during setup, before
            // StartTask, so the checksum covers the two added lines as well.
            plan.replace("[Task]\r\n", "[Task]\r\nTaskID=4711\r\nTaskVersion=3\r\n");
            QFile file(SamplePlan(1));
            // A failure here leaves the lambda, not SetUp, which then goes on with an emptied or
            // unchanged plan.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(plan);
        });
    }

    TLocalServer fDatabase{u"http_server.py"_s};
};

// Two memo texts mark the two stages. The reply to the first request supplies the short name and
// the ticket, and the ticket has to come back in the second request.
TEST_F(TaskDatabaseEndToEndTest, TheTaskIsCheckedWhenOnlineAndItsResultGoesUpWhenTheRaceEnds)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return UnitMemoHas(u"Current task is a valid Condor-Club task!"_s); }, 30000))
        << UnitMemo().toStdString();
    EXPECT_EQ(fUnit->TaskDatabase().CTDBTaskShortName(), u"PND1"_s);
    ASSERT_TRUE(SuperviseUntil([&] { return UnitMemoHas(u"Results uploaded to the Condor-Club!"_s); }, 90000))
        << UnitMemo().toStdString();

    const QList<QJsonObject> requests = fDatabase.Requests();
    // Exactly two requests are expected, one check and one upload. A repeated check or a second
    // upload would fail here, before the bodies are read by index.
    ASSERT_EQ(requests.size(), 2);
    // The checksum by hand: the plan's lines, each ended by LF, the whole trimmed.
    QByteArray lines = Bytes(SamplePlan(1));
    // For example, "[Task]\r\nTaskID=4711\r\n" is hashed as "[Task]\nTaskID=4711", without the
    // last line end. The same checksum must appear in both requests.
    lines.replace("\r\n", "\n");
    const QByteArray crc = QCryptographicHash::hash(lines.trimmed(), QCryptographicHash::Md5).toHex();
    const QString check = requests[0][u"body"_s].toString();
    EXPECT_TRUE(check.startsWith(u"idtask=4711&version=3&server=%"_s)) << check.toStdString();
    EXPECT_TRUE(check.endsWith(u"&crc="_s + QString::fromLatin1(crc))) << check.toStdString();

    const QStringList results = RaceResults();
    ASSERT_EQ(results.size(), 1);
    // "DSRace<number> <date>_<time>.csv"
    const QString raceId = results[0].mid(6).section(u' ', 0, 0);
    // Trimming before the split keeps a final line end from adding an empty line, which would make
    // the expected count one too high.
    const QByteArrayList resultLines = Bytes(QDir(ServerDirectory(0)).filePath(u"RaceResults/"_s + results[0]))
                                           .trimmed()
                                           .split('\n');
    const QString upload = requests[1][u"body"_s].toString();
    EXPECT_TRUE(upload.startsWith(u"idtask=4711&version=3&crc="_s + QString::fromLatin1(crc) +
                                  u"&ticket=TK-9&serverid="_s + raceId + u"&result_1=%"_s))
        << upload.toStdString();
    // The expected count is one less than the lines of the result file, so a file of five lines
    // has to be announced as nbresults=4.
    EXPECT_TRUE(upload.endsWith(u"&nbresults="_s + QString::number(resultLines.size() - 1))) << upload.toStdString();
    EXPECT_FALSE(fUnit->TaskDatabase().CTDB()) << "the task's state ends with its upload";
}

} // namespace
