#pragma once

#include "simulator/server/SimulatedServer.h"

#include <functional>
#include <string>

namespace simulator {

// Answers one request line of the window protocol (platform/desktop/WindowProtocol.h) from a
// simulated server's window model, and the test control channel from its logic.
class WindowRequestHandler
{
public:
    struct Faults
    {
        std::function<void(int milliseconds)> hang;
        std::function<void()> crash;
    };

    WindowRequestHandler(SimulatedServer& server, Faults faults);

    // The reply line without its line end.
    std::string handle(const std::string& request);

private:
    std::string windowRequest(const std::string& verb, platform::WindowHandle window, const std::string& rest);
    std::string listBoxRequest(const std::string& verb, platform::WindowHandle window, const std::string& rest);
    std::string messageRequest(const std::string& verb, platform::WindowHandle window, const std::string& rest);
    std::string controlRequest(const std::string& verb, const std::string& rest);
    std::string faultRequest(const std::string& rest);

    SimulatedServer& fServer;
    Faults fFaults;
};

} // namespace simulator
