// One inventory refresh as the supervisor makes it every second: 16 simulated servers among 200 other
// processes, over the desktop backend. Run once with fresh servers and once with every output memo
// full (64 KB), the most a server's window holds.

#include "serverwindow/Processes.h"

#include "platform/Text.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowConnection.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kServers = 16;
constexpr int kOtherProcesses = 200;

// The machine of the benchmark: its servers and bystanders run from the first benchmark to the end of
// the program.
class BusyMachine
{
public:
    static BusyMachine& instance()
    {
        static BusyMachine machine;
        return machine;
    }
    // All children are signalled before the first wait, so they shut down side by side. Waiting
    // for each one also reaps it, and the folders are removed only after the servers have ended.
    ~BusyMachine()
    {
        for (const pid_t process : fChildren) {
            kill(process, SIGTERM);
        }
        for (const pid_t process : fChildren) {
            waitpid(process, nullptr, 0);
        }
        std::error_code error;
        std::filesystem::remove_all(fFolder, error);
    }

    platform::DesktopWindowSystem& windows() { return fWindows; }
    const std::vector<QString>& executables() const { return fExecutables; }
    bool ready() const { return fReady; }

    // Gives each server 65534 characters of output over a short-lived connection of its own.
    // Nothing here empties the memos again, so the benchmark with fresh servers has to be
    // registered before the one that calls this.
    void fillOutputMemos()
    {
        for (const pid_t process : fServers) {
            platform::WindowConnection(static_cast<platform::ProcessId>(process), 2000)
                .request("sim.output " + std::string(65534, 'o'));
        }
    }

private:
    // Starts the bystanders, then the servers, and waits for the servers' windows, all before the
    // first benchmark that asks for the machine begins timing.
    BusyMachine()
        : fFolder(std::filesystem::weakly_canonical(std::filesystem::temp_directory_path()) /
                  ("pendrel-processes-benchmark-" + std::to_string(getpid())))
    {
        for (int index = 0; index < kOtherProcesses; ++index) {
            spawn({"sleep", "3600"});
        }
        for (int index = 0; index < kServers; ++index) {
            const std::filesystem::path folder = fFolder / ("Server" + std::to_string(index + 1));
            simulator::ServerFolderOptions options;
            // The servers take ports 47100 to 47115, apart from the 47000 to 47015 of the window
            // system benchmark.
            options.port = 47100 + index;
            simulator::installServerFolder(folder, PENDREL_SIMULATOR_BINARY, options);
            const std::string executable = (folder / "CondorDedicated.exe").string();
            fServers.push_back(spawn({executable}, folder));
            fExecutables.push_back(QString::fromStdString(executable));
        }
        fReady = waitForWindows();
    }

    // The child inherits the current folder, so this process moves into the server's folder for
    // the spawn and back afterwards. The current folder belongs to the whole process, so no other
    // thread may rely on it meanwhile. The arguments are taken by value because argv needs
    // writable strings that last until the call returns.
    pid_t spawn(std::vector<std::string> arguments, const std::filesystem::path& folder = {})
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        if (!folder.empty()) {
            std::filesystem::current_path(folder);
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // posix_spawnp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        pid_t process = 0;
        posix_spawnp(&process, argv[0], nullptr, nullptr, argv.data(), environ);
        std::filesystem::current_path(previous);
        fChildren.push_back(process);
        return process;
    }

    // Counts the servers with a window afresh on each attempt and succeeds only when all 16 have
    // one. Failure comes after 1000 attempts, at least ten seconds of sleeping. The process id
    // stands in for the id of the main thread, which is the same number on Linux.
    bool waitForWindows()
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            int withWindows = 0;
            for (const pid_t process : fServers) {
                withWindows += fWindows.threadWindows(static_cast<platform::ThreadId>(process)).empty() ? 0 : 1;
            }
            if (withWindows == kServers) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::filesystem::path fFolder;
    platform::DesktopWindowSystem fWindows;
    std::vector<pid_t> fChildren;
    // The servers' ids are also in fChildren, which the destructor uses; this list serves the
    // window wait and the memo filling.
    std::vector<pid_t> fServers;
    std::vector<QString> fExecutables;
    bool fReady = false;
};

void refresh(benchmark::State& state, bool fullMemos)
{
    BusyMachine& machine = BusyMachine::instance();
    if (!machine.ready()) {
        state.SkipWithError("the simulators did not start");
        return;
    }
    // The benchmark library may call this function several times while it settles the iteration
    // count, so the filling can repeat, but it stays outside the timed loop.
    if (fullMemos) {
        machine.fillOutputMemos();
    }
    TProcesses inventory(machine.windows());
    // The inventory is told which executables to look for before its first refresh.
    for (const QString& executable : machine.executables()) {
        inventory.AddSearchFilename(executable);
    }
    for (auto _ : state) {
        inventory.Refresh();
    }
    // The counters come from what the last refresh left in the inventory and are summed after
    // timing. A servers value below 16 shows that the inventory missed some.
    int controls = 0;
    for (const TProcessItem& process : inventory.Items()) {
        for (const TWindowItem& window : process.Windows()) {
            controls += window.ControlsCount();
        }
    }
    state.counters["servers"] = inventory.Count();
    state.counters["controls"] = controls;
    state.counters["processes"] = static_cast<double>(machine.windows().processSnapshot().size());
}

void RefreshSixteenServers(benchmark::State& state)
{
    refresh(state, false);
}
BENCHMARK(RefreshSixteenServers)->Unit(benchmark::kMillisecond);

void RefreshSixteenServersWithFullOutput(benchmark::State& state)
{
    refresh(state, true);
}
BENCHMARK(RefreshSixteenServersWithFullOutput)->Unit(benchmark::kMillisecond);

// The share of the refresh that is the process snapshot alone, matching or not.
void SnapshotOfAllProcesses(benchmark::State& state)
{
    // Run on its own, this benchmark still starts the whole machine here, before timing.
    BusyMachine& machine = BusyMachine::instance();
    std::size_t processes = 0;
    for (auto _ : state) {
        processes = machine.windows().processSnapshot().size();
    }
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(SnapshotOfAllProcesses)->Unit(benchmark::kMillisecond);

} // namespace
