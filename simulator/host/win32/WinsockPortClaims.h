#pragma once

#include "simulator/server/PortClaims.h"

#include <cstdint>
#include <map>

namespace simulator {

// Claims a port by binding a UDP socket to it on the loopback address, so a second simulator on the
// same port finds it taken, as a second server would on the network.
class WinsockPortClaims final : public PortClaims
{
public:
    WinsockPortClaims();
    ~WinsockPortClaims() override;
    WinsockPortClaims(const WinsockPortClaims&) = delete;
    WinsockPortClaims& operator=(const WinsockPortClaims&) = delete;

    bool claim(int port) override;
    void release(int port) override;

private:
    bool fStarted = false;
    std::map<int, std::uintptr_t> fSockets;
};

} // namespace simulator
