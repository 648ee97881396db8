// The server's output box and status box as the supervision reads them, through the in-process window
// system on a simulated server: the output interpreter and the pilot list it fills. The input is a run
// of supervision cycles separated by form feeds; in each, the text before a vertical tab (if any) is
// the status box, one line per item, and the rest is the whole output box.
#include "FuzzSupport.h"
#include "core/ListBoxView.h"
#include "platform/Text.h"
#include "platform/VirtualClock.h"
#include "settings/Configuration.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "simulator/server/ServerFolderInstaller.h"
#include "simulator/server/ServerLogic.h"
#include "supervision/ServerOutputHandler.h"
#include "supervision/ServerOutputInterpreter.h"
#include "supervision/UserList.h"

#include <QCoreApplication>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::size_t kMostCycles = 8;

// What the supervision unit does with the interpreter's reports, as far as the pilot list is concerned.
class PilotListHandler final : public TIgnoringOutputHandler
{
public:
    explicit PilotListHandler(TUserList& users) : fUsers(users) {}

    void VoteForKickHandling(const QString& textLine) override { fUsers.VoteKick(textLine); }
    void CheckForAbuse(const QString& textLine) override { fUsers.AddWarning(TextBeforeColon(textLine)); }

private:
    static QString TextBeforeColon(const QString& line) { return line.section(u':', 0, 0); }

    TUserList& fUsers;
};

// A simulated server on the in-process window system, with the two boxes the interpreter reads.
struct Server
{
    Server()
    {
        const std::filesystem::path folder = fuzzing::scratchFolder() / "Server";
        simulator::installServerFolder(folder, {}, simulator::ServerFolderOptions{});
        fuzzing::writeFile(folder / "CondorDedicated.exe", "simulated");
        process = windows.startServer(platform::fromUtf8((folder / "CondorDedicated.exe").string()));
        for (int waited = 0; waited < 100 && !findBoxes(); ++waited) {
            clock.advance(100);
        }
        fuzzing::check(output != 0 && status != 0, "the simulated server window has no output or status box");
    }

    bool findBoxes()
    {
        for (const platform::ProcessEntry& entry : windows.processSnapshot()) {
            for (const platform::ThreadId thread : entry.threadIds) {
                for (const platform::WindowHandle window : windows.threadWindows(thread)) {
                    if (windows.className(window) == u"TDedicatedForm") {
                        findBoxesIn(window);
                    }
                }
            }
        }
        return output != 0 && status != 0;
    }

    void findBoxesIn(platform::WindowHandle window)
    {
        const platform::Rect frame = windows.windowRect(window);
        for (const platform::WindowHandle control : windows.childWindows(window)) {
            const std::u16string kind = windows.className(control);
            const platform::Rect rect = windows.windowRect(control);
            const int left = rect.left - frame.left;
            const int top = rect.top - frame.top;
            if (kind == u"TspSkinMemo" && output == 0) {
                output = control;
            } else if (kind == u"TspListBox" && left >= 500 && left <= 600 && top >= 100 && top <= 150) {
                status = control;
            }
        }
    }

    platform::VirtualClock clock;
    platform::FakeWindowSystem windows{clock};
    platform::ProcessId process = 0;
    platform::WindowHandle output = 0;
    platform::WindowHandle status = 0;
};

// Every pilot's list-box entry shows that pilot, and the list box shows nobody else.
void checkPilotList(const TUserList& users, const TMemoryListBox& listBox)
{
    std::set<int> entries;
    for (const TUser& user : users.Users()) {
        if (user.ListBoxIndex == TUser::kNoListBoxEntry) {
            continue;
        }
        fuzzing::check(user.ListBoxIndex >= 0 && user.ListBoxIndex < listBox.count(),
                       "a pilot's list-box entry is out of the list box");
        fuzzing::check(listBox.itemText(user.ListBoxIndex) == user.Name,
                       "a pilot's list-box entry shows another name");
        fuzzing::check(entries.insert(user.ListBoxIndex).second, "two pilots share one list-box entry");
    }
    fuzzing::check(static_cast<int>(entries.size()) == listBox.count(),
                   "the list box shows a pilot without a record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_output_interpreter";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Server server;

    TMemoryListBox listBox;
    TUserList users(server.clock, &listBox);
    PilotListHandler handler(users);
    TConfiguration configuration;
    configuration.DedicatedServers.resize(1);
    configuration.CTDB.NameOfServerCrawler = u"CRAWLER"_s;
    TServerOutputInterpreter interpreter(server.windows, users, handler, configuration, 0);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> cycles = fuzzing::split(input, '\f');
    simulator::ServerLogic* logic = server.windows.server(server.process);
    for (std::size_t cycle = 0; cycle < cycles.size() && cycle < kMostCycles; ++cycle) {
        std::string_view output = cycles[cycle];
        logic->injectStatus(u"");
        if (const std::size_t tab = output.find('\v'); tab != std::string_view::npos) {
            for (const std::string_view line : fuzzing::split(output.substr(0, tab), '\n')) {
                logic->injectStatus(platform::fromUtf8(line));
            }
            output.remove_prefix(tab + 1);
        }
        server.windows.setWindowText(server.output, platform::fromUtf8(output));
        interpreter.ReadServerWindow(server.status, server.output);
        const TInterpretation result = interpreter.InterpretServerText(static_cast<int>(cycle % 5));
        if (result.serverStopped || result.serverRestarted) {
            users.ServerStopped();
        }
        users.CheckVotes(false);
        checkPilotList(users, listBox);
        server.clock.advance(1000);
    }
    return 0;
}
