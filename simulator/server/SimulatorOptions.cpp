/*
 * Reads the options from the server folder's ini file and the command line. The "--" arguments are
 * rewritten as ini text, so one parser serves both sources, and each lookup tries the command
 * line, then the file, then a default. Ports, delays and the time scale are also brought into a
 * usable range.
 */
#include "simulator/server/SimulatorOptions.h"

#include "simulator/server/IniFile.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace simulator {

namespace {

std::set<int> portsOf(const std::string& text)
{
    std::set<int> ports;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        // Text that is no integer becomes -1 and fails the range check like a bad port:
        // "5000,0,70000,5000" gives just {5000}.
        const long long port = parseInteger(item).value_or(-1);
        if (port > 0 && port <= 65535) {
            ports.insert(static_cast<int>(port));
        }
    }
    return ports;
}

// A delay in milliseconds: none when it is negative or no number, the longest an int holds when longer.
int delayOf(double milliseconds)
{
    // Negated so that NaN, for which > is false, ends here too.
    if (!(milliseconds > 0)) {
        return 0;
    }
    // Compared as double before the cast, because converting a value beyond int is undefined; 99.9
    // becomes 99.
    return milliseconds < std::numeric_limits<int>::max() ? static_cast<int>(milliseconds)
                                                          : std::numeric_limits<int>::max();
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
        // The file's value is the fallback: TimeScale=10 in the file and --TimeScale=60 give 60.
        return command.text("Simulator", key, file.text("Simulator", key, fallback));
    };
    const auto real = [&](const char* key, double fallback) {
        return command.real("Simulator", key, file.real("Simulator", key, fallback));
    };
    SimulatorOptions options;
    options.timeScale = real("TimeScale", options.timeScale);
    // Zero, negative, NaN and infinite scales fall back to real time.
    if (!(options.timeScale > 0) || std::isinf(options.timeScale)) {
        options.timeScale = 1;
    }
    options.scenario = text("Scenario", options.scenario);
    options.badPorts = portsOf(text("BadPorts", ""));
    options.language = text("Language", options.language);
    options.version = text("Version", options.version);
    options.startupDelayMs = delayOf(real("StartupDelayMs", options.startupDelayMs));
    options.loadDelayMs = delayOf(real("LoadDelayMs", options.loadDelayMs));
    options.raceMinutes = real("RaceMinutes", options.raceMinutes);
    options.raceStartCountdownMinutes = real("RaceStartCountdownMinutes", options.raceStartCountdownMinutes);
    return options;
}

} // namespace simulator
