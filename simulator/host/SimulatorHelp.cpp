/*
 * Holds the usage text as one constant and writes it to standard output for the help option.
 */
#include "simulator/host/SimulatorProcess.h"

#include <cstdio>

namespace simulator {

namespace {

// A raw string literal, so line breaks and indentation reach the console exactly as typed here,
// and backslashes or quotes need no escaping. The text is not derived from the code that reads the
// options: a change to the names taken in installFromCommandLine, such as Port or JoinTimeLimit,
// has to be repeated here by hand.
const char* const kHelp =
    R"(pendrel-simulator: stands in for the dedicated server program of the soaring simulator.

usage:
  pendrel-simulator --install <folder> [--Option=value ...]
      Sets up a server folder: CondorDedicated.exe (a copy of this program), host.ini, the
      flight-plan list Pendrel.sfl, sample flight plans, a language file and simulator.ini.
      Options: --Port=N  --ServerName=S  --Language=L (empty: no language file)
               --TimeScale=X  --JoinTimeLimit=M  --BadPorts=a,b  --Scenario=<file to copy>
  <folder>/CondorDedicated.exe [--Key=value ...]
      Runs the server of its own folder, as the supervisor does (without options). It reads
      host.ini, the flight-plan list and simulator.ini; options override simulator.ini keys.
      On Linux it runs in the foreground without a window until it is closed through its
      window or ended with Ctrl+C; pendrel-spy shows and works its window.
  pendrel-simulator --help
      Prints this text.

simulator.ini keys (section [Simulator]):
  TimeScale=1                  game time runs this many times faster than real time
  Scenario=scenario.txt        timed pilot events (see docs/simulator.md)
  BadPorts=a,b                 ports on which the server cannot start
  Version=2.2.0                the version in the window title
  StartupDelayMs=0             real milliseconds before the window appears
  ReactionMs=100               real milliseconds before each reaction of the window
  LoadDelayMs=1000             real milliseconds the start button needs to load a task
  OutputLines=1000             lines the output box keeps
  RaceMinutes=0                game minutes after which a race ends (0: from the task distance)
  RaceStartCountdownMinutes=1  race-start countdown when the flight plan gives none
  IncompleteWindow=0           1: the window never shows its pilot list box
  OwnerWindow=0                1: the window is owned by an application window
The language of the server's texts is the one the registry names (on Linux in
~/.config/Pendrel/registry.ini), as for the real server.
)";

} // namespace

int printHelp()
{
    // Unlike puts, fputs adds no newline, so the text carries its own at the end. It also does not
    // interpret the text as a format, so a percent sign may be added to the help without escaping.
    std::fputs(kHelp, stdout);
    return 0;
}

} // namespace simulator
