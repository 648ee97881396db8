#pragma once

#include <QString>

class TframeServer;
class TServerUnitView;

// What the main controller shows: the program log and one tab per supervision unit. The window
// implements it; a headless run has no tabs and writes the log to standard output.
class TMainView
{
public:
    virtual ~TMainView() = default;

    virtual void AppendLogLine(const QString& line) = 0;
    // A new tab at page (page 0 is the program log). The unit's view, or none.
    virtual TServerUnitView* AddServerTab(int page, const QString& caption) = 0;
    // The unit made for the tab last added; the window connects its panel to it.
    virtual void ServerTabReady(int page, TframeServer& unit) = 0;
    // Called before the unit of that page is freed.
    virtual void RemoveServerTab(int page) = 0;
    virtual void SetServerTabCaption(int page, const QString& caption) = 0;
    // A unit's status changed (toolbar, tab picture).
    virtual void ServerStatusChanged(int page, int status) = 0;
    virtual void BringToFront() = 0;

    // --- the operator's commands (the controller's Commands() and PowerAction()); a view without
    // menus leaves these alone ---
    // The per-server submenus were rebuilt: servers were added or removed.
    virtual void ServerMenusChanged() {}
    // An entry, a toolbar button, a tab picture or the send line may now be enabled differently.
    virtual void CommandStatesChanged() {}
    // The shutdown label shows another choice.
    virtual void ShutdownLabelChanged() {}
    // A notice the operator confirms with OK; nothing waits for it. A view without a screen leaves it
    // alone: the program log says the same.
    virtual void ShowMessage(const QString& caption, const QString& text)
    {
        Q_UNUSED(caption);
        Q_UNUSED(text);
    }
    // Opens the flight plan editor on the flight plan file at path, without waiting for it. A view
    // without a screen leaves it alone.
    virtual void OpenFlightPlanEditor(const QString& path) { Q_UNUSED(path); }
};
