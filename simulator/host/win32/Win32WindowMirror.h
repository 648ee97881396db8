#pragma once

#include "simulator/host/win32/ControlMessage.h"
#include "simulator/model/WindowModel.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simulator {

// Shows a window model as real Win32 windows of the same classes, texts, layout and tree, and hands the
// messages those windows receive back to the model. Memos and input boxes are real edit controls and
// list boxes real list boxes under the server's class names, so every reading message is answered by
// Windows itself. One per process: the window procedures find it through a process-wide pointer.
class Win32WindowMirror final : public WindowModelObserver
{
public:
    using ControlHandler = std::function<void(ControlRequest request, const std::u16string& argument)>;

    Win32WindowMirror(WindowModel& model, ControlHandler control);
    ~Win32WindowMirror() override;
    Win32WindowMirror(const Win32WindowMirror&) = delete;
    Win32WindowMirror& operator=(const Win32WindowMirror&) = delete;

    // Waits up to timeoutMs for messages and dispatches all that arrived; false once the thread is told
    // to quit.
    bool pumpMessages(unsigned timeoutMs);

    void windowCreated(platform::WindowHandle window) override;
    void windowDestroyed(platform::WindowHandle window) override;
    void textChanged(platform::WindowHandle window) override;
    void itemsChanged(platform::WindowHandle window) override;
    void shown(platform::WindowHandle window, platform::ShowMode mode) override;

    // What a real window of one class is built on: a system control, or our own plain window.
    enum class Base { Own, Edit, ListBox, Button, Static };

    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC base);

private:
    struct RealWindow
    {
        HWND hwnd = nullptr;
        Base base = Base::Own;
    };

    HWND create(platform::WindowHandle window, const std::wstring& className, Base base);
    POINT positionInParent(platform::WindowHandle window, HWND parent) const;
    bool deliver(HWND hwnd, const WindowMessage& message);
    void takeTypedText(platform::WindowHandle window, HWND hwnd);
    // Hides the windows this one owns while it is minimised, and shows them again when it is restored.
    void followOwner(platform::WindowHandle owner, WPARAM sizeType);
    bool handleControlRequest(LPARAM copyData);

    WindowModel& fModel;
    ControlHandler fControl;
    std::map<platform::WindowHandle, RealWindow> fReal;
    std::map<HWND, platform::WindowHandle> fModelOf;
    // Windows hidden because their owner (the first) was minimised.
    std::vector<std::pair<platform::WindowHandle, HWND>> fHiddenWithOwner;
    // The window whose text the mirror is copying into the model, so the change is not copied back.
    platform::WindowHandle fTakingTextOf = 0;
};

} // namespace simulator
