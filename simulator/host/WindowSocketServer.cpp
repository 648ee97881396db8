/*
 * Answers newline-ended requests on a Unix-domain stream socket, all on the calling thread. The
 * constructor opens the listener, and each call of serve makes one poll round: clients with input
 * are read, their complete lines go through the handler, and the replies are written back before
 * the next client's turn. Unfinished lines wait in the client's buffer for a later round.
 */
#include "simulator/host/WindowSocketServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace simulator {

namespace {

// A request longer than this without a line end is garbage; the connection is dropped.
constexpr std::size_t kMaxRequest = 8 * 1024 * 1024;

} // namespace

WindowSocketServer::WindowSocketServer(std::filesystem::path socketPath, Handler handler)
    : fPath(std::move(socketPath)), fHandler(std::move(handler))
{
    // A failure here is not reported by itself; bind then fails and the listener stays at -1.
    std::error_code error;
    std::filesystem::create_directories(fPath.parent_path(), error);
    chmod(fPath.parent_path().c_str(), 0700);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, because the terminating zero needs a byte: with Linux's
    // 108-byte field, 107 bytes is the longest path.
    if (fPath.native().size() >= sizeof address.sun_path) {
        return;
    }
    std::strncpy(address.sun_path, fPath.c_str(), sizeof address.sun_path - 1);
    // A socket of an earlier process with the same id is stale.
    unlink(fPath.c_str());
    // Non-blocking, so the loop in accept ends once no connection is waiting.
    fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fListener < 0) {
        return;
    }
    if (bind(fListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fListener, 16) != 0) {
        close(fListener);
        fListener = -1;
    }
}

WindowSocketServer::~WindowSocketServer()
{
    for (const Client& client : fClients) {
        close(client.fd);
    }
    if (fListener >= 0) {
        close(fListener);
        unlink(fPath.c_str());
    }
}

void WindowSocketServer::serve(int timeoutMs)
{
    std::vector<pollfd> polled;
    // The listener takes slot 0, so client i is at slot i + 1. A listener of -1 is ignored by
    // poll, which then just waits on the clients or the timeout.
    polled.push_back(pollfd{fListener, POLLIN, 0});
    for (const Client& client : fClients) {
        polled.push_back(pollfd{client.fd, POLLIN, 0});
    }
    if (poll(polled.data(), polled.size(), timeoutMs) <= 0) {
        return;
    }
    // Removal waits until the loop is over, because erasing a client earlier would shift the
    // pairing of slots and clients.
    std::vector<int> closing;
    for (std::size_t index = 1; index < polled.size(); ++index) {
        if (polled[index].revents != 0 && !readFrom(fClients[index - 1])) {
            closing.push_back(fClients[index - 1].fd);
        }
    }
    for (const int fd : closing) {
        close(fd);
        std::erase_if(fClients, [fd](const Client& client) { return client.fd == fd; });
    }
    // New clients come last: they have no slot in this round, and a descriptor number just closed
    // may be reused for them.
    if ((polled[0].revents & POLLIN) != 0) {
        accept();
    }
}

void WindowSocketServer::accept()
{
    for (;;) {
        const int fd = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Replies are written whole; a client that stops reading must not stall the program for long.
        const timeval timeout{1, 0};
        // A send blocked for a second fails, and readFrom then has the connection closed.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        fClients.push_back(Client{fd, {}});
    }
}

bool WindowSocketServer::readFrom(Client& client)
{
    char buffer[65536];
    const ssize_t received = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received <= 0) {
        // Zero means the peer has closed; only "nothing yet" and an interrupted call keep the
        // connection.
        return received < 0 && (errno == EAGAIN || errno == EINTR);
    }
    client.pending.append(buffer, static_cast<std::size_t>(received));
    std::size_t lineEnd = 0;
    // One read may hold several requests or part of one: "A\r\nB" answers "A" and keeps "B" until
    // its line end arrives.
    while ((lineEnd = client.pending.find('\n')) != std::string::npos) {
        std::string request = client.pending.substr(0, lineEnd);
        client.pending.erase(0, lineEnd + 1);
        if (!request.empty() && request.back() == '\r') {
            request.pop_back();
        }
        if (!sendAll(client.fd, fHandler(request) + '\n')) {
            return false;
        }
    }
    // Complete lines are gone by now, so the limit measures only the unfinished one.
    return client.pending.size() <= kMaxRequest;
}

bool WindowSocketServer::sendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
        // the program.
        const ssize_t written = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace simulator
