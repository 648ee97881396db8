/*
 * Listens on the socket that belongs to a made-up process id and plays that process for whoever
 * connects. The constructor opens the listener and starts one thread, where serve() takes clients
 * one after the other and hands each to answer(), which cuts the stream into lines, records each
 * line and sends back what the script returns for it. The test's thread reads the record through
 * requests() and count() under fMutex, and the destructor ends the other thread through fStopping.
 */
#include "ScriptedWindowPeer.h"

#include "platform/WindowHandles.h"
#include "platform/desktop/WindowProtocol.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testing_support {

const std::string ScriptedWindowPeer::kEndlessReply = "\x01endless";

namespace {

// Process ids near the top of the range Linux hands out, different per test process.
platform::ProcessId madeUpProcess()
{
    static std::atomic<unsigned> next{0};
    // The remainders add at most 499 + 399 = 898, so the id stays below 2^(32 - kWindowSlotBits).
    // The counter keeps the peers of one test process apart.
    return (1u << (32 - platform::kWindowSlotBits)) - 1000 + static_cast<unsigned>(getpid()) % 500 +
           next++ % 400;
}

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // With MSG_NOSIGNAL a client that hung up makes send fail instead of raising SIGPIPE,
        // which would end the test process.
        const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

ScriptedWindowPeer::ScriptedWindowPeer(Script script) : fScript(std::move(script)), fProcess(madeUpProcess())
{
    std::filesystem::create_directories(platform::windowSocketFolder());
    std::filesystem::permissions(platform::windowSocketFolder(), std::filesystem::perms::owner_all);
    fPath = platform::windowSocketPath(fProcess).string();
    // A socket file left under this name would make bind fail.
    unlink(fPath.c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, fPath.c_str(), sizeof address.sun_path - 1);
    fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fListener < 0 || bind(fListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fListener, 4) != 0) {
        throw std::runtime_error("cannot listen on " + fPath);
    }
    fThread = std::thread([this] { serve(); });
}

ScriptedWindowPeer::~ScriptedWindowPeer()
{
    fStopping = true;
    // The thread polls fListener, so it must have ended before the descriptor is closed.
    fThread.join();
    close(fListener);
    unlink(fPath.c_str());
}

platform::WindowHandle ScriptedWindowPeer::window(std::uint32_t slot) const
{
    return platform::makeWindowHandle(fProcess, slot);
}

std::vector<std::string> ScriptedWindowPeer::requests() const
{
    const std::lock_guard lock(fMutex);
    return fRequests;
}

std::size_t ScriptedWindowPeer::count(const std::string& verb) const
{
    const std::lock_guard lock(fMutex);
    return static_cast<std::size_t>(std::ranges::count_if(
        fRequests, [&verb](const std::string& request) { return request.starts_with(verb + ' '); }));
}

void ScriptedWindowPeer::serve()
{
    while (!fStopping) {
        pollfd polled{fListener, POLLIN, 0};
        // The 20 ms limit lets the loop look at fStopping even when nobody connects.
        if (poll(&polled, 1, 20) <= 0) {
            continue;
        }
        const int client = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            close(client);
        }
    }
}

void ScriptedWindowPeer::answer(int client)
{
    std::string pending;
    while (!fStopping) {
        pollfd polled{client, POLLIN, 0};
        if (poll(&polled, 1, 20) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t received = recv(client, chunk, sizeof chunk, 0);
        if (received <= 0) {
            return;
        }
        pending.append(chunk, static_cast<std::size_t>(received));
        // One chunk can hold several requests or part of one; an unfinished line stays in pending
        // for the next recv.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string request = pending.substr(0, end);
            pending.erase(0, end + 1);
            {
                const std::lock_guard lock(fMutex);
                fRequests.push_back(request);
            }
            // The script runs without the lock held, so it may itself call requests() or count().
            const std::string reply = fScript(request);
            if (reply == kEndlessReply) {
                const std::string bytes(65536, 'x');
                while (!fStopping && sendAll(client, bytes.data(), bytes.size())) {
                }
                return;
            }
            if (!sendAll(client, (reply + '\n').data(), reply.size() + 1)) {
                return;
            }
        }
    }
}

} // namespace testing_support
