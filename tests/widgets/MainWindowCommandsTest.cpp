// The main window's commands on three simulated servers in different statuses, drawn without a display:
// the per-server submenus, the toolbar of the active tab, the send line and the shutdown label are
// enabled as the servers allow, and a picture of the window is saved for people to look at.

#include "CommandsFixture.h"
#include "orchestration/PowerAction.h"
#include "widgets/CommandActions.h"
#include "widgets/MainWindow.h"
#include "widgets/PictureIcons.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Connects the main window to the controller and the simulated servers of CommandsFixture and
// checks which menu entries, buttons and labels are on. A test calls StartWithServers, then
// ShowWindow, which hands the controller to the window, and lets commands finish with RunUntilDone
// before it reads the new state. Entries() gathers one server's entries into a row that is
// compared as a whole. Servers count from 0 but their tabs from 1, because the first tab belongs
// to no server.
class MainWindowCommandsTest : public CommandsFixture
{
protected:
    MainWindowCommandsTest() { fShownOn = &fWindow; }
    // The window is a member of this class and would be destroyed before the inherited controller.
    // Resetting the controller here makes it go first, while the window still exists.
    ~MainWindowCommandsTest() override { fController.reset(); }

    // Passes on the controller that exists at this moment, so StartWithServers has to come first.
    void ShowWindow()
    {
        fWindow.SetController(fController.get());
        fWindow.resize(900, 650);
        fWindow.show();
    }

    // Which entries of the unit at frameIndex are on, in menu order.
    TMenuItemStates Entries(int frameIndex) const
    {
        TMenuItemStates states{};
        // The index is turned into a TServerAction, so position i in the row is the action with
        // the value i.
        for (int i = 0; i < kServerActionCount; ++i) {
            const QAction* entry = Actions().ServerEntry(static_cast<TServerAction>(i), frameIndex);
            // An entry that does not exist counts as off, just like a disabled one.
            states[static_cast<std::size_t>(i)] = entry && entry->isEnabled();
        }
        return states;
    }

    TCommandActions& Actions() const { return *fWindow.Commands(); }

    TfrmMain fWindow;
};

TEST_F(MainWindowCommandsTest, EnablesTheActionsOfThreeServersInDifferentStatuses)
{
    StartWithServers({"", "", ""});
    ShowWindow();
    // Brings the servers into three statuses: server 0 is left alone (0), server 1 is only
    // executed (1), server 2 is started (2). Hiding waits until the start is done, as it needs a
    // running server's window.
    Commands().ExecuteServer(1);
    Commands().StartServer(2);
    ASSERT_TRUE(RunUntilDone());
    Commands().HideServer(2);
    ASSERT_TRUE(RunUntilDone());
    ASSERT_EQ(Statuses(), (std::vector<int>{0, 1, 2}));

    // Start, Stop, Begin start procedure, Execute only, Close, Restore window, Hide window.
    EXPECT_EQ(Entries(0), (TMenuItemStates{true, false, false, true, false, false, false}));
    // Server 1 has its window on screen, so Hide is on and Restore off. For the hidden server 2 it
    // is the other way round, and server 0, not yet executed, has neither.
    EXPECT_EQ(Entries(1), (TMenuItemStates{true, false, false, false, true, false, true}));
    EXPECT_EQ(Entries(2), (TMenuItemStates{false, true, true, false, true, true, false}));
    for (int i = 0; i < kServerActionCount; ++i) {
        const QMenu* menu = Actions().ServerMenu(static_cast<TServerAction>(i));
        EXPECT_TRUE(menu->isEnabled());
        // Indexes 0 to 2 are the servers, 3 is the separator and 4 the entry for all servers.
        ASSERT_EQ(menu->actions().size(), 5) << "three servers, a separator and the all-servers entry";
        EXPECT_TRUE(menu->actions()[3]->isSeparator());
        EXPECT_EQ(menu->actions()[4], Actions().AllServersEntry(static_cast<TServerAction>(i)));
    }
    for (int page = 1; page <= 3; ++page) {
        EXPECT_FALSE(fWindow.Pages()->tabIcon(page).isNull()) << page;
    }

    fWindow.Pages()->setCurrentIndex(0);
    EXPECT_FALSE(Actions().btnStartFlight()->isEnabled()) << "the first tab has no server";
    EXPECT_FALSE(Actions().btnShowServer()->isEnabled());

    // Tab 3 shows server 2, which is started and hidden. The toolbar and the main commands now
    // follow that server, so Execute only is off and showing its window is on.
    fWindow.Pages()->setCurrentIndex(3);
    EXPECT_TRUE(Actions().btnStartFlight()->isEnabled());
    EXPECT_TRUE(Actions().StartFlightSequence()->isEnabled());
    EXPECT_FALSE(Actions().ExecuteServerOnly()->isEnabled());
    EXPECT_TRUE(Actions().CloseServer()->isEnabled());
    EXPECT_TRUE(Actions().btnShowServer()->isEnabled());
    EXPECT_TRUE(fWindow.SendLine()->isEnabled());
    EXPECT_TRUE(Actions().SchedulerEntry()->isEnabled());
    EXPECT_TRUE(Actions().FlightplanEditorButton()->isEnabled());

    const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    fWindow.grab().save(QDir(folder).filePath(u"main-window-commands.png"_s));
    QMenu* closeMenu = Actions().ServerMenu(TServerAction::Close);
    // The menu is not opened in this test, so it is given its proper size before the picture is
    // taken.
    closeMenu->adjustSize();
    closeMenu->grab().save(QDir(folder).filePath(u"main-window-close-server-menu.png"_s));

    // A click runs the command and the entries follow the new status.
    Actions().ServerEntry(TServerAction::Execute, 0)->trigger();
    // trigger() only starts the operation. Until RunUntilDone has finished it, the whole row is
    // off, so a second command cannot be given to the same server.
    EXPECT_EQ(Entries(0), TMenuItemStates{}) << "off while its operation runs";
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(Unit(0).GetStatus(), 1);
    // Server 0 now has the same status as server 1 and a visible window too, so their rows have to
    // match.
    EXPECT_EQ(Entries(0), Entries(1));
}

TEST_F(MainWindowCommandsTest, OneServerGetsNoSeparatorAndNoAllServersEntryAndNoServerTurnsTheMenusOff)
{
    StartWithServers({""});
    ShowWindow();

    for (int i = 0; i < kServerActionCount; ++i) {
        const QMenu* menu = Actions().ServerMenu(static_cast<TServerAction>(i));
        // With one server an entry for all would do the same as the server's own, so the menu
        // holds that single entry and AllServersEntry gives null.
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), u"A"_s);
        EXPECT_EQ(Actions().AllServersEntry(static_cast<TServerAction>(i)), nullptr);
    }

    // Empties the configured servers and loads the tabs again. The menus then have to be empty and
    // off, along with the scheduler and flight plan editor commands, which need a server.
    fController->Config().Configuration.DedicatedServers.clear();
    fController->LoadServerTabs();
    for (int i = 0; i < kServerActionCount; ++i) {
        const QMenu* menu = Actions().ServerMenu(static_cast<TServerAction>(i));
        EXPECT_TRUE(menu->actions().isEmpty());
        EXPECT_FALSE(menu->isEnabled());
    }
    EXPECT_FALSE(Actions().SchedulerEntry()->isEnabled());
    EXPECT_FALSE(Actions().FlightplanEditorButton()->isEnabled());
}

TEST_F(MainWindowCommandsTest, TheShutdownMenuSetsTheLabelAndHidesTheChoiceShown)
{
    StartWithServers({""});
    ShowWindow();
    ASSERT_EQ(Actions().lblShutdown()->text(), TPowerAction::kDontShutdown);

    Actions().ShowShutdownMenu();
    // The same three actions are checked again after the second ShowShutdownMenu, so the menu must
    // change their visibility and not create new ones.
    const QList<QAction*> choices = Actions().pmShutdown()->actions();
    ASSERT_EQ(choices.size(), 3);
    // The choice in force is left out of the menu: at first entry 0, and entry 2 once hibernate is
    // chosen.
    EXPECT_FALSE(choices[0]->isVisible());
    choices[2]->trigger();
    // trigger() runs the action without closing the menu as a click would, so the menu is hidden
    // by hand.
    Actions().pmShutdown()->hide();

    EXPECT_EQ(fController->PowerAction().Caption(), TPowerAction::kHibernate);
    EXPECT_EQ(Actions().lblShutdown()->text(), TPowerAction::kHibernate);
    Actions().ShowShutdownMenu();
    EXPECT_TRUE(choices[0]->isVisible());
    EXPECT_FALSE(choices[2]->isVisible());
    Actions().pmShutdown()->hide();
}

TEST(PictureIcons, EveryPictureHasAnIconInTheResource)
{
    // The pictures are listed by hand, so a new TPicture value is tested only after it is added
    // here.
    for (TPicture picture :
         {TPicture::Server, TPicture::NotExecuted, TPicture::Executed, TPicture::TaskOnline,
          TPicture::FlightStarted, TPicture::StartFlight, TPicture::CloseServer, TPicture::ShowWindow,
          TPicture::HideWindow, TPicture::DontShutdown, TPicture::Shutdown, TPicture::Hibernate}) {
        // An icon whose resource cannot be loaded gives a null pixmap, and the message then names
        // the resource.
        EXPECT_FALSE(PictureIcon(picture).pixmap(16, 16).isNull()) << PictureResource(picture).toStdString();
    }
}

} // namespace
