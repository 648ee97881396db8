#pragma once

#include <QString>

#include <cstdint>

// One turnpoint of a flight plan; turnpoint 0 is the take-off airfield.
struct TTurnpoint
{
    QString Name;
    double PosX = 0; // position in the landscape in metres, X and Y horizontal
    double PosY = 0;
    double PosZ = 0; // height
    bool IsAirport = false;
    std::uint8_t SectorType = 0;
    std::int32_t Radius = 0;
    std::int32_t Angle = 0;
    std::int32_t Altitude = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    double Azimuth = 0;

    bool operator==(const TTurnpoint&) const = default;
};
