/*
 * Gathers a server's start-up data in one pass. The host configuration and the options are read
 * first, because they name the flight plan list and the scenario loaded after them. The problems
 * noted by the parts are merged last, when the parts that have any are filled.
 */
#include "simulator/server/ServerSetup.h"

namespace simulator {

namespace {

std::filesystem::path inFolder(const std::filesystem::path& folder, const std::string& file)
{
    // Backslashes become slashes so that "Plans\a" splits into folder and file on any platform.
    std::string name = file;
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    const std::filesystem::path path(name);
    return path.is_absolute() ? path : folder / path;
}

} // namespace

ServerSetup ServerSetup::load(const std::filesystem::path& serverFolder, const std::vector<std::string>& arguments,
                              const platform::Registry& registry)
{
    ServerSetup setup;
    setup.folder = serverFolder;
    setup.host = HostConfig::load(serverFolder);
    setup.options = SimulatorOptions::load(serverFolder, arguments);
    setup.texts = LanguageTexts::fromRegistry(registry);
    if (!setup.host.lastSfl.empty()) {
        setup.flightPlans = FlightPlan::loadList(inFolder(serverFolder, setup.host.lastSfl));
    }
    if (!setup.options.scenario.empty()) {
        setup.scenario = Scenario::load(inFolder(serverFolder, setup.options.scenario));
    }
    std::error_code error;
    // The overload with an error code yields false when the check itself fails, so debug stays off
    // instead of an exception ending the load.
    setup.debug = std::filesystem::exists(serverFolder / "ServerDebug.dat", error);
    setup.collectProblems();
    return setup;
}

void ServerSetup::collectProblems()
{
    const auto add = [this](const std::vector<std::string>& found) {
        problems.insert(problems.end(), found.begin(), found.end());
    };
    add(options.problems);
    add(host.problems);
    for (const FlightPlan& plan : flightPlans) {
        add(plan.problems);
    }
    add(scenario.problems());
}

} // namespace simulator
