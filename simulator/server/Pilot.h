#pragma once

#include <string>

namespace simulator {

// One pilot on the simulated server, as far as the scenario has taken it.
struct Pilot
{
    std::string name;
    std::string id;
    std::string competitionNumber;
    bool connected = true;
    bool joined = false;
    bool startedTask = false;
    bool finished = false;
    bool landed = false;
    bool crashed = false;
    int turnpointsTurned = 0;
    // Game seconds from the flight start to the finish.
    double finishSeconds = 0;

    bool done() const { return landed || crashed || !connected; }
};

} // namespace simulator
