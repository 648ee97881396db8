#pragma once

#include "core/CompetitionVariables.h"

class TFPLExtraConfigFile;
struct TConfiguration;

// What a unit's own settings become for one flight plan: the values a flight plan's settings file
// uses, then the competition's password, which wins over both.
struct TFlightPlanOverrides
{
    // The unit's competition fields, changed only by the items the file uses.
    int UseOtherServers = -1;
    int UseOtherServersWhen = 99;

    void ApplyExtraConfig(const TFPLExtraConfigFile& file, TConfiguration& config, int serverIndex,
                          const TCompetitionVariables& competition);
    static void ApplyNoExtraConfig(TConfiguration& config, int serverIndex,
                                   const TCompetitionVariables& competition);
};
