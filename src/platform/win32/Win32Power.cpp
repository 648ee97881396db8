// Shutdown and hibernation through the Windows API.
#include "platform/Power.h"

#include <windows.h>

namespace platform {

namespace {

// ExitWindowsEx refuses to power off unless the process holds the shutdown privilege.
bool enableShutdownPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also succeeds when the token does not hold the privilege; the last
    // error alone tells. It must be read directly after that call, before CloseHandle can change
    // it.
    const bool enabled = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
                         AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                         GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

// Keeps the power library loaded from the first hibernate() until destruction, so repeated calls
// do not load it again.
class Win32Power final : public Power
{
public:
    ~Win32Power() override
    {
        if (fPowrProf != nullptr) {
            FreeLibrary(fPowrProf);
        }
    }

    bool shutdown(ShutdownAction action, bool force) override
    {
        // The result is not needed here: without the privilege ExitWindowsEx fails, and that is
        // what the caller gets.
        enableShutdownPrivilege();
        UINT flags = action == ShutdownAction::Reboot ? EWX_REBOOT : EWX_POWEROFF;
        if (force) {
            flags |= EWX_FORCE;
        }
        // Success means that the shutdown has been started, not that it is complete.
        return ExitWindowsEx(flags, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED);
    }

    bool hibernate() override
    {
        using SetSuspendState = BOOLEAN(WINAPI*)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents);
        // Loaded on first use: systems without the power library still run everything else.
        if (fPowrProf == nullptr) {
            fPowrProf = LoadLibraryW(L"POWRPROF.dll");
        }
        // Null stands for a missing library as well as a missing function.
        const FARPROC function = fPowrProf != nullptr ? GetProcAddress(fPowrProf, "SetSuspendState") : nullptr;
        if (function == nullptr) {
            return false;
        }
        // Going through void (*)() avoids the warning compilers give for a direct cast between
        // unlike function types. The first TRUE asks for hibernation instead of standby, the last
        // one disables wake events.
        return reinterpret_cast<SetSuspendState>(reinterpret_cast<void (*)()>(function))(TRUE, TRUE, TRUE);
    }

private:
    HMODULE fPowrProf = nullptr;
};

} // namespace

std::unique_ptr<Power> createSystemPower()
{
    return std::make_unique<Win32Power>();
}

} // namespace platform
