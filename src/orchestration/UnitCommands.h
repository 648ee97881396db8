#pragma once

#include <QString>

class TMainController;
class TframeServer;
struct TCompetitionVariables;

// What remote work does to the units and the program, in one place: the work list calls nothing else.
class TUnitCommands
{
public:
    explicit TUnitCommands(TMainController& controller) : fController(controller) {}

    // Each starts the unit's operation; false when another one still runs there.
    static bool StartFlightPlan(TframeServer& unit, const TCompetitionVariables& variables,
                                const QString& file, bool stopServerAfterFlight);
    static bool CloseServer(TframeServer& unit);
    static void Say(TframeServer& unit, const QString& text);
    static void ChangeServerName(TframeServer& unit, const QString& newName);
    // Arms the power action (one of its captions).
    void ChangeShutdownLabel(const QString& caption) const;

private:
    TMainController& fController;
};
