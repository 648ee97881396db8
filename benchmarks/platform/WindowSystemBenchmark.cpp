// What one supervision tick costs on the desktop backend: reading a full output memo, and the whole
// process-and-window snapshot with 16 simulated servers running.

#include "platform/Text.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowConnection.h"
#include "platform/desktop/WindowProtocol.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using platform::WindowHandle;

// The simulators of all benchmarks, started once and ended when the program ends.
class SimulatorFarm
{
public:
    // The farm is built on the first call and destroyed at program exit, so simulators started by
    // one benchmark serve the next.
    static SimulatorFarm& instance()
    {
        static SimulatorFarm farm;
        return farm;
    }

    // The farm keeps no process ids, so it looks up its simulators by executable path in a new
    // snapshot. They get 300 ms to end after SIGTERM before their folders are deleted. The members
    // still exist while this body runs, so fWindows can be used here.
    ~SimulatorFarm()
    {
        for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
            if (fExecutables.contains(process.executablePath)) {
                kill(static_cast<pid_t>(process.processId), SIGTERM);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program if it left a destructor.
        std::error_code error;
        std::filesystem::remove_all(fFolder, error);
    }

    platform::DesktopWindowSystem& windows() { return fWindows; }
    const std::set<std::u16string>& executables() const { return fExecutables; }

    // Starts servers until count run; returns the process ids.
    std::vector<platform::ProcessId> ensureRunning(std::size_t count)
    {
        // The size of fExecutables is both the number started so far and the index of the next
        // server. The first gets folder Server0 and port 47000. A call for 16 after a call for 1
        // adds Server1 to Server15 and keeps the first.
        while (fExecutables.size() < count) {
            const std::filesystem::path folder = fFolder / ("Server" + std::to_string(fExecutables.size()));
            simulator::ServerFolderOptions options;
            options.port = 47000 + static_cast<int>(fExecutables.size());
            simulator::installServerFolder(folder, PENDREL_SIMULATOR_BINARY, options);
            const std::u16string executable = platform::fromUtf8((folder / "CondorDedicated.exe").string());
            fWindows.openFile(executable, u"", platform::fromUtf8(folder.string()), platform::ShowMode::ShowNormal);
            fExecutables.insert(executable);
        }
        std::vector<platform::ProcessId> running;
        // A server counts as running once it is in the snapshot and its main thread has a window;
        // on Linux that thread's id equals the process id. The list is rebuilt on each attempt, so
        // it holds no duplicates. After 500 attempts, at least five seconds of sleeping, it may
        // still be short, so callers must check its size.
        for (int attempt = 0; attempt < 500 && running.size() < count; ++attempt) {
            running.clear();
            for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
                if (fExecutables.contains(process.executablePath) && !fWindows.threadWindows(process.processId).empty()) {
                    running.push_back(process.processId);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return running;
    }

private:
    SimulatorFarm()
        : fFolder(std::filesystem::weakly_canonical(std::filesystem::temp_directory_path()) /
                  ("pendrel-benchmark-" + std::to_string(getpid())))
    {
    }

    std::filesystem::path fFolder;
    platform::DesktopWindowSystem fWindows;
    std::set<std::u16string> fExecutables;
};

// Returns the first control of the memo's class in any window of the process's main thread, or 0
// if there is none.
WindowHandle findMemo(platform::WindowSystem& windows, platform::ProcessId process)
{
    for (const WindowHandle window : windows.threadWindows(process)) {
        for (const WindowHandle control : windows.childWindows(window)) {
            if (windows.className(control) == u"TspSkinMemo") {
                return control;
            }
        }
    }
    return 0;
}

void ReadFullOutputMemo(benchmark::State& state)
{
    SimulatorFarm& farm = SimulatorFarm::instance();
    const std::vector<platform::ProcessId> running = farm.ensureRunning(1);
    if (running.empty()) {
        state.SkipWithError("no simulator");
        return;
    }
    platform::WindowConnection control(running[0], 2000);
    control.request("sim.output " + std::string(65534, 'o'));
    const WindowHandle memo = findMemo(farm.windows(), running[0]);
    std::size_t length = 0;
    for (auto _ : state) {
        // The buffer size is one more than the 65534 characters put into the memo, since a
        // returned text is shorter than the buffer asked for.
        length = farm.windows().windowText(memo, 65535).size();
        benchmark::DoNotOptimize(length);
    }
    // Shows the length of the last text read, so a memo that was not full can be seen in the
    // results.
    state.counters["characters"] = static_cast<double>(length);
}
BENCHMARK(ReadFullOutputMemo)->Unit(benchmark::kMicrosecond);

// The inventory's walk: every process, and for each server process every window and control with its
// text, class, rectangle and id.
void SnapshotWithSixteenServers(benchmark::State& state)
{
    SimulatorFarm& farm = SimulatorFarm::instance();
    if (farm.ensureRunning(16).size() < 16) {
        state.SkipWithError("the simulators did not start");
        return;
    }
    platform::WindowSystem& windows = farm.windows();
    std::size_t controls = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter gives the controls of one walk and not the sum over
        // all iterations.
        controls = 0;
        for (const platform::ProcessEntry& process : windows.processSnapshot()) {
            // Other processes are dropped by path before any window is asked for, so they cost
            // only their share of the snapshot.
            if (!farm.executables().contains(process.executablePath)) {
                continue;
            }
            for (const platform::ThreadId thread : process.threadIds) {
                for (const WindowHandle window : windows.threadWindows(thread)) {
                    benchmark::DoNotOptimize(windows.windowText(window));
                    benchmark::DoNotOptimize(windows.className(window));
                    benchmark::DoNotOptimize(windows.windowRect(window));
                    for (const WindowHandle control : windows.childWindows(window)) {
                        benchmark::DoNotOptimize(windows.controlId(control));
                        benchmark::DoNotOptimize(windows.windowText(control));
                        benchmark::DoNotOptimize(windows.className(control));
                        benchmark::DoNotOptimize(windows.windowRect(control));
                        ++controls;
                    }
                }
            }
        }
    }
    state.counters["controls"] = static_cast<double>(controls);
}
BENCHMARK(SnapshotWithSixteenServers)->Unit(benchmark::kMillisecond);

} // namespace
