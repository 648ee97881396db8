#pragma once

#include "platform/WindowTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One open connection to the window socket of a program (see WindowProtocol.h).
class WindowConnection
{
public:
    // NotResponding: an earlier request is still unanswered, so this one was not sent.
    // Oversized: the reply ran past kMaxReplyBytes without ending; the connection is closed.
    enum class Failure { None, Unreachable, Broken, TimedOut, Refused, NotResponding, Oversized };

    WindowConnection(ProcessId process, int timeoutMs);
    ~WindowConnection();
    WindowConnection(const WindowConnection&) = delete;
    WindowConnection& operator=(const WindowConnection&) = delete;

    bool connected() const { return fFd >= 0; }
    // The values of an "ok" reply (empty when it has none); nothing when the program is gone, does not
    // answer in time or answers with an error. failure() then says which.
    // The values stay in the connection's buffer, valid until its next call: a reply costs no copy.
    // A program that let a request time out is not responding: further requests fail at once, without
    // being sent, until its late replies have come.
    std::optional<std::string_view> request(std::string_view line);
    // Sends a request without waiting for its reply, as a posted message is queued for a program that
    // is not responding; false when the program is gone or its queue is full.
    bool post(std::string_view line);
    // True when every request sent so far has been answered; reads the late replies that have come.
    bool responding();
    // False once the program has closed its end (it ended), told without waiting or reading.
    bool peerOpen() const;
    Failure failure() const { return fFailure; }

private:
    std::optional<std::string_view> readReply();
    // Drops the reply handed out last from the buffer.
    void dropHandedOut();
    // Reads what has come without waiting; false when the connection broke.
    bool readAvailable();
    bool sendLine(std::string_view line);
    void fail(Failure failure);

    int fFd = -1;
    int fTimeoutMs;
    std::string fBuffer;
    // The bytes at the buffer's start that the last reply handed out.
    std::size_t fHandedOut = 0;
    Failure fFailure = Failure::None;
    // Replies still to come for requests that timed out or were posted.
    int fOwedReplies = 0;
};

} // namespace platform
