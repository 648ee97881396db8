// The built program run headless with notifications and the status page on: the page shows both
// simulated servers in their races to a real HTTP client, the webhook server of the test receives the
// program's and the servers' events, and an address other than 127.0.0.1 without a token is refused
// with its reason in the program log.

#include "HeadlessProgramFixture.h"
#include "LocalServer.h"
#include "web/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QTcpServer>

#include <algorithm>
#include <csignal>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class HeadlessReportingEndToEndTest : public HeadlessProgramFixture
{
protected:
    void AdjustSettings(TConfiguration& config) override
    {
        config.Notifications.Enabled = true;
        config.Notifications.Targets = {{u"http://"_s + fHook.Address() + u"/hook/T0K3N"_s,
                                         u"program_started,race_started,program_closing"_s, u"%event% %server%"_s}};
        config.StatusPage.Enabled = true;
        config.StatusPage.Address = fAddress;
        config.StatusPage.Port = fPort;
    }
    QStringList Posts() const
    {
        QStringList posts;
        for (const QJsonObject& request : fHook.Requests()) {
            posts << request[u"body"_s].toString();
        }
        return posts;
    }

    TLocalServer fHook{u"http_server.py"_s};
    QString fAddress = u"127.0.0.1"_s;
    quint16 fPort = freePort();
};

TEST_F(HeadlessReportingEndToEndTest, StatusPageShowsTheRacesAndTheEventsArePosted)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return LinesOf(0, u"Race started."_s) >= 1 && LinesOf(1, u"Race started."_s) >= 1; },
                          60000))
        << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u"Notifications go to http://127.0.0.1:%1/********."_s.arg(fHook.Port())))
        << fOutput.toStdString();
    EXPECT_FALSE(fOutput.contains(u"T0K3N"_s));
    EXPECT_TRUE(fOutput.contains(u"The status page is at http://127.0.0.1:%1/."_s.arg(fPort))) << fOutput.toStdString();

    THttpClient client;
    client.SetTimeout(5000ms);
    const THttpClient::TReply reply = client.Get(u"http://127.0.0.1:%1/status.json"_s.arg(fPort));
    ASSERT_TRUE(reply.IsSuccess()) << reply.Status << reply.ErrorText.toStdString();
    const QJsonObject status = QJsonDocument::fromJson(reply.Body).object();
    EXPECT_EQ(status[u"program"_s].toString(), u"Pendrel"_s);
    const QJsonArray servers = status[u"servers"_s].toArray();
    ASSERT_EQ(servers.size(), 2) << reply.Body.constData();
    for (int i = 0; i < 2; ++i) {
        const QJsonObject server = servers[i].toObject();
        EXPECT_EQ(server[u"name"_s].toString(), u"Server %1"_s.arg(i)) << reply.Body.constData();
        EXPECT_GE(server[u"status_code"_s].toInt(), 2) << reply.Body.constData();
        EXPECT_FALSE(server[u"task"_s].toString().isEmpty()) << reply.Body.constData();
        EXPECT_FALSE(server[u"pilots"_s].toArray().isEmpty()) << reply.Body.constData();
        for (const QJsonValue& pilot : server[u"pilots"_s].toArray()) {
            EXPECT_FALSE(pilot[u"name"_s].toString().isEmpty());
            EXPECT_FALSE(pilot[u"state"_s].toString().isEmpty());
        }
        // The status lines as the unit's memo shows them, each after its time.
        const QJsonArray events = server[u"last_events"_s].toArray();
        EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                                [](const QJsonValue& line) { return line.toString().endsWith(u"Race started."_s); }))
            << reply.Body.constData();
    }
    EXPECT_EQ(client.Post(u"http://127.0.0.1:%1/status.json"_s.arg(fPort), "CLOSE"_ba, "text/plain"_ba).Status, 405);

    ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
    ASSERT_TRUE(fProgram.waitForFinished(60000)) << fOutput.toStdString();
    const QStringList posts = Posts();
    ASSERT_GE(posts.size(), 3) << posts.join(u'\n').toStdString();
    EXPECT_EQ(posts.first(), u"program_started "_s);
    EXPECT_EQ(posts.count(u"race_started Server 0"_s) + posts.count(u"race_started Server 1"_s), 2)
        << posts.join(u'\n').toStdString();
    EXPECT_EQ(posts.last(), u"program_closing "_s) << posts.join(u'\n').toStdString();
}

class HeadlessOpenStatusPageTest : public HeadlessReportingEndToEndTest
{
protected:
    HeadlessOpenStatusPageTest() { fAddress = u"0.0.0.0"_s; }
};

TEST_F(HeadlessOpenStatusPageTest, AnotherAddressWithoutATokenIsRefusedAndSaysWhy)
{
    Start();
    ASSERT_TRUE(ReadUntil([this] { return fOutput.contains(u"The status page is not started"_s); }, 30000))
        << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u"[Error] The status page is not started: an address other than 127.0.0.1 needs an "
                                 "access token"_s))
        << fOutput.toStdString();
    THttpClient client;
    client.SetTimeout(2000ms);
    EXPECT_FALSE(client.Get(u"http://127.0.0.1:%1/status.json"_s.arg(fPort)).Received);
}

// The program ending while no server runs: nothing holds the end back, yet the last post still goes out,
// and a target that never answers keeps the program no longer than one post's time-out.
class HeadlessClosingNotificationTest : public HeadlessReportingEndToEndTest
{
protected:
    void AdjustSettings(TConfiguration& config) override
    {
        HeadlessReportingEndToEndTest::AdjustSettings(config);
        config.StatusPage.Enabled = false;
        for (TDedicatedServerConfig& server : config.DedicatedServers) {
            server.Path = fFolder.filePath(u"no server here"_s);
        }
    }
    // SIGTERM once the program runs and its first post has arrived; how long it took to end after it.
    qint64 TerminateWhenRunning()
    {
        EXPECT_TRUE(ReadUntil([this] { return !fHook.Requests().isEmpty(); }, 30000)) << fOutput.toStdString();
        // Its signal handler is set up right after its start.
        ReadUntil([] { return false; }, 500);
        QElapsedTimer spent;
        spent.start();
        ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
        EXPECT_TRUE(fProgram.waitForFinished(60000)) << fOutput.toStdString();
        const qint64 elapsed = spent.elapsed();
        fOutput += QString::fromUtf8(fProgram.readAllStandardOutput());
        fOutput += u"\n(exit code %1) "_s.arg(fProgram.exitCode()) + QString::fromUtf8(fProgram.readAllStandardError());
        return elapsed;
    }
};

TEST_F(HeadlessClosingNotificationTest, TheLastPostWaitingBehindASlowOneStillGoesOutAtTheEnd)
{
    fHook.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"program_started"_s}, {u"delay"_s, 2}}});
    Start();
    TerminateWhenRunning();
    EXPECT_EQ(fProgram.exitCode(), 0) << fOutput.toStdString();
    EXPECT_EQ(Posts(), (QStringList{u"program_started "_s, u"program_closing "_s})) << fOutput.toStdString();
}

TEST_F(HeadlessClosingNotificationTest, ATargetThatNeverAnswersHoldsTheEndNoLongerThanOnePostsTimeOut)
{
    fHook.SetReplies(QJsonArray{QJsonObject{{u"hang"_s, true}, {u"keep"_s, true}}});
    Start();
    const qint64 elapsed = TerminateWhenRunning();
    EXPECT_LT(elapsed, 20000) << fOutput.toStdString();
    EXPECT_TRUE(fOutput.contains(u"[Warning] Notifications not yet delivered are given up as the program ends."_s))
        << fOutput.toStdString();
}

} // namespace
