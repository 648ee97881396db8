/*
 * Controls simulator processes from the outside for the scenarios. Requests such as injected
 * output, a hang or a crash all go through control(), which finds the server window of the process
 * anew and sends it a WM_COPYDATA message. Other parts find a free port, run the spy program and
 * end leftover processes. The simulator and the spy are looked up in the folder of the running
 * test program, so they must lie beside it.
 */
#include "Win32Harness.h"

#include "platform/Text.h"
#include "platform/win32/Win32Conversions.h"
#include "simulator/host/win32/ControlMessage.h"

#include <winsock2.h>

#include <cstdio>

namespace testing_support {

using platform::ProcessId;

std::filesystem::path ownFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

Win32Harness::Win32Harness(unsigned replyTimeoutMs) : fWindows(replyTimeoutMs)
{
}

std::filesystem::path Win32Harness::simulatorBinary() const
{
    return ownFolder() / "pendrel-simulator.exe";
}

// The address is zeroed, so bind() asks for port 0 and the system picks an unused one, which
// getsockname() writes back. The probe is closed before returning so that the caller can bind the
// port itself.
int Win32Harness::freePort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    WSACleanup();
    // The port arrives in network byte order: 5000 is 0x1388 and would read as 0x8813, or 34835,
    // without the conversion.
    return ntohs(address.sin_port);
}

bool Win32Harness::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return pollInRealTime(condition, timeoutMs);
}

void Win32Harness::control(ProcessId process, unsigned long request, const std::u16string& argument)
{
    const HWND main = platform::toHwnd(findServerWindow(process).main);
    COPYDATASTRUCT data{};
    data.dwData = request;
    // Counts bytes and leaves out the terminating null, so u"0" is sent as 2 bytes and the
    // receiver must go by this length.
    data.cbData = static_cast<DWORD>(argument.size() * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(argument.data());
    DWORD_PTR result = 0;
    // WM_COPYDATA has to be sent rather than posted, because the data is valid only during the
    // call. The timeout keeps a process that hangs or crashes from blocking the tests; the caller
    // is not told whether the request arrived.
    SendMessageTimeoutW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000, &result);
}

void Win32Harness::injectOutput(ProcessId process, const std::u16string& line)
{
    control(process, static_cast<unsigned long>(simulator::ControlRequest::Output), line);
}

void Win32Harness::hang(ProcessId process)
{
    control(process, static_cast<unsigned long>(simulator::ControlRequest::Hang), u"0");
}

void Win32Harness::crash(ProcessId process)
{
    control(process, static_cast<unsigned long>(simulator::ControlRequest::Crash), u"");
}

void Win32Harness::switchOn(ProcessId process, Fault fault)
{
    // Every fault other than StayOpenAfterConfirm ends up as NoConfirm, so a further Fault value
    // needs its own branch.
    const simulator::ControlRequest request = fault == Fault::StayOpenAfterConfirm
                                                  ? simulator::ControlRequest::StayOpen
                                                  : simulator::ControlRequest::NoConfirm;
    control(process, static_cast<unsigned long>(request), u"1");
}

std::optional<std::string> Win32Harness::runSpy(const std::u16string& executable)
{
    // The command runs through cmd.exe, which strips the outermost pair of quotes. The extra pair
    // leaves the quotes around both paths intact, so either may contain spaces.
    const std::wstring command =
        L"\"\"" + (ownFolder() / "pendrel-spy.exe").wstring() + L"\" \"" + platform::toWide(executable) + L"\"\"";
    FILE* pipe = _wpopen(command.c_str(), L"rb");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string listing;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
        listing.append(buffer, read);
    }
    // A listing counts only if the spy exits with 0; otherwise the text read so far is dropped.
    return _pclose(pipe) == 0 ? std::optional(listing) : std::nullopt;
}

std::vector<ProcessId> Win32Harness::processesBelow(const std::filesystem::path& folder)
{
    const std::u16string prefix = platform::lowerAscii(pathText(folder));
    std::vector<ProcessId> found;
    for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
        // Both sides are lowered, as Windows paths ignore case. A process whose path is empty does
        // not match.
        if (platform::lowerAscii(process.executablePath).starts_with(prefix)) {
            found.push_back(process.processId);
        }
    }
    return found;
}

void Win32Harness::endProcessesBelow(const std::filesystem::path& folder)
{
    for (const ProcessId process : processesBelow(folder)) {
        // A process that has already gone, or may not be opened, gives a null handle and is passed
        // over.
        if (const HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, process)) {
            TerminateProcess(handle, 1);
            CloseHandle(handle);
        }
    }
    // TerminateProcess only starts the ending, so this waits up to 3 seconds until the snapshot no
    // longer shows any.
    waitUntil([&] { return processesBelow(folder).empty(); }, 3000);
}

} // namespace testing_support
