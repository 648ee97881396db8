// A supervision unit reporting to webhook targets while a real simulator process flies a race, and
// while one crashes in its race: each post as it arrives at a web server of the test's own, beside a
// target that never answers. The expected bodies are written from the documented fields.

#include "LocalServer.h"
#include "RaceUnitFixture.h"
#include "web/Notifier.h"
#include "web/WebhookDelivery.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

class NotificationEndToEndTest : public RaceUnitFixture
{
protected:
    void SetUp() override
    {
        fHanging.SetReplies(QJsonArray{QJsonObject{{u"hang"_s, true}, {u"keep"_s, true}}});
        QStringList every;
        for (const TNotificationKindInfo& info : NotificationKinds()) {
            every << info.Name;
        }
        std::vector<TNotifier::TTarget> targets;
        targets.push_back({u"http://"_s + fHanging.Address() + u"/hook/H4NG"_s, every, {}});
        targets.push_back({u"http://"_s + fHook.Address() + u"/hook/T0K3N"_s, every, {}});
        fNotifier = std::make_unique<TNotifier>(Clock(), targets);
        fNotifier->SetTimeout(3000ms);
        fNotifications = fNotifier.get();
        fStarted = QDateTime::currentDateTimeUtc().addSecs(-1);
        SetUpRace(kFourPilotsRace, 1, [](TConfiguration& config) {
            config.DedicatedServers[0].ServerName = u"Ridge Cup"_s;
        });
    }
    void TearDown() override
    {
        fUnit.reset();
        fNotifier.reset();
    }

    // The posts received, each checked for its address, type and time, then shown without the time.
    QStringList Posts() const
    {
        QStringList posts;
        for (const QJsonObject& request : fHook.Requests()) {
            EXPECT_EQ(request[u"path"_s].toString(), u"/hook/T0K3N"_s);
            EXPECT_EQ(request[u"headers"_s][u"content-type"_s].toString(), u"application/json"_s);
            QJsonObject body = QJsonDocument::fromJson(request[u"body"_s].toString().toLatin1()).object();
            const QDateTime time = QDateTime::fromString(body.take(u"time"_s).toString(), Qt::ISODate);
            EXPECT_TRUE(time.isValid() && time.timeSpec() == Qt::UTC && time >= fStarted &&
                        time <= QDateTime::currentDateTimeUtc())
                << request[u"body"_s].toString().toStdString();
            // Whether the leader is known when the race starts depends on how soon the unit looks: the
            // simulator shows him a moment after the start.
            if (body.value(u"event"_s).toString() == u"race_started"_s) {
                EXPECT_TRUE(body.take(u"leader"_s).toString(u"Tom"_s) == u"Tom"_s);
            }
            posts << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        return posts;
    }
    bool Received(int count) const { return fHook.Requests().size() >= count; }

    TLocalServer fHook{u"http_server.py"_s};
    TLocalServer fHanging{u"http_server.py"_s};
    std::unique_ptr<TNotifier> fNotifier;
    QDateTime fStarted;
};

TEST_F(NotificationEndToEndTest, ARaceIsReportedFromItsStartToItsEnd)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return UnitMemoHas(u"CDS is closed."_s); }, 90000)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return Received(4) && fNotifier->Delivery(1).Waiting() == 0; }, 10000));
    // Only this race: the unit goes on with the next flight plan of the server's list.
    EXPECT_EQ(Posts().mid(0, 4).join(u'\n').toStdString(),
              QStringList({
                  uR"({"event":"server_started","pilots":0,"server":"Ridge Cup","task":"Sample 1"})"_s,
                  uR"({"event":"task_loaded","pilots":0,"server":"Ridge Cup","task":"Sample 1"})"_s,
                  uR"({"event":"race_started","pilots":4,"server":"Ridge Cup","task":"Sample 1"})"_s,
                  uR"({"event":"race_ended","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"Sample 1"})"_s,
              })
                  .join(u'\n')
                  .toStdString())
        << UnitMemo().toStdString();
    // The target that never answers still holds its first post; it held up nothing else.
    EXPECT_TRUE(fNotifier->Delivery(0).Busy());
}

TEST_F(NotificationEndToEndTest, AServerKilledInItsRaceIsReportedClosedOutsideAndItsRaceEnded)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4 && fUnit->Display().Leader == u"Tom"_s; }, 30000))
        << UnitMemo().toStdString();
    fDesktop->endProcessesBelow(fFolder.path().toStdString());
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 0; }, 5000)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return Received(5) && fNotifier->Delivery(1).Waiting() == 0; }, 10000));
    Supervise(2000);
    const QStringList posts = Posts();
    ASSERT_EQ(posts.size(), 5) << posts.join(u'\n').toStdString();
    EXPECT_EQ(posts.mid(2).join(u'\n').toStdString(),
              QStringList({
                  uR"({"event":"race_started","pilots":4,"server":"Ridge Cup","task":"Sample 1"})"_s,
                  uR"({"event":"server_closed_outside","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"Sample 1"})"_s,
                  uR"({"event":"race_ended","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"Sample 1"})"_s,
              })
                  .join(u'\n')
                  .toStdString());
}

} // namespace
