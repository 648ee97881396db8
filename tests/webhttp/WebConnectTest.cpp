// Form requests against a web server the test starts on 127.0.0.1: what goes out byte for byte, and
// how replies, errors, slow and silent servers come back.

#include "web/WebConnect.h"

#include "LocalServer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A request ends in either a result or an error, so Count tells how many have been answered,
// however they went.
struct TOutcome
{
    QStringList Results;
    QStringList Errors;
    int Count() const { return static_cast<int>(Results.size() + Errors.size()); }
};

// The callbacks keep a reference to outcome, so it must exist as long as reports can arrive.
void Connect(TWebConnect& web, TOutcome& outcome)
{
    web.OnReturnResult = [&outcome](const QString& text) { outcome.Results << text; };
    web.OnError = [&outcome](const QString& text) { outcome.Errors << text; };
}

// Replies arrive through the event loop, which has to run while waiting. More outcomes than asked
// for also end the wait, so the tests check the exact lists afterwards.
bool WaitForOutcomes(const TOutcome& outcome, int count)
{
    return ProcessEventsUntil([&outcome, count] { return outcome.Count() >= count; });
}

QString FormUrl(const TLocalServer& server, bool tls = false)
{
    return (tls ? u"https://"_s : u"http://"_s) + server.Address() + u"/results/0/"_s;
}

TEST(WebConnectTest, PostsTheCollectedFormAsItIsAndReturnsTheReplyLineByLine)
{
    TLocalServer server(u"http_server.py"_s);
    server.SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"first line\nsecond line"_s}}});
    TWebConnect web;
    TOutcome outcome;
    Connect(web, outcome);

    web.AddParam(u"idtask"_s, u"7105"_s);
    // The value is already percent-encoded. Encoding it again would turn %4D into %254D, so the
    // body must carry it unchanged.
    web.AddParam(u"server"_s, u"%4D%79"_s);
    web.HTTPRequest(FormUrl(server), true);

    ASSERT_TRUE(WaitForOutcomes(outcome, 1));
    // The reply's bare line feed becomes CRLF, and the last line gets a CRLF that the server did
    // not send.
    EXPECT_EQ(outcome.Results, QStringList{u"first line\r\nsecond line\r\n"_s});
    const QList<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][u"method"_s].toString(), u"POST"_s);
    EXPECT_EQ(requests[0][u"path"_s].toString(), u"/results/0/"_s);
    EXPECT_EQ(requests[0][u"body"_s].toString(), u"idtask=7105&server=%4D%79"_s);
    EXPECT_EQ(requests[0][u"headers"_s][u"content-type"_s].toString(), u"application/x-www-form-urlencoded"_s);
}

TEST(WebConnectTest, AFormWithoutParametersIsAnEmptyBody)
{
    TLocalServer server(u"http_server.py"_s);
    TWebConnect web;
    TOutcome outcome;
    Connect(web, outcome);
    web.HTTPRequest(FormUrl(server), true);
    ASSERT_TRUE(WaitForOutcomes(outcome, 1));
    // An empty reply still counts as a result, and it stays empty: no line end is added to it.
    EXPECT_EQ(outcome.Results, QStringList{QString()});
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0][u"body"_s].toString(), QString());
}

// HTTPRequest takes the collected parameters with it, otherwise the second body would be
// "n=1&n=2". Requests made while another runs wait for their turn.
TEST(WebConnectTest, ParametersAddedAfterARequestBelongToTheNextAndAnswersComeInOrder)
{
    TLocalServer server(u"http_server.py"_s);
    // The first answer is slow, so the second request is made while the first runs.
    server.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"n=1"_s}, {u"body"_s, u"one"_s}, {u"delay"_s, 0.5}},
                                 QJsonObject{{u"when"_s, u"n=2"_s}, {u"body"_s, u"two"_s}}});
    TWebConnect web;
    TOutcome outcome;
    Connect(web, outcome);
    web.AddParam(u"n"_s, u"1"_s);
    web.HTTPRequest(FormUrl(server), true);
    web.AddParam(u"n"_s, u"2"_s);
    web.HTTPRequest(FormUrl(server), true);

    ASSERT_TRUE(WaitForOutcomes(outcome, 2));
    EXPECT_EQ(outcome.Results, (QStringList{u"one\r\n"_s, u"two\r\n"_s}));
    const QList<QJsonObject> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0][u"body"_s].toString(), u"n=1"_s);
    EXPECT_EQ(requests[1][u"body"_s].toString(), u"n=2"_s);
}

TEST(WebConnectTest, AMissingAddressIsReportedAtOnce)
{
    TWebConnect web;
    TOutcome outcome;
    Connect(web, outcome);
    web.AddParam(u"a"_s, u"1"_s);
    web.HTTPRequest(QString(), true);
    // Checked without running the event loop: the error is reported from inside HTTPRequest, and
    // no request is left running.
    EXPECT_EQ(outcome.Errors, QStringList{u"URL is missing!"_s});
    EXPECT_FALSE(web.Running());
}

// The 404 page comes back as text like any other reply, so a caller has to recognise it by its
// content. Status 500 goes to OnError with the code in the message, and its body is not reported
// as a result.
TEST(WebConnectTest, APageNotFoundIsAReplyButAServerErrorIsAnError)
{
    TLocalServer server(u"http_server.py"_s);
    server.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"n=1"_s}, {u"status"_s, 404}, {u"body"_s, u"<html>gone</html>"_s}},
                                 QJsonObject{{u"when"_s, u"n=2"_s}, {u"status"_s, 500}, {u"body"_s, u"oops"_s}}});
    TWebConnect web;
    TOutcome outcome;
    Connect(web, outcome);
    web.AddParam(u"n"_s, u"1"_s);
    web.HTTPRequest(FormUrl(server), true);
    web.AddParam(u"n"_s, u"2"_s);
    web.HTTPRequest(FormUrl(server), true);
    ASSERT_TRUE(WaitForOutcomes(outcome, 2));
    EXPECT_EQ(outcome.Results, QStringList{u"<html>gone</html>\r\n"_s});
    ASSERT_EQ(outcome.Errors.size(), 1);
    EXPECT_TRUE(outcome.Errors[0].startsWith(u"POST error"_s)) << outcome.Errors[0].toStdString();
    EXPECT_TRUE(outcome.Errors[0].contains(u"500"_s));
}

// Both failures carry the same prefix, so callers cannot tell them apart by it. Two errors also
// show that the timeout of the first request does not keep the second from being sent.
TEST(WebConnectTest, ASilentServerCostsTheTimeOutAndADroppedConnectionIsAnError)
{
    TLocalServer server(u"http_server.py"_s);
    server.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"n=1"_s}, {u"hang"_s, true}},
                                 QJsonObject{{u"when"_s, u"n=2"_s}, {u"drop"_s, true}}});
    TWebConnect web;
    // Set before the requests, and short, because the first one uses up the whole time.
    web.SetTimeout(400ms);
    TOutcome outcome;
    Connect(web, outcome);
    web.AddParam(u"n"_s, u"1"_s);
    web.HTTPRequest(FormUrl(server), true);
    web.AddParam(u"n"_s, u"2"_s);
    web.HTTPRequest(FormUrl(server), true);
    ASSERT_TRUE(WaitForOutcomes(outcome, 2));
    ASSERT_EQ(outcome.Errors.size(), 2);
    for (const QString& error : outcome.Errors) {
        EXPECT_TRUE(error.startsWith(u"POST error: "_s)) << error.toStdString();
    }
}

// The limit is inclusive: 1048576 bytes are accepted and 1048577 refused. It applies to the body
// as received, since the accepted text is longer by the CRLF added at its end.
TEST(WebConnectTest, AReplyOfOneMegabyteArrivesAndALargerOneIsRefused)
{
    TLocalServer server(u"http_server.py"_s);
    server.SetReplies(QJsonArray{QJsonObject{{u"when"_s, u"n=1"_s}, {u"size"_s, 1024 * 1024}},
                                 QJsonObject{{u"when"_s, u"n=2"_s}, {u"size"_s, 1024 * 1024 + 1}}});
    TWebConnect web;
    TOutcome outcome;
    Connect(web, outcome);
    web.AddParam(u"n"_s, u"1"_s);
    web.HTTPRequest(FormUrl(server), true);
    web.AddParam(u"n"_s, u"2"_s);
    web.HTTPRequest(FormUrl(server), true);
    ASSERT_TRUE(WaitForOutcomes(outcome, 2));
    ASSERT_EQ(outcome.Results.size(), 1);
    EXPECT_EQ(outcome.Results[0], QString(1024 * 1024, u'x') + u"\r\n"_s);
    ASSERT_EQ(outcome.Errors.size(), 1);
    EXPECT_TRUE(outcome.Errors[0].startsWith(u"POST error: "_s)) << outcome.Errors[0].toStdString();
}

TEST(WebConnectTest, PostsOverTlsOnlyToAServerItTrusts)
{
    TLocalServer server(u"http_server.py"_s, {u"--tls"_s});
    server.SetReplies(QJsonArray{QJsonObject{{u"body"_s, u"ok"_s}, {u"keep"_s, true}}});
    // Both outcomes are declared outside the blocks so that they can be read after their
    // connections are gone.
    TOutcome trusted;
    TOutcome untrusted;
    {
        // This connection is given the certificate authority of the test server; the one below has
        // only its defaults and must refuse the same server.
        TWebConnect web(server.CaFile());
        Connect(web, trusted);
        web.AddParam(u"a"_s, u"1"_s);
        web.HTTPRequest(FormUrl(server, true), true);
        ASSERT_TRUE(WaitForOutcomes(trusted, 1));
    }
    {
        TWebConnect web;
        Connect(web, untrusted);
        web.HTTPRequest(FormUrl(server, true), true);
        ASSERT_TRUE(WaitForOutcomes(untrusted, 1));
    }
    EXPECT_EQ(trusted.Results, QStringList{u"ok\r\n"_s});
    EXPECT_EQ(untrusted.Errors.size(), 1);
    // Only the trusted request was received, so the refusal came before any form data went out.
    EXPECT_EQ(server.Requests().size(), 1);
}

// CR, LF and CRLF each end one line, and a last line without an end gets one. An end already there
// is not doubled, and an empty line in the body is kept: "a\rb\r\n\r\n" has three lines, the last
// one empty. An empty body stays empty.
TEST(WebConnectTest, ReplyTextEndsEveryLineWithCrLf)
{
    struct Case
    {
        QByteArray Body;
        QString Text;
    };
    // A byte order mark selects UTF-8 or UTF-16 and does not appear in the text; without one each
    // byte is one character, so FC is ü. The UTF-16 body needs its length of 6 given, because a
    // plain string would end at the first zero byte.
    const Case cases[] = {
        {"", u""_s},
        {"one", u"one\r\n"_s},
        {"a\nb\n", u"a\r\nb\r\n"_s},
        {"a\r\nb", u"a\r\nb\r\n"_s},
        {"a\rb\r\n\r\n", u"a\r\nb\r\n\r\n"_s},
        {"J\xFCrgen", u"J\u00FCrgen\r\n"_s},                // 8-bit code page
        {"\xEF\xBB\xBFJ\xC3\xBCrgen", u"J\u00FCrgen\r\n"_s}, // UTF-8 with its mark
        {QByteArray("\xFF\xFEO\0K\0", 6), u"OK\r\n"_s},     // UTF-16 with its mark
    };
    for (const Case& c : cases) {
        // Shown as hex on failure, since the bodies hold control characters and zero bytes.
        EXPECT_EQ(TWebConnect::ResultText(c.Body), c.Text) << c.Body.toHex().toStdString();
    }
}

TEST(WebConnectTest, DestroyingItCancelsARunningRequestWithoutReport)
{
    TLocalServer server(u"http_server.py"_s);
    server.SetReplies(QJsonArray{QJsonObject{{u"hang"_s, true}}});
    TOutcome outcome;
    {
        TWebConnect web;
        Connect(web, outcome);
        web.HTTPRequest(FormUrl(server), true);
        // Waits until the server has received the request, so that the destructor meets one that
        // is really running and not one still to be sent.
        ASSERT_TRUE(ProcessEventsUntil([&server] { return !server.Requests().isEmpty(); }));
    }
    // Gives a late report the chance to arrive; outcome outlives the connection, so it would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.Count(), 0);
}

} // namespace
