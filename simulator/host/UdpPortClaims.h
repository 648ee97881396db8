#pragma once

#include "simulator/server/PortClaims.h"

#include <map>

namespace simulator {

// Claims a port by binding a UDP socket to it on the loopback address, so a second simulator on the
// same port finds it taken, as a second server would on the network.
class UdpPortClaims final : public PortClaims
{
public:
    ~UdpPortClaims() override;
    bool claim(int port) override;
    void release(int port) override;

private:
    std::map<int, int> fSockets;
};

} // namespace simulator
