// The Windows test program: runs the window-seam contract and the end-to-end scenarios that Linux runs
// under GoogleTest, here against the Win32 backend and the Windows build of the simulator, plus the
// checks only the Win32 backend has. Meant to run under Wine; prints one line per scenario.
//
//   pendrel-wine-tests [part of a scenario name]

#include "Win32BackendScenarios.h"
#include "Win32Harness.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace testing_support;

namespace {

class PrintingChecks final : public ScenarioChecks
{
public:
    void fail(const std::string& message, const char* file, int line) override
    {
        std::printf("  %s:%d: %s\n", file, line, message.c_str());
        ++fFailures;
    }
    int failures() const { return fFailures; }

private:
    int fFailures = 0;
};

struct Suite
{
    const char* name;
    const std::vector<Scenario>& scenarios;
    // The contract's hung-server check waits out one reply time-out per read.
    unsigned replyTimeoutMs;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string filter = argc > 1 ? argv[1] : "";
    const Suite suites[] = {
        {"WindowSystemContract", windowSeamContract(), 300},
        {"SimulatorEndToEnd", endToEndScenarios(), 2000},
        {"Win32Backend", win32BackendScenarios(), 2000},
    };
    int ran = 0;
    int failed = 0;
    for (const Suite& suite : suites) {
        for (const Scenario& scenario : suite.scenarios) {
            const std::string name = std::string(suite.name) + "." + scenario.name;
            if (name.find(filter) == std::string::npos) {
                continue;
            }
            std::printf("[ RUN      ] %s\n", name.c_str());
            std::fflush(stdout);
            Win32Harness harness(suite.replyTimeoutMs);
            PrintingChecks checks;
            const auto start = std::chrono::steady_clock::now();
            scenario.run(harness, checks);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            std::printf("[ %s ] %s (%lld ms)\n", checks.failures() == 0 ? "      OK" : " FAILED ", name.c_str(),
                        static_cast<long long>(elapsed.count()));
            std::fflush(stdout);
            ++ran;
            failed += checks.failures() == 0 ? 0 : 1;
        }
    }
    std::printf("%d scenarios, %d failed\n", ran, failed);
    return ran > 0 && failed == 0 ? 0 : 1;
}
