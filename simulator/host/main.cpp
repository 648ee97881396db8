// The server simulator: stands in for the dedicated server program. Installed into a server folder as
// "CondorDedicated.exe", it reads that folder's files and serves its window over the window protocol.
//
//   pendrel-simulator --help                          print the usage and the simulator.ini keys
//   pendrel-simulator [--Option=value ...]            run as the server of the executable's folder
//   pendrel-simulator --install <folder> [--Port=N] [--TimeScale=X] [--Language=L] [--ServerName=S]
//                     [--Scenario=file] [--JoinTimeLimit=M] [--BadPorts=a,b]
//                                                     set up a server folder with this binary

#include "simulator/host/SimulatorProcess.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    simulator::useStartingConsole();
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        return simulator::printHelp();
    }
    if (!arguments.empty() && arguments[0] == "--install") {
        return simulator::installFromCommandLine(arguments);
    }
    return simulator::runSimulatorProcess(arguments);
}
