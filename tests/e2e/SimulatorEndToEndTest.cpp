// Whole server lives driven through the desktop backend, against real simulator processes. The Windows
// test program runs the same scenarios under Wine.

#include "GTestScenarioChecks.h"

using namespace testing_support;

namespace {

class SimulatorEndToEndTest : public ::testing::TestWithParam<Scenario>
{
};

TEST_P(SimulatorEndToEndTest, Runs)
{
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    GTestScenarioChecks checks;
    GetParam().run(*harness, checks);
}

INSTANTIATE_TEST_SUITE_P(Desktop, SimulatorEndToEndTest, ::testing::ValuesIn(endToEndScenarios()),
                         [](const auto& param) { return scenarioName(param.param); });

} // namespace
