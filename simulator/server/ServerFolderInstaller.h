#pragma once

#include "simulator/server/LanguageTexts.h"

#include <filesystem>
#include <string>

namespace simulator {

// What a freshly set up server folder holds.
struct ServerFolderOptions
{
    std::string serverName = "Pendrel Simulated Server";
    int port = 56278;
    long long joinTimeLimit = 10;
    // The language of the language file written; empty: no language file. The folder's language file
    // counts when the registry names this folder as the installation and this language.
    std::string language = "English";
    LanguageTexts texts;
    // Written to "simulator.ini".
    double timeScale = 1;
    std::string badPorts;
    // The scenario written to "scenario.txt"; empty: no pilots.
    std::string scenario;
    int flightPlanCount = 3;
    // The server window gets an owner window (written to "simulator.ini").
    bool ownerWindow = false;
};

// Sets up a server folder as the supervisor finds it: "CondorDedicated.exe" (a copy of the simulator
// binary, when one is given), "host.ini" naming the flight-plan list "Pendrel.sfl", sample flight plans
// in "FlightPlans", the language file "GUI/Languages/DS/DS_<language>.lng" and "simulator.ini".
// Returns false when a file could not be written.
bool installServerFolder(const std::filesystem::path& folder, const std::filesystem::path& simulatorBinary,
                         const ServerFolderOptions& options);

// The path of the sample flight plan with that number (from 1) in a folder set up as above.
std::filesystem::path sampleFlightPlanPath(const std::filesystem::path& folder, int number);

} // namespace simulator
