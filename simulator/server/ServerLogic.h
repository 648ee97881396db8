#pragma once

#include "simulator/server/Pilot.h"
#include "simulator/server/PortClaims.h"
#include "simulator/server/ServerSetup.h"
#include "simulator/server/ServerWindow.h"

#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simulator {

// What the server program does, driven by its window, its clock and its scenario: loading flight
// plans, the join and race-start countdowns, the race, the pilots' events, the admin commands, the
// "Confirm" box and the result file. Like the real program it takes its time: the window fills in
// stage by stage, clicks, commands and close requests are answered a reaction time later, a task
// loads over a while. Time only moves through tick(), so an in-process host with a virtual clock
// runs a whole race instantly.
class ServerLogic
{
public:
    enum class Phase { Idle, Loading, Joining, RaceStarting, Racing };

    ServerLogic(WindowModel& model, platform::Clock& clock, PortClaims& ports, ServerSetup setup,
                bool startMinimized);
    ~ServerLogic();
    ServerLogic(const ServerLogic&) = delete;
    ServerLogic& operator=(const ServerLogic&) = delete;

    // Advances the countdowns, the scenario and the race to the clock's current time.
    void tick();
    // The program has closed its window and wants to end.
    bool closed() const { return fClosed; }
    Phase phase() const { return fPhase; }
    // Nothing before the window appears (see the startup delay).
    const ServerWindow* window() const { return fWindow.get(); }
    // The values of its files and options that could not be used as given.
    const std::vector<std::string>& setupProblems() const { return fSetup.problems; }

    // --- the control channel of tests ---
    void injectOutput(const std::u16string& line);
    // Adds a status line below the server's own; an empty text removes the added ones.
    void injectStatus(const std::u16string& line);
    void setRefuseClose(bool refuse) { fRefuseClose = refuse; }
    // Accepting the "Confirm" box of the close command stops the task but the window stays.
    void setStayOpenAfterConfirm(bool stay) { fStayOpenAfterConfirm = stay; }
    // The start/stop button does nothing while a task runs: no "Confirm" box comes.
    void setStopWithoutConfirm(bool silent) { fStopWithoutConfirm = silent; }
    // Real milliseconds the start button needs to load a task from now on.
    void setLoadDelay(int milliseconds) { fSetup.options.loadDelayMs = milliseconds; }

private:
    struct Reaction
    {
        std::uint32_t dueTick;
        std::function<void()> action;
    };

    // Runs the action reactionMs from now, after the reactions already waiting.
    void later(std::function<void()> action);
    void runDueReactions();
    // One moment of the server's life at fNow.
    void step();
    void createWindow();
    void showWindowContents();
    void onCommand(const std::u16string& text);
    void onAdminCommand(const std::string& command, const std::string& argument);
    void onStartStopButton();
    void onClose();
    void output(const std::string& line);

    void beginLoading();
    void finishLoading();
    void beginRaceStart();
    void beginRace();
    void endRace();
    void restartOrStop();
    void stopTask();
    void changeJoinTime(const std::string& argument);
    void kickOrBan(const std::string& id, bool ban);

    void runScenario();
    void runEvents(const std::vector<ScenarioEvent>& events, std::size_t& done, double elapsed);
    void apply(const ScenarioEvent& event);
    Pilot* connectedPilot(const std::string& name);
    bool raceTimeIsOver() const;
    double raceStartCountdownMinutes() const;
    void debug(const std::string& line);

    double gameSecondsSince(std::uint32_t tick) const;
    double raceDurationSeconds() const;
    const FlightPlan* currentPlan() const;
    void showFlightPlans();
    void showPilots();
    void showStatus();
    std::vector<std::string> statusLines() const;

    WindowModel& fModel;
    platform::Clock& fClock;
    PortClaims& fPorts;
    ServerSetup fSetup;
    bool fStartMinimized;
    std::unique_ptr<ServerWindow> fWindow;
    std::uint32_t fStartTick;
    // The moment the server has reached; tick() brings it up to the clock.
    std::uint32_t fNow;
    std::vector<Reaction> fReactions;
    // The status line and flight plans show once the window has filled in.
    bool fContentsShown = false;

    Phase fPhase = Phase::Idle;
    bool fClosed = false;
    bool fRefuseClose = false;
    bool fStayOpenAfterConfirm = false;
    bool fStopWithoutConfirm = false;
    bool fPortClaimed = false;
    std::size_t fCurrentPlan = 0;
    std::uint32_t fPhaseTick = 0;
    std::uint32_t fLoadTick = 0;
    std::uint32_t fFlightTick = 0;
    std::uint32_t fRaceTick = 0;
    // Game seconds after loading when joining closes; negative: no limit.
    double fJoinEndsAt = 0;
    std::vector<ScenarioEvent> fLoadEvents;
    std::vector<ScenarioEvent> fFlightEvents;
    std::size_t fLoadEventsDone = 0;
    std::size_t fFlightEventsDone = 0;
    std::vector<Pilot> fPilots;
    std::vector<std::string> fBannedIds;
    std::vector<std::u16string> fInjectedStatus;
};

} // namespace simulator
