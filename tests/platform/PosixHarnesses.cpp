// The harnesses of POSIX systems: the in-process fake, and the desktop backend with simulator processes.
#include "SimulatorHarness.h"

#include "platform/Text.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowConnection.h"
#include "platform/desktop/WindowProtocol.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "platform/VirtualClock.h"
#include "simulator/server/ServerLogic.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

using platform::ProcessId;

namespace {

// Gives tests one harness interface over two very different worlds. FakeHarness calls the
// simulated servers directly and moves time by hand, so its waits take no real time.
// DesktopHarness starts from real processes: it injects faults through control requests on a
// connection, polls in real time and ends servers with signals. Both find the servers to clean up
// by comparing executable paths with a folder, which is resolved first so that links in it do not
// spoil the match. The two create functions at the end are the only way in from outside.
bool isBelow(const std::u16string& path, const std::filesystem::path& folder)
{
    return platform::toUtf8(path).starts_with(std::filesystem::weakly_canonical(folder).string());
}

class FakeHarness final : public SimulatorHarness
{
public:
    FakeHarness() : fWindows(fClock) {}

    platform::WindowSystem& windows() override { return fWindows; }
    std::string name() const override { return "fake"; }
    std::filesystem::path simulatorBinary() const override { return {}; }
    // Ports are only counted up and not bound here, so each call gives a different number.
    int freePort() override { return fNextPort++; }

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override
    {
        // The condition is checked before time moves, so one that already holds costs nothing, and
        // it is checked once more at the limit: a timeout of 100 gives eleven checks, at 0, 10 and
        // so on up to 100.
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            if (condition()) {
                return true;
            }
            // Nothing else in this harness advances the clock, so work that waits for a certain
            // time comes due only through this step.
            fClock.advance(10);
        }
        return false;
    }

    void injectOutput(ProcessId process, const std::u16string& line) override
    {
        // The lookup gives null for a process the fake does not know, and the request is then
        // dropped without an error.
        if (simulator::ServerLogic* server = fWindows.server(process)) {
            server->injectOutput(line);
        }
    }
    void hang(ProcessId process) override { fWindows.setHung(process, true); }
    void crash(ProcessId process) override { fWindows.endProcess(process); }
    void switchOn(ProcessId process, Fault fault) override
    {
        if (simulator::ServerLogic* server = fWindows.server(process)) {
            if (fault == Fault::StayOpenAfterConfirm) {
                server->setStayOpenAfterConfirm(true);
            } else {
                // Any fault other than StayOpenAfterConfirm lands here, and
                // DesktopHarness::switchOn decides the same way. A new Fault value needs a branch
                // in both.
                server->setStopWithoutConfirm(true);
            }
        }
    }
    // The spy is a program of its own: it cannot see the windows of this process's fake.
    std::optional<std::string> runSpy(const std::u16string&) override { return std::nullopt; }

    void endProcessesBelow(const std::filesystem::path& folder) override
    {
        for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
            if (isBelow(process.executablePath, folder)) {
                fWindows.endProcess(process.processId);
            }
        }
    }

private:
    // Must be declared before fWindows, which is constructed with it. The fixed start makes times
    // the same in each run.
    platform::VirtualClock fClock{1'700'000'000'000};
    platform::FakeWindowSystem fWindows;
    int fNextPort = 40000;
};

class DesktopHarness final : public SimulatorHarness
{
public:
    explicit DesktopHarness(int replyTimeoutMs) : fWindows(replyTimeoutMs) {}

    platform::WindowSystem& windows() override { return fWindows; }
    std::string name() const override { return "desktop"; }
    std::filesystem::path simulatorBinary() const override { return PENDREL_SIMULATOR_BINARY; }

    int freePort() override
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address was zeroed, so its port is 0, which asks the system to pick a free one.
        // getsockname then reads back which it chose.
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        // Closed before the number is returned, so that a server can bind the port itself.
        close(fd);
        return ntohs(address.sin_port);
    }

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override
    {
        return pollInRealTime(condition, timeoutMs);
    }

    void injectOutput(ProcessId process, const std::u16string& line) override
    {
        // Escaping keeps a line that contains line ends or backslashes within a single request.
        control(process, "sim.output " + platform::escapeProtocolText(line));
    }
    void hang(ProcessId process) override { control(process, "sim.fault hang 0"); }
    void crash(ProcessId process) override { control(process, "sim.fault crash"); }
    void switchOn(ProcessId process, Fault fault) override
    {
        control(process, fault == Fault::StayOpenAfterConfirm ? "sim.fault stayopen 1" : "sim.fault noconfirm 1");
    }

    std::optional<std::string> runSpy(const std::u16string& executable) override
    {
        const std::string command = std::string(PENDREL_SPY_BINARY) + " '" + platform::toUtf8(executable) + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return std::nullopt;
        }
        std::string listing;
        char buffer[4096];
        while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
            listing.append(buffer, read);
        }
        // A listing counts only if the spy exited with 0. Otherwise the caller gets no value,
        // which differs from an empty listing.
        return pclose(pipe) == 0 ? std::optional(listing) : std::nullopt;
    }

    void endProcessesBelow(const std::filesystem::path& folder) override
    {
        // Takes a new snapshot on each call, so the wait below sees the list shrink, and the
        // second round signals only processes that are still there.
        const auto running = [&] {
            std::vector<ProcessId> found;
            for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
                if (isBelow(process.executablePath, folder)) {
                    found.push_back(process.processId);
                }
            }
            return found;
        };
        for (const ProcessId process : running()) {
            kill(static_cast<pid_t>(process), SIGTERM);
        }
        // Servers get up to 3 seconds to end after SIGTERM. SIGKILL is for those that cannot
        // react, such as a hung one.
        if (!waitUntil([&] { return running().empty(); }, 3000)) {
            for (const ProcessId process : running()) {
                kill(static_cast<pid_t>(process), SIGKILL);
            }
        }
    }

private:
    void control(ProcessId process, const std::string& request)
    {
        // Opens a connection for this one request and closes it on return. It has its own timeout
        // of 2000, so a harness created with a short reply timeout can still control its servers.
        // The answer is not passed on; callers wait for the effect instead.
        platform::WindowConnection connection(process, 2000);
        connection.request(request);
    }

    platform::DesktopWindowSystem fWindows;
};

} // namespace

std::unique_ptr<SimulatorHarness> createFakeHarness()
{
    return std::make_unique<FakeHarness>();
}

std::unique_ptr<SimulatorHarness> createDesktopHarness(int replyTimeoutMs)
{
    return std::make_unique<DesktopHarness>(replyTimeoutMs);
}

} // namespace testing_support
