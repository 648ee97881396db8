/*
 * Forwards remote work to a unit or to the power action. Starting a flight plan and closing a
 * server go through the unit's RunOperation, whose result tells the caller whether the operation
 * was taken on, not whether it has finished. Chat, renaming and the shutdown label are plain calls
 * without a result.
 */
#include "orchestration/UnitCommands.h"

#include "orchestration/MainController.h"
#include "orchestration/PowerAction.h"
#include "supervision/FrameServer.h"

bool TUnitCommands::StartFlightPlan(TframeServer& unit, const TCompetitionVariables& variables,
                                    const QString& file, bool stopServerAfterFlight)
{
    return unit.RunOperation(
        unit.Lifecycle().StartDedicatedServer(variables, -1, file, true, stopServerAfterFlight));
}

bool TUnitCommands::CloseServer(TframeServer& unit)
{
    return unit.RunOperation(unit.Lifecycle().CloseDedicatedServer(false));
}

void TUnitCommands::Say(TframeServer& unit, const QString& text)
{
    unit.Chat().SendTextToServer(text, false);
}

void TUnitCommands::ChangeServerName(TframeServer& unit, const QString& newName)
{
    unit.Lifecycle().ChangeServerName(newName);
}

void TUnitCommands::ChangeShutdownLabel(const QString& caption) const
{
    fController.PowerAction().ChangeShutdownLabel(caption);
}
