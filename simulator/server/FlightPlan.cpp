/*
 * Turns flight-plan files into the values the server needs: turnpoint names, task distance, start
 * time and race delay. A list file is read line by line, and each path goes through the same
 * loader as a single plan. A file without a usable turnpoint count yields no plan, while numbers
 * that cannot be used are noted in the plan's problems.
 */
#include "simulator/server/FlightPlan.h"

#include "simulator/server/IniFile.h"
#include "simulator/server/NumberReader.h"

#include <cmath>
#include <fstream>

namespace simulator {

namespace {

// Far beyond any scenery, and small enough that no distance overflows.
constexpr double kMaxCoordinate = 1e8;

double legLength(const IniFile& ini, NumberReader& numbers, int from, int to)
{
    const auto coordinate = [&](const char* name, int index) {
        const std::string key = name + std::to_string(index);
        return numbers.real(key, ini.value("Task", key), 0, -kMaxCoordinate, kMaxCoordinate);
    };
    return std::hypot(coordinate("TPPosX", to) - coordinate("TPPosX", from),
                      coordinate("TPPosY", to) - coordinate("TPPosY", from));
}

std::filesystem::path pathOfLine(const std::string& line)
{
    // Trimming also removes a CR left over from a Windows line end, which would otherwise become
    // part of the file name.
    std::string text = trimmed(line);
    // Lists written on Windows name their files with backslashes.
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(text);
}

constexpr double kHoursPerDay = 24;

} // namespace

std::optional<FlightPlan> FlightPlan::loadOne(const std::filesystem::path& file)
{
    const IniFile ini = IniFile::load(file);
    // The fallback of -1 lets a missing or unreadable Count fail the range check below.
    const long long count = ini.integer("Task", "Count", -1);
    if (!ini.loaded() || count < 1 || count > 100) {
        return std::nullopt;
    }
    FlightPlan plan;
    plan.path = file;
    NumberReader numbers(file.filename().string());
    const int turnpoints = static_cast<int>(count);
    for (int index = 0; index < turnpoints; ++index) {
        plan.turnpoints.push_back(ini.text("Task", "TPName" + std::to_string(index), "TP" + std::to_string(index)));
        // The leg from point 0 to point 1 does not count. With four points the distance is the
        // legs 1-2 and 2-3, and with one or two points it stays 0.
        if (index >= 2) {
            plan.distanceKm += legLength(ini, numbers, index - 1, index) / 1000.0;
        }
    }
    plan.startTimeHours =
        numbers.real("StartTime", ini.value("GameOptions", "StartTime"), plan.startTimeHours, 0, kHoursPerDay);
    // The file gives the delay in hours, so 0.5 becomes 30 minutes.
    plan.raceStartDelayMinutes =
        numbers.real("RaceStartDelay", ini.value("GameOptions", "RaceStartDelay"), 0, 0, kHoursPerDay) * 60.0;
    plan.problems = numbers.problems();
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
