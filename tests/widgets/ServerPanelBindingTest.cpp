// A supervision unit shown on its panel: what the operator does on the panel reaches the unit, and what
// the unit does shows on the panel.

#include "widgets/ServerPanelBinding.h"

#include "platform/VirtualClock.h"
#include "serverwindow/CondorTranslation.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "supervision/ClockWaits.h"
#include "supervision/FrameServer.h"
#include "supervision/StartStopTimes.h"
#include "supervision/UserQuestions.h"
#include "widgets/ServerPanel.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Joins a TframeServer to a TServerPanel through BindServerPanel and checks both directions.
// Signals emitted on the panel, or clicks on its lists, must change the unit's start row and task
// list; lines and displays from the unit must appear in the panel's widgets. The unit runs on a
// virtual clock, a fake window system and questions answered without a user, so the outcome can be
// read right after the input. Paths the panel wants opened in the editor end in fOpenedInEditor.
class ServerPanelBindingTest : public ::testing::Test
{
protected:
    ServerPanelBindingTest()
    {
        // The unit is built for server index 0, so the configuration needs that entry, with its
        // path, before the unit is made.
        fConfig.Configuration.DedicatedServers.resize(1);
        fConfig.Configuration.DedicatedServers[0].Path = fFolder.filePath(u"Server"_s);
        fUnit = std::make_unique<TframeServer>(
            TframeServer::Parts{fWindows, fClock, fWaits, fQuestions, fTranslation, nullptr, &fPanel}, 0, fConfig);
        // Binding comes last because it needs both sides. The callback stands in for the
        // flight-plan editor and just records the path.
        BindServerPanel(fPanel, *fUnit, [this](const QString& path) { fOpenedInEditor << path; });
    }

    // What a right click on the list shows: the line under the pointer selected, its menu open there.
    QMenu* RightClick(QListWidget* list, QPoint at)
    {
        // A real right click arrives as a press and then a context-menu event. A press sent by
        // hand does not bring the second, so both are sent, in that order: the press selects the
        // line and the menu then acts on it.
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menuEvent);
        // Menus from earlier clicks may remain as hidden children, so the visible one is the one
        // just opened. A menu left open by a test could be found here in its place.
        for (QMenu* menu : fPanel.findChildren<QMenu*>()) {
            if (menu->isVisible()) {
                return menu;
            }
        }
        return nullptr;
    }

    static QAction* Entry(QMenu* menu, const QString& name) { return menu->findChild<QAction*>(name); }

    // The folder is made first, because saving a picture does not create it.
    void SaveScreenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(PENDREL_SCREENSHOT_DIR));
        fPanel.grab().save(QDir(QStringLiteral(PENDREL_SCREENSHOT_DIR)).filePath(name));
    }

    QTemporaryDir fFolder;
    // Declared before fWaits and fWindows, which are both built on this clock.
    platform::VirtualClock fClock{1'750'000'000'000};
    TClockWaits fWaits{fClock};
    platform::FakeWindowSystem fWindows{fClock};
    THeadlessQuestions fQuestions;
    TCondorTranslation fTranslation{QString(), QString(), QString()};
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TServerPanel fPanel;
    // Declared after the panel, the configuration and the other parts it was given, so it is
    // destroyed before them.
    std::unique_ptr<TframeServer> fUnit;
    QStringList fOpenedInEditor;
};

TEST_F(ServerPanelBindingTest, AModeChosenOnThePanelArmsTheUnitsRowAndThePanelShowsIt)
{
    // The signal is emitted directly, as a choice from the panel's menu would do.
    fPanel.startModeChosen(TStartStopTimes::kStartAt);
    EXPECT_TRUE(fUnit->Times().StartArmed());
    EXPECT_EQ(fUnit->Display().StartRow.Mode, TStartStopTimes::kStartAt);
    const auto labels = fPanel.findChildren<QLabel*>();
    // The label is looked for by its text, not its name: the mode must have come back from the
    // unit to the panel without a further call.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* label) { return label->text() == TStartStopTimes::kStartAt; }));
}

TEST_F(ServerPanelBindingTest, AStartMomentInThePastIsQuestionedAndTheHeadlessAnswerGivesUpTheStart)
{
    fPanel.startModeChosen(TStartStopTimes::kStartAt);
    // The button has two uses: this first press begins editing, and the second, after the moment
    // is changed, confirms it.
    fPanel.startButtonClicked();
    EXPECT_EQ(fUnit->Display().StartRow.ButtonPicture, 2) << "editing";
    // Ten minutes before the unit's present time, which makes the confirmation below raise the
    // question.
    fPanel.startMomentEdited(fUnit->Times().Now().addSeconds(-600));
    // The headless answer does not keep the past moment, so the mode falls back to kDontStart and
    // the row is no longer armed.
    fPanel.startButtonClicked();
    EXPECT_EQ(fUnit->Display().StartRow.Mode, TStartStopTimes::kDontStart);
    EXPECT_FALSE(fUnit->Times().StartArmed());
}

TEST_F(ServerPanelBindingTest, TheUnitsLinesReachTheStatusMemo)
{
    fUnit->WriteText(u"Automatic start executed."_s);
    const auto memos = fPanel.findChildren<QPlainTextEdit*>();
    EXPECT_TRUE(std::any_of(memos.begin(), memos.end(), [](const QPlainTextEdit* memo) {
        return memo->toPlainText().contains(u"Automatic start executed."_s);
    }));
}

TEST_F(ServerPanelBindingTest, ARightClickOnAFlightPlanOpensItsMenuAndPropertiesOpensTheEditorOnIt)
{
    for (const QString& plan : {u"race_task.fpl"_s, u"penalty_zones.fpl"_s}) {
        const QString path = testDataPath(u"flightplans/"_s + plan);
        fUnit->Tasklist().AddTask(plan, path, -1, false, false);
    }
    fPanel.ShowDisplay(fUnit->Display());
    // Line rectangles are needed for the clicks, so the panel gets a size and is shown before any
    // are asked for.
    fPanel.resize(1000, 700);
    fPanel.show();
    QListWidget* list = fPanel.FlightPlanListWidget();

    QMenu* menu = RightClick(list, list->visualItemRect(list->item(1)).center());
    ASSERT_NE(menu, nullptr) << "a right click opens the flight-plan menu";
    EXPECT_EQ(menu->objectName(), u"pmFlightPlan"_s);
    EXPECT_EQ(fUnit->Tasklist().GetSelectedTask(), 1) << "the line under the pointer";
    // The clicked line is the last of two, so it can move up but not down; the other listed
    // entries are on.
    const std::pair<const char*, bool> enabled[] = {
        {"mniStarttask", true}, {"Addflightplan1", true}, {"Deleteflightplan1", true}, {"Moveup1", true},
        {"Movedown1", false},   {"mniLoadlist", true},    {"mniSavelist", true},       {"mniClearlist", true},
        {"mniTaskProperties", true},
    };
    for (const auto& [name, on] : enabled) {
        QAction* entry = Entry(menu, QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->isEnabled(), on) << name;
    }
    EXPECT_EQ(Entry(menu, u"mniStarttask"_s)->text(), u"Start task"_s);
    EXPECT_FALSE(Entry(menu, u"mniStarttask"_s)->icon().isNull());
    EXPECT_FALSE(Entry(menu, u"mniResetRunOnlyOnce"_s)->isVisible());
    SaveScreenshot(u"server-panel-flightplan-menu.png"_s);
    // A menu is a window of its own and is not part of a picture of the panel, so it is drawn and
    // saved separately.
    QImage withMenu = menu->grab().toImage();
    withMenu.save(QDir(QStringLiteral(PENDREL_SCREENSHOT_DIR)).filePath(u"flightplan-menu.png"_s));

    Entry(menu, u"mniTaskProperties"_s)->trigger();
    // Triggering the action by hand leaves the menu open. It has to be closed, or the next
    // RightClick might return it.
    menu->close();
    EXPECT_EQ(fOpenedInEditor, QStringList{testDataPath(u"flightplans/penalty_zones.fpl"_s)});

    QMenu* below = RightClick(list, QPoint(10, list->visualItemRect(list->item(1)).bottom() + 30));
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(fUnit->Tasklist().GetSelectedTask(), -1) << "nothing below the last line";
    // Entries that act on a flight plan go off with the selection, although the menu itself still
    // opens.
    EXPECT_FALSE(Entry(below, u"mniStarttask"_s)->isEnabled());
    EXPECT_FALSE(Entry(below, u"mniTaskProperties"_s)->isEnabled());
    below->close();
}

TEST_F(ServerPanelBindingTest, ARightClickOnAnEmptyPilotListSaysThereIsNobodyToKick)
{
    fPanel.resize(1000, 700);
    fPanel.show();
    QListWidget* list = fPanel.PilotListWidget();
    EXPECT_TRUE(list->isEnabled()) << "also while the server does not run";
    QMenu* menu = RightClick(list, QPoint(10, 10));
    ASSERT_NE(menu, nullptr) << "a right click opens the pilot menu";
    EXPECT_EQ(menu->objectName(), u"pmUser"_s);
    // With no pilots the kick entry serves as a notice: it carries the text and is disabled, and
    // the ban entry is hidden.
    EXPECT_EQ(Entry(menu, u"pmpKickUser"_s)->text(), u"<No user in the list>"_s);
    EXPECT_FALSE(Entry(menu, u"pmpKickUser"_s)->isEnabled());
    EXPECT_FALSE(Entry(menu, u"pmpBanUser"_s)->isVisible());
    menu->close();
}

TEST_F(ServerPanelBindingTest, ReadOnlyFieldsAndMemosStayOffTheTabKeysWay)
{
    fPanel.show();
    for (QWidget* child : fPanel.findChildren<QWidget*>()) {
        const auto* field = qobject_cast<QLineEdit*>(child);
        const auto* memo = qobject_cast<QPlainTextEdit*>(child);
        // The casts give null for other kinds of widget, so just line edits and plain text memos
        // are judged, and of these just the read-only ones.
        if ((field && field->isReadOnly()) || (memo && memo->isReadOnly())) {
            // Just the Tab bit is tested; such a field may still take focus from a click.
            EXPECT_FALSE(child->focusPolicy() & Qt::TabFocus) << child->objectName().toStdString();
        }
    }
}

} // namespace
