#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

// The parts of a flight plan the server shows and flies.
struct FlightPlan
{
    std::filesystem::path path;
    std::vector<std::string> turnpoints;
    double distanceKm = 0;
    // Game time of day at the task start, in hours.
    double startTimeHours = 12;
    double raceStartDelayMinutes = 0;
    // Values that could not be used as given.
    std::vector<std::string> problems;

    std::string fileName() const { return path.filename().string(); }

    // Nothing when the file is missing or holds no task.
    static std::optional<FlightPlan> loadOne(const std::filesystem::path& file);
    // The flight plans of a list file (one full path per line); missing or broken ones are left out.
    static std::vector<FlightPlan> loadList(const std::filesystem::path& listFile);
};

} // namespace simulator
