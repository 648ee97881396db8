#pragma once

#include "platform/WindowSystem.h"

#include <optional>

namespace platform {

// The window seam on Windows: each operation is the Win32 call of the same name. Messages that wait for
// an answer are sent with a time-out, so a hung program reads as empty instead of blocking the caller,
// as the desktop backend does.
class Win32WindowSystem final : public WindowSystem
{
public:
    explicit Win32WindowSystem(unsigned replyTimeoutMs = 2000);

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
    std::optional<EditLines> editLines(WindowHandle box, int first) override;

    bool setWindowText(WindowHandle window, const std::u16string& text) override;
    bool postMouse(WindowHandle window, MouseMessage message, std::int32_t x, std::int32_t y) override;
    bool postKeyDownEnter(WindowHandle window) override;
    bool postSystemCommand(WindowHandle window, SystemCommand command) override;
    bool sendSystemCommand(WindowHandle window, SystemCommand command) override;

    bool showWindow(WindowHandle window, ShowMode mode) override;
    bool setForegroundWindow(WindowHandle window) override;
    WindowHandle foregroundWindow() override;
    bool bringWindowToFront(WindowHandle window) override;

    bool terminateProcess(ProcessId process) override;
    bool openFile(const std::u16string& file, const std::u16string& parameters, const std::u16string& workingFolder,
                  ShowMode showMode) override;

private:
    // The message's result, or nothing when the window does not exist or did not answer in time.
    std::optional<std::intptr_t> send(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam);

    // Where the line begins in the box's text (EM_LINEINDEX); nothing for a line it lacks.
    std::optional<std::intptr_t> lineStart(WindowHandle box, int index);
    // The line at that place, read with EM_GETLINE into a buffer as long as EM_LINELENGTH says.
    std::optional<std::u16string> lineAt(WindowHandle box, int index, std::intptr_t start);

    unsigned fReplyTimeoutMs;
};

} // namespace platform
