#pragma once

#include <cstdint>

// An area of a flight plan that costs time to fly into: four corners, a floor and a ceiling.
struct TPenaltyZone
{
    double Pos0X = 0;
    double Pos0Y = 0;
    double Pos1X = 0;
    double Pos1Y = 0;
    double Pos2X = 0;
    double Pos2Y = 0;
    double Pos3X = 0;
    double Pos3Y = 0;
    std::int32_t Base = 0;
    std::int32_t Top = 0;
    std::int32_t PenaltyTimeFactor = 0;

    bool operator==(const TPenaltyZone&) const = default;
};
