#pragma once

#include <string>
#include <vector>

namespace simulator {

// Runs the server of the executable's own folder until its window closes or it is told to end
// (SIGTERM, SIGINT). The show mode comes from PENDREL_SHOW_MODE, set by the program runner.
int runSimulatorProcess(const std::vector<std::string>& arguments);

// "--install <folder> [--Option=value ...]": sets up a server folder with a copy of this binary.
int installFromCommandLine(const std::vector<std::string>& arguments);

} // namespace simulator
