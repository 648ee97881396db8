#pragma once

#include "orchestration/Picture.h"
#include "supervision/AsyncTask.h"

#include <QString>
#include <QStringList>

#include <array>
#include <list>
#include <optional>
#include <vector>

class TClockWaits;
class TMainController;
class TUserQuestions;
class TframeServer;

// The seven commands every server offers in the "Actions" menu, in menu order.
enum class TServerAction
{
    Start,
    Stop,
    BeginStartProcedure,
    Execute,
    Close,
    Show,
    Hide,
};
inline constexpr int kServerActionCount = 7;

// Which of the seven entries of one server can be used, indexed by TServerAction.
using TMenuItemStates = std::array<bool, kServerActionCount>;

// One per-server submenu: its caption, one entry per unit in tab order and, with more than one unit,
// the entry that does the same on all of them (empty otherwise: no separator either).
struct TServerMenu
{
    QString Caption;
    QStringList Entries;
    QString AllEntry;
};

// The toolbar and its drop-down menu for the server of the active tab.
struct TToolButtons
{
    bool StartFlight = false;
    TPicture StartFlightPicture = TPicture::StartFlight;
    bool StartSelectedFlight = false;
    bool StartFlightSequence = false;
    bool ExecuteServerOnly = false;
    bool CloseServer = false;
    bool ShowServer = false;
    TPicture ShowServerPicture = TPicture::HideWindow;

    bool operator==(const TToolButtons&) const = default;
};

// The operator's commands to the supervised servers, from the menus, the toolbar and the work list.
// Each command ends in operations of supervision units, which wait without blocking: a command waits
// until its unit has no operation running, starts its own and waits for that to end; a command for all
// servers goes through the units one after another that way. Which entries can be used follows from each
// unit's status and window; an entry of a unit busy with an operation is off until the operation ends.
class TServerCommands
{
public:
    static constexpr int kLookMs = 100;
    static const std::array<QString, kServerActionCount> kMenuCaptions;
    static const std::array<QString, kServerActionCount> kAllEntryCaptions;

    TServerCommands(TMainController& controller, TClockWaits& waits, TUserQuestions& questions);
    TServerCommands(const TServerCommands&) = delete;
    TServerCommands& operator=(const TServerCommands&) = delete;
    ~TServerCommands();

    // --- what the views show ---
    // Rebuilds the per-server submenus from the units and tells the view.
    void LoadMenu();
    const std::array<TServerMenu, kServerActionCount>& Menus() const { return fMenus; }
    // The submenus, the flight plan editor and the scheduler need at least one unit.
    bool MenusEnabled() const;
    // The entries of one server by its status and whether its window is hidden.
    static TMenuItemStates HandleMenuItem(int status, bool windowHidden);
    // The entries of the unit at frameIndex; all off while it is busy or when there is no such unit.
    TMenuItemStates HandleMenuItems(int frameIndex) const;
    // The tab picture for a status; nothing for a status that keeps the picture it has.
    static std::optional<TPicture> TabPicture(int status);
    // The toolbar for the unit at frameIndex; -1 is the first tab, which has no server.
    TToolButtons HandleToolButtons(int frameIndex) const;
    // Tells the view to show the entries and the toolbar afresh (a status or an operation changed).
    void Refresh();

    // --- one server (frameIndex in tab order) ---
    void StartServer(int frameIndex);
    void StopServer(int frameIndex);
    void BeginStartProcedure(int frameIndex);
    void ExecuteServer(int frameIndex);
    void CloseServer(int frameIndex);
    void ShowServer(int frameIndex);
    void HideServer(int frameIndex);
    void RunServerAction(TServerAction action, int frameIndex);

    // --- all servers ---
    void StartAllServers();
    void StopAllServers();
    void BeginStartProcedureOnAllServers();
    void ExecuteAllServers();
    // Every server that runs is closed. With ask the operator confirms each one with pilots first (once);
    // without, the close of such a server asks by itself.
    void CloseAllServers(bool ask);
    void ShowAllServers();
    void HideAllServers();
    void RunAllServersAction(TServerAction action);

    // --- the toolbar and its drop-down menu ---
    void btnStartFlightClick(int frameIndex);
    void StartSelectedFlight(int frameIndex);
    void StartFlightSequence(int frameIndex);
    void ExecuteServerOnly(int frameIndex);
    void CloseServerFromToolbar(int frameIndex);
    void btnShowServerClick(int frameIndex);

    // True when the unit's task may be ended: no task, no pilots, or the operator says Yes.
    TAsyncTask<bool> CheckUsers(int frameIndex);
    // Some command has not ended yet.
    bool Running() const;

private:
    enum class Scope
    {
        OneServer,
        AllServers,
        Toolbar,
    };

    void Launch(TAsyncTask<bool> command);
    // The toolbar acts without the menus' question: closing asks when pilots are online.
    void RunToolbarAction(TServerAction action, int frameIndex);
    TframeServer* UnitAt(int frameIndex) const;
    int FrameIndexOf(const TframeServer* unit) const;
    std::vector<TframeServer*> Units() const;
    bool AutomaticStart(const TframeServer* unit) const;
    static bool AllServersTakes(TServerAction action, int status);

    TAsyncTask<bool> RunOnUnit(TframeServer* unit, TServerAction action, Scope scope, bool ask);
    TAsyncTask<bool> RunOnAllUnits(std::vector<TframeServer*> units, TServerAction action, bool ask);
    TAsyncTask<bool> Perform(TframeServer* unit, TServerAction action, Scope scope, bool ask, int status);
    static TAsyncTask<bool> Finished(bool result);
    // Hands the operation to the unit and waits for its end.
    TAsyncTask<bool> StartOperation(TframeServer* unit, TAsyncTask<bool> operation);
    TAsyncTask<bool> AskUsers(TframeServer* unit);
    // The operator allows ending the unit's task, and the unit is free again.
    TAsyncTask<bool> UsersAllow(TframeServer* unit);
    TAsyncTask<bool> StartSteps(TframeServer* unit);
    TAsyncTask<bool> StopSteps(TframeServer* unit);
    TAsyncTask<bool> BeginStartSteps(TframeServer* unit);
    TAsyncTask<bool> CloseSteps(TframeServer* unit, bool askFirst);
    // Waits until the unit has no operation running; false when the unit went away meanwhile.
    TAsyncTask<bool> WaitUntilFree(TframeServer* unit);
    void ToggleWindow(TframeServer& unit, bool show);

    TMainController& fController;
    TClockWaits& fWaits;
    TUserQuestions& fQuestions;
    std::array<TServerMenu, kServerActionCount> fMenus;
    // A list: a command started from inside another one leaves the running one where it is.
    std::list<TAsyncTask<bool>> fCommands;
};
