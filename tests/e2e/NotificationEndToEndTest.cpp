// A supervision unit reporting to webhook targets while a real simulator process flies a race, and
// while one crashes in its race: each post as it arrives at a web server of the test's own.

#include "LocalServer.h"
#include "RaceUnitFixture.h"
#include "web/Notifier.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

class NotificationEndToEndTest : public RaceUnitFixture
{
protected:
    void SetUp() override
    {
        std::vector<TNotifier::TTarget> targets;
        QStringList every;
        for (const TNotificationKindInfo& info : NotificationKinds()) {
            every << info.Name;
        }
        targets.push_back({u"http://"_s + fHook.Address() + u"/hook/T0K3N"_s, every, {}});
        fNotifier = std::make_unique<TNotifier>(Clock(), targets);
        fNotifier->SetTimeout(3000ms);
        fNotifications = fNotifier.get();
        SetUpRace(kFourPilotsRace, 1, [](TConfiguration& config) {
            config.DedicatedServers[0].ServerName = u"Ridge Cup"_s;
        });
    }

    // The posts received, without their time (the real clock's), as compact JSON.
    QStringList Posts() const
    {
        QStringList posts;
        for (const QJsonObject& request : fHook.Requests()) {
            EXPECT_EQ(request[u"path"_s].toString(), u"/hook/T0K3N"_s);
            QJsonObject body = QJsonDocument::fromJson(request[u"body"_s].toString().toLatin1()).object();
            EXPECT_TRUE(body.take(u"time"_s).toString().endsWith(u'Z'));
            posts << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        return posts;
    }
    bool Received(int count) const { return fHook.Requests().size() >= count; }

    TLocalServer fHook{u"http_server.py"_s};
    std::unique_ptr<TNotifier> fNotifier;
};

TEST_F(NotificationEndToEndTest, ARaceIsReportedFromItsStartToItsEnd)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return UnitMemoHas(u"CDS is closed."_s); }, 90000)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return Received(4) && fNotifier->Idle(); }, 10000));
    EXPECT_EQ(Posts().join(u'\n').toStdString(), QStringList({
        uR"({"event":"server_started","pilots":0,"server":"Ridge Cup","task":"Sample1"})"_s,
        uR"({"event":"task_loaded","pilots":0,"server":"Ridge Cup","task":"Sample1"})"_s,
        uR"({"event":"race_started","pilots":4,"server":"Ridge Cup","task":"Sample1"})"_s,
        uR"({"event":"race_ended","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"Sample1"})"_s,
    }).join(u'\n').toStdString()) << UnitMemo().toStdString();
}

TEST_F(NotificationEndToEndTest, AServerKilledInItsRaceIsReportedClosedOutsideAndItsRaceEnded)
{
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 30000)) << UnitMemo().toStdString();
    fDesktop->endProcessesBelow(fFolder.path().toStdString());
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 0; }, 5000)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([&] { return Received(5) && fNotifier->Idle(); }, 10000));
    const QStringList posts = Posts();
    ASSERT_EQ(posts.size(), 5) << posts.join(u'\n').toStdString();
    EXPECT_TRUE(posts[2].startsWith(uR"({"event":"race_started",)"_s)) << posts[2].toStdString();
    EXPECT_EQ(posts.mid(3).join(u'\n').toStdString(), QStringList({
        uR"({"event":"server_closed_outside","pilots":4,"server":"Ridge Cup","task":"Sample1"})"_s,
        uR"({"event":"race_ended","pilots":4,"server":"Ridge Cup","task":"Sample1"})"_s,
    }).join(u'\n').toStdString());
}

} // namespace
