#pragma once

#include "simulator/server/FlightPlan.h"
#include "simulator/server/HostConfig.h"
#include "simulator/server/LanguageTexts.h"
#include "simulator/server/Scenario.h"
#include "simulator/server/SimulatorOptions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace simulator {

// Everything a server reads from its folder when it starts. Missing or broken files leave their part
// empty or at its default; reading never fails.
struct ServerSetup
{
    std::filesystem::path folder;
    HostConfig host;
    std::vector<FlightPlan> flightPlans;
    LanguageTexts texts;
    SimulatorOptions options;
    Scenario scenario;
    // The values of all these files that could not be used as given, one line each.
    std::vector<std::string> problems;

    static ServerSetup load(const std::filesystem::path& serverFolder, const std::vector<std::string>& arguments);

private:
    void collectProblems();
};

} // namespace simulator
