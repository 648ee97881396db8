// The control channel of the simulator on Windows: a WM_COPYDATA message to its main window.
#include "platform/win32/Win32Conversions.h"
#include "simulator/host/win32/ControlMessage.h"
#include "spy/FaultInjector.h"

#include <utility>
#include <windows.h>

namespace tools {

namespace {

// Looks the fault name up in a table fixed at the first call. inject() has already turned away
// names outside faultNames(), which lists the same six, so a call that came through it always
// finds its row.
simulator::ControlRequest requestOf(const std::string& fault)
{
    using simulator::ControlRequest;
    static const std::pair<const char*, ControlRequest> requests[] = {
        {"hang", ControlRequest::Hang},
        {"crash", ControlRequest::Crash},
        {"refuseclose", ControlRequest::RefuseClose},
        {"loaddelay", ControlRequest::LoadDelay},
        {"stayopen", ControlRequest::StayOpen},
        {"noconfirm", ControlRequest::NoConfirm},
    };
    for (const auto& [name, request] : requests) {
        if (fault == name) {
            return request;
        }
    }
    return ControlRequest::Hang;
}

} // namespace

bool FaultInjector::send(platform::ProcessId process, const std::string& fault, const std::string& value)
{
    platform::WindowHandle main = 0;
    for (const platform::ProcessEntry& entry : fWindows.processSnapshot()) {
        // Threads of other processes are replaced by an empty list, so only the windows of the
        // wanted process are read. The first TDedicatedForm window found is kept, because later
        // ones meet a main that is no longer 0.
        for (const platform::ThreadId thread :
             entry.processId == process ? entry.threadIds : std::vector<platform::ThreadId>()) {
            for (const platform::WindowHandle window : fWindows.threadWindows(thread)) {
                if (main == 0 && fWindows.className(window) == u"TDedicatedForm") {
                    main = window;
                }
            }
        }
    }
    if (main == 0) {
        fError = "no simulator window belongs to process " + std::to_string(process);
        return false;
    }
    std::u16string argument(value.begin(), value.end());
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(requestOf(fault));
    // The size counts bytes, not characters, and includes no terminator: "250" is sent as 6 bytes,
    // an empty value as 0.
    data.cbData = static_cast<DWORD>(argument.size() * sizeof(char16_t));
    data.lpData = argument.data();
    DWORD_PTR result = 0;
    // The call blocks until the receiver has answered or 2 seconds are over, so the local argument
    // buffer outlives its use. A return of 0 means failure or time-out; for crash that is
    // accepted, since the program ends before it can answer.
    if (SendMessageTimeoutW(platform::toHwnd(main), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, 2000, &result) == 0 &&
        fault != "crash") {
        fError = "the simulator of process " + std::to_string(process) + " did not take the fault";
        return false;
    }
    return true;
}

} // namespace tools
