// A race flown on a real simulator process, published on two server lists at once: a web list of the
// test's own on 127.0.0.1 and a local file. Every report of the race reaches both, in the same order.

#include "LocalServer.h"
#include "RaceUnitFixture.h"
#include "core/TextFunctions.h"
#include "supervision/ServerlistPublishing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// The script gives the lists something hard to carry: a pilot's name with a blank in it and a chat
// text with a comma. Ann neither turns nor finishes, and her landing is the last step, so the
// closing report can come only after both pilots are down.
const char* const kTwoPilotsRace = R"(load 5 connect "Tom Smith" 101 T1
load 5 connect Ann 102 A2
load 10 join "Tom Smith"
load 10 join Ann
flight 10 release "Tom Smith"
flight 10 release Ann
flight 40 chat "Tom Smith" good luck, all
flight 70 starttask "Tom Smith"
flight 70 starttask Ann
flight 120 turn "Tom Smith"
flight 200 finish "Tom Smith"
flight 220 land "Tom Smith"
flight 240 land Ann
)";

// The values of a file line, quotes taken off.
QStringList FileValues(const QString& line)
{
    // A small state machine over the characters: a comma ends a value outside quotes and belongs
    // to the value inside them. The line talking,"good luck, all" gives the two values talking and
    // good luck, all.
    QStringList values;
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // The doubled quote has to be looked for before the single one, or its first half
            // would end the quoted part. One quote is kept and the index skips the second.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                value += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    // No comma follows the last value, so it is added here. An empty line would therefore give one
    // empty value, which is why FileReports leaves empty lines out.
    values << value;
    return values;
}

// A web query in the order of a file line: the action, the url, the stamp, then the values.
QStringList WebValues(const QString& query)
{
    // These three are picked out by name, wherever they stand in the query. One that is missing
    // stays an empty string, so the result has at least three entries and the later values keep
    // their places.
    QString action;
    QString url;
    QString stamp;
    QStringList values;
    for (const QString& pair : query.split(u'&')) {
        const QString name = pair.section(u'=', 0, 0);
        // The query is split first and decoded afterwards, so an encoded & or = inside a value
        // does not cut it. Taking everything from section 1 on also keeps further equals signs in
        // the value.
        const QString value = QUrl::fromPercentEncoding(pair.section(u'=', 1).toLatin1());
        if (name == u"action"_s) {
            action = value;
        } else if (name == u"url"_s) {
            url = value;
        } else if (name == u"datetime"_s) {
            stamp = value;
        } else {
            values << value;
        }
    }
    return QStringList{action, url, stamp} + values;
}

// Both lists are read back into the same shape, a list of values per report with action, link and
// stamp in front, so that the web list and the file can be compared directly.
class ServerlistEndToEndTest : public RaceUnitFixture
{
protected:
    void SetUp() override
    {
        QDir(fWeb.Folder()).mkpath(u"lists"_s);
        // The list's own folder answers with this address and a line end behind it. The test
        // expects the letters of the bare address, so the line end must not get into the link.
        Write(QDir(fWeb.Folder()).filePath(u"lists/getip.php"_s), "192.0.2.7\r\n");
        Write(QDir(fWeb.Folder()).filePath(u"lists/processinput.php"_s), "OK");
        fServerlistServices = &fServices;
        SetUpRace(kTwoPilotsRace, 1, [this](TConfiguration& config) {
            // With the task database off, the race has just the two lists below to report to.
            config.CTDB.UseCTDB = false;
            config.AlternateServerlist.UseIt = true;
            // Both entries have the same shape: the second has a local folder where the first has
            // a web address, and a file name where the first has a script.
            config.AlternateServerlist.Serverlists = {
                {u"http://"_s + fWeb.Address() + u"/lists"_s, u"processinput.php"_s, 0, 0, true, true, true, true},
                {fFiles.path(), u"serverlist.txt"_s, 1, 0, true, true, true, true}};
            // No file is written for this path. The address the test expects lies under lists, so
            // a link built from this service's answer would not match.
            config.ServiceAddresses.ExternalAddressService = u"http://"_s + fWeb.Address() + u"/maker/getip.php"_s;
        });
    }

    // ASSERT_TRUE leaves just this function when the file cannot be opened: the failure is
    // recorded, but SetUp goes on. The file is flushed and closed when the local QFile goes out of
    // scope.
    static void Write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The same web server also answers address requests, so the requests are filtered by script
    // path. What follows the question mark is the report itself.
    QList<QStringList> WebReports() const
    {
        QList<QStringList> reports;
        for (const QJsonObject& request : fWeb.GetRequests()) {
            const QString path = request[u"path"_s].toString();
            if (path.startsWith(u"/lists/processinput.php?"_s)) {
                reports << WebValues(path.section(u'?', 1));
            }
        }
        return reports;
    }
    // This is called again and again while the race runs, so the file is opened anew each time. A
    // file that is not there yet counts as no reports, not as an error.
    QList<QStringList> FileReports() const
    {
        QList<QStringList> reports;
        QFile file(QDir(fFiles.path()).filePath(u"serverlist.txt"_s));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromLatin1(file.readAll()).split(u"\r\n"_s)) {
                if (!line.isEmpty()) {
                    reports << FileValues(line);
                }
            }
        }
        return reports;
    }
    // The check for an empty list must come first, since back() needs an element. Calling front()
    // on a report is fine because both parsers return at least one value.
    static bool Ended(const QList<QStringList>& reports)
    {
        return !reports.isEmpty() && reports.back().front() == u"deleteflight"_s;
    }

    TLocalServer fWeb{u"http_server.py"_s};
    QTemporaryDir fFiles;
    TServerlistServices fServices;
};

// The two lists are compared with each other once, in full. After that the web reports stand for
// both, and the remaining checks look at those alone.
TEST_F(ServerlistEndToEndTest, EveryReportOfTheRaceReachesTheWebListAndTheFileInOrder)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    // Waiting for both lists matters: the final report may reach one before the other, and a
    // comparison made in between would fail on a race that went well.
    ASSERT_TRUE(SuperviseUntil([&] { return Ended(WebReports()) && Ended(FileReports()); }, 90000))
        << UnitMemo().toStdString();

    const QList<QStringList> web = WebReports();
    EXPECT_EQ(FileReports(), web) << "both lists got the same reports in the same order";
    // The lists get the letters of the address the list's own service answered, and the port.
    const QString link = ServerAddressLetters(u"192.0.2.7 "_s + QString::number(fUnit->Config().DedicatedServers[0].Port));
    QStringList actions;
    QStringList statuses;
    for (const QStringList& report : web) {
        EXPECT_EQ(report[1], link) << report.join(u',').toStdString();
        // Link and stamp are dropped, which leaves a text that can be compared. The values
        // talking, link, stamp, Tom Smith and good luck, all become "talking Tom Smith|good luck,
        // all"; a report of just three values becomes its bare action.
        actions << report[0] + (report.size() > 3 ? u' ' + report.mid(3).join(u'|') : QString());
        if (report[0] == u"updateflight"_s) {
            statuses << report[3];
        }
    }
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_TRUE(actions.front().startsWith(u"createflight "_s + fUnit->Config().DedicatedServers[0].ServerName))
        << actions.join(u'\n').toStdString();
    // Comparing with the bare word also shows that the closing report carries no values of its
    // own.
    EXPECT_EQ(actions.back(), u"deleteflight"_s);
    EXPECT_EQ(actions.count(u"deleteflight"_s), 1);
    // Compares the first places of two reports. A report that never came has index -1 and makes
    // the answer false, so a missing report cannot pass as an early one.
    const auto before = [&](const QString& first, const QString& second) {
        const qsizetype a = actions.indexOf(first);
        const qsizetype b = actions.indexOf(second);
        return a >= 0 && b >= 0 && a < b;
    };
    for (const QString& expected :
         {u"useradd Tom Smith"_s, u"useradd Ann"_s, u"event Tom Smith|14"_s, u"userjoined Tom Smith"_s,
          u"userjoined Ann"_s, u"talking Tom Smith|good luck, all"_s, u"event Tom Smith|19"_s, u"event Ann|19"_s}) {
        EXPECT_TRUE(actions.contains(expected)) << expected.toStdString() << "\n" << actions.join(u'\n').toStdString();
    }
    EXPECT_TRUE(before(u"useradd Tom Smith"_s, u"userjoined Tom Smith"_s));
    EXPECT_TRUE(before(u"userjoined Ann"_s, u"event Ann|19"_s));
    // Pilots may join, the race start is awaited, then the race runs to the end.
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.front(), u"0"_s);
    EXPECT_TRUE(statuses.contains(u"1"_s)) << statuses.join(u',').toStdString();
    // From the first "2" on, each status has to be "2" again. With 0, 0, 1, 2, 2 the index is 3,
    // two entries are left and both count; a later return to "1" would make the count too small.
    const qsizetype running = statuses.indexOf(u"2"_s);
    ASSERT_GE(running, 0) << statuses.join(u',').toStdString();
    EXPECT_EQ(statuses.mid(running).count(u"2"_s), statuses.size() - running) << statuses.join(u',').toStdString();
    EXPECT_FALSE(UnitMemo().contains(u"[Error] Serverlist"_s)) << UnitMemo().toStdString();
}

} // namespace
