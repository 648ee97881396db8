// The notification and status-page settings on their own: what a hand-written Pendrel.ini gives,
// including values that are wrong, what is written back (addresses and the token scrambled), and the
// settings dialog's edits of the targets' events.

#include "orchestration/ReportingServices.h"
#include "orchestration/ReportingSettings.h"

#include "core/NotificationEvent.h"
#include "core/Scrambler.h"
#include "platform/VirtualClock.h"
#include "settings/PendrelConfigFile.h"
#include "web/Notifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class ReportingSettingsTest : public ::testing::Test
{
protected:
    TConfiguration Read(const QByteArray& ini)
    {
        QFile file(QDir(fFolder.path()).filePath(TPendrelConfigFile::kFileName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Options]\r\n" + ini);
        file.close();
        TPendrelConfigFile settings(fFolder.path(), false);
        EXPECT_TRUE(settings.Load());
        return settings.Configuration;
    }
    QByteArray Written(const TConfiguration& config)
    {
        TPendrelConfigFile settings(fFolder.path(), false);
        EXPECT_TRUE(settings.SaveConfig(config));
        QFile file(QDir(fFolder.path()).filePath(TPendrelConfigFile::kFileName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir fFolder;
};

} // namespace

TEST_F(ReportingSettingsTest, WithoutTheirSectionsBothAreOffAndThePageWouldListenOnThisComputerOnly)
{
    const TConfiguration config = Read({});
    EXPECT_FALSE(config.Notifications.Enabled);
    EXPECT_TRUE(config.Notifications.Targets.empty());
    EXPECT_FALSE(config.StatusPage.Enabled);
    EXPECT_EQ(config.StatusPage.Address, u"127.0.0.1"_s);
    EXPECT_EQ(config.StatusPage.Port, 8080);
    EXPECT_TRUE(config.StatusPage.AccessToken.isEmpty());
}

TEST_F(ReportingSettingsTest, ScrambledAndHandTypedAddressesAndTokensAreReadAsTheOperatorMeantThem)
{
    const QByteArray scrambledUrl = ScrambleText(u"https://hooks.example.net/T1/secret"_s).toLatin1();
    const TConfiguration config =
        Read("[Notifications]\r\nEnabled=1\r\nCount=2\r\n"
             "[Notification0]\r\nUrl=" + scrambledUrl + "\r\nEvents=race_ended\r\nTemplate=\r\n"
             "[Notification1]\r\nUrl=https://ntfy.example.org/club\r\nEvents= Race_Started ,bogus,race_ended\r\n"
             "Template=%server%:<br>%event%\r\n"
             "[StatusPage]\r\nEnabled=1\r\nAddress=0.0.0.0\r\nPort=8181\r\nAccessToken=" +
             ScrambleText(u"00112233445566778899aabbccddeeff"_s).toLatin1() + "\r\n");
    EXPECT_TRUE(config.Notifications.Enabled);
    ASSERT_EQ(config.Notifications.Targets.size(), 2U);
    EXPECT_EQ(config.Notifications.Targets[0].Url.Reveal(), u"https://hooks.example.net/T1/secret"_s);
    EXPECT_EQ(config.Notifications.Targets[1].Url.Reveal(), u"https://ntfy.example.org/club"_s);
    EXPECT_EQ(config.Notifications.Targets[1].Template, u"%server%:\r\n%event%"_s);
    // Names are matched as written by hand: any case, spaces around them; unknown ones are no event.
    const TWebhookTargetConfig& chat = config.Notifications.Targets[1];
    EXPECT_TRUE(ReportingSettings::WantsEvent(chat, u"race_started"_s));
    EXPECT_TRUE(ReportingSettings::WantsEvent(chat, u"race_ended"_s));
    EXPECT_FALSE(ReportingSettings::WantsEvent(chat, u"server_started"_s));
    EXPECT_TRUE(config.StatusPage.Enabled);
    EXPECT_EQ(config.StatusPage.Address, u"0.0.0.0"_s);
    EXPECT_EQ(config.StatusPage.Port, 8181);
    EXPECT_EQ(config.StatusPage.AccessToken.Reveal(), u"00112233445566778899aabbccddeeff"_s);
    EXPECT_TRUE(ReportingSettings::StatusPageProblem(config.StatusPage).isEmpty());
}

TEST_F(ReportingSettingsTest, WhatIsWrittenBackHoldsNoAddressOrTokenInClear)
{
    TConfiguration config = Read({});
    config.Notifications.Enabled = true;
    config.Notifications.Targets = {{u"https://hooks.example.net/T1/secret"_s, u"race_ended"_s, {}}};
    config.StatusPage.Enabled = true;
    config.StatusPage.AccessToken = u"00112233445566778899aabbccddeeff"_s;
    const QByteArray bytes = Written(config);
    EXPECT_FALSE(bytes.contains("example.net")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("secret"));
    EXPECT_FALSE(bytes.contains("00112233445566778899aabbccddeeff"));
    EXPECT_TRUE(bytes.contains("[Notifications]\r\nEnabled=1\r\nCount=1\r\n")) << bytes.constData();
    const TConfiguration again = Read(bytes.mid(bytes.indexOf("\r\n") + 2));
    EXPECT_EQ(again.Notifications, config.Notifications);
    EXPECT_EQ(again.StatusPage, config.StatusPage);
}

struct BadStatusPageCase
{
    const char* Name;
    QByteArray Lines;
    QString Problem; // empty: none
};

class BadStatusPageTest : public ReportingSettingsTest, public ::testing::WithParamInterface<BadStatusPageCase>
{
};

TEST_P(BadStatusPageTest, IsNotStartedAndTheLogSaysWhyWithoutTheToken)
{
    const TConfiguration config = Read("[StatusPage]\r\nEnabled=1\r\n" + GetParam().Lines);
    EXPECT_EQ(ReportingSettings::StatusPageProblem(config.StatusPage), GetParam().Problem);
    platform::VirtualClock clock{1783173909000, 0};
    QStringList log;
    TReportingServices services(clock, {}, [&log](const QString& line) { log << line; });
    services.Apply(config);
    EXPECT_EQ(services.StatusPage(), nullptr);
    EXPECT_EQ(log, QStringList{u"[Error] The status page is not started: %1."_s.arg(GetParam().Problem)});
}

INSTANTIATE_TEST_SUITE_P(
    ReportingSettings, BadStatusPageTest,
    ::testing::Values(
        BadStatusPageCase{"PortTooLarge", "Port=70000\r\n", u"the port 70000 is not between 1 and 65535"_s},
        BadStatusPageCase{"PortNegative", "Port=-1\r\n", u"the port -1 is not between 1 and 65535"_s},
        BadStatusPageCase{"AddressNoIp", "Address=my-computer\r\n", u"the address \"my-computer\" is no IP address"_s},
        BadStatusPageCase{"ShortToken", "AccessToken=abc\r\n",
                          u"the access token is shorter than 32 characters (128 bits)"_s},
        BadStatusPageCase{"OpenWithoutToken", "Address=0.0.0.0\r\n",
                          u"an address other than 127.0.0.1 needs an access token, or anyone on the network could "
                          "read the page"_s}),
    [](const ::testing::TestParamInfo<BadStatusPageCase>& row) { return std::string(row.param.Name); });

TEST_F(ReportingSettingsTest, ACountLargerThanTheTargetsWrittenGivesEmptyTargetsThatGetNothing)
{
    const TConfiguration config = Read("[Notifications]\r\nEnabled=1\r\nCount=3\r\n"
                                       "[Notification0]\r\nUrl=http://127.0.0.1:9/hook\r\nEvents=race_ended\r\n");
    ASSERT_EQ(config.Notifications.Targets.size(), 3U);
    EXPECT_TRUE(config.Notifications.Targets[2].Url.isEmpty());
    platform::VirtualClock clock{1783173909000, 0};
    TReportingServices services(clock, {}, [](const QString&) {});
    services.Apply(config);
    ASSERT_NE(services.Notifier(), nullptr);
    EXPECT_EQ(services.Notifier()->TargetCount(), 1);
}

TEST_F(ReportingSettingsTest, TheDialogsEditsKeepTheEventsInTheirTableOrderAndDropUnknownNames)
{
    TNotificationsConfig config;
    const int index = ReportingSettings::AddWebhookTarget(config);
    ASSERT_EQ(index, 0);
    // A new target hears of what goes wrong and of races that end.
    EXPECT_EQ(config.Targets[0].Events, u"race_ended,server_closed_outside,server_not_responding,delivery_failed"_s);
    TWebhookTargetConfig& target = config.Targets[0];
    target.Events = u"delivery_failed,bogus,RACE_ENDED"_s;
    ReportingSettings::SetWantsEvent(target, u"program_started"_s, true);
    EXPECT_EQ(target.Events, u"program_started,race_ended,delivery_failed"_s);
    ReportingSettings::SetWantsEvent(target, u"race_ended"_s, false);
    ReportingSettings::SetWantsEvent(target, u"race_ended"_s, false);
    EXPECT_EQ(target.Events, u"program_started,delivery_failed"_s);
    ReportingSettings::AddWebhookTarget(config);
    ReportingSettings::DeleteWebhookTarget(config, 5);
    ReportingSettings::DeleteWebhookTarget(config, -1);
    EXPECT_EQ(config.Targets.size(), 2U);
    ReportingSettings::DeleteWebhookTarget(config, 0);
    ASSERT_EQ(config.Targets.size(), 1U);
    EXPECT_FALSE(ReportingSettings::WantsEvent(config.Targets[0], u"program_started"_s));
}
