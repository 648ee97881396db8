#pragma once

#include "supervision/FlightPlanMenu.h"
#include "supervision/PilotMenu.h"
#include "widgets/WidgetFileDialogs.h"

#include <QObject>

class QAction;
class QMenu;
class TServerPanel;
class TframeServer;

// The context menus of a panel's flight-plan and pilot lists: each entry shown as the unit's menu logic
// says when the menu opens, each click handed to that logic. Owned by the panel.
class TServerPanelMenus final : public QObject
{
public:
    TServerPanelMenus(TServerPanel& panel, TframeServer& unit, std::function<void(const QString& path)> openEditor);

    QMenu* pmFlightPlan() const { return fFlightPlanMenu; }
    QMenu* pmUser() const { return fUserMenu; }

private:
    void CreateFlightPlanMenu();
    void CreateUserMenu();
    QAction* AddEntry(QMenu* menu, const QString& name, void (TFlightPlanMenu::*click)());
    void pmFlightPlanPopup();
    void pmUserPopup();

    TServerPanel& fPanel;
    TWidgetFileDialogs fFiles;
    TFlightPlanMenu fFlightPlanLogic;
    TPilotMenu fPilotLogic;
    QMenu* fFlightPlanMenu;
    QMenu* fUserMenu;
    QAction* fResetSeparator = nullptr;
};
