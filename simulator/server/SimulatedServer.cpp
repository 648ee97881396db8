/*
 * Builds one simulated server from its window model and a setup loaded from folder, arguments and
 * registry.
 */
#include "simulator/server/SimulatedServer.h"

namespace simulator {

// fModel must stay declared before fLogic, whose construction uses it; the logic is also destroyed
// first.
SimulatedServer::SimulatedServer(platform::ProcessId process, platform::ThreadId uiThread,
                                 const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                                 const platform::Registry& registry, platform::Clock& clock, PortClaims& ports,
                                 bool startMinimized)
    : fModel(process, uiThread),
      fLogic(std::make_unique<ServerLogic>(fModel, clock, ports, ServerSetup::load(folder, arguments, registry),
                                           startMinimized))
{
}

} // namespace simulator
