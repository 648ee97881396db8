/*
 * Parses the head of an HTTP request that arrives in pieces and accepts only GET and HEAD without
 * a body. Feed collects bytes until the blank line, then ParseHead splits the lines, has
 * ParseRequestLine take the first apart and stores the headers. The state goes once from
 * Incomplete to Complete or Failed, and a failure carries the HTTP status to answer with. Method,
 * path, query and headers are meaningful only once the state is Complete, since a failed parse may
 * have filled some of them.
 */
#include "web/HttpRequestParser.h"

#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

constexpr QByteArrayView kEndOfHead = "\r\n\r\n";
constexpr qsizetype kHeaderCountLimit = 64;

// strchr also finds the terminating zero of its string, so a zero byte has to be excluded first.
bool isTokenCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// all_of is true for an empty range, hence the separate test for empty text.
bool isToken(const QByteArray& text) { return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenCharacter); }

// The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and count
// as control characters. Tabs are allowed.
bool hasControlCharacter(const QByteArray& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

} // namespace

THttpRequestParser::TState THttpRequestParser::Fail(int status)
{
    fState = TState::Failed;
    fError = status;
    fBuffer.clear();
    return fState;
}

// May be called with pieces of whatever size. Once the state is final, further data is ignored,
// and bytes after the blank line are dropped.
THttpRequestParser::TState THttpRequestParser::Feed(QByteArrayView data)
{
    if (fState != TState::Incomplete) {
        return fState;
    }
    // Only what can still belong to the head is kept; the end mark may straddle two pieces.
    const qsizetype room = kHeadLimit + kEndOfHead.size() - fBuffer.size();
    // room is at least 1 here, because a buffer that reached the full size has already led to a
    // final state.
    fBuffer.append(data.first(std::min(room, data.size())));
    const qsizetype end = fBuffer.indexOf(kEndOfHead);
    // Once the buffer is full without an end mark, none can come within the limit; a head this long
    // is a request's headers grown too large, or no HTTP at all.
    if (end < 0 && fBuffer.size() < kHeadLimit + kEndOfHead.size()) {
        return fState;
    }
    if (end < 0 || end > kHeadLimit) {
        // Data that starts like a supported request gets "headers too large"; other data gets "bad
        // request".
        return Fail(fBuffer.startsWith("GET ") || fBuffer.startsWith("HEAD ") ? 431 : 400);
    }
    const QByteArray head = fBuffer.first(end);
    fBuffer.clear();
    return ParseHead(head);
}

// "GET /x?y=1 HTTP/1.1" gives method "GET", path "/x" and query "y=1", all still percent-encoded.
// Cutting at the first and last space leaves extra spaces inside the target, where they are
// refused.
bool THttpRequestParser::ParseRequestLine(const QByteArray& line)
{
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace) {
        return false;
    }
    fMethod = line.first(firstSpace);
    const QByteArray target = line.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArray version = line.sliced(lastSpace + 1);
    if (!isToken(fMethod) || (version != "HTTP/1.1" && version != "HTTP/1.0") || target.isEmpty() ||
        target.front() != '/' || target.contains(' ') || hasControlCharacter(target)) {
        return false;
    }
    const qsizetype question = target.indexOf('?');
    fPath = question < 0 ? target : target.first(question);
    fQuery = question < 0 ? QByteArray() : target.sliced(question + 1);
    return true;
}

THttpRequestParser::TState THttpRequestParser::ParseHead(const QByteArray& head)
{
    // There is at least one entry even for an empty head, so front() is valid; the empty request
    // line then fails with 400.
    QList<QByteArray> lines;
    for (qsizetype start = 0;;) {
        const qsizetype end = head.indexOf("\r\n", start);
        lines.append(head.sliced(start, (end < 0 ? head.size() : end) - start));
        if (end < 0) {
            break;
        }
        start = end + 2;
    }
    if (lines.size() - 1 > kHeaderCountLimit) {
        return Fail(431);
    }
    const qsizetype targetEnd = lines.front().lastIndexOf(' ');
    // The index includes the method and its space: after "GET " a target of n bytes ends at 4 + n,
    // so it is refused here once n exceeds kTargetLimit + 12.
    if (targetEnd > kTargetLimit + 16) {
        return Fail(414);
    }
    if (!ParseRequestLine(lines.front())) {
        return Fail(400);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A continuation line starting with a blank fails as well, since a blank is no token
        // character.
        if (colon <= 0 || !isToken(line.first(colon)) || hasControlCharacter(line.sliced(colon + 1))) {
            return Fail(400);
        }
        // Names are stored in lower case because Header compares them that way. Repeated headers
        // are all kept, and Header returns the first.
        fHeaders.emplace_back(line.first(colon).toLower(), line.sliced(colon + 1).trimmed());
    }
    if (fMethod != "GET" && fMethod != "HEAD") {
        return Fail(405);
    }
    // A read-only page takes no body: any announced one is refused rather than read.
    const QByteArray length = Header("content-length");
    if (!Header("transfer-encoding").isEmpty() || (!length.isEmpty() && length != "0")) {
        return Fail(413);
    }
    fState = TState::Complete;
    return fState;
}

// An absent header and one with an empty value look the same to the caller.
QByteArray THttpRequestParser::Header(QByteArrayView name) const
{
    const QByteArray key = name.toByteArray().toLower();
    for (const auto& [headerName, value] : fHeaders) {
        if (headerName == key) {
            return value;
        }
    }
    return {};
}

// Plus signs become spaces before decoding, so an encoded plus survives: "b=x+y%2Bz" yields "x
// y+z". The name is compared undecoded, the first match wins, and a pair without '=' is passed
// over.
QByteArray THttpRequestParser::QueryValue(QByteArrayView name) const
{
    for (const QByteArray& pair : fQuery.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0 && pair.first(equals) == name.toByteArray()) {
            return QByteArray::fromPercentEncoding(pair.sliced(equals + 1).replace('+', ' '));
        }
    }
    return {};
}

// Differences are gathered with OR instead of leaving at the first one, so the time taken does not
// show how many leading bytes match. An empty expected value equals nothing, not even an empty
// given one.
bool ConstantTimeEquals(QByteArrayView expected, QByteArrayView given)
{
    // Every byte of the expected value is compared, also when the lengths differ.
    unsigned difference = expected.size() == given.size() ? 0U : 1U;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char other = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(expected[i] ^ other);
    }
    return difference == 0 && !expected.isEmpty();
}
