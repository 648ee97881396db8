#pragma once

#include "core/DateTime.h"

#include <cstdint>

// A flight plan stores its times in hours with fraction; the program holds the start time as a time
// of day to the minute and the start-time window and race-start delay in whole minutes.

// The time of day of the stored hours, to the nearest minute (ties to even). Rounding up to a full
// hour carries into the hour; what makes no time of day is held to the day: below 0 gives 00:00, 24
// hours or more give 23:59.
TDateTime StartTimeFromHours(double hours);
// Hour + minute / 60 of the time of day.
double StartTimeToHours(TDateTime startTime);
// Stored hours as whole minutes (ties to even).
std::int32_t HoursToMinutes(double hours);
double MinutesToHours(std::int32_t minutes);
