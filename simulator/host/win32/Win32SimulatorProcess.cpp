// The simulator as a Windows program: the server's logic drives a window model, and the model is shown
// as real windows that the supervisor reads and works with the ordinary window messages.
#include "simulator/host/SimulatorProcess.h"

#include "simulator/host/win32/Win32WindowMirror.h"
#include "simulator/host/win32/WinsockPortClaims.h"
#include "simulator/server/ServerLogic.h"

#include "platform/Clock.h"
#include "platform/win32/Win32Registry.h"
#include "platform/Text.h"

#include <charconv>
#include <cstdio>

namespace simulator {

namespace {

bool startsMinimized()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) {
        return false;
    }
    return startup.wShowWindow == SW_SHOWMINNOACTIVE || startup.wShowWindow == SW_MINIMIZE ||
           startup.wShowWindow == SW_SHOWMINIMIZED;
}

int numberOf(const std::u16string& text)
{
    const std::string digits = platform::toUtf8(text);
    int value = -1;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// A hung program answers nothing, for a while or until it is ended.
void hangFor(int milliseconds)
{
    do {
        Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 1000);
    } while (milliseconds == 0);
}

// Carries out the test control channel's requests on the running server.
class ControlRequests
{
public:
    void attach(ServerLogic& logic) { fLogic = &logic; }

    void handle(ControlRequest request, const std::u16string& argument)
    {
        if (fLogic == nullptr) {
            return;
        }
        switch (request) {
        case ControlRequest::Output:
            fLogic->injectOutput(argument);
            break;
        case ControlRequest::Status:
            fLogic->injectStatus(argument);
            break;
        case ControlRequest::Hang:
            if (const int milliseconds = numberOf(argument); milliseconds >= 0) {
                // The sender is released first and then finds the program hung from its very next request.
                ReplyMessage(TRUE);
                hangFor(milliseconds);
            }
            break;
        case ControlRequest::Crash:
            TerminateProcess(GetCurrentProcess(), 70);
            break;
        case ControlRequest::RefuseClose:
            fLogic->setRefuseClose(numberOf(argument) > 0);
            break;
        case ControlRequest::LoadDelay:
            fLogic->setLoadDelay(numberOf(argument));
            break;
        case ControlRequest::StayOpen:
            fLogic->setStayOpenAfterConfirm(numberOf(argument) > 0);
            break;
        case ControlRequest::NoConfirm:
            fLogic->setStopWithoutConfirm(numberOf(argument) > 0);
            break;
        }
    }

private:
    ServerLogic* fLogic = nullptr;
};

} // namespace

void useStartingConsole()
{
    // Output redirected to a file or pipe already has its place; only a bare start from a console
    // needs that console attached.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

std::filesystem::path ownExecutablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

int runSimulatorProcess(const std::vector<std::string>& arguments)
{
    platform::SystemClock clock;
    WinsockPortClaims ports;
    WindowModel model(GetCurrentProcessId(), GetCurrentThreadId());
    ControlRequests control;
    Win32WindowMirror mirror(model, [&control](ControlRequest request, const std::u16string& argument) {
        control.handle(request, argument);
    });
    const platform::Win32Registry registry;
    ServerLogic logic(model, clock, ports, ServerSetup::load(ownExecutablePath().parent_path(), arguments, registry),
                      startsMinimized());
    control.attach(logic);
    for (const std::string& problem : logic.setupProblems()) {
        std::fprintf(stderr, "pendrel-simulator: %s\n", problem.c_str());
    }
    while (!logic.closed() && mirror.pumpMessages(10)) {
        logic.tick();
    }
    return 0;
}

} // namespace simulator
