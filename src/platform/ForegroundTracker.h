#pragma once

#include "platform/WindowSystem.h"

namespace platform {

// Remembers which window was last made the foreground window. There is no shared foreground among the
// simulated windows, so their backends keep it themselves: a visible window can be brought forward, and
// it stays in front while it exists, is visible and not minimised.
class ForegroundTracker
{
public:
    bool set(WindowSystem& windows, WindowHandle window)
    {
        if (!windows.isWindowVisible(window)) {
            return false;
        }
        fWindow = window;
        return true;
    }

    WindowHandle current(WindowSystem& windows)
    {
        if (fWindow != 0 && (!windows.isWindowVisible(fWindow) || windows.isMinimized(fWindow))) {
            fWindow = 0;
        }
        return fWindow;
    }

private:
    WindowHandle fWindow = 0;
};

} // namespace platform
