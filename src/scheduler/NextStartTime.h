#pragma once

#include "core/DateTime.h"

#include <cstdint>

class TSerie;

// The moment of a local wall-clock date-time, in milliseconds since 1970 UTC. A wall-clock time
// that a clock change skips is the moment the clock jumps past it, so that it still comes once; one
// that the clock passes twice (the hour repeated in autumn) is always its first pass.
std::int64_t LocalInstant(TDateTime localTime);

// A start counts as due (still coming) while it is later than now minus these milliseconds.
inline constexpr std::int64_t kDueMargin = 10000;

// The next local start time of a series, or the empty date when none is coming: the start time
// itself while it is still due, else the first occurrence of the pattern that is due, within the
// end date and the run count, and never before the last run. Times are compared as moments, so a
// clock change neither skips nor doubles a run.
TDateTime NextStartTime(const TSerie& serie, std::int32_t runCount, TDateTime lastRun, std::int64_t nowUtcMs);
