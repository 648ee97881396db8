/*
 * Ranks the pilots of a race and writes them as a CSV file with a number and a UTC time in its
 * name. writeRaceResult() makes the folder, picks the file name, then sorts its own copy of the
 * pilots and writes one line for each. An empty path is the only sign of failure.
 */
#include "simulator/server/RaceResultWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace simulator {

namespace {

// Counts matching names without reading their numbers: two result files give 3. A folder that
// cannot be opened counts as empty and gives 1.
int nextRaceNumber(const std::filesystem::path& folder)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("DSRace") && name.ends_with(".csv")) {
            ++count;
        }
    }
    return count + 1;
}

// The time is cut to whole seconds and split into a UTC day and a clock time: 90061000 gives
// "1970-01-02_01-01-01". Hyphens stand in for colons, which Windows does not allow in file names.
std::string stampOf(std::int64_t utcMilliseconds)
{
    using namespace std::chrono;
    const sys_seconds time{duration_cast<seconds>(milliseconds(utcMilliseconds))};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u_%02ld-%02ld-%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                  static_cast<long long>(clock.seconds().count()));
    return text;
}

std::string durationOf(double seconds)
{
    // Fractions are dropped: 3725.9 becomes 01:02:05.
    const long total = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// Finishers first by time, then the others by turnpoints reached.
bool ranksBefore(const Pilot& a, const Pilot& b)
{
    if (a.finished != b.finished) {
        return a.finished;
    }
    if (a.finished) {
        return a.finishSeconds < b.finishSeconds;
    }
    return a.turnpointsTurned > b.turnpointsTurned;
}

} // namespace

std::filesystem::path writeRaceResult(const std::filesystem::path& serverFolder, std::int64_t utcMilliseconds,
                                      double taskDistanceKm, std::vector<Pilot> pilots)
{
    const std::filesystem::path folder = serverFolder / "RaceResults";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The number is taken before the new file is opened, otherwise the file would count itself.
    const std::filesystem::path file =
        folder / ("DSRace" + std::to_string(nextRaceNumber(folder)) + " " + stampOf(utcMilliseconds) + ".csv");
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        return {};
    }
    // The stable sort leaves pilots who rank equal in the order they were passed in.
    std::stable_sort(pilots.begin(), pilots.end(), ranksBefore);
    out << "Rank,ID,Name,Country,CN,Status,Distance,Time\r\n";
    int rank = 0;
    for (const Pilot& pilot : pilots) {
        // A finish outweighs a later crash, and only finishers are credited with the task
        // distance; the others get 0.0.
        const char* status = pilot.finished ? "Finished" : pilot.crashed ? "Crashed" : "Landed";
        char distance[32];
        std::snprintf(distance, sizeof distance, "%.1f", pilot.finished ? taskDistanceKm : 0.0);
        out << ++rank << ',' << pilot.id << ',' << pilot.name << ",," << pilot.competitionNumber << ',' << status
            << ',' << distance << ',' << (pilot.finished ? durationOf(pilot.finishSeconds) : "") << "\r\n";
    }
    return out ? file : std::filesystem::path();
}

} // namespace simulator
