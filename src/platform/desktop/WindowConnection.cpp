/*
 * Talks to a program's window socket in lines: a request goes out through sendLine(), and its
 * answer gathers in one buffer from which request() hands out a view. Replies carry no identifier,
 * so they are matched by order alone. A timed-out or posted request therefore raises a count of
 * owed replies, and responding() must strip that many lines from the front of the buffer before
 * another request may go out. fail() decides whether the stream survives an error.
 */
#include "platform/desktop/WindowConnection.h"

#include "platform/desktop/ProcFs.h"
#include "platform/desktop/WindowProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

WindowConnection::WindowConnection(ProcessId process, int timeoutMs) : fTimeoutMs(timeoutMs)
{
    const std::string path = windowSocketPath(process).string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        fail(Failure::Unreachable);
        return;
    }
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    fFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fFd >= 0 && connect(fFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A program that crashed leaves its socket behind; once its process is gone the file goes too.
        if (errno == ECONNREFUSED && !isProcessAlive(process)) {
            unlink(path.c_str());
        }
        fail(Failure::Unreachable);
    }
}

WindowConnection::~WindowConnection()
{
    if (fFd >= 0) {
        close(fFd);
    }
}

namespace {

// As a system's message queue, the requests posted to a program that does not answer are limited.
constexpr int kMaxOwedReplies = 1000;

} // namespace

void WindowConnection::fail(Failure failure)
{
    fFailure = failure;
    // A program that is merely slow answers later: its late replies are counted and skipped. Anything
    // else leaves the stream in an unknown state, and it is never used again.
    const bool keep = failure == Failure::Refused || failure == Failure::TimedOut || failure == Failure::NotResponding;
    if (!keep && fFd >= 0) {
        // Setting fFd to -1 is what connected() tests, and it keeps the destructor from closing
        // the descriptor twice.
        close(fFd);
        fFd = -1;
    }
}

bool WindowConnection::sendLine(std::string_view line)
{
    // The line and its end in one message, without copying the line to append the end.
    char lineEnd = '\n';
    std::size_t sent = 0;
    // The total counts the line end too: if 5 of the 6 bytes for a 5-byte line go out, the next
    // round sends only the line end.
    const std::size_t total = line.size() + 1;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        if (sent < line.size()) {
            parts[count++] = {const_cast<char*>(line.data() + sent), line.size() - sent};
        }
        parts[count++] = {&lineEnd, 1};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end this process.
        const ssize_t written = sendmsg(fFd, &message, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

void WindowConnection::dropHandedOut()
{
    // Erasing invalidates the view given out for the last reply, which is why it waits until the
    // next call.
    fBuffer.erase(0, fHandedOut);
    fHandedOut = 0;
}

bool WindowConnection::readAvailable()
{
    // Late replies are skipped as they end; a peer that streams without ending one is not read further.
    while (fBuffer.size() <= kMaxReplyBytes) {
        pollfd polled{fFd, POLLIN, 0};
        if (poll(&polled, 1, 0) == 0) {
            return true;
        }
        char chunk[65536];
        const ssize_t received = recv(fFd, chunk, sizeof chunk, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            return false;
        }
        fBuffer.append(chunk, static_cast<std::size_t>(received));
    }
    return true;
}

bool WindowConnection::peerOpen() const
{
    if (fFd < 0) {
        return false;
    }
    pollfd polled{fFd, POLLIN, 0};
    if (poll(&polled, 1, 0) <= 0) {
        return true;
    }
    if ((polled.revents & (POLLHUP | POLLERR)) != 0) {
        return false;
    }
    // Readable: late replies, or the end of the stream.
    char next = 0;
    // Peeking leaves the byte for whoever reads the replies. Only 0 means the end of the stream;
    // an error such as EAGAIN still counts as open.
    return recv(fFd, &next, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

bool WindowConnection::responding()
{
    dropHandedOut();
    if (fFd >= 0 && fOwedReplies > 0 && !readAvailable()) {
        fail(Failure::Broken);
    }
    std::size_t lineEnd;
    // With two replies owed and one whole line plus a partial one buffered, the whole line goes,
    // one reply stays owed and the partial line waits for its end.
    while (fOwedReplies > 0 && (lineEnd = fBuffer.find('\n')) != std::string::npos) {
        fBuffer.erase(0, lineEnd + 1);
        --fOwedReplies;
    }
    if (fFd >= 0 && fOwedReplies > 0 && fBuffer.size() > kMaxReplyBytes) {
        fail(Failure::Oversized);
    }
    return fFd >= 0 && fOwedReplies == 0;
}

std::optional<std::string_view> WindowConnection::request(std::string_view line)
{
    if (fFd < 0) {
        return std::nullopt;
    }
    fFailure = Failure::None;
    if (!responding()) {
        // responding() may itself have closed the connection as Broken or Oversized; that reason
        // must not be overwritten.
        if (fFd >= 0) {
            fail(Failure::NotResponding);
        }
        return std::nullopt;
    }
    if (!sendLine(line)) {
        fail(Failure::Broken);
        return std::nullopt;
    }
    return readReply();
}

bool WindowConnection::post(std::string_view line)
{
    dropHandedOut();
    if (fFd < 0 || fOwedReplies >= kMaxOwedReplies) {
        return false;
    }
    if (!sendLine(line)) {
        fail(Failure::Broken);
        return false;
    }
    ++fOwedReplies;
    return true;
}

std::optional<std::string_view> WindowConnection::readReply()
{
    dropHandedOut();
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a reply that trickles in cannot extend the wait: with 500 ms
    // allowed and 180 spent, poll gets about 320.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(fTimeoutMs);
    std::size_t lineEnd;
    std::size_t scanned = 0;
    while ((lineEnd = fBuffer.find('\n', scanned)) == std::string::npos) {
        // Bytes searched once hold no line end, so the next search starts after them.
        scanned = fBuffer.size();
        if (scanned > kMaxReplyBytes) {
            fail(Failure::Oversized);
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd polled{fFd, POLLIN, 0};
        if (left <= 0 || poll(&polled, 1, static_cast<int>(left)) == 0) {
            // The part already received stays buffered; the owed count makes responding() remove
            // it together with its rest.
            ++fOwedReplies;
            fail(Failure::TimedOut);
            return std::nullopt;
        }
        char chunk[65536];
        const ssize_t received = recv(fFd, chunk, sizeof chunk, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            fail(Failure::Broken);
            return std::nullopt;
        }
        fBuffer.append(chunk, static_cast<std::size_t>(received));
    }
    // For "ok 5 6" the line end is at 6, so 7 bytes are marked for dropping and the view given out
    // is "5 6". Marking comes before the reply is judged, so that a refusal is dropped as well.
    fHandedOut = lineEnd + 1;
    const std::string_view reply(fBuffer.data(), lineEnd);
    if (reply == "ok") {
        return std::string_view();
    }
    if (reply.starts_with("ok ")) {
        return reply.substr(3);
    }
    fail(Failure::Refused);
    return std::nullopt;
}

} // namespace platform
