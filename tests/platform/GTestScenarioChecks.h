#pragma once

#include "ScenarioChecks.h"
#include "WindowSeamScenarios.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testing_support {

// Reports a scenario's failed expectations as GoogleTest failures at the scenario's own lines.
class GTestScenarioChecks final : public ScenarioChecks
{
public:
    void fail(const std::string& message, const char* file, int line) override
    {
        ADD_FAILURE_AT(file, line) << message;
    }
};

inline std::string scenarioName(const Scenario& scenario)
{
    return scenario.name;
}

// Names a scenario parameter in GoogleTest's output.
inline void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

} // namespace testing_support
