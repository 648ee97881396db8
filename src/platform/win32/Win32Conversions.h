#pragma once

#include "platform/WindowTypes.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// wchar_t is UTF-16 on Windows, so the seam's texts cross to the API by a plain copy.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring toWide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::u16string fromWide(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

// Window handles carry 32 significant bits and are sign-extended, as 64-bit Windows does when a handle
// crosses between 32-bit and 64-bit programs.
inline HWND toHwnd(WindowHandle window)
{
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}

inline WindowHandle fromHwnd(HWND window)
{
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

inline int toShowCommand(ShowMode mode)
{
    switch (mode) {
    case ShowMode::Hide:
        return SW_HIDE;
    case ShowMode::ShowNormal:
        return SW_SHOWNORMAL;
    case ShowMode::ShowMinimizedNoActivate:
        return SW_SHOWMINNOACTIVE;
    case ShowMode::Show:
        return SW_SHOW;
    case ShowMode::Minimize:
        return SW_MINIMIZE;
    case ShowMode::Restore:
        return SW_RESTORE;
    }
    return SW_SHOWNORMAL;
}

} // namespace platform
