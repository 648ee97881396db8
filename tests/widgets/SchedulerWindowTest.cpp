// The scheduler window drawn without a display and driven by keys and clicks as an operator would:
// the edits end in the file lines the window writes, Cancel leaves the file alone, faults keep the
// window open on the control at fault, and a picture of each page is saved for people to look at.

#include "widgets/SchedulerWindow.h"

#include "DialogTestSupport.h"
#include "LocalTimeZone.h"
#include "platform/VirtualClock.h"
#include "scheduler/NextStartTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a TfrmScheduler on a virtual clock at noon on 10 March 2027 and compares its list,
// controls and messages, and the bytes of the scheduler file, with what is expected. A test that
// needs stored tasks calls WriteFile before Open, since it expects them in the list as soon as the
// window is up. Open diverts messages and questions into fErrors and fQuestions, so no box stops a
// test. A successful Close or Cancel frees the window and turns fWindow null; from then on the
// tests look just at the file and the fixture's own records.
TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::fromDateAndTime(QDate(y, m, d), QTime(h, mi, s));
}

// Owns the folder, the clock and the window of one test. The destructor body runs before the
// members go, so the window is deleted while the clock it was given and the lists its handlers
// write to still exist.
class SchedulerWindowTest : public ::testing::Test
{
protected:
    // The C locale keeps day and month names such as "Friday" and "Mar" the same whatever the
    // language of the machine.
    SchedulerWindowTest() { QLocale::setDefault(QLocale::c()); }
    // When the window has already freed itself the pointer is null, and deleting null does
    // nothing.
    ~SchedulerWindowTest() override { delete fWindow.data(); }

    // The window is given just the path of the ini file; the scheduler file is expected beside it,
    // in the same folder.
    QString FileName() const { return fDir.filePath(u"Pendrel_Scheduler.dat"_s); }

    // The bytes go out untranslated, because the file is not opened as text, so "\r\n" stays as
    // written. A failed ASSERT leaves this helper but not the test that called it.
    void WriteFile(const QByteArray& bytes)
    {
        QFile file(FileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file gives an empty array, just as an empty file would, so tests that care about
    // the difference ask QFile::exists.
    QByteArray FileBytes() const
    {
        QFile file(FileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The two handlers are set before the window is shown, so a message or question raised from
    // then on lands in the fixture.
    void Open()
    {
        fWindow = new TfrmScheduler(fDir.filePath(u"Pendrel.ini"_s), {u"Ridge Runners"_s, u"Alps"_s}, fClock, true);
        fWindow->ShowError = [this](const QString& text) { fErrors << text; };
        // fAnswer is read when the question comes, not when the window opens, so a test can change
        // the answer between two clicks.
        fWindow->AskYesNo = [this](const QString& text) {
            fQuestions << text;
            return fAnswer;
        };
        fWindow->show();
        // Clicks, focus and item rectangles need a window that is really up, so the test waits for
        // its first exposure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow));
    }

    template <typename T> T* Child(const QString& name) const { return NamedChild<T>(*fWindow, name); }
    void Click(const QString& name) { ClickButton(Child<QAbstractButton>(name)); }

    // Replaces a field's text by typing.
    void Type(const QString& name, const QString& text)
    {
        auto* field = Child<QLineEdit>(name);
        field->setFocus();
        // Selecting everything and pressing Delete clears the old text first. The keys then go
        // through the field's own input handling, which setText would pass by: textEdited, for
        // example, is emitted for typing alone.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Chooses a list item by its text, with the keys an operator uses on a closed list.
    void Choose(const QString& name, const QString& text)
    {
        auto* list = Child<QComboBox>(name);
        // findText gives -1 for a text that is not in the list; stopping here keeps the keys below
        // from choosing something else.
        const int wanted = list->findText(text);
        ASSERT_GE(wanted, 0) << text.toStdString();
        list->setFocus();
        // Home gives a known start at the first item, from which the wanted index is the number of
        // Down presses: index 2 takes two.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < wanted; ++i) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        // A disabled item on the way would be skipped by Down and the count would overshoot; the
        // check notices that, and also keys that never reached the list.
        ASSERT_EQ(list->currentIndex(), wanted);
    }

    // The picture shows the window in its current state and page, so a test turns to the page
    // first. A picture that cannot be saved fails the test.
    void Screenshot(const QString& name)
    {
        const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(fWindow->grab().save(QDir(folder).filePath(name)));
    }

    // Declared before fClock, since members are initialised in this order and the local noon below
    // is to be worked out in the Berlin zone. Expected times therefore read CET.
    LocalTimeZone fZone{"Europe/Berlin"};
    QTemporaryDir fDir;
    // Wednesday 10 March 2027, 12:00 local.
    platform::VirtualClock fClock{LocalInstant(At(2027, 3, 10, 12))};
    // A QPointer turns null when the window is deleted, which is how the tests tell a closed
    // window from one that stayed open.
    QPointer<TfrmScheduler> fWindow;
    QStringList fErrors;
    QStringList fQuestions;
    bool fAnswer = true;
};

TEST_F(SchedulerWindowTest, ANewRepeatingFlightEndsInTheFileLineTheOperatorTyped)
{
    Open();
    EXPECT_EQ(fWindow->windowTitle(), u"Pendrel - Scheduler"_s);
    EXPECT_FALSE(fWindow->Pages()->isEnabled()) << "no task selected";
    EXPECT_FALSE(Child<QPushButton>(u"btnDelete"_s)->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(u"btnClear"_s)->isEnabled());

    Click(u"btnNew"_s);
    ASSERT_TRUE(fWindow->Pages()->isEnabled());
    EXPECT_EQ(fWindow->Pages()->currentIndex(), 0);
    EXPECT_FALSE(fWindow->Pages()->isTabVisible(1)) << "the series page waits for \"Repeating appointment\"";
    EXPECT_EQ(fWindow->Tasks()->topLevelItemCount(), 1);
    Choose(u"cbbServer"_s, u"Ridge Runners"_s);
    Type(u"edtSummary"_s, u"Evening race"_s);
    Child<QDateEdit>(u"dtpDateStart"_s)->setDate(QDate(2027, 3, 15));
    Child<QTimeEdit>(u"dtpTimeStart"_s)->setTime(QTime(20, 0));
    Click(u"chkSerie"_s);
    EXPECT_TRUE(fWindow->Pages()->isTabVisible(1));
    EXPECT_EQ(fWindow->Pages()->currentIndex(), 1) << "ticking it turns to the series";
    EXPECT_TRUE(Child<QRadioButton>(u"rbDaily"_s)->isChecked());
    // The interval typed here becomes the 2 of "D2" in the file, and the count typed into
    // edtEndsTermin below becomes "#10".
    Type(u"edtZahl1"_s, u"2"_s);
    Click(u"rbEndsTermin"_s);
    Type(u"edtEndsTermin"_s, u"10"_s);

    fWindow->Pages()->setCurrentIndex(2);
    Choose(u"cbbAction"_s, u"Start a flight"_s);
    Click(u"rbUseLocalFile"_s);
    Type(u"edtFlightFilename"_s, u"C:\\Flights\\race.fpl"_s);
    // Column 2 and the label agree on the next start. On 15 March Berlin is still on winter time,
    // hence CET.
    EXPECT_EQ(fWindow->Tasks()->topLevelItem(0)->text(2), u"20:00:00 CET 15 Mar 2027"_s);
    EXPECT_EQ(Child<QLabel>(u"lblNextStart"_s)->text(), u"20:00:00 CET 15 Mar 2027"_s);

    Click(u"btnClose"_s);
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
    EXPECT_TRUE(fWindow.isNull()) << "the window is freed when closed";
    // Values with a space or semicolon are quoted. The moment and the pattern are quoted
    // separately, joined by a semicolon and quoted again as one field, which doubles the inner
    // quotes: the field reads "2027-03-15 20:00:00";"D2 #10" once unwrapped.
    EXPECT_EQ(FileBytes(), "\"Ridge Runners\";\"Evening race\";\";;;False\";\"\"\"2027-03-15 20:00:00\"\";\"\"D2 "
                           "#10\"\"\";C:\\Flights\\race.fpl;True;True;False;False;False;False;False;;False;-1;False;"
                           "1900-01-01;0;0;;False;;False\r\n");
}

TEST_F(SchedulerWindowTest, EditsOfAStoredTaskChangeOnlyWhatWasEditedAndSaveRaisesOnSave)
{
    WriteFile("Alps;Cup;\";;;False\";\"\"\"2027-03-01 18:00:00\"\";\"\"MP1 5+ FR #4\"\"\";;True;False;False;False;"
              "False;False;False;;False;-1;False;1900-01-01;0;6;\"Last Friday\";False;;False\r\n");
    Open();
    int saves = 0;
    fWindow->OnSave = [&saves] { ++saves; };
    ASSERT_EQ(fWindow->Tasks()->topLevelItemCount(), 1);
    // The stored first start, 1 March, is past at the clock's noon on 10 March. The pattern "MP1
    // 5+ FR" then gives Friday 26 March, as the next Friday is already 2 April.
    EXPECT_EQ(fWindow->Tasks()->topLevelItem(0)->text(2), u"18:00:00 CET 26 Mar 2027"_s)
        << "the last Friday of March";
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there and not to the tree itself.
    QTest::mouseClick(fWindow->Tasks()->viewport(), Qt::LeftButton, {},
                      fWindow->Tasks()->visualItemRect(fWindow->Tasks()->topLevelItem(0)).center());
    ASSERT_TRUE(fWindow->Pages()->isEnabled());
    fWindow->Pages()->setCurrentIndex(1);
    EXPECT_TRUE(Child<QRadioButton>(u"rbmAm2"_s)->isChecked());
    EXPECT_EQ(Child<QComboBox>(u"cbbWann"_s)->currentText(), u"last"_s);
    EXPECT_EQ(Child<QComboBox>(u"cbbTag"_s)->currentText(), u"Friday"_s);
    EXPECT_FALSE(Child<QLineEdit>(u"edtZahl12"_s)->isEnabled());
    Screenshot(u"scheduler-series.png"_s);
    // In the file this replaces "FR" with "MO TU WE TH FR" and leaves "MP1 5+" and "#4" around it
    // alone.
    Choose(u"cbbTag"_s, u"workday"_s);
    fWindow->Pages()->setCurrentIndex(2);
    Type(u"edtSayText"_s, u"Last workday"_s);
    Click(u"btnClose"_s);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(FileBytes(), "Alps;Cup;\";;;False\";\"\"\"2027-03-01 18:00:00\"\";\"\"MP1 5+ MO TU WE TH FR #4\"\"\";;True;"
                           "False;False;False;False;False;False;;False;-1;False;1900-01-01;0;6;\"Last workday\";False;;"
                           "False\r\n");
}

TEST_F(SchedulerWindowTest, CancelLeavesTheFileAsItWas)
{
    const QByteArray stored = "Alps;Note;\";;;False\";\"\"\"2027-03-10 20:00:00\"\";\";;True;False;False;False;False;"
                              "False;False;;False;-1;False;1900-01-01;0;7;;False;;True\r\n";
    WriteFile(stored);
    Open();
    fWindow->Tasks()->setCurrentItem(fWindow->Tasks()->topLevelItem(0));
    Click(u"btnDuplicate"_s);
    EXPECT_EQ(fWindow->Tasks()->topLevelItemCount(), 2);
    // With a copy added and a summary changed, any writing on Cancel would show in the byte
    // comparison below.
    Type(u"edtSummary"_s, u"changed"_s);
    Click(u"btnCancel"_s);
    EXPECT_TRUE(fWindow.isNull());
    EXPECT_EQ(FileBytes(), stored);
}

TEST_F(SchedulerWindowTest, AWeeklySeriesWithoutWeekdayIsRefusedOnTheSeriesPage)
{
    Open();
    Click(u"btnNew"_s);
    // The server here and the action further down are filled in so that the missing weekday is the
    // one fault left to report.
    Choose(u"cbbServer"_s, u"Alps"_s);
    Click(u"chkSerie"_s);
    Click(u"rbWeekly"_s);
    EXPECT_TRUE(Child<QCheckBox>(u"chkMittwoch"_s)->isChecked()) << "today's weekday is ticked";
    // Wednesday was the weekday ticked by default, the clock standing on a Wednesday, so this
    // click leaves none ticked.
    Click(u"chkMittwoch"_s);
    // Leaving the series page matters: the later check for page 1 then proves that the refusal
    // turned back to it.
    fWindow->Pages()->setCurrentIndex(2);
    Choose(u"cbbAction"_s, u"Restart Pendrel"_s);
    // A new task starts one hour after the clock's noon, at 13:00, and this first start is shown
    // even though no weekday is ticked.
    EXPECT_EQ(fWindow->Tasks()->topLevelItem(0)->text(2), u"13:00:00 CET 10 Mar 2027"_s)
        << "the first start comes whatever the pattern";

    Click(u"btnClose"_s);
    // The lines below use the window, so the test must stop here if it is gone.
    ASSERT_FALSE(fWindow.isNull()) << "the window stays open";
    EXPECT_EQ(fErrors, QStringList{u"Tick at least one weekday on which the task runs."_s});
    EXPECT_EQ(fWindow->Pages()->currentIndex(), 1);
    EXPECT_EQ(fWindow->focusWidget(), Child<QCheckBox>(u"chkMontag"_s));
    EXPECT_FALSE(QFile::exists(FileName())) << "nothing written";
}

TEST_F(SchedulerWindowTest, AStoredTaskOfAnUnknownServerNamesItAndKeepsIt)
{
    const QByteArray stored = "\"Old Server\";Note;\";;;False\";\"\"\"2027-03-10 20:00:00\"\";\";;True;False;False;"
                              "False;False;False;False;;False;-1;False;1900-01-01;0;7;;False;;True\r\n";
    WriteFile(stored);
    Open();
    fWindow->Tasks()->setCurrentItem(fWindow->Tasks()->topLevelItem(0));
    // Index -1 means that no server is chosen; the stored name is shown in the label instead of
    // being replaced by a configured one.
    EXPECT_EQ(Child<QComboBox>(u"cbbServer"_s)->currentIndex(), -1);
    EXPECT_EQ(Child<QLabel>(u"lblUnknownServer"_s)->text(), u"\"Old Server\" is not configured"_s);
    // New is refused while the selected task has no configured server: one message comes and the
    // list still holds one task.
    Click(u"btnNew"_s);
    EXPECT_EQ(fErrors, QStringList{u"The server \"Old Server\" of this task is not configured. You have to choose a "
                                   u"server before you can proceed!"_s});
    EXPECT_EQ(fWindow->Tasks()->topLevelItemCount(), 1);
    Click(u"btnCancel"_s);
    EXPECT_EQ(FileBytes(), stored);
}

TEST_F(SchedulerWindowTest, ClearAllAsksFirst)
{
    WriteFile("Alps;Note;\";;;False\";\"\"\"2027-03-10 20:00:00\"\";\";;True;False;False;False;False;False;False;;"
              "False;-1;False;1900-01-01;0;7;;False;;True\r\n");
    Open();
    fAnswer = false;
    Click(u"btnClear"_s);
    EXPECT_EQ(fQuestions, QStringList{u"Do you really want to delete all events?"_s});
    EXPECT_EQ(fWindow->Tasks()->topLevelItemCount(), 1);
    fAnswer = true;
    Click(u"btnClear"_s);
    EXPECT_EQ(fWindow->Tasks()->topLevelItemCount(), 0);
    EXPECT_FALSE(Child<QPushButton>(u"btnClear"_s)->isEnabled());
    Click(u"btnClose"_s);
    // The file existed when the window opened, so closing with an empty list has to remove it and
    // not leave an empty one.
    EXPECT_FALSE(QFile::exists(FileName()));
}

TEST_F(SchedulerWindowTest, PicturesOfThePages)
{
    WriteFile("\"Ridge Runners\";\"Evening race\";\"ftp.example.org;pilot;;True\";\"\"\"2027-03-15 "
              "20:00:00\"\";\"\"W1 MO WE FR #10\"\"\";/tasks/evening.fpl;False;False;True;False;False;False;False;;"
              "False;-1;False;\"2027-03-08 20:00:05\";3;0;;False;;False\r\n");
    Open();
    // The smallest size is the hardest case for the columns measured below.
    fWindow->resize(fWindow->minimumSize());
    fWindow->Tasks()->setCurrentItem(fWindow->Tasks()->topLevelItem(0));
    EXPECT_EQ(fWindow->Tasks()->topLevelItem(0)->text(3), u"20:00:05 CET 8 Mar 2027"_s);
    // Even at the smallest size, in the selected row's larger bold type, the times show whole.
    const QTreeWidgetItem* row = fWindow->Tasks()->topLevelItem(0);
    for (const int column : {2, 3}) {
        EXPECT_GE(fWindow->Tasks()->columnWidth(column),
                  QFontMetrics(row->font(column)).horizontalAdvance(row->text(column)))
            << column;
    }
    const int columnsWidth = fWindow->Tasks()->header()->length();
    // Columns no wider than the viewport need no sideways scrolling.
    EXPECT_LE(columnsWidth, fWindow->Tasks()->viewport()->width());
    Screenshot(u"scheduler-appointment.png"_s);
    fWindow->Pages()->setCurrentIndex(1);
    Screenshot(u"scheduler-weekly.png"_s);
    fWindow->Pages()->setCurrentIndex(2);
    EXPECT_TRUE(Child<QRadioButton>(u"rbUseFTPFile"_s)->isChecked());
    EXPECT_EQ(Child<QLineEdit>(u"edtFTPFile"_s)->text(), u"/tasks/evening.fpl"_s);
    Screenshot(u"scheduler-action-ftp.png"_s);
    // The page looks different for this action, so it gets a second picture. The window is not
    // closed here; the fixture deletes it.
    Choose(u"cbbAction"_s, u"Enabled use of multiple dedicated servers for next task"_s);
    Screenshot(u"scheduler-action-multi.png"_s);
}

} // namespace
