#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace simulator {

// One timed event of a scenario. A scenario file holds one per line:
//
//     <anchor> <seconds> <event> [<pilot>] [argument...]
//
// anchor "load" counts game seconds from the moment a task is loaded, "flight" from "Flight started.".
// A pilot name with blanks is written in double quotes ("Tom Smith"); it cannot hold a double quote.
// Pilot events and what the server writes for them (the README lists them all): connect (argument:
// ID, optionally a competition number), join, release, starttask, restarttask, restart, turn (argument:
// turnpoint name, else the next one of the task), finish, land, crash, disconnect, chat (argument: the
// text), entercloud, leavecloud, flutter, enterpenalty, leavepenalty, lift, breakrope, towtrouble,
// winchtrouble, repair, wrongwindow, touchwindow, eattail (argument: the other pilot), gforces,
// ripwing, collide (argument: the other pilot, else trees). Server events take no pilot: aerotow (the
// aerotow launching line) and endrace (the server ends the race as when its task time is over).
// Empty lines and lines starting with "#" are comments; lines that do not fit are skipped.
struct ScenarioEvent
{
    enum class Anchor { Load, Flight };
    enum class Kind {
        Connect,
        Join,
        Release,
        StartTask,
        RestartTask,
        Restart,
        Turn,
        Finish,
        Land,
        Crash,
        Chat,
        Disconnect,
        EnterCloud,
        LeaveCloud,
        Flutter,
        EnterPenalty,
        LeavePenalty,
        Lift,
        BreakRope,
        TowTrouble,
        WinchTrouble,
        Repair,
        WrongWindow,
        TouchWindow,
        EatTail,
        GForces,
        RipWing,
        Collide,
        Aerotow,
        EndRace,
    };

    Anchor anchor = Anchor::Load;
    double seconds = 0;
    Kind kind = Kind::Connect;
    std::string pilot;
    std::string argument;

    // Server events concern no pilot.
    bool isServerEvent() const { return kind == Kind::Aerotow || kind == Kind::EndRace; }
};

class Scenario
{
public:
    static Scenario load(const std::filesystem::path& file);
    static Scenario parse(const std::string& content);

    const std::vector<ScenarioEvent>& events() const { return fEvents; }
    // Values that could not be used as given.
    const std::vector<std::string>& problems() const { return fProblems; }

private:
    std::vector<ScenarioEvent> fEvents;
    std::vector<std::string> fProblems;
};

} // namespace simulator
