// The operator's commands on simulated servers with a virtual clock: which entries each status offers,
// the per-server submenus as units come and go, the question before a task with pilots is ended, and
// commands for all servers running the units' operations one after another.

#include "orchestration/ServerCommands.h"

#include "CommandsFixture.h"
#include "NamedCase.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// --- the enabling table ---

struct MenuItemCase
{
    // Becomes the readable part of the test's name. GoogleTest takes only letters, digits and
    // underscores there and refuses duplicates in one suite, so each row is named by a single
    // distinct word.
    const char* Name;
    // Runs from 0 to 4 as in the rows below: not executed, executed without a task, task online,
    // flight started, race running.
    int Status;
    // Matters only from status 1 on; with status 0 both values must give the same entries, as the
    // first two rows show.
    bool WindowHidden;
    // Start, Stop, Begin start procedure, Execute only, Close, Restore window, Hide window.
    TMenuItemStates Enabled;
};

// Needs no simulated server: HandleMenuItem is called on the class itself and its result depends
// on the two arguments alone.
class MenuItemTest : public ::testing::TestWithParam<MenuItemCase>
{
};

TEST_P(MenuItemTest, EnablesTheEntriesTheStatusAllows)
{
    const MenuItemCase& row = GetParam();
    // The whole set of seven flags is compared at once, so an entry that is wrongly on fails the
    // row just like one that is wrongly off.
    EXPECT_EQ(TServerCommands::HandleMenuItem(row.Status, row.WindowHidden), row.Enabled);
}

// Start is on for 0 and 1, Stop for 2 to 4, Begin start procedure for 2 alone, Execute only for 0
// alone and Close from 1 on. Restore and Hide exclude each other. For example status 2 with a
// visible window gives Stop, Begin start procedure, Close and Hide.
INSTANTIATE_TEST_SUITE_P(
    Statuses, MenuItemTest,
    ::testing::Values(
        MenuItemCase{"NotExecuted", 0, false, {true, false, false, true, false, false, false}},
        MenuItemCase{"NotExecutedWithAHiddenMarkOffersNoWindowEntry",
                     0,
                     true,
                     {true, false, false, true, false, false, false}},
        MenuItemCase{"ExecutedWithoutTask", 1, false, {true, false, false, false, true, false, true}},
        MenuItemCase{"ExecutedAndHidden", 1, true, {true, false, false, false, true, true, false}},
        MenuItemCase{"TaskOnline", 2, false, {false, true, true, false, true, false, true}},
        MenuItemCase{"FlightStartedAndHidden", 3, true, {false, true, false, false, true, true, false}},
        MenuItemCase{"RaceRunning", 4, false, {false, true, false, false, true, false, true}}),
    CaseName<MenuItemCase>);

TEST(TabPicture, FollowsTheStatusAndKeepsItsPictureWhileTheRaceRuns)
{
    EXPECT_EQ(TServerCommands::TabPicture(0), TPicture::NotExecuted);
    EXPECT_EQ(TServerCommands::TabPicture(1), TPicture::Executed);
    EXPECT_EQ(TServerCommands::TabPicture(2), TPicture::TaskOnline);
    EXPECT_EQ(TServerCommands::TabPicture(3), TPicture::FlightStarted);
    // No value means that the tab is given no new picture, so it goes on showing the one it had
    // before status 4.
    EXPECT_EQ(TServerCommands::TabPicture(4), std::nullopt);
}

// --- commands on simulated servers ---

using ServerCommandsTest = CommandsFixture;

// A script for one simulated server. The tests that use it let the clock run 5000 further after
// the start and then count exactly one pilot.
const char* const kPilotJoins = "load 2 connect Tom 101\n";

TEST_F(ServerCommandsTest, OneServerHasNoAllServersEntries)
{
    // Each string in the list makes one server with that script; they are named A, B, C in order.
    StartWithServers({""});

    ASSERT_TRUE(Commands().MenusEnabled());
    // One index serves both the menus and their captions, so the two tables have to keep the same
    // order of actions.
    for (int i = 0; i < kServerActionCount; ++i) {
        const TServerMenu& menu = Commands().Menus()[static_cast<std::size_t>(i)];
        EXPECT_EQ(menu.Caption, TServerCommands::kMenuCaptions[static_cast<std::size_t>(i)]);
        EXPECT_EQ(menu.Entries, QStringList{u"A"_s});
        EXPECT_TRUE(menu.AllEntry.isEmpty()) << menu.AllEntry.toStdString();
    }
}

TEST_F(ServerCommandsTest, SeveralServersGetTheirEntriesAndTheAllServersEntry)
{
    StartWithServers({"", "", ""});

    const auto& menus = Commands().Menus();
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].Entries, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
        EXPECT_EQ(menus[i].AllEntry, TServerCommands::kAllEntryCaptions[i]);
    }
    // The loop compares the menus with the caption table itself and would follow a mistake in it.
    // These two literal texts pin down the first and the seventh action.
    EXPECT_EQ(menus[0].AllEntry, u"Start all Servers"_s);
    EXPECT_EQ(menus[6].AllEntry, u"Hide all Servers"_s);
}

TEST_F(ServerCommandsTest, TheMenusAreRebuiltWhenServersAreAddedAndRemoved)
{
    StartWithServers({"", ""});
    // Taken after the start, which may have built the menus already, so that only rebuilds caused
    // by the changes below count.
    const int rebuilds = fView.MenuRebuilds;

    // Refers to the vector and not to one of its elements, so it stays usable through the
    // deletions and the insertion below.
    auto& servers = fController->Config().Configuration.DedicatedServers;
    // Removes A, which moves B to index 0; C is then appended behind it, hence the expected order
    // B, C.
    TPendrelConfigFile::DeleteOneServer(servers, 0, true);
    TDedicatedServerConfig c = fController->Config().DefaultServerConfig();
    c.Path = InstallServer(u"C"_s, 56313);
    c.DisplayName = u"C"_s;
    servers.push_back(c);
    // Editing the configuration alone is not enough: this call brings the tabs and menus in line
    // with the changed list.
    fController->LoadServerTabs();

    EXPECT_GT(fView.MenuRebuilds, rebuilds);
    EXPECT_EQ(Commands().Menus()[0].Entries, (QStringList{u"B"_s, u"C"_s}));

    // Now index 0 is B. With only C left the entry for all servers has to disappear again, as with
    // a single server from the beginning.
    TPendrelConfigFile::DeleteOneServer(servers, 0, true);
    fController->LoadServerTabs();
    EXPECT_EQ(Commands().Menus()[4].Entries, QStringList{u"C"_s});
    EXPECT_TRUE(Commands().Menus()[4].AllEntry.isEmpty());

    servers.clear();
    fController->LoadServerTabs();
    EXPECT_FALSE(Commands().MenusEnabled());
}

TEST_F(ServerCommandsTest, AnEntryOfABusyServerIsOffUntilItsOperationEnds)
{
    StartWithServers({""});
    ASSERT_EQ(Commands().HandleMenuItems(0), TServerCommands::HandleMenuItem(0, false));

    Commands().StartServer(0);
    // Guards the two checks below: if the start had already finished here, they would not be
    // looking at a busy server.
    ASSERT_TRUE(Unit(0).OperationRunning());
    EXPECT_EQ(Commands().HandleMenuItems(0), TMenuItemStates{});
    EXPECT_EQ(Commands().HandleToolButtons(0), TToolButtons{});

    ASSERT_TRUE(RunUntilDone()) << Memo(0).toStdString();
    EXPECT_EQ(Unit(0).GetStatus(), 2) << Memo(0).toStdString();
    // The entries come back for the new status 2 and not for the status 0 the server had before
    // the operation.
    EXPECT_EQ(Commands().HandleMenuItems(0), TServerCommands::HandleMenuItem(2, false));
}

TEST_F(ServerCommandsTest, TheToolbarFollowsTheServerOfTheActiveTab)
{
    StartWithServers({""});

    EXPECT_EQ(Commands().HandleToolButtons(-1), TToolButtons{}) << "the first tab has no server";

    // A precondition for the StartSelectedFlight check below, which expects that button to be on.
    ASSERT_TRUE(Unit(0).Lifecycle().IsTaskSelected()) << "the sample flight plan is selected";
    TToolButtons closed = Commands().HandleToolButtons(0);
    EXPECT_TRUE(closed.StartFlight);
    EXPECT_EQ(closed.StartFlightPicture, TPicture::StartFlight);
    EXPECT_TRUE(closed.StartSelectedFlight);
    EXPECT_TRUE(closed.ExecuteServerOnly);
    EXPECT_FALSE(closed.StartFlightSequence);
    EXPECT_FALSE(closed.CloseServer);
    EXPECT_FALSE(closed.ShowServer);

    // This button works both ways: the first click takes the server from status 0 to 2, and the
    // click at the end of the test takes it from 2 back to 0. Its picture announces what the next
    // click will do.
    Commands().btnStartFlightClick(0);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    ASSERT_EQ(Unit(0).GetStatus(), 2) << Memo(0).toStdString();
    TToolButtons online = Commands().HandleToolButtons(0);
    EXPECT_TRUE(online.StartFlight);
    EXPECT_EQ(online.StartFlightPicture, TPicture::CloseServer);
    EXPECT_TRUE(online.StartFlightSequence);
    EXPECT_FALSE(online.ExecuteServerOnly);
    EXPECT_TRUE(online.CloseServer);
    EXPECT_TRUE(online.ShowServer);
    EXPECT_EQ(online.ShowServerPicture, TPicture::HideWindow);

    // Hiding changes the toolbar picture and the menu entries together, while the status stays at
    // 2.
    Commands().btnShowServerClick(0);
    EXPECT_TRUE(Unit(0).IsServerWindowHidden());
    EXPECT_EQ(Commands().HandleToolButtons(0).ShowServerPicture, TPicture::ShowWindow);
    EXPECT_EQ(Commands().HandleMenuItems(0), TServerCommands::HandleMenuItem(2, true));

    // The window is still hidden here, so this also shows that a hidden server can be closed from
    // the toolbar.
    Commands().btnStartFlightClick(0);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    EXPECT_EQ(Unit(0).GetStatus(), 0) << Memo(0).toStdString();
}

struct CheckUsersCase
{
    const char* Name;
    bool Answer;
    // Stopping ends the task but leaves the server program running, so yes leads from 2 to 1, not
    // to 0. No leaves the 2 untouched.
    int StatusAfterStop;
};

// Joins the simulated servers of the fixture with the parameter, because the question only comes
// up on a server that has a pilot.
class CheckUsersTest : public ServerCommandsTest, public ::testing::WithParamInterface<CheckUsersCase>
{
};

TEST_P(CheckUsersTest, StoppingATaskWithPilotsAsksFirst)
{
    const CheckUsersCase& row = GetParam();
    StartWithServers({kPilotJoins});
    Commands().StartServer(0);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    // Reaching status 2 does not mean that the pilot is there yet; the extra time lets the script
    // connect him.
    RunFor(5000);
    ASSERT_EQ(Unit(0).GetStatus(), 2) << Memo(0).toStdString();
    ASSERT_EQ(Unit(0).UserCount(), 1);

    Commands().StopServer(0);
    // Runs for a fixed time, since the command cannot finish before the question is answered and
    // RunUntilDone would wait for just that.
    RunFor(1000);
    ASSERT_EQ(fQuestions.WaitingCount(), 1U) << "the command waits for the answer";
    EXPECT_EQ(fQuestions.Asked().back().Text,
              u"There are still user(s) on your server! Do you realy want to proceed?"_s);
    EXPECT_EQ(fQuestions.Asked().back().Caption, u"Attention"_s);
    fQuestions.AnswerWaiting(row.Answer);
    ASSERT_TRUE(RunUntilDone()) << Memos();

    EXPECT_EQ(Unit(0).GetStatus(), row.StatusAfterStop) << Memo(0).toStdString();
    EXPECT_EQ(fQuestions.Asked().size(), 1U) << "asked once only";
}

INSTANTIATE_TEST_SUITE_P(Answers, CheckUsersTest,
                         ::testing::Values(CheckUsersCase{"YesStopsTheTask", true, 1},
                                           CheckUsersCase{"NoLeavesTheTaskRunning", false, 2}),
                         CaseName<CheckUsersCase>);

TEST_F(ServerCommandsTest, CheckUsersDoesNotAskWithoutPilotsOrWithoutATask)
{
    StartWithServers({""});
    // The task does nothing until Start is called. Without a question to wait for it must be
    // finished as soon as Start returns, and true means that the caller may go on.
    TAsyncTask<bool> closed = Commands().CheckUsers(0);
    closed.Start();
    ASSERT_TRUE(closed.Done());
    EXPECT_TRUE(closed.Result());

    Commands().StartServer(0);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    // The second case: the task is online but nobody is connected, so the answer is again true at
    // once.
    TAsyncTask<bool> online = Commands().CheckUsers(0);
    online.Start();
    ASSERT_TRUE(online.Done());
    EXPECT_TRUE(online.Result());
    EXPECT_TRUE(fQuestions.Asked().empty());
}

TEST_F(ServerCommandsTest, BeginStartProcedureLeavesTheStartToTheCycleWhenAutomaticStartIsOn)
{
    StartWithServers({"", ""});
    // Only server A gets the automatic start; B is the counterpart that must react to the same
    // command at once.
    fController->Config().Configuration.DedicatedServers[0].AutomaticStart = true;
    // Without the main timer's ticks the units' own cycles stay out of the way.
    fTicking = false;

    // A must stop at status 2 with the task online, while B goes on to 3 and notes the start
    // procedure in its memo.
    Commands().BeginStartProcedure(0);
    Commands().BeginStartProcedure(1);
    ASSERT_TRUE(RunUntilDone()) << Memos();

    EXPECT_EQ(Unit(0).GetStatus(), 2) << Memos();
    EXPECT_FALSE(Memo(0).contains(u"Start procedure is running."_s));
    EXPECT_EQ(Unit(1).GetStatus(), 3) << Memos();
    EXPECT_TRUE(Memo(1).contains(u"Start procedure is running."_s));

    // With the ticks back the unit's own cycle takes A from 2 to 3 without another command.
    fTicking = true;
    RunFor(3000);
    EXPECT_EQ(Unit(0).GetStatus(), 3) << "the cycle began it: " << Memos();
}

TEST_F(ServerCommandsTest, AllServersCommandsRunTheOperationsOneAfterAnother)
{
    StartWithServers({"", "", ""});
    int mostBusyAtOnce = 0;
    // Counts the busy units at each poll and keeps the highest number. Two operations that overlap
    // would raise it to 2 and fail the check at the end.
    fTime.AlsoPoll([this, &mostBusyAtOnce] {
        int busy = 0;
        for (TFrameList& entry : fController->FrameList()) {
            busy += entry.ServerFrame->OperationRunning() ? 1 : 0;
        }
        mostBusyAtOnce = std::max(mostBusyAtOnce, busy);
    });

    Commands().ExecuteAllServers();
    ASSERT_TRUE(RunUntilDone()) << Memos();
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 1, 1}));

    Commands().HideAllServers();
    ASSERT_TRUE(RunUntilDone()) << Memos();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Unit(i).IsServerWindowHidden()) << i;
    }
    Commands().StartAllServers();
    ASSERT_TRUE(RunUntilDone()) << Memos();
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 2, 2})) << Memos();

    // Closing B first gives StopAllServers a server without a task: it has to stay at 0 while A
    // and C drop from 2 to 1.
    Commands().CloseServer(1);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    Commands().StopAllServers();
    ASSERT_TRUE(RunUntilDone()) << Memos();
    EXPECT_EQ(Statuses(), (std::vector<int>{1, 0, 1}));

    Commands().CloseAllServers(true);
    ASSERT_TRUE(RunUntilDone()) << Memos();
    EXPECT_EQ(Statuses(), (std::vector<int>{0, 0, 0}));
    // Exactly 1 rather than at most 1, because 0 would mean that the poll never saw an operation
    // at all.
    EXPECT_EQ(mostBusyAtOnce, 1);
    EXPECT_TRUE(fQuestions.Asked().empty());
}

TEST_F(ServerCommandsTest, CloseAllServersKeepsAServerWithPilotsWhenTheOperatorSaysNo)
{
    StartWithServers({kPilotJoins, ""});
    Commands().StartAllServers();
    ASSERT_TRUE(RunUntilDone()) << Memos();
    RunFor(5000);
    ASSERT_EQ(Unit(0).UserCount(), 1);

    // Stored before the command runs, so the question is answered as soon as it comes up and
    // RunUntilDone can finish.
    fQuestions.AnswerNext(false);
    Commands().CloseAllServers(true);
    ASSERT_TRUE(RunUntilDone()) << Memos();

    // The refusal counts for A alone; the command still goes on to B and closes it.
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 0}));
    EXPECT_EQ(fQuestions.Asked().size(), 1U);
}

TEST_F(ServerCommandsTest, ACommandForAServerThatWentAwayEndsQuietly)
{
    StartWithServers({"", ""});
    // Deliberately not waited for: B is taken away while the command for both servers is still
    // under way.
    Commands().StartAllServers();
    fController->Config().Configuration.DedicatedServers.pop_back();
    fController->LoadServerTabs();

    ASSERT_TRUE(RunUntilDone()) << Memos();
    // The list has one element because B's unit is gone; A's start has still run to its end.
    EXPECT_EQ(Statuses(), std::vector<int>{2});
}

} // namespace
