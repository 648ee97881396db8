// GET requests against a web server the test starts on 127.0.0.1, plain and with TLS.

#include "web/HttpClient.h"

#include "LocalServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Fetches pages with THttpClient from a TLocalServer and checks what comes back in its TReply. A
// typical test puts a file into the server's folder, builds the address with UrlOf and calls the
// blocking Get; what the server recorded of the request is read back through LastRequestHeaders.
// Received tells the two kinds of failure apart: a 404 is a received reply without error text,
// while a refused certificate, a size limit, a time-out or an abort gives no received reply but an
// error text.
QString UrlOf(const TLocalServer& server, const QString& path, bool tls = false)
{
    return (tls ? u"https://"_s : u"http://"_s) + server.Address() + path;
}

// Bytes that are no JSON, or JSON without a headers object, end in an empty object, so a missing
// record shows up as a failed comparison in the test and not as a crash. Callers look the names up
// in lower case.
QJsonObject LastRequestHeaders(const TLocalServer& server)
{
    return QJsonDocument::fromJson(readBytes(server.Folder() + u"/last_request.json"_s))
        .object()
        .value(u"headers"_s)
        .toObject();
}

TEST(HttpClientTest, FetchesAFileWithTheHeadersAsked)
{
    TLocalServer server(u"http_server.py"_s);
    // The body mixes in a CRLF and has no line end at its close, so the exact comparison below
    // would notice converted or added line ends.
    writeBytes(server.Folder() + u"/page.txt"_s, "line one\r\nline two");
    THttpClient client;
    client.SetUserAgent("Test agent/1.0");
    client.SetAccept("text/html, */*");

    const THttpClient::TReply reply = client.Get(UrlOf(server, u"/page.txt?nr=2"_s));

    EXPECT_TRUE(reply.IsSuccess()) << reply.ErrorText.toStdString();
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, QByteArray("line one\r\nline two"));
    const QJsonObject headers = LastRequestHeaders(server);
    EXPECT_EQ(headers.value(u"user-agent"_s).toString(), u"Test agent/1.0"_s);
    EXPECT_EQ(headers.value(u"accept"_s).toString(), u"text/html, */*"_s);
}

// An empty ErrorText does not mean success: here it is empty although the status is 404. A caller
// has to ask IsSuccess or look at Status.
TEST(HttpClientTest, AMissingPageIsAReplyWithItsStatus)
{
    TLocalServer server(u"http_server.py"_s);
    const THttpClient::TReply reply = THttpClient().Get(UrlOf(server, u"/missing.php"_s));
    EXPECT_TRUE(reply.Received);
    EXPECT_EQ(reply.Status, 404);
    EXPECT_FALSE(reply.IsSuccess());
    EXPECT_TRUE(reply.ErrorText.isEmpty());
}

TEST(HttpClientTest, FollowsARedirect)
{
    TLocalServer server(u"http_server.py"_s);
    writeBytes(server.Folder() + u"/target.txt"_s, "arrived");
    // The target address goes into the query unescaped, which works because it holds no & or #
    // that would cut it short. The body "arrived" shows that the second address was fetched too.
    const THttpClient::TReply reply =
        THttpClient().Get(UrlOf(server, u"/redirect?to="_s + UrlOf(server, u"/target.txt"_s)));
    EXPECT_TRUE(reply.IsSuccess());
    EXPECT_EQ(reply.Body, QByteArray("arrived"));
}

TEST(HttpClientTest, FetchesOverTlsFromAServerSignedByTheTrustedCa)
{
    TLocalServer server(u"http_server.py"_s, {u"--tls"_s});
    writeBytes(server.Folder() + u"/page.txt"_s, "secret page");
    // The CA file handed to the constructor is what makes the server's certificate acceptable; the
    // next test makes the same request without it and is refused.
    const THttpClient::TReply reply = THttpClient(server.CaFile()).Get(UrlOf(server, u"/page.txt"_s, true));
    EXPECT_TRUE(reply.IsSuccess()) << reply.ErrorText.toStdString();
    EXPECT_EQ(reply.Body, QByteArray("secret page"));
}

TEST(HttpClientTest, RefusesAServerWhoseCertificateIsNotTrusted)
{
    TLocalServer server(u"http_server.py"_s, {u"--tls"_s});
    writeBytes(server.Folder() + u"/page.txt"_s, "secret page");
    const THttpClient::TReply reply = THttpClient().Get(UrlOf(server, u"/page.txt"_s, true));
    EXPECT_FALSE(reply.Received);
    EXPECT_TRUE(reply.Body.isEmpty());
    EXPECT_FALSE(reply.ErrorText.isEmpty());
}

TEST(HttpClientTest, AFileAboveTheSizeLimitIsAnError)
{
    TLocalServer server(u"http_server.py"_s);
    // 5000 bytes against a limit of 4096. The reply is dropped as a whole: Body is empty and not
    // the first 4096 bytes.
    writeBytes(server.Folder() + u"/big.txt"_s, QByteArray(5000, 'x'));
    THttpClient client;
    client.SetSizeLimit(4096);
    const THttpClient::TReply reply = client.Get(UrlOf(server, u"/big.txt"_s));
    EXPECT_FALSE(reply.Received);
    EXPECT_TRUE(reply.Body.isEmpty());
    EXPECT_FALSE(reply.ErrorText.isEmpty());
}

TEST(HttpClientTest, AnEndlessReplyWithoutLengthStopsAtTheSizeLimit)
{
    TLocalServer server(u"http_server.py"_s);
    THttpClient client;
    // The limit is 100 * 1024 = 102400 bytes, the number the error text names; it gives the limit
    // and not the amount read so far.
    client.SetSizeLimit(100 * 1024);
    const THttpClient::TReply reply = client.Get(UrlOf(server, u"/endless"_s));
    EXPECT_FALSE(reply.Received);
    EXPECT_EQ(reply.ErrorText, u"The reply is larger than 102400 bytes."_s);
}

TEST(HttpClientTest, AServerThatNeverAnswersEndsInTheTimeout)
{
    TLocalServer server(u"http_server.py"_s);
    THttpClient client;
    client.SetTimeout(300ms);
    const THttpClient::TReply reply = client.Get(UrlOf(server, u"/hang"_s));
    EXPECT_FALSE(reply.Received);
    EXPECT_FALSE(reply.ErrorText.isEmpty());
}

TEST(HttpClientTest, AbortEndsARunningRequestFromAnotherThread)
{
    TLocalServer server(u"http_server.py"_s);
    THttpClient client;
    // The worker writes this variable and the test reads it after join(), so it needs no lock. The
    // thread holds references to it, the client and the server, so join() must come before they go
    // out of scope.
    THttpClient::TReply reply;
    std::thread worker([&] { reply = client.Get(UrlOf(server, u"/hang"_s)); });
    // The request is under way once the server has seen it.
    for (int attempt = 0; attempt < 3000 && !QFile::exists(server.Folder() + u"/last_request.json"_s);
         ++attempt) {
        // At most 3000 rounds of 10 ms, so about 30 seconds, before the test goes on to Abort even
        // without a recorded request.
        std::this_thread::sleep_for(10ms);
    }
    client.Abort();
    worker.join();
    EXPECT_FALSE(reply.Received);
    EXPECT_EQ(reply.ErrorText, u"The request was cancelled."_s);
}

TEST(HttpClientTest, RefusesAddressesThatAreNoWebAddresses)
{
    // The empty text, two addresses with other schemes and a text without any scheme; no server is
    // needed for them.
    for (const QString& url : {u""_s, u"ftp://127.0.0.1/file"_s, u"file:///etc/passwd"_s, u"no address"_s}) {
        const THttpClient::TReply reply = THttpClient().Get(url);
        EXPECT_FALSE(reply.Received) << url.toStdString();
        EXPECT_FALSE(reply.ErrorText.isEmpty()) << url.toStdString();
    }
}

TEST(HttpClientTest, AClosedPortGivesTheLibrarysErrorText)
{
    int port = 0;
    {
        TLocalServer server(u"http_server.py"_s);
        // The port is kept beyond the server's scope, so the request goes to a port this server no
        // longer holds.
        port = server.Port();
    }
    const THttpClient::TReply reply = THttpClient().Get(u"http://127.0.0.1:%1/page.txt"_s.arg(port));
    EXPECT_FALSE(reply.Received);
    EXPECT_FALSE(reply.ErrorText.isEmpty());
}

} // namespace
