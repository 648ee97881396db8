#pragma once

#include "platform/WindowTypes.h"

#include <optional>
#include <string>

namespace platform {

// One open connection to the window socket of a program (see WindowProtocol.h).
class WindowConnection
{
public:
    // Oversized: the reply ran past kMaxReplyBytes without ending; the connection is closed.
    enum class Failure { None, Unreachable, Broken, TimedOut, Refused, Oversized };

    WindowConnection(ProcessId process, int timeoutMs);
    ~WindowConnection();
    WindowConnection(const WindowConnection&) = delete;
    WindowConnection& operator=(const WindowConnection&) = delete;

    bool connected() const { return fFd >= 0; }
    // The values of an "ok" reply (empty when it has none); nothing when the program is gone, does not
    // answer in time or answers with an error. failure() then says which.
    std::optional<std::string> request(const std::string& line);
    Failure failure() const { return fFailure; }

private:
    std::optional<std::string> readReply();
    void fail(Failure failure);

    int fFd = -1;
    int fTimeoutMs;
    std::string fBuffer;
    Failure fFailure = Failure::None;
};

} // namespace platform
