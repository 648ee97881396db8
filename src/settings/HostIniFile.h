#pragma once

#include "core/DateTime.h"
#include "core/Secret.h"

#include <QString>

#include <cstdint>

// The values of a server program's host.ini.
struct THostIniFile
{
    QString ServerName;
    std::int32_t Port = 0;
    TSecret Password; // as entered: the server program reads it
    TSecret AdminPassword;
    QString CompetitionName;
    TSecret CompetitionPassword;
    std::int32_t MaxPlayers = 0;
    std::int32_t MinPlayers = 0;
    std::int32_t MaxPing = 0;       // milliseconds
    std::int32_t JoinTimeLimit = 0; // minutes
    bool AdvertiseOnWeb = false;
    QString AdvertiseManualIP;
    bool AllowClientsToSaveFlightPlan = false;
    QString LastSFL;        // the flight-plan list the server program used last
    bool Loaded = false;    // the values came from an existing file
    TDateTime LastFileTime; // the file's last-write time when it was read

    bool operator==(const THostIniFile&) const = default;
};

// The values a server program starts with when its host.ini lacks them.
THostIniFile DefaultHostIniFile();
// Empty texts, zero numbers, false flags, not loaded, read at now.
void ClearHostIniFile(THostIniFile& config, TDateTime now);
