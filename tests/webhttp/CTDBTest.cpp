// The task database client against a web server the test starts on 127.0.0.1: every form field of the
// task check and the result upload byte for byte, the replies the database gives and those it should
// not, the retry a minute later, and the uploads kept in the queue file across a restart.

#include "web/CTDB.h"

#include "LocalServer.h"
#include "TestSupport.h"
#include "platform/VirtualClock.h"
#include "web/CTDBQueueFile.h"
#include "core/Scrambler.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kFlightPlan = QStringLiteral(PENDREL_TEST_DATA_DIR) + u"/flightplans/real/pycondor_default_clean.fpl"_s;
// MD5 of that file's lines, each ended by LF, the whole trimmed.
const QString kFlightPlanCrc = u"8983e3185cb3c0e687eeedeaa238fb30"_s;
// The ticket T-81 comes back in the upload bodies below, and the other three values in the
// client's getters.
const QString kGoodReply = u"ticket=T-81\r\ntaskshortname=ABC12\r\nbestscore=1042.5\r\nbestmpscore=987\r\n"_s;
// "My Server", every byte as %XX.
const QString kServerEncoded = u"%4D%79%20%53%65%72%76%65%72"_s;
// Built from the constants above, which therefore have to stay above it: strings at namespace
// scope are initialized in the order of their definition. There is no cndr field here; it follows
// only when StartCTDB gets a link as its last argument.
const QString kCheckBody = u"idtask=7105&version=1&server="_s + kServerEncoded + u"&crc="_s + kFlightPlanCrc;

// Gives each test its own web server, settings folder, queue file and client. Time for the client
// is fClock, so a retry becomes due when a test advances the clock and calls PollTimers, without a
// real wait.
class CTDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server has to run first, because CreateClient builds the service URL from its
        // address.
        fServer = std::make_unique<TLocalServer>(u"http_server.py"_s);
        CreateClient();
    }
    void TearDown() override
    {
        // The client was given the queue file and writes to fTexts through OnText, so it goes
        // first. Left to the members' reverse destruction order, fTexts would be gone before the
        // client.
        fClient.reset();
        fQueueFile.reset();
    }

    // The queue file is opened in the same fSettings folder each time, which is how a new client
    // finds what an earlier one stored. fTexts and fValidIds are not cleared, so texts from before
    // a restart stay in the list.
    void CreateClient()
    {
        fQueueFile = std::make_unique<TCTDBQueueFile>(fSettings.path());
        fClient = std::make_unique<TCTDB>(fClock, *fQueueFile, ServiceUrl());
        fClient->SetTimeout(2s);
        fClient->OnText = [this](const QString& text) { fTexts << text; };
        fClient->OnValidCTDBTask = [this](const QString& id) { fValidIds << id; };
    }
    // Like a program that ends and starts again.
    void Restart()
    {
        // Both are released before CreateClient, which would otherwise open the new queue file
        // beside the old one and then destroy the old one while the old client still exists.
        fClient.reset();
        fQueueFile.reset();
        CreateClient();
    }

    QString ServiceUrl() const { return u"http://"_s + fServer->Address() + u"/results/0/"_s; }
    QString QueueFileName() const { return fSettings.filePath(u"CCQueue.dat"_s); }

    // Returns the bodies in order of arrival, so after one check and one upload the check is at 0
    // and the upload at 1. Requests the server dropped or failed count too. Each call also
    // verifies method and path of every request so far.
    QStringList Bodies() const
    {
        QStringList bodies;
        for (const QJsonObject& request : fServer->Requests()) {
            EXPECT_EQ(request[u"method"_s].toString(), u"POST"_s);
            EXPECT_EQ(request[u"path"_s].toString(), u"/results/0/"_s);
            bodies << request[u"body"_s].toString();
        }
        return bodies;
    }
    bool WaitForRequests(int count)
    {
        return ProcessEventsUntil([this, count] { return fServer->Requests().size() >= count; });
    }
    // Until the client has its answers: nothing is waiting or running.
    bool WaitUntilIdle()
    {
        return ProcessEventsUntil([this] { return fClient->PendingRequests() == 0; });
    }
    // Looks for a whole entry, not a part of one. A text that arrived earlier satisfies it at
    // once, so clear fTexts before waiting for the same text a second time.
    bool WaitForText(const QString& text)
    {
        return ProcessEventsUntil([this, text] { return fTexts.contains(text); });
    }

    // Brings the client to a confirmed task, the precondition for an upload. The reply is tied to
    // bodies with "server=", which a check has and an upload lacks, as "serverid=" does not match.
    // A failing ASSERT leaves only this helper, and the calling test runs on.
    void CheckConfirmed()
    {
        fTexts.clear();
        fServer->SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"server="_s}, {u"body"_s, kGoodReply}}});
        fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
        ASSERT_TRUE(WaitForText(u"Current task is a valid Condor-Club task!"_s));
        ASSERT_TRUE(fClient->CTDB());
        ASSERT_EQ(fClient->CTDBTaskShortName(), u"ABC12"_s);
    }

    // Takes bytes, not a QString, so that a test can write text that is not UTF-8. A second call
    // overwrites the first file.
    QString ResultFile(const QByteArray& content)
    {
        const QString name = fSettings.filePath(u"DSRace 42 result.csv"_s);
        writeBytes(name, content);
        return name;
    }

    QTemporaryDir fSettings;
    platform::VirtualClock fClock;
    std::unique_ptr<TLocalServer> fServer;
    std::unique_ptr<TCTDBQueueFile> fQueueFile;
    std::unique_ptr<TCTDB> fClient;
    QStringList fTexts;
    QStringList fValidIds;
};

TEST_F(CTDBTest, TheCheckSendsTheFlightPlansIdentifiersAndConfirmsTheTask)
{
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, kGoodReply}}});
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, u"cndr://CJFMCDHMCMCASRDFHH/"_s);

    ASSERT_TRUE(WaitForText(u"Current task is a valid Condor-Club task!"_s));
    // The link is appended as it stands, while the server name before it is sent as %XX.
    EXPECT_EQ(Bodies(), QStringList{kCheckBody + u"&cndr=cndr://CJFMCDHMCMCASRDFHH/"_s});
    EXPECT_TRUE(fClient->CTDB());
    EXPECT_TRUE(fClient->CTDBChecked());
    // The task name comes from the flight plan, as the reply has no such key; the three values
    // below come from the reply.
    EXPECT_EQ(fClient->CTDBTaskName(), u"St Auban Parcours du combattant"_s);
    EXPECT_EQ(fClient->CTDBTaskShortName(), u"ABC12"_s);
    EXPECT_EQ(fClient->CTDBBestScore(), u"1042.5"_s);
    EXPECT_EQ(fClient->CTDBBestOnlineScore(), u"987"_s);
    EXPECT_EQ(fValidIds, QStringList{u"ABC12"_s});
}

// Asks a second time while the first check is running and a third time after its answer. The reply
// is kept, so an unwanted second request would be answered too, and the five seconds give a queued
// one time to go out.
TEST_F(CTDBTest, ATaskIsCheckedOnce)
{
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, kGoodReply}, {u"keep"_s, true}}});
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
    ASSERT_TRUE(WaitUntilIdle());
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
    fClock.advance(5000);
    fClient->PollTimers();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bodies().size(), 1);
}

TEST_F(CTDBTest, AFlightPlanWithoutTaskNameIsNoDatabaseTaskAndIsNotSent)
{
    const QString plan = fSettings.filePath(u"no_name.fpl"_s);
    writeBytes(plan, "[Task]\r\nTaskID=7105\r\nTaskVersion=1\r\n");
    fClient->StartCTDB(plan, u"My Server"_s, {}, {}, {});
    // Compared right after the call without processing events: the decision falls inside
    // StartCTDB. The task then counts as checked although it is not confirmed, so the two flags
    // must not be taken for one another.
    EXPECT_EQ(fTexts, QStringList{u"Current task is no Condor-Club task! Results won't be transfered."_s});
    EXPECT_FALSE(fClient->CTDB());
    EXPECT_TRUE(fClient->CTDBChecked());
    EXPECT_EQ(fClient->PendingRequests(), 0);
}

TEST_F(CTDBTest, RepliesWithoutTheKeysDoNotConfirmTheTaskAndNoUploadFollows)
{
    struct Case
    {
        QString Reply;
        QString Text; // besides nothing
    };
    // In turn: a ticket with an empty short name, a page without keys, the database's own refusal,
    // the keys in reverse order, and an empty body. Only the refusal has a text to show.
    const Case cases[] = {
        {u"ticket=T-81\r\ntaskshortname=\r\nbestscore=1\r\nbestmpscore=2\r\n"_s, {}},
        {u"<html><body>Internal trouble</body></html>"_s, {}},
        {u"Bad CRC"_s,
         u"Current task seems to be a Condor-Club Task, but it's different than the task on the Condor-Club "
         "server! The results won't be transfered!"_s},
        {u"bestmpscore=5 bestscore=4 taskshortname=X ticket=Y"_s, {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        fTexts.clear();
        // Without this the client would regard the task as checked and send nothing from the
        // second case on.
        fClient->ClearVariables();
        fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, c.Reply}}});
        fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_FALSE(fClient->CTDB()) << c.Reply.toStdString();
        // Looks at texts naming Condor-Club only, so other messages, such as the warning about
        // plain HTTP, do not disturb the comparison.
        EXPECT_EQ(fTexts.filter(u"Condor-Club"_s), c.Text.isEmpty() ? QStringList() : QStringList{c.Text})
            << c.Reply.toStdString();
        const qsizetype before = fServer->Requests().size();
        // The result file is a proper one, so what stops the upload is the missing confirmation.
        // Nothing may even be queued, hence the check of PendingRequests beside the request count.
        fClient->SendCTDB(ResultFile("Header\r\n1;A;B\r\n"), u"42"_s);
        EXPECT_EQ(fClient->PendingRequests(), 0);
        EXPECT_EQ(fServer->Requests().size(), before);
    }
}

TEST_F(CTDBTest, TheReplyIsReadAtItsKeyPositions)
{
    struct Case
    {
        QString Reply;
        TCTDB::TCheckReply Parsed;
    };
    // In the second case the semicolon before taskshortname and bestscore is dropped, but
    // bestscore runs right up to bestmpscore and keeps its 3. Where bestmpscore is missing, the
    // expected tail starts at index 11, which is a not-found -1 plus the 12 characters of
    // "bestmpscore=": "0123456789abcdef" gives "bcdef", and "garbage" with 7 characters gives
    // nothing.
    const Case cases[] = {
        {kGoodReply, {u"T-81"_s, u"ABC12"_s, u"1042.5"_s, u"987"_s}},
        // One character before each next key is the separator, whatever it is.
        {u"ticket=T1;taskshortname=S2;bestscore=3bestmpscore=4"_s, {u"T1"_s, u"S2"_s, u"3"_s, u"4"_s}},
        // Missing keys: what the positions give, the last value from its fixed offset.
        {u"ticket=T1\ntaskshortname=S2\n"_s, {u"T1"_s, QString(), QString(), u"askshortname=S2"_s}},
        {u"ticket=  T1  \r\ntaskshortname=\tS2 \r\nbestscore=\r\nbestmpscore=\r\n"_s, {u"T1"_s, u"S2"_s, QString(), QString()}},
        {u"garbage"_s, {QString(), QString(), QString(), QString()}},
        {u"0123456789abcdef"_s, {QString(), QString(), QString(), u"bcdef"_s}},
    };
    for (const Case& c : cases) {
        const TCTDB::TCheckReply parsed = TCTDB::ParseCheckReply(c.Reply);
        // A null QString equals an empty one here, so the cases do not tell a missing value from a
        // blank one.
        EXPECT_EQ(parsed.Ticket, c.Parsed.Ticket) << c.Reply.toStdString();
        EXPECT_EQ(parsed.ShortName, c.Parsed.ShortName) << c.Reply.toStdString();
        EXPECT_EQ(parsed.BestScore, c.Parsed.BestScore) << c.Reply.toStdString();
        EXPECT_EQ(parsed.BestOnlineScore, c.Parsed.BestOnlineScore) << c.Reply.toStdString();
    }
}

TEST_F(CTDBTest, TheUploadSendsEveryResultLineWithTheirChecksum)
{
    CheckConfirmed();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"nbresults="_s}, {u"body"_s, u"<p>Thank you Tolmo!</p>"_s}}});
    // The file holds single-byte text: 0xFC and 0xC4 have to leave as UTF-8, %C3%BC and %C3%84.
    // The header line is skipped, the next line becomes result_1, and blanks at both ends are cut,
    // after 312.5 and before the 2. In the literal, a hex escape runs on through any following hex
    // digit; r and ; end it.
    fClient->SendCTDB(ResultFile("Pos;Name;CN;Distance\r\n1;J\xFCrgen \xC4;AB;312.5 \r\n  2;Pilot Two;XY;0\r\n"), u"42"_s);

    ASSERT_TRUE(WaitForText(u"Results uploaded to the Condor-Club!"_s));
    const QStringList bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[1], u"idtask=7105&version=1&crc="_s + kFlightPlanCrc +
                             u"&ticket=T-81&serverid=42"
                             "&result_1=%31%3B%4A%C3%BC%72%67%65%6E%20%C3%84%3B%41%42%3B%33%31%32%2E%35"
                             "&result_2=%32%3B%50%69%6C%6F%74%20%54%77%6F%3B%58%59%3B%30"
                             "&crcresults=3afcf8e85f8fbfc800caa89017a2eda0&nbresults=2"_s);
    // A finished upload ends the task: both flags are reset, and the stored copy is removed.
    EXPECT_FALSE(fClient->CTDB());
    EXPECT_FALSE(fClient->CTDBChecked());
    EXPECT_FALSE(QFile::exists(QueueFileName()));
}

TEST_F(CTDBTest, AHeaderOnlyResultFileAndAnUnknownRaceSendNoResults)
{
    CheckConfirmed();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"Session deleted"_s}}});
    fClient->SendCTDB(ResultFile("Pos;Name;CN;Distance\r\n"), TCTDB::kUnknownRaceNumber);
    ASSERT_TRUE(WaitForText(u"Condor-Club Ticket deleted!"_s));
    // With no lines left the checksum is the MD5 of empty input. The unknown race number leaves
    // out the serverid field altogether.
    EXPECT_EQ(Bodies().value(1), u"idtask=7105&version=1&crc="_s + kFlightPlanCrc +
                                     u"&ticket=T-81&crcresults=d41d8cd98f00b204e9800998ecf8427e&nbresults=0"_s);
}

// An empty file name still sends a request, since the ticket has to be closed. Unlike a file with
// just a header, it leaves out crcresults, and serverid too, although 42 is passed.
TEST_F(CTDBTest, WithoutAResultFileTheTicketIsClosedWithNoResults)
{
    CheckConfirmed();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"refused"_s}}});
    fClient->SendCTDB({}, u"42"_s);
    EXPECT_TRUE(fTexts.contains(u"No need to upload anything to Condor-Club because there is no DSResult file."_s));
    ASSERT_TRUE(WaitForText(u"ERROR with uploading results to Condor-Club! Server don't accept the data!"_s));
    EXPECT_EQ(Bodies().value(1), u"idtask=7105&version=1&crc="_s + kFlightPlanCrc + u"&ticket=T-81&nbresults=0"_s);
    // A refused upload is not sent again.
    fClock.advance(120000);
    fClient->PollTimers();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bodies().size(), 2);
}

// Covers a connection that breaks, not a reply that refuses. The dropped request counts as the
// first body, and the second reply in the list serves the retry.
TEST_F(CTDBTest, AFailedCheckGoesOutAgainAMinuteLater)
{
    fServer->SetReplies(QJsonArray{QJsonObject{{u"drop"_s, true}}, QJsonObject{{u"body"_s, kGoodReply}}});
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return !fTexts.isEmpty() && fTexts.last().startsWith(u"ERROR with first connect to Condor-Club! Errormessage: \""_s);
    }));
    EXPECT_EQ(fClient->QueueInterval(), TCTDB::kRetryIntervalMs);
    EXPECT_TRUE(fClient->CTDBChecked());
    EXPECT_TRUE(fClient->CTDBTaskShortName().isEmpty());

    // Tests the limit exactly: at 59999 ms nothing may go out, and one millisecond more makes the
    // check due. After the success the interval falls back to kQueueIntervalMs.
    fClock.advance(59999);
    fClient->PollTimers();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bodies().size(), 1);
    fClock.advance(1);
    fClient->PollTimers();
    ASSERT_TRUE(WaitForText(u"Current task is a valid Condor-Club task!"_s));
    EXPECT_EQ(Bodies(), (QStringList{kCheckBody, kCheckBody}));
    EXPECT_EQ(fClient->QueueInterval(), TCTDB::kQueueIntervalMs);
}

// A status of 500 is treated as a passing failure: the upload stays in the file, whereas an
// answered refusal is given up.
TEST_F(CTDBTest, AnUploadTheServerFailsIsKeptScrambledAndSentAgainAfterARestart)
{
    CheckConfirmed();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"nbresults"_s}, {u"status"_s, 500}}});
    fClient->SendCTDB(ResultFile("Header\r\n1;Pilot;AB\r\n"), u"42"_s);
    ASSERT_TRUE(ProcessEventsUntil([this] { return fTexts.last().startsWith(u"ERROR with uploading results"_s); }));
    const QByteArray stored = readBytes(QueueFileName());
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("ticket")) << "the queue file is not plain text";
    EXPECT_FALSE(stored.contains("T-81"));

    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"Thank you Tolmo!"_s}}});
    Restart();
    fClock.advance(TCTDB::kQueueIntervalMs);
    fClient->PollTimers();
    ASSERT_TRUE(WaitForText(u"Results uploaded to the Condor-Club!"_s));
    const QStringList bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3);
    // The client that sends the second time was built after the restart and got the fields from
    // the file, so equal bodies show that storing lost nothing, ticket and checksum included.
    EXPECT_EQ(bodies[1], bodies[2]);
    EXPECT_FALSE(QFile::exists(QueueFileName()));
    // The second restart shows that the success also cleared the file. 120000 ms is twice the
    // retry interval, so a leftover would have become due.
    Restart();
    fClock.advance(120000);
    fClient->PollTimers();
    QCoreApplication::processEvents();
    EXPECT_EQ(Bodies().size(), 3) << "sent once after the restart, and not again";
}

TEST_F(CTDBTest, AnOldUploadAnsweredLateLeavesTheNextTaskAlone)
{
    CheckConfirmed();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"nbresults"_s}, {u"drop"_s, true}}});
    fClient->SendCTDB({}, u"42"_s);
    ASSERT_TRUE(ProcessEventsUntil([this] { return fTexts.last().startsWith(u"ERROR with uploading results"_s); }));
    // The next task is confirmed while the old upload waits for its retry.
    CheckConfirmed();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"Thank you Tolmo!"_s}}});
    fClock.advance(TCTDB::kRetryIntervalMs);
    fClient->PollTimers();
    ASSERT_TRUE(WaitForText(u"Results uploaded to the Condor-Club!"_s));
    // An upload that succeeds normally resets the confirmed task. This one belongs to the task
    // before, so its late success must not touch the new one.
    EXPECT_TRUE(fClient->CTDB()) << "the running task stays confirmed";
    EXPECT_EQ(fClient->CTDBTaskShortName(), u"ABC12"_s);
}

TEST_F(CTDBTest, UploadsOfSeveralUnitsShareTheFileAndEachGoesOutOnce)
{
    // The fixture's client is removed first, so that just the clients made here work with the
    // queue file.
    fClient.reset();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"status"_s, 503}, {u"keep"_s, true}}});
    {
        TCTDB first(fClock, *fQueueFile, ServiceUrl());
        TCTDB second(fClock, *fQueueFile, ServiceUrl());
        for (TCTDB* client : {&first, &second}) {
            QStringList texts;
            client->OnText = [&texts](const QString& text) { texts << text; };
            // Set anew for each client: the first reply serves one check, and the kept 503 then
            // fails the upload.
            fServer->SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"server="_s}, {u"body"_s, kGoodReply}},
                                           QJsonObject{{u"status"_s, 503}, {u"keep"_s, true}}});
            client->StartCTDB(kFlightPlan, client == &first ? u"First"_s : u"Second"_s, {}, {}, {});
            ASSERT_TRUE(ProcessEventsUntil([client] { return client->CTDB() && client->PendingRequests() == 0; }));
            client->SendCTDB({}, {});
            ASSERT_TRUE(ProcessEventsUntil([&texts] { return texts.last().startsWith(u"ERROR with uploading"_s); }));
            // The callback refers to texts, which ends with this pass, while the client lives on
            // to the end of the block.
            client->OnText = nullptr;
        }
    }
    fQueueFile.reset();
    // One line for each client: the second upload was added to the first and did not replace it.
    EXPECT_EQ(readBytes(QueueFileName()).count('\n'), 2);
    const qsizetype before = fServer->Requests().size();
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"Thank you Tolmo!"_s}, {u"keep"_s, true}}});
    fQueueFile = std::make_unique<TCTDBQueueFile>(fSettings.path());
    TCTDB third(fClock, *fQueueFile, ServiceUrl());
    TCTDB fourth(fClock, *fQueueFile, ServiceUrl());
    // The queue's timer, a second at a time, until both are answered.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        fClock.advance(TCTDB::kQueueIntervalMs);
        third.PollTimers();
        fourth.PollTimers();
        return third.PendingRequests() == 0 && fourth.PendingRequests() == 0;
    }));
    // Exactly two requests in total. Which client sends which upload is left open, but an upload
    // taken by both would make the count higher.
    EXPECT_EQ(fServer->Requests().size(), before + 2);
    EXPECT_FALSE(QFile::exists(QueueFileName()));
}

TEST_F(CTDBTest, APlainHttpAddressIsNamedOnceAndHttpsIsVerified)
{
    fServer->SetReplies(QJsonArray{QJsonObject{{u"body"_s, kGoodReply}, {u"keep"_s, true}}});
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
    ASSERT_TRUE(WaitUntilIdle());
    // Makes a second check possible, so that the single warning below stands against two requests.
    fClient->ClearVariables();
    fClient->StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
    ASSERT_TRUE(WaitUntilIdle());
    EXPECT_EQ(fTexts.filter(u"plain HTTP"_s), QStringList{u"[Warning] The task database is reached without "
                                                          "encryption (plain HTTP): "_s + ServiceUrl()});

    TLocalServer secure(u"http_server.py"_s, {u"--tls"_s});
    secure.SetReplies(QJsonArray{QJsonObject{{u"body"_s, kGoodReply}, {u"keep"_s, true}}});
    const QString secureUrl = u"https://"_s + secure.Address() + u"/results/0/"_s;
    for (const bool trusted : {true, false}) {
        TCTDBQueueFile queue(fSettings.path());
        TCTDB client(fClock, queue, secureUrl, trusted ? secure.CaFile() : QString());
        QStringList texts;
        client.OnText = [&texts](const QString& text) { texts << text; };
        client.StartCTDB(kFlightPlan, u"My Server"_s, {}, {}, {});
        ASSERT_TRUE(ProcessEventsUntil([&texts] { return !texts.isEmpty(); }));
        EXPECT_EQ(client.CTDBTaskShortName() == u"ABC12"_s, trusted) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.filter(u"plain HTTP"_s).isEmpty());
    }
    // Two clients tried but one request arrived: without the CA file the TLS handshake fails
    // before anything is sent over HTTP.
    EXPECT_EQ(secure.Requests().size(), 1);
}

TEST(CTDBQueueFileTest, LinesRoundTripAndBrokenLinesAreSkipped)
{
    TCTDBQueueItem item;
    item.Modus = TCTDBQueueItem::kModusUpload;
    // Blank, comma, quote marks, percent signs and an empty value are the contents that a
    // comma-separated line could split or lose.
    item.Params = {{u"idtask"_s, u"7105"_s}, {u"ticket"_s, u"a b,\"c\""_s}, {u"empty"_s, QString()},
                   {u"result_1"_s, u"%31%3B"_s}};
    const QString line = TCTDBQueueFile::EncodeLine(item);
    EXPECT_FALSE(line.contains(u"7105"_s));
    const std::optional<TCTDBQueueItem> back = TCTDBQueueFile::DecodeLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Params, item.Params);
    EXPECT_EQ(back->Progress, TCTDBQueueItem::kProgressWaiting);

    int skipped = 0;
    const TCTDBQueue items = TCTDBQueueFile::ReadItems(
        line.toLatin1() + "\r\ngarbage\r\n\r\n" + ScrambleText(u"1,0,0"_s).toLatin1() + "\n" +
            ScrambleText(u"0,2,5,a,b"_s).toLatin1() + "\n" + line.toLatin1(),
        &skipped);
    // Both copies of the valid line count, the last one even without a line end. Skipped are
    // "garbage" and the two scrambled texts, which can be unscrambled but give no item. The blank
    // line counts as neither, and CRLF and LF may be mixed.
    EXPECT_EQ(items.size(), 2);
    EXPECT_EQ(skipped, 3);
}

TEST(CTDBQueueFileTest, ABrokenFileKeepsItsUploadsAndLosesTheRest)
{
    QTemporaryDir settings;
    TCTDBQueueItem item;
    item.Params = {{u"idtask"_s, u"7105"_s}, {u"nbresults"_s, u"0"_s}};
    const QString fileName = settings.filePath(u"CCQueue.dat"_s);
    writeBytes(fileName, "garbage\r\n" + TCTDBQueueFile::EncodeLine(item).toLatin1() + "\r\n\x01\x02\r\n");
    TCTDBQueueFile file(settings.path());
    // The count is handed out once and then starts from zero, so the second call gives 0.
    // TakeLoaded below works the same way with the uploads.
    EXPECT_EQ(file.TakeSkippedLines(), 2);
    EXPECT_EQ(file.TakeSkippedLines(), 0);
    const TCTDBQueue loaded = file.TakeLoaded();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].Params, item.Params);
    EXPECT_TRUE(file.TakeLoaded().isEmpty()) << "each upload is handed out once";
    // Storing writes the file anew, so the broken lines are gone afterwards. The second call, with
    // the same first argument and no items, removes the file instead of leaving it empty.
    ASSERT_TRUE(file.Store(&settings, loaded));
    EXPECT_EQ(readBytes(fileName), TCTDBQueueFile::EncodeLine(item).toLatin1() + "\r\n");
    ASSERT_TRUE(file.Store(&settings, {}));
    EXPECT_FALSE(QFile::exists(fileName));
}

} // namespace

namespace {

// The client in a program of its own, so that it can be killed in the middle of an upload.
class CTDBRunner
{
public:
    explicit CTDBRunner(const QStringList& arguments)
    {
        // Has to be set before start, as it applies to the next process started. readAll then
        // returns error output together with the client's texts.
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        fProcess.start(QStringLiteral(PENDREL_CTDB_QUEUE_RUNNER), arguments);
    }
    // Ends a runner that is still alive, for example when an ASSERT leaves the test early, and
    // waits so that no process outlives its object.
    ~CTDBRunner()
    {
        if (fProcess.state() != QProcess::NotRunning) {
            fProcess.kill();
            fProcess.waitForFinished();
        }
    }
    QProcess& Process() { return fProcess; }

private:
    QProcess fProcess;
};

TEST(CTDBQueueCrashTest, AnUploadCutOffByAKillIsSentOnceAfterTheRestart)
{
    TLocalServer server(u"http_server.py"_s);
    QTemporaryDir settings;
    const QString url = u"http://"_s + server.Address() + u"/results/0/"_s;
    const QString results = settings.filePath(u"DSRace 7 result.csv"_s);
    writeBytes(results, "Header\r\n1;Pilot One;AB\r\n");
    const QString queueFile = settings.filePath(u"CCQueue.dat"_s);
    // The upload comes second but its reply stands first: "when" holds it back from the check,
    // which gets the good reply. The hanging reply leaves the upload unanswered until the kill.
    server.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"nbresults"_s}, {u"hang"_s, true}},
                                 QJsonObject{{u"body"_s, kGoodReply}}});
    {
        CTDBRunner runner({settings.path(), url, u"upload"_s, kFlightPlan, results});
        // Two requests mean that the check was answered and the upload has arrived, which is the
        // moment to cut it off.
        ASSERT_TRUE(ProcessEventsUntil([&server] { return server.Requests().size() >= 2; }));
        EXPECT_TRUE(QFile::exists(queueFile)) << "the upload is kept before it goes out";
        runner.Process().kill(); // SIGKILL: no destructor runs
        ASSERT_TRUE(runner.Process().waitForFinished());
    }
    ASSERT_TRUE(QFile::exists(queueFile));

    server.SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"Thank you Tolmo!"_s}, {u"keep"_s, true}}});
    // The first run finds the upload in the file and reports success; the second finds nothing,
    // prints no such text and still ends with 0. The reply is kept, so a repeated upload would
    // succeed and be noticed.
    for (int run = 0; run < 2; ++run) {
        CTDBRunner runner({settings.path(), url, u"resume"_s});
        ASSERT_TRUE(runner.Process().waitForFinished(30000));
        EXPECT_EQ(runner.Process().exitCode(), 0);
        const QByteArray output = runner.Process().readAll();
        EXPECT_EQ(output.contains("Results uploaded to the Condor-Club!"), run == 0) << output.toStdString();
    }
    const QList<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3) << "the check, the upload cut off, and the same upload once more";
    EXPECT_EQ(requests[2][u"body"_s].toString(), requests[1][u"body"_s].toString());
    EXPECT_TRUE(requests[1][u"body"_s].toString().contains(u"&nbresults=1"_s));
    EXPECT_FALSE(QFile::exists(queueFile));
}

} // namespace
