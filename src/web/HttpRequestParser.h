#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The head of one HTTP/1.x request as it arrives in pieces, for the status page. It accepts only what a
// read-only page needs: GET or HEAD, no body, a head of a few kilobytes. Everything else ends with the
// status to answer, before more than the limit has been kept.
class THttpRequestParser
{
public:
    static constexpr qsizetype kHeadLimit = 8192;
    static constexpr qsizetype kTargetLimit = 2048;

    enum class TState { Incomplete, Complete, Failed };

    // Takes the next bytes; once Complete or Failed, further bytes are ignored.
    TState Feed(QByteArrayView data);
    TState State() const { return fState; }
    // The status to answer when Failed: 400, 405, 413, 414 or 431.
    int ErrorStatus() const { return fError; }

    const QByteArray& Method() const { return fMethod; }
    // The target's path and query, apart; the query without its "?".
    const QByteArray& Path() const { return fPath; }
    const QByteArray& Query() const { return fQuery; }
    // The value of a header (the name compared without case), empty when absent.
    QByteArray Header(QByteArrayView name) const;
    // A parameter of the query, percent-decoded; empty when absent.
    QByteArray QueryValue(QByteArrayView name) const;

private:
    TState Fail(int status);
    TState ParseHead(const QByteArray& head);
    bool ParseRequestLine(const QByteArray& line);

    TState fState = TState::Incomplete;
    int fError = 0;
    QByteArray fBuffer;
    QByteArray fMethod;
    QByteArray fPath;
    QByteArray fQuery;
    std::vector<std::pair<QByteArray, QByteArray>> fHeaders;
};

// True when both are the same bytes. The time taken depends only on the length of the expected value,
// so that a guesser learns nothing from it about how much of a token was right.
bool ConstantTimeEquals(QByteArrayView expected, QByteArrayView given);
