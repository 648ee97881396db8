#pragma once

namespace simulator {

// The network ports servers listen on. A second server on a taken port cannot start.
class PortClaims
{
public:
    virtual ~PortClaims() = default;
    virtual bool claim(int port) = 0;
    virtual void release(int port) = 0;
};

} // namespace simulator
