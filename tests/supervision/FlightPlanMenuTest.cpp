// The context menus of a unit's two lists, on a running simulated server: what each entry shows as the
// menu opens and what choosing it does to the task list, the server and its pilots.

#include "RecordingMemoView.h"
#include "UnitFixture.h"

#include "supervision/FileDialogs.h"
#include "supervision/FlightPlanMenu.h"
#include "supervision/PilotMenu.h"

#include <QDir>
#include <QFile>

#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace {

// Three pilots connected soon after the task is loaded; nobody lands.
const char* const kThreePilots = R"(load 2 connect Tom 101 T1
load 2 connect Ann 102 A2
load 2 connect Bob 103 B3
)";

// The panel of a unit as the logic sees it: its lists and memos in memory.
class TMemoryUnitView final : public TServerUnitView
{
public:
    // Keeps a copy of the latest display, so a test sees the present state and not the ones before
    // it.
    void ShowDisplay(const TServerUnitDisplay& display) override { Shown = display; }
    TMemoView& StatusMemo() override { return fStatus; }
    TMemoView& ServerOutputMemo() override { return fOutput; }
    TListBoxView& PilotList() override { return Pilots; }
    TListBoxView& FlightPlanList() override { return FlightPlans; }
    // The height is fixed, and attempts to change it have no effect.
    int UpperPanelHeight() const override { return 200; }
    void SetUpperPanelHeight(int) override {}

    TServerUnitDisplay Shown;
    TMemoryListBox Pilots;
    TMemoryListBox FlightPlans;

private:
    TRecordingMemoView fStatus;
    TRecordingMemoView fOutput;
};

// The operator at the file dialogs: records what was asked and picks the files the test names.
class TScriptedFileDialogs final : public TFileDialogs
{
public:
    // Unlike a dialog that stays open, this one calls onChosen before it returns, so a test can
    // check the result right after the menu click.
    void ChooseFileToOpen(const TFileDialogRequest& request, std::function<void(const QString&)> onChosen) override
    {
        Choose(request, std::move(onChosen));
    }
    void ChooseFileToSave(const TFileDialogRequest& request, std::function<void(const QString&)> onChosen) override
    {
        Choose(request, std::move(onChosen));
    }

    std::deque<QString> Choices; // an empty one cancels
    std::vector<TFileDialogRequest> Asked;

private:
    // The request is recorded before the choice is looked at, so a cancelled dialog counts as
    // asked too. With no choice left the dialog is cancelled, and a cancelled one does not call
    // onChosen. For the choices "a" and an empty string, the first request gets "a", the second is
    // cancelled, and so is a third.
    void Choose(const TFileDialogRequest& request, const std::function<void(const QString&)>& onChosen)
    {
        Asked.push_back(request);
        // A copy, since pop_front destroys the element in the list. It is removed before onChosen
        // runs, so a dialog opened from there would get the next choice.
        const QString choice = Choices.empty() ? QString() : Choices.front();
        if (!Choices.empty()) {
            Choices.pop_front();
        }
        if (!choice.isEmpty()) {
            onChosen(choice);
        }
    }
};

class FlightPlanMenuTest : public UnitFixture
{
protected:
    FlightPlanMenuTest()
    {
        fTimeScale = 60;
        InstallServer(0, {u"Scenario=scenario.txt"_s});
        WriteScenario(0, kThreePilots);
        // Without an automatic start the tests begin with no plan running, and a server that runs
        // later was started through the menu.
        fConfig.Configuration.DedicatedServers[0].AutomaticStart = false;
        fConfig.Configuration.DedicatedServers[0].DisplayName = u"Demo Server 3"_s;
        CreateFrame(&fView);
        // Three flight plans of the server's samples, whatever its own list held.
        fUnit->Tasklist().Clear(false);
        // The samples are numbered from 1 and the task list from 0, so sample 2 is the entry with
        // index 1.
        for (int number = 1; number <= 3; ++number) {
            const QFileInfo plan(SamplePlan(number));
            fUnit->Tasklist().AddTask(plan.fileName(), plan.filePath(), -1, false, false);
        }
        // The menu works on the unit and on the same list box the unit shows its plans in, so
        // selecting in the view is enough to choose a plan. In place of an editor the callback
        // just notes the path.
        fMenu = std::make_unique<TFlightPlanMenu>(*fUnit, fView.FlightPlans, fFiles,
                                                  [this](const QString& path) { fOpenedInEditor << path; });
    }

    // fUnit belongs to the base class and would otherwise be destroyed after the members declared
    // here, with fView already gone. The menu goes first because it was created with a reference
    // to the unit.
    ~FlightPlanMenuTest() override
    {
        // The unit goes before the view it shows on.
        fMenu.reset();
        fUnit.reset();
    }

    // Plays the operator's right click: the selection comes first, as the entries depend on it,
    // and -1 selects nothing. The states come back by reference and not as a copy, so read them
    // before the menu opens again.
    const TFlightPlanMenuStates& Popup(int selected)
    {
        fView.FlightPlans.select(selected);
        return fMenu->pmFlightPlanPopup();
    }

    // Starts the second flight plan from the menu and waits until its pilots are in.
    void RunSecondPlanWithPilots()
    {
        Popup(1);
        fMenu->mniStarttaskClick();
        // Both conditions are needed, because the server reports its pilots after the plan is
        // loaded; a test that went on at status 2 alone could meet an empty pilot list. A failed
        // assertion here ends this helper, not the test that called it.
        ASSERT_TRUE(SuperviseUntil([this] { return UnitStatus() == 2 && fUnit->UserCount() == 3; }, 60000))
            << UnitMemo().toStdString();
    }

    TMemoryUnitView fView;
    TScriptedFileDialogs fFiles;
    QStringList fOpenedInEditor;
    std::unique_ptr<TFlightPlanMenu> fMenu;
};

TEST_F(FlightPlanMenuTest, WithNothingSelectedOnlyTheListWideEntriesAreOn)
{
    const TFlightPlanMenuStates& states = Popup(-1);
    EXPECT_TRUE(states.Addflightplan.Enabled);
    EXPECT_TRUE(states.Loadlist.Enabled);
    EXPECT_TRUE(states.Savelist.Enabled);
    EXPECT_TRUE(states.Clearlist.Enabled);
    // Pointers let one loop cover the entries; the caption in the message tells which one was on
    // by mistake.
    for (const TMenuEntryState* off : {&states.Starttask, &states.Deleteflightplan, &states.Moveup, &states.Movedown,
                                       &states.TaskProperties}) {
        EXPECT_FALSE(off->Enabled) << off->Caption.toStdString();
    }
    EXPECT_FALSE(states.ResetRunOnlyOnce.Visible);
    EXPECT_FALSE(states.ResetSeparatorVisible);
}

TEST_F(FlightPlanMenuTest, MovingIsOffAtTheEndsOfTheListAndMovesTheSelectedPlan)
{
    struct Case
    {
        int Selected;
        bool Up;
        bool Down;
    };
    // The first plan cannot go up, the last cannot go down and the middle one can do both. Three
    // plans are the fewest that show the three situations.
    for (const Case& row : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
        const TFlightPlanMenuStates& states = Popup(row.Selected);
        EXPECT_EQ(states.Moveup.Enabled, row.Up) << row.Selected;
        EXPECT_EQ(states.Movedown.Enabled, row.Down) << row.Selected;
        EXPECT_TRUE(states.Starttask.Enabled);
        EXPECT_EQ(states.Starttask.Caption, TFlightPlanMenu::kStartTask);
        EXPECT_TRUE(states.Deleteflightplan.Enabled) << "nothing runs";
    }
    // The path identifies the plan across the move, since its index changes from 0 to 1.
    const QString first = fUnit->Tasklist().GetTaskPath(0);
    Popup(0);
    fMenu->Movedown1Click();
    EXPECT_EQ(fUnit->Tasklist().GetTaskPath(1), first);
}

TEST_F(FlightPlanMenuTest, ThePlanStartedFromTheMenuRunsAndItsEntryStopsItAfterAskingAboutTheServersPilots)
{
    RunSecondPlanWithPilots();
    EXPECT_TRUE(fUnit->Tasklist().IsTaskRunning(1));

    const TFlightPlanMenuStates& running = Popup(1);
    EXPECT_EQ(running.Starttask.Caption, TFlightPlanMenu::kStopTask);
    EXPECT_EQ(running.Starttask.Picture, TMenuPicture::StopTask);
    EXPECT_TRUE(running.Starttask.Enabled);
    EXPECT_FALSE(running.Deleteflightplan.Enabled) << "the running plan stays";
    // The caption follows the selected plan, not the server: the first plan still offers a start
    // while the second one runs.
    EXPECT_EQ(Popup(0).Starttask.Caption, TFlightPlanMenu::kStartTask);

    // The check above moved the selection to the first plan. Without going back, the click would
    // act on that one instead of stopping the running plan.
    Popup(1);
    // The answer has to be in place before the click that leads to the question.
    fQuestions.AnswerNext(false);
    fMenu->mniStarttaskClick();
    // Leaves the unit three seconds to ask and, if it ignored the No, to begin stopping; otherwise
    // the status check below could pass too early.
    Supervise(3000);
    ASSERT_EQ(fQuestions.Asked().size(), 1U);
    EXPECT_EQ(fQuestions.Asked()[0].Topic, TUserQuestion::Kind::CloseWithConnectedUsers);
    EXPECT_EQ(fQuestions.Asked()[0].Server, u"Demo Server 3"_s) << "the question names its server";
    EXPECT_EQ(UnitStatus(), 2) << "answered No";

    // The second plan is still selected, so the same entry asks again, and this time the stop goes
    // ahead.
    fQuestions.AnswerNext(true);
    fMenu->mniStarttaskClick();
    EXPECT_TRUE(SuperviseUntil([this] { return UnitStatus() == 0; }, 60000)) << UnitMemo().toStdString();
    EXPECT_EQ(fView.Shown.StatusPanels[0], u"Server is not executed"_s) << "the panel shows the present";
    EXPECT_TRUE(fView.Shown.ServerStatus.isEmpty());
    // No number follows the blank once the server is down, so the count of three pilots must not
    // linger.
    EXPECT_EQ(fView.Shown.UserCount, u"Users "_s);
}

TEST_F(FlightPlanMenuTest, APlanThatMayNotRunAgainOffersTheResetWhichAllowsItAgain)
{
    // No run is left for the third plan, which is what makes the reset entry appear and blocks the
    // start.
    fUnit->Tasklist().SetRunAllowed(2, 0);
    const TFlightPlanMenuStates& once = Popup(2);
    EXPECT_FALSE(once.Starttask.Enabled);
    EXPECT_TRUE(once.ResetRunOnlyOnce.Visible);
    EXPECT_TRUE(once.ResetSeparatorVisible);
    EXPECT_EQ(once.ResetRunOnlyOnce.Caption, u"Reset \"Run only once\""_s);

    fMenu->mniResetRunOnlyOnceClick();
    // Read through States without opening the menu again, so the reset itself has to refresh the
    // entries.
    EXPECT_TRUE(fMenu->States().Starttask.Enabled);
    EXPECT_FALSE(fMenu->States().ResetRunOnlyOnce.Visible);
    EXPECT_TRUE(fUnit->Tasklist().CanRunAgain(2));
}

TEST_F(FlightPlanMenuTest, SavingAddsTheListExtensionOnlyWhenItIsMissing)
{
    // One name has no extension and one has it in capitals, so the menu must compare without
    // regard to case; otherwise the second file would be called Evening.SFL.sfl.
    for (const QString& name : {u"Evening"_s, u"Evening.SFL"_s}) {
        fFiles.Choices.push_back(fFolder.filePath(name));
        fMenu->mniSavelistClick();
    }
    EXPECT_TRUE(QFileInfo::exists(fFolder.filePath(u"Evening.sfl"_s)));
    EXPECT_TRUE(QFileInfo::exists(fFolder.filePath(u"Evening.SFL"_s)));
    EXPECT_FALSE(QFileInfo::exists(fFolder.filePath(u"Evening.SFL.sfl"_s)));
    EXPECT_EQ(fFiles.Asked.front().Filter, u"Flightplalist (*.sfl);;All Files (*.*)"_s);
    QFile saved(fFolder.filePath(u"Evening.sfl"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The three lines are the three plans the constructor put into the list.
    EXPECT_EQ(saved.readAll().count('\n'), 3) << "one line per flight plan";
}

TEST_F(FlightPlanMenuTest, LoadingAListWhileAPlanRunsKeepsTheRunningOneAndSelectsIt)
{
    RunSecondPlanWithPilots();
    const QString running = fUnit->Tasklist().GetTaskPath(1);
    const QString list = fFolder.filePath(u"Other.sfl"_s);
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A list file holds a path per line with the platform's separators, in the local 8-bit
    // encoding; this one names a single plan.
    file.write(QDir::toNativeSeparators(SamplePlan(3)).toLocal8Bit() + "\r\n");
    // Closing writes out QFile's buffer; without it the menu could read an empty list.
    file.close();

    // With the selection cleared, a selection found afterwards was made by the loading.
    fView.FlightPlans.select(-1);
    fFiles.Choices.push_back(list);
    fMenu->mniLoadlistClick();
    // One plan comes from the file and one is the running plan that was kept; the two idle plans
    // of the old list are gone.
    EXPECT_EQ(fUnit->Tasklist().TaskCount(), 2);
    // The running plan may stand at another index after the loading, so it is recognised by its
    // path.
    const int selected = fUnit->Tasklist().GetSelectedTask();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(fUnit->Tasklist().GetTaskPath(selected), running);
    EXPECT_TRUE(fUnit->Tasklist().IsTaskRunning(selected));
}

TEST_F(FlightPlanMenuTest, AddingStartsInTheLastExistingFlightPlanFolderAndAppendsTheChosenPlan)
{
    const QString plans = QFileInfo(SamplePlan(1)).absolutePath();
    // The last folder does not exist, so the dialog has to fall back to the one before it.
    fConfig.Configuration.FlightplanDirectories = {plans, fFolder.filePath(u"gone"_s)};
    // The unit was created before the folders changed, so it has to load the configuration again.
    fUnit->LoadConfig(fConfig, 0, false);
    fFiles.Choices.push_back(SamplePlan(2));
    fMenu->Addflightplan1Click();
    ASSERT_EQ(fFiles.Asked.size(), 1U);
    EXPECT_EQ(fFiles.Asked[0].Folder, plans) << "the folder that exists";
    EXPECT_EQ(fFiles.Asked[0].Filter, u"Flightplan (*.fpl);;All Files (*.*)"_s);
    // Three plans from the constructor and the chosen one, which is appended at index 3.
    ASSERT_EQ(fUnit->Tasklist().TaskCount(), 4);
    // Comparing QFileInfo objects tests for the same file, so different separators in the two
    // paths do not matter.
    EXPECT_EQ(QFileInfo(fUnit->Tasklist().GetTaskPath(3)), QFileInfo(SamplePlan(2)));
}

TEST_F(FlightPlanMenuTest, DeletingClearingAndPropertiesActOnTheSelectedPlan)
{
    // One selection serves the properties and the deletion. The properties come first because
    // afterwards index 1 would be a different plan.
    Popup(1);
    EXPECT_TRUE(fMenu->States().TaskProperties.Enabled);
    fMenu->mniTaskPropertiesClick();
    EXPECT_EQ(fOpenedInEditor, QStringList{fUnit->Tasklist().GetTaskPath(1)});

    fMenu->Deleteflightplan1Click();
    EXPECT_EQ(fUnit->Tasklist().TaskCount(), 2);
    fMenu->mniClearlistClick();
    EXPECT_EQ(fUnit->Tasklist().TaskCount(), 0);
    // The list box has to follow the task list, or the operator would still see plans that are
    // gone.
    EXPECT_EQ(fView.FlightPlans.count(), 0);
}

TEST_F(FlightPlanMenuTest, ThePilotMenuNamesTheSelectedPilotAndKicksHimOffTheServer)
{
    // The menu is bound to the unit's pilot list and not to a snapshot, so the same object can be
    // opened before and after the pilots connect. An empty list and a list without a selection
    // have different captions, and in both cases kicking is off and banning is hidden.
    TPilotMenu pilots(fUnit->UserList());
    TPilotMenuStates states = pilots.pmUserPopup();
    EXPECT_EQ(states.KickUser.Caption, TPilotMenu::kNoUserInTheList);
    EXPECT_FALSE(states.KickUser.Enabled);
    EXPECT_FALSE(states.BanUser.Visible);

    RunSecondPlanWithPilots();
    fView.Pilots.select(-1);
    states = pilots.pmUserPopup();
    EXPECT_EQ(states.KickUser.Caption, TPilotMenu::kNoUserSelected);
    EXPECT_FALSE(states.KickUser.Enabled);
    EXPECT_FALSE(states.BanUser.Visible);

    // Looked up by name, so the test does not depend on the order in which the pilots are listed.
    fView.Pilots.select(fView.Pilots.items().indexOf(u"Ann"_s));
    states = pilots.pmUserPopup();
    EXPECT_EQ(states.KickUser.Caption, u"Kick User \"Ann\""_s);
    EXPECT_EQ(states.KickUser.Picture, TMenuPicture::KickUser);
    EXPECT_TRUE(states.KickUser.Enabled);
    EXPECT_EQ(states.BanUser.Caption, u"Ban User \"Ann\""_s);
    EXPECT_TRUE(states.BanUser.Visible);

    pilots.pmpKickUserClick();
    // The kick is a request to the server; the count falls from three to two once the unit has
    // learned that Ann is gone, so the test has to keep supervising until then.
    EXPECT_TRUE(SuperviseUntil([this] { return fUnit->UserCount() == 2; }, 20000)) << UnitMemo().toStdString();
    EXPECT_FALSE(fView.Pilots.items().contains(u"Ann"_s));
}

} // namespace
