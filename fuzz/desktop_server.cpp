// The server side of the desktop window protocol: request lines as a simulated server program answers
// them from its window model. The input holds one request per line; "@<digit>" stands for the handle of
// that window of the server (0: its main window, then its controls), so requests reach real windows.
#include "FuzzSupport.h"
#include "platform/VirtualClock.h"
#include "simulator/fake/FakeRegistry.h"
#include "simulator/host/WindowRequestHandler.h"
#include "simulator/server/PortClaims.h"
#include "simulator/server/ServerFolderInstaller.h"

#include <set>

namespace {

constexpr platform::ProcessId kProcess = 4000;
constexpr std::size_t kMostRequests = 64;

class FreePorts final : public simulator::PortClaims
{
public:
    bool claim(int port) override { return fTaken.insert(port).second; }
    void release(int port) override { fTaken.erase(port); }

private:
    std::set<int> fTaken;
};

const std::filesystem::path& serverFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path installed = fuzzing::scratchFolder() / "Server";
        simulator::installServerFolder(installed, {}, simulator::ServerFolderOptions{});
        return installed;
    }();
    return folder;
}

std::string withHandles(std::string_view request, const std::vector<platform::WindowHandle>& windows)
{
    std::string line;
    for (std::size_t at = 0; at < request.size(); ++at) {
        const bool isReference =
            request[at] == '@' && at + 1 < request.size() && request[at + 1] >= '0' && request[at + 1] <= '9';
        if (!isReference) {
            line += request[at];
            continue;
        }
        const auto index = static_cast<std::size_t>(request[++at] - '0');
        line += std::to_string(index < windows.size() ? windows[index] : 0);
    }
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::VirtualClock clock;
    FreePorts ports;
    const platform::FakeRegistry registry;
    simulator::SimulatedServer server(kProcess, kProcess, serverFolder(), {}, registry, clock, ports, false);
    // The window shows its controls a reaction time after it appears.
    clock.advance(1000);
    server.logic().tick();
    std::vector<platform::WindowHandle> windows = server.model().topLevelWindows(kProcess);
    fuzzing::check(!windows.empty(), "the simulated server shows no window");
    const std::vector<platform::WindowHandle> controls = server.model().descendants(windows.front());
    windows.insert(windows.end(), controls.begin(), controls.end());

    simulator::WindowRequestHandler handler(server, {[](int) {}, [] {}});
    const std::vector<std::string_view> requests =
        fuzzing::split(std::string_view(reinterpret_cast<const char*>(data), size), '\n');
    for (std::size_t i = 0; i < requests.size() && i < kMostRequests; ++i) {
        const std::string reply = handler.handle(withHandles(requests[i], windows));
        fuzzing::check(reply == "ok" || reply.starts_with("ok ") || reply.starts_with("error "),
                       "a reply is neither ok nor error", reply);
        fuzzing::check(reply.find('\n') == std::string::npos, "a reply spans more than one line", reply);
        clock.advance(250);
        server.logic().tick();
    }
    return 0;
}
