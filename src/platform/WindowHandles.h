#pragma once

#include "platform/WindowTypes.h"

namespace platform {

// Windows of the desktop backend and of the fake are numbered per process: the process id fills the
// upper 22 bits (Linux process ids stay below 2^22) and a slot within the process the lower 10 bits.
// A handle thus names the process that serves it, and stays valid without any shared table.
constexpr unsigned kWindowSlotBits = 10;
constexpr std::uint32_t kWindowSlotCount = 1u << kWindowSlotBits;

constexpr WindowHandle makeWindowHandle(ProcessId process, std::uint32_t slot)
{
    return (process << kWindowSlotBits) | (slot & (kWindowSlotCount - 1));
}

constexpr ProcessId processOfWindow(WindowHandle window)
{
    return window >> kWindowSlotBits;
}

constexpr std::uint32_t slotOfWindow(WindowHandle window)
{
    return window & (kWindowSlotCount - 1);
}

} // namespace platform
