/*
 * Converts the settings files of older programs into the .pnd file that belongs to a flight plan.
 * An old file is placed beside a copied plan, Convert reads it and writes the new file, and the
 * result tells whether it did so and why not if it failed. An existing new file stops the
 * conversion, so a test that converts twice has to remove it in between. The last two tests go
 * through a task instead, which converts when it starts running and reports by callbacks that must
 * be set before that.
 */
#include "flightplans/OldFPLSettingsConversion.h"

#include "flightplans/FPLExtraConfigFile.h"
#include "flightplans/Task.h"
#include "settings/HostIniFile.h"
#include "settings/PendrelConfigFile.h"

#include "IniEntries.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The four items a settings object is created with in use, as the .pnd file then holds them.
const QStringList kCreatedInUse = {
    u"[AutomaticText] PeriodicalTextStopWhenRace=0"_s,
    u"[FlightSettings] FlightDescription="_s,
    u"[FlightSettings] ResetStopJoinWithFirstUser=0"_s,
    u"[FlightSettings] UseVoteKick=1"_s,
};

// Works on its own copy, so expected entries can be listed in a readable order and still be
// compared with the entries from the file.
QStringList sorted(QStringList entries)
{
    entries.sort();
    return entries;
}

} // namespace

// The folder is declared before the settings object because the object is built with the folder's
// path. The default configuration also serves as the current one, so converted values can be told
// from settings made by a user.
class OldFPLSettingsConversionTest : public ::testing::Test
{
protected:
    OldFPLSettingsConversionTest() : fSettings(fFolder.path(), false)
    {
        fSettings.Configuration = fSettings.DefaultConfig();
        QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), flightPlan());
    }
    QString flightPlan() const { return fFolder.filePath(u"race.fpl"_s); }
    QString pnd() const { return fFolder.filePath(u"race.pnd"_s); }
    QString oldFile() const { return fFolder.filePath(u"race.FPLSettings"_s); }
    QString olderFile() const { return fFolder.filePath(u"race.FBLSettings"_s); }
    // Copies bytes, not text, so the old file's encoding and even binary data reach the converter
    // unchanged.
    void placeOld(const QString& fixture, const QString& target) const
    {
        writeBytes(target, readBytes(testDataPath(u"settings/old/"_s + fixture)));
    }
    // The result is returned unchecked, since several tests expect the conversion not to take
    // place.
    TOldFPLSettingsConversion::TResult convert() const
    {
        return TOldFPLSettingsConversion::Convert(flightPlan(), DefaultHostIniFile(), fSettings.Configuration,
                                                  fSettings.DefaultConfig(), fSettings.DefaultServerConfig());
    }

    QTemporaryDir fFolder;
    TPendrelConfigFile fSettings;
};

TEST_F(OldFPLSettingsConversionTest, EveryOldKeyBecomesItsItemInUse)
{
    placeOld(u"every_key.FPLSettings"_s, oldFile());
    // The old content is kept for comparison: converting must leave the old file as it was, so it
    // can still be used afterwards.
    const QByteArray old = readBytes(oldFile());
    const auto result = convert();
    ASSERT_TRUE(result.Converted) << result.Error.toStdString();
    EXPECT_EQ(readBytes(oldFile()), old) << "the old file stays";

    // The full contents of the new file, one text per entry. Because the whole list is compared, a
    // key too many fails as surely as a missing one. Passwords stand here in their stored form and
    // are checked in readable form further down.
    QStringList expected = {
        u"[DedicatedServer] ServerName=Segelflug München"_s,
        u"[DedicatedServer] Password=103F101F104F101F105F109F"_s,
        u"[DedicatedServer] AdminPassword=99F104F101F102F"_s,
        u"[DedicatedServer] MaxPing=250"_s,
        u"[DedicatedServer] MinPlayers=3"_s,
        u"[DedicatedServer] MaxPlayers=16"_s,
        u"[DedicatedServer] AdvertiseOnWeb=0"_s,
        u"[DedicatedServer] AllowSaveFlightplan=0"_s,
        u"[FlightSettings] JoinTimeLimit=INF"_s,
        u"[FlightSettings] AutomaticStart=0"_s,
        u"[FlightSettings] ResetStopJoinWithFirstUser=1"_s,
        u"[FlightSettings] UseVoteKick=1"_s,
        u"[FlightSettings] FlightDescription="_s,
        u"[Logfile] UseLogfile=1"_s,
        u"[Logfile] SaveEventsOnly=1"_s,
        u"[Logfile] SaveAsCSV=1"_s,
        u"[Logfile] DontSaveEmptyLogs=1"_s,
        u"[Logfile] CheckServerlist=1"_s,
        u"[Logfile] CheckServerlistFor=Crawler"_s,
        u"[Logfile] LogFilename=Log-<FPL>.txt"_s,
        u"[Logfile] DSResultFileName=Res-<FPL>.csv"_s,
        u"[Logfile] LogFileSendOption=2"_s,
        u"[Logfile] LogMailRecipient=x@example.org"_s,
        u"[Logfile] LogFTPServer=ftp.example.org"_s,
        u"[Logfile] LogFTPDirectory=/races"_s,
        u"[Logfile] LogFTPUsername=flieger"_s,
        u"[Logfile] LogFTPPassword=112F119F8364F"_s,
        u"[Logfile] LogFTPPassive=1"_s,
        u"[Competition] RunTaskOnlyOnce=1"_s,
        u"[Competition] UseOtherTask=2"_s,
        u"[Competition] RunOtherServerWithUser=12"_s,
        u"[Competition] CompetitionName=Frühjahrscup"_s,
        u"[Competition] CompetitionPassword=99F117F112F"_s,
        u"[AutomaticText] Event0=Hallo %USER%<br>Viel Spaß"_s,
        u"[AutomaticText] Event20=Ende"_s,
        u"[AutomaticText] UsePeriodicalText=1"_s,
        u"[AutomaticText] PeriodicalTextEvery=7"_s,
        u"[AutomaticText] PeriodicalTextStopWhenRace=0"_s,
        u"[AutomaticText] PeriodicalText=Zwischenstand<br>folgt"_s,
    };
    // Fills in the events between the two listed above. The text is one ahead of the key: Event1
    // is "Ereignis 2" and Event19 is "Ereignis 20". Events above 20 are not expected, although the
    // settings object has 31.
    for (int i = 1; i < 20; ++i) {
        expected << u"[AutomaticText] Event%1=Ereignis %2"_s.arg(i).arg(i + 1);
    }
    EXPECT_EQ(iniEntries(pnd()), sorted(expected));

    // And the items read back as the old file meant them.
    TFPLExtraConfigFile settings(flightPlan(), DefaultHostIniFile(), fSettings.Configuration,
                                 fSettings.DefaultConfig(), fSettings.DefaultServerConfig(), false);
    // The object was created with the conversion switched off, so what it loads can come only from
    // the file Convert has written.
    settings.Load();
    EXPECT_EQ(settings.Password.Value.Reveal(), u"geheim"_s);
    EXPECT_EQ(settings.LogFTPPassword.Value.Reveal(), u"pw€"_s);
    // A line break is stored as <br> in the file and comes back as CR LF.
    EXPECT_EQ(settings.Events[0].Value, u"Hallo %USER%\r\nViel Spaß"_s);
    EXPECT_EQ(settings.JoinTimeLimitMinutes(), TFPLExtraConfigFile::kInfiniteJoinTime);
}

// This fixture names other servers but no number of pilots. That gives UseOtherTask=1 and no
// RunOtherServerWithUser, while the full fixture gives 2 together with 12.
TEST_F(OldFPLSettingsConversionTest, TheOlderExtensionIsRenamedFirstAndOtherServersWithoutPilotsMeanMode1)
{
    placeOld(u"other_server_only.FBLSettings"_s, olderFile());
    ASSERT_TRUE(convert().Converted);
    // The file is moved to the newer extension, not copied, so the older name must be gone
    // afterwards.
    EXPECT_FALSE(QFile::exists(olderFile()));
    EXPECT_TRUE(QFile::exists(oldFile()));
    // Apart from the one converted entry, the file holds the four items that are in use from the
    // start, because conversion begins with a newly created settings object.
    EXPECT_EQ(iniEntries(pnd()), sorted(kCreatedInUse + QStringList{u"[Competition] UseOtherTask=1"_s}));
}

TEST_F(OldFPLSettingsConversionTest, LogKeysCountOnlyBehindTheirSwitches)
{
    struct Case
    {
        const char* Fixture;
        QStringList Entries;
    };
    const Case cases[] = {
        // Without UseLogFile no log key is taken, even when present.
        {"log_keys_without_switch.FPLSettings", {u"[DedicatedServer] MaxPlayers=12"_s}},
        // Logs sent nowhere take no mail or FTP keys.
        {"log_sent_nowhere.FPLSettings", {u"[Logfile] UseLogfile=0"_s, u"[Logfile] LogFileSendOption=0"_s}},
    };
    for (const Case& c : cases) {
        // The new file of the case before has to go first. Convert does not replace an existing
        // one, so the second case would otherwise be refused.
        QFile::remove(pnd());
        placeOld(QString::fromLatin1(c.Fixture), oldFile());
        ASSERT_TRUE(convert().Converted) << c.Fixture;
        // Comparing whole lists matters here: the point is that certain keys are absent, which a
        // search for the expected ones would not show.
        EXPECT_EQ(iniEntries(pnd()), sorted(kCreatedInUse + c.Entries)) << c.Fixture;
    }
}

TEST_F(OldFPLSettingsConversionTest, BothOldExtensionsTheNewerWinsAndTheOlderStays)
{
    placeOld(u"other_server_only.FBLSettings"_s, olderFile());
    placeOld(u"log_keys_without_switch.FPLSettings"_s, oldFile());
    ASSERT_TRUE(convert().Converted);
    // With the newer name already taken, the older file is not renamed, so it must still be there
    // under its own name.
    EXPECT_TRUE(QFile::exists(olderFile()));
    // This entry comes from the fixture with the newer extension, which shows which of the two
    // files was read.
    EXPECT_TRUE(iniEntries(pnd()).contains(u"[DedicatedServer] MaxPlayers=12"_s));
}

TEST_F(OldFPLSettingsConversionTest, AnExistingSettingsFileIsNeverReplaced)
{
    placeOld(u"every_key.FPLSettings"_s, oldFile());
    writeBytes(pnd(), "\xEF\xBB\xBF[DedicatedServer]\r\nMaxPlayers=3\r\n");
    const auto result = convert();
    EXPECT_FALSE(result.Converted);
    // Nothing converted and no error text means there was nothing to do. Callers can tell this
    // from a failure, which has a reason, as the test with the binary file shows.
    EXPECT_TRUE(result.Error.isEmpty());
    EXPECT_EQ(readBytes(pnd()), QByteArray("\xEF\xBB\xBF[DedicatedServer]\r\nMaxPlayers=3\r\n"));
}

TEST_F(OldFPLSettingsConversionTest, ABinaryOldFileIsRefusedWithItsReasonAndKept)
{
    placeOld(u"binary.FPLSettings"_s, oldFile());
    const QByteArray old = readBytes(oldFile());
    const auto result = convert();
    EXPECT_FALSE(result.Converted);
    // The message has to name the file as well as the reason, so that a user with many flight
    // plans can find the one meant.
    EXPECT_TRUE(result.Error.contains(u"race.FPLSettings"_s)) << result.Error.toStdString();
    EXPECT_TRUE(result.Error.contains(u"binary data"_s)) << result.Error.toStdString();
    // A refused file must leave no new file behind, not even an empty one, because an existing
    // .pnd file would block any later conversion.
    EXPECT_FALSE(QFile::exists(pnd()));
    EXPECT_EQ(readBytes(oldFile()), old);
}

TEST_F(OldFPLSettingsConversionTest, ATaskThatBecomesRunningConvertsItsOldSettingsOnceAndSaysSo)
{
    placeOld(u"every_key.FPLSettings"_s, oldFile());
    // The task gets a shared copy of the configuration, so what it does with it does not reach the
    // fixture's own object.
    auto config = std::make_shared<TPendrelConfigFile>(fSettings);
    TTask task(u"race.fpl"_s, flightPlan(), {}, config, 0);
    QStringList texts;
    bool loaded = false;
    // Both callbacks are set before SetRunning because the conversion and the loading happen
    // during that call; set later, they would miss it.
    task.OnOldSettingsText = [&](const QString& text) { texts << text; };
    task.OnLoadFPLExtraConfig = [&](TFPLExtraConfigFile& settings) {
        loaded = true;
        // The value 16 is the one in the old file, so the settings passed on here are the
        // converted ones and not the defaults.
        EXPECT_EQ(settings.MaxPlayers.Value, 16);
    };
    task.SetRunning(true);
    EXPECT_TRUE(loaded) << "the converted settings apply to this very race";
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"converted"_s)) << texts[0].toStdString();

    // Stopping and starting again goes through the same path, but the .pnd file now exists. The
    // number of texts must stay at one.
    task.SetRunning(false);
    task.SetRunning(true);
    EXPECT_EQ(texts.size(), 1) << "a flight plan with its settings file is not converted again";
}

TEST_F(OldFPLSettingsConversionTest, ATaskWithABrokenOldFileWarnsAndRunsWithoutIt)
{
    placeOld(u"binary.FPLSettings"_s, oldFile());
    auto config = std::make_shared<TPendrelConfigFile>(fSettings);
    TTask task(u"race.fpl"_s, flightPlan(), {}, config, 0);
    QStringList texts;
    bool withoutSettings = false;
    task.OnOldSettingsText = [&](const QString& text) { texts << text; };
    // This callback is the other outcome of starting: with no usable settings the task says so and
    // runs on, instead of failing to start.
    task.OnLoadNoFPLExtraConfig = [&] { withoutSettings = true; };
    task.SetRunning(true);
    EXPECT_TRUE(withoutSettings);
    ASSERT_EQ(texts.size(), 1);
    // The prefix separates this text from the message of a successful conversion, which arrives
    // through the same callback.
    EXPECT_TRUE(texts[0].startsWith(u"[Warning] "_s)) << texts[0].toStdString();
}
