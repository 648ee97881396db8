#pragma once

#include "SimulatorHarness.h"

#include "platform/win32/Win32WindowSystem.h"

namespace testing_support {

// Runs the Windows build of the simulator through the Win32 backend: real processes with real windows,
// found, read and worked with the ordinary window messages. The simulator and the spy sit beside the
// test program.
class Win32Harness final : public SimulatorHarness
{
public:
    explicit Win32Harness(unsigned replyTimeoutMs);

    platform::WindowSystem& windows() override { return fWindows; }
    std::string name() const override { return "win32"; }
    std::filesystem::path simulatorBinary() const override;
    int freePort() override;
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) override;
    void injectOutput(platform::ProcessId process, const std::u16string& line) override;
    void hang(platform::ProcessId process) override;
    void crash(platform::ProcessId process) override;
    void switchOn(platform::ProcessId process, Fault fault) override;
    std::optional<std::string> runSpy(const std::u16string& executable) override;
    void endProcessesBelow(const std::filesystem::path& folder) override;

private:
    void control(platform::ProcessId process, unsigned long request, const std::u16string& argument);
    std::vector<platform::ProcessId> processesBelow(const std::filesystem::path& folder);

    platform::Win32WindowSystem fWindows;
};

// The folder of the running program.
std::filesystem::path ownFolder();

} // namespace testing_support
