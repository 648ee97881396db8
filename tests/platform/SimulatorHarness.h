#pragma once

#include "platform/WindowSystem.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A throwaway folder below the system's temporary folder, removed with the object.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return fPath; }

private:
    std::filesystem::path fPath;
};

// The main window and the controls of a running server, found by class and title as the supervisor does.
struct ServerWindowHandles
{
    platform::WindowHandle main = 0;
    platform::WindowHandle output = 0;
    platform::WindowHandle input = 0;
    platform::WindowHandle flightPlans = 0;
    platform::WindowHandle status = 0;
    platform::WindowHandle pilots = 0;
    bool complete() const { return main && output && input && flightPlans && status && pilots; }
};

// Runs simulated servers through one backend of the window seam: the in-process fake on a virtual
// clock, or the desktop backend with real simulator processes.
class SimulatorHarness
{
public:
    virtual ~SimulatorHarness() = default;

    virtual platform::WindowSystem& windows() = 0;
    virtual std::string name() const = 0;
    // Server folders of the desktop backend need the simulator binary and ports nobody else uses.
    virtual std::filesystem::path simulatorBinary() const = 0;
    virtual int freePort() = 0;
    // Polls (the fake: advances its clock) until the condition holds; false after the time-out.
    virtual bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) = 0;
    // The control channel of the simulator.
    virtual void injectOutput(platform::ProcessId process, const std::u16string& line) = 0;
    virtual void hang(platform::ProcessId process) = 0;
    virtual void crash(platform::ProcessId process) = 0;
    enum class Fault { StayOpenAfterConfirm, StopWithoutConfirm };
    virtual void switchOn(platform::ProcessId process, Fault fault) = 0;
    // What the window spy program lists for the executable; nothing when it could not run or failed.
    virtual std::optional<std::string> runSpy(const std::u16string& executable) = 0;

    // Sets up a server folder below the given folder and returns its executable.
    std::u16string installServer(const std::filesystem::path& folder, simulator::ServerFolderOptions options);
    // Opens the executable and waits for the new process's whole window with a status line; 0 when it
    // did not come.
    platform::ProcessId startServer(const std::u16string& executable,
                                    platform::ShowMode showMode = platform::ShowMode::ShowNormal);
    std::vector<platform::ProcessEntry> processesOf(const std::u16string& executable);
    // The top-level windows of every thread of the process.
    std::vector<platform::WindowHandle> topLevelWindowsOf(platform::ProcessId process);
    ServerWindowHandles findServerWindow(platform::ProcessId process);
    platform::WindowHandle findDialog(platform::ProcessId process, const std::u16string& title);
    // Ends every process started from below the folder.
    virtual void endProcessesBelow(const std::filesystem::path& folder) = 0;

protected:
    // waitUntil of the harnesses with real processes: polls every 10 ms of real time.
    static bool pollInRealTime(const std::function<bool()>& condition, int timeoutMs);
};

// Ends the servers started below a folder when the test ends, also when it fails half-way.
class ServersBelow
{
public:
    ServersBelow(SimulatorHarness& harness, std::filesystem::path folder)
        : fHarness(harness), fFolder(std::move(folder))
    {
    }
    ~ServersBelow() { fHarness.endProcessesBelow(fFolder); }
    ServersBelow(const ServersBelow&) = delete;
    ServersBelow& operator=(const ServersBelow&) = delete;

private:
    SimulatorHarness& fHarness;
    std::filesystem::path fFolder;
};

std::unique_ptr<SimulatorHarness> createFakeHarness();
std::unique_ptr<SimulatorHarness> createDesktopHarness(int replyTimeoutMs = 2000);

// A path as the window seam's text, and back.
std::u16string pathText(const std::filesystem::path& path);
std::filesystem::path pathOf(const std::u16string& text);

// The lines of a memo text.
std::vector<std::u16string> linesOf(const std::u16string& text);
bool containsLine(platform::WindowSystem& windows, platform::WindowHandle memo, const std::u16string& line);
bool anyItemStartsWith(platform::WindowSystem& windows, platform::WindowHandle listBox, const std::u16string& prefix);

} // namespace testing_support
