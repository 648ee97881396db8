#pragma once

class TServerPanel;
class TframeServer;

// Hands what the operator does on a unit's panel to the unit: the start and stop rows, the mode menus,
// the flight-plan selection and the send line; and draws the flight-plan lines as the unit's task list says. The unit
// must have been made with the panel as its view, and both must outlive the binding's connections
// (the panel's, which end with it).
void BindServerPanel(TServerPanel& panel, TframeServer& unit);
