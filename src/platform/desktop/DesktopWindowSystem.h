#pragma once

#include "platform/ForegroundTracker.h"
#include "platform/WindowSystem.h"
#include "platform/desktop/WindowConnection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The window system on Linux: processes come from /proc, windows from the programs that serve them
// over their window sockets (WindowProtocol.h). Only the simulated server programs have windows here.
class DesktopWindowSystem final : public WindowSystem
{
public:
    // A program that does not answer within replyTimeoutMs is not responding: until it answers again,
    // its texts and list items read empty at once, what was last seen or published of its windows
    // (classes, places, children) stays readable, and posted messages wait for it.
    explicit DesktopWindowSystem(int replyTimeoutMs = 2000);

    std::vector<ProcessEntry> processSnapshot() override;
    std::vector<ProcessEntry> processesNamed(const std::vector<std::u16string>& exeFiles) override;
    std::vector<ProcessEntry> processesStillRunning(const std::vector<ProcessEntry>& known) override;
    std::vector<ThreadId> processThreads(ProcessId process) override;
    std::vector<WindowHandle> threadWindows(ThreadId thread) override;
    std::vector<WindowHandle> childWindows(WindowHandle window) override;
    std::vector<WindowDescription> describeChildWindows(WindowHandle window) override;
    WindowTree describeWindowTree(WindowHandle window) override;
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
    ListBoxContents listBoxContents(WindowHandle listBox) override;

    int editLineCount(WindowHandle box) override;
    std::u16string editLine(WindowHandle box, int index) override;
    std::optional<EditLines> editLines(WindowHandle box, int first) override;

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
    // What the system keeps of a program's windows: per request, its last answer.
    using Descriptions = std::map<std::string, std::string, std::less<>>;

    // The replies below are valid until the next request: they are read in place, not copied.
    std::optional<std::string_view> askProgram(ProcessId process, const std::string& request);
    std::optional<std::string_view> ask(ProcessId process, const std::string& request);
    // Adds what the program published of its windows where nothing newer is known.
    static void readPublishedDescription(ProcessId process, Descriptions& known);
    static void remember(Descriptions& known, std::string_view request, std::string_view reply);
    // Keeps what a window read whole says of it, as if each of its parts had been asked for.
    static void rememberTree(Descriptions& known, WindowHandle window, const WindowTree& tree);
    bool postToWindow(WindowHandle window, const std::string& verb, const std::string& arguments = {});
    std::optional<std::string_view> askWindow(WindowHandle window, const std::string& verb,
                                              const std::string& arguments = {});
    std::int64_t askNumber(WindowHandle window, const std::string& verb, const std::string& arguments = {});
    std::u16string askText(WindowHandle window, const std::string& verb, const std::string& arguments = {});
    std::vector<WindowHandle> askHandles(ProcessId process, const std::string& request);
    // Drops the connections and descriptions of programs not among the running ones (sorted) or that
    // closed their end.
    void forgetEndedPrograms(const std::vector<ProcessId>& running);
    std::optional<ProcessId> ownerOfThread(ThreadId thread);
    void rememberThreads(ProcessId process, const std::vector<ThreadId>& threads);

    int fReplyTimeoutMs;
    std::map<ProcessId, std::unique_ptr<WindowConnection>> fConnections;
    // Per program, the last answer to each request that describes its windows.
    std::map<ProcessId, Descriptions> fLastDescriptions;
    // Each thread with its process, sorted by thread, as the looks at processes saw them.
    std::vector<std::pair<ThreadId, ProcessId>> fThreadOwners;
    WindowConnection::Failure fLastFailure = WindowConnection::Failure::None;
    ForegroundTracker fForeground;
};

} // namespace platform
