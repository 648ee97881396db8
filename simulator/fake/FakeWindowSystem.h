#pragma once

#include "simulator/fake/FakeRegistry.h"

#include "platform/Clock.h"
#include "platform/ForegroundTracker.h"
#include "platform/WindowSystem.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace simulator {
struct WindowMessage;
class ServerLogic;
class SimulatedServer;
class WindowModel;
} // namespace simulator

namespace platform {

// The window system of unit tests: processes live in this object, and server programs run in-process
// on the simulator's own window model and logic, timed by the given (virtual) clock. Every call first
// lets the servers catch up with the clock, so advancing it runs countdowns and races at once.
class FakeWindowSystem final : public WindowSystem
{
public:
    struct OpenedFile
    {
        std::u16string file;
        std::u16string parameters;
        std::u16string workingFolder;
        ShowMode showMode;
    };

    explicit FakeWindowSystem(Clock& clock);
    ~FakeWindowSystem() override;

    // A process without windows, as any other program.
    ProcessId addProcess(const std::u16string& executablePath);
    // The next process started takes this id, as the system gives an ended process's id again.
    void reuseProcessIdNext(ProcessId process) { fReusedProcess = process; }
    // Runs the server of the executable's folder, as opening its "CondorDedicated.exe" does.
    ProcessId startServer(const std::u16string& executablePath, ShowMode showMode = ShowMode::ShowNormal,
                          const std::vector<std::string>& arguments = {});
    // Ends a process at once, as a crash or a kill would.
    void endProcess(ProcessId process);
    // A hung process answers nothing: its windows stay listed as they were, their texts and list items
    // read empty, sent messages fail and posted ones wait until it answers again.
    void setHung(ProcessId process, bool hung);
    // The logic of a server process, for injecting lines and faults; nothing for other processes.
    simulator::ServerLogic* server(ProcessId process);
    bool isRunning(ProcessId process) const;
    // What servers started from now on find in the registry (the installation and its language).
    FakeRegistry& registry() { return fRegistry; }
    const std::vector<OpenedFile>& openedFiles() const { return fOpenedFiles; }
    // How often known processes were looked at (processThreads, processesStillRunning): how often a
    // wait for a server looked.
    int processLooks() const { return fProcessLooks; }
    // How often processes were looked for by their file name (processesNamed).
    int namedLooks() const { return fNamedLooks; }
    // How often every process was listed (processSnapshot), not only the ones of a name.
    int snapshots() const { return fSnapshots; }

    std::vector<ProcessEntry> processSnapshot() override;
    std::vector<ProcessEntry> processesNamed(const std::vector<std::u16string>& exeFiles) override;
    std::vector<ProcessEntry> processesStillRunning(const std::vector<ProcessEntry>& known) override;
    std::vector<ThreadId> processThreads(ProcessId process) override;
    std::vector<WindowHandle> threadWindows(ThreadId thread) override;
    std::vector<WindowHandle> childWindows(WindowHandle window) override;
    bool isWindow(WindowHandle window) override;

    std::size_t windowTextLength(WindowHandle window) override;
    using WindowSystem::windowText;
    std::u16string windowText(WindowHandle window, std::size_t bufferSize) override;
    std::u16string className(WindowHandle window) override;
    Rect windowRect(WindowHandle window) override;
    std::int32_t controlId(WindowHandle window) override;
    bool isWindowVisible(WindowHandle window) override;
    bool isMinimized(WindowHandle window) override;
    WindowHandle owner(WindowHandle window) override;

    int listBoxCount(WindowHandle listBox) override;
    int listBoxItemLength(WindowHandle listBox, int index) override;
    std::u16string listBoxItem(WindowHandle listBox, int index) override;

    int editLineCount(WindowHandle box) override;
    std::u16string editLine(WindowHandle box, int index) override;

    bool setWindowText(WindowHandle window, const std::u16string& text) override;
    bool postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y) override;
    bool postKeyDownEnter(WindowHandle window) override;
    bool postSystemCommand(WindowHandle window, SystemCommand command) override;
    bool sendSystemCommand(WindowHandle window, SystemCommand command) override;

    bool showWindow(WindowHandle window, ShowMode mode) override;
    bool setForegroundWindow(WindowHandle window) override;
    WindowHandle foregroundWindow() override;

    bool terminateProcess(ProcessId process) override;
    bool openFile(const std::u16string& file, const std::u16string& parameters, const std::u16string& workingFolder,
                  ShowMode showMode) override;

private:
    struct FakeProcess;
    class FakePortClaims;

    std::vector<ProcessEntry> listProcesses();
    // Lets every server catch up with the clock and removes the programs that have closed.
    void pump();
    FakeProcess* find(ProcessId process);
    const FakeProcess* find(ProcessId process) const;
    // The server process of the window, hung or not.
    FakeProcess* serverOf(WindowHandle window);
    // The model that holds the window, when its process runs and answers.
    simulator::WindowModel* modelOf(WindowHandle window);
    // The model as the system sees it, also while the program hangs.
    const simulator::WindowModel* shapeOf(WindowHandle window);
    // Handles the message at once; false when the program does not answer.
    bool deliver(WindowHandle window, const simulator::WindowMessage& message);
    // Queues the message while the program hangs.
    bool post(WindowHandle window, const simulator::WindowMessage& message);

    Clock& fClock;
    std::unique_ptr<FakePortClaims> fPorts;
    std::vector<std::unique_ptr<FakeProcess>> fProcesses;
    ProcessId fNextProcess = 4000;
    ProcessId fReusedProcess = 0;
    std::uint64_t fStartedProcesses = 0;
    int fProcessLooks = 0;
    int fNamedLooks = 0;
    int fSnapshots = 0;
    std::vector<OpenedFile> fOpenedFiles;
    ForegroundTracker fForeground;
    FakeRegistry fRegistry;
};

} // namespace platform
