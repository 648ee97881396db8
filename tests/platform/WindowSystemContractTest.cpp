// One set of expectations on the window seam, held by the in-process fake and by the desktop backend
// with real simulator processes alike. The Windows test program runs the same table under Wine.

#include "GTestScenarioChecks.h"

#include <tuple>

using namespace testing_support;

namespace {

class WindowSystemContractTest : public ::testing::TestWithParam<std::tuple<std::string, Scenario>>
{
};

TEST_P(WindowSystemContractTest, Holds)
{
    const auto& [backend, scenario] = GetParam();
    const std::unique_ptr<SimulatorHarness> harness = backend == "fake" ? createFakeHarness() : createDesktopHarness(300);
    GTestScenarioChecks checks;
    scenario.run(*harness, checks);
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowSystemContractTest,
                         ::testing::Combine(::testing::Values("fake", "desktop"),
                                            ::testing::ValuesIn(windowSeamContract())),
                         [](const auto& param) {
                             return std::get<0>(param.param) + "_" + scenarioName(std::get<1>(param.param));
                         });

} // namespace
