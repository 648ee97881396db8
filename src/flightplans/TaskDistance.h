#pragma once

#include "flightplans/Turnpoint.h"

#include <span>

// The task distance in kilometres with two decimals (ties to even): the straight legs from
// turnpoint 1 to the last one, heights ignored. The leg from the take-off airfield (turnpoint 0)
// is not flown as part of the race and does not count.
double CalculateTotalDistance(std::span<const TTurnpoint> turnpoints);
