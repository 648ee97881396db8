/*
 * Runs one simulated server as a Linux process: it sets up signals, server, request handler and
 * window socket, then loops until the server logic closes or a stop signal arrives. Each round
 * serves the socket, publishes the window description, carries out a requested hang and ticks the
 * logic, all on one thread, so a sleep in the loop stops everything.
 */
#include "simulator/host/SimulatorProcess.h"

#include "simulator/host/RegistryFile.h"
#include "simulator/host/UdpPortClaims.h"
#include "simulator/host/WindowDescriptionPublisher.h"
#include "simulator/host/WindowRequestHandler.h"
#include "simulator/host/WindowSocketServer.h"

#include "platform/Clock.h"
#include "platform/desktop/WindowProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace simulator {

namespace {

// A signal handler may do very little, so it just sets this flag and the main loop looks at it.
volatile std::sig_atomic_t gStopRequested = 0;

void onStopSignal(int)
{
    gStopRequested = 1;
}

bool startsMinimized()
{
    const char* mode = std::getenv("PENDREL_SHOW_MODE");
    return mode != nullptr && (std::string(mode) == "showminnoactive" || std::string(mode) == "minimize");
}

} // namespace

void useStartingConsole()
{
}

std::filesystem::path ownExecutablePath()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

int runSimulatorProcess(const std::vector<std::string>& arguments)
{
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    // Without this, writing to a socket whose client has gone would end the process.
    std::signal(SIGPIPE, SIG_IGN);
    const auto process = static_cast<platform::ProcessId>(getpid());
    platform::SystemClock clock;
    UdpPortClaims ports;
    const RegistryFile registry(RegistryFile::userFile());
    SimulatedServer server(process, process, ownExecutablePath().parent_path(), arguments, registry, clock, ports,
                           startsMinimized());
    for (const std::string& problem : server.logic().setupProblems()) {
        std::fprintf(stderr, "pendrel-simulator: %s\n", problem.c_str());
    }

    int hangMs = -1;
    WindowRequestHandler::Faults faults;
    // Only notes the request, so the handler can still return its reply; the loop does the
    // sleeping. -1 means no hang, 0 a hang until a stop signal, and 5000 one of five seconds.
    faults.hang = [&hangMs](int milliseconds) { hangMs = milliseconds; };
    // Leaves at once without running destructors, so the description file stays behind as after a
    // real crash.
    faults.crash = [] { std::_Exit(70); };
    WindowRequestHandler handler(server, faults);
    WindowSocketServer socket(platform::windowSocketPath(process),
                              [&handler](const std::string& request) { return handler.handle(request); });
    if (!socket.listening()) {
        std::fprintf(stderr, "cannot listen on %s\n", platform::windowSocketPath(process).c_str());
        return 1;
    }
    WindowDescriptionPublisher description(platform::windowDescriptionPath(process), handler, server.model());
    while (!server.logic().closed() && gStopRequested == 0) {
        socket.serve(10);
        // Comes before the hang, so the file is up to date while the process answers nothing.
        description.publish();
        if (hangMs >= 0) {
            // A hung program answers nothing, for a while or until it is killed.
            do {
                std::this_thread::sleep_for(std::chrono::milliseconds(hangMs > 0 ? hangMs : 1000));
            } while (hangMs == 0 && gStopRequested == 0);
            hangMs = -1;
        }
        server.logic().tick();
    }
    return 0;
}

} // namespace simulator
