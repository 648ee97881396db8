// What the controller and its work list report to a webhook target of the test's own web server: the
// program's start and end, whichever way it ends, magic-file commands carried out and refused, and
// scheduled actions run. On the fake desktop with the virtual clock; the posts are real.

#include "ControllerFixture.h"
#include "LocalServer.h"
#include "core/TimeFunctions.h"
#include "orchestration/ReportingServices.h"
#include "orchestration/WorkListRunner.h"
#include "scheduler/Scheduler.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"
#include "web/Notifier.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

class ControllerNotificationsTest : public ControllerFixture
{
protected:
    // Servers A and B, every event to the test's web server.
    void StartWithNotifications()
    {
        InstallCondor();
        WriteSettings({InstallServer(u"A"_s, 56321), InstallServer(u"B"_s, 56322)});
        TPendrelConfigFile settings(ProgramDirectory(), false);
        ASSERT_TRUE(settings.Load());
        QStringList every;
        for (const TNotificationKindInfo& info : NotificationKinds()) {
            every << info.Name;
        }
        settings.Configuration.Notifications.Enabled = true;
        settings.Configuration.Notifications.Targets = {
            {u"http://"_s + fHook.Address() + u"/hook"_s, every.join(u','), {}}};
        for (int i = 0; i < 2; ++i) {
            TDedicatedServerConfig& server = settings.Configuration.DedicatedServers[static_cast<std::size_t>(i)];
            server.Port = 56321 + i;
            server.ServerName = server.DisplayName;
        }
        ASSERT_TRUE(settings.Save());
        ASSERT_TRUE(StartController());
        ASSERT_NE(fController->Reporting().Notifier(), nullptr);
    }

    // The bodies received so far, without their time, compact; waits until count have come.
    // An entry of the scheduler for server A, due now and taken into the work list.
    void ScheduleNow(int action, const QString& fileName = {})
    {
        fTicking = false;
        TScheduler& scheduler = fController->WorkList()->Scheduler();
        scheduler.CreateItem();
        TSchedItem& item = *scheduler.Current();
        item.Servername = u"A"_s;
        item.Action = action;
        item.Filename = fileName;
        item.Serie.StartTime = GetCurrentTime(fTime.Clock, false);
        fController->WorkList()->CheckScheduler();
    }

    QStringList Posts(int count)
    {
        EXPECT_TRUE(ProcessEventsUntil([&] {
            fController->Reporting().PollTimers();
            return fHook.Requests().size() >= count && fController->Reporting().Notifier()->Idle();
        }));
        QStringList posts;
        for (const QJsonObject& request : fHook.Requests()) {
            QJsonObject body = QJsonDocument::fromJson(request[u"body"_s].toString().toLatin1()).object();
            EXPECT_FALSE(body.take(u"time"_s).toString().isEmpty());
            posts << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        return posts;
    }

    void SendCommands(const QByteArray& content)
    {
        const QString file = QDir(fController->AppDirectory()).filePath(u"commands.txt"_s);
        QFile magic(file);
        ASSERT_TRUE(magic.open(QIODevice::WriteOnly));
        magic.write(content);
        magic.close();
        RunFor(8000);
        ASSERT_FALSE(QFile::exists(file)) << "the file was read";
    }

    TLocalServer fHook{u"http_server.py"_s};
};

TEST_F(ControllerNotificationsTest, TheProgramsStartAndAWindowCloseThatLeavesTheServersRunningAreReported)
{
    StartWithNotifications();
    // The window's close: the servers stay, the program ends.
    fController->FinishClose();
    EXPECT_TRUE(fController->Reporting().FinishDeliveries(std::chrono::seconds(10)));
    EXPECT_EQ(Posts(2), (QStringList{uR"({"event":"program_started"})"_s, uR"({"event":"program_closing"})"_s}));
}

TEST_F(ControllerNotificationsTest, AnOrderlyCloseReportsTheProgramsEndOnce)
{
    StartWithNotifications();
    while (!fController->CloseServersStep()) {
        RunFor(1000);
    }
    fController->FinishClose();
    EXPECT_EQ(Posts(2), (QStringList{uR"({"event":"program_started"})"_s, uR"({"event":"program_closing"})"_s}));
}

TEST_F(ControllerNotificationsTest, MagicFileCommandsCarriedOutAndRefusedAreReportedWithWhatTheySaid)
{
    StartWithNotifications();
    // An entry that leaves its mark for the next flight is reported once the walk over the list is done.
    SendCommands("STOPAFTERONEFLIGHT A NOW\r\nSAY Nope NOW hello\r\nBOGUS LINE\r\nOPENFILE B NOW /nowhere/gone.fpl\r\n");
    EXPECT_EQ(Posts(5).join(u'\n').toStdString(),
              QStringList({
                  uR"({"event":"program_started"})"_s,
                  uR"({"detail":"[Warning] Line 3 of the magic file is skipped: \"BOGUS\" is no command.","event":"remote_command_refused"})"_s,
                  uR"({"detail":"[Warning] The flight plan \"/nowhere/gone.fpl\" does not exist; nothing is started.","event":"remote_command_refused"})"_s,
                  uR"({"detail":"[ERROR] Server \"NOPE\" not found!","event":"remote_command_refused"})"_s,
                  uR"({"detail":"Activate the stop after one flight option for the next flight on the server \"A\"!","event":"remote_command_done"})"_s,
              })
                  .join(u'\n')
                  .toStdString());
}

TEST_F(ControllerNotificationsTest, AScheduledActionIsReportedWhenItHasRun)
{
    StartWithNotifications();
    ScheduleNow(5); // stop after one flight
    fController->WorkList()->CheckWorkList();
    EXPECT_EQ(Posts(2).join(u'\n').toStdString(),
              QStringList({
                  uR"({"event":"program_started"})"_s,
                  uR"({"detail":"Activate the stop after one flight option for the next flight on the server \"A\"!","event":"scheduled_action_run"})"_s,
              })
                  .join(u'\n')
                  .toStdString());
}

TEST_F(ControllerNotificationsTest, AScheduledFlightPlanThatIsMissingIsReportedWithWhy)
{
    StartWithNotifications();
    ScheduleNow(0, u"/nowhere/x.fpl"_s);
    EXPECT_EQ(Posts(2).join(u'\n').toStdString(),
              QStringList({
                  uR"({"event":"program_started"})"_s,
                  uR"({"detail":"[Warning] The flight plan \"/nowhere/x.fpl\" does not exist; nothing is started.","event":"scheduled_action_run"})"_s,
              })
                  .join(u'\n')
                  .toStdString());
}

} // namespace
