#include "simulator/host/SimulatorProcess.h"

#include "simulator/host/UdpPortClaims.h"
#include "simulator/host/WindowRequestHandler.h"
#include "simulator/host/WindowSocketServer.h"
#include "simulator/server/IniFile.h"
#include "simulator/server/ServerFolderInstaller.h"

#include "platform/Clock.h"
#include "platform/desktop/WindowProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace simulator {

namespace {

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

std::filesystem::path ownFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

} // namespace

int runSimulatorProcess(const std::vector<std::string>& arguments)
{
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const auto process = static_cast<platform::ProcessId>(getpid());
    platform::SystemClock clock;
    UdpPortClaims ports;
    SimulatedServer server(process, process, ownFolder(), arguments, clock, ports, startsMinimized());

    int hangMs = -1;
    WindowRequestHandler::Faults faults;
    faults.hang = [&hangMs](int milliseconds) { hangMs = milliseconds; };
    faults.crash = [] { std::_Exit(70); };
    WindowRequestHandler handler(server, faults);
    WindowSocketServer socket(platform::windowSocketPath(process),
                              [&handler](const std::string& request) { return handler.handle(request); });
    if (!socket.listening()) {
        std::fprintf(stderr, "cannot listen on %s\n", platform::windowSocketPath(process).c_str());
        return 1;
    }
    while (!server.logic().closed() && gStopRequested == 0) {
        socket.serve(10);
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

int installFromCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: pendrel-simulator --install <folder> [--Option=value ...]\n");
        return 2;
    }
    std::string overrides = "[o]\n";
    for (std::size_t index = 2; index < arguments.size(); ++index) {
        if (arguments[index].starts_with("--")) {
            overrides += arguments[index].substr(2) + '\n';
        }
    }
    const IniFile given = IniFile::parse(overrides);
    ServerFolderOptions options;
    options.port = static_cast<int>(given.integer("o", "Port", options.port));
    options.serverName = given.text("o", "ServerName", options.serverName);
    options.language = given.text("o", "Language", options.language);
    options.timeScale = given.real("o", "TimeScale", options.timeScale);
    options.joinTimeLimit = given.integer("o", "JoinTimeLimit", options.joinTimeLimit);
    options.badPorts = given.text("o", "BadPorts");
    if (const std::optional<std::string> scenario = given.value("o", "Scenario")) {
        std::ifstream file(*scenario, std::ios::binary);
        options.scenario.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!installServerFolder(arguments[1], self, options)) {
        std::fprintf(stderr, "could not set up %s\n", arguments[1].c_str());
        return 1;
    }
    std::printf("%s\n", (std::filesystem::path(arguments[1]) / "CondorDedicated.exe").c_str());
    return 0;
}

} // namespace simulator
