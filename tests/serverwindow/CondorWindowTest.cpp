/*
 * Builds server windows by hand on a ProbedDesktop and checks which handles a TCondorWindow ends
 * up with after a refresh. The fixture keeps one desktop, one inventory and one TWindowRefresh for
 * the length of a test, so each refresh works on what the earlier ones recorded. A test lays out
 * programs first, creates maps for their executable paths, and then refreshes; until that refresh
 * a map has no process and no handles. The later tests also count the fake's process snapshots, to
 * tell a look by name from a cheaper look at processes already known.
 */
#include "ProbedDesktop.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/CondorWindow.h"
#include "serverwindow/Processes.h"
#include "serverwindow/WindowRefresh.h"

#include "platform/Text.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using platform::Rect;
using platform::WindowHandle;
using testing_support::ProbedDesktop;

namespace {

const std::u16string kServer = u"/srv/one/CondorDedicated.exe";

// The controls a server window has, placed relative to the main window's corner.
struct Control
{
    std::u16string className;
    int left;
    int top;
};

// The order matters: addWindow returns the main window as handle 0 and these controls as handles 1
// to 5, and the tests compare by those indexes. The three list boxes share one class, so only
// their position tells them apart; the last two differ in nothing but their top, 120 against 220.
const std::vector<Control> kCompleteWindow = {
    {u"TspListBox", 10, 40},   // flight plans
    {u"TspSkinMemo", 10, 300}, // output
    {u"TspSkinEdit", 10, 560}, // input
    {u"TspListBox", 550, 120}, // status lines
    {u"TspListBox", 550, 220}, // pilots
};

} // namespace

class CondorWindowTest : public ::testing::Test
{
protected:
    CondorWindowTest() : fTranslation(QString(), QString(), QString()), fInventory(fDesktop) {}

    // A program with one top-level window and its controls; returns the handles, window first.
    std::vector<WindowHandle> startWindow(const std::u16string& executable, const std::u16string& className,
                                          const std::u16string& title, const std::vector<Control>& controls)
    {
        simulator::WindowModel& program = fDesktop.startProgram(executable);
        return addWindow(program, className, title, controls);
    }
    // Takes the model rather than a path, so that one process can own several top-level windows,
    // as the message box test needs. The handles come back in creation order, the form first and
    // then one for each control.
    std::vector<WindowHandle> addWindow(simulator::WindowModel& program, const std::u16string& className,
                                        const std::u16string& title, const std::vector<Control>& controls)
    {
        simulator::WindowLayout form;
        form.className = className;
        form.text = title;
        form.rect = Rect{300, 200, 1100, 850};
        // The form has to exist before the loop, because each control names its handle as parent.
        std::vector<WindowHandle> handles{program.create(form)};
        for (const Control& control : controls) {
            simulator::WindowLayout child;
            child.className = control.className;
            child.parent = handles.front();
            // Each control is 200 wide and 60 high whatever its class, so a layout chooses only
            // the top left corner. The flight plans at 10, 40 get the rectangle 10, 40, 210, 100.
            child.rect = Rect{control.left, control.top, control.left + 200, control.top + 60};
            handles.push_back(program.create(child));
        }
        return handles;
    }
    // The maps passed here are all the refresh knows of: a map left out of the list is not updated
    // and does not influence how the processes are looked for.
    bool refresh(std::initializer_list<TCondorWindow*> maps)
    {
        const std::vector<TCondorWindow*> list(maps);
        return fRefresh.GetAllWindowHandles(fInventory, list);
    }

    // Must stay above fInventory: members are built in the order they are declared, and fInventory
    // is constructed from this desktop.
    ProbedDesktop fDesktop;
    TCondorTranslation fTranslation;
    TProcesses fInventory;
    TWindowRefresh fRefresh;
};

TEST_F(CondorWindowTest, FindsTheMainWindowAndItsControls)
{
    const auto handles = startWindow(kServer, u"TDedicatedForm", u"Condor dedicated server version 2.1.4",
                                     kCompleteWindow);
    // The path is given in mixed case and comes back in lower case, which lets it match a process
    // whose path is spelled differently.
    TCondorWindow map(u"/SRV/one/CondorDedicated.exe"_s, fTranslation);
    EXPECT_EQ(map.Path(), u"/srv/one/condordedicated.exe"_s);
    EXPECT_FALSE(map.Complete());
    ASSERT_TRUE(refresh({&map}));
    EXPECT_TRUE(map.Complete());
    EXPECT_EQ(map.MainHandle(), handles[0]);
    EXPECT_EQ(map.FlightBox(), handles[1]);
    EXPECT_EQ(map.ServerOutput(), handles[2]);
    EXPECT_EQ(map.UserInput(), handles[3]);
    EXPECT_EQ(map.ServerBox(), handles[4]);
    EXPECT_EQ(map.UserBox(), handles[5]);
    ASSERT_NE(map.Process(), nullptr);

    map.Clear();
    EXPECT_FALSE(map.Complete());
    EXPECT_EQ(map.Process(), nullptr);
}

TEST_F(CondorWindowTest, OnlyTheRightClassAndTitleMakeTheMainWindow)
{
    struct Case
    {
        std::u16string className;
        std::u16string title;
        bool controls;
        bool found;
    };
    // Each row after the first breaks one condition: the title has to start with the expected
    // words, in the same letter case, the class has to match as a whole, and a window without
    // controls does not count even if class and title are right.
    const Case cases[] = {
        {u"TDedicatedForm", u"Condor dedicated server version 2.1.4", true, true},
        {u"TDedicatedForm", u"My Condor dedicated server version 2", true, false},
        {u"TDedicatedForm", u"condor dedicated server version 2", true, false},
        {u"TDedicatedFormX", u"Condor dedicated server version 2", true, false},
        {u"TDedicatedForm", u"Condor dedicated server version 2", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Programs of earlier rows keep running on the same desktop, so each row gets its own
        // folder, case1 to case5. With a shared path, the window found for row 1 could answer for
        // row 2.
        const std::u16string executable = u"/srv/case" + platform::fromUtf8(std::to_string(++n)) + u"/CondorDedicated.exe";
        startWindow(executable, c.className, c.title, c.controls ? kCompleteWindow : std::vector<Control>{});
        TCondorWindow map(QString::fromStdU16String(executable), fTranslation);
        refresh({&map});
        EXPECT_EQ(map.MainHandle() != 0, c.found) << n;
    }
}

TEST_F(CondorWindowTest, ListBoxesByTheirAreasInclusiveFirstWins)
{
    // A control belongs to an area by its top left corner, and the borders count as inside. Left
    // 101 misses the flight plan area by one, so handles[1] is passed over and handles[2] at 100,
    // 120 is taken. Both 600, 150 and 500, 100 lie in the status area, and the one created first,
    // handles[3], wins. The single missing pilots' box is enough to keep the map incomplete.
    const auto handles = startWindow(kServer, u"TDedicatedForm", u"Condor dedicated server version 2",
                                     {{u"TspListBox", 101, 0},    // just outside the flight-plan area
                                      {u"TspListBox", 100, 120},  // its far corner
                                      {u"TspListBox", 600, 150},  // the status area's far corner
                                      {u"TspListBox", 500, 100},  // a second one there
                                      {u"TspSkinMemo", 10, 300},
                                      {u"TspSkinEdit", 10, 560}});
    TCondorWindow map(QString::fromStdU16String(kServer), fTranslation);
    refresh({&map});
    EXPECT_EQ(map.FlightBox(), handles[2]);
    EXPECT_EQ(map.ServerBox(), handles[3]);
    EXPECT_EQ(map.UserBox(), 0u) << "no list box in the pilots' area";
    EXPECT_FALSE(map.Complete());
}

TEST_F(CondorWindowTest, TwoProcessesOfOneServerAndTwoUnitsOfOneDirectory)
{
    const auto first = startWindow(kServer, u"TDedicatedForm", u"Condor dedicated server version 2", kCompleteWindow);
    // Same path and title but another class, so this second process has no main window. The map
    // still moves on to it as its process while keeping the handles found in the first, so
    // Process() and MainHandle() come from different programs here.
    startWindow(kServer, u"TOtherForm", u"Condor dedicated server version 2", kCompleteWindow);
    TCondorWindow map(QString::fromStdU16String(kServer), fTranslation);
    // Two maps may share one path; each is filled from the same process and gets the same handles.
    TCondorWindow twin(QString::fromStdU16String(kServer), fTranslation);
    refresh({&map, &twin});
    ASSERT_EQ(fInventory.Count(), 2);
    EXPECT_EQ(map.Process(), fInventory.GetItem(1)) << "the last process is kept";
    EXPECT_EQ(map.MainHandle(), first[0]) << "a later process without main window leaves the handles";
    EXPECT_TRUE(map.Complete());
    EXPECT_EQ(twin.Process(), map.Process());
    EXPECT_EQ(twin.ServerOutput(), map.ServerOutput());

    TCondorWindow stopped(u"/srv/two/CondorDedicated.exe"_s, fTranslation);
    refresh({&stopped});
    EXPECT_EQ(stopped.Process(), nullptr);
    EXPECT_FALSE(stopped.Complete());
}

TEST_F(CondorWindowTest, MessageBoxesByTitle)
{
    simulator::WindowModel& program = fDesktop.startProgram(kServer);
    addWindow(program, u"TDedicatedForm", u"Condor dedicated server version 2", kCompleteWindow);
    addWindow(program, u"TspMessageForm", u"Information", {{u"TspButton", 10, 10}});
    const auto confirm = addWindow(program, u"TspMessageForm", u"Confirm", {{u"TspButton", 10, 10}});
    // This title also begins with "Confirm", yet the lookups below answer with the box created
    // before it.
    addWindow(program, u"TspMessageForm", u"Confirm later", {});
    TCondorWindow map(QString::fromStdU16String(kServer), fTranslation);
    EXPECT_EQ(map.GetDialogBox(u"Confirm"_s), 0u) << "no process yet";
    refresh({&map});
    EXPECT_EQ(map.GetDialogBox(u"Confirm"_s), confirm[0]);
    // The beginning of a title is enough to match, so callers should pass as much of it as they
    // need to tell boxes apart.
    EXPECT_EQ(map.GetDialogBox(u"Conf"_s), confirm[0]);
    EXPECT_EQ(map.GetDialogBox(QString()), 0u) << "an empty title never matches";
    EXPECT_EQ(map.GetDialogBox(u"Warning"_s), 0u);
}

TEST_F(CondorWindowTest, RefreshesWhileEveryServerIsKnownLookAtTheirProcessesAloneAndByNameNowAndThen)
{
    const std::u16string second = u"/srv/two/CondorDedicated.exe";
    startWindow(kServer, u"TDedicatedForm", u"Condor dedicated server version 2", kCompleteWindow);
    startWindow(second, u"TDedicatedForm", u"Condor dedicated server version 2", kCompleteWindow);
    TCondorWindow one(QString::fromStdU16String(kServer), fTranslation);
    TCondorWindow two(QString::fromStdU16String(second), fTranslation);
    // The counter shows which way a refresh went: it rises by one for a look by name and stays put
    // when only the known processes are checked.
    const auto namedLooks = [this] { return fDesktop.fake().snapshots(); };
    const int first = namedLooks();
    ASSERT_TRUE(refresh({&one, &two}));
    EXPECT_EQ(namedLooks(), first + 1) << "servers not yet known are looked for by name";

    // A second program of a known server's path, seen by the look by name that comes now and then.
    const auto later = startWindow(kServer, u"TDedicatedForm", u"Condor dedicated server version 2", kCompleteWindow);
    // Runs one refresh fewer than kFullLookEvery, all of them without a look by name. The refresh
    // after the loop is the one that completes the count and finds the later program.
    for (int refreshes = 1; refreshes < TWindowRefresh::kFullLookEvery; ++refreshes) {
        ASSERT_TRUE(refresh({&one, &two}));
        EXPECT_TRUE(one.Complete() && two.Complete());
    }
    EXPECT_EQ(namedLooks(), first + 1) << "known servers are looked at alone";
    EXPECT_NE(one.MainHandle(), later[0]);
    ASSERT_TRUE(refresh({&one, &two}));
    EXPECT_EQ(namedLooks(), first + 2);
    EXPECT_EQ(one.MainHandle(), later[0]) << "the later program of the path counts, as at every look by name";

    TCondorWindow stopped(u"/srv/three/CondorDedicated.exe"_s, fTranslation);
    // One map without a process is enough to make the whole refresh look by name, even though the
    // other two are known.
    ASSERT_TRUE(refresh({&one, &two, &stopped}));
    EXPECT_EQ(namedLooks(), first + 3) << "a server not running is looked for";
    EXPECT_EQ(stopped.Process(), nullptr);

    // With the stopped server out of the list the refresh goes back to known processes only, so
    // the choice is made anew from the maps given to each call.
    ASSERT_TRUE(refresh({&one, &two}));
    EXPECT_EQ(namedLooks(), first + 3);
    ASSERT_NE(two.Process(), nullptr);
    // The process id has to be read before the refresh, which leaves the map without a process.
    // That same refresh notices the end and looks by name at once, so the count rises without
    // waiting for the next regular full look.
    fDesktop.fake().endProcess(two.Process()->ProcID());
    ASSERT_TRUE(refresh({&one, &two}));
    EXPECT_EQ(namedLooks(), first + 4) << "a server that ended is looked for";
    EXPECT_EQ(two.Process(), nullptr);
    EXPECT_FALSE(two.Complete());
    EXPECT_EQ(one.MainHandle(), later[0]);
}

TEST_F(CondorWindowTest, AServerItsUnitLooksForItselfAsksForNoLookByName)
{
    startWindow(kServer, u"TDedicatedForm", u"Condor dedicated server version 2", kCompleteWindow);
    TCondorWindow running(QString::fromStdU16String(kServer), fTranslation);
    TCondorWindow starting(u"/srv/two/CondorDedicated.exe"_s, fTranslation);
    const std::vector<TCondorWindow*> maps{&running, &starting};
    const std::vector<const TCondorWindow*> startingAlone{&starting};
    ASSERT_TRUE(fRefresh.GetAllWindowHandles(fInventory, maps));
    const int namedLooks = fDesktop.fake().snapshots();

    // The third argument lists maps whose missing process is no reason to look by name. The other
    // map is known and still running, so nothing asks for a snapshot, and the excused map simply
    // stays without a process.
    ASSERT_TRUE(fRefresh.GetAllWindowHandles(fInventory, maps, startingAlone));
    EXPECT_EQ(fDesktop.fake().snapshots(), namedLooks);
    EXPECT_TRUE(running.Complete());
    EXPECT_EQ(starting.Process(), nullptr);

    ASSERT_TRUE(fRefresh.GetAllWindowHandles(fInventory, maps));
    EXPECT_EQ(fDesktop.fake().snapshots(), namedLooks + 1) << "once its unit no longer looks, the refresh does";
}
