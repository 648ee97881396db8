#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace simulator {

// One timed pilot event. A scenario file holds one per line:
//
//     <anchor> <seconds> <event> <pilot> [argument...]
//
// anchor "load" counts game seconds from the moment a task is loaded, "flight" from "Flight started.";
// event is connect (argument: ID, optionally a competition number), join, release, starttask,
// turn (argument: turnpoint name, else the next one of the task), finish, land, crash, chat (argument:
// the text) or disconnect. Pilot names have no blanks. Empty lines and lines starting with "#" are
// comments; lines that do not fit are skipped.
struct ScenarioEvent
{
    enum class Anchor { Load, Flight };
    enum class Kind { Connect, Join, Release, StartTask, Turn, Finish, Land, Crash, Chat, Disconnect };

    Anchor anchor = Anchor::Load;
    double seconds = 0;
    Kind kind = Kind::Connect;
    std::string pilot;
    std::string argument;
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
