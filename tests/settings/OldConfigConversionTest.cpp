/*
 * Checks the conversion of an old-format Pendrel.ini to the current format, using files in a
 * temporary folder. A test puts a fixture in place, with server folders where it needs them, calls
 * Convert on the folder, and mostly reads the outcome back through TPendrelConfigFile, so
 * converter and normal loader are checked together. Converted tells success, Error explains a
 * refusal, and Warnings report losses that did not stop the conversion. Bytes are compared too,
 * because the old content has to survive either as Pendrel.ini.old or in the unchanged file.
 */
#include "settings/OldConfigConversion.h"
#include "settings/PendrelConfigFile.h"

#include "core/IniDocument.h"

#include "IniEntries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

// One expected value of the converted settings, named for the failure message.
struct Expected
{
    const char* Name;
    // Two variants are equal only if they hold the same alternative as well as the same value.
    // That is why the tables cast enums and sizes to std::int32_t, the type of the plain numbers
    // they are compared with.
    std::variant<QString, std::int32_t, bool> Actual;
    std::variant<QString, std::int32_t, bool> Wanted;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports all wrong fields of a table.
// The failures all point to the same source line, and only the name tells them apart.
void expectAll(std::initializer_list<Expected> values)
{
    for (const Expected& value : values) {
        EXPECT_EQ(value.Actual, value.Wanted) << value.Name;
    }
}

} // namespace

class OldConfigConversionTest : public ::testing::Test
{
protected:
    QString settingsFile() const { return fFolder.filePath(u"Pendrel.ini"_s); }
    // The suffix follows the whole file name, giving Pendrel.ini.old; it does not take the place
    // of .ini.
    QString oldCopy() const { return settingsFile() + u".old"_s; }
    // Only builds the path. The folder itself exists after installServers has run.
    QString serverFolder(const QString& name) const { return fFolder.filePath(name); }

    // The fixture as the settings file, its server folders pointing into the test's folder.
    QByteArray placeFixture(const QString& name)
    {
        QByteArray bytes = readBytes(testDataPath(u"settings/old/"_s + name));
        // The placeholder is replaced in the raw bytes, without decoding the text, so the rest of
        // the fixture keeps its encoding and any damage it is meant to have.
        bytes.replace("<FOLDER>", fFolder.path().toUtf8());
        writeBytes(settingsFile(), bytes);
        // Callers compare the kept copy with these bytes. The fixture in the test data would not
        // match, as it still holds the placeholder.
        return bytes;
    }
    // Makes two unequal servers: alpha has a host.ini to take settings from, beta is an empty
    // folder and has to end up with default names. Call it before Convert, so that the folders
    // named in the fixture are there when the conversion runs.
    void installServers()
    {
        QDir().mkpath(serverFolder(u"alpha"_s));
        QDir().mkpath(serverFolder(u"beta"_s));
        QFile::copy(testDataPath(u"settings/host.ini"_s), QDir(serverFolder(u"alpha"_s)).filePath(u"host.ini"_s));
    }
    TConfiguration converted()
    {
        // With false the settings are not loaded by the constructor, which leaves it to the
        // explicit Load, whose result can be checked.
        TPendrelConfigFile settings(fFolder.path(), false);
        // ASSERT_TRUE cannot be used in a function that returns a value. After a failed Load the
        // function therefore still returns a configuration, and the caller's comparisons run on
        // it.
        EXPECT_TRUE(settings.Load());
        return settings.Configuration;
    }

    // GoogleTest creates a new fixture object for each test, so each one starts in an empty folder
    // of its own. QTemporaryDir deletes the folder with its content when the object goes.
    QTemporaryDir fFolder;
};

TEST_F(OldConfigConversionTest, EveryKeyOfTheOldFileReachesItsNewField)
{
    installServers();
    const QByteArray old = placeFixture(u"every_key.ini"_s);

    const auto result = TOldConfigConversion::Convert(fFolder.path());
    ASSERT_TRUE(result.Converted) << result.Error.toStdString();
    EXPECT_TRUE(result.Warnings.isEmpty()) << result.Warnings.join(u'\n').toStdString();
    EXPECT_EQ(readBytes(oldCopy()), old) << "the old file is kept byte for byte";
    EXPECT_TRUE(readBytes(settingsFile()).startsWith("\xEF\xBB\xBF")) << "the new file is UTF-8";

    const TConfiguration c = converted();
    // The switches and numbers differ from the defaults expected in the minimal.ini test, so a key
    // that is not carried over shows up: WordWrap is 80 here and 100 there. For AutomaticText,
    // value() gives an empty string for a missing entry as well as for an empty one, and only the
    // count row tells that all 31 entries exist.
    expectAll({
        {"Version", c.Version, 2},
        {"ForceClosingWarning.BeforeMinutes", c.ForceClosingWarning.BeforeMinutes, 20},
        {"ForceClosingWarning.SendWarning", c.ForceClosingWarning.SendWarning, false},
        {"ForceClosingWarning.WarningText", c.ForceClosingWarning.WarningText,
         u"Schließung in 20 Minuten!\r\nBitte landen."_s},
        {"UseVoteKick", c.UseVoteKick, false},
        {"Logfile.SendOption", static_cast<std::int32_t>(c.Logfile.SendOption), 3},
        {"EmailConfig.SMTPServer", c.Logfile.EmailConfig.SMTPServer, u"smtp.example.org"_s},
        {"EmailConfig.Username", c.Logfile.EmailConfig.Username.Reveal(), u"jürgen"_s},
        {"EmailConfig.Password", c.Logfile.EmailConfig.Password.Reveal(), u"pässwörd"_s},
        {"EmailConfig.Recipient", c.Logfile.EmailConfig.Recipient, u"a@example.org;b@example.org"_s},
        {"EmailConfig.OwnAddress", c.Logfile.EmailConfig.OwnAddress, u"pendrel@example.org"_s},
        {"FTPConfig.Server", c.Logfile.FTPConfig.Server, u"ftp.example.org"_s},
        {"FTPConfig.Username", c.Logfile.FTPConfig.Username.Reveal(), u"ftpuser"_s},
        {"FTPConfig.Password", c.Logfile.FTPConfig.Password.Reveal(), u"ftp€pw"_s},
        {"FTPConfig.RemoteDirectory", c.Logfile.FTPConfig.RemoteDirectory, u"/logs/alt"_s},
        {"FTPConfig.Passive", c.Logfile.FTPConfig.Passive, true},
        {"Logfile.Filename", c.Logfile.Filename, u"Log-<SERVERNAME>.txt"_s},
        {"Logfile.RaceResultFile", c.Logfile.RaceResultFile, u"Result-<FPL>.csv"_s},
        {"Logfile.DontSaveEmptyLogfiles", c.Logfile.DontSaveEmptyLogfiles, false},
        {"Logfile.UseCheckServerListForServer", c.Logfile.UseCheckServerListForServer, true},
        {"Logfile.CheckServerListForServer", c.Logfile.CheckServerListForServer, u"Crawler Müller"_s},
        {"MinimizeToTray", c.MinimizeToTray, false},
        {"WordWrap", c.WordWrap, 80},
        {"UseUTC", c.UseUTC, true},
        {"CTDB.UseCTDB", c.CTDB.UseCTDB, true},
        {"FlightplanDirectories", c.FlightplanDirectories.join(u'|'),
         u"C:\\Condor\\FlightPlans\\Übung|D:\\Aufgaben"_s},
        {"AutomaticText[0]", c.AutomaticText.value(0), u"Willkommen %USER%!"_s},
        {"AutomaticText[1]", c.AutomaticText.value(1), u"Tschüss %USER%"_s},
        {"AutomaticText[3]", c.AutomaticText.value(3), u"Start in %TIME%\r\nViel Glück"_s},
        {"AutomaticText[5]", c.AutomaticText.value(5), u"Aufgabe: %TASKINFO%"_s},
        {"AutomaticText[19]", c.AutomaticText.value(19), u"Text 20"_s},
        {"AutomaticText[20]", c.AutomaticText.value(20), u"Ergebnisse: %CTDB_SHORTNAME%"_s},
        {"AutomaticText[21]", c.AutomaticText.value(21), QString()},
        {"AutomaticText count", static_cast<std::int32_t>(c.AutomaticText.size()), 31},
        {"PeriodicalText.PeriodicalText", c.PeriodicalText.PeriodicalText,
         u"Regeln:\r\nKeine Beleidigungen"_s},
        {"PeriodicalText.EveryMinute", c.PeriodicalText.EveryMinute, 12},
        {"PeriodicalText.UsePeriodicalText", c.PeriodicalText.UsePeriodicalText, true},
        {"PeriodicalText.StopWhenRaceStarts", c.PeriodicalText.StopWhenRaceStarts, false},
        {"BadWords.UseIt", c.BadWords.UseIt, false},
        {"BadWords.Action", static_cast<std::int32_t>(c.BadWords.Action), 1},
        {"BadWords.Warning", c.BadWords.Warning, u"%USER%, lass das!\r\nLetzte Warnung."_s},
        {"BadWords.BadWords", c.BadWords.BadWords.join(u'|'), u"mist|blöd|dämlich"_s},
        {"NewVersionCheck", c.NewVersionCheck, true},
        {"CloseServerAfterAllLanding.CloseServer", c.CloseServerAfterAllLanding.CloseServer, true},
        {"CloseServerAfterAllLanding.SendWarning", c.CloseServerAfterAllLanding.SendWarning, false},
        {"CloseServerAfterAllLanding.OnlyWhenNobodyTalks", c.CloseServerAfterAllLanding.OnlyWhenNobodyTalks, false},
        {"CloseServerAfterAllLanding.AfterMinutes", c.CloseServerAfterAllLanding.AfterMinutes, 9},
        {"CloseServerAfterAllLanding.Warning", c.CloseServerAfterAllLanding.Warning, u"Server schließt bald!"_s},
        {"server count", static_cast<std::int32_t>(c.DedicatedServers.size()), 2},
    });
    // The count row above only records a failure and goes on. This check ends the test before the
    // two index accesses below could reach past the end.
    ASSERT_EQ(c.DedicatedServers.size(), 2U);
    const TDedicatedServerConfig& alpha = c.DedicatedServers[0];
    const TDedicatedServerConfig& beta = c.DedicatedServers[1];
    // AutomaticStart, HideWindow, ResetStopJoinWithFirstUser and EnableCompetition have opposite
    // values in the two servers, so mixing up the servers or reading one server's keys for both
    // would be noticed.
    expectAll({
        {"alpha Path", alpha.Path, serverFolder(u"alpha"_s)},
        {"alpha AutomaticStart", alpha.AutomaticStart, false},
        {"alpha HideWindow", alpha.HideWindow, true},
        {"alpha ResetStopJoinWithFirstUser", alpha.ResetStopJoinWithFirstUser, true},
        {"alpha EnableCompetition", alpha.EnableCompetition, false},
        {"alpha UseAlternativeServerlist", alpha.UseAlternativeServerlist, true},
        // Taken over from the server's own host.ini.
        {"alpha ServerName", alpha.ServerName, u"Alpenflug Zürich"_s},
        {"alpha DisplayName", alpha.DisplayName, u"Alpenflug Zürich"_s},
        {"alpha Port", alpha.Port, 56298},
        {"alpha Password", alpha.Password.Reveal(), u"Secret Pass"_s},
        {"alpha AdminPassword", alpha.AdminPassword.Reveal(), u"AdminPw"_s},
        {"alpha CompetitionName", alpha.CompetitionName, u"Spring Cup"_s},
        {"alpha CompetitionPassword", alpha.CompetitionPassword.Reveal(), u"cup"_s},
        {"alpha MaxPlayers", alpha.MaxPlayers, 24},
        {"alpha MinPlayers", alpha.MinPlayers, 2},
        {"alpha JoinTimeLimit", alpha.JoinTimeLimit, 15},
        {"alpha AdvertiseOnWeb", alpha.AdvertiseOnWeb, false},
        {"alpha AllowClientsToSaveFlightPlan", alpha.AllowClientsToSaveFlightPlan, false},
        {"beta Path", beta.Path, serverFolder(u"beta"_s)},
        {"beta AutomaticStart", beta.AutomaticStart, true},
        {"beta HideWindow", beta.HideWindow, false},
        {"beta ResetStopJoinWithFirstUser", beta.ResetStopJoinWithFirstUser, false},
        {"beta EnableCompetition", beta.EnableCompetition, true},
        {"beta UseAlternativeServerlist", beta.UseAlternativeServerlist, true},
        {"beta ServerName (no host.ini)", beta.ServerName, u"Default Server Name"_s},
        {"beta DisplayName", beta.DisplayName, u"Default Server Name"_s},
    });

    // Passwords stay out of sight in the new file as in the old one.
    const QStringList entries = iniEntries(settingsFile());
    // Each character is stored as its decimal code followed by F, so 112F is p and 228F is ä. The
    // umlaut also shows that the text was decoded correctly before it was scrambled.
    EXPECT_TRUE(entries.contains(u"[Logfile] MailPassword=11D3C68E3DA99201CD41185C8F458FC9"_s));
    // Sections of the new file count servers from 0, so this is alpha. Its password came from
    // host.ini and is now stored in the settings file as well.
    EXPECT_TRUE(entries.contains(u"[Server0] Password=8396EF15E82A4F2682B6CD068A3E154CBDA81A0"_s));
    EXPECT_FALSE(entries.join(u'\n').contains(u"Serveranzahl"_s)) << "nothing of the old format is kept";
}

TEST_F(OldConfigConversionTest, MissingOldKeysTakeTheDefaultsOfTheOldFormat)
{
    placeFixture(u"minimal.ini"_s);
    ASSERT_TRUE(TOldConfigConversion::Convert(fFolder.path()).Converted);

    const TConfiguration c = converted();
    // Load is not called on this object, so it serves only as the source of DefaultConfig and
    // takes nothing from the file just converted.
    const TPendrelConfigFile builtIn(fFolder.path(), false);
    // Most defaults are written out, so a changed default in the program does not silently change
    // what an old file turns into. The two log file names and the bad word warning are compared
    // with the program's current defaults instead.
    expectAll({
        {"ForceClosingWarning.BeforeMinutes", c.ForceClosingWarning.BeforeMinutes, 15},
        {"ForceClosingWarning.SendWarning", c.ForceClosingWarning.SendWarning, true},
        {"ForceClosingWarning.WarningText", c.ForceClosingWarning.WarningText,
         u"Server will close in 15 minutes! Please land on the nearest airfield."_s},
        {"UseVoteKick", c.UseVoteKick, true},
        {"Logfile.SendOption", static_cast<std::int32_t>(c.Logfile.SendOption), 0},
        {"EmailConfig.SMTPServer", c.Logfile.EmailConfig.SMTPServer, QString()},
        {"EmailConfig.Password", c.Logfile.EmailConfig.Password.Reveal(), QString()},
        {"FTPConfig.Passive", c.Logfile.FTPConfig.Passive, false},
        {"Logfile.Filename", c.Logfile.Filename, builtIn.DefaultConfig().Logfile.Filename},
        {"Logfile.RaceResultFile", c.Logfile.RaceResultFile, builtIn.DefaultConfig().Logfile.RaceResultFile},
        {"Logfile.DontSaveEmptyLogfiles", c.Logfile.DontSaveEmptyLogfiles, true},
        {"Logfile.UseCheckServerListForServer", c.Logfile.UseCheckServerListForServer, false},
        {"MinimizeToTray", c.MinimizeToTray, true},
        {"WordWrap", c.WordWrap, 100},
        {"UseUTC", c.UseUTC, false},
        {"CTDB.UseCTDB", c.CTDB.UseCTDB, false},
        {"FlightplanDirectories", static_cast<std::int32_t>(c.FlightplanDirectories.size()), 0},
        {"AutomaticText[0]", c.AutomaticText.value(0), QString()},
        {"AutomaticText[5]", c.AutomaticText.value(5), u"%TASKINFO%"_s},
        // The old built-in text named the task database's former host; loading names today's.
        {"AutomaticText[20]", c.AutomaticText.value(20),
         u"See race results on https://www.condor.club, race ID = %CTDB_SHORTNAME%"_s},
        {"PeriodicalText.PeriodicalText", c.PeriodicalText.PeriodicalText, QString()},
        {"PeriodicalText.EveryMinute", c.PeriodicalText.EveryMinute, 5},
        {"PeriodicalText.UsePeriodicalText", c.PeriodicalText.UsePeriodicalText, false},
        {"PeriodicalText.StopWhenRaceStarts", c.PeriodicalText.StopWhenRaceStarts, true},
        {"BadWords.UseIt", c.BadWords.UseIt, true},
        {"BadWords.Action", static_cast<std::int32_t>(c.BadWords.Action), 2},
        {"BadWords.Warning", c.BadWords.Warning, builtIn.DefaultConfig().BadWords.Warning},
        {"BadWords.BadWords", c.BadWords.BadWords.join(u'|'), u"fuck"_s},
        {"NewVersionCheck", c.NewVersionCheck, false},
        {"CloseServerAfterAllLanding.CloseServer", c.CloseServerAfterAllLanding.CloseServer, false},
        {"CloseServerAfterAllLanding.SendWarning", c.CloseServerAfterAllLanding.SendWarning, true},
        {"CloseServerAfterAllLanding.OnlyWhenNobodyTalks", c.CloseServerAfterAllLanding.OnlyWhenNobodyTalks, true},
        {"CloseServerAfterAllLanding.AfterMinutes", c.CloseServerAfterAllLanding.AfterMinutes, 5},
        {"CloseServerAfterAllLanding.Warning", c.CloseServerAfterAllLanding.Warning,
         u"This server will close soon!"_s},
        {"server count", static_cast<std::int32_t>(c.DedicatedServers.size()), 0},
    });
}

// A second run must find the new format and stop. If it went on, it would replace the kept copy
// with the already converted file, and the user's original would be lost.
TEST_F(OldConfigConversionTest, AConvertedFileIsNotConvertedAgain)
{
    installServers();
    placeFixture(u"every_key.ini"_s);
    ASSERT_TRUE(TOldConfigConversion::Convert(fFolder.path()).Converted);
    const QByteArray converted = readBytes(settingsFile());
    const QByteArray kept = readBytes(oldCopy());

    const auto again = TOldConfigConversion::Convert(fFolder.path());
    // Not converted and no error together mean that there was nothing to do; a refusal would carry
    // an error text.
    EXPECT_FALSE(again.Converted);
    EXPECT_TRUE(again.Error.isEmpty());
    EXPECT_EQ(readBytes(settingsFile()), converted);
    EXPECT_EQ(readBytes(oldCopy()), kept);
}

TEST_F(OldConfigConversionTest, OnlyFilesOfTheOldFormatAreConverted)
{
    struct Case
    {
        const char* Bytes;
        bool Old;
    };
    // A version entry decides first: 0 is old, while 1, 2 and the unreadable x are not, even if
    // Serveranzahl is present as in the fourth row. Without a version, a key such as Serveranzahl
    // or Event1 marks the old format. An Options section alone does not, and neither does an empty
    // file.
    const Case cases[] = {
        {"[Version]\r\nVersion=0\r\n", true},
        {"[Servers]\r\nServeranzahl=1\r\n", true},   // the old format wrote no version at all
        {"[Text]\r\nEvent1=Hallo\r\n", true},
        {"[Version]\r\nVersion=2\r\n[Servers]\r\nServeranzahl=1\r\n", false},
        {"[Version]\r\nVersion=1\r\n", false},
        {"[Version]\r\nVersion=x\r\n", false},
        {"[Options]\r\nUTC=1\r\n", false},           // a current file written by hand
        {"", false},
    };
    for (const Case& c : cases) {
        TIniDocument ini;
        // The rows hold only ASCII characters, so the result does not depend on which code page
        // the machine uses.
        ini.loadFromBytes(c.Bytes, TIniDocument::Encoding::SystemCodePage);
        EXPECT_EQ(TOldConfigConversion::IsOldFormat(ini), c.Old) << c.Bytes;
    }
}

TEST_F(OldConfigConversionTest, ACurrentFileIsLeftAlone)
{
    // This is the current-format fixture, one folder above the old ones. It is written directly
    // because placeFixture reads only from settings/old and would also replace placeholders.
    writeBytes(settingsFile(), readBytes(testDataPath(u"settings/every_key.ini"_s)));
    const auto result = TOldConfigConversion::Convert(fFolder.path());
    EXPECT_FALSE(result.Converted);
    EXPECT_TRUE(result.Error.isEmpty());
    EXPECT_EQ(readBytes(settingsFile()), readBytes(testDataPath(u"settings/every_key.ini"_s)));
    EXPECT_FALSE(QFile::exists(oldCopy()));
}

TEST_F(OldConfigConversionTest, ABinaryFileIsRefusedWithItsReasonAndLeftUntouched)
{
    const QByteArray bytes = placeFixture(u"binary.ini"_s);
    const auto result = TOldConfigConversion::Convert(fFolder.path());
    EXPECT_FALSE(result.Converted);
    // The message has to give both the reason and the file name, so that a user can tell which
    // file was refused and why.
    EXPECT_TRUE(result.Error.contains(u"binary data"_s)) << result.Error.toStdString();
    EXPECT_TRUE(result.Error.contains(u"Pendrel.ini"_s)) << result.Error.toStdString();
    EXPECT_EQ(readBytes(settingsFile()), bytes);
    EXPECT_FALSE(QFile::exists(oldCopy()));
    // The exact list also rules out a half-written new file left behind under some other name.
    EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::Files), QStringList{u"Pendrel.ini"_s});
}

TEST_F(OldConfigConversionTest, AFileFarTooLongForSettingsIsRefusedUnread)
{
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header alone would pass as the old format, so the refusal can only come from what
    // follows: the size.
    file.write("[Version]\r\nVersion=0\r\n");
    // One byte over the limit is the smallest size that has to be refused. Growing the file this
    // way avoids building its content in memory.
    ASSERT_TRUE(file.resize(TOldConfigConversion::kLargestSettingsFile + 1));
    // Closing writes out buffered data and releases the file before Convert opens it.
    file.close();

    const auto result = TOldConfigConversion::Convert(fFolder.path());
    EXPECT_FALSE(result.Converted);
    // The text has to speak of the length. A complaint about the content would mean that the file
    // had been read after all.
    EXPECT_TRUE(result.Error.contains(u"bytes long"_s)) << result.Error.toStdString();
    EXPECT_FALSE(QFile::exists(oldCopy()));
}

TEST_F(OldConfigConversionTest, AFileCutShortIsConvertedAsFarAsItGoesAndSaysSo)
{
    installServers();
    const QByteArray old = placeFixture(u"truncated.ini"_s);
    const auto result = TOldConfigConversion::Convert(fFolder.path());
    // Damage of this kind is reported in Warnings and does not make the conversion fail, so
    // Converted is true here and the losses are looked up separately.
    ASSERT_TRUE(result.Converted) << result.Error.toStdString();
    EXPECT_EQ(readBytes(oldCopy()), old) << "nothing of the old file is lost";
    const QString warnings = result.Warnings.join(u'\n');
    // The file claims 3 servers but has folders for 2. The result has 2 servers, and the
    // difference is reported instead of being filled with an empty third one.
    EXPECT_TRUE(warnings.contains(u"3 servers but hold the folder of 2"_s)) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(u"cut short"_s)) << warnings.toStdString();

    const TConfiguration c = converted();
    EXPECT_EQ(c.WordWrap, 60);
    ASSERT_EQ(c.DedicatedServers.size(), 2U);
    EXPECT_EQ(c.DedicatedServers[0].Path, serverFolder(u"alpha"_s));
    // Alpha's value was still readable and differs from the default, which shows that the keys
    // before the cut are used.
    EXPECT_FALSE(c.DedicatedServers[0].AutomaticStart);
    EXPECT_EQ(c.DedicatedServers[1].Path, serverFolder(u"beta"_s));
    EXPECT_TRUE(c.DedicatedServers[1].AutomaticStart) << "the cut key reads as the old default";
}

TEST_F(OldConfigConversionTest, HugeCountsTakeOnlyTheEntriesThatAreThere)
{
    installServers();
    placeFixture(u"huge_counts.ini"_s);
    const auto start = std::chrono::steady_clock::now();
    const auto result = TOldConfigConversion::Convert(fFolder.path());
    // A loop running up to the claimed counts would take far longer than this loose limit. The
    // steady clock is not affected by changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(result.Converted) << result.Error.toStdString();
    // Three lists are cut down to what is really there: flight plan folders, bad words and
    // servers. Each of them is checked below to hold a single entry.
    EXPECT_EQ(result.Warnings.size(), 3) << result.Warnings.join(u'\n').toStdString();

    const TConfiguration c = converted();
    EXPECT_EQ(c.FlightplanDirectories, TStringArray{u"D:\\Aufgaben"_s});
    EXPECT_EQ(c.BadWords.BadWords, TStringArray{u"mist"_s});
    ASSERT_EQ(c.DedicatedServers.size(), 1U);
    EXPECT_EQ(c.DedicatedServers[0].Path, serverFolder(u"alpha"_s));
    // The name comes from alpha's host.ini, so the remaining server is taken over in full and not
    // just by its path.
    EXPECT_EQ(c.DedicatedServers[0].ServerName, u"Alpenflug Zürich"_s);
}

TEST_F(OldConfigConversionTest, WithoutItsCopyTheOldFileIsNotReplaced)
{
    placeFixture(u"minimal.ini"_s);
    // Read back from disk before Convert runs, to compare the untouched file with later.
    const QByteArray old = readBytes(settingsFile());
    // A folder where the copy belongs: nothing can be written under that name.
    ASSERT_TRUE(QDir().mkpath(oldCopy()));
    // The copy has to succeed before the settings file is replaced. In the other order, a failure
    // at this point would leave the user without the old settings.
    const auto result = TOldConfigConversion::Convert(fFolder.path());
    EXPECT_FALSE(result.Converted);
    // The error names the copy that could not be made and, in the next check, tells the user that
    // the original was not changed.
    EXPECT_TRUE(result.Error.contains(u"Pendrel.ini.old"_s)) << result.Error.toStdString();
    EXPECT_TRUE(result.Error.contains(u"left as it is"_s)) << result.Error.toStdString();
    EXPECT_EQ(readBytes(settingsFile()), old);
}
