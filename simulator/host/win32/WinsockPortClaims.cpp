/*
 * Holds one bound UDP socket for each claimed port, so the operating system itself keeps a second
 * process from claiming the same number. Winsock is started in the constructor, and claims are
 * refused if that failed. A claim lasts until its port is released or the object is destroyed,
 * which closes whatever sockets are still held before Winsock is shut down.
 */
#include "simulator/host/win32/WinsockPortClaims.h"

#include <winsock2.h>

namespace simulator {

WinsockPortClaims::WinsockPortClaims()
{
    WSADATA data;
    fStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockPortClaims::~WinsockPortClaims()
{
    for (const auto& [port, handle] : fSockets) {
        closesocket(handle);
    }
    if (fStarted) {
        WSACleanup();
    }
}

bool WinsockPortClaims::claim(int port)
{
    if (!fStarted || port <= 0 || port > 65535) {
        return false;
    }
    // A port this object already holds is granted again without a second bind, which would fail
    // against our own socket. Claims are not counted, so one release frees the port.
    if (fSockets.contains(port)) {
        return true;
    }
    const SOCKET handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle == INVALID_SOCKET) {
        return false;
    }
    // Without this a second bind could share the port on older systems.
    BOOL exclusive = TRUE;
    setsockopt(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(handle);
        return false;
    }
    fSockets.emplace(port, handle);
    return true;
}

void WinsockPortClaims::release(int port)
{
    const auto found = fSockets.find(port);
    if (found != fSockets.end()) {
        closesocket(found->second);
        fSockets.erase(found);
    }
}

} // namespace simulator
