// What a supervision unit reports to its notification sink while a server flies a race and while one
// crashes in its race, on the fake desktop with the virtual clock. The expected bodies are written from
// the documented fields: the event, the server's name, the task, the leader as the server shows it and
// the number of pilots on the server.

#include "UnitFixture.h"

#include "core/NotificationSink.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each event as its JSON body would carry it, with the clock's time when it was raised.
class TRecordingSink final : public TNotificationSink
{
public:
    explicit TRecordingSink(const platform::Clock& clock) : fClock(clock) {}

    void Notify(const TNotificationEvent& event) override
    {
        Events.push_back(event);
        ClockAtEvent.push_back(fClock.utcMilliseconds());
    }

    // The bodies without their time, compact, one a line.
    QString Bodies() const
    {
        QStringList bodies;
        for (const TNotificationEvent& event : Events) {
            QJsonObject body = NotificationJson(event);
            body.remove(u"time"_s);
            bodies << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        return bodies.join(u'\n');
    }

    std::vector<TNotificationEvent> Events;
    std::vector<qint64> ClockAtEvent;

private:
    const platform::Clock& fClock;
};

class UnitNotificationsTest : public UnitFixture
{
protected:
    // The server ends each race itself after that many game minutes.
    void Prepare(int raceMinutes)
    {
        fTimeScale = 60;
        InstallServer(0, {u"Scenario=scenario.txt"_s, u"RaceMinutes=%1"_s.arg(raceMinutes)});
        WriteScenario(0, kFourPilots);
        TConfiguration& config = fConfig.Configuration;
        config.DedicatedServers[0].ServerName = u"Ridge Cup"_s;
        config.DedicatedServers[0].AutomaticStart = false;
        config.DedicatedServers[0].JoinTimeLimit = 1;
        config.CloseServerAfterAllLanding.CloseServer = true;
        config.CloseServerAfterAllLanding.OnlyWhenNobodyTalks = false;
        config.CloseServerAfterAllLanding.AfterMinutes = 0;
        fNotifications = &fSink;
        CreateFrame();
        const QFileInfo plan(SamplePlan(1));
        fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
    }

    bool StartTask(int taskId)
    {
        TCompetitionVariables none;
        InitCompetitionVariables(none);
        return RunOperation(fUnit->Lifecycle().StartDedicatedServer(none, taskId, QString(), false, false));
    }

    QString Plan(int taskId) const { return fUnit->Tasklist().GetTaskName(taskId); }

    TRecordingSink fSink{Clock()};
};

TEST_F(UnitNotificationsTest, ARaceIsReportedFromTheServerStartToTheRaceEndAndTheRestartForTheNextFlightPlan)
{
    // Twenty game minutes: the race ends long after all have landed.
    Prepare(20);
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return fSink.Events.size() >= 7; }, 240000))
        << UnitMemo().toStdString() << "\n" << fSink.Bodies().toStdString();
    // The pilots were kicked once all had landed; the race's end still counts the four who flew.
    EXPECT_TRUE(UnitMemoHas(u"Server will be closed now."_s)) << UnitMemo().toStdString();
    // The server's own list brought the next flight plan, which the unit starts the server again for.
    const QString first = Plan(0);
    const QString next = Plan(1);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(fSink.Bodies().toStdString(),
              QStringList({
                  uR"({"event":"server_started","pilots":0,"server":"Ridge Cup","task":"%1"})"_s.arg(first),
                  uR"({"event":"task_loaded","pilots":0,"server":"Ridge Cup","task":"%1"})"_s.arg(first),
                  uR"({"event":"race_started","pilots":4,"server":"Ridge Cup","task":"%1"})"_s.arg(first),
                  uR"({"event":"race_ended","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"%1"})"_s.arg(
                      first),
                  uR"({"event":"server_started","pilots":0,"server":"Ridge Cup","task":"%1"})"_s.arg(next),
                  uR"({"event":"task_loaded","pilots":0,"server":"Ridge Cup","task":"%1"})"_s.arg(next),
                  uR"({"detail":"%1","event":"server_restarted","pilots":0,"server":"Ridge Cup","task":"%1"})"_s.arg(
                      next),
              })
                  .join(u'\n')
                  .toStdString())
        << UnitMemo().toStdString();
    // Each is stamped when it happened, in order.
    ASSERT_EQ(fSink.Events.size(), fSink.ClockAtEvent.size());
    for (std::size_t i = 0; i < fSink.Events.size(); ++i) {
        EXPECT_EQ(fSink.Events[i].UtcMilliseconds, fSink.ClockAtEvent[i]);
        EXPECT_TRUE(i == 0 || fSink.Events[i - 1].UtcMilliseconds <= fSink.Events[i].UtcMilliseconds);
    }
}

TEST_F(UnitNotificationsTest, AServerKilledInItsRaceIsReportedClosedOutsideAndItsRaceEndedWithTheLeaderKnown)
{
    Prepare(600);
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4 && fUnit->Display().Leader == u"Tom"_s; }, 120000))
        << UnitMemo().toStdString();
    ASSERT_EQ(fSink.Events.size(), 3U) << fSink.Bodies().toStdString();
    fSink.Events.clear();
    for (const platform::ProcessEntry& process : fFake->processSnapshot()) {
        fFake->endProcess(process.processId);
    }
    Supervise(5000);
    const QString task = Plan(0);
    EXPECT_EQ(
        fSink.Bodies().toStdString(),
        QStringList({
            uR"({"event":"server_closed_outside","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"%1"})"_s.arg(
                task),
            uR"({"event":"race_ended","leader":"Tom","pilots":4,"server":"Ridge Cup","task":"%1"})"_s.arg(task),
        })
            .join(u'\n')
            .toStdString())
        << UnitMemo().toStdString();
}

TEST_F(UnitNotificationsTest, AHungServerIsReportedOnceNotRespondingAndOnceRespondingAgain)
{
    Prepare(600);
    fConfig.Configuration.UnresponsiveMinutes = 5;
    ASSERT_TRUE(StartTask(0)) << UnitMemo().toStdString();
    ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 4; }, 120000)) << UnitMemo().toStdString();
    fSink.Events.clear();
    const platform::ProcessId server = fFake->processSnapshot().at(0).processId;
    fFake->setHung(server, true);
    Supervise(20000);
    fFake->setHung(server, false);
    Supervise(2000);
    ASSERT_EQ(fSink.Events.size(), 2U) << fSink.Bodies().toStdString();
    EXPECT_EQ(fSink.Events[0].Kind, TNotificationKind::ServerNotResponding);
    EXPECT_EQ(fSink.Events[1].Kind, TNotificationKind::ServerRespondingAgain);
    EXPECT_EQ(fSink.Events[1].Detail, u"after 20 seconds"_s);
    EXPECT_EQ(fSink.Events[1].Server, u"Ridge Cup"_s);
}

} // namespace
