#pragma once

#include <QString>

#include <functional>

class TServerPanel;
class TframeServer;

// Hands what the operator does on a unit's panel to the unit: the start and stop rows, the mode menus,
// the flight-plan selection, the context menus of the two lists and the send line; and draws the flight-plan lines as the unit's task list says. The unit
// must have been made with the panel as its view, and both must outlive the binding's connections
// (the panel's, which end with it).
// openEditor opens the flight plan editor on a flight plan's path (the flight-plan menu's "Properties").
void BindServerPanel(TServerPanel& panel, TframeServer& unit,
                     std::function<void(const QString& path)> openEditor = {});
