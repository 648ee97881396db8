#pragma once

#include "core/CompetitionVariables.h"

#include <memory>

class TframeServer;

// One supervision unit with its place among the tabs. The position in the controller's list is the
// frame index; ServerIndex is the server's position in the settings, which differs as soon as a
// configured server was skipped or a tab was removed.
struct TFrameList
{
    int ServerIndex = -1; // -1 while the entry is being removed
    std::unique_ptr<TframeServer> ServerFrame;
    // Competition settings a work-list item wants used at the unit's next start; reset after use.
    TCompetitionVariables CompetitionVariables;
};
