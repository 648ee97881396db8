// The control channel of the simulator on Linux: its window socket.
#include "platform/desktop/WindowConnection.h"
#include "spy/FaultInjector.h"

namespace tools {

bool FaultInjector::send(platform::ProcessId process, const std::string& fault, const std::string& value)
{
    platform::WindowConnection connection(process, 2000);
    const bool told =
        connection.request("sim.fault " + fault + (value.empty() ? "" : " " + value)).has_value();
    // A crash takes the program away before it answers.
    if (told || (fault == "crash" && connection.failure() == platform::WindowConnection::Failure::Broken)) {
        return true;
    }
    fError = connection.failure() == platform::WindowConnection::Failure::Unreachable
                 ? "no simulator runs as process " + std::to_string(process)
                 : "the simulator of process " + std::to_string(process) + " did not take the fault";
    return false;
}

} // namespace tools
