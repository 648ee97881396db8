#pragma once

#include "ScenarioChecks.h"
#include "SimulatorHarness.h"

#include <vector>

namespace testing_support {

// One named scenario, run against any harness. Linux runs the tables under GoogleTest, the Windows
// test program runs them under Wine: one source, so the backends cannot drift apart.
struct Scenario
{
    const char* name;
    void (*run)(SimulatorHarness& harness, ScenarioChecks& checks);
};

// What every backend of the window seam holds with a running simulated server: finding it by class
// and title, reading its output, status and list boxes, typing, pressing its buttons, confirming,
// hiding and showing, closing, and reading empty where a window is gone or hangs.
const std::vector<Scenario>& windowSeamContract();

// Whole server lives through a backend with real simulator processes.
const std::vector<Scenario>& endToEndScenarios();

} // namespace testing_support
