// The notifications and the status page follow the settings: off by default, made when turned on,
// kept (with their waiting posts) when the settings dialog changed something else, and a page that may
// not start says why in the program log, with no secret in any line.

#include "orchestration/ReportingServices.h"

#include "LocalServer.h"
#include "platform/VirtualClock.h"
#include "settings/Configuration.h"
#include "web/HttpClient.h"
#include "web/Notifier.h"
#include "web/StatusPageServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <future>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class ReportingServicesTest : public ::testing::Test
{
protected:
    platform::VirtualClock fClock{1783173909000, 0};
    std::vector<TStatusServer> fServers;
    QStringList fLog;
    TReportingServices fServices{fClock, [this] { return fServers; }, [this](const QString& line) { fLog << line; }};
};

} // namespace

TEST_F(ReportingServicesTest, BothAreOffByDefault)
{
    fServices.Apply(TConfiguration{});
    EXPECT_EQ(fServices.Notifier(), nullptr);
    EXPECT_EQ(fServices.StatusPage(), nullptr);
    TNotificationEvent event;
    fServices.Notify(event); // nowhere to go, and no harm
    EXPECT_TRUE(fLog.isEmpty());
}

TEST_F(ReportingServicesTest, NotifierIsKeptWhileItsSettingsStayAndMadeAgainWhenTheyChange)
{
    TConfiguration config;
    config.Notifications.Enabled = true;
    config.Notifications.Targets = {{u"https://hooks.example.net/T1/secretpath"_s, u"race_ended"_s, {}}};
    fServices.Apply(config);
    TNotifier* first = fServices.Notifier();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fLog, QStringList{u"Notifications go to https://hooks.example.net/********."_s});
    config.UseUTC = !config.UseUTC;
    fServices.Apply(config);
    EXPECT_EQ(fServices.Notifier(), first);
    config.Notifications.Targets[0].Events = u"race_started"_s;
    fServices.Apply(config);
    ASSERT_NE(fServices.Notifier(), nullptr);
    config.Notifications.Enabled = false;
    fServices.Apply(config);
    EXPECT_EQ(fServices.Notifier(), nullptr);
    EXPECT_FALSE(fLog.join(u'\n').contains(u"secretpath"_s));
}

TEST_F(ReportingServicesTest, StatusPageServesTheControllersServers)
{
    TStatusServer server;
    server.Name = u"Ridge Cup"_s;
    server.StatusCode = 2;
    fServers = {server};
    TConfiguration config;
    config.StatusPage.Enabled = true;
    config.StatusPage.Port = freePort();
    fServices.Apply(config);
    ASSERT_NE(fServices.StatusPage(), nullptr) << fLog.join(u'\n').toStdString();
    EXPECT_EQ(fLog, QStringList{u"The status page is at http://127.0.0.1:%1/."_s.arg(config.StatusPage.Port)});
    THttpClient client;
    client.SetTimeout(5000ms);
    auto reply = std::async(std::launch::async,
                            [&] { return client.Get(u"http://127.0.0.1:%1/status.json"_s.arg(config.StatusPage.Port)); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return reply.wait_for(0ms) == std::future_status::ready; }));
    const QJsonObject status = QJsonDocument::fromJson(reply.get().Body).object();
    EXPECT_EQ(status[u"time"_s].toString(), u"2026-07-04T14:05:09Z"_s);
    EXPECT_EQ(status[u"servers"_s].toArray()[0].toObject()[u"status"_s].toString(), u"join time"_s);
}

TEST_F(ReportingServicesTest, StatusPageThatMayNotStartSaysWhyWithoutItsToken)
{
    TConfiguration config;
    config.StatusPage.Enabled = true;
    config.StatusPage.Address = u"0.0.0.0"_s;
    config.StatusPage.Port = freePort();
    config.StatusPage.AccessToken = u"short-secret"_s;
    fServices.Apply(config);
    EXPECT_EQ(fServices.StatusPage(), nullptr);
    ASSERT_EQ(fLog.size(), 1);
    EXPECT_EQ(fLog[0], u"[Error] The status page is not started: the access token is shorter than 32 characters "
                       "(128 bits)."_s);
    config.StatusPage.AccessToken = TSecret();
    fServices.Apply(config);
    EXPECT_TRUE(fLog.back().contains(u"needs an access token"_s)) << fLog.back().toStdString();
}

// --- the program's end ---

namespace {

TConfiguration notificationsTo(const TLocalServer& server)
{
    TConfiguration config;
    config.Notifications.Enabled = true;
    config.Notifications.Targets = {
        {u"http://"_s + server.Address() + u"/hook"_s, u"program_started,program_closing"_s, u"%event%"_s}};
    return config;
}

} // namespace

TEST_F(ReportingServicesTest, AtTheEndThePostsStillWaitingGoOutBeforeTheServicesAreGone)
{
    TLocalServer hook(u"http_server.py"_s);
    // The first post is slow, so that the last one still waits behind it when the program ends.
    hook.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"program_started"_s}, {u"delay"_s, 1}}});
    auto services = std::make_unique<TReportingServices>(fClock, nullptr, [this](const QString& line) { fLog << line; });
    services->Apply(notificationsTo(hook));
    services->Notify({TNotificationKind::ProgramStarted, 0, {}, {}, {}, -1, {}});
    services->Notify({TNotificationKind::ProgramClosing, 0, {}, {}, {}, -1, {}});
    EXPECT_TRUE(services->FinishDeliveries(10s));
    services.reset();
    QStringList bodies;
    for (const QJsonObject& request : hook.Requests()) {
        bodies << request[u"body"_s].toString();
    }
    EXPECT_EQ(bodies, (QStringList{u"program_started"_s, u"program_closing"_s}));
}

TEST_F(ReportingServicesTest, ATargetThatHangsKeepsTheProgramFromEndingNoLongerThanTheLimit)
{
    TLocalServer hook(u"http_server.py"_s);
    hook.SetReplies(QJsonArray{QJsonObject{{u"hang"_s, true}, {u"keep"_s, true}}});
    auto services = std::make_unique<TReportingServices>(fClock, nullptr, [this](const QString& line) { fLog << line; });
    services->Apply(notificationsTo(hook));
    services->Notify({TNotificationKind::ProgramClosing, 0, {}, {}, {}, -1, {}});
    QElapsedTimer spent;
    spent.start();
    EXPECT_FALSE(services->FinishDeliveries(500ms));
    services.reset();
    EXPECT_LT(spent.elapsed(), 3000);
    EXPECT_EQ(fLog.last(), u"[Warning] Notifications not yet delivered are given up as the program ends."_s);
    EXPECT_EQ(hook.Requests().size(), 1);
}

TEST_F(ReportingServicesTest, WithNothingWaitingTheEndDoesNotWait)
{
    QElapsedTimer spent;
    spent.start();
    EXPECT_TRUE(fServices.FinishDeliveries(10s));
    TConfiguration config;
    config.Notifications.Enabled = true;
    config.Notifications.Targets = {{u"http://127.0.0.1:9/hook"_s, u"program_closing"_s, {}}};
    fServices.Apply(config);
    EXPECT_TRUE(fServices.FinishDeliveries(10s));
    EXPECT_LT(spent.elapsed(), 2000);
}
