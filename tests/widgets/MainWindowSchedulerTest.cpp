// The scheduler from the main window on a simulated server: both entries open one window, and a
// flight the operator schedules in it starts the server at its time on the virtual clock.

#include "CommandsFixture.h"
#include "LocalTimeZone.h"
#include "core/TimeFunctions.h"
#include "orchestration/WorkListRunner.h"
#include "scheduler/Scheduler.h"
#include "widgets/CommandActions.h"
#include "widgets/MainWindow.h"
#include "widgets/SchedulerWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// Plays an operator who schedules a flight by mouse and keyboard, then lets virtual time run until
// the server starts. The data passes from the widgets into a file when the scheduler window
// closes, and from there to the controller's scheduler. Closing therefore has to come before the
// clock is advanced. Local time is pinned to one zone, so the entered start time means the same on
// each machine.
class MainWindowSchedulerTest : public CommandsFixture
{
protected:
    MainWindowSchedulerTest()
    {
        fShownOn = &fWindow;
        // The C locale makes date and time formats independent of the machine. It reaches widgets
        // made from now on, such as the scheduler window, and stays set for the whole process.
        QLocale::setDefault(QLocale::c());
    }
    ~MainWindowSchedulerTest() override
    {
        // The scheduler window has no parent to free it. After a test that closed it the pointer
        // is null, and deleting null does nothing.
        delete fWindow.SchedulerWindow();
        fController.reset();
    }

    // A missing child is reported by its name and returned as null. ASSERT_NE cannot be used in a
    // method that returns a value, so the caller goes on with that null.
    template <typename T> T* Child(const QString& name) const
    {
        T* child = fWindow.SchedulerWindow()->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }

    void Click(const QString& name) { QTest::mouseClick(Child<QAbstractButton>(name), Qt::LeftButton); }

    // Frees a window closed with deleteLater, as the event loop would.
    static void FreeClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before fWindow, hence constructed earlier and destroyed later: the window spends
    // its whole life in this zone.
    LocalTimeZone fZone{"Europe/Berlin"};
    TfrmMain fWindow;
};

TEST_F(MainWindowSchedulerTest, AFlightScheduledInTheWindowStartsTheServerAtItsTime)
{
    StartWithServers({""});
    fWindow.SetController(fController.get());
    fWindow.show();
    fWindow.Commands()->SchedulerButton()->trigger();
    TfrmScheduler* scheduler = fWindow.SchedulerWindow();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_TRUE(scheduler->isVisible());
    EXPECT_EQ(scheduler->parent(), nullptr) << "a window of its own";
    fWindow.Commands()->SchedulerEntry()->trigger();
    EXPECT_EQ(fWindow.SchedulerWindow(), scheduler) << "one window at a time";
    QStringList errors;
    scheduler->ShowError = [&errors](const QString& text) { errors << text; };

    Click(u"btnNew"_s);
    auto* servers = Child<QComboBox>(u"cbbServer"_s);
    ASSERT_EQ(servers->count(), 1);
    servers->setFocus();
    // A key press selects as a user does and makes the combo box emit activated, which
    // setCurrentIndex does not.
    QTest::keyClick(servers, Qt::Key_Down);
    // The start lies 30 seconds ahead on the virtual clock, not on the machine's. After the 25
    // seconds run below the server must still be idle, and the loop after that covers the start.
    const TDateTime start = GetCurrentTime(fTime.Clock, false).addSeconds(30);
    Child<QDateEdit>(u"dtpDateStart"_s)->setDate(start.date());
    Child<QTimeEdit>(u"dtpTimeStart"_s)->setTime(start.time());
    auto* actions = Child<QComboBox>(u"cbbAction"_s);
    actions->setFocus();
    QTest::keyClick(actions, Qt::Key_Down);
    ASSERT_EQ(actions->currentText(), u"Start a flight"_s);
    const QDir plans(QDir(fController->Config().Configuration.DedicatedServers.at(0).Path).filePath(u"FlightPlans"_s));
    const QString plan = plans.filePath(plans.entryList({u"*.fpl"_s}, QDir::Files).value(0));
    QTest::keyClicks(Child<QLineEdit>(u"edtFlightFilename"_s), plan);
    // There is no separate save step: the close button stores the flight, and the count of 1 below
    // shows that it reached the controller.
    Click(u"btnClose"_s);
    // No event loop runs here, so the deferred deletion is carried out by hand. Without it the
    // window would still exist at the next check.
    FreeClosedWindows();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(fWindow.SchedulerWindow(), nullptr);
    ASSERT_EQ(fController->WorkList()->Scheduler().Count(), 1) << "the controller read the saved file";

    RunFor(25000);
    EXPECT_EQ(Statuses(), std::vector<int>{0}) << "not before its time";
    for (int waited = 0; waited < 120 && Statuses() != std::vector<int>{2}; ++waited) {
        RunFor(1000);
    }
    EXPECT_EQ(Statuses(), std::vector<int>{2}) << Memos();
    // The log line names the scheduler as the source, which tells this start apart from one made
    // by another command.
    EXPECT_TRUE(fWindow.ProgramLog()->toPlainText().contains(u" from Scheduler:> "_s))
        << fWindow.ProgramLog()->toPlainText().toStdString();
}

} // namespace
