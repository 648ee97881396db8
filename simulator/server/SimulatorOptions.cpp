#include "simulator/server/SimulatorOptions.h"

#include "simulator/server/IniFile.h"
#include "simulator/server/NumberReader.h"

#include <cmath>
#include <sstream>

namespace simulator {

namespace {

constexpr int kMaxPort = 65535;
// An hour is far longer than the supervisor ever waits.
constexpr long long kMaxDelayMs = 3'600'000;
constexpr double kMaxTimeScale = 1e6;
constexpr double kMinTimeScale = 1e-3;
constexpr double kMaxRaceMinutes = 7 * 24 * 60;
constexpr double kMaxCountdownMinutes = 24 * 60;
// Far more than any output box keeps; the trim counts its lines on every new one.
constexpr double kMaxOutputLines = 1e6;

std::set<int> portsOf(const std::string& text, NumberReader& numbers)
{
    std::set<int> ports;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (!trimmed(item).empty()) {
            ports.insert(static_cast<int>(numbers.integer("BadPorts", item, 0, 1, kMaxPort)));
        }
    }
    ports.erase(0);
    return ports;
}

} // namespace

SimulatorOptions SimulatorOptions::load(const std::filesystem::path& serverFolder,
                                        const std::vector<std::string>& arguments)
{
    const IniFile file = IniFile::load(serverFolder / "simulator.ini");
    std::string overrides = "[Simulator]\n";
    for (const std::string& argument : arguments) {
        if (argument.starts_with("--")) {
            overrides += argument.substr(2) + '\n';
        }
    }
    const IniFile command = IniFile::parse(overrides);
    const auto text = [&](const char* key, const std::string& fallback) {
        return command.text("Simulator", key, file.text("Simulator", key, fallback));
    };
    NumberReader fileNumbers("simulator.ini");
    NumberReader commandNumbers("command line");
    const auto real = [&](const char* key, double fallback, double lowest, double highest) {
        const double fromFile = fileNumbers.real(key, file.value("Simulator", key), fallback, lowest, highest);
        return commandNumbers.real(key, command.value("Simulator", key), fromFile, lowest, highest);
    };
    const auto milliseconds = [&](const char* key, int fallback) {
        return static_cast<int>(std::llround(real(key, fallback, 0, kMaxDelayMs)));
    };
    SimulatorOptions options;
    options.timeScale = real("TimeScale", options.timeScale, kMinTimeScale, kMaxTimeScale);
    options.scenario = text("Scenario", options.scenario);
    options.badPorts = portsOf(text("BadPorts", ""), command.value("Simulator", "BadPorts") ? commandNumbers : fileNumbers);
    options.version = text("Version", options.version);
    options.startupDelayMs = milliseconds("StartupDelayMs", options.startupDelayMs);
    options.reactionMs = milliseconds("ReactionMs", options.reactionMs);
    options.loadDelayMs = milliseconds("LoadDelayMs", options.loadDelayMs);
    options.outputLines = static_cast<int>(std::llround(real("OutputLines", options.outputLines, 0, kMaxOutputLines)));
    options.raceMinutes = real("RaceMinutes", options.raceMinutes, 0, kMaxRaceMinutes);
    options.raceStartCountdownMinutes =
        real("RaceStartCountdownMinutes", options.raceStartCountdownMinutes, 0, kMaxCountdownMinutes);
    options.incompleteWindow = real("IncompleteWindow", 0, 0, 1) != 0;
    options.ownerWindow = real("OwnerWindow", 0, 0, 1) != 0;
    options.problems = fileNumbers.problems();
    options.problems.insert(options.problems.end(), commandNumbers.problems().begin(), commandNumbers.problems().end());
    return options;
}

} // namespace simulator
