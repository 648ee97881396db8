#pragma once

#include "platform/WindowSystem.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "platform/VirtualClock.h"
#include "simulator/model/WindowModel.h"

#include <map>
#include <memory>
#include <set>

namespace testing_support {

// The fake desktop, plus what simulated servers never show: programs whose windows a test lays out by
// hand on the simulator's window model, processes whose path cannot be read, a window whose reading
// fails with an exception, and a count of the window texts fetched.
class ProbedDesktop final : public platform::WindowSystem
{
public:
    ProbedDesktop();

    platform::FakeWindowSystem& fake() { return fFake; }
    void advance(std::uint32_t milliseconds) { fClock.advance(milliseconds); }
    // Runs the server of the executable's folder and lets the clock run until its window has filled in
    // (controls and a status line), as a supervisor waits for it.
    platform::ProcessId startServer(const std::u16string& executablePath);
    // Starts a program without windows of its own and returns the model its windows are built on.
    simulator::WindowModel& startProgram(const std::u16string& executablePath);
    // Reading that window's class name throws from now on.
    void failReading(platform::WindowHandle window) { fFailing.insert(window); }
    // The snapshot names the process by its bare file name only, as for a process the system keeps
    // from us.
    void hidePathOf(platform::ProcessId process) { fHiddenPaths.insert(process); }
    // How often the text of the window was fetched (not its length).
    int textFetches(platform::WindowHandle window) const;

    std::vector<platform::ProcessEntry> processSnapshot() override;
    std::vector<platform::ProcessEntry> processesStillRunning(const std::vector<platform::ProcessEntry>& known) override;
    std::vector<platform::ThreadId> processThreads(platform::ProcessId process) override
    {
        return fFake.processThreads(process);
    }
    std::vector<platform::WindowHandle> threadWindows(platform::ThreadId thread) override;
    std::vector<platform::WindowHandle> childWindows(platform::WindowHandle window) override;
    bool isWindow(platform::WindowHandle window) override;

    std::size_t windowTextLength(platform::WindowHandle window) override;
    using WindowSystem::windowText;
    std::u16string windowText(platform::WindowHandle window, std::size_t bufferSize) override;
    std::u16string className(platform::WindowHandle window) override;
    platform::Rect windowRect(platform::WindowHandle window) override;
    std::int32_t controlId(platform::WindowHandle window) override;
    bool isWindowVisible(platform::WindowHandle window) override { return fFake.isWindowVisible(window); }
    bool isMinimized(platform::WindowHandle window) override { return fFake.isMinimized(window); }
    platform::WindowHandle owner(platform::WindowHandle window) override { return fFake.owner(window); }

    int listBoxCount(platform::WindowHandle listBox) override { return fFake.listBoxCount(listBox); }
    int listBoxItemLength(platform::WindowHandle listBox, int index) override
    {
        return fFake.listBoxItemLength(listBox, index);
    }
    std::u16string listBoxItem(platform::WindowHandle listBox, int index) override
    {
        return fFake.listBoxItem(listBox, index);
    }
    int editLineCount(platform::WindowHandle box) override { return fFake.editLineCount(box); }
    std::u16string editLine(platform::WindowHandle box, int index) override { return fFake.editLine(box, index); }

    bool setWindowText(platform::WindowHandle window, const std::u16string& text) override
    {
        return fFake.setWindowText(window, text);
    }
    bool postMouse(platform::WindowHandle window, platform::MouseMessage message, std::int32_t x,
                   std::int32_t y) override
    {
        return fFake.postMouse(window, message, x, y);
    }
    bool postKeyDownEnter(platform::WindowHandle window) override { return fFake.postKeyDownEnter(window); }
    bool postSystemCommand(platform::WindowHandle window, platform::SystemCommand command) override
    {
        return fFake.postSystemCommand(window, command);
    }
    bool sendSystemCommand(platform::WindowHandle window, platform::SystemCommand command) override
    {
        return fFake.sendSystemCommand(window, command);
    }
    bool showWindow(platform::WindowHandle window, platform::ShowMode mode) override
    {
        return fFake.showWindow(window, mode);
    }
    bool setForegroundWindow(platform::WindowHandle window) override { return fFake.setForegroundWindow(window); }
    platform::WindowHandle foregroundWindow() override { return fFake.foregroundWindow(); }
    bool terminateProcess(platform::ProcessId process) override { return fFake.terminateProcess(process); }
    bool openFile(const std::u16string& file, const std::u16string& parameters, const std::u16string& workingFolder,
                  platform::ShowMode showMode) override
    {
        return fFake.openFile(file, parameters, workingFolder, showMode);
    }

private:
    std::vector<platform::ProcessEntry> hidePaths(std::vector<platform::ProcessEntry> processes) const;
    // The hand-built model that holds the window; nothing for the windows of simulated servers.
    simulator::WindowModel* modelOf(platform::WindowHandle window);

    platform::VirtualClock fClock{1'700'000'000'000};
    platform::FakeWindowSystem fFake{fClock};
    std::map<platform::ProcessId, std::unique_ptr<simulator::WindowModel>> fPrograms;
    std::set<platform::WindowHandle> fFailing;
    std::set<platform::ProcessId> fHiddenPaths;
    std::map<platform::WindowHandle, int> fTextFetches;
};

} // namespace testing_support
