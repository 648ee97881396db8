#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace simulator {

// How a simulated server behaves beyond what host.ini says. Read from "simulator.ini" (section
// "Simulator") beside the executable, because the supervisor runs the server without parameters;
// command-line options of the same names ("--TimeScale=60") override the file.
struct SimulatorOptions
{
    // Game time runs this many times faster than real time.
    double timeScale = 1;
    // The scenario file of timed pilot events; relative paths start in the server folder.
    std::string scenario;
    // Ports on which the server cannot start, as if they were blocked.
    std::set<int> badPorts;
    std::string version = "2.2.0";
    // Real milliseconds before the main window appears.
    int startupDelayMs = 0;
    // Real milliseconds the program needs to react to a click, a command or a close request, and to
    // fill in each stage of its window (controls, then flight plans and status line).
    int reactionMs = 100;
    // Real milliseconds the start button needs to load a task.
    int loadDelayMs = 1000;
    // The output box keeps at most this many lines and drops the oldest.
    int outputLines = 1000;
    // Game minutes after the race start at which the server ends the race (its task time), unless the
    // scenario ends it earlier; 0: from the task distance.
    double raceMinutes = 0;
    // Game minutes of the race-start countdown when the flight plan gives none.
    double raceStartCountdownMinutes = 1;
    // The main window comes without its pilot list box, so that it never reads as complete.
    bool incompleteWindow = false;
    // The main window is owned by an application window, which can be minimised and restored.
    bool ownerWindow = false;
    // Values that could not be used as given, one line each.
    std::vector<std::string> problems;

    static SimulatorOptions load(const std::filesystem::path& serverFolder, const std::vector<std::string>& arguments);
};

} // namespace simulator
