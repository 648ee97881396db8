// Webhook posts against web servers the test starts on 127.0.0.1: the JSON and the plain message as
// they arrive, the order per target, the two retries after their pauses on the virtual clock, and
// targets that hang, refuse or fail costing the others nothing.

#include "web/Notifier.h"
#include "web/WebhookDelivery.h"

#include "LocalServer.h"
#include "platform/VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kTime = 1783173909000; // 2026-07-04 14:05:09 UTC

// Each event carries the same kTime, which is why the expected bodies can hold a fixed time. Task,
// Leader, Pilots and Detail stay unset unless the test fills them in.
TNotificationEvent event(TNotificationKind kind, const QString& server = u"Alps Cup"_s)
{
    TNotificationEvent made;
    made.Kind = kind;
    made.UtcMilliseconds = kTime;
    made.Server = server;
    return made;
}

QString url(const TLocalServer& server, const QString& path) { return u"http://"_s + server.Address() + path; }

// The bodies the server received, as UTF-8 text (the server records bytes as Latin-1).
QStringList bodies(const TLocalServer& server)
{
    QStringList found;
    for (const QJsonObject& request : server.Requests()) {
        // The "ö" of "Jörg" is sent as two bytes and recorded as two characters. toLatin1 turns
        // these back into the two bytes, and fromUtf8 reads them as one "ö".
        found << QString::fromUtf8(request[u"body"_s].toString().toLatin1());
    }
    return found;
}

// A port on which nobody listens: connections to it are refused.
quint16 refusingPort()
{
    // The system picks a free port, and the probe stops listening when it goes out of scope, after
    // the number has been read.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class WebhookDeliveryTest : public ::testing::Test
{
protected:
    // The log callback refers to the fixture, so a notifier must not outlive its test. The short
    // time-out keeps a test with a hanging server short as well.
    std::unique_ptr<TNotifier> Make(const std::vector<TNotifier::TTarget>& targets)
    {
        auto notifier = std::make_unique<TNotifier>(fClock, targets);
        notifier->SetTimeout(1000ms);
        notifier->OnLog = [this](const QString& line) { fLog << line; };
        return notifier;
    }
    // Lets the workers report; the virtual clock moves only when the test says so.
    void Settle(TNotifier& notifier, const std::function<bool()>& done)
    {
        // PollTimers runs in each round because a retry starts only when the notifier looks at the
        // clock; processing events alone would not send it.
        ASSERT_TRUE(ProcessEventsUntil([&] {
            notifier.PollTimers();
            return done();
        }));
    }

    platform::VirtualClock fClock{kTime, 1000};
    QStringList fLog;
};

} // namespace

TEST_F(WebhookDeliveryTest, PostsTheJsonBodyOfTheKindsATargetWantsInOrder)
{
    TLocalServer server(u"http_server.py"_s);
    auto notifier = Make({{url(server, u"/hook/T0K3N"_s), {u"race_started"_s, u"race_ended"_s}, {}}});
    // The target did not ask for this kind, so only the two posts after it may arrive.
    notifier->Notify(event(TNotificationKind::ServerStarted));
    TNotificationEvent started = event(TNotificationKind::RaceStarted);
    started.Task = u"Lesce"_s;
    notifier->Notify(started);
    TNotificationEvent ended = event(TNotificationKind::RaceEnded);
    ended.Task = u"Lesce"_s;
    ended.Leader = u"Jörg"_s;
    ended.Pilots = 2;
    notifier->Notify(ended);
    Settle(*notifier, [&] { return notifier->Idle(); });

    const QList<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0][u"path"_s].toString(), u"/hook/T0K3N"_s);
    EXPECT_EQ(requests[0][u"headers"_s].toObject()[u"content-type"_s].toString(), u"application/json"_s);
    // Compared as text, so the alphabetical order of the keys counts too. What an event leaves
    // unset is missing from its body: the first one has neither leader nor pilots.
    EXPECT_EQ(bodies(server), (QStringList{
        uR"({"event":"race_started","server":"Alps Cup","task":"Lesce","time":"2026-07-04T14:05:09Z"})"_s,
        uR"({"event":"race_ended","leader":"Jörg","pilots":2,"server":"Alps Cup","task":"Lesce","time":"2026-07-04T14:05:09Z"})"_s}));
}

TEST_F(WebhookDeliveryTest, TemplateTargetGetsAPlainMessage)
{
    TLocalServer server(u"http_server.py"_s);
    // A third field that is not empty is a template: the post is then the filled-in text, sent as
    // plain text, instead of JSON.
    auto notifier = Make({{url(server, u"/chat"_s), {u"server_closed_outside"_s}, u"%server% is down (%event%)"_s}});
    notifier->Notify(event(TNotificationKind::ServerClosedOutside));
    Settle(*notifier, [&] { return notifier->Idle(); });
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0][u"headers"_s].toObject()[u"content-type"_s].toString(),
              u"text/plain; charset=utf-8"_s);
    EXPECT_EQ(bodies(server), QStringList{u"Alps Cup is down (server_closed_outside)"_s});
}

TEST_F(WebhookDeliveryTest, FailedPostIsSentTwiceMoreAfterItsPausesThenGivenUp)
{
    TLocalServer server(u"http_server.py"_s);
    // The 500 is meant for posts that contain "first" and stays in force for the retries; the post
    // with "second" gets through.
    server.SetReplies(QJsonArray{QJsonObject{{u"status"_s, 500}, {u"when"_s, u"first"_s}, {u"keep"_s, true}}});
    // The target also wants delivery_failed, yet the four bodies counted below leave no room for a
    // report about its own failed post.
    auto notifier = Make({{url(server, u"/hook/S3CRET"_s), {u"delivery_failed"_s, u"scheduled_action_run"_s}, {}}});
    TNotificationEvent first = event(TNotificationKind::ScheduledActionRun);
    first.Detail = u"first"_s;
    TNotificationEvent second = event(TNotificationKind::ScheduledActionRun);
    second.Detail = u"second"_s;
    notifier->Notify(first);
    notifier->Notify(second);
    // A reference into the notifier, valid only as long as the notifier lives.
    TWebhookDelivery& delivery = notifier->Delivery(0);
    for (const std::uint32_t pause : TWebhookDelivery::kBackoffMs) {
        Settle(*notifier, [&] { return delivery.RetryWaiting(); });
        const qsizetype before = server.Requests().size();
        // The retry waits for its pause on the clock, however long the test waits in real time.
        fClock.advance(pause - 1);
        notifier->PollTimers();
        QCoreApplication::processEvents();
        // One millisecond short of the pause nothing may be under way; the next millisecond makes
        // the retry due, and exactly one more request has to arrive.
        EXPECT_FALSE(delivery.InFlight());
        fClock.advance(1);
        Settle(*notifier, [&] { return server.Requests().size() == before + 1; });
    }
    Settle(*notifier, [&] { return notifier->Idle(); });
    const QStringList received = bodies(server);
    // One first try, one retry for each of the two pauses, then the second post: 1 + 2 + 1 = 4.
    // The second post is received last, so it waited until the first was given up.
    ASSERT_EQ(received.size(), 4);
    EXPECT_EQ(received.mid(0, 3), QStringList(3, received[0]));
    EXPECT_TRUE(received[0].contains(u"first"_s));
    EXPECT_TRUE(received[3].contains(u"second"_s));
    ASSERT_EQ(fLog.size(), 1);
    EXPECT_TRUE(fLog[0].contains(u"status 500"_s)) << fLog[0].toStdString();
    // The path of a webhook address can hold a secret, so the log line may not show it.
    EXPECT_FALSE(fLog[0].contains(u"S3CRET"_s));
}

TEST_F(WebhookDeliveryTest, HangingRefusingAndFailingTargetsCostTheOthersNothing)
{
    TLocalServer healthy(u"http_server.py"_s);
    TLocalServer broken(u"http_server.py"_s);
    // One server plays two bad targets. The first target's template puts "hang" into its posts,
    // which get no answer; the other posts to this server are answered with 500.
    broken.SetReplies(QJsonArray{QJsonObject{{u"hang"_s, true}, {u"when"_s, u"hang"_s}, {u"keep"_s, true}},
                                 QJsonObject{{u"status"_s, 500}, {u"keep"_s, true}}});
    const QStringList started = {u"server_started"_s};
    auto notifier = Make({
        {url(broken, u"/hang"_s), started, u"hang %server%"_s},
        {u"http://127.0.0.1:%1/refused"_s.arg(refusingPort()), started, {}},
        {url(broken, u"/fails"_s), started, {}},
        {url(healthy, u"/fine/T0K"_s), {u"server_started"_s, u"delivery_failed"_s}, u"%event% %server% %detail%"_s},
    });
    notifier->SetTimeout(800ms);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 3; ++i) {
        notifier->Notify(event(TNotificationKind::ServerStarted, u"S%1"_s.arg(i)));
    }
    EXPECT_LT(elapsed.elapsed(), 200); // Notify returns at once
    Settle(*notifier, [&] { return bodies(healthy).size() == 3; });
    EXPECT_LT(elapsed.elapsed(), 800); // not held up by the hanging target's time-out
    // The trailing blank is the template's own: %detail% is empty for these events.
    EXPECT_EQ(bodies(healthy), (QStringList{u"server_started S0 "_s, u"server_started S1 "_s, u"server_started S2 "_s}));

    // Through their retries, each broken target gives up its first post and the healthy one hears of it.
    for (int round = 0; round < 8 && bodies(healthy).size() < 6; ++round) {
        // Each round waits until none of the three bad targets has a post under way, then moves
        // the clock by the last pause so that waiting retries become due. Six bodies are the three
        // first events plus one failure report for each bad target; the limit of eight rounds ends
        // the loop if reports stay away.
        Settle(*notifier, [&] {
            return !notifier->Delivery(0).InFlight() && !notifier->Delivery(1).InFlight() &&
                   !notifier->Delivery(2).InFlight();
        });
        fClock.advance(TWebhookDelivery::kBackoffMs.back());
        notifier->PollTimers();
    }
    Settle(*notifier, [&] { return bodies(healthy).size() >= 6; });
    for (const QString& report : bodies(healthy).mid(3)) {
        // Two blanks after the event because a failure report has no server name to fill %server%.
        // The report names the kind and the host but, as checked next, not the path.
        EXPECT_TRUE(report.startsWith(u"delivery_failed  notification \"server_started\" to http://127.0.0.1:"_s))
            << report.toStdString();
        EXPECT_FALSE(report.contains(u"/hang"_s) || report.contains(u"/refused"_s) || report.contains(u"/fails"_s));
    }
    for (const QString& line : fLog) {
        EXPECT_FALSE(line.contains(u"/fine/T0K"_s) || line.contains(u"/hang"_s) || line.contains(u"/fails"_s))
            << line.toStdString();
    }
}

TEST_F(WebhookDeliveryTest, FullQueueDropsTheOldestWaitingPostAndCountsIt)
{
    TLocalServer server(u"http_server.py"_s);
    // Without "keep" the hang applies once, so the retry of S0 is answered.
    server.SetReplies(QJsonArray{QJsonObject{{u"hang"_s, true}, {u"when"_s, u"\"S0\""_s}}});
    auto notifier = Make({{url(server, u"/hook"_s), {u"server_started"_s}, {}}});
    // This makes kQueueLimit + 5 posts, S0 to S(kQueueLimit + 4). S0 is kept although it is the
    // oldest, as it is already being sent; S1 to S5 are dropped. S0 and the posts from S6 on are
    // then exactly kQueueLimit, so Waiting counts S0 too.
    for (int i = 0; i <= TWebhookDelivery::kQueueLimit + 4; ++i) {
        notifier->Notify(event(TNotificationKind::ServerStarted, u"S%1"_s.arg(i)));
    }
    EXPECT_EQ(notifier->Delivery(0).Dropped(), 5);
    EXPECT_EQ(notifier->Delivery(0).Waiting(), TWebhookDelivery::kQueueLimit);
    ASSERT_FALSE(fLog.isEmpty());
    EXPECT_TRUE(fLog.back().contains(u"(5 so far)"_s)) << fLog.back().toStdString();
    // The hung post times out and is retried; the posts after it are the newest, the oldest gone.
    Settle(*notifier, [&] { return notifier->Delivery(0).RetryWaiting(); });
    fClock.advance(TWebhookDelivery::kBackoffMs[0]);
    // The requests are the hung S0, its retry and then S6, the oldest post that was not dropped.
    Settle(*notifier, [&] { return server.Requests().size() >= 3; });
    EXPECT_TRUE(bodies(server)[1].contains(u"\"S0\""_s));
    EXPECT_TRUE(bodies(server)[2].contains(u"\"S6\""_s));
}
