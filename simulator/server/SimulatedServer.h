#pragma once

#include "simulator/model/WindowModel.h"
#include "simulator/server/ServerLogic.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace simulator {

// One running server program: its windows and its logic, read from its folder at start. The process
// host serves it over a socket; the in-process fake backend keeps several side by side.
class SimulatedServer
{
public:
    SimulatedServer(platform::ProcessId process, platform::ThreadId uiThread, const std::filesystem::path& folder,
                    const std::vector<std::string>& arguments, const platform::Registry& registry,
                    platform::Clock& clock, PortClaims& ports, bool startMinimized);

    WindowModel& model() { return fModel; }
    ServerLogic& logic() { return *fLogic; }

private:
    WindowModel fModel;
    std::unique_ptr<ServerLogic> fLogic;
};

} // namespace simulator
