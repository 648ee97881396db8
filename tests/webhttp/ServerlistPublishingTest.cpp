// A supervision unit's server-list hooks: when the flight is published and with what, the external
// address from the lists' own IP services before the maker's, the join link, and the search of the
// simulator's public server list; web pages come from a server of the test's own on 127.0.0.1.

#include "LocalServer.h"
#include "core/TextFunctions.h"
#include "platform/VirtualClock.h"
#include "supervision/ServerlistPublishing.h"
#include "web/AlternateServerlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::int64_t kNow = 1783168496000; // 2026-07-04 12:34:56 UTC

// What the unit shows, as the hooks read it.
struct TUnitState
{
    // The hooks get this configuration by reference on each call of their callback, so a test that
    // changes it after SetUp is heard at once.
    TConfiguration Config;
    // Status 2 offers a flight that can be published, which is why the tests need no setup for it;
    // with status 1 none is published.
    int Status = 2;
    QString JoinCountdown;
    QString RaceStartCountdown;
    QString Leader;
    QString DistanceFlown;
    // When true, the first deletion request for the flight is used up without deleting it.
    bool FirstRun = false;
    bool ServerStarted = true;
    bool HasFlightPlan = true;
    QStringList Memo;
    // Counts the calls the hooks make to have the status read again; it is a result for the test,
    // not an input.
    int StatusReadAgain = 0;
};

// The hooks see the unit only through callbacks into fUnit, so a test drives them by changing its
// fields between calls. Time is virtual: a timer runs only after fClock has been advanced and
// PollTimers called. What was published is read back from the two lists, as queries the local
// server received and as lines in a file.
class ServerlistPublishingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(fServer.Folder()).mkpath(u"lists"_s));
        Serve(u"lists/processinput.php"_s, "OK");
        TDedicatedServerConfig server;
        server.ServerName = u"Alpine Evening"_s;
        server.DisplayName = u"Alpine"_s;
        server.Port = 56288;
        server.Password = TSecret(u"s3cret-word"_s);
        // Minutes here, seconds on the lists: 10 becomes the 600 in createflight.
        server.JoinTimeLimit = 10;
        server.MaxPlayers = 24;
        fUnit.Config.DedicatedServers = {server};
        fUnit.Config.AlternateServerlist.UseIt = true;
        // One list is a script on the local server, the other a file in a temporary folder, so the
        // same publication can be checked in both forms. Besides the address they differ in the
        // third value and in the last flag; the task database's id reaches only the first.
        fUnit.Config.AlternateServerlist.Serverlists = {
            {u"http://"_s + fServer.Address() + u"/lists"_s, u"processinput.php"_s, 0, 0, true, true, true, true},
            {fFiles.path(), u"list.txt"_s, 1, 0, true, true, true, false}};
        // Neither address service has a page yet. A test serves the ones that shall answer, and
        // without them the lookup fails.
        fUnit.Config.ServiceAddresses.ExternalAddressService = u"http://"_s + fServer.Address() + u"/maker/getip.php"_s;
        fUnit.Config.ServiceAddresses.PublicServerlist = u"http://"_s + fServer.Address() + u"/serverlist.php"_s;
        // The callbacks capture the fixture and read fUnit when called, not when built. Landscape
        // and distance are filled in even without a flight plan, so only the returned flag tells
        // the hooks whether there is one.
        fHooks = std::make_unique<TServerlistPublishing>(
            TServerlistPublishing::TUnit{
                fClock, [this]() -> const TConfiguration& { return fUnit.Config; },
                [this] { return &fUnit.Config.DedicatedServers[0]; }, [this] { return fUnit.Status; },
                [this] { return fUnit.JoinCountdown; }, [this] { return fUnit.RaceStartCountdown; },
                [this] { return fUnit.Leader; }, [this] { return fUnit.DistanceFlown; },
                [this] { return fUnit.FirstRun; }, [this] { return fUnit.ServerStarted; },
                [this](QString& landscape, double& distance) {
                    landscape = u"AA3"_s;
                    distance = 123.5;
                    return fUnit.HasFlightPlan;
                },
                [this](int) { ++fUnit.StatusReadAgain; },
                [this](const QString& line) { fUnit.Memo << line; }},
            TServerlistServices{});
    }

    // Writes a page below the local server's folder and creates missing directories. A second call
    // for the same path replaces the page, since opening for writing truncates the file. The file
    // is closed on return, so the content is complete before a request can ask for it.
    void Serve(const QString& path, const QByteArray& content)
    {
        QDir(fServer.Folder()).mkpath(QFileInfo(path).path());
        QFile file(QDir(fServer.Folder()).filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs the event loop until the hooks have no work left, then once more for events posted
    // while the last work ended. A failed ASSERT leaves only this helper, and the calling test
    // goes on with its own checks.
    void Settle()
    {
        ASSERT_TRUE(ProcessEventsUntil([this] { return !fHooks->Busy(); }));
        QCoreApplication::processEvents();
    }
    // The pass after the address is known.
    void Pass()
    {
        // The order matters: the address lookup has to end first, because the lines carry the
        // address's letters. Only then is the clock moved by one pass interval, so that PollTimers
        // finds the pass due, and the second Settle waits for the requests which that pass
        // started.
        Settle();
        fClock.advance(TAlternateServerlist::kPassIntervalMs);
        fHooks->PollTimers();
        Settle();
    }

    // Gives the part after the question mark for requests to the list's script, in the order they
    // arrived. Requests for getip.php in the same folder are left out, so the count is that of the
    // published actions.
    QStringList WebQueries() const
    {
        QStringList queries;
        for (const QJsonObject& request : fServer.GetRequests()) {
            const QString path = request[u"path"_s].toString();
            if (path.startsWith(u"/lists/processinput.php?"_s)) {
                queries << path.section(u'?', 1);
            }
        }
        return queries;
    }
    // A list file not yet written gives an empty list, so tests check the size before they index.
    // The CRLF after the last line leaves an empty piece when splitting, which is removed along
    // with other empty lines.
    QStringList FileLines() const
    {
        QFile file(QDir(fFiles.path()).filePath(u"list.txt"_s));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromLatin1(file.readAll()).split(u"\r\n"_s);
        lines.removeAll(QString());
        return lines;
    }
    // Paths without their queries, so that a test can ask whether a service was called at all.
    QStringList AskedPaths() const
    {
        QStringList paths;
        for (const QJsonObject& request : fServer.GetRequests()) {
            paths << request[u"path"_s].toString().section(u'?', 0, 0);
        }
        return paths;
    }

    platform::VirtualClock fClock{kNow, 1000};
    TLocalServer fServer{u"http_server.py"_s};
    QTemporaryDir fFiles;
    TUnitState fUnit;
    // Declared last and therefore destroyed first, while the unit state its callbacks refer to
    // still exists.
    std::unique_ptr<TServerlistPublishing> fHooks;
};

TEST_F(ServerlistPublishingTest, JoinLinkLettersByHand)
{
    EXPECT_EQ(TServerlistPublishing::JoinLink(u"192.168.1.10"_s, 56288), u"cndr://CJFMCDHMCMCASRDFHH/"_s);
    EXPECT_EQ(TServerlistPublishing::JoinLink(u"10.0.0.1"_s, 56278), u"cndr://CAMAMAMCSRDFLH/"_s);
    EXPECT_EQ(TServerlistPublishing::JoinLink(u"255.3.47.9"_s, 7), u"cndr://FRRMBMZLMJSL/"_s);
}

TEST_F(ServerlistPublishingTest, TheFlightIsPublishedWithTheJoinLinkFromTheListsOwnIPService)
{
    // The line break after the address must not count against it; ExternalIP returns the address
    // without it.
    Serve(u"lists/getip.php"_s, "192.168.1.10\n");
    Serve(u"maker/getip.php"_s, "10.9.9.9");
    // Without this the remaining join time would be sent as 600, the full limit, as for a unit
    // with no countdown.
    fUnit.JoinCountdown = u"00:00:00"_s;
    fHooks->UpdateServerList();
    ASSERT_NE(fHooks->Publisher(), nullptr);
    Pass();
    EXPECT_EQ(fHooks->ExternalIP(), u"192.168.1.10"_s);
    EXPECT_FALSE(AskedPaths().contains(u"/maker/getip.php"_s)) << "the list's own service answered";
    const QStringList lines = FileLines();
    // UpdateServerList publishes the flight and reports its state in one call, hence one
    // createflight and one updateflight line.
    ASSERT_EQ(lines.size(), 2);
    // A join countdown of nothing left is sent as -1; the password is only "private".
    EXPECT_EQ(lines[0], u"createflight,CJFMCDHMCMCASRDFHH,\"2026-07-04 12:34:56\",\"Alpine Evening\",AA3,,"
                        "123.5,true,600,-1,24,true,true,true,0"_s);
    EXPECT_EQ(lines[1], u"updateflight,CJFMCDHMCMCASRDFHH,\"2026-07-04 12:34:56\",0,0,"_s);
    // The queries percent-encode each character, so a search for the plain password would find
    // nothing even if it were sent. It has to be looked for in its encoded form.
    for (const QJsonObject& request : fServer.GetRequests()) {
        EXPECT_FALSE(request[u"path"_s].toString().contains(UrlEncodeAll(u"s3cret-word"_s)));
    }
    EXPECT_EQ(WebQueries().size(), 2);
    // The lists carry the address's letters; the join link wraps them.
    EXPECT_EQ(fHooks->GetServerURL(true), std::optional<QString>(u"cndr://CJFMCDHMCMCASRDFHH/"_s));
}

TEST_F(ServerlistPublishingTest, AnAnswerThatIsNoAddressIsPassedOverForTheMakersService)
{
    Serve(u"lists/getip.php"_s, "<html>192.168.1.10</html>");
    Serve(u"maker/getip.php"_s, "10.0.0.1");
    fHooks->UpdateServerList();
    Pass();
    EXPECT_EQ(fHooks->ExternalIP(), u"10.0.0.1"_s);
    ASSERT_FALSE(FileLines().isEmpty());
    EXPECT_TRUE(FileLines()[0].startsWith(u"createflight,CAMAMAMCSRDFHH,"_s));
}

TEST_F(ServerlistPublishingTest, WithoutAnAddressTheFlightCarriesTheDisplayNameAndTheErrorIsShown)
{
    fHooks->UpdateServerList(); // neither service has a page: both answer 404
    Pass();
    EXPECT_TRUE(fUnit.Memo.contains(TServerlistPublishing::kNoExternalIP)) << fUnit.Memo.join(u'\n').toStdString();
    ASSERT_FALSE(FileLines().isEmpty());
    // The display name "Alpine" takes the place of the address's letters; the server name "Alpine
    // Evening" has a field of its own.
    EXPECT_TRUE(FileLines()[0].startsWith(u"createflight,Alpine,"_s));
    // The optional holds an empty string here, which differs from holding nothing.
    EXPECT_EQ(fHooks->GetServerURL(true), std::optional<QString>(QString())) << "asked once per publication";
}

// Status 2 is sent as 0 and status 4 as 2. Status 3 is sent as 1 only when the join countdown is
// empty; while it still runs, as with 00:00:05, the flight stays at 0 although the race start is
// counting down too.
TEST_F(ServerlistPublishingTest, FlightStatusFollowsTheUnitsStatusAndCountdowns)
{
    Serve(u"lists/getip.php"_s, "192.168.1.10");
    const struct
    {
        int status;
        const char16_t* join;
        const char16_t* raceStart;
        const char16_t* sent;
    } cases[] = {
        {2, u"00:04:10", u"", u"0"},
        {2, u"", u"", u"0"},
        {3, u"", u"00:01:00", u"1"},
        {3, u"00:00:05", u"00:01:00", u"0"},
        {4, u"", u"", u"2"},
    };
    fUnit.Leader = u"Tom Smith"_s;
    // The unit is cut off before sending: "12.5 km" goes out as 12.5.
    fUnit.DistanceFlown = u"12.5 km"_s;
    for (const auto& c : cases) {
        fUnit.Status = c.status;
        fUnit.JoinCountdown = QString::fromUtf16(c.join);
        fUnit.RaceStartCountdown = QString::fromUtf16(c.raceStart);
        fHooks->UpdateServerList();
    }
    // One pass sends all that was queued: the first call adds createflight and an update, the
    // other four one update each, which makes six lines.
    Pass();
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 6);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Index 0 is the createflight line, so case i is found at i + 1.
        EXPECT_EQ(lines[static_cast<int>(i) + 1],
                  u"updateflight,CJFMCDHMCMCASRDFHH,\"2026-07-04 12:34:56\","_s +
                      QString::fromUtf16(cases[i].sent) + u",12.5,\"Tom Smith\""_s);
    }
}

// A null publisher means that no flight is published. Both UpdateServerList and ServerlistUserAdd
// can start one, so both are tried.
TEST_F(ServerlistPublishingTest, NoFlightIsPublishedBeforeTheServerStartedItOrWithoutAFlightPlan)
{
    fUnit.ServerStarted = false;
    fHooks->ServerlistUserAdd(u"Tom"_s, true);
    EXPECT_EQ(fHooks->Publisher(), nullptr);
    // Put back before the flight plan is taken away, so that the missing plan alone has to hold
    // the flight back.
    fUnit.ServerStarted = true;
    fUnit.HasFlightPlan = false;
    fHooks->UpdateServerList();
    EXPECT_EQ(fHooks->Publisher(), nullptr);
    fUnit.HasFlightPlan = true;
    fUnit.Status = 1;
    fHooks->UpdateServerList();
    EXPECT_EQ(fHooks->Publisher(), nullptr) << "status 1 offers no flight";
    fUnit.Config.DedicatedServers[0].UseAlternativeServerlist = false;
    fHooks->ServerlistUserAdd(u"Tom"_s, true);
    EXPECT_EQ(fHooks->Publisher(), nullptr) << "this server is not to be shown on the lists";
}

// FirstRun is set before the flight is published, and that makes the hooks swallow one deletion
// request; the second one ends the flight.
TEST_F(ServerlistPublishingTest, AFlightFoundInTheFirstCycleSurvivesOneDeletionRequest)
{
    Serve(u"lists/getip.php"_s, "192.168.1.10");
    fUnit.FirstRun = true;
    fHooks->UpdateServerList();
    ASSERT_NE(fHooks->Publisher(), nullptr);
    Pass();
    fHooks->DeleteServerList();
    EXPECT_NE(fHooks->Publisher(), nullptr);
    fHooks->DeleteServerList();
    EXPECT_EQ(fHooks->Publisher(), nullptr);
    // No clock step is needed here: the deletion goes out without waiting for the next pass.
    Settle();
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(u"deleteflight,CJFMCDHMCMCASRDFHH,"_s));
}

TEST_F(ServerlistPublishingTest, TheTwoMinuteCheckDeletesAFlightWhoseServerStoppedFlying)
{
    // Started while the server was flying, then the flight ended: the first deletion request is
    // spent, and the publisher's own two-minute check ends the flight from inside its timer.
    Serve(u"lists/getip.php"_s, "192.168.1.10");
    fUnit.FirstRun = true;
    fHooks->UpdateServerList();
    Pass();
    // With status 1 the update turns into a deletion request. It is the first one, so the
    // publisher must still exist afterwards.
    fUnit.Status = 1;
    fHooks->UpdateServerList();
    ASSERT_NE(fHooks->Publisher(), nullptr);

    fClock.advance(TAlternateServerlist::kCheckIntervalMs);
    fHooks->PollTimers();
    EXPECT_EQ(fHooks->Publisher(), nullptr);
    // A further interval must not send a second deletion: the file stays at create, update and
    // delete.
    fClock.advance(TAlternateServerlist::kCheckIntervalMs);
    fHooks->PollTimers();
    Settle();
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(u"deleteflight,CJFMCDHMCMCASRDFHH,"_s));
}

// A pilot's event publishes the flight by itself, without UpdateServerList, so createflight comes
// first and no updateflight follows it.
TEST_F(ServerlistPublishingTest, PilotsChatAndTheTaskDatabaseIdAreReportedInTheirWords)
{
    Serve(u"lists/getip.php"_s, "192.168.1.10");
    fHooks->ServerlistUserAdd(u"Tom"_s, false);
    fHooks->ServerlistUserJoined(u"Tom"_s, false);
    fHooks->ServerlistUserEvent(14, u"Tom"_s, false);
    // The pilot's name and colon are taken off whatever their case, and the blanks around the rest
    // are trimmed. The next line does not hold Tom's name and is reported with empty text.
    fHooks->ServerlistTalking(u"tom: see you at the start "_s, u"Tom"_s, false);
    fHooks->ServerlistTalking(u"Ann said nothing"_s, u"Tom"_s, false);
    fHooks->ServerlistUserAdd(QString(), false); // nameless: nothing
    fHooks->ServerlistCTDB(u"4711"_s);
    fHooks->ServerlistUserDelete(u"Tom"_s, false);
    Pass();
    QStringList words;
    for (const QString& line : FileLines()) {
        // Fields 1 and 2 are the address's letters and the date, equal on these lines, so they are
        // dropped. The rest is joined again because the createflight values contain commas.
        const QStringList fields = line.split(u',');
        words << fields[0] + u':' + fields.mid(3).join(u',');
    }
    // The file list does not take the task database's id.
    EXPECT_EQ(words, (QStringList{u"createflight:\"Alpine Evening\",AA3,,123.5,true,600,600,24,true,true,true,0"_s,
                                  u"useradd:Tom"_s, u"userjoined:Tom"_s, u"event:Tom,14"_s,
                                  u"talking:Tom,\"see you at the start\""_s, u"talking:Tom,"_s,
                                  u"userdelete:Tom"_s}));
    const QStringList queries = WebQueries();
    // The web list gets the file's seven actions and the database id. The id was reported after
    // the second chat line and before the deletion, so it is at index 6; its digits 4711 are
    // encoded as %34%37%31%31.
    ASSERT_EQ(queries.size(), 8);
    EXPECT_TRUE(queries[6].startsWith(u"action="_s + UrlEncodeAll(u"ctdb"_s) + u"&ctdbid=%34%37%31%31&url="_s));
}

// The change is not sent at once. The hooks wait for kJoinTimeSettleMs, have the status read again
// and only then take the countdown.
TEST_F(ServerlistPublishingTest, AStopJoinChangeIsReportedAfterTheStatusBoxIsReadAgain)
{
    Serve(u"lists/getip.php"_s, "192.168.1.10");
    fHooks->UpdateServerList();
    fHooks->ServerlistUpdateJoinTime(2);
    EXPECT_EQ(fUnit.StatusReadAgain, 0);
    // Set after the change was announced, so the 900 seconds sent (15 times 60) prove that the
    // countdown was read after the wait.
    fUnit.JoinCountdown = u"00:15:00"_s;
    fClock.advance(TServerlistPublishing::kJoinTimeSettleMs);
    fHooks->PollTimers();
    EXPECT_EQ(fUnit.StatusReadAgain, 1);
    Pass();
    ASSERT_EQ(FileLines().size(), 3);
    EXPECT_EQ(FileLines()[2], u"stopjoinchange,CJFMCDHMCMCASRDFHH,\"2026-07-04 12:34:56\",900"_s);
}

// The name is searched for without regard to case, and the hit is reported as the page spells it:
// "my server" finds "My Server #1".
TEST_F(ServerlistPublishingTest, ThePublicListIsSearchedForTheServer)
{
    fUnit.Config.Logfile.UseCheckServerListForServer = true;
    fUnit.Config.Logfile.CheckServerListForServer = u"my server"_s;
    const struct
    {
        const char* page; // nothing: the page is missing and the server answers 500
        const char16_t* first;
        const char16_t* second;
    } cases[] = {
        {"<tr><td><a href=\"cndr://CAMA/\">My Server #1</a></td><td><a href=\"cndr://CAMC/\">Other</a></td></tr>",
         u"Found Server \"My Server #1\" on Serverlist.", nullptr},
        {"<tr><td><a href=\"cndr://CAMC/\">Other</a></td></tr>",
         u"Don't found a Server with \"my server\" in the name on Serverlist.", nullptr},
        {nullptr, u"ERROR by Serverlistcheck. Errormessage: \"",
         u"Could not check the Serverlist because there is a error occured."},
    };
    for (const auto& c : cases) {
        fUnit.Memo.clear();
        if (c.page) {
            Serve(u"serverlist.php"_s, c.page);
        } else {
            // The request must fail, so the address is moved to port 1, away from the local
            // server, which still has the page of the case before. It is not put back, so this
            // case has to be the last.
            fUnit.Config.ServiceAddresses.PublicServerlist = u"http://127.0.0.1:1/serverlist.php"_s;
        }
        fHooks->CheckForServerlist();
        Settle();
        // A failed request leaves two lines, the error and a closing remark; a completed search
        // leaves one.
        ASSERT_EQ(fUnit.Memo.size(), c.second ? 2 : 1) << fUnit.Memo.join(u'\n').toStdString();
        EXPECT_TRUE(fUnit.Memo[0].startsWith(QString::fromUtf16(c.first))) << fUnit.Memo[0].toStdString();
        if (c.second) {
            EXPECT_EQ(fUnit.Memo[1], QString::fromUtf16(c.second));
        }
    }
    // The address still leads to the failing port, so a check that ran in spite of the switch
    // would leave error lines in the memo.
    fUnit.Config.Logfile.UseCheckServerListForServer = false;
    fUnit.Memo.clear();
    fHooks->CheckForServerlist();
    Settle();
    EXPECT_TRUE(fUnit.Memo.isEmpty());
}

} // namespace
