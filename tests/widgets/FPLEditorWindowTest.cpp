// The flight plan editor drawn without a display and driven by keys and clicks as an operator would:
// the edits end in the file contents the window writes, unsaved changes are asked about on close, and
// a picture of each page is saved for people to look at.

#include "widgets/FPLEditorWindow.h"
#include "widgets/FPLSettingsView.h"

#include "DialogTestSupport.h"
#include "TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs TfrmFPLEditor on copies of two flight plans in a temporary folder and compares the files it
// writes byte for byte. The fixture replaces the window's message, question and file-choice hooks
// with lambdas: a test sets fChosen, fChosenFiles or fAnswer before the step that needs it and
// reads fMessages and fQuestions afterwards. Open() has to run before the helpers that look for
// widgets. The window is held in a QPointer, which turns null once the window is freed, and so a
// completed close can be told from a refused one.
const QByteArray kBom = "\xEF\xBB\xBF";

class FPLEditorWindowTest : public ::testing::Test
{
protected:
    FPLEditorWindowTest()
    {
        // QFile::copy creates no folders, so this one has to exist before the two copies.
        QDir(fDir.path()).mkpath(u"plans"_s);
        QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), Plan(u"race.fpl"_s));
        QFile::copy(testDataPath(u"flightplans/penalty_zones.fpl"_s), Plan(u"zones.fpl"_s));
    }
    // Runs before the members go, so the window is deleted while the strings its hooks write to
    // and its folder still exist. When the test has already closed the window the pointer is null,
    // and deleting null does nothing.
    ~FPLEditorWindowTest() override { delete fWindow.data(); }

    QString Plan(const QString& name) const { return fDir.filePath(u"plans/"_s + name); }

    // Creates the window and sets its hooks before showing it, so that no real dialog waits for a
    // person. A failed ASSERT in here leaves this method only, not the calling test.
    void Open()
    {
        fWindow = new TfrmFPLEditor(fDir.filePath(u"Pendrel.ini"_s), fDir.filePath(u"Condor"_s));
        fWindow->ShowMessage = [this](const QString& title, const QString& text) { fMessages << title + u": "_s + text; };
        // Answers at once with the value fAnswer has at that moment. It is true by default, so
        // closing with changes means Yes unless the test says otherwise.
        fWindow->AskYesNo = [this](const QString& title, const QString& text) {
            fQuestions << title + u": "_s + text;
            return fAnswer;
        };
        fWindow->ChooseOpenFile = [this](const QString&, const QString&, const QString&) { return fChosen; };
        fWindow->ChooseOpenFiles = [this](const QString&, const QString&, const QString&) { return fChosenFiles; };
        fWindow->ChooseSaveFile = [this](const QString&, const QString&, const QString&) { return fChosen; };
        fWindow->resize(900, 600);
        fWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow));
    }

    // A missing child records a failure and returns null. Callers that use the result directly
    // therefore depend on the name being right.
    template <typename T> T* Child(const QString& name) const { return NamedChild<T>(*fWindow, name); }
    // ClickButton also frees windows that the click closed, so fWindow may be null afterwards.
    void Click(const QString& name) { ClickButton(Child<QAbstractButton>(name)); }

    // Replaces a field's text by typing, then leaves it with the tab key.
    void Type(const QString& name, const QString& text)
    {
        auto* field = Child<QLineEdit>(name);
        ASSERT_NE(field, nullptr);
        // Keys sent to a disabled field would change nothing, so an option that was not switched
        // over first stops here with its name.
        ASSERT_TRUE(field->isEnabled()) << name.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // Finds the page by its caption, so the order of the tabs does not matter. An unknown caption
    // fails the test with that caption.
    void ShowTab(const QString& caption)
    {
        QTabWidget* tabs = fWindow->SettingsView()->Tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == caption) {
                tabs->setCurrentIndex(i);
                return;
            }
        }
        FAIL() << caption.toStdString();
    }

    // The folder comes from a macro set by the build and is created when needed. A picture that
    // cannot be written fails the test.
    void Screenshot(const QString& name)
    {
        const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(fWindow->grab().save(QDir(folder).filePath(name)));
    }

    QTemporaryDir fDir;
    QPointer<TfrmFPLEditor> fWindow;
    QStringList fMessages;
    QStringList fQuestions;
    bool fAnswer = true;
    QString fChosen;
    QStringList fChosenFiles;
};

TEST_F(FPLEditorWindowTest, OverridesTypedOnThePagesEndInTheSettingsFile)
{
    Open();
    EXPECT_EQ(fWindow->windowTitle(), u"Flightplan Editor"_s);
    EXPECT_EQ(fWindow->Pages()->currentWidget()->objectName(), u"tsStart"_s);
    Screenshot(u"fpleditor-start.png"_s);
    fChosen = Plan(u"race.fpl"_s);
    Click(u"btnOpenFile"_s);
    ASSERT_EQ(fWindow->Pages()->currentWidget()->objectName(), u"tsFlightplan"_s);
    EXPECT_EQ(Child<QLabel>(u"lblFlightplanPath"_s)->text(), QDir::toNativeSeparators(Plan(u"race.fpl"_s)));
    EXPECT_EQ(Child<QToolButton>(u"btnSaveFlightplan"_s)->text(), u"Exit FPLEditor"_s);

    // The field is locked while the server's value applies. The switch button beside it makes the
    // flight plan use its own value, and only then can Type() fill it.
    EXPECT_FALSE(Child<QLineEdit>(u"edServerName"_s)->isEnabled()) << "the server's name until switched";
    EXPECT_EQ(Child<QLineEdit>(u"edServerName"_s)->text(), u"Default Server Name"_s);
    EXPECT_EQ(Child<QToolButton>(u"swServerName"_s)->toolTip(), u"The flightplan will use the SERVER option."_s);
    Click(u"swServerName"_s);
    EXPECT_EQ(Child<QToolButton>(u"swServerName"_s)->toolTip(), u"The flightplan will use THIS option."_s);
    Type(u"edServerName"_s, u"Hills Evening"_s);
    Click(u"swMaxPlayers"_s);
    // 40 is above the range of 1 to 32. Leaving the field brings one message and puts 32 in it,
    // and 32 is also what the file gets below.
    Type(u"edMaxPlayers"_s, u"40"_s);
    EXPECT_EQ(fMessages, QStringList({u"Error: You entered a number which is too big for this field! Please use "
                                      u"numbers between 1 and 32! The value will be reseted to biggest valid number."_s}));
    EXPECT_EQ(Child<QLineEdit>(u"edMaxPlayers"_s)->text(), u"32"_s);
    Click(u"swAdvertiseOnWeb"_s);
    // The switch unlocks the check box and this click changes it. The file then has
    // AdvertiseOnWeb=0, so the box was ticked before.
    Click(u"chkAdvertiseOnWeb"_s);
    Screenshot(u"fpleditor-server.png"_s);

    ShowTab(u"Flight settings"_s);
    Click(u"swJoinTimeLimit"_s);
    Type(u"edJoinTimeLimit"_s, u"inf"_s);
    Click(u"swRaceStart"_s);
    EXPECT_EQ(Child<QLabel>(u"lblNoteRaceStart"_s)->text(),
              u"(Changing the racestart will make the flightplan CTDB incompatible!)"_s);
    // The file holds a sixtieth of the typed number: 15 / 60 = 0.25, seen below as RaceStart=0.25.
    Type(u"edRaceStart"_s, u"15"_s);
    Screenshot(u"fpleditor-flight.png"_s);

    ShowTab(u"Logfile"_s);
    EXPECT_EQ(Child<QToolButton>(u"swSaveAsCSV"_s)->toolTip(),
              u"You can't use this option! Another needed option is disabled."_s);
    // SaveAsCSV stays locked as long as the log file is off, so the log file is first switched to
    // the plan's own value and then ticked.
    Click(u"swUseLogfile"_s);
    Click(u"chkUseLogfile"_s);
    Click(u"swSaveAsCSV"_s);
    Click(u"chkSaveAsCSV"_s);
    Screenshot(u"fpleditor-logfile.png"_s);
    ShowTab(u"Competition"_s);
    Click(u"swUseOtherServers"_s);
    // The second radio button is saved as UseOtherTask=2; the key in the file differs from the
    // widget's name.
    Click(u"rbUseOtherServers2"_s);
    Type(u"edRunOtherServerWithUser"_s, u"12"_s);
    Screenshot(u"fpleditor-competition.png"_s);

    ShowTab(u"Automatic Text"_s);
    auto* events = Child<QListWidget>(u"lstEvents"_s);
    // Rows count from 0, so this is the second event. Its text is saved under Event1, the same
    // number as the row.
    events->setCurrentRow(1);
    EXPECT_EQ(Child<QLabel>(u"lblEvent"_s)->text(), u"The Event \"Join time is over\" will use the SERVER text"_s);
    Click(u"swEvent"_s);
    auto* text = Child<QPlainTextEdit>(u"mmoEventText"_s);
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClicks(text, u"Ready for the start?"_s);
    // Bold type marks an event that has its own text in this flight plan.
    EXPECT_TRUE(events->item(1)->font().bold());
    Screenshot(u"fpleditor-texts.png"_s);

    ASSERT_EQ(Child<QToolButton>(u"btnSaveFlightplan"_s)->text(), u"Save flightplan"_s);
    Click(u"btnSaveFlightplan"_s);
    // The one message is still that of the player limit, so saving itself reported nothing.
    ASSERT_EQ(fMessages.size(), 1) << fMessages.join(u'\n').toStdString();
    // The overrides of race.fpl go to race.pnd beside it. Just the options switched above are
    // written, grouped by section, with a byte order mark in front, CRLF line ends and an empty
    // line between sections.
    EXPECT_EQ(readBytes(Plan(u"race.pnd"_s)),
              kBom + "[DedicatedServer]\r\n"
                     "ServerName=Hills Evening\r\n"
                     "MaxPlayers=32\r\n"
                     "AdvertiseOnWeb=0\r\n"
                     "\r\n"
                     "[FlightSettings]\r\n"
                     "JoinTimeLimit=inf\r\n"
                     "RaceStart=0.25\r\n"
                     "\r\n"
                     "[Logfile]\r\n"
                     "UseLogfile=1\r\n"
                     "SaveAsCSV=1\r\n"
                     "\r\n"
                     "[Competition]\r\n"
                     "UseOtherTask=2\r\n"
                     "RunOtherServerWithUser=12\r\n"
                     "\r\n"
                     "[AutomaticText]\r\n"
                     "Event1=Ready for the start?\r\n");
    // One button serves both purposes: it saves while there are changes and closes the editor when
    // there are none. After the save its caption is back to Exit, and the next click closes
    // without a question.
    EXPECT_EQ(Child<QToolButton>(u"btnSaveFlightplan"_s)->text(), u"Exit FPLEditor"_s);
    Click(u"btnSaveFlightplan"_s);
    EXPECT_TRUE(fWindow.isNull()) << "unchanged, the button closes the editor";
    EXPECT_TRUE(fQuestions.isEmpty());
}

TEST_F(FPLEditorWindowTest, ClosingWithUnsavedChangesAsksAndNoLeavesTheFileAlone)
{
    Open();
    ASSERT_TRUE(fWindow->OpenFile(Plan(u"race.fpl"_s)));
    // Switching an option over already counts as a change, even though no value is typed.
    Click(u"swMinPlayers"_s);
    fAnswer = false;
    fWindow->close();
    // close() only posts the deletion. No event loop runs here, so the deferred deletes are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fQuestions, QStringList({u"Did you forget to save?: The changed flightplan \"race.fpl\" isn't saved!\n"
                                       u"Would you like to save the changes?"_s}));
    EXPECT_TRUE(fWindow.isNull());
    EXPECT_FALSE(QFile::exists(Plan(u"race.pnd"_s)));
}

TEST_F(FPLEditorWindowTest, ASaveThatFailsKeepsTheWindowOpenWithTheChanges)
{
    Open();
    ASSERT_TRUE(fWindow->OpenFile(Plan(u"race.fpl"_s)));
    Click(u"swMinPlayers"_s);
    // A folder that has the name of the output file makes the save fail, as it cannot be opened
    // for writing.
    ASSERT_TRUE(QDir().mkdir(Plan(u"race.pnd"_s)));
    fWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(fWindow.isNull()) << "Yes to saving, and the save failed";
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages[0].startsWith(u"Error: The file \""_s)) << fMessages[0].toStdString();
    EXPECT_EQ(Child<QToolButton>(u"swMinPlayers"_s)->toolTip(), u"The flightplan will use THIS option."_s);
    // With the folder out of the way the second close can write the file. This rmdir works because
    // the folder is empty.
    QDir().rmdir(Plan(u"race.pnd"_s));
    fWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fWindow.isNull());
    // No number was typed, so the option is written with the value it showed when it was switched
    // over.
    EXPECT_EQ(readBytes(Plan(u"race.pnd"_s)), kBom + "[DedicatedServer]\r\nMinPlayers=1\r\n");
}

TEST_F(FPLEditorWindowTest, AListIsBuiltOrderedAndSavedWithTheButtons)
{
    Open();
    // The name is chosen without an extension, and the window adds .sfl, as the path label shows.
    fChosen = Plan(u"Evening"_s);
    fWindow->findChild<QAction*>(u"mniNewList"_s)->trigger();
    ASSERT_EQ(fWindow->Pages()->currentWidget()->objectName(), u"tsFlightplanlist"_s);
    EXPECT_EQ(Child<QLabel>(u"lblListPath"_s)->text(), QDir::toNativeSeparators(Plan(u"Evening.sfl"_s)));
    // The third plan does not exist. It is still added as a row, with a note in the column where
    // the others name their landscape.
    fChosenFiles = {Plan(u"race.fpl"_s), Plan(u"zones.fpl"_s), Plan(u"missing.fpl"_s)};
    Click(u"btnAddFlightplan"_s);
    QTreeWidget* list = fWindow->List();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(2), u"Slovenia2"_s);
    EXPECT_TRUE(list->topLevelItem(0)->text(1).endsWith(u" km"_s));
    EXPECT_EQ(list->topLevelItem(2)->text(2), u"The flightplan does not exist!"_s);
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_TRUE(Child<QToolButton>(u"btnDown"_s)->isEnabled());
    // zones.fpl moves from row 1 to row 0 and stays selected, so repeated clicks would carry on
    // with the same plan.
    Click(u"btnUp"_s);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    list->setCurrentItem(list->topLevelItem(2));
    Screenshot(u"fpleditor-list.png"_s);
    // Removes the selected row, the missing plan. zones.fpl and race.fpl remain, in this order.
    Click(u"btnDeleteFlightplan"_s);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    Click(u"btnSaveList"_s);
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    // The list is plain UTF-8 without a byte order mark: one full native path on each line, in the
    // order shown, each ended by CRLF.
    EXPECT_EQ(readBytes(Plan(u"Evening.sfl"_s)),
              (QDir::toNativeSeparators(Plan(u"zones.fpl"_s)) + u"\r\n"_s + QDir::toNativeSeparators(Plan(u"race.fpl"_s)) +
               u"\r\n"_s)
                  .toUtf8());
}

TEST_F(FPLEditorWindowTest, ClosingWithAChangedEmptyListOffersToDeleteIt)
{
    const QString list = Plan(u"old.sfl"_s);
    writeBytes(list, (Plan(u"race.fpl"_s) + u"\r\n"_s).toUtf8());
    Open();
    ASSERT_TRUE(fWindow->OpenFile(list));
    // The delete button works on the selected row, so the only plan is selected first. Removing it
    // leaves a list that is changed and empty.
    fWindow->List()->setCurrentItem(fWindow->List()->topLevelItem(0));
    Click(u"btnDeleteFlightplan"_s);
    fWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty list brings a different question from the one about saving. fAnswer is still true,
    // so here Yes deletes the file from the disk.
    EXPECT_EQ(fQuestions, QStringList({u"Delete this list?: The flightplanlist \"old.sfl\" is empty!\n"
                                       u"Would you like to delete this flightplanlist?"_s}));
    EXPECT_TRUE(fWindow.isNull());
    EXPECT_FALSE(QFile::exists(list));
}

} // namespace
