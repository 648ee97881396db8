#include "SimulatorHarness.h"

#include "platform/Text.h"
#include "platform/WindowHandles.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowConnection.h"
#include "platform/desktop/WindowProtocol.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/fake/VirtualClock.h"
#include "simulator/server/ServerLogic.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

using platform::ProcessId;
using platform::WindowHandle;

TemporaryFolder::TemporaryFolder()
{
    std::random_device random;
    fPath = std::filesystem::temp_directory_path() /
            ("pendrel-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(fPath);
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    std::filesystem::remove_all(fPath, error);
}

std::u16string SimulatorHarness::installServer(const std::filesystem::path& folder, simulator::ServerFolderOptions options)
{
    options.port = freePort();
    simulator::installServerFolder(folder, simulatorBinary(), options);
    const std::filesystem::path executable = folder / "CondorDedicated.exe";
    if (simulatorBinary().empty()) {
        // The fake only needs the file to exist.
        std::ofstream(executable) << "simulated";
    }
    return platform::fromUtf8(std::filesystem::weakly_canonical(executable).string());
}

std::vector<platform::ProcessEntry> SimulatorHarness::processesOf(const std::u16string& executable)
{
    std::vector<platform::ProcessEntry> matching;
    for (platform::ProcessEntry& process : windows().processSnapshot()) {
        if (process.executablePath == executable) {
            matching.push_back(std::move(process));
        }
    }
    return matching;
}

ProcessId SimulatorHarness::startServer(const std::u16string& executable, platform::ShowMode showMode)
{
    const std::filesystem::path path(platform::toUtf8(executable));
    if (!windows().openFile(executable, u"", platform::fromUtf8(path.parent_path().string()), showMode)) {
        return 0;
    }
    ProcessId found = 0;
    waitUntil([&] {
        for (const platform::ProcessEntry& process : processesOf(executable)) {
            if (findServerWindow(process.processId).complete()) {
                found = process.processId;
            }
        }
        return found != 0;
    });
    return found;
}

ServerWindowHandles SimulatorHarness::findServerWindow(ProcessId process)
{
    platform::WindowSystem& w = windows();
    ServerWindowHandles handles;
    for (const WindowHandle window : w.threadWindows(process)) {
        if (w.className(window) != u"TDedicatedForm" || !w.windowText(window).starts_with(u"Condor dedicated server version")) {
            continue;
        }
        handles.main = window;
        const platform::Rect frame = w.windowRect(window);
        for (const WindowHandle control : w.childWindows(window)) {
            const std::u16string kind = w.className(control);
            const platform::Rect rect = w.windowRect(control);
            const int left = rect.left - frame.left;
            const int top = rect.top - frame.top;
            const auto inArea = [&](int l, int t, int r, int b) { return left >= l && left <= r && top >= t && top <= b; };
            if (kind == u"TspSkinMemo" && handles.output == 0) {
                handles.output = control;
            } else if (kind == u"TspSkinEdit" && handles.input == 0) {
                handles.input = control;
            } else if (kind == u"TspListBox" && inArea(0, 0, 100, 120) && handles.flightPlans == 0) {
                handles.flightPlans = control;
            } else if (kind == u"TspListBox" && inArea(500, 100, 600, 150) && handles.status == 0) {
                handles.status = control;
            } else if (kind == u"TspListBox" && inArea(500, 200, 600, 250) && handles.pilots == 0) {
                handles.pilots = control;
            }
        }
        break;
    }
    return handles;
}

WindowHandle SimulatorHarness::findDialog(ProcessId process, const std::u16string& title)
{
    platform::WindowSystem& w = windows();
    for (const WindowHandle window : w.threadWindows(process)) {
        if (w.className(window) == u"TspMessageForm" && w.windowText(window).starts_with(title) &&
            !w.childWindows(window).empty()) {
            return window;
        }
    }
    return 0;
}

std::vector<std::u16string> linesOf(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::u16string line;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == u'\r' || text[at] == u'\n') {
            lines.push_back(line);
            line.clear();
            if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
                ++at;
            }
        } else {
            line += text[at];
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

bool containsLine(platform::WindowSystem& windows, WindowHandle memo, const std::u16string& line)
{
    const std::vector<std::u16string> lines = linesOf(windows.windowText(memo, 65535));
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool anyItemStartsWith(platform::WindowSystem& windows, WindowHandle listBox, const std::u16string& prefix)
{
    for (const std::u16string& item : windows.listBoxItems(listBox)) {
        if (item.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

namespace {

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
    int freePort() override { return fNextPort++; }

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override
    {
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            if (condition()) {
                return true;
            }
            fClock.advance(10);
        }
        return false;
    }

    void injectOutput(ProcessId process, const std::u16string& line) override
    {
        if (simulator::ServerLogic* server = fWindows.server(process)) {
            server->injectOutput(line);
        }
    }
    void hang(ProcessId process) override { fWindows.setHung(process, true); }
    void crash(ProcessId process) override { fWindows.endProcess(process); }

    void endProcessesBelow(const std::filesystem::path& folder) override
    {
        for (const platform::ProcessEntry& process : fWindows.processSnapshot()) {
            if (isBelow(process.executablePath, folder)) {
                fWindows.endProcess(process.processId);
            }
        }
    }

private:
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
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs) override
    {
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void injectOutput(ProcessId process, const std::u16string& line) override
    {
        control(process, "sim.output " + platform::escapeProtocolText(line));
    }
    void hang(ProcessId process) override { control(process, "sim.fault hang 0"); }
    void crash(ProcessId process) override { control(process, "sim.fault crash"); }

    void endProcessesBelow(const std::filesystem::path& folder) override
    {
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
        if (!waitUntil([&] { return running().empty(); }, 3000)) {
            for (const ProcessId process : running()) {
                kill(static_cast<pid_t>(process), SIGKILL);
            }
        }
    }

private:
    void control(ProcessId process, const std::string& request)
    {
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
