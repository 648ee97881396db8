#pragma once

#include "simulator/server/FlightPlan.h"
#include "simulator/server/HostConfig.h"
#include "simulator/server/LanguageTexts.h"
#include "simulator/server/Scenario.h"
#include "simulator/server/SimulatorOptions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class Registry;
}

namespace simulator {

// Everything a server reads when it starts: its folder's files, and the language file of the
// installation the registry names. Missing or broken files leave their part empty or at its default;
// reading never fails.
struct ServerSetup
{
    std::filesystem::path folder;
    HostConfig host;
    std::vector<FlightPlan> flightPlans;
    LanguageTexts texts;
    SimulatorOptions options;
    Scenario scenario;
    // "ServerDebug.dat" in the server folder asks for additional debug lines in the output.
    bool debug = false;
    // The values of all these files that could not be used as given, one line each.
    std::vector<std::string> problems;

    static ServerSetup load(const std::filesystem::path& serverFolder, const std::vector<std::string>& arguments,
                            const platform::Registry& registry);

private:
    void collectProblems();
};

} // namespace simulator
