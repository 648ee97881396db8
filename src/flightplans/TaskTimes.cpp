/*
 * Converts flight-plan times between fractional hours and whole minutes, with roundToInteger as
 * the shared step that rounds, bounds and turns NaN into 0 before its cast to an integer.
 */
#include "TaskTimes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kMinutesPerDay = 24 * 60;

// Rounds ties to even and holds the result to what the integer can take.
std::int64_t roundToInteger(double value, std::int64_t lowest, std::int64_t highest)
{
    const double rounded = std::nearbyint(value);
    if (std::isnan(rounded)) {
        return 0;
    }
    return static_cast<std::int64_t>(
        std::clamp(rounded, static_cast<double>(lowest), static_cast<double>(highest)));
}

} // namespace

TDateTime StartTimeFromHours(double hours)
{
    // Bounding before the cast keeps huge values within the integer; -1 suffices for negatives, as
    // -60 plus up to 60 minutes is at most 0.
    const double wholeHours = std::clamp(std::floor(hours), -1.0, 24.0);
    // 13.9999 gives 59.994, so 60 minutes, and 13 * 60 + 60 = 840 is 14:00.
    const std::int64_t minutes = roundToInteger((hours - std::floor(hours)) * 60, 0, 60);
    const std::int64_t minuteOfDay =
        std::clamp(static_cast<std::int64_t>(wholeHours) * 60 + minutes, std::int64_t{0}, kMinutesPerDay - 1);
    return TDateTime(static_cast<double>(minuteOfDay) / kMinutesPerDay);
}

double StartTimeToHours(TDateTime startTime)
{
    const double fraction = startTime.value() - std::floor(startTime.value());
    // 23:59:40 rounds to 1440 and is held at 1439, so it stays 23:59 instead of leaving the day.
    const std::int64_t minuteOfDay = roundToInteger(fraction * kMinutesPerDay, 0, kMinutesPerDay - 1);
    return static_cast<double>(minuteOfDay / 60) + static_cast<double>(minuteOfDay % 60) / 60;
}

std::int32_t HoursToMinutes(double hours)
{
    return static_cast<std::int32_t>(roundToInteger(hours * 60, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
}

double MinutesToHours(std::int32_t minutes)
{
    return minutes / 60.0;
}
