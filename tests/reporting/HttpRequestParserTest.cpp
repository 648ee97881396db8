// The status page's request head: what a read-only page needs is accepted, anything else ends with the
// status to answer before more than the head limit is kept.

#include "web/HttpRequestParser.h"

#include <gtest/gtest.h>

using State = THttpRequestParser::TState;

namespace {

struct Case
{
    const char* Name;
    QByteArray Request;
    State Expected;
    int Status;
};

} // namespace

TEST(HttpRequestParserTest, AcceptsOnlyBodilessGetAndHeadOfBoundedSize)
{
    const Case cases[] = {
        {"get", "GET /status.json?token=ab%20c HTTP/1.1\r\nHost: x\r\n\r\n", State::Complete, 0},
        {"head", "HEAD / HTTP/1.0\r\n\r\n", State::Complete, 0},
        {"post", "POST /status.json HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", State::Failed, 405},
        {"put without body", "PUT / HTTP/1.1\r\n\r\n", State::Failed, 405},
        {"get with body", "GET / HTTP/1.1\r\nContent-Length: 10485760\r\n\r\n", State::Failed, 413},
        {"chunked", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", State::Failed, 413},
        {"huge header", "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n", State::Failed, 431},
        {"huge target", "GET /" + QByteArray(3000, 'a') + " HTTP/1.1\r\n\r\n", State::Failed, 414},
        {"not http", "hello\r\n\r\n", State::Failed, 400},
        {"endless garbage", QByteArray(20000, 'z'), State::Failed, 400},
        {"relative target", "GET status.json HTTP/1.1\r\n\r\n", State::Failed, 400},
        {"bad header", "GET / HTTP/1.1\r\nno colon here\r\n\r\n", State::Failed, 400},
        {"control in header", "GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n", State::Failed, 400},
        {"old version", "GET / HTTP/0.9\r\n\r\n", State::Failed, 400},
        {"unfinished", "GET / HTTP/1.1\r\nHost: x\r\n", State::Incomplete, 0},
    };
    for (const Case& test : cases) {
        THttpRequestParser parser;
        EXPECT_EQ(parser.Feed(test.Request), test.Expected) << test.Name;
        EXPECT_EQ(parser.ErrorStatus(), test.Status) << test.Name;
    }
}

TEST(HttpRequestParserTest, HeadArrivingByteByByteIsTheSame)
{
    const QByteArray request = "GET /status.json?a=1&token=s%3Dx+y HTTP/1.1\r\nAuthorization: Bearer  abc \r\n\r\n";
    THttpRequestParser parser;
    for (const char byte : request) {
        parser.Feed(QByteArrayView(&byte, 1));
    }
    ASSERT_EQ(parser.State(), State::Complete);
    EXPECT_EQ(parser.Method(), "GET");
    EXPECT_EQ(parser.Path(), "/status.json");
    EXPECT_EQ(parser.QueryValue("token"), "s=x y");
    EXPECT_EQ(parser.QueryValue("missing"), "");
    EXPECT_EQ(parser.Header("AUTHORIZATION"), "Bearer  abc");
}

TEST(HttpRequestParserTest, KeepsNoMoreThanTheLimitOfAnEndlessHead)
{
    THttpRequestParser parser;
    const QByteArray piece(4096, 'a');
    parser.Feed("GET / HTTP/1.1\r\nX: ");
    for (int i = 0; i < 2560 && parser.State() == State::Incomplete; ++i) { // up to 10 MB
        parser.Feed(piece);
    }
    EXPECT_EQ(parser.State(), State::Failed);
    EXPECT_EQ(parser.ErrorStatus(), 431);
}

TEST(HttpRequestParserTest, TokensCompareEqualOnlyWhenTheSame)
{
    EXPECT_TRUE(ConstantTimeEquals("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(ConstantTimeEquals("0123456789abcdef", "0123456789abcdeF"));
    EXPECT_FALSE(ConstantTimeEquals("0123456789abcdef", "0123456789abcdef0"));
    EXPECT_FALSE(ConstantTimeEquals("0123456789abcdef", "0123456789abcde"));
    EXPECT_FALSE(ConstantTimeEquals("0123456789abcdef", ""));
    EXPECT_FALSE(ConstantTimeEquals("", ""));
}
