#pragma once

#include "platform/WindowTypes.h"

namespace simulator {

// Told of every change to a window model, for a host that shows the model as real windows.
class WindowModelObserver
{
public:
    virtual ~WindowModelObserver() = default;

    // The window exists in the model, its parent and owner before it.
    virtual void windowCreated(platform::WindowHandle window) = 0;
    // Called for the descendants first; the window is still in the model.
    virtual void windowDestroyed(platform::WindowHandle window) = 0;
    virtual void textChanged(platform::WindowHandle window) = 0;
    virtual void itemsChanged(platform::WindowHandle window) = 0;
    virtual void shown(platform::WindowHandle window, platform::ShowMode mode) = 0;
};

} // namespace simulator
