// The settings dialog on a throwaway settings folder, driven by keys and mouse as an operator would.

#include "widgets/settings/SettingsDialog.h"

#include "ScriptedQuestions.h"
#include "TestSupport.h"
#include "serverwindow/PortHelper.h"
#include "settings/CDSConfigFile.h"
#include "settings/PendrelConfigFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the settings dialog with simulated keys and mouse clicks, then checks its widgets, its
// result and the files read back from disk. The constructor writes the starting files into a
// temporary folder; OpenDialog loads them and builds the dialog, so it has to run before the
// helpers that look up pages, controls or tree items. Messages are gathered in a list and
// questions go to a scripted object, so tests can check the first and prepare the answers to the
// second. The first-run test needs settings without a server and therefore builds its own dialog
// without the fixture.
class SettingsDialogTest : public ::testing::Test
{
protected:
    SettingsDialogTest()
    {
        QDir(fFolder.path()).mkpath(u"settings"_s);
        // Both folders look like a server, but only "Ridge" is entered in the settings below.
        // "Condor" is handed to the dialog as the installation, which is why tests find a single
        // server, at index 0.
        fCondor = MakeServerFolder(u"Condor"_s, 56278);
        fServer = MakeServerFolder(u"Ridge"_s, 56300);
        TPendrelConfigFile settings(SettingsDirectory(), true);
        TDedicatedServerConfig server;
        server.Path = fServer;
        server.ServerName = u"Ridge"_s;
        server.DisplayName = u"Ridge Runners"_s;
        // The same port as in the folder's host.ini, so both files agree before a test changes
        // anything.
        server.Port = 56300;
        settings.Configuration.DedicatedServers.push_back(server);
        settings.Configuration.FlightplanDirectories << fFolder.path();
        EXPECT_TRUE(settings.Save());
    }

    QString SettingsDirectory() const { return fFolder.filePath(u"settings"_s) + u'/'; }
    QString SettingsFile() const { return fFolder.filePath(u"settings/Pendrel.ini"_s); }

    QString MakeServerFolder(const QString& name, int port)
    {
        const QString folder = fFolder.filePath(name);
        QDir().mkpath(folder);
        // The content is a dummy, as no test here starts the program.
        writeBytes(QDir(folder).filePath(u"CondorDedicated.exe"_s), "program");
        writeBytes(QDir(folder).filePath(u"host.ini"_s),
                   "[General]\r\nServerName=" + name.toLatin1() + "\r\nPort=" + QByteArray::number(port) + "\r\n");
        return folder;
    }

    // The dialog on the settings as the program holds them; servers with a status run.
    TfrmSettings& OpenDialog(int serverStatus = 0)
    {
        // Loads from disk each time, so a second call within one test sees what the first dialog
        // saved or left alone. It also replaces the earlier dialog, and references to that one
        // must not be used afterwards.
        fSettings = std::make_unique<TPendrelConfigFile>(SettingsDirectory(), true);
        // The status is set in the loaded settings only, and before the dialog is built, so the
        // dialog finds the server in that state from the start.
        fSettings->Configuration.DedicatedServers[0].Status = serverStatus;
        fPorts = std::make_unique<TPortHelper>(fSettings->Configuration.OpenPorts,
                                               fSettings->Configuration.DedicatedServers);
        fDialog = std::make_unique<TfrmSettings>(*fSettings, fPorts.get(), fCondor, nullptr, &fQuestions);
        // Title and text are joined as "title: text", hence the "Error: " and "Information: " at
        // the start of the messages the tests expect.
        fDialog->ShowMessage = [this](const QString& title, const QString& text) { fMessages << title + u": "_s + text; };
        fDialog->show();
        // Clicks by position and checks of visibility need a window that is really shown and laid
        // out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(fDialog.get()));
        return *fDialog;
    }

    template <typename T> T* Find(TSettingsPage page, const QString& name)
    {
        // Searches below the given page only, so a control of the same name on another page is not
        // picked up. A wrong name or type makes the expectation fail with that name.
        T* control = fDialog->Page(page)->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    void ClickTreeItem(QTreeWidgetItem* item)
    {
        QTreeWidget* tree = fDialog->Tree();
        // The item's rectangle is in viewport coordinates and may lie outside the visible part of
        // a long tree, so the item is scrolled into view before the click. The click goes to the
        // viewport because that is the widget receiving mouse events in an item view.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    QTreeWidgetItem* TreeItem(const QString& caption)
    {
        // Servers and pages may sit at different depths, so the search is recursive. The caption
        // must be unique in the whole tree; with no match, value(0) gives null instead of reading
        // past the list.
        const QList<QTreeWidgetItem*> found = fDialog->Tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << caption.toStdString();
        return found.value(0);
    }

    // Replaces the field's text by typing, as the operator selects it all and types over it.
    static void TypeOver(QLineEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // The first character typed replaces the selection. An empty text types nothing and leaves
        // the old text selected, so a caller who wants the field empty has to press a deleting key
        // as well.
        QTest::keyClicks(edit, text);
    }

    // The folder comes first and is therefore removed last. The dialog is declared after the
    // settings and the ports it works on, so it is destroyed before them.
    QTemporaryDir fFolder;
    QString fCondor;
    QString fServer;
    TScriptedQuestions fQuestions;
    std::unique_ptr<TPendrelConfigFile> fSettings;
    std::unique_ptr<TPortHelper> fPorts;
    std::unique_ptr<TfrmSettings> fDialog;
    QStringList fMessages;
};

TEST_F(SettingsDialogTest, ChangingAServersPortAndSavingWritesPendrelIniAndHostIni)
{
    TfrmSettings& dialog = OpenDialog();
    ClickTreeItem(TreeItem(u"Ridge Runners"_s));
    auto* port = Find<QLineEdit>(TSettingsPage::Server, u"edPort"_s);
    ASSERT_TRUE(port->isVisible());
    EXPECT_EQ(port->text(), u"56300"_s);

    TypeOver(port, u"56310"_s);
    // Leaves the field before "Save" is clicked, so the new port has been entered by the time of
    // saving.
    QTest::keyClick(port, Qt::Key_Tab);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'\n').toStdString();
    // Both files are read by fresh objects, so a value that changed only in the dialog's memory
    // would not pass. The port has to arrive in the program's settings and in the server's own
    // host.ini.
    EXPECT_EQ(TPendrelConfigFile(SettingsDirectory(), true).Configuration.DedicatedServers[0].Port, 56310);
    EXPECT_EQ(TCDSConfigFile(fServer).Configuration.Port, 56310);
}

TEST_F(SettingsDialogTest, EnterInAFieldSavesWhatWasTypedAndEscapeLeavesTheFilesAlone)
{
    // Taken before the dialog opens, so that cancelling can be compared byte for byte, which also
    // catches a rewrite with the same values.
    const QByteArray before = readBytes(SettingsFile());
    const QByteArray hostBefore = readBytes(QDir(fServer).filePath(u"host.ini"_s));
    TfrmSettings& cancelled = OpenDialog();
    cancelled.ShowServer(0);
    TypeOver(Find<QLineEdit>(TSettingsPage::Server, u"edPort"_s), u"56320"_s);
    // The field is left first, so the dialog has already seen the new port when Escape comes;
    // cancelling has to drop it all the same.
    QTest::keyClick(Find<QLineEdit>(TSettingsPage::Server, u"edPort"_s), Qt::Key_Tab);
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(readBytes(SettingsFile()), before);
    EXPECT_EQ(readBytes(QDir(fServer).filePath(u"host.ini"_s)), hostBefore);

    TfrmSettings& saved = OpenDialog();
    saved.ShowServer(0);
    auto* port = Find<QLineEdit>(TSettingsPage::Server, u"edPort"_s);
    TypeOver(port, u"56330"_s);
    // There is no Tab this time: Enter itself has to take over the text still being edited, then
    // save and close.
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(saved.result(), QDialog::Accepted);
    EXPECT_EQ(TCDSConfigFile(fServer).Configuration.Port, 56330);
}

TEST_F(SettingsDialogTest, TabGoesFromTheTreeIntoThePageAndAcceleratorsReachFieldsAndSave)
{
    TfrmSettings& dialog = OpenDialog();
    dialog.ShowServer(0);
    // Gives Tab a known starting point, whatever widget had the focus when the dialog opened.
    dialog.Tree()->setFocus();
    QWidget* page = dialog.Page(TSettingsPage::Server);

    QTest::keyClick(dialog.Tree(), Qt::Key_Tab);
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
    auto* port = Find<QLineEdit>(TSettingsPage::Server, u"edPort"_s);
    // Sent to the dialog and not to the field, so the focus can reach the port only through the
    // accelerator.
    QTest::keyClick(&dialog, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), port);
    // Reached by its accelerator, the field's text is selected and typing replaces it.
    QTest::keyClicks(port, u"56340"_s);
    // The accelerator presses "Save" (its click follows a moment later, as the button's animation ends);
    // Enter is the same default button at once.
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(dialog.SaveButton()->isDown());
    QTest::keyClick(port, Qt::Key_Return);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TCDSConfigFile(fServer).Configuration.Port, 56340);
}

TEST_F(SettingsDialogTest, AWrongNumberIsCorrectedWithTheMessageWhenTheFieldIsLeft)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::Closing);
    auto* minutes = Find<QLineEdit>(TSettingsPage::Closing, u"edCloseAfterMinutes"_s);

    // 75 lies above the range of 1 to 60. Nothing is corrected while typing; leaving the field
    // puts 60 into both the field and the edited settings and reports it once.
    TypeOver(minutes, u"75"_s);
    QTest::keyClick(minutes, Qt::Key_Tab);

    EXPECT_EQ(minutes->text(), u"60"_s);
    EXPECT_EQ(fDialog->Editor().Config().CloseServerAfterAllLanding.AfterMinutes, 60);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages[0], u"Error: You entered a number which is too big for this field! Please use numbers "
                            u"between 1 and 60! The value will be reseted to biggest valid number."_s);
}

TEST_F(SettingsDialogTest, AnEmptyFileNamePatternGetsItsDefaultBack)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::Filename);
    auto* filename = Find<QLineEdit>(TSettingsPage::Filename, u"edLogFilename"_s);

    TypeOver(filename, QString());
    // Typing over with an empty text has only selected the old pattern; Backspace is what really
    // empties the field.
    QTest::keyClick(filename, Qt::Key_Backspace);
    QTest::keyClick(filename, Qt::Key_Tab);

    EXPECT_EQ(filename->text(), u"Pendrel-<SERVERNAME>-<DATE>-<TIME>-<FPL>-<RACENUMBER>.txt"_s);
    EXPECT_EQ(fMessages, QStringList{u"Error: This textfield is empty but needs a value! The default value will be "
                                     u"inserted."_s});
}

TEST_F(SettingsDialogTest, ARunningServersSettingsAreOffAndSaySo)
{
    OpenDialog(3);
    fDialog->ShowServer(0);
    auto* port = Find<QLineEdit>(TSettingsPage::Server, u"edPort"_s);
    EXPECT_FALSE(port->isEnabled());
    const QList<QLabel*> labels = fDialog->Page(TSettingsPage::Server)->findChildren<QLabel*>();
    // The label must be visible as well as present, because a note that exists on the page but is
    // hidden would tell the operator nothing.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->isVisible() &&
               label->text() == u"Server is running! You can change these values only when server is closed."_s;
    }));
    // Its display name still can be changed.
    fDialog->ShowPage(TSettingsPage::Servers);
    EXPECT_TRUE(Find<QLineEdit>(TSettingsPage::Servers, u"edDisplayName"_s)->isEnabled());
}

TEST_F(SettingsDialogTest, ADisplayNameTypedShowsInTheTreeAtOnce)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::Servers);
    auto* servers = Find<QTreeWidget>(TSettingsPage::Servers, u"lstServers"_s);
    // Selects the server's row, so that the display name field below edits this server.
    QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, servers->visualItemRect(servers->topLevelItem(0)).center());
    auto* name = Find<QLineEdit>(TSettingsPage::Servers, u"edDisplayName"_s);

    // Neither Tab nor Enter follows, so the list and the tree have to keep up with the typing
    // itself.
    TypeOver(name, u"Valley"_s);

    EXPECT_EQ(servers->topLevelItem(0)->text(0), u"Valley"_s);
    EXPECT_NE(TreeItem(u"Valley"_s), nullptr);
}

TEST_F(SettingsDialogTest, DeletingTheServerWithItsFilesEmptiesItsFolderAndTheTree)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::Servers);
    auto* servers = Find<QTreeWidget>(TSettingsPage::Servers, u"lstServers"_s);
    QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, servers->visualItemRect(servers->topLevelItem(0)).center());
    // The answer has to be ready before the click, as the question is asked while the click is
    // being handled.
    fQuestions.AnswerNext(true);
    const QList<QPushButton*> buttons = fDialog->Page(TSettingsPage::Servers)->findChildren<QPushButton*>();
    const auto remove = std::find_if(buttons.begin(), buttons.end(),
                                     [](QPushButton* button) { return button->text() == u"Dele&te this server"_s; });
    ASSERT_NE(remove, buttons.end());

    QTest::mouseClick(*remove, Qt::LeftButton);

    // "Save" was never pressed: the server leaves the list and the tree, and its folder leaves the
    // disk, as soon as the question is answered.
    EXPECT_EQ(fDialog->Editor().ServerCount(), 0);
    EXPECT_EQ(servers->topLevelItemCount(), 0);
    EXPECT_TRUE(fDialog->Tree()->findItems(u"Ridge Runners"_s, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fServer));
    ASSERT_EQ(fMessages.size(), 1);
    // The one message names the deleted files with the platform's own separators, so the expected
    // path is converted before comparing.
    EXPECT_TRUE(fMessages[0].contains(QDir::toNativeSeparators(QDir(fServer).filePath(u"host.ini"_s))))
        << fMessages[0].toStdString();
}

TEST_F(SettingsDialogTest, EveryPageFitsTheSmallScreenAndIsPhotographed)
{
    TfrmSettings& dialog = OpenDialog();
    const QString folder = QStringLiteral(PENDREL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // The pages are listed by hand. A new page is neither checked nor photographed until it is
    // added here, and its second part becomes the picture's name, as in "settings-bad-words.png".
    const std::vector<std::pair<TSettingsPage, QString>> pages{
        {TSettingsPage::Program, u"program"_s},           {TSettingsPage::Servers, u"servers"_s},
        {TSettingsPage::Server, u"server"_s},             {TSettingsPage::Flightplan, u"flightplan"_s},
        {TSettingsPage::Logfile, u"logfile"_s},           {TSettingsPage::EmailServer, u"email-server"_s},
        {TSettingsPage::Filename, u"filename"_s},         {TSettingsPage::AutomaticText, u"automatic-text"_s},
        {TSettingsPage::BadWords, u"bad-words"_s},        {TSettingsPage::Kicking, u"kicking"_s},
        {TSettingsPage::Closing, u"closing"_s},           {TSettingsPage::Scheduler, u"scheduler"_s},
        {TSettingsPage::MagicFile, u"magic-file"_s},      {TSettingsPage::CondorClub, u"condor-club"_s},
        {TSettingsPage::Serverlist, u"serverlist"_s},     {TSettingsPage::Advanced, u"advanced"_s},
        {TSettingsPage::VariablesHelp, u"variables-help"_s}, {TSettingsPage::Notifications, u"notifications"_s},
        {TSettingsPage::StatusPage, u"status-page"_s}};
    for (const auto& [page, name] : pages) {
        // This page shows one particular server, so it is opened through ShowServer with an index
        // instead of ShowPage.
        if (page == TSettingsPage::Server) {
            dialog.ShowServer(0);
        } else {
            dialog.ShowPage(page);
        }
        EXPECT_TRUE(dialog.Page(page)->isVisible()) << name.toStdString();
        const QString file = QDir(folder).filePath(u"settings-"_s + name + u".png"_s);
        EXPECT_TRUE(dialog.grab().save(file)) << file.toStdString();
    }
    // Checked after all pages have been shown, so a page that made the dialog grow is noticed. The
    // height limit comes to 728 pixels and includes the window frame; the minimum size hint must
    // fit too, or the operator could not shrink the dialog to that height.
    EXPECT_LE(dialog.width(), 1366);
    EXPECT_LE(dialog.frameGeometry().height(), 768 - 40);
    EXPECT_LE(dialog.minimumSizeHint().height(), 768 - 40);
}

TEST_F(SettingsDialogTest, ABadWordIsAddedOnceWhateverItsLetterCase)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::BadWords);
    QStringList answers{u"Idiot"_s, u"IDIOT"_s};
    // Replaces the prompt for a word. Each click on "Add" uses up one answer, so there must be as
    // many answers as clicks.
    fDialog->EnterBadWord = [&answers] { return answers.takeFirst(); };
    const QList<QPushButton*> buttons = fDialog->Page(TSettingsPage::BadWords)->findChildren<QPushButton*>();
    QPushButton* add = *std::find_if(buttons.begin(), buttons.end(),
                                     [](QPushButton* button) { return button->text() == u"&Add"_s; });

    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);

    // The first word comes with the settings and not from this test. "Idiot" is appended as it was
    // typed, while "IDIOT" is refused with a message because it differs only in case.
    EXPECT_EQ(fDialog->Editor().Config().BadWords.BadWords, (QStringList{u"fuck"_s, u"Idiot"_s}));
    EXPECT_EQ(fMessages, QStringList{u"Information: You already entered this word to the list!"_s});
}

TEST_F(SettingsDialogTest, APortAddedShowsInThePoolAndOnlyAFreePortCanBeDeleted)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::Advanced);
    // Replaces the prompt for a number, so a click on "Add port" returns at once with 28800.
    fDialog->EnterPort = [] { return 28800; };
    auto* ports = Find<QTreeWidget>(TSettingsPage::Advanced, u"lstOpenPorts"_s);
    const QList<QPushButton*> buttons = fDialog->Page(TSettingsPage::Advanced)->findChildren<QPushButton*>();
    auto button = [&buttons](const QString& caption) {
        // The result is dereferenced at once, so the caption has to exist on the page and match
        // exactly, ampersand included.
        return *std::find_if(buttons.begin(), buttons.end(),
                             [&caption](QPushButton* candidate) { return candidate->text() == caption; });
    };
    auto click = [ports](int row) {
        QTest::mouseClick(ports->viewport(), Qt::LeftButton, {}, ports->visualItemRect(ports->topLevelItem(row)).center());
    };

    QTest::mouseClick(button(u"Add &port"_s), Qt::LeftButton);
    // Row 0 is the port of the fixture's server and row 1 the new one. The second column names the
    // server using a port, and a port in use cannot be deleted.
    ASSERT_EQ(ports->topLevelItemCount(), 2);
    EXPECT_EQ(ports->topLevelItem(1)->text(0), u"28800"_s);
    click(0);
    EXPECT_EQ(ports->topLevelItem(0)->text(1), u"Ridge Runners"_s);
    EXPECT_FALSE(button(u"&Delete port"_s)->isEnabled());
    click(1);
    ASSERT_TRUE(button(u"&Delete port"_s)->isEnabled());
    QTest::mouseClick(button(u"&Delete port"_s), Qt::LeftButton);

    EXPECT_EQ(ports->topLevelItemCount(), 1);
    // The row being gone is not enough: the edited pool itself must have dropped the port.
    EXPECT_FALSE(fDialog->Editor().Ports().IsPortAlreadyInList(28800));
}

TEST_F(SettingsDialogTest, AServerListAddedAndEditedShowsInItsRowAtOnce)
{
    OpenDialog();
    fDialog->ShowPage(TSettingsPage::Serverlist);
    auto* lists = Find<QTreeWidget>(TSettingsPage::Serverlist, u"lstServerlists"_s);
    const QList<QPushButton*> buttons = fDialog->Page(TSettingsPage::Serverlist)->findChildren<QPushButton*>();
    QPushButton* add = *std::find_if(buttons.begin(), buttons.end(),
                                     [](QPushButton* button) { return button->text() == u"&Add"_s; });

    QTest::mouseClick(add, Qt::LeftButton);
    // One list is there from the start, so the added one is row 1. It becomes the current row by
    // itself, which lets the location be typed without clicking the row first.
    ASSERT_EQ(lists->topLevelItemCount(), 2);
    EXPECT_EQ(lists->currentItem(), lists->topLevelItem(1));
    EXPECT_EQ(lists->topLevelItem(1)->text(0), u"PHP file"_s);
    EXPECT_EQ(lists->topLevelItem(1)->text(3), u"No"_s);
    auto* location = Find<QLineEdit>(TSettingsPage::Serverlist, u"edServerlistLocation"_s);
    ASSERT_TRUE(location->isEnabled());
    TypeOver(location, u"https://lists.example.org"_s);

    // The field has not been left, yet both the row and the edited settings already hold the full
    // text.
    EXPECT_EQ(lists->topLevelItem(1)->text(1), u"https://lists.example.org"_s);
    EXPECT_EQ(fDialog->Editor().Config().AlternateServerlist.Serverlists[1].Server, u"https://lists.example.org"_s);
}

TEST_F(SettingsDialogTest, CheckNowShowsWhatTheVersionCheckFound)
{
    OpenDialog();
    std::function<void(const TVersionCheckOutcome&)> pending;
    // Keeps the callback instead of answering, so the test can look at the status while the check
    // is still under way and deliver the outcome when it chooses.
    fDialog->CheckNow = [&pending](std::function<void(const TVersionCheckOutcome&)> report) { pending = report; };
    auto* button = Find<QPushButton>(TSettingsPage::Program, u"btnCheckNow"_s);
    auto* status = Find<QLabel>(TSettingsPage::Program, u"lblCheckNow"_s);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(status->text(), u"Checking ..."_s);
    // Plays the finished check: the kind selects the wording and the version is put into it.
    pending({TVersionCheckOutcome::Kind::Newer, u"1.2.0"_s});
    EXPECT_EQ(status->text(), u"There is a newer version (1.2.0)online!"_s);
}

// A check box is clicked on its box: a box stretched across its page has empty room at its centre.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

TEST_F(SettingsDialogTest, AWebhookTargetIsAddedWithItsEventsAndStoredScrambled)
{
    TfrmSettings& dialog = OpenDialog();
    dialog.ShowPage(TSettingsPage::Notifications);
    QWidget* page = dialog.Page(TSettingsPage::Notifications);
    const QList<QCheckBox*> checks = page->findChildren<QCheckBox*>();
    QCheckBox* enabled = *std::find_if(checks.begin(), checks.end(), [](QCheckBox* box) {
        return box->text() == u"Send notifications to webhook addresses"_s;
    });
    // Turns notifications on; the saved settings are checked for this at the end.
    ClickBox(enabled);
    const QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
    QPushButton* add = *std::find_if(buttons.begin(), buttons.end(),
                                     [](QPushButton* button) { return button->text() == u"&Add"_s; });
    QTest::mouseClick(add, Qt::LeftButton);
    auto* url = Find<QLineEdit>(TSettingsPage::Notifications, u"edWebhookUrl"_s);
    ASSERT_TRUE(url->isEnabled());
    // The address is hidden while it is typed, and the list further down shows only the host with
    // the path masked, so neither displays the full address.
    EXPECT_EQ(url->echoMode(), QLineEdit::Password);
    TypeOver(url, u"https://hooks.example.net/T1/secretpath"_s);
    auto* raceStarted = Find<QCheckBox>(TSettingsPage::Notifications, u"chkEvent_race_started"_s);
    // A new target comes with some events already ticked: the end of a race is among them, its
    // start is not. One click therefore adds the start to the others.
    EXPECT_FALSE(raceStarted->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(TSettingsPage::Notifications, u"chkEvent_race_ended"_s)->isChecked());
    ClickBox(raceStarted);
    auto* list = Find<QListWidget>(TSettingsPage::Notifications, u"lstWebhookTargets"_s);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), u"https://hooks.example.net/********"_s);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TNotificationsConfig saved = TPendrelConfigFile(SettingsDirectory(), true).Configuration.Notifications;
    EXPECT_TRUE(saved.Enabled);
    ASSERT_EQ(saved.Targets.size(), 1U);
    EXPECT_EQ(saved.Targets[0].Url.Reveal(), u"https://hooks.example.net/T1/secretpath"_s);
    // The start of a race was ticked last but is stored first, so the order of the stored names
    // does not follow the order of clicking.
    EXPECT_EQ(saved.Targets[0].Events,
              u"race_started,race_ended,server_closed_outside,server_not_responding,delivery_failed"_s);
    // Looks at the raw bytes of the file: the address comes back whole through Reveal, but its
    // path must not be readable in the file.
    EXPECT_FALSE(readBytes(SettingsFile()).contains("secretpath"));
}

TEST_F(SettingsDialogTest, StatusPageOnAnotherAddressSaysItNeedsTheTokenUntilOneIsMade)
{
    TfrmSettings& dialog = OpenDialog();
    dialog.ShowPage(TSettingsPage::StatusPage);
    QWidget* page = dialog.Page(TSettingsPage::StatusPage);
    // Takes the first check box found on the page, so another box placed ahead of it would be
    // clicked instead.
    QCheckBox* enabled = page->findChildren<QCheckBox*>().value(0);
    ASSERT_NE(enabled, nullptr);
    ClickBox(enabled);
    auto* address = Find<QLineEdit>(TSettingsPage::StatusPage, u"edStatusAddress"_s);
    EXPECT_EQ(address->text(), u"127.0.0.1"_s);
    auto* problem = Find<QLabel>(TSettingsPage::StatusPage, u"lblStatusPageProblem"_s);
    EXPECT_TRUE(problem->text().isEmpty());
    TypeOver(address, u"0.0.0.0"_s);
    // Leaving the field enters the new address, and the page then says that a token is needed.
    QTest::keyClick(address, Qt::Key_Tab);
    EXPECT_TRUE(problem->text().contains(u"needs an access token"_s)) << problem->text().toStdString();
    const QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
    QPushButton* token = *std::find_if(buttons.begin(), buttons.end(),
                                       [](QPushButton* button) { return button->text() == u"New token"_s; });
    QTest::mouseClick(token, Qt::LeftButton);
    // Making a token clears the note without the address being touched again.
    EXPECT_TRUE(problem->text().isEmpty()) << problem->text().toStdString();
    EXPECT_EQ(Find<QLineEdit>(TSettingsPage::StatusPage, u"edStatusToken"_s)->text().size(), 32);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    const TStatusPageConfig saved = TPendrelConfigFile(SettingsDirectory(), true).Configuration.StatusPage;
    EXPECT_TRUE(saved.Enabled);
    EXPECT_EQ(saved.Address, u"0.0.0.0"_s);
    // Read back from the file, the token must still have the 32 characters that the field showed.
    EXPECT_EQ(saved.AccessToken.Reveal().size(), 32);
}

} // namespace

namespace {

// The first run on a machine without the Condor installation: no server, no flight-plan folder.
TEST(SettingsDialogFirstRunTest, SaysWhatIsMissingAndWhyCreatingAServerIsOff)
{
    // The fixture is not used because it always writes a server and a flight-plan folder, the very
    // things that have to be missing here.
    QTemporaryDir folder;
    TPendrelConfigFile settings(folder.path() + u'/', true);
    TScriptedQuestions questions;
    // The folder "NoCondor" is never created, so no installation can be found there; the dialog
    // also has to work without a port helper.
    TfrmSettings dialog(settings, nullptr, folder.filePath(u"NoCondor"_s), nullptr, &questions);
    dialog.ShowFirstMissingSetting();
    dialog.resize(920, 640);
    dialog.show();
    // The note can count as visible only once the window around it is shown, so this wait comes
    // before the checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLabel* note = dialog.MissingSettingsNote();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(u"cannot find the Condor installation"_s)) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(u"\"Add existing server\""_s));
    EXPECT_TRUE(note->text().contains(u"No flight-plan folder"_s));
    const QString shots = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    // The picture is a by-product: a failed save does not fail this test, unlike in the test that
    // photographs every page.
    dialog.grab().save(QDir(shots).filePath(u"settings-first-run.png"_s));
}

TEST_F(SettingsDialogTest, NothingMissingShowsNoNote)
{
    TfrmSettings& dialog = OpenDialog();
    dialog.ShowFirstMissingSetting();
    // The fixture provides a server, a flight-plan folder and an installation. The dialog has been
    // shown by OpenDialog, so the note is invisible because it is hidden itself and not because
    // its window is.
    EXPECT_FALSE(dialog.MissingSettingsNote()->isVisible());
}

} // namespace

TEST_F(SettingsDialogTest, AnEventsTextIsKeptWhenAnotherEventIsSelectedAndSaved)
{
    TfrmSettings& dialog = OpenDialog();
    ClickTreeItem(TreeItem(u"Automatic Text"_s));
    auto* events = Find<QListWidget>(TSettingsPage::AutomaticText, u"lstEvents"_s);
    auto* text = Find<QPlainTextEdit>(TSettingsPage::AutomaticText, u"mmoEventText"_s);
    // The test relies on row 20 being a certain event, and stored texts go by the same index, so a
    // changed number of events should show up here first.
    ASSERT_EQ(events->count(), 31);

    events->scrollToItem(events->item(20));
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, events->visualItemRect(events->item(20)).center());
    const QList<QLabel*> labels = dialog.Page(TSettingsPage::AutomaticText)->findChildren<QLabel*>();
    // The label names the selected event, which proves that the click reached row 20 before its
    // text is changed.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == u"Enter the \"Task is a Condor Club Task\" text here:"_s;
    }));
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Delete);
    // Selecting another event is what makes the dialog keep the text of the one being left, here
    // an empty text.
    events->setCurrentRow(0);
    EXPECT_FALSE(events->item(20)->font().bold()) << "an event without a text is drawn plain";

    // Back on the emptied event, the field is empty too, so the words typed next become its whole
    // text.
    events->setCurrentRow(20);
    QTest::keyClicks(text, u"Listed in the task database"_s);
    events->setCurrentRow(0);
    // Bold marks an event that has a text, so the typed words were kept on leaving the row, before
    // anything was saved.
    EXPECT_TRUE(events->item(20)->font().bold());
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);

    const TPendrelConfigFile saved(SettingsDirectory(), true);
    EXPECT_EQ(saved.Configuration.AutomaticText.value(20), u"Listed in the task database"_s);
}
