// The inventory over the desktop backend, with two real simulator processes.

#include "SimulatorHarness.h"

#include "serverwindow/Processes.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace testing_support;

namespace {

// Returns null if no control has the handle. The pointer leads into the window's own list, so it
// must not be kept beyond the inventory's next refresh.
const TControlItem* controlWithHandle(const TWindowItem& window, platform::WindowHandle handle)
{
    const auto found = std::ranges::find(window.Controls(), handle, &TControlItem::Handle);
    return found != window.Controls().end() ? &*found : nullptr;
}


} // namespace

TEST(ProcessesDesktopTest, TwoRunningServersAreRecordedWithTheWindowsTheMapLooksFor)
{
    TemporaryFolder folder;
    const std::unique_ptr<SimulatorHarness> harness = createDesktopHarness();
    const ServersBelow servers(*harness, folder.path());
    std::vector<std::u16string> executables;
    std::vector<platform::ProcessId> processes;
    for (const char* name : {"Server1", "Server2"}) {
        executables.push_back(harness->installServer(folder.path() / name, simulator::ServerFolderOptions()));
        processes.push_back(harness->startServer(executables.back()));
        // A start that fails gives process id 0, and going on would look for the windows of no
        // process.
        ASSERT_NE(processes.back(), 0u) << "the server window did not appear";
        harness->injectOutput(processes.back(), u"Hello from " + platform::fromUtf8(name));
        const platform::WindowHandle output = harness->findServerWindow(processes.back()).output;
        // The servers run as processes of their own, so the injected line arrives some time later.
        // Without this wait the refresh could record an output box that is still empty.
        ASSERT_TRUE(harness->waitUntil([&] { return !harness->windows().windowText(output).empty(); }));
    }

    TProcesses inventory(harness->windows());
    // Only the first name is changed to upper case, so the test covers a search spelled
    // differently from the running path as well as one given unchanged.
    inventory.AddSearchFilename(QString::fromStdU16String(executables[0]).toUpper());
    inventory.AddSearchFilename(QString::fromStdU16String(executables[1]));
    inventory.Refresh();

    ASSERT_EQ(inventory.Count(), 2);
    for (const TProcessItem& process : inventory.Items()) {
        // The inventory's order is not assumed to be the starting order. The process id gives the
        // position in processes, and that position picks the matching executable and greeting.
        const auto at = std::ranges::find(processes, process.ProcID());
        ASSERT_NE(at, processes.end());
        const std::size_t server = static_cast<std::size_t>(at - processes.begin());
        EXPECT_EQ(process.Filename(), QString::fromStdU16String(executables[server]).toLower());

        // The harness finds the windows by its own means, which gives the inventory's handles
        // something independent to be compared with.
        const ServerWindowHandles expected = harness->findServerWindow(process.ProcID());
        const auto main = std::ranges::find(process.Windows(), expected.main, &TWindowItem::Handle);
        ASSERT_NE(main, process.Windows().end());
        EXPECT_EQ(main->ItemClass(), u"TDedicatedForm"_s);
        EXPECT_TRUE(main->Title().startsWith(u"Condor dedicated server version "_s));
        const TControlItem* flightPlans = controlWithHandle(*main, expected.flightPlans);
        ASSERT_NE(flightPlans, nullptr);
        EXPECT_EQ(flightPlans->ItemClass(), u"TspListBox"_s);
        EXPECT_EQ(flightPlans->Rect(), (platform::Rect{10, 40, -310, -480}));
        const TControlItem* output = controlWithHandle(*main, expected.output);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->ItemClass(), u"TspSkinMemo"_s);
        // Positions start at 0 and folder names at 1, so position 0 expects "Hello from Server1".
        // Only the end is compared, since the server may have written other output before the
        // greeting.
        EXPECT_TRUE(output->Text().endsWith(u"Hello from Server"_s + QString::number(server + 1)));
    }
}
