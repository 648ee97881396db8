// The status page over real connections: a real HTTP client (libcurl) on 127.0.0.1, the token asked
// for and compared, requests that are too large or too slow refused, and answers that show nothing of
// the program.

#include "web/StatusPageServer.h"

#include "LocalServer.h"
#include "web/HttpClient.h"
#include "web/StatusSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Thirty-two characters, a length the options table below depends on: there the whole token is
// accepted for an open address and its first 31 characters are refused.
const QString kToken = u"00112233445566778899aabbccddeeff"_s;

// The fields set here come back one by one in the expected JSON further down, so a change here
// needs the same change there. StatusCode 4 is the one that reads "race" in that JSON.
std::vector<TStatusServer> race()
{
    TStatusServer server;
    server.Name = u"Alps Cup"_s;
    server.StatusCode = 4;
    server.Task = u"Lesce"_s;
    server.GameTime = u"13:05:10"_s;
    server.TimeLeft = u"00:42:00"_s;
    server.Leader = u"Anna"_s;
    server.Pilots = {{u"Anna"_s, u"racing"_s}, {u"Bo"_s, u"landed"_s}};
    server.LastEvents = {u"Race started."_s};
    return {server};
}

class StatusPageServerTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, so Url and Raw can be used only after this has run.
    // The ASSERT leaves this method alone: a test whose page did not start still runs its next
    // lines.
    void Start(const TSecret& token = {}, std::chrono::milliseconds timeout = 5000ms)
    {
        TStatusPageServer::TOptions options;
        options.Port = 0;
        options.Token = token;
        options.RequestTimeout = timeout;
        fPage.OnSnapshot = [] { return StatusJson(race(), 1783173909000); };
        ASSERT_EQ(fPage.Start(options), QString());
    }
    QString Url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(fPage.Port()).arg(path); }

    // The client blocks, so it runs on a thread while this one serves.
    THttpClient::TReply Run(const std::function<THttpClient::TReply(THttpClient&)>& request)
    {
        THttpClient client;
        client.SetTimeout(5000ms);
        // The lambda refers to client and request by reference. The future is declared after
        // client and so destroyed before it, and a future from std::async waits for its thread, so
        // the thread cannot outlive what it uses.
        auto reply = std::async(std::launch::async, [&] { return request(client); });
        // A wait of 0 ms only asks whether the reply is there. Between the questions this thread
        // runs its events, which is what lets the page answer; a plain reply.get() here would
        // block the page that the client is waiting for.
        EXPECT_TRUE(ProcessEventsUntil([&] { return reply.wait_for(0ms) == std::future_status::ready; }));
        return reply.get();
    }
    THttpClient::TReply Get(const QString& path) { return Run([&](THttpClient& c) { return c.Get(Url(path)); }); }

    // A raw exchange: the bytes sent, then the answer, complete by its length.
    QByteArray Raw(const QByteArray& request)
    {
        // Both ends of this connection live on the test's thread, so each wait runs events instead
        // of blocking.
        QTcpSocket socket;
        socket.connectToHost(u"127.0.0.1"_s, fPage.Port());
        EXPECT_TRUE(ProcessEventsUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        QByteArray answer;
        EXPECT_TRUE(ProcessEventsUntil([&] {
            answer += socket.readAll();
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            // Without a complete head the exchange is over only when the connection has closed;
            // the caller then gets whatever arrived, possibly nothing.
            if (headEnd < 0) {
                return socket.state() == QAbstractSocket::UnconnectedState;
            }
            // The search is case-sensitive and 16 is the length of "Content-Length: ". With
            // "Content-Length: 25" the two digits up to the line end are cut out; if the head ends
            // at byte 100, the answer is complete at 100 + 4 + 25 = 129 bytes.
            const qsizetype lengthAt = answer.indexOf("Content-Length: ");
            const qsizetype length = answer.mid(lengthAt + 16, answer.indexOf("\r\n", lengthAt) - lengthAt - 16).toLongLong();
            return answer.size() >= headEnd + 4 + length;
        }));
        return answer;
    }

    TStatusPageServer fPage;
};

// For refusals only: the limit of 40 bytes would fail the real page. If the answer has no blank
// line, indexOf gives -1 and the checks run over the answer from its fourth byte on.
void expectNothingOfTheProgram(const QByteArray& answer)
{
    const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    EXPECT_LT(body.size(), 40) << body.constData();
    EXPECT_FALSE(body.contains(".cpp") || body.contains("/work") || body.contains("src/") || body.contains("Qt"));
}

} // namespace

TEST_F(StatusPageServerTest, StatusJsonHasEveryServerWithItsRace)
{
    Start();
    const THttpClient::TReply reply = Get(u"/status.json"_s);
    ASSERT_TRUE(reply.IsSuccess()) << reply.Status;
    // Compared as objects, so the order of the keys does not matter, but a missing or additional
    // key fails. The time is the 1783173909000 ms that Start hands to StatusJson.
    const QJsonObject expected = QJsonDocument::fromJson(R"({"program": "Pendrel", "time": "2026-07-04T14:05:09Z",
        "servers": [{"name": "Alps Cup", "status": "race", "status_code": 4, "task": "Lesce",
                     "game_time": "13:05:10", "time_left": "00:42:00", "leader": "Anna",
                     "pilots": [{"name": "Anna", "state": "racing"}, {"name": "Bo", "state": "landed"}],
                     "last_events": ["Race started."]}]})").object();
    EXPECT_EQ(QJsonDocument::fromJson(reply.Body).object(), expected);
}

TEST_F(StatusPageServerTest, PageAndUnknownPaths)
{
    Start();
    const THttpClient::TReply page = Get(u"/"_s);
    ASSERT_TRUE(page.IsSuccess());
    EXPECT_TRUE(page.Body.contains("status.json"));
    EXPECT_EQ(Get(u"/etc/passwd"_s).Status, 404);
    EXPECT_EQ(Get(u"/status.json/../x"_s).Status, 404);
}

TEST_F(StatusPageServerTest, TokenIsAskedForAndCompared)
{
    Start(kToken);
    EXPECT_EQ(Get(u"/status.json"_s).Status, 401);
    // Right length, wrong only in the last character.
    EXPECT_EQ(Get(u"/status.json?token=00112233445566778899aabbccddeefe"_s).Status, 401);
    // The right token with one character more, which a comparison of the beginning alone would
    // accept.
    EXPECT_EQ(Get(u"/status.json?token=00112233445566778899aabbccddeeff0"_s).Status, 401);
    // An empty token must count as a wrong one, not as a page that asks for none.
    EXPECT_EQ(Get(u"/?token="_s).Status, 401);
    EXPECT_EQ(Get(u"/status.json?token="_s + kToken).Status, 200);
    EXPECT_EQ(Get(u"/?token="_s + kToken).Status, 200);
    // The token may also come in the Authorization header. Get passes nothing but an address, so
    // this form is written out by hand.
    const QByteArray bearer = Raw("GET /status.json HTTP/1.1\r\nAuthorization: Bearer " + kToken.toLatin1() + "\r\n\r\n");
    EXPECT_TRUE(bearer.startsWith("HTTP/1.1 200 OK\r\n")) << bearer.left(60).constData();
    const QByteArray wrong = Raw("GET /status.json HTTP/1.1\r\nAuthorization: Bearer nope\r\n\r\n");
    EXPECT_TRUE(wrong.startsWith("HTTP/1.1 401 ")) << wrong.left(60).constData();
    expectNothingOfTheProgram(wrong);
}

TEST_F(StatusPageServerTest, TenMegabyteRequestIsRefusedAndThePageGoesOn)
{
    Start();
    const QByteArray big(10 * 1024 * 1024, 'x');
    const THttpClient::TReply post =
        Run([&](THttpClient& c) { return c.Post(Url(u"/status.json"_s), big, "text/plain"_ba); });
    // Refused on its head: either the answer arrives, or the connection closes while the body is sent.
    if (post.Received) {
        EXPECT_EQ(post.Status, 405);
    }
    // The size is in a header line this time, so the refusal is 431 and not the 405 for a method.
    // The request that follows shows that the page still serves after both.
    const QByteArray header = Raw("GET / HTTP/1.1\r\nX-Big: " + QByteArray(10 * 1024 * 1024, 'y') + "\r\n\r\n");
    EXPECT_TRUE(header.startsWith("HTTP/1.1 431 ")) << header.left(60).constData();
    expectNothingOfTheProgram(header);
    EXPECT_TRUE(Get(u"/status.json"_s).IsSuccess());
}

TEST_F(StatusPageServerTest, SlowRequestIsEndedAfterItsTime)
{
    Start({}, 300ms);
    // The head has no blank line at its end, so the request stays unfinished until the 300 ms set
    // above run out and the page answers 408.
    const QByteArray answer = Raw("GET /status.json HTTP/1.1\r\nHost: slow");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408 ")) << answer.constData();
    EXPECT_TRUE(Get(u"/status.json"_s).IsSuccess());
}

TEST_F(StatusPageServerTest, NoCommandCanBeSent)
{
    Start();
    for (const QByteArray& method : {"POST"_ba, "PUT"_ba, "DELETE"_ba, "PATCH"_ba}) {
        // The length of 0 makes each request complete, so the 405 is about the method and not
        // about a body still awaited.
        const QByteArray answer = Raw(method + " /status.json HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 405 ")) << method.constData();
    }
}

TEST(StatusPageOptionsTest, OtherAddressesNeedALongToken)
{
    struct Case
    {
        QString Address;
        QString Token;
        bool Allowed;
    };
    // Loopback addresses may go without a token, others need one of at least 32 characters. A
    // token that is given but short is refused even on loopback, and a host name is refused even
    // with a full token.
    const Case cases[] = {
        {u"127.0.0.1"_s, {}, true},
        {u"::1"_s, {}, true},
        {u"0.0.0.0"_s, {}, false},
        {u"192.168.1.20"_s, {}, false},
        {u"0.0.0.0"_s, kToken.left(31), false},
        {u"0.0.0.0"_s, kToken, true},
        {u"127.0.0.1"_s, u"short"_s, false},
        {u"my-host"_s, kToken, false},
    };
    for (const Case& test : cases) {
        TStatusPageServer::TOptions options;
        options.Address = test.Address;
        options.Token = test.Token;
        // Refusal judges the options without a page; Start has to come to the same verdict and
        // must not listen after refusing.
        EXPECT_EQ(TStatusPageServer::Refusal(options).isEmpty(), test.Allowed) << test.Address.toStdString();
        TStatusPageServer page;
        options.Port = 0;
        EXPECT_EQ(page.Start(options).isEmpty(), test.Allowed);
        EXPECT_EQ(page.Listening(), test.Allowed);
    }
    const QString token = TStatusPageServer::NewAccessToken();
    // A new token has the 32 characters that the table accepts for an open address, and two calls
    // in a row give different ones.
    EXPECT_EQ(token.size(), 32);
    EXPECT_NE(token, TStatusPageServer::NewAccessToken());
}
