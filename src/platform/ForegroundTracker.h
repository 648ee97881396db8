#pragma once

#include "platform/WindowTypes.h"

namespace platform {

// Remembers which window was last made the foreground window. There is no shared foreground among the
// simulated windows, so the backends keep it themselves: the window stays in front while it exists,
// is visible and not minimised.
class ForegroundTracker
{
public:
    template <typename IsShowing>
    WindowHandle current(IsShowing isShowing)
    {
        if (fWindow != 0 && !isShowing(fWindow)) {
            fWindow = 0;
        }
        return fWindow;
    }
    void set(WindowHandle window) { fWindow = window; }

private:
    WindowHandle fWindow = 0;
};

} // namespace platform
