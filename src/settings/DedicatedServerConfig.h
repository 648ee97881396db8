#pragma once

#include "core/Secret.h"
#include "core/StringArray.h"

#include <QString>

#include <cstdint>

// One supervised server. A default-constructed record is the built-in default server, the one new
// servers start from and missing keys of the settings file fall back to.
struct TDedicatedServerConfig
{
    std::int32_t Status = 0; // the server's current status; never stored
    QString Path;            // installation directory: CondorDedicated.exe and host.ini
    QString ServerName = QStringLiteral("Default Server Name");
    QString DisplayName = QStringLiteral("Default Server Name");
    bool AutomaticStart = true;
    bool HideWindow = true;
    bool EnableCompetition = true;
    TStringArray CompetitionServers; // servers allowed to start this one, compared without regard to case
    bool ResetStopJoinWithFirstUser = false;
    bool UseAlternativeServerlist = true;
    bool UseSound = false;
    QString SoundFile;
    bool StartExternalProg = false;
    QString ExternalProg;
    QString ExternalProgParam;
    bool InternalTaskVote = false;

    // From here to AllowClientsToSaveFlightPlan the values mirror the server program's host.ini.
    std::int32_t Port = 56278;
    TSecret Password;
    TSecret AdminPassword;
    QString CompetitionName;
    TSecret CompetitionPassword;
    std::int32_t MaxPlayers = 32;
    std::int32_t MinPlayers = 1;
    std::int32_t MaxPing = 600;      // milliseconds
    std::int32_t JoinTimeLimit = 10; // minutes
    bool AdvertiseOnWeb = true;
    QString AdvertiseManualIP;
    bool AllowClientsToSaveFlightPlan = true;

    bool operator==(const TDedicatedServerConfig&) const = default;
};
