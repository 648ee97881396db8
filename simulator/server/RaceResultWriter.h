#pragma once

#include "simulator/server/Pilot.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace simulator {

// Writes the result file of a race into "RaceResults" of the server folder, named
// "DSRace<number> <date>_<time>.csv": the race number is one more than the result files already there.
// Lines are comma-separated with the pilot's name in the third field and the competition number in the
// fifth. Returns the file written, or an empty path when it could not be written.
std::filesystem::path writeRaceResult(const std::filesystem::path& serverFolder, std::int64_t utcMilliseconds,
                                      double taskDistanceKm, std::vector<Pilot> pilots);

} // namespace simulator
