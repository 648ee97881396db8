/*
 * Checks the settings a flight plan can carry in a .pnd file beside it: loading, saving, import,
 * export, deletion and the conversion of older settings. Each item holds a value and a flag that
 * says whether it is in use; loading sets the flag for the keys found, and saving writes the items
 * whose flag is set. The tests make an object for a copied flight plan, change the items or the
 * file, and compare one with the other after a round trip. The object must be loaded before its
 * items show the file's contents, since creating it does not read them.
 */
#include "flightplans/FPLExtraConfigFile.h"
#include "settings/HostIniFile.h"
#include "settings/PendrelConfigFile.h"

#include "core/IniDocument.h"

#include "IniEntries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <variant>

using namespace Qt::Literals::StringLiterals;

// Each test gets its own temporary folder with a copy of a real flight plan, so settings files can
// be written and deleted without touching the test data.
class FPLExtraConfigFileTest : public ::testing::Test
{
protected:
    FPLExtraConfigFileTest() : fDefaults(fFolder.path(), false)
    {
        QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), flightPlan());
    }
    QString flightPlan() const { return fFolder.filePath(u"race.fpl"_s); }
    QString settingsFile() const { return fFolder.filePath(u"race.pnd"_s); }

    // Builds the object without loading it, which lets a test see the state the constructor
    // leaves. The same default configuration serves as the current one too, so an item without a
    // key can show nothing but a default or a value from the flight plan.
    std::unique_ptr<TFPLExtraConfigFile> create(bool checkForOld = false,
                                                const TFPLExtraConfigFile::OldSettingsConverter& convert = {}) const
    {
        return std::make_unique<TFPLExtraConfigFile>(flightPlan(), DefaultHostIniFile(), fDefaults.DefaultConfig(),
                                                     fDefaults.DefaultConfig(), fDefaults.DefaultServerConfig(),
                                                     checkForOld, convert);
    }
    // The usual start for tests that write the settings file first: the file must be there before
    // this is called.
    std::unique_ptr<TFPLExtraConfigFile> loaded() const
    {
        auto file = create();
        file->Load();
        return file;
    }

    // The folder must stay declared before fDefaults, because the constructor hands its path to
    // fDefaults and members are initialised in the order of their declaration.
    QTemporaryDir fFolder;
    TPendrelConfigFile fDefaults;
};

// The object is looked at twice, before and after Load, because the two states differ: four items
// start in use, and loading without a settings file switches them off and fills in the defaults.
TEST_F(FPLExtraConfigFileTest, WithoutSettingsFileEveryItemShowsItsDefault)
{
    auto file = create();
    EXPECT_FALSE(file->ExtraConfigFound());
    EXPECT_TRUE(file->ResetStopJoinWithFirstUser.UseIt) << "four items are created in use";
    EXPECT_TRUE(file->UseVoteKick.UseIt && file->UseVoteKick.Value);
    EXPECT_TRUE(file->FlightDescription.UseIt && file->FlightDescription.Value.isEmpty());
    // In use but off when created; after Load the same item is no longer in use and its value has
    // become true, as the last line of this test checks.
    EXPECT_TRUE(file->PeriodicalTextStopWhenRace.UseIt && !file->PeriodicalTextStopWhenRace.Value);

    file->Load();
    EXPECT_FALSE(file->ExtraConfigFound());
    EXPECT_FALSE(file->ResetStopJoinWithFirstUser.UseIt);
    EXPECT_FALSE(file->ServerName.UseIt);
    EXPECT_EQ(file->ServerName.Value, u"Default Server Name"_s);
    EXPECT_EQ(file->MaxPing.Value, 600);
    EXPECT_EQ(file->JoinTimeLimit.Value, u"10"_s);
    EXPECT_EQ(file->RaceStart.Value, 5) << "the flight plan's race-start delay, in minutes";
    EXPECT_EQ(file->TimeWindow.Value, 15);
    EXPECT_EQ(file->FlightDescription.Value, u"Three legs over the hills"_s);
    EXPECT_EQ(file->RunOtherServerWithUser.Value, 15);
    EXPECT_EQ(file->LogFileName.Value, fDefaults.DefaultConfig().Logfile.Filename);
    // The count is asserted, not just expected, because the next line reads an element by index.
    ASSERT_EQ(file->Events.size(), 31u);
    EXPECT_EQ(file->Events[5].Value, u"%TASKINFO%"_s);
    EXPECT_TRUE(file->PeriodicalTextStopWhenRace.Value);
}

TEST_F(FPLExtraConfigFileTest, ASingleKeyPutsOnlyItsItemInUseAndIsWrittenBackAlone)
{
    // The file holds this time in hours and the item holds it in minutes: 0.5 becomes 30. The
    // three bytes in front are the UTF-8 byte order mark, which saving must put back.
    writeBytes(settingsFile(), "\xEF\xBB\xBF[FlightSettings]\r\nRaceStart=0.5\r\n");
    auto file = loaded();
    EXPECT_TRUE(file->ExtraConfigFound());
    EXPECT_TRUE(file->RaceStart.UseIt);
    EXPECT_EQ(file->RaceStart.Value, 30);
    EXPECT_FALSE(file->TimeWindow.UseIt);
    const QByteArray expected = "\xEF\xBB\xBF[FlightSettings]\r\nRaceStart=0.5\r\n";
    // Saving twice shows that the conversion to hours works on a copy. If Save left 0.5 in the
    // item, the second file would hold 0.5 divided by 60 instead of 0.5.
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(file->Save());
        EXPECT_EQ(readBytes(settingsFile()), expected);
        EXPECT_EQ(file->RaceStart.Value, 30) << "saving leaves the minutes in memory";
    }
}

// The limit is kept as text because it can be a word. Any spelling of "inf" by case gives 999999,
// a number gives itself, and other text gives no value at all instead of zero.
TEST_F(FPLExtraConfigFileTest, JoinTimeLimitIsMinutesOrInfinite)
{
    struct Case
    {
        QString text;
        std::optional<std::int32_t> minutes;
    };
    auto file = create();
    for (const Case& c : {Case{u"inf"_s, 999999}, Case{u"INF"_s, 999999}, Case{u"15"_s, 15},
                          Case{u"soon"_s, std::nullopt}}) {
        file->JoinTimeLimit.Value = c.text;
        EXPECT_EQ(file->JoinTimeLimitMinutes(), c.minutes) << c.text.toStdString();
    }
}

namespace {

// The items of texts: some plain, some secrets.
using TextItem = std::variant<TConfigStringItem*, TConfigSecretItem*>;

// The two overloads let one visitor compare both kinds of item. A secret has to be revealed
// explicitly before it can be compared with plain text.
QString valueText(const QString& value) { return value; }
QString valueText(const TSecret& value) { return value.Reveal(); }

} // namespace

// One counter runs through texts, events and numbers: 1 to 17, 18 to 48 and 49 to 56. No two of
// these items share a value, so two items that used the same key or swapped their keys would be
// noticed.
TEST_F(FPLExtraConfigFileTest, EveryKeySetYieldsEveryValue)
{
    auto file = create();
    int n = 0;
    // The order of this list matters. The checks after rereading expect Password to be number 2,
    // LogFTPPassword 14 and CompetitionPassword 16, so a new item belongs at the end or those
    // numbers must change.
    const std::initializer_list<TextItem> texts = {
        &file->ServerName, &file->Password, &file->AdminPassword, &file->JoinTimeLimit, &file->FlightDescription,
        &file->CheckServerlistFor, &file->LogFileName, &file->DSResultFileName, &file->LogMailRecipient,
        &file->LogMailSubject, &file->LogFTPServer, &file->LogFTPDirectory, &file->LogFTPUsername,
        &file->LogFTPPassword, &file->CompetitionName, &file->CompetitionPassword, &file->PeriodicalText};
    for (const TextItem& text : texts) {
        std::visit(
            [&n](auto* item) {
                item->UseIt = true;
                // The umlaut makes each text go beyond ASCII, so the encoding of the file and the
                // storing of the passwords are tested with it.
                item->Value = u"value "_s + QString::number(++n) + u" ä"_s;
            },
            text);
    }
    for (TConfigStringItem& event : file->Events) {
        event.UseIt = true;
        // An event text may have several lines although an ini entry has one, so the line break
        // has to survive saving and loading.
        event.Value = u"event\r\n"_s + QString::number(++n);
    }
    for (TConfigIntItem* item : {&file->MaxPing, &file->MinPlayers, &file->MaxPlayers, &file->LogfileSendOption,
                                 &file->LogMailAttachment, &file->UseOtherServers, &file->RunOtherServerWithUser,
                                 &file->PeriodicalTextEvery}) {
        item->UseIt = true;
        item->Value = ++n;
    }
    for (TConfigBoolItem* item : {&file->AdvertiseOnWeb, &file->AllowSaveFlightplan, &file->AutomaticStart,
                                  &file->ResetStopJoinWithFirstUser, &file->UseVoteKick, &file->UseLogfile,
                                  &file->SaveEventsOnly, &file->SaveAsCSV, &file->DontSaveEmptyLogs,
                                  &file->CheckServerlist, &file->LogFTPPassive, &file->RunTaskOnlyOnce,
                                  &file->UsePeriodicalText, &file->PeriodicalTextStopWhenRace}) {
        item->UseIt = true;
        // The opposite of the default is used because a flag that was not stored would come back
        // as its default and otherwise look right.
        item->Value = !item->DefaultValue;
    }
    // The item is replaced as a whole, so its own section and key are passed on; with others it
    // would be saved in the wrong place.
    file->RaceStart = {file->RaceStart.Section(), file->RaceStart.Ident(), 45, 0, true};
    file->TimeWindow = {file->TimeWindow.Section(), file->TimeWindow.Ident(), 90, 0, true};
    ASSERT_TRUE(file->Save());

    const QByteArray bytes = readBytes(settingsFile());
    // "value 2" can stand for the password alone as long as the list has fewer than 20 texts. A
    // twentieth plain text would be "value 20" and make this check fail.
    EXPECT_FALSE(bytes.contains("value 2")) << "passwords are stored scrambled";
    // The minutes are written as hours: 45 / 60 = 0.75 and 90 / 60 = 1.5.
    EXPECT_TRUE(bytes.contains("RaceStart=0.75\r\nTimeWindow=1.5\r\n"));

    auto reread = loaded();
    // Spot checks by position: plain text, secrets, the last event and the two times. The byte
    // comparison at the end covers the items not named here, since a value lost on reading would
    // change the saved file.
    EXPECT_EQ(reread->ServerName.Value, u"value 1 ä"_s);
    EXPECT_EQ(reread->Password.Value, u"value 2 ä"_s);
    EXPECT_EQ(reread->LogFTPPassword.Value, u"value 14 ä"_s);
    EXPECT_EQ(reread->CompetitionPassword.Value, u"value 16 ä"_s);
    EXPECT_EQ(reread->Events[30].Value, file->Events[30].Value);
    EXPECT_EQ(reread->RaceStart.Value, 45);
    EXPECT_EQ(reread->TimeWindow.Value, 90);
    EXPECT_EQ(reread->PeriodicalTextEvery.Value, file->PeriodicalTextEvery.Value);
    EXPECT_EQ(reread->UseVoteKick.Value, !reread->UseVoteKick.DefaultValue);
    // Saving what was read gives the same file.
    ASSERT_TRUE(reread->Save());
    EXPECT_EQ(readBytes(settingsFile()), bytes);
}

// The fixture is written by hand, every section and key spelled as the settings file has them: a key
// renamed in the program shows both when the fixture is read and when its values are saved.
TEST_F(FPLExtraConfigFileTest, AFileWrittenByHandWithEveryKeyLoadsAndIsSavedAlike)
{
    // The fixture is copied to the place where the flight plan's settings are looked for, so
    // loading takes its normal path and the original stays as it is.
    const QString fixture = testDataPath(u"flightplans/every_key.pnd"_s);
    writeBytes(settingsFile(), readBytes(fixture));
    auto file = loaded();

    // A new text item needs a line here and a key in the fixture. Plain and secret items share the
    // table through the variant, with the readable text as the expected value in both cases.
    const std::pair<TextItem, QString> texts[] = {
        {&file->ServerName, u"Pnd Server"_s},
        {&file->Password, u"pnd pass"_s},
        {&file->AdminPassword, u"pnd admin"_s},
        {&file->JoinTimeLimit, u"INF"_s},
        {&file->FlightDescription, u"First line\r\nsecond line"_s},
        {&file->CheckServerlistFor, u"Pnd list"_s},
        {&file->LogFileName, u"pnd-<DATE>.txt"_s},
        {&file->DSResultFileName, u"pnd-<DATE>.csv"_s},
        {&file->LogMailRecipient, u"pnd@x.org"_s},
        {&file->LogMailSubject, u"Pnd <SERVERNAME>"_s},
        {&file->LogFTPServer, u"ftp.pnd.org"_s},
        {&file->LogFTPDirectory, u"/pnd"_s},
        {&file->LogFTPUsername, u"pnduser"_s},
        {&file->LogFTPPassword, u"pnd ftp"_s},
        {&file->CompetitionName, u"Pnd Cup"_s},
        {&file->CompetitionPassword, u"pnd cup"_s},
        {&file->PeriodicalText, u"Pnd periodic\r\ntext"_s},
    };
    for (const auto& [text, value] : texts) {
        std::visit(
            [&value](const auto* item) {
                // UseIt is checked beside the value because a key that was not recognised leaves
                // the item out of use, even where its default equals the expected value. The key's
                // name in the message tells which entry failed.
                EXPECT_TRUE(item->UseIt) << item->Ident().toStdString();
                EXPECT_EQ(valueText(item->Value), value) << item->Ident().toStdString();
            },
            text);
    }
    const std::pair<const TConfigIntItem*, std::int32_t> numbers[] = {
        {&file->MaxPing, 450},
        {&file->MinPlayers, 3},
        {&file->MaxPlayers, 17},
        {&file->LogfileSendOption, 3},
        {&file->LogMailAttachment, 2},
        {&file->UseOtherServers, 2},
        {&file->RunOtherServerWithUser, 12},
        {&file->PeriodicalTextEvery, 9},
    };
    for (const auto& [item, value] : numbers) {
        EXPECT_TRUE(item->UseIt) << item->Ident().toStdString();
        EXPECT_EQ(item->Value, value) << item->Ident().toStdString();
    }
    // Both true and false occur among the expected flags, so a reader that gave the same answer
    // for each key would fail.
    const std::pair<const TConfigBoolItem*, bool> flags[] = {
        {&file->AdvertiseOnWeb, false},   {&file->AllowSaveFlightplan, false},
        {&file->AutomaticStart, false},   {&file->ResetStopJoinWithFirstUser, true},
        {&file->UseVoteKick, false},      {&file->UseLogfile, true},
        {&file->SaveEventsOnly, true},    {&file->SaveAsCSV, true},
        {&file->DontSaveEmptyLogs, true}, {&file->CheckServerlist, true},
        {&file->LogFTPPassive, true},     {&file->RunTaskOnlyOnce, true},
        {&file->UsePeriodicalText, true}, {&file->PeriodicalTextStopWhenRace, false},
    };
    for (const auto& [item, value] : flags) {
        EXPECT_TRUE(item->UseIt) << item->Ident().toStdString();
        EXPECT_EQ(item->Value, value) << item->Ident().toStdString();
    }
    EXPECT_TRUE(file->RaceStart.UseIt && file->TimeWindow.UseIt);
    // These are minutes again; the file's hours for them are 0.25 and 0.75.
    EXPECT_EQ(file->RaceStart.Value, 15);
    EXPECT_EQ(file->TimeWindow.Value, 45);
    // Each text carries its own index, so events shifted by one place would not match.
    for (std::size_t i = 0; i < file->Events.size(); ++i) {
        EXPECT_TRUE(file->Events[i].UseIt) << i;
        EXPECT_EQ(file->Events[i].Value, u"Pnd event "_s + QString::number(i));
    }

    const QString saved = fFolder.filePath(u"saved.pnd"_s);
    ASSERT_TRUE(file->Save(saved));
    // Entries are compared instead of bytes: the question here is whether sections, keys and
    // values agree, not how the file written by hand is laid out.
    EXPECT_EQ(iniEntries(saved), iniEntries(fixture));
}

TEST_F(FPLExtraConfigFileTest, AnItemSwitchedOffLosesItsKey)
{
    writeBytes(settingsFile(), "\xEF\xBB\xBF[DedicatedServer]\r\nMaxPlayers=12\r\nMinPlayers=2\r\n");
    auto file = loaded();
    // Switching the item off leaves its value in memory, but Save has to remove the key that was
    // in the file. The neighbouring key in the same section must stay.
    file->MaxPlayers.UseIt = false;
    ASSERT_TRUE(file->Save());
    EXPECT_EQ(readBytes(settingsFile()), QByteArray("\xEF\xBB\xBF[DedicatedServer]\r\nMinPlayers=2\r\n"));
}

TEST_F(FPLExtraConfigFileTest, AnEightBitFileIsReadRightAndReplacedByUtf8)
{
    // There is no byte order mark, and the byte FC followed by a letter is not valid UTF-8, so the
    // text has to be read as 8-bit. Saving writes the mark and the two-byte form of the letter.
    writeBytes(settingsFile(), "[DedicatedServer]\r\nServerName=M\xFCnchen\r\n[Old]\r\nKey=x\r\n");
    auto file = loaded();
    EXPECT_EQ(file->ServerName.Value, u"München"_s);
    ASSERT_TRUE(file->Save());
    // The section [Old] is gone: saving writes the known items and does not carry over entries it
    // has no item for.
    EXPECT_EQ(readBytes(settingsFile()), QByteArray("\xEF\xBB\xBF[DedicatedServer]\r\nServerName=M\xC3\xBCnchen\r\n"));
}

TEST_F(FPLExtraConfigFileTest, ImportExportAndDelete)
{
    const QString other = fFolder.filePath(u"exported.pnd"_s);
    auto file = create();
    // Loading a file that does not exist must leave an object that can still be filled and saved.
    file->Load(fFolder.filePath(u"missing.pnd"_s));
    file->MaxPlayers.UseIt = true;
    file->MaxPlayers.Value = 8;
    ASSERT_TRUE(file->Save(other));
    // Saving under another name is an export and must not create the flight plan's own settings
    // file.
    EXPECT_FALSE(QFile::exists(settingsFile()));

    auto imported = create();
    // Loading from another file is an import: the values come from there, but Save without a name
    // still writes beside the flight plan.
    imported->Load(other);
    EXPECT_TRUE(imported->ExtraConfigFound());
    EXPECT_EQ(imported->MaxPlayers.Value, 8);
    ASSERT_TRUE(imported->Save());
    EXPECT_TRUE(QFile::exists(settingsFile()));
    imported->Delete();
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST_F(FPLExtraConfigFileTest, OlderSettingsAreConvertedWhenAsked)
{
    int calls = 0;
    const auto convert = [&](const QString& plan, const THostIniFile&, const TConfiguration&, const TConfiguration&) {
        ++calls;
        EXPECT_EQ(plan, flightPlan());
        writeBytes(settingsFile(), "\xEF\xBB\xBF[DedicatedServer]\r\nMaxPlayers=3\r\n");
    };
    // A converter that is passed along is not used unless the flag asks for it.
    EXPECT_FALSE(create(false, convert)->ExtraConfigFound());
    EXPECT_EQ(calls, 0);
    // Nothing calls Load here, so the conversion happens in the constructor, and the search for
    // the settings file must come after it for the new file to be found.
    EXPECT_TRUE(create(true, convert)->ExtraConfigFound());
    EXPECT_EQ(calls, 1);
    // The object is dropped at once because creating it is the whole step: the file from the call
    // before exists now, so the converter must be left alone.
    create(true, convert);
    EXPECT_EQ(calls, 1) << "an existing settings file is not converted again";
}
