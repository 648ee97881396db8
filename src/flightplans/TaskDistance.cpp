/*
 * Adds up the straight legs of a task in metres and returns rounded kilometres.
 */
#include "TaskDistance.h"

#include <cmath>

double CalculateTotalDistance(std::span<const TTurnpoint> turnpoints)
{
    if (turnpoints.size() < 2) {
        return 0;
    }
    double metres = 0;
    // Leg i runs from i - 1 to i, so starting at 2 skips the leg from 0.
    for (std::size_t i = 2; i < turnpoints.size(); ++i) {
        const double dx = turnpoints[i].PosX - turnpoints[i - 1].PosX;
        const double dy = turnpoints[i].PosY - turnpoints[i - 1].PosY;
        metres += std::sqrt(dx * dx + dy * dy);
    }
    // std::nearbyint rounds ties to even in the default rounding mode.
    return std::nearbyint(metres / 10) / 100;
}
