/*
 * Plays a dedicated server against a clock, moving from Idle through Loading, Joining and
 * RaceStarting to Racing, then to the next flight plan or back to Idle. tick() moves fNow towards
 * the clock in small steps, and step() runs the due reactions, changes the phase and plays the
 * scenario. Window callbacks do not act directly but queue their work with later(). The fLoadTick,
 * fFlightTick and fRaceTick marks are the zero points from which game time is counted. The port
 * stays claimed from the first loading until the task is stopped or the object goes.
 */
#include "simulator/server/ServerLogic.h"

#include "simulator/server/IniFile.h"
#include "simulator/server/RaceResultWriter.h"

#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace simulator {

namespace {

constexpr double kGliderSpeedKmh = 100;
// Stands for no join limit in fJoinEndsAt. It is only assigned and never calculated, so comparing
// it exactly works, and real limits are never negative.
constexpr double kNoLimit = -1;
constexpr long long kInfiniteJoinMinutes = 999999;

std::string clockText(double seconds)
{
    // Wraps at midnight: a task that starts at 23:30 shows 00:30:00 an hour later.
    const long total = static_cast<long>(seconds) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// Hours, minutes and seconds, as the server writes its countdowns.
std::string countdownText(double seconds)
{
    // Rounded up so that zero appears only when the time is really over: 0.2 seconds left still
    // show 0:00:01. A time already past shows 0:00:00.
    const long total = std::max(0L, static_cast<long>(std::ceil(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// runEvents() stops at the first event that is not due yet, so the list must be in order of time.
// The stable sort keeps events of the same second in the order of the file, such as a connect
// before its join.
std::vector<ScenarioEvent> eventsAnchoredAt(const Scenario& scenario, ScenarioEvent::Anchor anchor)
{
    std::vector<ScenarioEvent> events;
    std::copy_if(scenario.events().begin(), scenario.events().end(), std::back_inserter(events),
                 [anchor](const ScenarioEvent& event) { return event.anchor == anchor; });
    std::stable_sort(events.begin(), events.end(),
                     [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.seconds < b.seconds; });
    return events;
}

} // namespace

ServerLogic::ServerLogic(WindowModel& model, platform::Clock& clock, PortClaims& ports, ServerSetup setup,
                         bool startMinimized)
    : fModel(model), fClock(clock), fPorts(ports), fSetup(std::move(setup)), fStartMinimized(startMinimized),
      fStartTick(clock.tickCount()), fNow(fStartTick)
{
    // Both lists must be filled before step() is called below. With no startup delay that call
    // already creates the window.
    fLoadEvents = eventsAnchoredAt(fSetup.scenario, ScenarioEvent::Anchor::Load);
    fFlightEvents = eventsAnchoredAt(fSetup.scenario, ScenarioEvent::Anchor::Flight);
    step();
}

ServerLogic::~ServerLogic()
{
    // Covers an object destroyed while a task is loading or running; stopTask() has released the
    // port otherwise.
    if (fPortClaimed) {
        fPorts.release(fSetup.host.port);
    }
}

// Queues an action for the moment the reaction time has passed, counted from fNow and not from the
// clock, so that it keeps its place during a catch-up. A negative reaction time counts as zero.
void ServerLogic::later(std::function<void()> action)
{
    const std::uint32_t due = fNow + static_cast<std::uint32_t>(std::max(0, fSetup.options.reactionMs));
    fReactions.push_back(Reaction{due, std::move(action)});
}

void ServerLogic::runDueReactions()
{
    // A reaction may queue the next one; with no reaction time it runs in this same tick.
    for (std::size_t index = 0; index < fReactions.size() && !fClosed;) {
        // The signed difference also works when the 32-bit tick counter wraps: with fNow at 5 and
        // a due tick 10 before it, on the far side of the wrap, the result is 10 and the reaction
        // is due.
        if (static_cast<std::int32_t>(fNow - fReactions[index].dueTick) < 0) {
            ++index;
            continue;
        }
        // The action is moved out and erased before it runs, because it may call later() and so
        // make the vector move its elements.
        const std::function<void()> action = std::move(fReactions[index].action);
        fReactions.erase(fReactions.begin() + static_cast<std::ptrdiff_t>(index));
        action();
        // The action may have changed the queue, so the search starts over.
        index = 0;
    }
}

// The main window comes first; its controls, and then its flight plans and status line, follow.
void ServerLogic::createWindow()
{
    ServerWindow::Callbacks callbacks;
    // The callbacks only queue the work, so it happens in runDueReactions() after the reaction
    // time and not inside the call from the window.
    callbacks.onCommand = [this](const std::u16string& text) { later([this, text] { onCommand(text); }); };
    callbacks.onStartStopButton = [this] { later([this] { onStartStopButton(); }); };
    callbacks.onClose = [this] { later([this] { onClose(); }); };
    const std::string title = fSetup.texts.windowTitle + " " + fSetup.options.version;
    ServerWindow::Shape shape;
    shape.minimized = fStartMinimized;
    shape.withOwner = fSetup.options.ownerWindow;
    shape.complete = !fSetup.options.incompleteWindow;
    fWindow = std::make_unique<ServerWindow>(fModel, platform::fromUtf8(title), shape, callbacks);
    fWindow->setOutputLimit(fSetup.options.outputLines);
    // Two reactions in a row: with a reaction time of 50 ms the controls come 50 ms after the
    // window and the contents 50 ms after the controls.
    later([this] {
        fWindow->addControls();
        later([this] { showWindowContents(); });
    });
}

void ServerLogic::showWindowContents()
{
    // Must be set first, because the show methods return without doing anything until it is.
    fContentsShown = true;
    showFlightPlans();
    showStatus();
    debug("Debug output is on (ServerDebug.dat).");
    debug("Host file read, port " + std::to_string(fSetup.host.port) + ", join time limit " +
          std::to_string(fSetup.host.joinTimeLimit) + " minutes.");
    debug("Flight plan list read with " + std::to_string(fSetup.flightPlans.size()) + " flight plans.");
}

// Debug lines hold no colon, so that a supervisor never takes them for chat.
void ServerLogic::debug(const std::string& line)
{
    if (fSetup.debug) {
        output("[Debug] " + line);
    }
}

void ServerLogic::tick()
{
    // Catch up in small steps, so that after a long jump of a virtual clock everything still happens
    // in its order: reactions, loading, countdowns and the scenario's events.
    constexpr std::uint32_t kStepMs = 10;
    // The clock is read once, so the loop has a fixed goal even if the clock goes on meanwhile.
    const std::uint32_t target = fClock.tickCount();
    while (!fClosed && static_cast<std::int32_t>(target - fNow) > 0) {
        // A lag of 25 ms is made up in steps of 10, 10 and 5 ms.
        fNow += std::min(target - fNow, kStepMs);
        step();
    }
    // The status is refreshed once after catching up, not after each step.
    showStatus();
}

// Does all that is due at fNow. The phase checks are separate and follow the order of the phases,
// so one step can pass several: with a join limit of 0, loading ends and the flight starts in the
// same step.
void ServerLogic::step()
{
    if (fClosed) {
        return;
    }
    if (!fWindow) {
        // Until the startup delay is over there is no window, and nothing below may run because it
        // writes to the window.
        if (fNow - fStartTick < static_cast<std::uint32_t>(fSetup.options.startupDelayMs)) {
            return;
        }
        createWindow();
    }
    runDueReactions();
    // A reaction may have closed the server, and then no phase may change any more.
    if (fClosed) {
        return;
    }
    if (fPhase == Phase::Loading && fNow - fPhaseTick >= static_cast<std::uint32_t>(fSetup.options.loadDelayMs)) {
        finishLoading();
    }
    if (fPhase == Phase::Joining && fJoinEndsAt != kNoLimit && gameSecondsSince(fLoadTick) >= fJoinEndsAt) {
        beginRaceStart();
    }
    if (fPhase == Phase::RaceStarting && gameSecondsSince(fPhaseTick) >= raceStartCountdownMinutes() * 60) {
        beginRace();
    }
    // Events come after the phase changes of the step: with a join limit of one minute, a join at
    // second 60 finds joining closed and is ignored. They come before the end of the race, so that
    // a finish at the last moment still gets into the result.
    runScenario();
    if (fPhase == Phase::Racing && raceTimeIsOver()) {
        endRace();
    }
}

// A positive delay in the flight plan takes precedence over the option.
double ServerLogic::raceStartCountdownMinutes() const
{
    const FlightPlan* plan = currentPlan();
    return plan != nullptr && plan->raceStartDelayMinutes > 0 ? plan->raceStartDelayMinutes
                                                              : fSetup.options.raceStartCountdownMinutes;
}

double ServerLogic::gameSecondsSince(std::uint32_t tick) const
{
    // The ticks are subtracted unsigned, which stays right when the counter wraps. With a time
    // scale of 60, 500 ms are 30 game seconds.
    return static_cast<double>(fNow - tick) / 1000.0 * fSetup.options.timeScale;
}

// Null when the list has no plan at the current position, as with an empty list. beginLoading()
// refuses to go on in that case.
const FlightPlan* ServerLogic::currentPlan() const
{
    return fCurrentPlan < fSetup.flightPlans.size() ? &fSetup.flightPlans[fCurrentPlan] : nullptr;
}

void ServerLogic::output(const std::string& line)
{
    // Lines written before the window exists are dropped.
    if (fWindow) {
        fWindow->appendOutput(platform::fromUtf8(line));
    }
}

// --- input ---

void ServerLogic::onCommand(const std::u16string& text)
{
    const std::string command = trimmed(platform::toUtf8(text));
    if (command.empty()) {
        return;
    }
    // A text without a leading dot is chat from the server. With one, ".StopJoin 5" is split into
    // the command ".stopjoin" and the argument "5".
    if (command.front() != '.') {
        output("Server: " + command);
        return;
    }
    const std::size_t blank = command.find(' ');
    const std::string word = lowerAscii(command.substr(0, blank));
    const std::string argument = blank == std::string::npos ? std::string() : trimmed(command.substr(blank));
    onAdminCommand(word, argument);
}

void ServerLogic::onAdminCommand(const std::string& command, const std::string& argument)
{
    const bool taskRunning = fPhase != Phase::Idle && fPhase != Phase::Loading;
    if (command == ".start") {
        // Only an open joining phase can be cut short; while idle or loading there is no task, and
        // later the start is already under way.
        if (fPhase == Phase::Joining) {
            beginRaceStart();
        } else {
            output(taskRunning ? "The start procedure is already running." : "No task is loaded.");
        }
    } else if (command == ".stopjoin") {
        changeJoinTime(argument);
    } else if (command == ".kick" || command == ".ban") {
        kickOrBan(argument, command == ".ban");
    } else if (command == ".listids") {
        // Goes through all entries of the task, so pilots who have disconnected are listed as
        // well, unlike in showPilots().
        for (const Pilot& pilot : fPilots) {
            output(pilot.name + " ID " + pilot.id + " CN " + pilot.competitionNumber);
        }
    } else {
        output("Unknown command " + command + ".");
    }
}

void ServerLogic::changeJoinTime(const std::string& argument)
{
    if (fPhase != Phase::Joining) {
        output("Joining is closed.");
        return;
    }
    if (lowerAscii(argument) == "inf") {
        fJoinEndsAt = kNoLimit;
        output("Join time limit turned off.");
        return;
    }
    const std::optional<long long> minutes = parseInteger(argument);
    if (!minutes || *minutes < 0) {
        output("Syntax: .stopjoin TimeInMinutes or .stopjoin inf");
        return;
    }
    // Beyond some two thousand years the countdown would not fit its clock; it never ends before anyway.
    constexpr long long kLongestJoinMinutes = 1'000'000'000;
    // The minutes count from now, not from loading: ".stopjoin 5" given 120 game seconds after
    // loading sets the end to 420. With 0 the end is reached at once, and the check in step()
    // starts the flight.
    fJoinEndsAt = gameSecondsSince(fLoadTick) + static_cast<double>(std::min(*minutes, kLongestJoinMinutes)) * 60;
    output("Join time limit changed to " + std::to_string(*minutes) + " minutes.");
}

void ServerLogic::kickOrBan(const std::string& id, bool ban)
{
    // Matches the ID or the competition number of a connected pilot. An empty argument matches
    // nobody, or it would hit pilots with an empty field.
    const auto named = [&id](const Pilot& pilot) {
        return pilot.connected && !id.empty() && (pilot.id == id || pilot.competitionNumber == id);
    };
    const auto found = std::find_if(fPilots.begin(), fPilots.end(), named);
    // When the text fits more than one pilot nobody is removed.
    if (found == fPilots.end() || std::count_if(fPilots.begin(), fPilots.end(), named) > 1) {
        output("Player does not exist or is not unique.");
        return;
    }
    if (ban) {
        // The ID is kept even when the pilot was named by competition number, because apply()
        // compares IDs when somebody connects.
        fBannedIds.push_back(found->id);
    }
    output(found->name + (ban ? " was banned." : " was kicked."));
    // The entry is only marked, so the pilot leaves the shown list but still counts for the race
    // result. Later events for the name find no connected pilot and do nothing.
    found->connected = false;
    output(found->name + " disconnected.");
    showPilots();
}

void ServerLogic::onStartStopButton()
{
    // A press while loading has no effect, as neither branch applies then.
    if (fPhase == Phase::Idle) {
        beginLoading();
    } else if (fPhase != Phase::Loading && !fStopWithoutConfirm) {
        fWindow->askConfirm(u"Do you really want to stop the server?", [this] { stopTask(); });
    }
}

void ServerLogic::onClose()
{
    if (fRefuseClose) {
        return;
    }
    // Without a task the server closes at once; in any other phase, loading included, the user has
    // to confirm first.
    if (fPhase == Phase::Idle) {
        fClosed = true;
        return;
    }
    fWindow->askConfirm(u"Do you really want to close the server?", [this] {
        stopTask();
        // With fStayOpenAfterConfirm set, the task is stopped but the server stays open. Once
        // fClosed is true, step() does nothing any more.
        fClosed = !fStayOpenAfterConfirm;
    });
}

// --- task life ---

void ServerLogic::beginLoading()
{
    if (currentPlan() == nullptr) {
        output("There is no flight plan to load.");
        return;
    }
    const int port = fSetup.host.port;
    // After a restart with the next flight plan the port is still held, so it is not claimed a
    // second time. A port listed in badPorts fails without a claim being tried, and after a
    // failure the phase stays Idle.
    if (!fPortClaimed && (fSetup.options.badPorts.contains(port) || !fPorts.claim(port))) {
        debug("Could not open UDP port " + std::to_string(port) + ", it is taken or blocked.");
        output("Dedicated server could not be started.");
        return;
    }
    fPortClaimed = true;
    debug("Listening on UDP port " + std::to_string(port) + ".");
    fPhase = Phase::Loading;
    fPhaseTick = fNow;
}

void ServerLogic::finishLoading()
{
    fPhase = Phase::Joining;
    // Load events, the join limit and the shown game time all count from this tick.
    fPhaseTick = fLoadTick = fNow;
    fPilots.clear();
    // Both lists start over, so the scenario is played anew for each flight plan.
    fLoadEventsDone = fFlightEventsDone = 0;
    const long long limit = fSetup.host.joinTimeLimit;
    // A limit of 10 minutes gives 600 game seconds. Zero or less ends joining at once, and 999999
    // or more means no limit.
    fJoinEndsAt = limit >= kInfiniteJoinMinutes ? kNoLimit : static_cast<double>(std::max(0LL, limit)) * 60;
    output("Dedicated server started");
    if (!fSetup.host.adminPassword.empty()) {
        output("Admin password set to " + fSetup.host.adminPassword);
    }
    fWindow->setButtonText(u"Stop");
    showFlightPlans();
    showPilots();
}

// The pilots are sent into the air and the race-start countdown runs.
void ServerLogic::beginRaceStart()
{
    fPhase = Phase::RaceStarting;
    // The "flight" events and the countdown to the race both count from here. The joining phase
    // ends with this, whether by its limit or by ".start".
    fPhaseTick = fFlightTick = fNow;
    output("Flight started.");
}

void ServerLogic::beginRace()
{
    fPhase = Phase::Racing;
    // Finish times, the length of the race and the distance flown count from this tick, not from
    // the start of the flight.
    fPhaseTick = fRaceTick = fNow;
    output("Race started!");
}

double ServerLogic::raceDurationSeconds() const
{
    // A positive option decides alone. Otherwise the race lasts three times the flight at 100
    // km/h, and an hour at least: 300 km give 9 hours, while 20 km would give 36 minutes and are
    // raised to 60.
    if (fSetup.options.raceMinutes > 0) {
        return fSetup.options.raceMinutes * 60;
    }
    const FlightPlan* plan = currentPlan();
    const double hours = plan != nullptr ? plan->distanceKm / kGliderSpeedKmh : 0;
    // Slow enough for every pilot of a scenario to get round.
    return std::max(3600.0, hours * 3600 * 3);
}

// Landed pilots do not end the race: the server goes on until its task time is over.
bool ServerLogic::raceTimeIsOver() const
{
    return gameSecondsSince(fRaceTick) >= raceDurationSeconds();
}

void ServerLogic::endRace()
{
    std::vector<Pilot> racers;
    // Pilots who connected but never joined are left out; those who joined and then disconnected
    // are kept.
    std::copy_if(fPilots.begin(), fPilots.end(), std::back_inserter(racers), [](const Pilot& p) { return p.joined; });
    const FlightPlan* plan = currentPlan();
    // The result must be written before restartOrStop(), which clears the pilots and may move on
    // to the next plan.
    writeRaceResult(fSetup.folder, fClock.utcMilliseconds(), plan != nullptr ? plan->distanceKm : 0, racers);
    restartOrStop();
}

void ServerLogic::restartOrStop()
{
    // The port is not released between two plans. After the last plan fCurrentPlan stays where it
    // is, so the next start loads that plan again.
    if (fCurrentPlan + 1 < fSetup.flightPlans.size()) {
        output("Dedicated server restarting.");
        ++fCurrentPlan;
        // Set before the lists are shown, so that no flight plan carries the mark while the next
        // one loads.
        fPhase = Phase::Idle;
        fPilots.clear();
        showPilots();
        showFlightPlans();
        beginLoading();
        return;
    }
    stopTask();
}

// Also runs when the closing is confirmed during loading. The phase changes first, because the
// show methods below derive their contents from it.
void ServerLogic::stopTask()
{
    fPhase = Phase::Idle;
    fPilots.clear();
    if (fPortClaimed) {
        fPorts.release(fSetup.host.port);
        fPortClaimed = false;
    }
    output("Dedicated server stopped");
    fWindow->setButtonText(u"Start");
    showFlightPlans();
    showPilots();
    showStatus();
}

// --- scenario ---

void ServerLogic::runScenario()
{
    // Load events go on through the countdown and the race. When both lists have events due in the
    // same step, those of the load list come first.
    if (fPhase == Phase::Joining || fPhase == Phase::RaceStarting || fPhase == Phase::Racing) {
        runEvents(fLoadEvents, fLoadEventsDone, gameSecondsSince(fLoadTick));
    }
    if (fPhase == Phase::RaceStarting || fPhase == Phase::Racing) {
        runEvents(fFlightEvents, fFlightEventsDone, gameSecondsSince(fFlightTick));
    }
}

void ServerLogic::runEvents(const std::vector<ScenarioEvent>& events, std::size_t& done, double elapsed)
{
    // A race ended by the scenario ends its events too.
    while (done < events.size() && events[done].seconds <= elapsed && fPhase != Phase::Idle &&
           fPhase != Phase::Loading) {
        // The counter moves on before the event is applied, so no event is played twice. After a
        // long step all events due by then are played in a row.
        apply(events[done++]);
    }
}

// The pointer leads into fPilots and is good only until an entry is added or the list is cleared.
// Disconnected entries are passed over, so a pilot who comes back gets a new one.
Pilot* ServerLogic::connectedPilot(const std::string& name)
{
    const auto found =
        std::find_if(fPilots.begin(), fPilots.end(), [&name](const Pilot& p) { return p.connected && p.name == name; });
    return found != fPilots.end() ? &*found : nullptr;
}

namespace {

// What the server writes after the pilot's name for the events that change nothing it keeps.
std::optional<std::string> plainEventText(ScenarioEvent::Kind kind, const std::string& argument)
{
    using Kind = ScenarioEvent::Kind;
    switch (kind) {
    case Kind::Release:
        return " released";
    case Kind::EnterCloud:
        return " entered cloud.";
    case Kind::LeaveCloud:
        return " left cloud.";
    case Kind::Flutter:
        return " tested flutter.";
    case Kind::EnterPenalty:
        return " entered penalty zone.";
    case Kind::LeavePenalty:
        return " left penalty zone.";
    case Kind::Lift:
        return " found an outstanding lift.";
    case Kind::BreakRope:
        return " broke the tow rope.";
    case Kind::TowTrouble:
        return " has trouble following the towplane.";
    case Kind::WinchTrouble:
        return " has trouble with winch launching.";
    case Kind::Repair:
        return " repaired his plane on the fly.";
    case Kind::WrongWindow:
        return " got penalty for wrong turnpoint window entrance.";
    case Kind::TouchWindow:
        return " got penalty for touching turnpoint window.";
    case Kind::EatTail:
        return " has eaten " + (argument.empty() ? std::string("somebody") : argument) + "'s tail knuckles.";
    case Kind::GForces:
        return " likes G-forces.";
    case Kind::RipWing:
        return " ripped his wing off.";
    case Kind::Collide:
        return " collided with " + (argument.empty() ? std::string("trees") : argument) + ".";
    case Kind::Chat:
        // The colon follows the name directly, so a chat line reads "Tom Smith: hello".
        return ": " + argument;
    default:
        // Leaves the event to apply(), which has to change the pilot's state for it.
        return std::nullopt;
    }
}

} // namespace

// Server events are handled first because they name no pilot, and connecting comes next because
// its pilot need not exist yet. For the rest, an event whose pilot is not connected is ignored.
void ServerLogic::apply(const ScenarioEvent& event)
{
    using Kind = ScenarioEvent::Kind;
    if (event.kind == Kind::Aerotow) {
        output("Aerotow launching procedure started.");
        return;
    }
    if (event.kind == Kind::EndRace) {
        // In any other phase the event is used up without effect.
        if (fPhase == Phase::Racing) {
            endRace();
        }
        return;
    }
    Pilot* pilot = connectedPilot(event.pilot);
    if (event.kind == Kind::Connect) {
        const std::size_t blank = event.argument.find(' ');
        const std::string id = event.argument.substr(0, blank);
        // A second connect under a name already connected is ignored, and so is a banned ID.
        if (pilot != nullptr || std::find(fBannedIds.begin(), fBannedIds.end(), id) != fBannedIds.end()) {
            return;
        }
        Pilot added;
        added.name = event.pilot;
        added.id = id;
        // The argument "1234 XY" gives the ID 1234 and the number XY. With the ID alone the first
        // two characters of the name are used, "To" for Tom Smith.
        added.competitionNumber = blank == std::string::npos ? event.pilot.substr(0, 2) : trimmed(event.argument.substr(blank));
        fPilots.push_back(added);
        output(event.pilot + "(" + id + ") connected.");
        showPilots();
        return;
    }
    if (pilot == nullptr) {
        return;
    }
    const std::string& name = pilot->name;
    if (const std::optional<std::string> text = plainEventText(event.kind, event.argument)) {
        output(name + *text);
        return;
    }
    switch (event.kind) {
    case Kind::Join:
        // Joining counts only while it is open, and only once; whoever comes later is not in the
        // race result.
        if (fPhase == Phase::Joining && !pilot->joined) {
            pilot->joined = true;
            output(name + " entered the game.");
        }
        break;
    case Kind::StartTask:
        pilot->startedTask = true;
        output(name + " started task.");
        break;
    case Kind::RestartTask:
        pilot->startedTask = true;
        pilot->turnpointsTurned = 0;
        output(name + " restarted task.");
        break;
    case Kind::Restart:
        pilot->landed = pilot->crashed = false;
        // A pilot who has finished keeps the finish and the turnpoints when he restarts; others
        // begin the task anew.
        if (!pilot->finished) {
            pilot->startedTask = false;
            pilot->turnpointsTurned = 0;
        }
        output(name + " restarted.");
        break;
    case Kind::Turn: {
        const FlightPlan* plan = currentPlan();
        // The first two entries of the plan are passed over: in a plan listing Home, Start and
        // North Hill, the first turn is at index 2, North Hill. Past the end of the list the index
        // itself is named, as in "turnpoint 5".
        const std::size_t next = static_cast<std::size_t>(pilot->turnpointsTurned) + 2;
        std::string turnpoint = event.argument;
        if (turnpoint.empty()) {
            turnpoint = plan != nullptr && next < plan->turnpoints.size() ? plan->turnpoints[next]
                                                                           : "turnpoint " + std::to_string(next);
        }
        ++pilot->turnpointsTurned;
        output(name + " turned " + turnpoint + ".");
        break;
    }
    case Kind::Finish:
        pilot->finished = true;
        // This is the time that ranks the finishers in the race result.
        pilot->finishSeconds = gameSecondsSince(fRaceTick);
        output(name + " completed task.");
        break;
    case Kind::Land:
        pilot->landed = true;
        output(name + " landed.");
        break;
    case Kind::Crash:
        pilot->crashed = true;
        output(name + " crashed.");
        break;
    case Kind::Disconnect:
        // The entry stays in the list, so that endRace() still finds a pilot who left early.
        pilot->connected = false;
        output(name + " disconnected.");
        showPilots();
        break;
    default:
        break;
    }
}

// --- showing ---

// The "*" marks the loaded flight plan; before a task is loaded no entry has it.
void ServerLogic::showFlightPlans()
{
    if (!fContentsShown) {
        return;
    }
    const bool loaded = fPhase != Phase::Idle && fPhase != Phase::Loading;
    std::vector<std::u16string> lines;
    for (std::size_t index = 0; index < fSetup.flightPlans.size(); ++index) {
        const std::string name = fSetup.flightPlans[index].fileName();
        lines.push_back(platform::fromUtf8(loaded && index == fCurrentPlan ? "* " + name : name));
    }
    fWindow->setFlightPlans(std::move(lines));
}

void ServerLogic::showPilots()
{
    if (!fContentsShown) {
        return;
    }
    std::vector<std::u16string> lines;
    for (const Pilot& pilot : fPilots) {
        if (pilot.connected) {
            lines.push_back(platform::fromUtf8(pilot.name + " (" + pilot.id + ")"));
        }
    }
    fWindow->setPilots(std::move(lines));
}

void ServerLogic::showStatus()
{
    if (!fContentsShown) {
        return;
    }
    std::vector<std::u16string> lines;
    for (const std::string& line : statusLines()) {
        lines.push_back(platform::fromUtf8(line));
    }
    // Injected lines follow the server's own and appear again at every refresh until they are
    // cleared.
    lines.insert(lines.end(), fInjectedStatus.begin(), fInjectedStatus.end());
    fWindow->setStatusLines(std::move(lines));
}

std::vector<std::string> ServerLogic::statusLines() const
{
    const LanguageTexts& texts = fSetup.texts;
    if (fPhase == Phase::Idle || fPhase == Phase::Loading) {
        return {texts.serverNotRunning};
    }
    // The plan is used below without a check for null: a phase beyond Loading is reached only
    // through beginLoading(), which needs a plan.
    const FlightPlan* plan = currentPlan();
    const double sinceLoad = gameSecondsSince(fLoadTick);
    // The clock starts at the plan's start time when loading ends: with a start at 12 it shows
    // 13:00:00 one game hour later.
    std::vector<std::string> lines{LanguageTexts::format(texts.time, clockText(plan->startTimeHours * 3600 + sinceLoad))};
    if (fPhase == Phase::Joining) {
        lines.push_back(LanguageTexts::format(texts.status, texts.joiningEnabled));
        lines.push_back(LanguageTexts::format(
            texts.stopJoinIn, fJoinEndsAt == kNoLimit ? std::string("inf") : countdownText(fJoinEndsAt - sinceLoad)));
    } else if (fPhase == Phase::RaceStarting) {
        lines.push_back(LanguageTexts::format(texts.status, texts.waitingForRaceStart));
        lines.push_back(LanguageTexts::format(
            texts.raceStartsIn, countdownText(raceStartCountdownMinutes() * 60 - gameSecondsSince(fPhaseTick))));
    } else {
        lines.push_back(LanguageTexts::format(texts.status, texts.raceInProgress));
        // Among pilots with equally many turnpoints the first in the list leads. No leader is
        // shown while that pilot has not started the task.
        const auto leader = std::max_element(fPilots.begin(), fPilots.end(), [](const Pilot& a, const Pilot& b) {
            return a.turnpointsTurned < b.turnpointsTurned;
        });
        if (leader != fPilots.end() && leader->startedTask) {
            lines.push_back(LanguageTexts::format(texts.leader, leader->name));
        }
        // The distance comes from the race time alone, not from the pilots: half an hour at 100
        // km/h shows 50.0 km. It stops at the task distance if the plan has one.
        const double flown = gameSecondsSince(fRaceTick) / 3600 * kGliderSpeedKmh;
        lines.push_back(LanguageTexts::format(texts.distanceFlown, plan->distanceKm > 0 ? std::min(flown, plan->distanceKm) : flown));
    }
    return lines;
}

// --- control channel ---

void ServerLogic::injectOutput(const std::u16string& line)
{
    if (fWindow) {
        fWindow->appendOutput(line);
    }
}

void ServerLogic::injectStatus(const std::u16string& line)
{
    // An empty line removes all injected lines; any other is added to those already there.
    if (line.empty()) {
        fInjectedStatus.clear();
    } else {
        fInjectedStatus.push_back(line);
    }
    showStatus();
}

} // namespace simulator
