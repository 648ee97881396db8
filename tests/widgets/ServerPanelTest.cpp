// The panel of a supervision unit: it shows what the unit hands it and passes the user's input on.

#include "widgets/ServerPanel.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks a TServerPanel by itself, with no supervision unit behind it. Displays go in through
// ShowDisplay, and the results are read back from child widgets found by object name; input goes
// in as events or widget calls, and the panel's signals are collected in local variables.
// RaceDisplay supplies a filled display from which tests change what they need. Rows, mode menus
// and list presses run as parameterised suites on fixtures derived from ServerPanelTest. Tests
// about sizes or list lines show the panel first, since these need a laid-out widget.
TDateTime At(int year, int month, int day, int hour, int minute)
{
    return TDateTime::fromDateAndTime(QDate(year, month, day), QTime(hour, minute));
}

// A server in the middle of a race, with a start time passed and a forced stop armed.
TServerUnitDisplay RaceDisplay()
{
    // Tests rely on these values beyond the one that shows them all: the lists and the send line
    // are enabled, both modes are clickable, and of the two confirm buttons just the stop row's is
    // visible.
    TServerUnitDisplay display;
    display.GameTime = u"13:42"_s;
    display.ServerStatus = u"Race in progress"_s;
    display.JoinTime = u"00:00:00"_s;
    display.JoinLabel = u"Race starts in:"_s;
    display.Leader = u"Ann Keller"_s;
    display.TaskDistance = u"182.4 km"_s;
    display.DistanceFlown = u"97.3 km"_s;
    display.EstimatedTime = u"63:45 min"_s;
    display.UserCount = u"Users [3/4]"_s;
    display.StatusPanels = {u"Task is running"_s, u"Version: 1.1.5"_s, u"UTC time is used"_s,
                            u"Competition started"_s, u"UTC: 15.12.2026 21:05:12"_s};
    display.ListsEnabled = true;
    display.SendLineEnabled = true;
    // The values go by position: mode, moment, fields enabled, button visible, button picture,
    // mode picture, colour, clickable. Neighbours of the same type could be swapped without a
    // compiler error.
    display.StartRow = {u"Don't start this server automatically"_s,
                        At(2026, 12, 15, 22, 5),
                        false,
                        false,
                        1,
                        4,
                        TModeLabelColour::Navy,
                        true};
    // The stop lies after midnight, on the day after the start. Start and stop thus differ in date
    // as well as time, so a mix-up of the two rows shows.
    display.StopRow = {u"Force server to stop at"_s,
                       At(2026, 12, 16, 1, 30),
                       false,
                       true,
                       1,
                       2,
                       TModeLabelColour::Red,
                       true};
    return display;
}

class ServerPanelTest : public ::testing::Test
{
protected:
    // Finds a child by object name and type, QWidget being enough where just its enabling or size
    // is asked. A missing child is reported by name, but the null is still returned, because
    // ASSERT cannot be used in a function that returns a value; a caller that must go on checks
    // for null itself.
    template <typename Widget = QWidget> Widget* part(const QString& name) const
    {
        auto* widget = fPanel.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString text(const QString& name) const
    {
        // The line edit is looked up without part(), since finding none is normal here: the name
        // then belongs to a label, and there a missing child does count as a failure.
        if (auto* field = fPanel.findChild<QLineEdit*>(name)) {
            return field->text();
        }
        return part<QLabel>(name)->text();
    }
    // Splitting an empty text gives one empty string, so an empty memo is turned into an empty
    // list explicitly.
    static QStringList lines(const QPlainTextEdit* memo)
    {
        return memo->toPlainText().isEmpty() ? QStringList() : memo->toPlainText().split(u'\n');
    }
    // Sends one mouse event straight to the widget, with the position in the widget's own
    // coordinates. No window system is involved, so it also works on a panel that was never shown.
    static void press(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // A release alone is enough for the mode labels, which open their menu on it.
    static void click(QWidget* widget) { press(widget, QEvent::MouseButtonRelease, QPoint(2, 2)); }

    TServerPanel fPanel;
};

TEST_F(ServerPanelTest, AShownDisplayFillsTheFieldsLabelsAndStatusBar)
{
    const TServerUnitDisplay display = RaceDisplay();
    fPanel.ShowDisplay(display);

    // The names are plain char pointers so that they can be streamed into the failure message, and
    // are converted for the lookup.
    const std::pair<const char*, QString> expected[] = {
        {"edtGameTime", u"13:42"_s},
        {"edtServerStatus", u"Race in progress"_s},
        {"edtJoinTime", u"00:00:00"_s},
        {"lblJoinTime", u"Race starts in:"_s},
        {"edtLeader", u"Ann Keller"_s},
        {"edtTaskDistance", u"182.4 km"_s},
        {"edtDistanceFlown", u"97.3 km"_s},
        {"edtEstimatedTime", u"63:45 min"_s},
        {"lblUsers", u"Users [3/4]"_s},
        {"statServerPanel0", u"Task is running"_s},
        {"statServerPanel1", u"Version: 1.1.5"_s},
        {"statServerPanel2", u"UTC time is used"_s},
        {"statServerPanel3", u"Competition started"_s},
        {"statServerPanel4", u"UTC: 15.12.2026 21:05:12"_s},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(text(QString::fromLatin1(name)), value) << name;
    }
    for (const char* name : {"edtGameTime", "edtLeader", "edtEstimatedTime"}) {
        EXPECT_TRUE(part<QLineEdit>(QString::fromLatin1(name))->isReadOnly()) << name;
    }
    EXPECT_TRUE(part(u"lstUsers"_s)->isEnabled());
    EXPECT_TRUE(part(u"lstFlightplans"_s)->isEnabled());

    // The same panel now gets a display with the lists off, which shows that enabling is also
    // taken back and not just given.
    TServerUnitDisplay stopped = display;
    stopped.StatusPanels[0] = u"Server is not executed"_s;
    stopped.ListsEnabled = false;
    fPanel.ShowDisplay(stopped);
    EXPECT_FALSE(part(u"lstUsers"_s)->isEnabled());
    EXPECT_FALSE(part(u"lstFlightplans"_s)->isEnabled());
    EXPECT_EQ(text(u"statServerPanel0"_s), u"Server is not executed"_s);
}

// One row as the unit would hand it over, with the colour and the cursor that must result. Those
// two are stated separately because the row holds an enumerator and a flag, not the final look.
struct RowCase
{
    const char* name;
    TTimeRowDisplay row;
    bool isStartRow;
    QColor colour;
    Qt::CursorShape cursor;
};

// Joins the panel helpers with a parameter, so each case gets a fresh panel.
class ServerPanelRowTest : public ServerPanelTest, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(ServerPanelRowTest, TheRowShowsItsModeFieldsAndButtonAsGiven)
{
    const RowCase& c = GetParam();
    TServerUnitDisplay display = RaceDisplay();
    // A reference into the display: assigning to it below changes the row that the next
    // ShowDisplay passes on.
    TTimeRowDisplay& row = c.isStartRow ? display.StartRow : display.StopRow;
    // The row came from the opposite in every respect: each one must change.
    row = {u"Another mode"_s,
           At(2027, 1, 2, 3, 4),
           !c.row.FieldsEnabled,
           !c.row.ButtonVisible,
           3 - c.row.ButtonPicture,
           (c.row.ModePicture + 1) % 5,
           c.row.Colour == TModeLabelColour::Green ? TModeLabelColour::Red : TModeLabelColour::Green,
           !c.row.Clickable};
    // Showing the opposite first proves that each property is really set and does not just match
    // the panel's initial state. For StartNotArmed, button picture 1 becomes 3 - 1 = 2 and mode
    // picture 4 becomes (4 + 1) % 5 = 0, so both differ and stay in range.
    fPanel.ShowDisplay(display);
    row = c.row;
    fPanel.ShowDisplay(display);

    // The object names of the two rows differ just in this word: lblStartServer and lblStopServer,
    // dtpStartTime and dtpStopTime.
    const QString prefix = c.isStartRow ? u"Start"_s : u"Stop"_s;
    auto* label = part<QLabel>(u"lbl%1Server"_s.arg(prefix));
    auto* time = part<QTimeEdit>(u"dtp%1Time"_s.arg(prefix));
    auto* date = part<QDateEdit>(u"dtp%1Date"_s.arg(prefix));
    auto* button = part<QToolButton>(u"btnChange%1Date"_s.arg(prefix));
    EXPECT_EQ(label->text(), c.row.Mode);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
    EXPECT_EQ(label->cursor().shape(), c.cursor);
    // The underline and the hand cursor go together with Clickable, as they tell the operator that
    // the mode can be clicked.
    EXPECT_EQ(label->font().underline(), c.row.Clickable);
    // The panel keeps the number of the picture it shows in a dynamic property, which is compared
    // here instead of pixels.
    EXPECT_EQ(part(u"img%1Server"_s.arg(prefix))->property("picture").toInt(), c.row.ModePicture);
    // The row's one moment is spread over two fields, so it is put together again for the
    // comparison.
    EXPECT_EQ(TDateTime::fromDateAndTime(date->date(), time->time()), c.row.Moment);
    EXPECT_EQ(time->isEnabled(), c.row.FieldsEnabled);
    EXPECT_EQ(date->isEnabled(), c.row.FieldsEnabled);
    // The panel is not shown in this test, so isVisible() would be false in any case; isVisibleTo
    // tells whether the button would appear along with the panel.
    EXPECT_EQ(button->isVisibleTo(&fPanel), c.row.ButtonVisible);
    EXPECT_EQ(button->property("picture").toInt(), c.row.ButtonPicture);
}

// The last two cases have the same mode and moment and differ in colour and Clickable alone, so
// the look must follow those two and not the mode's text. WindowText is compared with the
// application's palette, as it has no fixed value. The case names become part of the test names,
// where googletest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, ServerPanelRowTest,
    ::testing::Values(RowCase{"StartArmed",
                              {u"Start this server automatically at"_s, At(2026, 12, 16, 8, 0), false, true,
                               1, 3, TModeLabelColour::Green, true},
                              true,
                              QColor(0, 128, 0),
                              Qt::PointingHandCursor},
                      RowCase{"StartBeingEdited",
                              {u"Start this server automatically at"_s, At(2026, 12, 16, 8, 15), true, true,
                               2, 3, TModeLabelColour::Green, true},
                              true,
                              QColor(0, 128, 0),
                              Qt::PointingHandCursor},
                      RowCase{"StartNotArmed",
                              {u"Don't start this server automatically"_s, At(2026, 12, 15, 22, 0), false,
                               false, 1, 4, TModeLabelColour::Navy, true},
                              true,
                              QColor(0, 0, 128),
                              Qt::PointingHandCursor},
                      RowCase{"StopTry",
                              {u"Try to stop Server at"_s, At(2026, 12, 16, 0, 0), false, true, 1, 1,
                               TModeLabelColour::Red, true},
                              false,
                              QColor(255, 0, 0),
                              Qt::PointingHandCursor},
                      RowCase{"StopNotClickable",
                              {u"Don't stop the server"_s, At(2026, 12, 15, 23, 0), false, false, 1, 0,
                               TModeLabelColour::WindowText, false},
                              false,
                              QApplication::palette().color(QPalette::WindowText),
                              Qt::ForbiddenCursor},
                      RowCase{"StopClickableButNotArmed",
                              {u"Don't stop the server"_s, At(2026, 12, 15, 23, 0), false, false, 1, 0,
                               TModeLabelColour::Navy, true},
                              false,
                              QColor(0, 0, 128),
                              Qt::PointingHandCursor}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return std::string(param.param.name); });

TEST_F(ServerPanelTest, OnlyWhatChangedIsSetAgain)
{
    TServerUnitDisplay display = RaceDisplay();
    fPanel.ShowDisplay(display);
    // Something the panel did not set since: it must not be written over by an unchanged value.
    part<QLineEdit>(u"edtGameTime"_s)->setText(u"untouched"_s);
    part<QLabel>(u"statServerPanel1"_s)->setText(u"untouched"_s);
    // 04:04 differs from the 01:30 of the stop row. The row is unchanged in the next display, so
    // the panel must leave the field alone; otherwise a refresh could overwrite what a user is
    // entering.
    part<QTimeEdit>(u"dtpStopTime"_s)->setTime(QTime(4, 4));

    display.Leader = u"Bob Stone"_s;
    // The five status texts are compared one by one: panel 4 gets its new second while panel 1,
    // changed by hand above, keeps its text.
    display.StatusPanels[4] = u"UTC: 15.12.2026 21:05:13"_s;
    fPanel.ShowDisplay(display);
    EXPECT_EQ(text(u"edtLeader"_s), u"Bob Stone"_s);
    EXPECT_EQ(text(u"statServerPanel4"_s), u"UTC: 15.12.2026 21:05:13"_s);
    EXPECT_EQ(text(u"edtGameTime"_s), u"untouched"_s);
    EXPECT_EQ(text(u"statServerPanel1"_s), u"untouched"_s);
    EXPECT_EQ(part<QTimeEdit>(u"dtpStopTime"_s)->time(), QTime(4, 4));
}

// A mode label, the mode it shows, and the entries its menu must then offer, in order.
struct MenuCase
{
    const char* name;
    const char* label;
    QString mode;
    QStringList offered;
};

// Gives the menu cases the same panel helpers as the plain tests.
class ServerPanelModeMenuTest : public ServerPanelTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(ServerPanelModeMenuTest, AClickOnTheModeOffersTheOtherModesAndReportsTheChoice)
{
    const MenuCase& c = GetParam();
    // QByteArray compares the characters; comparing the two char pointers would compare addresses.
    const bool startRow = QByteArray(c.label) == "lblStartServer";
    TServerUnitDisplay display = RaceDisplay();
    (startRow ? display.StartRow : display.StopRow).Mode = c.mode;
    fPanel.ShowDisplay(display);
    QStringList chosen;
    // The two signals have the same signature, so one expression can pick which of them to
    // connect. The connection is made before the click so that the choice below is not missed.
    QObject::connect(&fPanel, startRow ? &TServerPanel::startModeChosen : &TServerPanel::stopModeChosen,
                     [&chosen](const QString& mode) { chosen << mode; });

    click(part(QString::fromLatin1(c.label)));
    // The menu is looked up after the click because it does not exist before it, as the test of a
    // mode that is not clickable shows.
    auto* menu = part<QMenu>(startRow ? u"pmStartServer"_s : u"pmStopServer"_s);
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    for (const QAction* action : menu->actions()) {
        offered << action->text();
    }
    EXPECT_EQ(offered, c.offered);

    // The last entry is taken, which with two entries is not the first one. For StopNever that is
    // "Force server to stop at", and the signal must carry exactly this text.
    menu->actions().constLast()->trigger();
    EXPECT_EQ(chosen, QStringList{c.offered.constLast()});
}

// The start row has two modes and so offers one entry; the stop row has three and offers two. The
// current mode is left out and the others keep their order.
INSTANTIATE_TEST_SUITE_P(
    Modes, ServerPanelModeMenuTest,
    ::testing::Values(MenuCase{"StartArmed",
                               "lblStartServer",
                               u"Start this server automatically at"_s,
                               {u"Don't start this server automatically"_s}},
                      MenuCase{"StartNotArmed",
                               "lblStartServer",
                               u"Don't start this server automatically"_s,
                               {u"Start this server automatically at"_s}},
                      MenuCase{"StopNever",
                               "lblStopServer",
                               u"Don't stop the server"_s,
                               {u"Try to stop Server at"_s, u"Force server to stop at"_s}},
                      MenuCase{"StopTry",
                               "lblStopServer",
                               u"Try to stop Server at"_s,
                               {u"Don't stop the server"_s, u"Force server to stop at"_s}},
                      MenuCase{"StopForce",
                               "lblStopServer",
                               u"Force server to stop at"_s,
                               {u"Don't stop the server"_s, u"Try to stop Server at"_s}}),
    [](const ::testing::TestParamInfo<MenuCase>& param) { return std::string(param.param.name); });

TEST_F(ServerPanelTest, AModeThatIsNotClickableOpensNoMenu)
{
    TServerUnitDisplay display = RaceDisplay();
    display.StopRow.Clickable = false;
    fPanel.ShowDisplay(display);

    click(part(u"lblStopServer"_s));
    // A plain findChild is used because null is the wanted result here, and part() would report it
    // as a failure.
    EXPECT_EQ(fPanel.findChild<QMenu*>(u"pmStopServer"_s), nullptr);
}

TEST_F(ServerPanelTest, TheConfirmButtonsAndEditedMomentsAreReported)
{
    TServerUnitDisplay display = RaceDisplay();
    // Both rows are put into the state in which they can be edited. The stop button needs no line
    // of its own, being visible in RaceDisplay already.
    display.StartRow.FieldsEnabled = display.StopRow.FieldsEnabled = true;
    display.StartRow.ButtonVisible = true;
    std::vector<TDateTime> startEdited;
    std::vector<TDateTime> stopEdited;
    // Connected before the display is shown. Filling a date or time edit makes it emit its change
    // signals too, so the panel has to keep its own filling apart from a user's edit, and the
    // count of zero below checks that.
    QObject::connect(&fPanel, &TServerPanel::startMomentEdited,
                     [&](TDateTime moment) { startEdited.push_back(moment); });
    QObject::connect(&fPanel, &TServerPanel::stopMomentEdited,
                     [&](TDateTime moment) { stopEdited.push_back(moment); });
    fPanel.ShowDisplay(display);
    EXPECT_EQ(startEdited.size() + stopEdited.size(), 0U) << "what the unit shows is no edit";

    int startClicked = 0;
    int stopClicked = 0;
    QObject::connect(&fPanel, &TServerPanel::startButtonClicked, [&] { ++startClicked; });
    QObject::connect(&fPanel, &TServerPanel::stopButtonClicked, [&] { ++stopClicked; });
    part<QToolButton>(u"btnChangeStartDate"_s)->click();
    EXPECT_EQ(startClicked, 1);
    EXPECT_EQ(stopClicked, 0);
    part<QToolButton>(u"btnChangeStopDate"_s)->click();
    EXPECT_EQ(stopClicked, 1);

    // Just the time changes, but the signal carries the whole moment: 23:10 joined with the date
    // already shown, 15 December.
    part<QTimeEdit>(u"dtpStartTime"_s)->setTime(QTime(23, 10));
    EXPECT_EQ(startEdited, std::vector<TDateTime>{At(2026, 12, 15, 23, 10)});
    // The other way round, the new date is joined with the 01:30 already shown.
    part<QDateEdit>(u"dtpStopDate"_s)->setDate(QDate(2026, 12, 17));
    EXPECT_EQ(stopEdited, std::vector<TDateTime>{At(2026, 12, 17, 1, 30)});
}

TEST_F(ServerPanelTest, TheStatusMemoLosesItsOldestLinesAndTheOutputMemoIsCleared)
{
    auto* status = part<QPlainTextEdit>(u"mmoStatus"_s);
    auto* output = part<QPlainTextEdit>(u"mmoDS"_s);
    for (const QString& line : {u"one"_s, u"two"_s, u"three"_s, u"four"_s, u"five"_s}) {
        fPanel.StatusMemo().appendLine(line);
    }
    fPanel.ServerOutputMemo().appendLine(u"21:05:12 Ann joined"_s);
    fPanel.ServerOutputMemo().appendLine(u"21:05:14 Bob joined"_s);
    EXPECT_EQ(lines(output), (QStringList{u"21:05:12 Ann joined"_s, u"21:05:14 Bob joined"_s}));
    EXPECT_TRUE(status->isReadOnly());
    EXPECT_TRUE(output->isReadOnly());

    // Removing no lines must leave the text alone; the five lines are still there.
    fPanel.StatusMemo().removeFirstLines(0);
    EXPECT_EQ(lines(status).size(), 5);
    fPanel.StatusMemo().removeFirstLines(2);
    EXPECT_EQ(lines(status), (QStringList{u"three"_s, u"four"_s, u"five"_s}));
    // A line added after a removal still stands on a line of its own and is not joined to "five".
    fPanel.StatusMemo().appendLine(u"six"_s);
    EXPECT_EQ(lines(status), (QStringList{u"three"_s, u"four"_s, u"five"_s, u"six"_s}));
    // Asking for ten of the four remaining lines empties the memo; a count that is too large is no
    // error.
    fPanel.StatusMemo().removeFirstLines(10);
    EXPECT_EQ(lines(status), QStringList());

    fPanel.ServerOutputMemo().clear();
    // The status memo is already empty at this point, so both memos end without lines.
    EXPECT_EQ(lines(output), QStringList());
    EXPECT_EQ(lines(status), QStringList()) << "the other memo is its own";
}

// Which of the two lists is pressed, and with which mouse button. The flag also decides whether a
// change of selection is expected to be reported.
struct ListCase
{
    const char* name;
    bool flightPlans;
    Qt::MouseButton button;
};

// Each combination of list and button gets its own panel, so the count of signals starts at zero.
class ServerPanelListTest : public ServerPanelTest, public ::testing::WithParamInterface<ListCase>
{
};

// Every button selects the line under the pointer, so that a menu opened by the right one acts on it.
TEST_P(ServerPanelListTest, APressSelectsTheLineUnderThePointer)
{
    const ListCase& c = GetParam();
    fPanel.ShowDisplay(RaceDisplay());
    fPanel.resize(900, 700);
    fPanel.show();
    // The same list from two sides: the interface through which a unit fills and reads it, and the
    // widget that gets the mouse events.
    TListBoxView& view = c.flightPlans ? fPanel.FlightPlanList() : fPanel.PilotList();
    QListWidget* list = c.flightPlans ? fPanel.FlightPlanListWidget() : fPanel.PilotListWidget();
    for (const QString& line : {u"one"_s, u"two"_s, u"three"_s}) {
        // Index 99 lies far past the end of these short lists and serves to add a line after the
        // others.
        view.insertItem(99, line);
    }
    int changed = 0;
    // Connected after the lines are in, so that filling the list cannot add to the count.
    QObject::connect(&fPanel, &TServerPanel::flightPlanSelectionChanged, [&changed] { ++changed; });

    press(list->viewport(), QEvent::MouseButtonPress, list->visualItemRect(list->item(1)).center(), c.button);
    EXPECT_EQ(view.firstSelected(), 1);
    // Just the flight-plan list has this signal; a press on the pilots must leave the count at
    // zero.
    EXPECT_EQ(changed, c.flightPlans ? 1 : 0);

    const QRect last = list->visualItemRect(list->item(2));
    // A press 20 pixels under the last line takes the selection away instead of keeping the old
    // one, and for flight plans this counts as a second change.
    press(list->viewport(), QEvent::MouseButtonPress, QPoint(last.center().x(), last.bottom() + 20),
          c.button);
    EXPECT_EQ(view.firstSelected(), -1) << "below the last line";
    EXPECT_EQ(changed, c.flightPlans ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, ServerPanelListTest,
                         ::testing::Values(ListCase{"FlightPlansLeftButton", true, Qt::LeftButton},
                                           ListCase{"FlightPlansRightButton", true, Qt::RightButton},
                                           ListCase{"PilotsLeftButton", false, Qt::LeftButton},
                                           ListCase{"PilotsRightButton", false, Qt::RightButton}),
                         [](const ::testing::TestParamInfo<ListCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(ServerPanelTest, AKeyOnTheFlightPlanListReportsTheSelection)
{
    fPanel.ShowDisplay(RaceDisplay());
    fPanel.show();
    for (const QString& plan : {u"Alps"_s, u"Hills"_s}) {
        fPanel.FlightPlanList().insertItem(99, plan);
    }
    fPanel.FlightPlanList().select(0);
    int changed = 0;
    QObject::connect(&fPanel, &TServerPanel::flightPlanSelectionChanged, [&changed] { ++changed; });

    // Both halves of the key stroke are sent, because the press moves the selection and a full
    // stroke must still give a single report.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    // Keys go to the list widget itself, unlike mouse events, which go to its viewport.
    QApplication::sendEvent(fPanel.FlightPlanListWidget(), &down);
    QApplication::sendEvent(fPanel.FlightPlanListWidget(), &up);
    EXPECT_EQ(fPanel.FlightPlanList().firstSelected(), 1);
    EXPECT_EQ(changed, 1) << "once the key has moved the selection";
}

TEST_F(ServerPanelTest, TheUpperPanelTakesTheHeightItIsGivenAndGrowsWithThePanel)
{
    fPanel.resize(900, 700);
    // The height is set before the panel is shown, and must survive the first layout to the pixel.
    fPanel.SetUpperPanelHeight(220);
    fPanel.show();
    EXPECT_EQ(fPanel.UpperPanelHeight(), 220);

    // Both lists are compared with this one height, taken before the panel grows by 200 pixels.
    const int listHeight = fPanel.FlightPlanListWidget()->height();
    fPanel.resize(900, 900);
    // The new size reaches the inner widgets through pending layout events, so these are handled
    // before measuring.
    QApplication::processEvents();
    EXPECT_GT(fPanel.UpperPanelHeight(), 220) << "the lists grow with the panel, not only the memo below";
    EXPECT_GT(fPanel.FlightPlanListWidget()->height(), listHeight);
    EXPECT_GT(fPanel.PilotListWidget()->height(), listHeight);
}

TEST_F(ServerPanelTest, EveryStatusBarTextFitsItsPanelAndTheDetailTakesWhatIsLeft)
{
    TServerUnitDisplay display = RaceDisplay();
    // These replace the texts of the first three panels with others that a status bar must also
    // hold whole.
    display.StatusPanels[0] = u"Server is not executed"_s;
    display.StatusPanels[1] = u"Version: not found"_s;
    display.StatusPanels[2] = u"Local time is used"_s;
    fPanel.ShowDisplay(display);
    // The texts must fit at the narrower width, and the share of the space must also hold at the
    // wider one.
    for (const int width : {1000, 1366}) {
        fPanel.resize(width, 600);
        fPanel.show();
        QApplication::processEvents();
        for (int i = 0; i < 5; ++i) {
            auto* panel = part<QLabel>(u"statServerPanel"_s + QString::number(i));
            // contentsRect leaves out the frame, so this measures the room that the text really
            // has.
            EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
                << width << ": " << panel->text().toStdString();
        }
        // Panel 3 is the one that takes the spare width; panel 0 just needs room for its own text.
        EXPECT_GT(part(u"statServerPanel3"_s)->width(), part(u"statServerPanel0"_s)->width());
    }
}

TEST_F(ServerPanelTest, TheSendLineIsEnabledAsTheDisplaySays)
{
    // Not deleted here: SetSendLine gives the line a parent, and Qt deletes children along with
    // their parent.
    auto* sendLine = new QLineEdit;
    fPanel.SetSendLine(sendLine);
    EXPECT_EQ(sendLine->parent() != nullptr, true) << "the panel owns it";
    // Until a display says otherwise the line stays off, so nothing can be entered before the unit
    // has reported.
    EXPECT_FALSE(sendLine->isEnabled());

    TServerUnitDisplay display = RaceDisplay();
    fPanel.ShowDisplay(display);
    EXPECT_TRUE(sendLine->isEnabled());
    display.SendLineEnabled = false;
    fPanel.ShowDisplay(display);
    EXPECT_FALSE(sendLine->isEnabled());
}

// Whether the line's text is drawn in the colour: smoothed glyphs blend it with the background, but
// keep its hue, which black text on white never has.
bool LineShowsColour(QListWidget* list, int row, const QColor& colour)
{
    const QImage image = list->viewport()->grab().toImage();
    // Cut to the image, since a line may reach past the viewport and pixelColor has no valid
    // answer outside it.
    const QRect line = list->visualItemRect(list->item(row)) & image.rect();
    // bottom() and right() of a QRect are the last pixels inside it, hence <= in both loops.
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Saturation runs to 255 and hue to 359. Green (0, 128, 0) has hue 120 and saturation
            // 255, so hues 111 to 129 pass. Mixed half and half with white it keeps hue 120 but
            // drops to a saturation of about 85 and is passed over. A solid part of a stroke is
            // needed, and greys, which have no hue, never match.
            if (pixel.hsvSaturation() > 100 && std::abs(pixel.hsvHue() - colour.hsvHue()) < 10) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ServerPanelTest, FlightPlanLinesAreDrawnAsTheirLookSays)
{
    fPanel.resize(900, 700);
    fPanel.show();
    for (const QString& plan : {u"Alps"_s, u"Hills"_s, u"Coast"_s}) {
        fPanel.FlightPlanList().insertItem(99, plan);
    }
    QListWidget* list = fPanel.FlightPlanListWidget();
    const QColor green(0, 128, 0);
    const QColor blue(0, 0, 255);
    // Without a look set there must be no green; otherwise finding it below would prove nothing.
    ASSERT_FALSE(LineShowsColour(list, 0, green));

    // Records each question the list asks while drawing, as the row and whether it is selected.
    std::vector<std::pair<int, bool>> asked;
    // Row 0 is bold and green, row 1 blue and not bold, and row 2 gets the default look, so a
    // colour spilling over to another line would be noticed.
    fPanel.SetFlightPlanLineLook([&asked](int row, bool selected) {
        asked.emplace_back(row, selected);
        if (row == 0) {
            return TTaskLineLook{true, TRgbColor{0, 128, 0}};
        }
        return row == 1 ? TTaskLineLook{false, TRgbColor{0, 0, 255}} : TTaskLineLook{};
    });
    // LineShowsColour grabs the viewport itself, which draws the lines anew with the look just
    // set.
    EXPECT_TRUE(LineShowsColour(list, 0, green)) << "the running flight plan";
    EXPECT_TRUE(LineShowsColour(list, 1, blue)) << "a line of its own colour, not bold";
    EXPECT_FALSE(LineShowsColour(list, 2, green));
    EXPECT_FALSE(LineShowsColour(list, 2, blue));

    fPanel.FlightPlanList().select(2);
    // Earlier drawing has already asked about the lines, so the record is emptied to hold just
    // what the next grab asks.
    asked.clear();
    list->viewport()->grab();
    // The pair is searched for among the questions, as the other lines are asked about too and the
    // number and order of questions are not fixed.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair{2, true}), asked.end())
        << "the look of a selected line is asked for as selected";

    // An empty function brings the list's own drawing back. It also replaces the lambda that
    // refers to the local vector, which the fixture's panel outlives.
    fPanel.SetFlightPlanLineLook(nullptr);
    EXPECT_FALSE(LineShowsColour(list, 0, green)) << "the list's own look again";
}

// A filled panel on disk for people to look at; fails only when it cannot be drawn.
TEST_F(ServerPanelTest, AFilledPanelIsDrawn)
{
    fPanel.ShowDisplay(RaceDisplay());
    fPanel.StatusMemo().appendLine(u"15.12.2026 21:01:40 (UTC) :> Race started."_s);
    fPanel.StatusMemo().appendLine(u"15.12.2026 21:02:05 (UTC) :> Server is running"_s);
    for (const QString& line : {u"21:01:40 Race started."_s, u"21:03:12 Ann Keller: good luck everybody"_s,
                                u"21:04:55 Bob Stone crossed the start line"_s}) {
        fPanel.ServerOutputMemo().appendLine(line);
    }
    for (const QString& pilot : {u"Ann Keller"_s, u"Bob Stone"_s, u"Cleo Marsh"_s, u"Dan Ruiz"_s}) {
        fPanel.PilotList().insertItem(99, pilot);
    }
    for (const QString& plan : {u"Alps_Race"_s, u"Hills_Evening"_s, u"Coast_Cup"_s}) {
        fPanel.FlightPlanList().insertItem(99, plan);
    }
    fPanel.FlightPlanList().select(1);
    // This lambda captures nothing, so it can stay set until the panel is destroyed. Row 0 is
    // coloured while row 1 is selected, so the picture shows both looks.
    fPanel.SetFlightPlanLineLook([](int row, bool) {
        return row == 0 ? TTaskLineLook{true, TRgbColor{0, 128, 0}} : TTaskLineLook{};
    });
    fPanel.resize(1000, 640);
    fPanel.SetUpperPanelHeight(200);
    fPanel.show();

    const QImage image = fPanel.grab().toImage();
    // A null image would mean that nothing was drawn, and there would be no point in saving it.
    ASSERT_FALSE(image.isNull());
    const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
    // mkpath also succeeds when the folder already exists, so a repeated run passes.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + u"/server_panel.png"_s));
}

} // namespace
