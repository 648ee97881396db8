#include "simulator/server/FlightPlan.h"

#include "simulator/server/IniFile.h"

#include <cmath>
#include <fstream>

namespace simulator {

namespace {

double legLength(const IniFile& ini, int from, int to)
{
    const auto coordinate = [&](const char* name, int index) {
        return ini.real("Task", name + std::to_string(index), 0);
    };
    return std::hypot(coordinate("TPPosX", to) - coordinate("TPPosX", from),
                      coordinate("TPPosY", to) - coordinate("TPPosY", from));
}

std::filesystem::path pathOfLine(const std::string& line)
{
    std::string text = trimmed(line);
    // Lists written on Windows name their files with backslashes.
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(text);
}

} // namespace

std::optional<FlightPlan> FlightPlan::loadOne(const std::filesystem::path& file)
{
    const IniFile ini = IniFile::load(file);
    const long long count = ini.integer("Task", "Count", -1);
    if (!ini.loaded() || count < 1 || count > 100) {
        return std::nullopt;
    }
    FlightPlan plan;
    plan.path = file;
    const int turnpoints = static_cast<int>(count);
    for (int index = 0; index < turnpoints; ++index) {
        plan.turnpoints.push_back(ini.text("Task", "TPName" + std::to_string(index), "TP" + std::to_string(index)));
        if (index >= 2) {
            plan.distanceKm += legLength(ini, index - 1, index) / 1000.0;
        }
    }
    plan.startTimeHours = ini.real("GameOptions", "StartTime", plan.startTimeHours);
    plan.raceStartDelayMinutes = ini.real("GameOptions", "RaceStartDelay", 0) * 60.0;
    return plan;
}

std::vector<FlightPlan> FlightPlan::loadList(const std::filesystem::path& listFile)
{
    std::vector<FlightPlan> plans;
    std::ifstream stream(listFile);
    std::string line;
    while (std::getline(stream, line)) {
        if (trimmed(line).empty()) {
            continue;
        }
        if (std::optional<FlightPlan> plan = loadOne(pathOfLine(line))) {
            plans.push_back(std::move(*plan));
        }
    }
    return plans;
}

} // namespace simulator
