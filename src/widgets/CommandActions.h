#pragma once

#include "orchestration/ServerCommands.h"

#include <QObject>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TMainController;

// The operator's commands in the main window: the "Actions" menu with its seven per-server submenus, the
// "Tools" menu, the toolbar with its drop-down menu and the shutdown label with its menu. A thin view on
// the controller's commands and power action: every action is enabled from one place (ApplyStates) by
// what the logic says, and every click is handed to the logic.
class TCommandActions final : public QObject
{
public:
    TCommandActions(QMainWindow& window, QTabWidget& pages, QToolBar& toolbar);

    void SetController(TMainController* controller);
    // The shutdown label and its picture, for the first tab.
    QWidget* ShutdownRow() const { return fShutdownRow; }

    // Rebuilds the per-server submenus (servers added or removed).
    void LoadMenu();
    // Enables every entry and button and sets the tab pictures.
    void ApplyStates();
    void ApplyShutdownLabel();

    QMenu* ActionsMenu() const { return mnuActions; }
    QMenu* ServerMenu(TServerAction action) const { return fServerMenus[static_cast<std::size_t>(action)]; }
    // The entry of the unit at frameIndex in a submenu; none when there is no such unit.
    QAction* ServerEntry(TServerAction action, int frameIndex) const;
    QAction* AllServersEntry(TServerAction action) const
    {
        return fAllEntries[static_cast<std::size_t>(action)];
    }
    QAction* btnStartFlight() const { return actStartFlight; }
    QAction* StartSelectedFlight() const { return actStartSelectedFlight; }
    QAction* StartFlightSequence() const { return actStartFlightSequence; }
    QAction* ExecuteServerOnly() const { return actExecuteServerOnly; }
    QAction* CloseServer() const { return actCloseServer; }
    QAction* btnShowServer() const { return actShowServer; }
    // The scheduler and the flight plan editor from the "Tools" menu and from the toolbar; the windows
    // they open connect to their triggered signals. Without a unit the menu's "Scheduler" and the
    // toolbar's editor are off.
    QAction* SchedulerEntry() const { return mniScheduler; }
    QAction* FlightplanEditorEntry() const { return mniFlightplanEditor; }
    QAction* SchedulerButton() const { return btnScheduler; }
    QAction* FlightplanEditorButton() const { return btnFPLEditor; }
    QAction* Options() const { return actOptions; }
    QLabel* lblShutdown() const { return fShutdownText; }
    QMenu* pmShutdown() const { return fShutdownMenu; }
    // Opens the shutdown menu below the label, without the choice the label shows.
    void ShowShutdownMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus(QMainWindow& window);
    void CreateToolbar(QToolBar& toolbar);
    void CreateShutdownRow();
    QAction* AddAction(QMenu* menu, const QString& caption, void (TServerCommands::*command)(int));
    int ActiveFrame() const;
    void ApplyToolButtons();

    TMainController* fController = nullptr;
    QTabWidget& fPages;
    QMenu* mnuActions;
    std::array<QMenu*, kServerActionCount> fServerMenus{};
    // Per submenu, one entry per unit in tab order.
    std::array<std::vector<QAction*>, kServerActionCount> fServerEntries;
    std::array<QAction*, kServerActionCount> fAllEntries{};
    QAction* actStartFlight;
    QToolButton* fStartFlightButton;
    QAction* actStartSelectedFlight;
    QAction* actStartFlightSequence;
    QAction* actExecuteServerOnly;
    QAction* actCloseServer;
    QAction* actShowServer;
    QAction* mniScheduler;
    QAction* mniFlightplanEditor;
    QAction* btnScheduler;
    QAction* btnFPLEditor;
    QAction* actOptions;
    QWidget* fShutdownRow;
    QLabel* fShutdownPicture;
    QLabel* fShutdownText;
    QMenu* fShutdownMenu;
};
