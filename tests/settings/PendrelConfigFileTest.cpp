/*
 * Checks how settings travel between TConfiguration and Pendrel.ini. A test typically writes raw
 * bytes or saves a configuration into its own temporary folder, builds a TPendrelConfigFile on
 * that folder, and compares the result with expected records, with the raw bytes, or with a
 * separate parse by TIniDocument. The second constructor argument decides whether the file is
 * loaded at once; with false the object starts without reading, which suits tests that save or
 * need the built-in defaults. The tests at namespace level use records and static functions,
 * mostly without a settings file.
 */
#include "settings/HostIniFile.h"
#include "settings/PendrelConfigFile.h"

#include "core/IniDocument.h"
#include "core/Scrambler.h"
#include "core/TraceLog.h"
#include "platform/VirtualClock.h"

#include "IniEntries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the scrambled text as bytes, so that it can be joined to the literals a test writes or
// looks for in the raw file.
QByteArray ScrambleTextBytes(const QString& text) { return ScrambleText(text).toLatin1(); }

// Builds a server record whose n shows in the path, both names, the first competition server and
// the port, so that mixed-up server sections are noticed. For n = 2 the path is /srv/condor2 and
// the port 56302. The remaining values are the same for each n.
TDedicatedServerConfig changedServer(int n)
{
    TDedicatedServerConfig s;
    const QString tag = QString::number(n);
    s.Path = u"/srv/condor"_s + tag;
    s.ServerName = u"Server "_s + tag;
    s.DisplayName = u"Display "_s + tag;
    s.AutomaticStart = false;
    s.HideWindow = false;
    s.EnableCompetition = false;
    s.CompetitionServers = {u"/srv/a"_s + tag, u"/srv/b"_s};
    s.ResetStopJoinWithFirstUser = true;
    s.UseAlternativeServerlist = false;
    s.UseSound = true;
    s.SoundFile = u"/sounds/start.wav"_s;
    s.StartExternalProg = true;
    s.ExternalProg = u"/bin/report"_s;
    // The blank and the quotes inside the value have to come back unchanged from the ini file.
    s.ExternalProgParam = u"--all \"x\""_s;
    s.InternalTaskVote = true;
    s.Port = 56300 + n;
    // The two passwords carry a letter within Latin-1 (ö) and a sign beyond it (€), so the
    // scrambled form has to preserve both.
    s.Password = u"jöin pass"_s;
    s.AdminPassword = u"admin€"_s;
    s.CompetitionName = u"Cup"_s;
    s.CompetitionPassword = u"cup pass"_s;
    s.MaxPlayers = 20;
    s.MinPlayers = 2;
    // Has to be a multiple of ten: the file holds a tenth of the value, so 450 is stored as 45 and
    // comes back whole, while 455 would return as 450 and break the comparisons.
    s.MaxPing = 450;
    s.JoinTimeLimit = 25;
    s.AdvertiseOnWeb = false;
    s.AdvertiseManualIP = u"10.0.0.1"_s;
    s.AllowClientsToSaveFlightPlan = false;
    return s;
}

// A configuration in which every field differs from its built-in default.
TConfiguration changedConfiguration(const TPendrelConfigFile& file)
{
    // Starting from the defaults means that a field added to TConfiguration but not set here keeps
    // its default. The round trip would then pass even if that field were never stored, so a new
    // field needs a line below.
    TConfiguration c = file.DefaultConfig();
    c.Version = 3;
    c.FlightplanDirectories = {u"/fpl/one"_s, u"/fpl/two"_s};
    c.NewVersionCheck = false;
    c.MinimizeToTray = true;
    c.UseUTC = true;
    c.DeleteAutomaticTasks = true;
    c.Debugfile = {true, true, false};
    c.DedicatedServers = {changedServer(1), changedServer(2)};
    auto& log = c.Logfile;
    log.UseLogfiles = log.SaveEventsOnly = log.SaveAsCSV = log.DontSaveEmptyLogfiles = true;
    log.UseCheckServerListForServer = true;
    log.CheckServerListForServer = u"My Server"_s;
    log.SendOption = 3;
    log.EmailConfig = {u"smtp.example.org"_s, u"mailer"_s, u"mail secret"_s, u"a@x.org;b@x.org"_s,
                       u"me@x.org"_s, 587, true, u"helo.example.org"_s};
    log.FTPConfig = {u"ftp.example.org"_s, u"ftpuser"_s, u"ftp secret"_s, true, u"/logs"_s};
    log.Filename = u"<SERVERNAME>.txt"_s;
    log.RaceResultFile = u"<SERVERNAME>.csv"_s;
    log.AttachmentUse = 2;
    log.Subject = u"Log of <SERVERNAME>"_s;
    // The index in each text makes shifted or swapped entries visible. The line break tests its
    // encoding as well, since an ini entry takes up one line; on reading, <br> becomes such a
    // break.
    for (qsizetype i = 0; i < c.AutomaticText.size(); ++i) {
        c.AutomaticText[i] = u"Text "_s + QString::number(i) + u"\r\nsecond line"_s;
    }
    c.PeriodicalText = {true, 7, u"Welcome\r\nto the race"_s, false};
    c.WordWrap = 80;
    c.BadWords = {false, {u"bad"_s, u"worse"_s}, 3, u"No!\r\nStop."_s};
    c.UseVoteKick = false;
    c.ForceClosingWarning = {false, 20, u"Closing"_s};
    c.CloseServerAfterAllLanding = {false, 9, false, false, u"Bye"_s};
    c.Scheduler.DontEncodePasswords = true;
    c.CTDB = {false, false, u"Crawler"_s};
    c.AlternateServerlist.UseIt = false;
    // The four flags alternate within each record and are reversed in the second, so two
    // neighbouring flags exchanged between reading and writing cannot go unnoticed.
    c.AlternateServerlist.Serverlists = {{u"/var/lists"_s, u"list.txt"_s, 1, 5, false, true, false, true},
                                         {u"https://list.example.org"_s, u"in.php"_s, 0, 2, true, false, true, false}};
    c.MagicFile = {2, u"/magic"_s, {u"magic.example.org"_s, u"mu"_s, u"mp"_s, true, u"/cmd"_s}, false};
    c.Paypal = true;
    c.Timeout = 30;
    c.RefreshInterval = 3;
    c.UnresponsiveMinutes = 7;
    c.ReallyClose = 2;
    c.PreventDoubleStart = 0;
    c.OpenPorts = {u"56300"_s, u"56301"_s};
    c.UseAppDir = true;
    c.ServiceAddresses = {u"https://lists.example.net/php"_s, u"https://tasks.example.net"_s, u"old.example.net"_s,
                          u"https://site.example.net"_s,      u"https://give.example.net"_s,  u"https://ideas.example.net"_s,
                          u"https://sim.example.net"_s,       u"https://forum.example.net"_s,
                          u"https://contests.example.net"_s,  u"https://community.example.net"_s,
                          u"https://lists.example.net/php/getip.php"_s, u"https://sim.example.net/serverlist.php"_s};
    c.Notifications.Enabled = true;
    // The first target has an empty template and the second a template of two lines, so both have
    // to be kept. The comma in the first event list belongs to the value and must not split it.
    c.Notifications.Targets = {{u"https://hooks.example.net/T1/secretpath"_s, u"race_started,race_ended"_s, {}},
                               {u"https://chat.example.net/x?token=abc"_s, u"server_closed_outside"_s,
                                u"%server%:\r\n%event%"_s}};
    c.StatusPage = {true, u"0.0.0.0"_s, 8181, u"00112233445566778899aabbccddeeff"_s};
    return c;
}

} // namespace

// Gives each test an empty folder of its own, removed when the fixture is destroyed, so no test
// sees the settings of another.
class PendrelConfigFileTest : public ::testing::Test
{
protected:
    QString fileName() const { return fFolder.filePath(u"Pendrel.ini"_s); }
    void writeFile(const QByteArray& bytes) const { writeBytes(fileName(), bytes); }
    // Builds a new object for each call, so what it returns comes from the file and the built-in
    // defaults, never from the object that saved.
    TConfiguration load() const { return TPendrelConfigFile(fFolder.path(), true).Configuration; }
    // Reads the file without TPendrelConfigFile, which shows values as they are stored: passwords
    // still scrambled and pings still divided by ten.
    TIniDocument stored() const
    {
        TIniDocument ini;
        EXPECT_TRUE(ini.loadFromFile(fileName()));
        return ini;
    }
    // Saves through an object that has not loaded the file, so whatever is kept or removed on disk
    // has to be worked out from the file itself. A failed assertion here returns from this
    // function only; the calling test runs on.
    void save(const TConfiguration& configuration)
    {
        TPendrelConfigFile file(fFolder.path(), false);
        file.Configuration = configuration;
        ASSERT_TRUE(file.Save()) << file.errorString().toStdString();
    }

    QTemporaryDir fFolder;
};

TEST_F(PendrelConfigFileTest, AMissingFileReadsAsTheBuiltInDefaults)
{
    const TPendrelConfigFile file(fFolder.path(), true);
    const TConfiguration& c = file.Configuration;
    // Comparing with DefaultConfig() shows that loading adds nothing, but would also pass if a
    // default were changed by mistake. The literal values below pin the defaults themselves.
    EXPECT_EQ(c, file.DefaultConfig());
    EXPECT_EQ(c.Version, 2);
    ASSERT_EQ(c.AutomaticText.size(), 31);
    for (int i = 0; i < 31; ++i) {
        // Of the 31 texts just numbers 5 and 20 have built-in content; the index is printed to
        // tell which one failed.
        EXPECT_EQ(c.AutomaticText[i].isEmpty(), i != 5 && i != 20) << i;
    }
    EXPECT_EQ(c.AutomaticText[5], u"%TASKINFO%"_s);
    EXPECT_TRUE(c.AutomaticText[20].startsWith(u"See race results on https://"_s));
    EXPECT_EQ(c.BadWords.BadWords, TStringArray{u"fuck"_s});
    ASSERT_EQ(c.AlternateServerlist.Serverlists.size(), 1u);
    EXPECT_TRUE(c.AlternateServerlist.Serverlists[0].Server.endsWith(u"/serverlist/scripts/php"_s));
    EXPECT_EQ(c.AlternateServerlist.Serverlists[0].HandlingFile, u"processinput.php"_s);
    EXPECT_TRUE(c.DedicatedServers.empty());
    EXPECT_FALSE(QFile::exists(fileName())) << "loading never writes";
}

TEST_F(PendrelConfigFileTest, EveryFieldSurvivesASaveAndALoad)
{
    // Serves just to supply DefaultConfig(); nothing is loaded or saved through it.
    const TPendrelConfigFile reference(fFolder.path(), false);
    const TConfiguration changed = changedConfiguration(reference);
    save(changed);
    EXPECT_EQ(load(), changed);

    const QByteArray bytes = readBytes(fileName());
    // Pins the layout of a new file: a UTF-8 mark, CRLF line ends, a blank line between sections,
    // and the count ahead of the list entries.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[Version]\r\nVersion=3\r\n\r\n[FlightPlans]\r\nCount=2\r\n"));
    EXPECT_FALSE(bytes.contains("jöin") || bytes.contains("mail secret")) << "secrets are stored scrambled";
    // The 450 of changedServer() divided by ten.
    EXPECT_EQ(stored().readString(u"Server0"_s, u"MaxPing"_s), u"45"_s);
}

// The fixture is written by hand, every section and key spelled as the settings file has them: a key
// renamed in the program shows both when the fixture is read and when the same values are saved.
TEST_F(PendrelConfigFileTest, AFileWrittenByHandWithEveryKeyLoadsAndIsSavedAlike)
{
    const QString fixture = testDataPath(u"settings/every_key.ini"_s);
    writeFile(readBytes(fixture));
    const TConfiguration expected = changedConfiguration(TPendrelConfigFile(fFolder.path(), false));
    // Reading is checked before the file is removed, because the fixture's own spelling of the
    // keys is what is being tested here.
    EXPECT_EQ(load(), expected);

    // Saving keeps entries it does not know. If the fixture stayed in place, a key renamed in the
    // writer would still be found under its old name, and the comparison would miss it.
    QFile::remove(fileName());
    save(expected);
    // Compares the entries of both files rather than their bytes.
    EXPECT_EQ(iniEntries(fileName()), iniEntries(fixture));
}

TEST_F(PendrelConfigFileTest, FreshFilesHaveTheirSectionsInTheFileOrder)
{
    save(changedConfiguration(TPendrelConfigFile(fFolder.path(), false)));
    // Each numbered section follows the section that holds its count: Servers, then Server0 and
    // Server1. A section added to the settings has to be entered here at its place in the file.
    EXPECT_EQ(stored().sectionNames(),
              (QStringList{u"Version"_s, u"FlightPlans"_s, u"Options"_s, u"Servers"_s, u"Server0"_s, u"Server1"_s,
                           u"Logfile"_s, u"MagicFile"_s, u"AutomaticText"_s, u"PeriodicalText"_s, u"BadWords"_s,
                           u"ForceClosingWarning"_s, u"CloseServerAfterAllLanding"_s, u"Scheduler"_s, u"CTDB"_s,
                           u"AlternativeServerlist"_s, u"AlternativeServerlist0"_s, u"AlternativeServerlist1"_s,
                           u"AdvancedOptions"_s, u"OpenPorts"_s, u"ServiceAddresses"_s, u"Notifications"_s,
                           u"Notification0"_s, u"Notification1"_s, u"StatusPage"_s}));
}

TEST_F(PendrelConfigFileTest, ListsWithTheirOwnReadingRules)
{
    // Count=3 covers Event0 to Event2, of which Event1 is left out on purpose. The server section
    // has two keys, so its other fields have to come from the defaults.
    writeFile("\xEF\xBB\xBF[AutomaticText]\r\nCount=3\r\nEvent0=Hello<br>there\r\nEvent2=Third\r\n"
              "[BadWords]\r\nCount=0\r\n[Servers]\r\nCount=1\r\n[Server0]\r\nMaxPing=60\r\nPassword=abc\r\n");
    const TPendrelConfigFile file(fFolder.path(), true);
    const TConfiguration& c = file.Configuration;
    // The number of texts is fixed at 31 whatever the count says. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(c.AutomaticText.size(), 31);
    EXPECT_EQ(c.AutomaticText[0], u"Hello\r\nthere"_s);
    EXPECT_EQ(c.AutomaticText[1], QString()) << "missing within the count: empty";
    EXPECT_EQ(c.AutomaticText[2], u"Third"_s);
    EXPECT_EQ(c.AutomaticText[5], u"%TASKINFO%"_s) << "beyond the count: built in";
    // A count of zero is a statement of its own and gives an empty list; without the section the
    // built-in word would be used.
    EXPECT_TRUE(c.BadWords.BadWords.isEmpty());
    ASSERT_EQ(c.DedicatedServers.size(), 1u);
    // The stored 60 is multiplied by ten.
    EXPECT_EQ(c.DedicatedServers[0].MaxPing, 600);
    EXPECT_EQ(c.DedicatedServers[0].Password, u"abc"_s) << "a hand-typed password reads as itself";
    EXPECT_EQ(c.DedicatedServers[0].ServerName, u"Default Server Name"_s);
}

TEST_F(PendrelConfigFileTest, StoredFormsOfPasswordsAndPings)
{
    TConfiguration c = TPendrelConfigFile(fFolder.path(), false).DefaultConfig();
    TDedicatedServerConfig server;
    server.Password = u"abc"_s;
    // Not a multiple of ten, to show the loss: 605 is stored as 60 and read back as 600.
    server.MaxPing = 605;
    c.DedicatedServers = {server};
    save(c);
    const TIniDocument ini = stored();
    // The exact stored form is pinned, not just the round trip. A scrambling changed in both
    // directions at once would still agree with itself but could no longer read existing files.
    EXPECT_EQ(ini.readString(u"Server0"_s, u"Password"_s), u"97F98F99F"_s);
    // An empty password is stored as an empty value.
    EXPECT_EQ(ini.value(u"Server0"_s, u"AdminPassword"_s), QString(u""_s));
    EXPECT_EQ(ini.readString(u"Server0"_s, u"MaxPing"_s), u"60"_s);
    EXPECT_EQ(load().DedicatedServers[0].MaxPing, 600);
}

TEST_F(PendrelConfigFileTest, ShrunkListsLeaveNoStaleEntries)
{
    TConfiguration c = TPendrelConfigFile(fFolder.path(), false).DefaultConfig();
    c.DedicatedServers = {changedServer(0), changedServer(1), changedServer(2)};
    c.FlightplanDirectories = {u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // Adds records with the field values of a new TAlternateServerListRecord, enough to make
    // numbered sections that the second save has to remove.
    c.AlternateServerlist.Serverlists.resize(3);
    save(c);
    c.DedicatedServers.resize(1);
    c.FlightplanDirectories = {u"a"_s, u"b"_s};
    c.AlternateServerlist.Serverlists.clear();
    c.BadWords.BadWords.clear();
    // The object behind this save knows nothing of the longer lists, so leftover sections and keys
    // have to be found in the file.
    save(c);

    const TIniDocument ini = stored();
    EXPECT_FALSE(ini.hasSection(u"Server1"_s) || ini.hasSection(u"Server2"_s));
    EXPECT_EQ(ini.readString(u"Servers"_s, u"Count"_s), u"1"_s);
    // Directory2 and Directory3 are gone. The whole key list is compared, so a stale entry under
    // any other name would show too.
    EXPECT_EQ(ini.keyNames(u"FlightPlans"_s), (QStringList{u"Count"_s, u"Directory0"_s, u"Directory1"_s}));
    EXPECT_FALSE(ini.hasSection(u"AlternativeServerlist0"_s));
    EXPECT_EQ(load(), c) << "emptied lists stay empty rather than falling back to the built-in ones";
}

TEST_F(PendrelConfigFileTest, EmptiedListsOfAFreshFileStayEmpty)
{
    // Unlike the shrinking test, there is no earlier file here. Missing sections read as the
    // built-in word and list, so the save has to record that the lists are empty.
    TConfiguration c = TPendrelConfigFile(fFolder.path(), false).DefaultConfig();
    c.BadWords.BadWords.clear();
    c.AlternateServerlist.Serverlists.clear();
    save(c);
    EXPECT_EQ(load(), c);
}

TEST_F(PendrelConfigFileTest, BrokenValuesAndCountsGiveDefaultsWithoutHarm)
{
    // Each list gets a different kind of bad count: far too large, negative, no number, or more
    // than there are entries. OpenPorts combines the huge count with no entry at all.
    writeFile("\xEF\xBB\xBF[FlightPlans]\r\nCount=2000000000\r\nDirectory0=/a\r\nDirectory7=/h\r\n"
              "[Servers]\r\nCount=-4\r\n[Server0]\r\nPort=abc\r\n"
              "[BadWords]\r\nCount=lots\r\n[OpenPorts]\r\nCount=2000000000\r\n"
              "[AlternativeServerlist]\r\nCount=5\r\n[AlternativeServerlist1]\r\nType=1\r\n"
              "[AutomaticText]\r\nCount=99\r\n[Options]\r\nUnknownKey=1\r\nWordWrap=wide\r\n");
    const TPendrelConfigFile file(fFolder.path(), true);
    const TConfiguration& c = file.Configuration;
    // With such a count the gaps between 0 and 7 are dropped, whereas a small count would fill
    // them with empty entries.
    EXPECT_EQ(c.FlightplanDirectories, (TStringArray{u"/a"_s, u"/h"_s})) << "an absurd count holds what exists";
    // A negative count means no servers, even though a Server0 section exists.
    EXPECT_TRUE(c.DedicatedServers.empty());
    // A count that is no number is treated like a missing one, so the built-in word stays.
    EXPECT_EQ(c.BadWords.BadWords, TStringArray{u"fuck"_s});
    EXPECT_TRUE(c.OpenPorts.isEmpty());
    // The count of 5 is small enough to be taken literally. Just entry 1 has a section, and the
    // other four are filled with the built-in record.
    ASSERT_EQ(c.AlternateServerlist.Serverlists.size(), 5u) << "missing entries are built-in ones";
    EXPECT_EQ(c.AlternateServerlist.Serverlists[0], file.DefaultConfig().AlternateServerlist.Serverlists[0]);
    EXPECT_EQ(c.AlternateServerlist.Serverlists[4], file.DefaultConfig().AlternateServerlist.Serverlists[0]);
    EXPECT_EQ(c.AlternateServerlist.Serverlists[1].FileType, 1);
    // Entry 1 takes its type from the file and its missing keys from the built-in record.
    EXPECT_EQ(c.AlternateServerlist.Serverlists[1].HandlingFile, u"processinput.php"_s);
    // A count of 99 adds no texts beyond the fixed 31.
    EXPECT_EQ(c.AutomaticText.size(), 31);
    EXPECT_EQ(c.WordWrap, 100);
}

// One settings file and what its four counted lists should read as. The name becomes part of the
// test name, so it may hold letters and digits but no blanks. The file text goes without the UTF-8
// mark, which the test puts in front.
struct CountedListCase
{
    const char* name;
    QByteArray file;
    // What the lists read as, each entry by a word that tells it apart.
    QStringList directories;
    QStringList servers;     // server names
    QStringList serverlists; // processing files
    QStringList badWords;
};

// Runs the tests below once per CountedListCase, with the folder and helpers of
// PendrelConfigFileTest.
class CountedLists : public PendrelConfigFileTest, public ::testing::WithParamInterface<CountedListCase>
{
};

// Reduces servers and server lists to one telling field each, then compares all four lists. A list
// absent from the case's file must show its built-in content, which catches one list's count
// affecting another. A reader that walked through all indexes up to the count would be very slow
// here or run out of memory.
TEST_P(CountedLists, HoldTheirCountedEntriesButNeverInventMillions)
{
    const CountedListCase& c = GetParam();
    writeFile("\xEF\xBB\xBF" + c.file);
    const TConfiguration config = load();
    QStringList servers;
    for (const TDedicatedServerConfig& server : config.DedicatedServers) {
        servers << server.ServerName;
    }
    QStringList serverlists;
    for (const TAlternateServerListRecord& list : config.AlternateServerlist.Serverlists) {
        serverlists << list.HandlingFile;
    }
    EXPECT_EQ(config.FlightplanDirectories, c.directories);
    EXPECT_EQ(servers, c.servers);
    EXPECT_EQ(serverlists, c.serverlists);
    EXPECT_EQ(config.BadWords.BadWords, c.badWords);
}

// These two are what a filled-in entry shows: the processing file of the built-in server list and
// the name of a server without its own ServerName.
const QString kBuiltInList = u"processinput.php"_s;
const QString kDefaultServer = u"Default Server Name"_s;

// An index counts when it is below the count: Count=2000000000 admits Directory1999999999, but
// Count=2147483647 does not admit Directory2147483647. Small counts are filled up, so Count=3 with
// Directory2 alone gives two empty entries and /c. Large counts hold just what exists: Count=5000
// with Directory4 gives one entry. Names such as Directory01, Directory+2 or "Directory 3" are not
// taken as entries. Lists a case leaves out are expected with their built-in content, or empty for
// directories and servers.
INSTANTIATE_TEST_SUITE_P(
    PendrelConfigFile, CountedLists,
    ::testing::Values(
        CountedListCase{"IndexNearTwoToThe31",
                        "[FlightPlans]\r\nCount=2000000000\r\nDirectory0=/a\r\nDirectory1999999999=/far\r\n",
                        {u"/a"_s, u"/far"_s}, {}, {kBuiltInList}, {u"fuck"_s}},
        CountedListCase{"IndexOfTheLargestInteger",
                        "[FlightPlans]\r\nCount=2147483647\r\nDirectory2147483647=/beyond\r\nDirectory3=/d\r\n",
                        {u"/d"_s}, {}, {kBuiltInList}, {u"fuck"_s}},
        CountedListCase{"OneServerSectionFarOut",
                        "[Servers]\r\nCount=50000000\r\n[Server49999999]\r\nServerName=Far\r\n",
                        {}, {u"Far"_s}, {kBuiltInList}, {u"fuck"_s}},
        CountedListCase{"CountsWithoutEntriesGiveBuiltInEntries",
                        "[Servers]\r\nCount=2\r\n[AlternativeServerlist]\r\nCount=2\r\n"
                        "[BadWords]\r\nCount=2\r\n[FlightPlans]\r\nCount=1\r\n",
                        {u""_s}, {kDefaultServer, kDefaultServer}, {kBuiltInList, kBuiltInList}, {u""_s, u""_s}},
        CountedListCase{"GapsWithinASmallCountReadAsEmpty",
                        "[FlightPlans]\r\nCount=3\r\nDirectory2=/c\r\n[Servers]\r\nCount=2\r\n"
                        "[Server1]\r\nServerName=Second\r\n[BadWords]\r\nCount=2\r\nWord1=bad\r\n",
                        {u""_s, u""_s, u"/c"_s}, {kDefaultServer, u"Second"_s}, {kBuiltInList}, {u""_s, u"bad"_s}},
        CountedListCase{"IndexesThatAreNoPlainNumbersAreNoEntries",
                        "[FlightPlans]\r\nCount=5000\r\nDirectory01=/zero\r\nDirectory+2=/plus\r\n"
                        "Directory 3=/blank\r\nDirectory4=/four\r\n",
                        {u"/four"_s}, {}, {kBuiltInList}, {u"fuck"_s}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(PendrelConfigFileTest, SavingKeepsWhatTheSettingsDoNotOwn)
{
    // Holds a section that belongs to the window positions and an unknown key inside Options,
    // which the settings do write. Both have to outlive the save.
    writeFile("\xEF\xBB\xBF[frmMain_Position]\r\nTop=10\r\n[Options]\r\nOwnKey=keep\r\n");
    TPendrelConfigFile file(fFolder.path(), true);
    ASSERT_TRUE(file.Save());
    const TIniDocument ini = stored();
    EXPECT_EQ(ini.readString(u"frmMain_Position"_s, u"Top"_s), u"10"_s);
    EXPECT_EQ(ini.readString(u"Options"_s, u"OwnKey"_s), u"keep"_s);
    EXPECT_EQ(ini.lineEnding(), TIniDocument::LineEnding::CrLf);
    EXPECT_EQ(ini.encoding(), TIniDocument::Encoding::Utf8WithBom);
}

TEST_F(PendrelConfigFileTest, AFileThatCannotBeReadIsNeitherLoadedNorOverwritten)
{
    // A folder of that name makes opening fail without relying on file permissions. This differs
    // from a missing file, which counts as defaults.
    QDir(fFolder.path()).mkdir(u"Pendrel.ini"_s); // a folder where the file should be
    TPendrelConfigFile file(fFolder.path(), false);
    // A value other than the default of 100, so a reset to defaults during the failed load would
    // be seen.
    file.Configuration.WordWrap = 55;
    EXPECT_FALSE(file.Load());
    EXPECT_EQ(file.Configuration.WordWrap, 55) << "the settings in memory stay as they were";
    // Saving has to fail as well and leave a message, instead of putting a new file in place of
    // something it could not read.
    EXPECT_FALSE(file.Save());
    EXPECT_FALSE(file.errorString().isEmpty());
}

TEST_F(PendrelConfigFileTest, An8BitFileIsConvertedOnceWithEverySectionKept)
{
    // Byte 0xFC is ü in Windows-1252 and in Latin-1, but 0x80 is € just in Windows-1252, so the
    // second character shows which code page is used. Server0 stands before Servers to show that
    // the order of sections is kept.
    writeFile("[Server0]\r\nServerName=M\xFCnchen \x80\r\n[Servers]\r\nCount=1\r\n[frmMain_Position]\r\nTop=5\r\n");
    EXPECT_EQ(load().DedicatedServers.at(0).ServerName, u"München €"_s);
    // This load has rewritten the file as UTF-8 with a mark, in contrast to the load of a missing
    // file, which writes nothing.
    const QByteArray converted = readBytes(fileName());
    EXPECT_TRUE(converted.startsWith("\xEF\xBB\xBF[Server0]\r\nServerName=M\xC3\xBCnchen \xE2\x82\xAC\r\n"));
    EXPECT_TRUE(converted.contains("[frmMain_Position]\r\nTop=5"));
    // The second load must recognise the converted file. Converting its UTF-8 bytes again would
    // turn each special letter into several wrong ones.
    EXPECT_EQ(load().DedicatedServers.at(0).ServerName, u"München €"_s);
    EXPECT_EQ(readBytes(fileName()), converted) << "converted once";
}

TEST_F(PendrelConfigFileTest, SavingOverAnUnconvertedFileKeepsItsLetters)
{
    writeFile("[frmMain_Position]\r\nNote=M\xFCnchen\r\n");
    // Nothing is loaded first, so the conversion on loading has not happened and Save() has to
    // recognise the 8-bit bytes itself. A lone 0xFC is not valid UTF-8 and would be lost if read
    // as such.
    TPendrelConfigFile file(fFolder.path(), false);
    file.Configuration = file.DefaultConfig();
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(stored().readString(u"frmMain_Position"_s, u"Note"_s), u"München"_s);
}

TEST_F(PendrelConfigFileTest, AUtf8FileWithoutMarkKeepsItsLetters)
{
    // The bytes C3 BC are valid UTF-8 for ü. Taken for 8-bit text because the mark is missing,
    // they would read as two letters.
    writeFile("[Servers]\r\nCount=1\r\n[Server0]\r\nServerName=M\xC3\xBCnchen\r\n");
    EXPECT_EQ(load().DedicatedServers.at(0).ServerName, u"München"_s);
}

TEST_F(PendrelConfigFileTest, TheTaskDatabaseTextNamesItsCurrentAddress)
{
    // The old host name is in mixed case, so the match must not depend on case. The host alone is
    // replaced; the scheme and the text around it stay.
    writeFile("\xEF\xBB\xBF[AutomaticText]\r\nCount=31\r\nEvent20=See race results on http://WWW.Condor-Club.eu, race ID\r\n");
    EXPECT_EQ(load().AutomaticText[20], u"See race results on http://www.condor.club, race ID"_s);
}

TEST_F(PendrelConfigFileTest, LoadedSecretsAreMaskedInTheTrace)
{
    platform::VirtualClock clock;
    TTraceLog trace(clock);
    // Has to happen before the settings are loaded, because loading is what makes the password
    // known to the installed trace.
    TTraceLog::Install(&trace);
    writeFile("\xEF\xBB\xBF[Options]\r\nWriteDebugLogfile=1\r\n[Servers]\r\nCount=1\r\n[Server0]\r\nAdminPassword=" +
              ScrambleTextBytes(u"topsecret"_s) + "\r\n");
    trace.StartTrace(fFolder.path());
    TPendrelConfigFile file(fFolder.path(), true);
    // Writes the password in plain form, although the file holds it scrambled: the mask has to
    // work on the decoded value.
    trace.WriteLogLine(u"typed .admin topsecret"_s);
    // The trace is a local object, so it is taken out before it is destroyed; otherwise later
    // tests would log through a dangling pointer.
    TTraceLog::Install(nullptr);
    EXPECT_TRUE(readBytes(trace.logFileName()).contains("typed .admin ********"));
}

TEST_F(PendrelConfigFileTest, ACopyLeftByAnInterruptedSaveGoesAtStart)
{
    writeFile("\xEF\xBB\xBF[Options]\r\nWriteDebugLogfile=1\r\n");
    // The name is that of the settings file with a dot and six letters added. The copy holds a
    // password entry, which is a reason not to leave it lying about.
    const QString stale = fFolder.filePath(u"Pendrel.ini.WeAyoF"_s);
    writeBytes(stale, "[Server0]\r\nAdminPassword=97F98F99F\r\n");
    TPendrelConfigFile file(fFolder.path(), true);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(file.Configuration.Debugfile.UseDebugFile) << "the file itself is read as ever";
}

TEST(PendrelConfigFileRecords, ClearingAndDeletingServers)
{
    TConfiguration c;
    // Clearing is not the same as resetting to defaults: the version becomes 0 instead of 2, and
    // the built-in bad word goes too. The mail port 25 and CloseServer = true show that not every
    // field ends up zero or false.
    TPendrelConfigFile::ClearConfig(c);
    EXPECT_EQ(c.Version, 0);
    EXPECT_FALSE(c.UseVoteKick);
    EXPECT_TRUE(c.BadWords.BadWords.isEmpty());
    EXPECT_TRUE(c.Logfile.Filename.isEmpty());
    EXPECT_EQ(c.Logfile.EmailConfig.Port, 25);
    EXPECT_TRUE(c.CloseServerAfterAllLanding.CloseServer);

    std::vector<TDedicatedServerConfig> servers = {changedServer(0), changedServer(1), changedServer(2)};
    // With true the record is taken out and the later ones move up, so index 1 now holds the
    // former third server.
    TPendrelConfigFile::DeleteOneServer(servers, 1, true);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[1], changedServer(2));

    // With false the record keeps its place and is emptied, so the list still has two servers.
    TPendrelConfigFile::DeleteOneServer(servers, 0, false);
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_TRUE(servers[0].ServerName.isEmpty());
    EXPECT_EQ(servers[0].Port, 0);
    EXPECT_FALSE(servers[0].AdvertiseOnWeb);
    TPendrelConfigFile::DeleteOneServer(servers, 7, true);
    EXPECT_EQ(servers.size(), 2u) << "an index out of range changes nothing";

    EXPECT_EQ(TPendrelConfigFile::GetAlternativeServerlistType(0), u"PHP file"_s);
    EXPECT_EQ(TPendrelConfigFile::GetAlternativeServerlistType(1), u"Local file"_s);
    EXPECT_EQ(TPendrelConfigFile::GetAlternativeServerlistType(5), u"unknown"_s);
}

TEST(PendrelConfigFileRecords, AnAssignedCopyIsIndependent)
{
    QTemporaryDir folder;
    TPendrelConfigFile source(folder.path(), true);
    source.Configuration.UseVoteKick = false;
    source.Configuration.DedicatedServers = {changedServer(1)};
    TPendrelConfigFile copy(folder.path(), false);
    copy.Assign(source);
    EXPECT_EQ(copy.Configuration, source.Configuration);
    // Changes a list nested inside a record of the copy. If the two objects shared it, the source
    // would now have three entries instead of the two from changedServer().
    copy.Configuration.DedicatedServers[0].CompetitionServers << u"/other"_s;
    copy.Configuration.UseVoteKick = true;
    EXPECT_EQ(source.Configuration.DedicatedServers[0].CompetitionServers.size(), 2);
    EXPECT_FALSE(source.Configuration.UseVoteKick);
}

TEST(PendrelConfigFileRecords, HostValuesComeIntoTheServerRecord)
{
    THostIniFile host = DefaultHostIniFile();
    host.ServerName = u"Host name"_s;
    host.MaxPing = 300;
    host.AdminPassword = u"adm"_s;
    TDedicatedServerConfig server = changedServer(1);
    TPendrelConfigFile::AssignHostIniFile(host, server);
    EXPECT_EQ(server.ServerName, u"Host name"_s);
    // The ping is taken over as it is; the factor of ten belongs to the stored settings and not to
    // these records.
    EXPECT_EQ(server.MaxPing, 300);
    EXPECT_EQ(server.AdminPassword, u"adm"_s);
    EXPECT_EQ(server.DisplayName, u"Display 1"_s) << "values the host file does not hold stay";
}

// CheckAppDirUse() gives 0 without a settings file, 1 when UseAppDir is 1, and 2 when the file
// says 0 or lacks the key. One object is used throughout and was built before the file existed, so
// each call has to look at the file anew.
TEST(PendrelConfigFileRecords, WhereTheSettingsFileSaysTheSettingsLive)
{
    QTemporaryDir folder;
    const TPendrelConfigFile file(folder.path(), false);
    EXPECT_EQ(file.CheckAppDirUse(), 0);
    writeBytes(file.ConfigFile(), "\xEF\xBB\xBF[Options]\r\nUseAppDir=1\r\n");
    EXPECT_EQ(file.CheckAppDirUse(), 1);
    writeBytes(file.ConfigFile(), "\xEF\xBB\xBF[Options]\r\nUseAppDir=0\r\n");
    EXPECT_EQ(file.CheckAppDirUse(), 2);
    writeBytes(file.ConfigFile(), "\xEF\xBB\xBF[Options]\r\n");
    EXPECT_EQ(file.CheckAppDirUse(), 2);
}

TEST_F(PendrelConfigFileTest, WebhookAddressesAndTheAccessTokenAreStoredScrambled)
{
    TPendrelConfigFile defaults(fFolder.path(), false);
    TConfiguration c = defaults.DefaultConfig();
    EXPECT_FALSE(c.Notifications.Enabled);
    EXPECT_FALSE(c.StatusPage.Enabled);
    // The loopback address keeps the page reachable from the same machine alone until the user
    // changes it.
    EXPECT_EQ(c.StatusPage.Address, u"127.0.0.1"_s);
    c.Notifications.Enabled = true;
    c.Notifications.Targets = {{u"https://hooks.example.net/T1/secretpath"_s, u"race_ended"_s, u"%server%"_s}};
    c.StatusPage.Enabled = true;
    c.StatusPage.AccessToken = u"00112233445566778899aabbccddeeff"_s;
    save(c);
    const QByteArray bytes = readBytes(fileName());
    // The host is looked for as well as the path, since the whole address has to be scrambled and
    // not just its secret end.
    EXPECT_FALSE(bytes.contains("secretpath") || bytes.contains("hooks.example.net")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("00112233445566778899aabbccddeeff"));
    // Events and template stay readable in the file; the address alone is scrambled. The match
    // also fixes the order of the three keys.
    EXPECT_TRUE(bytes.contains("[Notification0]\r\nUrl=" + ScrambleTextBytes(u"https://hooks.example.net/T1/secretpath"_s) +
                               "\r\nEvents=race_ended\r\nTemplate=%server%\r\n"))
        << bytes.constData();
    // The port was not set above, so 8080 is the default.
    EXPECT_TRUE(bytes.contains("[StatusPage]\r\nEnabled=1\r\nAddress=127.0.0.1\r\nPort=8080\r\nAccessToken=" +
                               ScrambleTextBytes(u"00112233445566778899aabbccddeeff"_s)));
    EXPECT_EQ(load().Notifications, c.Notifications);
    EXPECT_EQ(load().StatusPage, c.StatusPage);
}
