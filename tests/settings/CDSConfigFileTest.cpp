/*
 * Checks how TCDSConfigFile loads a server's host.ini, saves values into it and gives the server's
 * own file back after a race, using real files in a temporary folder. Bytes on disk are often
 * compared, because lines that a save does not concern must stay as they were. A race usually runs
 * Backup, AssignDedicatedServerConfig, SetNeedToRestore, Save and Restore; Save puts a copy of the
 * server's file beside it, and Restore removes that copy. A killed run is played by dropping the
 * object before Restore and opening a new one on the same folder.
 */
#include "settings/CDSConfigFile.h"

#include "IniEntries.h"
#include "TestSupport.h"
#include "settings/DedicatedServerConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every test gets a temporary folder of its own that plays the server folder. It starts empty, so
// a test that does not call serverWith or write a file itself works on a server without host.ini.
class CDSConfigFileTest : public ::testing::Test
{
protected:
    // A server folder holding a copy of the fixture as its host.ini.
    QString serverWith(const QString& fixture)
    {
        // Copied byte by byte, because the tests overwrite host.ini and the fixture has to stay as
        // it is. A second call replaces the file from the first.
        writeBytes(hostIni(), readBytes(testDataPath(u"settings/"_s + fixture)));
        return fTemp.path();
    }
    QString hostIni() const { return fTemp.filePath(u"host.ini"_s); }

    QTemporaryDir fTemp;
};

// The values that settings/host.ini holds. Loaded comes from DefaultHostIniFile, which sets it, so
// a test for a missing file has to clear it. LastFileTime depends on when the copy was written, so
// tests take it over from the loaded configuration before comparing.
THostIniFile fixtureValues()
{
    THostIniFile config = DefaultHostIniFile();
    config.ServerName = u"Alpenflug Zürich"_s;
    config.Port = 56298;
    config.Password = u"Secret Pass"_s;
    config.AdminPassword = u"AdminPw"_s;
    config.CompetitionName = u"Spring Cup"_s;
    config.CompetitionPassword = u"cup"_s;
    config.MaxPlayers = 24;
    config.MinPlayers = 2;
    // In milliseconds, while the file stores tens of them: the fixture's line is MaxPing=65.
    config.MaxPing = 650;
    config.JoinTimeLimit = 15;
    config.AdvertiseOnWeb = false;
    config.AdvertiseManualIP = u"203.0.113.7"_s;
    config.AllowClientsToSaveFlightPlan = false;
    config.LastSFL = u"C:\\Condor\\FlightPlans\\Cup.sfl"_s;
    return config;
}

// Differs from fixtureValues in every field set here. The fields not set keep the defaults of
// TDedicatedServerConfig, and assigning this server writes those as well: the administrator
// password becomes empty and MinPlayers becomes 1.
TDedicatedServerConfig ourServer()
{
    TDedicatedServerConfig server;
    server.ServerName = u"Pendrel Race Night"_s;
    server.Port = 56300;
    server.Password = u"night"_s;
    // Not a multiple of ten on purpose of the saving tests: it is stored as 65, the same text the
    // fixture already has.
    server.MaxPing = 655;
    server.MaxPlayers = 40;
    server.AdvertiseOnWeb = true;
    return server;
}

void setLastWriteTime(const QString& fileName, const QDateTime& time)
{
    QFile file(fileName);
    // QFile sets a file time only on an open file. A failing ASSERT_TRUE returns from this helper
    // alone; the calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(CDSConfigFileTest, ReadsEveryKey)
{
    const TCDSConfigFile host(serverWith(u"host.ini"_s));

    THostIniFile expected = fixtureValues();
    expected.LastFileTime = host.Configuration.LastFileTime;
    EXPECT_EQ(host.Configuration, expected);
    EXPECT_TRUE(host.Configuration.Loaded);
    EXPECT_FALSE(host.Configuration.LastFileTime.isNever());
    EXPECT_EQ(host.Filename(), fTemp.filePath(u"host.ini"_s));
}

// The fixture is written by hand with every key the server program's file has: a key renamed in the
// program shows both when the fixture is read and when the same values are saved into a new file.
TEST_F(CDSConfigFileTest, AFileWrittenByHandWithEveryKeyLoadsAndIsSavedAlike)
{
    const QString fixture = testDataPath(u"settings/every_key_host.ini"_s);
    THostIniFile expected = fixtureValues();
    // An object made with an empty path belongs to no server, yet LoadFrom reads whatever file it
    // is given and returns the values.
    THostIniFile loaded = TCDSConfigFile(QString()).LoadFrom(fixture);
    expected.LastFileTime = loaded.LastFileTime;
    EXPECT_EQ(loaded, expected);

    // host.ini does not exist at this point, so every line in it comes from SaveAs. A key that
    // SaveAs left out or spelled differently would be missing from the comparison of the entries
    // below.
    ASSERT_TRUE(TCDSConfigFile::SaveAs(fixtureValues(), hostIni()));
    EXPECT_EQ(iniEntries(hostIni()), iniEntries(fixture));
}

TEST_F(CDSConfigFileTest, AServerWithoutHostIniGetsTheServerProgramsDefaults)
{
    // The path ends in a slash here; Filename() must still come out without a doubled one.
    TCDSConfigFile host(fTemp.path() + u"/"_s);

    THostIniFile expected = DefaultHostIniFile();
    // Loaded is what tells defaults used for want of a file from defaults that were read from one.
    expected.Loaded = false;
    EXPECT_EQ(host.Configuration, expected);
    EXPECT_EQ(host.Configuration.MaxPing, 60);
    EXPECT_EQ(host.Filename(), fTemp.filePath(u"host.ini"_s));

    ASSERT_TRUE(host.Save());
    // Saving creates the file, and loading it again is what turns Loaded to true.
    host.Load();
    EXPECT_TRUE(host.Configuration.Loaded);
    EXPECT_EQ(host.Configuration.ServerName, u"Default Server Name"_s);
    EXPECT_TRUE(
        readBytes(hostIni()).startsWith("[General]\r\nServerName=Default Server Name\r\nPort=56278\r\n"));
}

TEST_F(CDSConfigFileTest, TheMaximumPingIsStoredInTensOfMilliseconds)
{
    struct Case
    {
        QByteArray stored;
        std::int32_t milliseconds;
    };
    // A stored number is multiplied by ten: 65 gives 650 and -3 gives -30, so negative values are
    // not cut off at zero. 999999999 would give 9999999990, more than an std::int32_t holds, and
    // ends at the largest value instead of wrapping round. Text that is no number counts like a
    // missing key.
    const Case cases[] = {
        {"MaxPing=65\r\n", 650},
        {"", 60}, // missing: the default 60 ms
        {"MaxPing=fast\r\n", 60},
        {"MaxPing=-3\r\n", -30},
        {"MaxPing=999999999\r\n", std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        writeBytes(hostIni(), "[General]\r\n" + c.stored);
        EXPECT_EQ(TCDSConfigFile(fTemp.path()).Configuration.MaxPing, c.milliseconds)
            << c.stored.toStdString();
    }

    TCDSConfigFile host(fTemp.path());
    host.Configuration.MaxPing = 655;
    ASSERT_TRUE(host.Save());
    // 655 divided by ten is 65 with a remainder, which is dropped and not rounded up. Loading this
    // file again would give 650.
    EXPECT_TRUE(readBytes(hostIni()).contains("\r\nMaxPing=65\r\n"));
}

TEST_F(CDSConfigFileTest, MissingKeysAndAMissingSectionTakeTheDefaults)
{
    const TCDSConfigFile plain(serverWith(u"host_without_maxping.ini"_s));
    EXPECT_EQ(plain.Configuration.ServerName, u"Plain"_s);
    EXPECT_EQ(plain.Configuration.MaxPing, 60);
    EXPECT_EQ(plain.Configuration.MaxPlayers, 32);
    EXPECT_TRUE(plain.Configuration.LastSFL.isEmpty());

    // The key exists but in a section that is not the server's, so its value must not be picked
    // up. Loaded stays true, as the file itself was there.
    writeBytes(hostIni(), "[Other]\r\nServerName=Not here\r\n");
    THostIniFile expected = DefaultHostIniFile();
    const TCDSConfigFile other(fTemp.path());
    expected.LastFileTime = other.Configuration.LastFileTime;
    EXPECT_EQ(other.Configuration, expected);
}

TEST_F(CDSConfigFileTest, ATruncatedOrBinaryFileLoadsWhatCanBeReadAndIsNotWritten)
{
    const QString folder = serverWith(u"host_truncated.ini"_s);
    const QByteArray truncated = readBytes(hostIni());
    const TCDSConfigFile host(folder);
    EXPECT_EQ(host.Configuration.ServerName, u"Half"_s);
    EXPECT_EQ(host.Configuration.Port, 56278); // "abc"
    EXPECT_EQ(host.Configuration.MaxPlayers, 16);
    EXPECT_EQ(host.Configuration.MaxPing, 60);
    // Loading must not tidy up a damaged file: its bytes are the same after the object has read
    // it.
    EXPECT_EQ(readBytes(hostIni()), truncated);

    QByteArray binary(3000, '\0');
    for (int i = 0; i < binary.size(); ++i) {
        // 31 and 256 have no common factor, so the sequence passes through all 256 byte values
        // before it repeats, zero bytes and line ends among them.
        binary[i] = static_cast<char>(i * 31 % 256);
    }
    writeBytes(hostIni(), binary);
    const TCDSConfigFile garbage(folder);
    // Loaded says that a file was there, not that it held anything usable; the values are still
    // the defaults.
    EXPECT_TRUE(garbage.Configuration.Loaded);
    EXPECT_EQ(garbage.Configuration.Port, 56278);
    EXPECT_EQ(readBytes(hostIni()), binary);
}

TEST_F(CDSConfigFileTest, SavingOurServerReplacesOnlyTheLinesOfItsValues)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    const QByteArray before = readBytes(hostIni());
    host.AssignDedicatedServerConfig(ourServer());

    ASSERT_TRUE(host.Save());

    // Built from the old bytes, so any line that Save touched without need shows up as a
    // difference. QByteArray::replace works in place and on every occurrence, which is why the
    // patterns include the old value. The byte FC is the letter ü in the 8-bit code page.
    QByteArray expected = before;
    expected.replace("ServerName=Alpenflug Z\xFCrich", "ServerName=Pendrel Race Night")
        .replace("Port=56298", "Port=56300")
        .replace("Password=Secret Pass", "Password=night")
        .replace("AdminPassword=AdminPw\r\n", "AdminPassword=\r\n")
        .replace("CompetitionName=Spring Cup", "CompetitionName=")
        .replace("CompetitionPassword=cup", "CompetitionPassword=")
        .replace("MaxPlayers=24", "MaxPlayers=40")
        .replace("MinPlayers=2", "MinPlayers=1")
        .replace("JoinTimeLimit=15", "JoinTimeLimit=10")
        .replace("AdvertiseOnWeb=0", "AdvertiseOnWeb=1")
        .replace("AdvertiseManualIP=203.0.113.7", "AdvertiseManualIP=")
        .replace("AllowClientsToSaveFlightPlan=0", "AllowClientsToSaveFlightPlan=1");
    EXPECT_EQ(readBytes(hostIni()), expected); // MaxPing 655 ms stays 65, LastSFL and foreign keys stay
}

TEST_F(CDSConfigFileTest, UnchangedValuesKeepTheirTextWhenSavedOrRestored)
{
    // Each line reads as a value that a save of that same value would spell otherwise.
    const QByteArray lines[] = {
        "Port=056298",     "MaxPing=999999999", "AdvertiseOnWeb=-1", "AllowClientsToSaveFlightPlan=2",
        "MaxPlayers= 24 ",
    };
    for (const QByteArray& line : lines) {
        const QByteArray file =
            "[General]\r\nServerName=Club\r\n" + line + "\r\n[DedicatedServer]\r\nLastSFL=a.sfl\r\n";
        writeBytes(hostIni(), file);
        TCDSConfigFile host(fTemp.path());
        // Nothing was changed since loading, so the text has to stay even where a plain write
        // would differ. Port=056298 reads as 56298 and would lose its zero; MaxPing=999999999 is
        // cut to 2147483647 ms on loading and would come back as 214748364.
        ASSERT_TRUE(host.Save());
        EXPECT_TRUE(readBytes(hostIni()).contains("\r\n" + line + "\r\n")) << line.toStdString();
        // Compares up to the [DedicatedServer] section only; what follows is not checked here.
        EXPECT_TRUE(readBytes(hostIni()).startsWith(file.left(file.indexOf("[DedicatedServer]"))))
            << line.toStdString();
    }

    // A race that leaves a value as it was leaves its text too, before and after the restore.
    writeBytes(hostIni(), "[General]\r\nAdvertiseOnWeb=-1\r\n");
    TCDSConfigFile host(fTemp.path());
    host.Backup();
    // ourServer advertises on the web and -1 already reads as true, so this value does not change
    // and its spelling must survive the save.
    host.AssignDedicatedServerConfig(ourServer());
    ASSERT_TRUE(host.Save());
    EXPECT_TRUE(readBytes(hostIni()).contains("\r\nAdvertiseOnWeb=-1\r\n"));
    ASSERT_TRUE(host.Restore());
    EXPECT_TRUE(readBytes(hostIni()).contains("\r\nAdvertiseOnWeb=-1\r\n"));

    writeBytes(hostIni(), readBytes(testDataPath(u"settings/host.ini"_s)));
    const QByteArray fixture = readBytes(hostIni());
    ASSERT_TRUE(TCDSConfigFile(fTemp.path()).Save());
    EXPECT_EQ(readBytes(hostIni()), fixture);
}

TEST_F(CDSConfigFileTest, SaveFlightplanListOnlyChangesOnlyLastSFL)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    const QByteArray before = readBytes(hostIni());
    // Everything else in the configuration is emptied first. If the method wrote more than
    // LastSFL, the empty values would show in the file.
    host.Configuration = THostIniFile{};
    host.Configuration.LastSFL = u"D:\\Lists\\Night.sfl"_s;

    ASSERT_TRUE(host.SaveFlightplanListOnly());

    EXPECT_EQ(readBytes(hostIni()), QByteArray(before).replace("LastSFL=C:\\Condor\\FlightPlans\\Cup.sfl",
                                                               "LastSFL=D:\\Lists\\Night.sfl"));
}

TEST_F(CDSConfigFileTest, AMarkBefore8BitTextKeepsTheLettersOnDisk)
{
    // Some editors put a UTF-8 mark before a file they leave in the 8-bit code page.
    serverWith(u"host.ini"_s);
    const QByteArray before = "\xEF\xBB\xBF" + readBytes(hostIni());
    writeBytes(hostIni(), before);
    TCDSConfigFile host(fTemp.path());
    // The mark announces UTF-8, but a lone FC byte is not valid UTF-8. The letter comes out right
    // only if the text is read in the 8-bit code page all the same.
    EXPECT_EQ(host.Configuration.ServerName, u"Alpenflug Zürich"_s);
    host.Configuration.LastSFL = u"D:\\Lists\\Night.sfl"_s;

    ASSERT_TRUE(host.SaveFlightplanListOnly());

    // The mark, the FC byte and all other lines must be written back untouched; only the
    // flight-plan line differs.
    EXPECT_EQ(readBytes(hostIni()), QByteArray(before).replace("LastSFL=C:\\Condor\\FlightPlans\\Cup.sfl",
                                                               "LastSFL=D:\\Lists\\Night.sfl"));
}

namespace {

void setAdminPassword(THostIniFile& config, const QString& value) { config.AdminPassword = value; }
void setServerName(THostIniFile& config, const QString& value) { config.ServerName = value; }
void setPassword(THostIniFile& config, const QString& value) { config.Password = value; }

// One value to save and the outcome expected from it. The setter chooses the field, so that one
// test body serves for all the fields.
struct CodePageCase
{
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, and it must be unique within the suite.
    const char* name;
    void (*set)(THostIniFile& config, const QString& value);
    QString value;
    QByteArray writtenLine; // empty: the value is refused
};

} // namespace

// Joins the temporary server folder of CDSConfigFileTest with the parameter, so serverWith and
// hostIni can be used in the parameterized test too.
class CDSConfigFileCodePageTest : public CDSConfigFileTest, public ::testing::WithParamInterface<CodePageCase>
{
};

TEST_P(CDSConfigFileCodePageTest, AValueTheServerProgramCannotTakeIsRefusedNotChanged)
{
    serverWith(u"host.ini"_s);
    const QByteArray before = readBytes(hostIni());
    TCDSConfigFile host(fTemp.path());
    GetParam().set(host.Configuration, GetParam().value);

    QString error;
    const bool saved = host.Save(&error);

    if (GetParam().writtenLine.isEmpty()) {
        EXPECT_FALSE(saved);
        // One value that cannot be stored stops the whole save, so the file never holds a mixture
        // of old and new values.
        EXPECT_EQ(readBytes(hostIni()), before) << "nothing is written";
        EXPECT_TRUE(error.contains(u"cannot take"_s)) << error.toStdString();
        // The refused value may be a password, and an error text can end up on the screen or in a
        // log.
        EXPECT_FALSE(error.contains(GetParam().value)) << "the message never shows the value";
    } else {
        EXPECT_TRUE(saved) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        // The line end in front is needed: without it Password= would also be found inside the
        // AdminPassword= line.
        EXPECT_TRUE(readBytes(hostIni()).contains("\r\n" + GetParam().writtenLine + "\r\n"));
    }
}

// Chinese letters and the Greek omega have no place in the 8-bit code page, so those cases expect
// a refusal. The letter ü and the euro sign have one, as the bytes FC and 80.
INSTANTIATE_TEST_SUITE_P(
    HostIni, CDSConfigFileCodePageTest,
    ::testing::Values(
        CodePageCase{"AdminPasswordWithChineseAndGreekLetters", setAdminPassword,
                     u"Adm1-\u5BC6\u7801-\u03A9"_s, {}},
        CodePageCase{"ServerNameWithAGreekLetter", setServerName, u"\u03A9 Soaring"_s, {}},
        CodePageCase{"PasswordWithLettersOfTheCodePage", setPassword, u"Z\u00FCrich-\u20AC"_s,
                     QByteArray("Password=Z\xFCrich-\x80")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CDSConfigFileTest, ACopyLeftByAnInterruptedSaveGoesWhenTheServerIsOpened)
{
    const QByteArray before = readBytes(testDataPath(u"settings/host.ini"_s));
    serverWith(u"host.ini"_s);
    // The name of the target, a dot and six letters, as Qt names the temporary file behind a
    // QSaveFile.
    const QString stale = fTemp.filePath(u"host.ini.kYdANa"_s);
    writeBytes(stale, before);
    // Creating the object is enough to remove the stale copy; no load or save is asked for. The
    // complete host.ini beside it stays as it is.
    const TCDSConfigFile host(fTemp.path());
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(readBytes(hostIni()), before);
    EXPECT_EQ(host.Configuration.ServerName, u"Alpenflug Zürich"_s);
}

TEST_F(CDSConfigFileTest, NothingIsWrittenIntoAFolderThatDoesNotExist)
{
    const QString missing = fTemp.filePath(u"no/such/server"_s);
    TCDSConfigFile host(missing);
    EXPECT_FALSE(host.Configuration.Loaded);

    EXPECT_FALSE(host.Save());
    EXPECT_FALSE(host.SaveFlightplanListOnly());
    EXPECT_FALSE(TCDSConfigFile::SaveAs(DefaultHostIniFile(), missing + u"/host.ini"_s));
    // Looks at the topmost missing folder, so it also catches a save that creates part of the path
    // and then fails.
    EXPECT_FALSE(QFileInfo::exists(fTemp.filePath(u"no"_s)));
}

TEST_F(CDSConfigFileTest, AnEmptyServerPathNamesNoFile)
{
    TCDSConfigFile host(QString{});
    // The name must be empty and not a bare host.ini, which would refer to a file in the current
    // directory.
    EXPECT_TRUE(host.Filename().isEmpty());
    EXPECT_FALSE(host.Configuration.Loaded);
    EXPECT_FALSE(host.Save());
}

TEST_F(CDSConfigFileTest, BackupAndRestorePutTheServersOwnFileBack)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    const QByteArray original = readBytes(hostIni());

    host.Backup();
    ASSERT_TRUE(host.Backuped());
    host.AssignDedicatedServerConfig(ourServer());
    host.Configuration.LastSFL = u"D:\\Lists\\Night.sfl"_s;
    host.SetNeedToRestore(true);
    ASSERT_TRUE(host.Save());
    // Makes sure that the save really changed the file; otherwise the comparison after Restore
    // would prove nothing.
    ASSERT_NE(readBytes(hostIni()), original);

    ASSERT_TRUE(host.Restore());
    EXPECT_FALSE(host.NeedToRestore());
    EXPECT_EQ(readBytes(hostIni()), original);
}

TEST_F(CDSConfigFileTest, TheBackupOfAMissingFileRestoresTheDefaults)
{
    TCDSConfigFile host(fTemp.path());
    host.Backup();
    // There was no file to keep, so Backuped() stays false. Restore must succeed all the same, and
    // a later load then has to give the defaults rather than our values.
    EXPECT_FALSE(host.Backuped());

    host.AssignDedicatedServerConfig(ourServer());
    ASSERT_TRUE(host.Save());
    host.SetNeedToRestore(true);
    ASSERT_TRUE(host.Restore());

    host.Load();
    EXPECT_EQ(host.Configuration.ServerName, u"Default Server Name"_s);
    EXPECT_EQ(host.Configuration.MaxPing, 60);
}

TEST_F(CDSConfigFileTest, AFailedRestoreIsTriedAgain)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    host.Backup();
    host.SetNeedToRestore(true);
    // The file has to go first, because rmdir removes only an empty folder.
    ASSERT_TRUE(QFile::remove(hostIni()));
    ASSERT_TRUE(QDir(fTemp.path()).rmdir(fTemp.path()));

    EXPECT_FALSE(host.Restore());
    // The flag stays set after a failure, so the caller still knows that a restore is due.
    EXPECT_TRUE(host.NeedToRestore());

    ASSERT_TRUE(QDir().mkpath(fTemp.path()));
    // Nothing had been saved, and the folder was deleted with all it held. The values restored
    // here can therefore come only from what Backup kept in memory.
    EXPECT_TRUE(host.Restore());
    EXPECT_FALSE(host.NeedToRestore());
    EXPECT_EQ(TCDSConfigFile(fTemp.path()).Configuration.ServerName, u"Alpenflug Zürich"_s);
}

namespace {

// One race of a unit: keeps the server's file, writes our values over it.
void writeOurValues(TCDSConfigFile& host)
{
    // Skipped when a copy is already held, from an earlier race or one left on disk. Calling it
    // then could take our own values for the server's.
    if (!host.Backuped()) {
        host.Backup();
    }
    host.AssignDedicatedServerConfig(ourServer());
    host.Configuration.LastSFL = u"D:\\Lists\\Night.sfl"_s;
    host.SetNeedToRestore(true);
    ASSERT_TRUE(host.Save());
}

} // namespace

TEST_F(CDSConfigFileTest, TheServersOwnFileIsKeptOnDiskOnlyWhileItHoldsOurValues)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    const QByteArray original = readBytes(hostIni());
    EXPECT_EQ(host.BackupFilename(), hostIni() + u".pendrel-backup"_s);

    host.Backup();
    // Backup by itself keeps the file in memory only. The copy on disk appears with the first Save
    // that overwrites host.ini.
    EXPECT_FALSE(QFileInfo::exists(host.BackupFilename())) << "nothing is overwritten yet";

    writeOurValues(host);
    EXPECT_EQ(readBytes(host.BackupFilename()), original);
    // The two are host.ini and its copy. Hidden files are listed as well, so that a forgotten
    // temporary file cannot escape the count.
    EXPECT_EQ(QDir(fTemp.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no half-written copy beside them: " << QDir(fTemp.path()).entryList().join(u' ').toStdString();

    ASSERT_TRUE(host.Restore());
    EXPECT_EQ(readBytes(hostIni()), original);
    EXPECT_FALSE(QFileInfo::exists(host.BackupFilename()));

    // The next race keeps the same original again.
    writeOurValues(host);
    // Restore had removed the copy, so the second race must have written it anew.
    EXPECT_EQ(readBytes(host.BackupFilename()), original);
    ASSERT_TRUE(host.Restore());
    EXPECT_EQ(readBytes(hostIni()), original);
}

TEST_F(CDSConfigFileTest, ARestoreGivesBackTheServersFileByteForByte)
{
    // Files whose lines a key-by-key write would not give back as they were.
    const QByteArray files[] = {
        "[General]\r\nServerName=Club\r\nUseUPnP=1\r\n; a comment\r\n\r\n[Network]\r\nBandwidth=2048\r\n",
        "[General]\r\nServerName=Club\r\n",                  // keys the server program leaves out, no LastSFL
        "[General]\nPort = 56278\nMaxPing= 6\n",             // spaces, LF only
        "[general]\r\nservername=Club\r\nport=1\r\n",        // another spelling of the names
        "",                                                  // an empty file
        "\xEF\xBB\xBF[General]\r\nServerName=Z\xFCrich\r\n", // a mark and an 8-bit letter
    };
    for (const QByteArray& original : files) {
        writeBytes(hostIni(), original);
        // Created after the file is written, as the constructor loads it. The copy from the
        // previous round must be gone by now, or this object would take it for one left over by a
        // killed run.
        TCDSConfigFile host(fTemp.path());
        writeOurValues(host);
        ASSERT_NE(readBytes(hostIni()), original);

        ASSERT_TRUE(host.Restore()) << original.toStdString();
        // Bytes are compared, not values: the empty file must become empty again and not a file
        // full of defaults, and line ends, spaces and spelling have to return too.
        EXPECT_EQ(readBytes(hostIni()), original);
        EXPECT_FALSE(QFileInfo::exists(host.BackupFilename()));
    }
}

TEST_F(CDSConfigFileTest, ChangesOthersMadeDuringTheRaceStayWhenOurValuesGoBack)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    writeOurValues(host);
    // Plays another program that changes a key which is not ours while the race is on.
    writeBytes(hostIni(), QByteArray(readBytes(hostIni())).replace("Bandwidth=2048", "Bandwidth=4096"));

    ASSERT_TRUE(host.Restore());

    // The server's own values are back but Bandwidth keeps its new 4096. Copying the kept file
    // over host.ini would have brought back 2048, so Restore has to put back our lines alone when
    // others have been changed.
    const QByteArray expected = QByteArray(readBytes(testDataPath(u"settings/host.ini"_s)))
                                    .replace("Bandwidth=2048", "Bandwidth=4096");
    EXPECT_EQ(readBytes(hostIni()), expected);
}

TEST_F(CDSConfigFileTest, ACopyLeftByAKilledRunIsTheOriginalThroughASecondKill)
{
    const QByteArray original = readBytes(testDataPath(u"settings/host.ini"_s));
    serverWith(u"host.ini"_s);
    {
        // Leaves its scope without Restore, so host.ini keeps our values and the copy stays on
        // disk, as after a killed run.
        TCDSConfigFile killedDuringARace(fTemp.path());
        EXPECT_FALSE(killedDuringARace.HasLeftOverBackup());
        writeOurValues(killedDuringARace);
    }
    {
        // The server was still running at the next start: its race goes on and is killed again.
        TCDSConfigFile tookOver(fTemp.path());
        EXPECT_TRUE(tookOver.HasLeftOverBackup());
        EXPECT_TRUE(tookOver.Backuped());
        EXPECT_TRUE(tookOver.NeedToRestore());
        // host.ini holds our values at this moment. If Backup read it again, the server's own
        // values would be lost for good.
        tookOver.Backup();
        writeOurValues(tookOver);
        EXPECT_EQ(readBytes(tookOver.BackupFilename()), original);
    }

    TCDSConfigFile restarted(fTemp.path());
    ASSERT_TRUE(restarted.HasLeftOverBackup());
    // Opening the server only reports the leftover copy; nothing is put back until
    // RestoreLeftOverBackup is called.
    EXPECT_EQ(restarted.Configuration.ServerName, u"Pendrel Race Night"_s) << "the file holds our values";
    ASSERT_TRUE(restarted.RestoreLeftOverBackup());

    EXPECT_EQ(readBytes(hostIni()), original);
    EXPECT_FALSE(QFileInfo::exists(restarted.BackupFilename()));
    EXPECT_FALSE(restarted.HasLeftOverBackup());
    EXPECT_FALSE(restarted.NeedToRestore());
    EXPECT_TRUE(restarted.RestoreLeftOverBackup()) << "nothing left to do";
    EXPECT_EQ(readBytes(hostIni()), original);
}

TEST_F(CDSConfigFileTest, WithoutALeftOverCopyNothingIsRestoredAtStart)
{
    serverWith(u"host.ini"_s);
    writeBytes(hostIni(), QByteArray(readBytes(hostIni())).replace("MaxPing=65", "MaxPing=30"));
    const QByteArray changedByTheOperator = readBytes(hostIni());

    TCDSConfigFile host(fTemp.path());
    EXPECT_FALSE(host.HasLeftOverBackup());
    EXPECT_FALSE(host.NeedToRestore());
    // True here means that nothing is left to restore. The value changed by hand, MaxPing=30, must
    // survive the call.
    EXPECT_TRUE(host.RestoreLeftOverBackup());
    EXPECT_EQ(readBytes(hostIni()), changedByTheOperator);
}

TEST_F(CDSConfigFileTest, WhenTheCopyCannotBeKeptTheServersFileIsNotOverwritten)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    const QByteArray original = readBytes(hostIni());
    host.Backup();
    host.AssignDedicatedServerConfig(ourServer());
    // A folder that takes no new file; root writes into a read-only one, so the name is taken instead.
    QFile::setPermissions(fTemp.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Tries whether the read-only folder really refuses a new file, because the permissions do not
    // stop every user.
    const bool folderRefuses = !QFile(fTemp.filePath(u"probe"_s)).open(QIODevice::WriteOnly);
    if (!folderRefuses) {
        QFile::remove(fTemp.filePath(u"probe"_s));
        // A folder under the copy's name blocks that file even where the permissions do not.
        ASSERT_TRUE(QDir(fTemp.path()).mkdir(QFileInfo(host.BackupFilename()).fileName()));
    }

    QString error;
    EXPECT_FALSE(host.Save(&error));

    // The copy has to be on disk before the first byte of host.ini changes. When it cannot be
    // written, Save stops, as otherwise a kill during the race would leave no way back.
    EXPECT_EQ(readBytes(hostIni()), original);
    EXPECT_TRUE(error.contains(u"cannot be kept"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(hostIni()))) << error.toStdString();
    // Gives the write permission back, without which the temporary folder could not be emptied and
    // removed at the end of the test.
    QFile::setPermissions(fTemp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(CDSConfigFileTest, AServersFileThatAlreadyHoldsItsOwnValuesNeedsNoWriting)
{
    serverWith(u"host.ini"_s);
    const QByteArray original = readBytes(hostIni());
    {
        TCDSConfigFile killed(fTemp.path());
        // SetNeedToRestore is not called in this run. The copy on disk alone is what the next
        // object goes by.
        killed.Backup();
        killed.AssignDedicatedServerConfig(ourServer());
        ASSERT_TRUE(killed.Save());
    }
    // The operator put the values back by hand and made the file read-only.
    writeBytes(hostIni(), original);
    QFile::setPermissions(hostIni(), QFile::ReadOwner);

    TCDSConfigFile host(fTemp.path());
    // The file already equals the copy, so there is nothing to write and the read-only host.ini
    // must not make the call fail; just the copy has to go.
    EXPECT_TRUE(host.RestoreLeftOverBackup());
    EXPECT_FALSE(QFileInfo::exists(host.BackupFilename()));
    EXPECT_EQ(readBytes(hostIni()), original);
}

TEST_F(CDSConfigFileTest, ANewServerPathForgetsTheKeptCopyAndLoads)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    host.Backup();
    QTemporaryDir other;
    writeBytes(other.filePath(u"host.ini"_s), "[General]\r\nServerName=Other\r\n");

    host.SetServerPath(other.path());

    // The kept copy belongs to the old folder. If it stayed, a later Restore would put the first
    // server's values into the second one's file.
    EXPECT_FALSE(host.Backuped());
    EXPECT_EQ(host.ServerPath(), other.path());
    EXPECT_EQ(host.Filename(), other.filePath(u"host.ini"_s));
    EXPECT_EQ(host.Configuration.ServerName, u"Other"_s);
}

TEST_F(CDSConfigFileTest, IsConfigDifferentComparesTheServerValues)
{
    const THostIniFile base = fixtureValues();
    struct Case
    {
        const char* name;
        void (*change)(THostIniFile&);
        bool withoutSFL;
        bool withSFL;
    };
    // Each entry changes one thing in a fresh copy of the base. The two flags are the expected
    // answers without and with LastSFL in the comparison. Names are compared with regard to case,
    // Loaded counts as a difference, and the file time never does.
    const Case cases[] = {
        {"equal", [](THostIniFile&) {}, false, false},
        {"only LastSFL", [](THostIniFile& c) { c.LastSFL = u"other.sfl"_s; }, false, true},
        {"case of the name", [](THostIniFile& c) { c.ServerName = c.ServerName.toUpper(); }, true, true},
        {"port", [](THostIniFile& c) { c.Port += 1; }, true, true},
        {"maximum ping", [](THostIniFile& c) { c.MaxPing = 70; }, true, true},
        {"flag", [](THostIniFile& c) { c.AllowClientsToSaveFlightPlan = true; }, true, true},
        {"loaded", [](THostIniFile& c) { c.Loaded = false; }, true, true},
        {"only the file time", [](THostIniFile& c) { c.LastFileTime = TDateTime(45000); }, false, false},
    };
    for (const Case& c : cases) {
        THostIniFile changed = base;
        c.change(changed);
        EXPECT_EQ(TCDSConfigFile::IsConfigDifferent(base, changed, false), c.withoutSFL) << c.name;
        EXPECT_EQ(TCDSConfigFile::IsConfigDifferent(base, changed, true), c.withSFL) << c.name;
    }
}

TEST_F(CDSConfigFileTest, CheckForChangesReadsTheFileOnlyWhenItsTimeChanged)
{
    TCDSConfigFile host(serverWith(u"host.ini"_s));
    // A separate copy: CheckForChanges compares the file with this one and updates it, so the test
    // can see what was taken over.
    THostIniFile watched = host.Configuration;
    // Lies 100 seconds back, so the later steps of 10 to 40 seconds still give times in the past.
    const QDateTime firstTime = QDateTime::currentDateTime().addSecs(-100);
    setLastWriteTime(hostIni(), firstTime);
    watched.LastFileTime = TDateTime::fromQDateTime(firstTime);

    // Changed values under the old time go unnoticed.
    writeBytes(hostIni(), QByteArray(readBytes(hostIni())).replace("Port=56298", "Port=56400"));
    // Writing the file gave it the current time, so the old one must be set again to make the
    // change invisible.
    setLastWriteTime(hostIni(), firstTime);
    EXPECT_FALSE(host.CheckForChanges(watched, false));
    EXPECT_EQ(watched.Port, 56298);

    setLastWriteTime(hostIni(), firstTime.addSecs(10));
    EXPECT_TRUE(host.CheckForChanges(watched, false));
    EXPECT_EQ(watched.Port, 56400);
    EXPECT_EQ(watched.LastFileTime, TDateTime::fromQDateTime(firstTime.addSecs(10)));

    // A new time over the same values only moves the time on.
    setLastWriteTime(hostIni(), firstTime.addSecs(20));
    EXPECT_FALSE(host.CheckForChanges(watched, false));
    // The answer is false but the time is taken over, so the next call does not have to read the
    // same file again.
    EXPECT_EQ(watched.LastFileTime, TDateTime::fromQDateTime(firstTime.addSecs(20)));

    // A new flight-plan list counts only when asked for.
    writeBytes(hostIni(), QByteArray(readBytes(hostIni())).replace("Cup.sfl", "Night.sfl"));
    setLastWriteTime(hostIni(), firstTime.addSecs(30));
    EXPECT_FALSE(host.CheckForChanges(watched, false));
    setLastWriteTime(hostIni(), firstTime.addSecs(40));
    // The call before, without the list, must have left the old LastSFL in watched. Had it quietly
    // taken the new name, this one would find no difference.
    EXPECT_TRUE(host.CheckForChanges(watched, true));
    EXPECT_EQ(watched.LastSFL, u"C:\\Condor\\FlightPlans\\Night.sfl"_s);
}

TEST_F(CDSConfigFileTest, AssignTakesEverythingButTheCurrentValues)
{
    TCDSConfigFile source(serverWith(u"host.ini"_s));
    source.Backup();
    source.SetNeedToRestore(true);
    QTemporaryDir otherFolder;
    TCDSConfigFile target(otherFolder.path());
    target.Configuration.ServerName = u"Mine"_s;

    target.Assign(source);

    EXPECT_EQ(target.ServerPath(), source.ServerPath());
    EXPECT_EQ(target.Filename(), source.Filename());
    EXPECT_TRUE(target.Backuped());
    EXPECT_TRUE(target.NeedToRestore());
    EXPECT_EQ(target.Configuration.ServerName, u"Mine"_s);
    // The kept copy came along: restoring through the target writes the source's values.
    target.AssignDedicatedServerConfig(ourServer());
    // The target now has the source's path, so this writes into the source's folder and not into
    // the target's first one.
    ASSERT_TRUE(target.Save());
    ASSERT_TRUE(target.Restore());
    // Read through a new object, so the value comes from the file and not from what target holds
    // in memory.
    EXPECT_EQ(TCDSConfigFile(source.ServerPath()).Configuration.ServerName, u"Alpenflug Zürich"_s);
}

TEST(HostIniFile, ClearEmptiesEverythingAndDatesItNow)
{
    THostIniFile config = DefaultHostIniFile();
    ClearHostIniFile(config, TDateTime(45000.5));

    // A default-constructed THostIniFile is the empty state, unlike DefaultHostIniFile with its
    // name, port and limits. The date is passed in, so the expected value can be exact.
    THostIniFile expected;
    expected.LastFileTime = TDateTime(45000.5);
    EXPECT_EQ(config, expected);
    EXPECT_FALSE(config.Loaded);
    EXPECT_TRUE(config.ServerName.isEmpty());
}
