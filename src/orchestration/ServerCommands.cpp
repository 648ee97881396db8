/*
 * Turns menu and toolbar requests into coroutines that act on the supervised units, and works out
 * which entries and buttons are enabled. A request goes through Launch(), which keeps the task
 * until it is done; RunOnUnit() waits until the unit is free, and Perform() then picks the steps
 * for the action. Commands hold plain unit pointers while the units belong to the controller's
 * frame list, so after a wait they look the pointer up again with FrameIndexOf() before using it.
 * Views are told to read the states again through Refresh().
 */
#include "orchestration/ServerCommands.h"

#include "orchestration/MainController.h"
#include "orchestration/MainView.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ClockWaits.h"
#include "supervision/FrameServer.h"
#include "supervision/UserQuestions.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// The position is the link between this array, kAllEntryCaptions and fMenus: all three are read
// with the same index, so an action must stand at the same place in each.
const std::array<QString, kServerActionCount> TServerCommands::kMenuCaptions = {
    u"Start Server"_s, u"Stop Server"_s,           u"Begin Start Procedure"_s, u"Execute only Server"_s,
    u"Close Server"_s, u"Restore Server Window"_s, u"Hide Server Window"_s,
};

const std::array<QString, kServerActionCount> TServerCommands::kAllEntryCaptions = {
    u"Start all Servers"_s,   u"Stop all Servers"_s,  u"Begin Start Procedure on all Servers"_s,
    u"Execute all Servers"_s, u"Close all Servers"_s, u"Show all Servers"_s,
    u"Hide all Servers"_s,
};

namespace {

// The action's number is its place in the arrays, so the enumeration must count from 0 in their
// order.
constexpr std::size_t at(TServerAction action)
{
    return static_cast<std::size_t>(action);
}

} // namespace

TServerCommands::TServerCommands(TMainController& controller, TClockWaits& waits, TUserQuestions& questions)
    : fController(controller), fWaits(waits), fQuestions(questions)
{
    for (std::size_t i = 0; i < fMenus.size(); ++i) {
        fMenus[i].Caption = kMenuCaptions[i];
    }
}

// A command still waiting ends here, without touching the units again.
TServerCommands::~TServerCommands() = default;

// --- what the views show ---

void TServerCommands::LoadMenu()
{
    const auto& servers = fController.Config().Configuration.DedicatedServers;
    QStringList names;
    for (const TFrameList& entry : fController.FrameList()) {
        // An entry without a valid server gets an empty name instead of being left out: the place
        // in the menu must stay the frame index, or later entries would act on the wrong unit.
        names << (entry.ServerIndex >= 0 && entry.ServerIndex < static_cast<int>(servers.size())
                      ? servers[static_cast<std::size_t>(entry.ServerIndex)].DisplayName
                      : QString());
    }
    for (std::size_t i = 0; i < fMenus.size(); ++i) {
        fMenus[i].Entries = names;
        // The entry for all servers appears from two servers on; an empty text stands for no
        // entry.
        fMenus[i].AllEntry = names.size() > 1 ? kAllEntryCaptions[i] : QString();
    }
    if (TMainView* view = fController.View()) {
        view->ServerMenusChanged();
    }
    Refresh();
}

bool TServerCommands::MenusEnabled() const
{
    return !fController.FrameList().empty();
}

// Show and Hide follow from Close, so at most one of them is on. Status 1 with a visible window
// enables Start, Close and Hide; status 3 with a hidden one enables Stop, Close and Show; status 5
// enables nothing.
TMenuItemStates TServerCommands::HandleMenuItem(int status, bool windowHidden)
{
    TMenuItemStates states{};
    states[at(TServerAction::Start)] = status < 2;
    states[at(TServerAction::Stop)] = status >= 2 && status <= 4;
    states[at(TServerAction::BeginStartProcedure)] = status == 2;
    states[at(TServerAction::Execute)] = status == 0;
    states[at(TServerAction::Close)] = states[at(TServerAction::Stop)] || status == 1;
    states[at(TServerAction::Show)] = states[at(TServerAction::Close)] && windowHidden;
    states[at(TServerAction::Hide)] = states[at(TServerAction::Close)] && !states[at(TServerAction::Show)];
    return states;
}

TMenuItemStates TServerCommands::HandleMenuItems(int frameIndex) const
{
    const TframeServer* unit = UnitAt(frameIndex);
    // While an operation runs, every entry of that server is off, as it is without a unit.
    if (!unit || unit->OperationRunning()) {
        return {};
    }
    return HandleMenuItem(unit->GetStatus(), unit->IsServerWindowHidden());
}

std::optional<TPicture> TServerCommands::TabPicture(int status)
{
    switch (status) {
    case 0:
        return TPicture::NotExecuted;
    case 1:
        return TPicture::Executed;
    case 2:
        return TPicture::TaskOnline;
    case 3:
        return TPicture::FlightStarted;
    // Any status outside 0 to 3, 4 included, gives no picture, so the caller must be ready for an
    // empty result.
    default:
        return std::nullopt;
    }
}

TToolButtons TServerCommands::HandleToolButtons(int frameIndex) const
{
    TToolButtons buttons;
    TframeServer* unit = UnitAt(frameIndex);
    // Without a unit the status is -1: the buttons stay off and show the start and hide pictures.
    const int status = unit ? unit->GetStatus() : -1;
    const bool free = unit && !unit->OperationRunning();
    // One button starts and closes. Below status 2 it needs a selected task; from 2 on it closes,
    // so the selection no longer matters. btnStartFlightClick() splits at the same status.
    buttons.StartFlight = free && (unit->Lifecycle().IsTaskSelected() || status > 1);
    buttons.StartFlightPicture = status < 2 ? TPicture::StartFlight : TPicture::CloseServer;
    buttons.StartFlightSequence = free && status == 2;
    buttons.ExecuteServerOnly = free && status == 0;
    buttons.CloseServer = free && status > 0;
    buttons.ShowServer = buttons.CloseServer;
    buttons.ShowServerPicture =
        unit && unit->IsServerWindowHidden() ? TPicture::ShowWindow : TPicture::HideWindow;
    // StartFlight is true only with a unit, so the pointer is valid on the right-hand side.
    buttons.StartSelectedFlight = buttons.StartFlight && unit->Lifecycle().CanTaskStarted();
    return buttons;
}

void TServerCommands::Refresh()
{
    if (TMainView* view = fController.View()) {
        view->CommandStatesChanged();
    }
}

// --- one server ---

void TServerCommands::StartServer(int frameIndex)
{
    RunServerAction(TServerAction::Start, frameIndex);
}

void TServerCommands::StopServer(int frameIndex)
{
    RunServerAction(TServerAction::Stop, frameIndex);
}

void TServerCommands::BeginStartProcedure(int frameIndex)
{
    RunServerAction(TServerAction::BeginStartProcedure, frameIndex);
}

void TServerCommands::ExecuteServer(int frameIndex)
{
    RunServerAction(TServerAction::Execute, frameIndex);
}

void TServerCommands::CloseServer(int frameIndex)
{
    RunServerAction(TServerAction::Close, frameIndex);
}

void TServerCommands::ShowServer(int frameIndex)
{
    RunServerAction(TServerAction::Show, frameIndex);
}

void TServerCommands::HideServer(int frameIndex)
{
    RunServerAction(TServerAction::Hide, frameIndex);
}

void TServerCommands::RunServerAction(TServerAction action, int frameIndex)
{
    if (TframeServer* unit = UnitAt(frameIndex)) {
        // Asks about connected pilots where the action calls for it, unlike the toolbar.
        Launch(RunOnUnit(unit, action, Scope::OneServer, true));
    }
}

// --- all servers ---

void TServerCommands::StartAllServers()
{
    RunAllServersAction(TServerAction::Start);
}

void TServerCommands::StopAllServers()
{
    RunAllServersAction(TServerAction::Stop);
}

void TServerCommands::BeginStartProcedureOnAllServers()
{
    RunAllServersAction(TServerAction::BeginStartProcedure);
}

void TServerCommands::ExecuteAllServers()
{
    RunAllServersAction(TServerAction::Execute);
}

void TServerCommands::CloseAllServers(bool ask)
{
    // Units() is taken now: servers added later are not included, and those removed before their
    // turn are passed over.
    Launch(RunOnAllUnits(Units(), TServerAction::Close, ask));
}

void TServerCommands::ShowAllServers()
{
    RunAllServersAction(TServerAction::Show);
}

void TServerCommands::HideAllServers()
{
    RunAllServersAction(TServerAction::Hide);
}

void TServerCommands::RunAllServersAction(TServerAction action)
{
    Launch(RunOnAllUnits(Units(), action, true));
}

// --- the toolbar ---

void TServerCommands::RunToolbarAction(TServerAction action, int frameIndex)
{
    if (TframeServer* unit = UnitAt(frameIndex)) {
        // The toolbar scope leaves out the question about pilots before a close, and its start
        // procedure does not start a stopped server first.
        Launch(RunOnUnit(unit, action, Scope::Toolbar, false));
    }
}

void TServerCommands::btnStartFlightClick(int frameIndex)
{
    const TframeServer* unit = UnitAt(frameIndex);
    RunToolbarAction(unit && unit->GetStatus() > 1 ? TServerAction::Close : TServerAction::Start, frameIndex);
}

void TServerCommands::StartSelectedFlight(int frameIndex)
{
    RunToolbarAction(TServerAction::Start, frameIndex);
}

void TServerCommands::StartFlightSequence(int frameIndex)
{
    RunToolbarAction(TServerAction::BeginStartProcedure, frameIndex);
}

void TServerCommands::ExecuteServerOnly(int frameIndex)
{
    RunToolbarAction(TServerAction::Execute, frameIndex);
}

void TServerCommands::CloseServerFromToolbar(int frameIndex)
{
    RunToolbarAction(TServerAction::Close, frameIndex);
}

void TServerCommands::btnShowServerClick(int frameIndex)
{
    TframeServer* unit = UnitAt(frameIndex);
    // The button state is checked again at the click, since an operation may have begun meanwhile.
    // The switch happens at once and is not queued as a command.
    if (unit && HandleToolButtons(frameIndex).ShowServer) {
        ToggleWindow(*unit, unit->IsServerWindowHidden());
    }
    Refresh();
}

// --- the questions and the commands as they run ---

TAsyncTask<bool> TServerCommands::CheckUsers(int frameIndex)
{
    return AskUsers(UnitAt(frameIndex));
}

bool TServerCommands::Running() const
{
    return std::any_of(fCommands.begin(), fCommands.end(),
                       [](const TAsyncTask<bool>& command) { return !command.Done(); });
}

void TServerCommands::Launch(TAsyncTask<bool> command)
{
    // Only commands that have ended are freed here: a view may call in while one waits.
    std::erase_if(fCommands, [](const TAsyncTask<bool>& running) { return running.Done(); });
    // Stored before it starts, so that the task has an owner when it first waits and Running()
    // already counts it.
    fCommands.push_back(std::move(command));
    fCommands.back().Start();
    Refresh();
}

// Null for an index out of range and also for an entry that has no unit.
TframeServer* TServerCommands::UnitAt(int frameIndex) const
{
    auto& frames = fController.FrameList();
    if (frameIndex < 0 || frameIndex >= static_cast<int>(frames.size())) {
        return nullptr;
    }
    return frames[static_cast<std::size_t>(frameIndex)].ServerFrame.get();
}

// Compares addresses without reading the unit, so it can tell whether a pointer kept across a wait
// is still in the list. Null gives -1, and so does a unit that was removed.
int TServerCommands::FrameIndexOf(const TframeServer* unit) const
{
    const auto& frames = fController.FrameList();
    for (std::size_t i = 0; unit && i < frames.size(); ++i) {
        if (frames[i].ServerFrame.get() == unit) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Entries without a unit are left out, so a place in this vector is not a frame index.
std::vector<TframeServer*> TServerCommands::Units() const
{
    std::vector<TframeServer*> units;
    for (const TFrameList& entry : fController.FrameList()) {
        if (entry.ServerFrame) {
            units.push_back(entry.ServerFrame.get());
        }
    }
    return units;
}

// Goes from the unit to its frame entry and on to the server's settings; a break in that chain
// counts as no automatic start.
bool TServerCommands::AutomaticStart(const TframeServer* unit) const
{
    const int frameIndex = FrameIndexOf(unit);
    const auto& servers = fController.Config().Configuration.DedicatedServers;
    const int serverIndex =
        frameIndex < 0 ? -1 : fController.FrameList()[static_cast<std::size_t>(frameIndex)].ServerIndex;
    return serverIndex >= 0 && serverIndex < static_cast<int>(servers.size()) &&
           servers[static_cast<std::size_t>(serverIndex)].AutomaticStart;
}

// Which servers an all-servers entry goes to, by their status when their turn comes.
bool TServerCommands::AllServersTakes(TServerAction action, int status)
{
    switch (action) {
    case TServerAction::Start:
        return status < 2;
    case TServerAction::Stop:
        return status > 1;
    case TServerAction::BeginStartProcedure:
        // Even servers without a task are taken, because BeginStartSteps() starts them first.
        return true;
    case TServerAction::Execute:
        return status == 0;
    case TServerAction::Close:
    case TServerAction::Show:
    case TServerAction::Hide:
        return status > 0;
    }
    return false;
}

// Works through the servers one after another: the next is not touched until the last one's
// operation has ended. A failure or a server that does not qualify makes the result false but does
// not stop the rest; an empty list gives true. The vector is passed by value because the coroutine
// needs its own copy across the waits.
TAsyncTask<bool> TServerCommands::RunOnAllUnits(std::vector<TframeServer*> units, TServerAction action,
                                                bool ask)
{
    bool all = true;
    for (TframeServer* unit : units) {
        const bool done = co_await RunOnUnit(unit, action, Scope::AllServers, ask);
        all = done && all;
    }
    co_return all;
}

TAsyncTask<bool> TServerCommands::RunOnUnit(TframeServer* unit, TServerAction action, Scope scope, bool ask)
{
    const bool free = co_await WaitUntilFree(unit);
    if (!free) {
        co_return false;
    }
    // Read only after the wait, since the operation that just ended may have changed it.
    const int status = unit->GetStatus();
    if (scope == Scope::AllServers && !AllServersTakes(action, status)) {
        co_return false;
    }
    co_return co_await Perform(unit, action, scope, ask, status);
}

// Called when the unit is free: what starts an operation starts it at once.
TAsyncTask<bool> TServerCommands::Perform(TframeServer* unit, TServerAction action, Scope scope, bool ask,
                                          int status)
{
    switch (action) {
    case TServerAction::Start:
        return StartSteps(unit);
    case TServerAction::Stop:
        return StopSteps(unit);
    case TServerAction::BeginStartProcedure:
        // From the menus a server below status 2 is started first; the toolbar takes only status
        // 2.
        if (scope != Scope::Toolbar) {
            return BeginStartSteps(unit);
        }
        // With a task loaded, starting the flight only sends the start command.
        return status == 2 ? StartOperation(unit, unit->Lifecycle().StartFlight()) : Finished(false);
    case TServerAction::Execute:
        return status == 0 ? StartOperation(unit, unit->Lifecycle().ExecuteDedicatedServer(false))
                           : Finished(false);
    case TServerAction::Close:
        // The toolbar never asks here, whatever the ask argument says.
        return CloseSteps(unit, scope != Scope::Toolbar && ask);
    case TServerAction::Show:
    case TServerAction::Hide:
        // Showing or hiding starts no operation, so there is nothing to wait for and the result is
        // known at once.
        if (status > 0) {
            ToggleWindow(*unit, action == TServerAction::Show);
        }
        Refresh();
        return Finished(status > 0);
    }
    return Finished(false);
}

// Wraps a known result in a task, so that Perform() can return one from every branch without being
// a coroutine itself.
TAsyncTask<bool> TServerCommands::Finished(bool result)
{
    co_return result;
}

// The operation is handed to the unit during this call, not when the returned task is awaited. The
// operation's own result is not passed on: true means that the unit was still there when it became
// free.
TAsyncTask<bool> TServerCommands::StartOperation(TframeServer* unit, TAsyncTask<bool> operation)
{
    unit->RunOperation(std::move(operation));
    return WaitUntilFree(unit);
}

TAsyncTask<bool> TServerCommands::AskUsers(TframeServer* unit)
{
    if (FrameIndexOf(unit) < 0) {
        co_return false;
    }
    // Below status 2 or without users there is nobody to disturb, so the answer is yes without a
    // question.
    if (unit->GetStatus() < 2 || unit->UserCount() == 0) {
        co_return true;
    }
    // The server index may lie outside the settings; the question then carries an empty name.
    const int server = unit->ServerIndex();
    const auto& servers = unit->Config().DedicatedServers;
    const QString name =
        server >= 0 && server < static_cast<int>(servers.size()) ? servers[static_cast<std::size_t>(server)].DisplayName
                                                                  : QString();
    const bool proceed = co_await AskUser(fQuestions, TUserQuestion::ProceedWithConnectedUsers(name));
    // The unit may have been removed while the question was open; a yes then no longer counts.
    co_return proceed&& FrameIndexOf(unit) >= 0;
}

TAsyncTask<bool> TServerCommands::UsersAllow(TframeServer* unit)
{
    const bool proceed = co_await AskUsers(unit);
    if (!proceed) {
        co_return false;
    }
    // The question may have been open while another operation began on the unit.
    co_return co_await WaitUntilFree(unit);
}

TAsyncTask<bool> TServerCommands::StartSteps(TframeServer* unit)
{
    // Looks the index up at this moment, because servers added or removed during a wait may have
    // shifted it. The start goes through the controller rather than straight to the unit's
    // lifecycle.
    fController.StartServer(FrameIndexOf(unit));
    return WaitUntilFree(unit);
}

TAsyncTask<bool> TServerCommands::StopSteps(TframeServer* unit)
{
    const bool allowed = co_await UsersAllow(unit);
    if (!allowed) {
        co_return false;
    }
    co_return co_await StartOperation(unit, unit->Lifecycle().StopFlightDedicatedServer());
}

TAsyncTask<bool> TServerCommands::BeginStartSteps(TframeServer* unit)
{
    // Tasks already loaded, from status 2 on, skip the start.
    if (unit->GetStatus() < 2) {
        const bool started = co_await StartSteps(unit);
        if (!started) {
            co_return false;
        }
    }
    // With the automatic start on, the unit's own cycle begins the start procedure when it is due.
    if (AutomaticStart(unit)) {
        co_return true;
    }
    co_return co_await StartOperation(unit, unit->Lifecycle().StartFlight());
}

// askFirst: the operator confirms a close with pilots here, so the close itself does not ask again.
TAsyncTask<bool> TServerCommands::CloseSteps(TframeServer* unit, bool askFirst)
{
    if (askFirst) {
        const bool allowed = co_await UsersAllow(unit);
        if (!allowed) {
            co_return false;
        }
    }
    // The argument is the opposite of askFirst: false after a question here, true when none was
    // put.
    co_return co_await StartOperation(unit, unit->Lifecycle().CloseDedicatedServer(!askFirst));
}

TAsyncTask<bool> TServerCommands::WaitUntilFree(TframeServer* unit)
{
    // The order matters: the lookup must succeed before the pointer is read, and it is repeated
    // after every sleep because the unit can be freed during one.
    while (FrameIndexOf(unit) >= 0 && unit->OperationRunning()) {
        co_await fWaits.Sleep(kLookMs);
    }
    Refresh();
    // Looked up once more, since Refresh() calls into the view. Callers must not touch the unit
    // after false.
    co_return FrameIndexOf(unit) >= 0;
}

// show is the wanted state, not the present one: the toolbar passes whether the window is hidden,
// so a hidden window is shown.
void TServerCommands::ToggleWindow(TframeServer& unit, bool show)
{
    if (show) {
        unit.Lifecycle().ShowServer(true);
    } else {
        unit.Lifecycle().HideServer(true);
    }
}
