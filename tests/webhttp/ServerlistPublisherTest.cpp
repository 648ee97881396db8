// The server-list publisher against a web server of the test's own on 127.0.0.1 (it records every GET
// with its query as sent) and against local files; timers and report delays run on a virtual clock.

#include "LocalServer.h"
#include "core/TextFunctions.h"
#include "platform/VirtualClock.h"
#include "web/AlternateServerlist.h"
#include "web/ServerlistAnswers.h"
#include "web/ServerlistEncoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// 2026-07-04 12:34:56 UTC
constexpr std::int64_t kNow = 1783168496000;
// The text "2026-07-04 12:34:56" with each byte percent-encoded, digits and separators included:
// "2" becomes %32, the space %20.
const QString kStamp = u"%32%30%32%36%2D%30%37%2D%30%34%20%31%32%3A%33%34%3A%35%36"_s;
const QString kLink = u"cndr://CJFMCDHMCMCASRDFHH/"_s;
// kLink in the same encoding. Colon and slashes are encoded as well, so the link cannot be
// mistaken for part of the query.
const QString kEncodedLink =
    u"%63%6E%64%72%3A%2F%2F%43%4A%46%4D%43%44%48%4D%43%4D%43%41%53%52%44%46%48%48%2F"_s;

// --- what a report looks like in each form ---

TEST(ServerlistEncoding, EveryByteOfAWebValueIsEncodedSoNoNameAddsAParameter)
{
    // Sent as it is, this name would end at the & and add a parameter event=landed. Encoded, &
    // becomes %26 and = becomes %3D, so it stays one value. The action's value is encoded too;
    // parameter names and the separators between them are not.
    const TServerlistReport report{u"useradd"_s, {{u"username"_s, u"x&event=landed"_s}}};
    EXPECT_EQ(ServerlistEncoding::WebQuery(report, kLink, u"2026-07-04 12:34:56"_s),
              u"action=%75%73%65%72%61%64%64&username=%78%26%65%76%65%6E%74%3D%6C%61%6E%64%65%64&url="_s +
                  kEncodedLink + u"&datetime="_s + kStamp);
    // UTF-8, byte by byte.
    EXPECT_EQ(UrlEncodeAll(u"ab é"_s), u"%61%62%20%C3%A9"_s);
    // The stamp is in UTC, so the result does not depend on the time zone of the machine running
    // the test.
    EXPECT_EQ(ServerlistEncoding::Stamp(kNow), u"2026-07-04 12:34:56"_s);
}

// A space, a comma or a quotation mark puts the value in quotation marks, and a mark inside it is
// doubled. CR and LF become one space each, so "two\r\nlines" turns into two words with two spaces
// between them, which are then quoted for the spaces. An empty value is written as nothing at all,
// without quotation marks.
TEST(ServerlistEncoding, FileValuesAreQuotedWhenTheyWouldSplitTheLine)
{
    const struct
    {
        const char16_t* value;
        const char16_t* written;
    } cases[] = {
        {u"Tom", u"Tom"},
        {u"Tom Smith", u"\"Tom Smith\""},
        {u"a,b", u"\"a,b\""},
        {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u"two\r\nlines", u"\"two  lines\""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerlistEncoding::FileValue(QString::fromUtf16(c.value)), QString::fromUtf16(c.written))
            << QString::fromUtf16(c.value).toStdString();
    }
    // A file line has no parameter names: action, link and stamp come first, then the values in
    // the report's order. The stamp is quoted because of its space. In the web form the link and
    // the stamp come last instead.
    const TServerlistReport report{u"event"_s, {{u"username"_s, u"Tom Smith"_s}, {u"event"_s, u"14"_s}}};
    EXPECT_EQ(ServerlistEncoding::FileLine(report, kLink, u"2026-07-04 12:34:56"_s),
              u"event,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",\"Tom Smith\",14"_s);
}

// --- the pages read around the lists ---

TEST(ServerlistAnswers, OnlyAnAddressIsTakenFromAnIPService)
{
    // Accepted are exactly four parts of digits, none above 255, with white space around the
    // address cut off. Anything further refuses the whole answer, even if an address is in it: a
    // second number, markup, a fifth part, a sign, or a part of four digits such as 0004. A
    // refusal gives an empty text.
    const struct
    {
        const char16_t* answer;
        const char16_t* address;
    } cases[] = {
        {u"192.168.1.10", u"192.168.1.10"},   {u"  10.0.0.1\r\n", u"10.0.0.1"},
        {u"256.1.1.1", u""},                  {u"1.2.3", u""},
        {u"1.2.3.4.5", u""},                  {u"1.2.3.4 56288", u""},
        {u"<html>1.2.3.4</html>", u""},       {u"1.2.3.-4", u""},
        {u"1.2.3.0004", u""},                 {u"::1", u""},
        {u"", u""},                           {u"1.2.3.4\r\n<script>", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerlistAnswers::ExternalIP(QString::fromUtf16(c.answer)), QString::fromUtf16(c.address))
            << QString::fromUtf16(c.answer).toStdString();
    }
}

TEST(ServerlistAnswers, ThePublicListsNamesAreTheTextsOfItsJoinLinks)
{
    // Four links, two of which count. The second is no cndr link, and the last has no closing tag
    // to end its name. The third shows that tag and attribute names are matched in either case.
    const QString page = u"<table><tr><td><a href=\"cndr://CAMA/\">My Server #1</a></td></tr>"
                         "<tr><td><a href=\"https://elsewhere\">Not a server</a></td></tr>"
                         "<tr><td><A HREF=\"cndr://CAMC/\">Other</A></td></tr>"
                         "<a href=\"cndr://broken\">no closing"_s;
    const QStringList names = ServerlistAnswers::PublicServerNames(page);
    EXPECT_EQ(names, (QStringList{u"My Server #1"_s, u"Other"_s}));
    // The search ignores case and is content with a part of the name: "my server" finds "My Server
    // #1", and the name is returned as the page spells it.
    EXPECT_EQ(ServerlistAnswers::FindServer(names, u"my server"_s), u"My Server #1"_s);
    EXPECT_EQ(ServerlistAnswers::FindServer(names, u"third"_s), QString());
}

// --- the publisher ---

class ServerlistPublisherTest : public ::testing::Test
{
protected:
    // Puts the script where WebList points, so that reports to it are answered. Leaving the
    // function destroys the QFile, which closes it, so the content is on disk before a test sends
    // its first request.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(fServer.Folder()).mkpath(u"lists"_s));
        QFile script(QDir(fServer.Folder()).filePath(u"lists/processinput.php"_s));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("OK");
    }

    // The delay is in minutes. The 0 before it makes this a web list, where FileList has 1. The
    // values are given by position, so they must follow the order of the fields in
    // TAlternateServerListRecord.
    TAlternateServerListRecord WebList(int delay = 0) const
    {
        return {u"http://"_s + fServer.Address() + u"/lists"_s, u"processinput.php"_s, 0, delay, true, true, true, true};
    }
    // For a file list the first field is a folder and the second the file's name in it. Lists made
    // without a folder share one file in fFiles.
    TAlternateServerListRecord FileList(int delay = 0, const QString& folder = {}) const
    {
        return {folder.isEmpty() ? fFiles.path() : folder, u"serverlist.txt"_s, 1, delay, true, true, true, true};
    }

    // Without a link (std::nullopt) the publisher holds its reports back until SetServerURL is
    // called. A list's position in the vector is the index that GivenUp takes.
    std::unique_ptr<TAlternateServerlist> Publisher(const std::vector<TAlternateServerListRecord>& lists,
                                                    std::optional<QString> link = kLink)
    {
        // These values make up the createflight report. No test asks for it: it is queued by
        // itself and comes first, which is why the expected counts below are one higher than the
        // number of reports made.
        TAlternateServerlist::TFlight flight{u"My Server"_s, u"AA3"_s, u"1.2"_s, u"123.4"_s, true,
                                             u"600"_s,       u"-1"_s,  u"32"_s};
        auto publisher = std::make_unique<TAlternateServerlist>(fClock, lists, std::move(link), flight);
        publisher->OnSendStatusTextToServer = [this](const QString& line) { fStatus << line; };
        // A limit in real time for a list that does not answer. The virtual clock has no part in
        // it; tests with silent lists set a shorter one before their first pass.
        publisher->SetTimeout(std::chrono::milliseconds(2000));
        return publisher;
    }

    // One pass: the pause, the hand-over, the deliveries.
    void Pass(TAlternateServerlist& publisher, std::uint32_t milliseconds = TAlternateServerlist::kPassIntervalMs)
    {
        // The clock has to move before PollTimers, which decides by it what is due. One pass takes
        // the stamp from 12:34:56 to 12:34:59.
        fClock.advance(milliseconds);
        publisher.PollTimers();
        // The worker delivers in real time, so this waits for it to finish while the virtual clock
        // stands still.
        ASSERT_TRUE(ProcessEventsUntil([&] { return publisher.WorkerIdle(); }));
        // Handles what was still queued for this thread when the worker turned idle, so that
        // status lines are in before a test counts them.
        QCoreApplication::processEvents();
    }

    // Keeps the requests to the lists' script and cuts off the path up to the first question mark.
    // The rest stays percent-encoded as sent, in the order in which GetRequests returns it.
    QStringList Queries() const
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
    // A file that is missing or cannot be opened counts as no lines, which is what a test sees
    // before the first delivery. The CRLF after the last line leaves an empty element in the
    // split, and that is removed.
    QStringList FileLines(const QString& folder = {}) const
    {
        QFile file(QDir(folder.isEmpty() ? fFiles.path() : folder).filePath(u"serverlist.txt"_s));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromLatin1(file.readAll()).split(u"\r\n"_s);
        if (!lines.isEmpty() && lines.back().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
    // Takes the first parameter of each query, name and value, with the value still encoded.
    // Expected values therefore need UrlEncodeAll as well.
    QStringList Actions() const
    {
        QStringList actions;
        for (const QString& query : Queries()) {
            actions << query.section(u'&', 0, 0);
        }
        return actions;
    }

    platform::VirtualClock fClock{kNow, 1000};
    TLocalServer fServer{u"http_server.py"_s};
    QTemporaryDir fFiles;
    QStringList fStatus;
};

TEST_F(ServerlistPublisherTest, AReportGoesToAWebListAndAFileListInEachFormsWords)
{
    auto publisher = Publisher({WebList(), FileList()});
    publisher->UserAdd(u"x&event=landed"_s);
    Pass(*publisher);

    const QString tail = u"&url="_s + kEncodedLink + u"&datetime="_s + kStamp;
    const QString T = u"%74%72%75%65"_s; // "true"
    // The createflight report goes out before the useradd although no call in the test asks for
    // it. Each ends with the link and the stamp.
    EXPECT_EQ(Queries(),
              (QStringList{
                  u"action=%63%72%65%61%74%65%66%6C%69%67%68%74&servername=%4D%79%20%53%65%72%76%65%72"
                  "&landscape=%41%41%33&landscapeversion=%31%2E%32&tasklength=%31%32%33%2E%34&private="_s +
                      T + u"&jointime=%36%30%30&jointimeleft=%2D%31&maxuser=%33%32&usersenabled="_s + T +
                      u"&talkingenabled="_s + T + u"&eventsenabled="_s + T + u"&delay=%30"_s + tail,
                  u"action=%75%73%65%72%61%64%64&username=%78%26%65%76%65%6E%74%3D%6C%61%6E%64%65%64"_s + tail}));
    // The same values as in the web form, in the same order but without names. "x&event=landed"
    // stays unquoted, since & does not divide anything in a file line.
    EXPECT_EQ(FileLines(),
              (QStringList{u"createflight,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",\"My Server\",AA3,1.2,"
                           "123.4,true,600,-1,32,true,true,true,0"_s,
                           u"useradd,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",x&event=landed"_s}));
    const QJsonObject headers = fServer.GetRequests().front()[u"headers"_s].toObject();
    EXPECT_EQ(headers[u"user-agent"_s].toString(), u"Mozilla/3.0 (compatible; PENDREL)"_s);
    // The status callback is for trouble; successful deliveries leave no line.
    EXPECT_TRUE(fStatus.isEmpty()) << fStatus.join(u'\n').toStdString();
}

TEST_F(ServerlistPublisherTest, EachReportReachesOnlyTheListsThatTakeIt)
{
    TAlternateServerListRecord quiet = WebList();
    // Turns off events, chat and CTDB reports for this list. Of the seven calls below three are
    // dropped, which leaves four, and createflight makes five.
    quiet.UseEvents = quiet.UseTalk = quiet.UseCTDB = false;
    auto publisher = Publisher({quiet});
    publisher->FlightUpdate(u"0"_s, u"0"_s, QString());
    publisher->UserJoined(u"Tom"_s);
    publisher->UserEvent(u"13"_s, u"Tom"_s);
    publisher->Talking(u"hello"_s, u"Tom"_s);
    publisher->CTDB(u"4711"_s);
    // Goes out under the action stopjoinchange, not under a name like that of the method.
    publisher->UpdateJoinTime(u"300"_s);
    publisher->UserDelete(u"Tom"_s);
    Pass(*publisher);
    const QString encoded[] = {UrlEncodeAll(u"createflight"_s), UrlEncodeAll(u"updateflight"_s),
                               UrlEncodeAll(u"userjoined"_s), UrlEncodeAll(u"stopjoinchange"_s),
                               UrlEncodeAll(u"userdelete"_s)};
    QStringList expected;
    for (const QString& action : encoded) {
        expected << u"action="_s + action;
    }
    EXPECT_EQ(Actions(), expected);
    // Index 3 is stopjoinchange, after createflight, updateflight and userjoined. The text "300"
    // is encoded digit by digit as %33%30%30.
    EXPECT_TRUE(Queries()[3].startsWith(u"action="_s + encoded[3] + u"&jointime=%33%30%30&url="_s));
}

TEST_F(ServerlistPublisherTest, EventsAndChatWaitForTheListsDelayWithoutHoldingUpTheRest)
{
    // One publisher, two delays: the same event and chat line go to the web list at once and to
    // the file list after five minutes.
    auto publisher = Publisher({WebList(), FileList(5)});
    publisher->UserEvent(u"5"_s, u"Ann"_s);
    publisher->Talking(u"go go"_s, u"Ann"_s);
    // Reported last but written to the file before the event and the chat line, since the delay
    // does not apply to it.
    publisher->UserJoined(u"Bob"_s);
    Pass(*publisher);
    EXPECT_EQ(Actions().size(), 4) << "the web list has no delay";
    EXPECT_EQ(FileLines().size(), 2); // createflight and userjoined
    EXPECT_TRUE(FileLines()[1].startsWith(u"userjoined,"_s));

    // With the first pass of 3 seconds this makes 4 minutes 3 seconds since the reports, still
    // below the delay. The next pass brings it to 5 minutes 3 seconds.
    Pass(*publisher, 4 * 60000);
    EXPECT_EQ(FileLines().size(), 2) << "four minutes are not five";
    Pass(*publisher, 60000);
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 4);
    // Written more than five minutes later, yet with the time at which UserEvent was called, and
    // behind userjoined, which has the same stamp.
    EXPECT_EQ(lines[2], u"event,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",Ann,5"_s)
        << "the stamp is the moment of the report";
    EXPECT_EQ(lines[3], u"talking,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",Ann,\"go go\""_s);
}

TEST_F(ServerlistPublisherTest, TheEndOfTheFlightDropsWhatWaitsAndDeletesTheFlightEverywhere)
{
    auto publisher = Publisher({WebList(), FileList(5)});
    // Delivers createflight to both lists, so that there is a flight to delete, and moves the
    // clock to 12:34:59.
    Pass(*publisher);
    publisher->UserEvent(u"5"_s, u"Ann"_s);
    publisher->UserAdd(u"Bob"_s); // not handed over yet either
    // Finish hands the worker over to the caller. It has to work on its own from here, as the
    // publisher is destroyed on the next line before the deletions are known to be done.
    std::unique_ptr<TServerlistWorker> ending = publisher->Finish([this](const QString& line) { fStatus << line; });
    publisher.reset();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ending->Idle(); }));
    // Neither the event nor the useradd shows up, not even on the web list, which has no delay:
    // what had not been handed over is dropped, and just the deletion follows.
    EXPECT_EQ(Actions(), (QStringList{u"action="_s + UrlEncodeAll(u"createflight"_s),
                                      u"action="_s + UrlEncodeAll(u"deleteflight"_s)}));
    // Stamped when the flight ends, after the first pass.
    EXPECT_EQ(Queries().back(), u"action=%64%65%6C%65%74%65%66%6C%69%67%68%74&url="_s + kEncodedLink +
                                    u"&datetime=%32%30%32%36%2D%30%37%2D%30%34%20%31%32%3A%33%34%3A%35%39"_s);
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], u"deleteflight,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:59\""_s);
}

TEST_F(ServerlistPublisherTest, SetAllWorkDatesToNowSendsHeldBackReportsAtTheNextPass)
{
    auto publisher = Publisher({FileList(10)});
    publisher->UserEvent(u"5"_s, u"Ann"_s);
    // Makes the event due now in place of in ten minutes. It still takes a pass to send it; the
    // two lines are createflight and the event.
    publisher->SetAllWorkDatesToNow();
    Pass(*publisher);
    EXPECT_EQ(FileLines().size(), 2);
}

TEST_F(ServerlistPublisherTest, NothingLeavesBeforeTheServersLinkIsKnownAndThenAllCarryIt)
{
    // createflight and useradd are both queued while the link is unknown, and the first pass must
    // leave them where they are.
    auto publisher = Publisher({FileList()}, std::nullopt);
    publisher->UserAdd(u"Tom"_s);
    Pass(*publisher);
    EXPECT_TRUE(FileLines().isEmpty());
    publisher->SetServerURL(u"My Server"_s);
    Pass(*publisher);
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 2);
    // The link is filled in when the reports go out, not when they are made. It is quoted here
    // because this one contains a space.
    EXPECT_TRUE(lines[0].startsWith(u"createflight,\"My Server\","_s));
    EXPECT_TRUE(lines[1].startsWith(u"useradd,\"My Server\","_s));
}

TEST_F(ServerlistPublisherTest, AFileThatCannotBeWrittenIsReportedThreeTimesAndThenLeftAlone)
{
    // The folder does not exist and is not created, so writing to the list fails each time.
    const QString missing = fFiles.filePath(u"no/such/folder"_s);
    auto publisher = Publisher({FileList(0, missing), WebList()});
    for (int pass = 0; pass < 5; ++pass) {
        publisher->UserAdd(u"Pilot%1"_s.arg(pass));
        Pass(*publisher);
    }
    // The five passes hold six reports, but after the third failure the list is skipped. More
    // reports than that must not produce more lines.
    ASSERT_EQ(fStatus.size(), TAlternateServerlist::kAllowedFailures) << fStatus.join(u'\n').toStdString();
    for (const QString& line : fStatus) {
        EXPECT_TRUE(line.startsWith(u"[Error] Serverlist: "_s + QDir(missing).filePath(u"serverlist.txt"_s)))
            << line.toStdString();
    }
    EXPECT_TRUE(publisher->GivenUp(0));
    EXPECT_FALSE(publisher->GivenUp(1));
    EXPECT_EQ(publisher->QueuedCount(), 0) << "nothing piles up for the list given up";
    // createflight and the five useradd reports; the failing list beside it costs this one
    // nothing.
    EXPECT_EQ(Actions().size(), 6) << "the healthy list gets every report";

    // One last try of the deletion, which fails for the same reason.
    std::unique_ptr<TServerlistWorker> ending = publisher->Finish([this](const QString& line) { fStatus << line; });
    // Waits for the worker and for the status line, as the line may reach this thread after the
    // worker has become idle. The fourth line is the failed deletion on top of the three from
    // before.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ending->Idle() && fStatus.size() == 4; }));
    EXPECT_EQ(Actions().size(), 7);
}

TEST_F(ServerlistPublisherTest, AListThatNeverAnswersCostsItsTimeOutForThreeItemsAtMost)
{
    TAlternateServerListRecord silent = WebList();
    // The script's path is put below /hang, which is where the requests are counted further down.
    silent.Server = u"http://"_s + fServer.Address() + u"/hang"_s;
    auto publisher = Publisher({silent, FileList()});
    // Replaces the two seconds set by Publisher. With three tries the silent list costs about 900
    // ms in total, however many passes follow.
    publisher->SetTimeout(std::chrono::milliseconds(300));
    for (int pass = 0; pass < 6; ++pass) {
        publisher->UserAdd(u"Pilot%1"_s.arg(pass));
        Pass(*publisher);
    }
    int asked = 0;
    for (const QJsonObject& request : fServer.GetRequests()) {
        // Counts the requests that reached the silent list. Reports skipped after it was given up
        // never become a request, so this must stop at the allowed failures.
        asked += request[u"path"_s].toString().startsWith(u"/hang/"_s) ? 1 : 0;
    }
    EXPECT_EQ(asked, TAlternateServerlist::kAllowedFailures);
    EXPECT_EQ(fStatus.size(), TAlternateServerlist::kAllowedFailures);
    // createflight and one useradd from each of the six passes.
    EXPECT_EQ(FileLines().size(), 7) << "the file list gets every report meanwhile";
}

TEST_F(ServerlistPublisherTest, AListThatAnswersAtLengthHasItsReportsDelivered)
{
    // A script that echoes its whole list page: more than is read of an answer, but an answer.
    QFile script(QDir(fServer.Folder()).filePath(u"lists/processinput.php"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // 200 * 1024 = 204800 bytes take the place of the "OK" written by SetUp. Reading only a part
    // of an answer must not count as a failure, or this list would be given up after three
    // reports.
    script.write(QByteArray(200 * 1024, 'x'));
    // Closed by hand because the object lives until the end of the test; otherwise part of the
    // content might still be in its buffer when the server reads the file.
    script.close();
    auto publisher = Publisher({WebList()});
    for (int pass = 0; pass < 5; ++pass) {
        publisher->UserAdd(u"Pilot%1"_s.arg(pass));
        Pass(*publisher);
    }
    EXPECT_TRUE(fStatus.isEmpty()) << fStatus.join(u'\n').toStdString();
    EXPECT_FALSE(publisher->GivenUp(0));
    EXPECT_EQ(Actions().size(), 6);
}

TEST_F(ServerlistPublisherTest, EndingAFlightOnListsThatDoNotAnswerWaitsForOneTimeOutOnly)
{
    // The unit goes (its server removed, the program ends) right after its flight ended: the deletions
    // are waited for, but the first list that does not answer ends them.
    TAlternateServerListRecord silent = WebList();
    silent.Server = u"http://"_s + fServer.Address() + u"/hang"_s;
    auto publisher = Publisher({silent, silent, silent, silent});
    publisher->SetTimeout(std::chrono::milliseconds(700));
    // With an empty callback no status lines are reported; the test is about the time alone.
    std::unique_ptr<TServerlistWorker> ending = publisher->Finish({});
    QElapsedTimer waited;
    waited.start();
    // Destroying the worker waits for its deletions, and that wait is what is measured. Four
    // time-outs one after the other would take 4 * 700 = 2800 ms and break the limit of 2000; a
    // single one stays well below it.
    ending.reset();
    EXPECT_LT(waited.elapsed(), 2000) << "four lists that do not answer, one time-out of 700 ms";
}

TEST_F(ServerlistPublisherTest, TheCheckTimerAsksForAnUpdateTwoMinutesAfterTheLastReport)
{
    auto publisher = Publisher({FileList()});
    int asked = 0;
    publisher->OnNeedUpdate = [&] { ++asked; };
    // 100 seconds are less than the two minutes. The report at that point moves the due time from
    // 120 to 220 seconds after the start, so the poll at 200 must not ask and the one at 220 must.
    fClock.advance(100000);
    publisher->PollTimers();
    publisher->UserAdd(u"Tom"_s); // the two minutes start again
    fClock.advance(100000);
    publisher->PollTimers();
    EXPECT_EQ(asked, 0);
    fClock.advance(20000);
    publisher->PollTimers();
    EXPECT_EQ(asked, 1);
    // Without a new report the timer asks again after another full interval; it does not stop
    // after the first time.
    fClock.advance(TAlternateServerlist::kCheckIntervalMs);
    publisher->PollTimers();
    EXPECT_EQ(asked, 2);
}

TEST_F(ServerlistPublisherTest, TwoPublishersAppendingToOneFileLoseAndMixNoLine)
{
    constexpr int kReports = 150;
    // Both publishers get the same folder and so append to the same file, each through a worker of
    // its own.
    auto first = Publisher({FileList()});
    auto second = Publisher({FileList()});
    for (int i = 0; i < kReports; ++i) {
        first->Talking(u"first publisher line %1 with some length to it"_s.arg(i), u"Ann"_s);
        second->Talking(u"second publisher line %1 with some length to it"_s.arg(i), u"Bob"_s);
    }
    // Both workers write at the same time.
    fClock.advance(TAlternateServerlist::kPassIntervalMs);
    // Pass would wait for one worker before the other starts, so the polls are made by hand, one
    // directly after the other.
    first->PollTimers();
    second->PollTimers();
    ASSERT_TRUE(ProcessEventsUntil([&] { return first->WorkerIdle() && second->WorkerIdle(); }));
    const QStringList lines = FileLines();
    // 150 chat lines and one createflight from each publisher: 2 * 151 = 302.
    ASSERT_EQ(lines.size(), 2 * (kReports + 1));
    int firstNext = 0;
    int secondNext = 0;
    // The two publishers' lines may alternate in any way, but within one publisher the numbers
    // must rise without a gap. A lost line therefore makes that publisher's later lines fail as
    // well, since its counter no longer moves.
    for (const QString& line : lines) {
        if (line.startsWith(u"createflight,"_s)) {
            continue;
        }
        // The two literals are joined before the suffix and arg apply, so the %1 in the second one
        // is filled in.
        const QString expectedFirst = u"talking,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",Ann,"
                                      "\"first publisher line %1 with some length to it\""_s.arg(firstNext);
        const QString expectedSecond = u"talking,cndr://CJFMCDHMCMCASRDFHH/,\"2026-07-04 12:34:56\",Bob,"
                                       "\"second publisher line %1 with some length to it\""_s.arg(secondNext);
        if (line == expectedFirst) {
            ++firstNext;
        } else if (line == expectedSecond) {
            ++secondNext;
        } else {
            ADD_FAILURE() << "a broken or misplaced line: " << line.toStdString();
        }
    }
    // Together with the line count this proves that each publisher's 150 lines arrived whole and
    // in order.
    EXPECT_EQ(firstNext, kReports);
    EXPECT_EQ(secondNext, kReports);
}

} // namespace
