/*
 * Checks CalculateTotalDistance against a table of positions in metres and totals in kilometres.
 * The leg from the airfield is left out, and the sum is rounded to steps of 10 m, with halves
 * going to the even step.
 */
#include "flightplans/TaskDistance.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct DistanceCase
{
    const char* name;
    std::vector<std::pair<double, double>> positions;
    double kilometres;
};

std::vector<TTurnpoint> turnpointsAt(const std::vector<std::pair<double, double>>& positions)
{
    std::vector<TTurnpoint> turnpoints;
    for (const auto& [x, y] : positions) {
        TTurnpoint& turnpoint = turnpoints.emplace_back();
        turnpoint.PosX = x;
        turnpoint.PosY = y;
        // Taking x as the height makes heights differ along a leg, so counting them would change
        // the totals.
        turnpoint.PosZ = x; // heights never count
    }
    return turnpoints;
}

} // namespace

TEST(TaskDistance, CountsTheLegsFromTheFirstTurnpointAfterTheAirfield)
{
    // Worked case: 12345 + 10 = 12355 m is 1235.5 steps, which gives 1236 and 12.36 km; 12325 m is
    // 1232.5 steps and gives 12.32 km.
    const DistanceCase cases[] = {
        {"no turnpoints", {}, 0},
        {"airfield only", {{5000, 5000}}, 0},
        {"airfield and start only", {{0, 0}, {7000, 0}}, 0},
        {"leg from the airfield ignored", {{0, 0}, {1000, 0}, {1000, 2000}}, 2.00},
        {"start on the airfield", {{0, 0}, {0, 0}, {3000, 4000}}, 5.00},
        {"same position twice adds nothing", {{0, 0}, {0, 0}, {3000, 4000}, {3000, 4000}}, 5.00},
        {"1235.5 rounds up to 1236", {{0, 0}, {0, 0}, {12345, 0}, {12345, 10}}, 12.36},
        {"1232.5 rounds to the even 1232", {{0, 0}, {0, 0}, {12325, 0}}, 12.32},
        {"1233.5 rounds to the even 1234", {{0, 0}, {0, 0}, {12335, 0}}, 12.34},
        // A real turnpoint may lie at X = 99999 m; its leg counts like any other.
        {"turnpoint at x 99999", {{0, 0}, {99999, 0}, {99999, 3000}, {99999, 5000}}, 5.00},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_DOUBLE_EQ(CalculateTotalDistance(turnpointsAt(c.positions)), c.kilometres) << c.name;
    }
}
