#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace simulator {

// Runs the server of the executable's own folder until its window closes or it is told to end.
// On Linux the end is SIGTERM or SIGINT and the show mode comes from PENDREL_SHOW_MODE, set by the
// program runner; on Windows the show mode is the one the program was started with.
int runSimulatorProcess(const std::vector<std::string>& arguments);

// The running program's own file.
std::filesystem::path ownExecutablePath();

// Lets what the program prints reach the console it was started from. A program with a window of
// its own has none on Windows; elsewhere it always prints where it was started.
void useStartingConsole();

// "--help": what the program does and how it is set up, on standard output.
int printHelp();

// "--install <folder> [--Option=value ...]": sets up a server folder with a copy of this binary.
int installFromCommandLine(const std::vector<std::string>& arguments);

} // namespace simulator
