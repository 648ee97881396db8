/*
 * Holds UDP ports by keeping a bound socket open for each claimed one; closing it, on release or
 * destruction, frees the port.
 */
#include "simulator/host/UdpPortClaims.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace simulator {

UdpPortClaims::~UdpPortClaims()
{
    for (const auto& [port, fd] : fSockets) {
        close(fd);
    }
}

bool UdpPortClaims::claim(int port)
{
    if (port <= 0 || port > 65535) {
        return false;
    }
    // Claiming a port this object already holds succeeds without a second bind, which would fail
    // against its own socket.
    if (fSockets.contains(port)) {
        return true;
    }
    // SOCK_CLOEXEC keeps programs executed from this process from inheriting the socket and so
    // holding the port.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    fSockets.emplace(port, fd);
    return true;
}

void UdpPortClaims::release(int port)
{
    const auto it = fSockets.find(port);
    if (it != fSockets.end()) {
        close(it->second);
        fSockets.erase(it);
    }
}

} // namespace simulator
