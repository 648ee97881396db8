/*
 * Connects a panel with its unit: each signal of the panel calls the matching method of the unit,
 * while the send line, the list menus and the look of the flight-plan lines are set up on the
 * panel from the unit's objects.
 */
#include "widgets/ServerPanelBinding.h"

#include "supervision/FrameServer.h"
#include "widgets/ServerPanel.h"
#include "widgets/ServerPanelMenus.h"
#include "widgets/ServerSendLine.h"

// To be called once per panel: a second call would connect all the lambdas again, and one click
// would then act twice.
void BindServerPanel(TServerPanel& panel, TframeServer& unit, std::function<void(const QString& path)> openEditor)
{
    QObject::connect(&panel, &TServerPanel::startButtonClicked, &panel,
                     [&unit] { unit.btnChangeStartDateClick(); });
    QObject::connect(&panel, &TServerPanel::stopButtonClicked, &panel, [&unit] { unit.btnChangeStopDateClick(); });
    QObject::connect(&panel, &TServerPanel::startModeChosen, &panel,
                     [&unit](const QString& mode) { unit.ChangeStartServerLabel(mode); });
    QObject::connect(&panel, &TServerPanel::stopModeChosen, &panel,
                     [&unit](const QString& mode) { unit.ChangeStopServerLabel(mode); });
    QObject::connect(&panel, &TServerPanel::startMomentEdited, &panel,
                     [&unit](TDateTime moment) { unit.Times().SetStartMoment(moment); });
    QObject::connect(&panel, &TServerPanel::stopMomentEdited, &panel,
                     [&unit](TDateTime moment) { unit.Times().SetStopMoment(moment); });
    QObject::connect(&panel, &TServerPanel::flightPlanSelectionChanged, &panel,
                     [&unit] { unit.TaskSelectionChanged(); });
    panel.SetSendLine(new TServerSendLine(unit.Chat()));
    new TServerPanelMenus(panel, unit, std::move(openEditor)); // owned by the panel
    // The unit's status is read at each drawing, not once here, so a repainted line follows the
    // status of that moment.
    panel.SetFlightPlanLineLook([&unit](int row, bool selected) {
        return unit.Tasklist().LineLook(row, unit.GetStatus(), selected);
    });
}
