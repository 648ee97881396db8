// The folder chooser: the result after OK and Cancel, and creating a folder with "New".

#include "widgets/dialogs/SelectDirectoryDialog.h"

#include "DialogTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Opens a TfrmSelectDirectory on a temporary tree and checks its label, result and message boxes,
// and the folders on disk. The dialog and its name prompt run without blocking, so the test itself
// goes on to press their buttons and keys. CreateWithNew types a name into the prompt found by
// OpenInputDialog; after that either the new folder is selected or a message box is up, which the
// test dismisses before it ends.
QInputDialog* OpenInputDialog(const QWidget& owner)
{
    // A prompt that was closed may still be a child of the dialog, so just a visible one counts.
    for (auto* input : owner.findChildren<QInputDialog*>()) {
        if (input->isVisible()) {
            return input;
        }
    }
    return nullptr;
}

// Each test starts with the dialog open and "servers" selected, a folder that already holds "New
// server", the name the dialog proposes.
class SelectDirectoryDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(fFolder.path()).mkpath(u"servers/New server"_s));
        // open() returns at once, where exec() would hold the test until somebody closed the
        // dialog.
        fDialog.open();
        fDialog.SelectPath(Servers());
        ASSERT_EQ(fDialog.SelectedPath(), Servers());
    }

    // Paths are compared as text, so the expected one needs the platform's separators, as the
    // dialog shows them.
    QString Servers() const { return QDir::toNativeSeparators(fFolder.filePath(u"servers"_s)); }

    // Clicks "New", types the name over the proposed one and presses Enter.
    void CreateWithNew(const QString& name)
    {
        QTest::mouseClick(fDialog.NewButton(), Qt::LeftButton);
        QInputDialog* input = OpenInputDialog(fDialog);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), u"Create new directory"_s);
        EXPECT_EQ(input->labelText(), u"Directory"_s);
        auto* edit = input->findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), u"New server"_s);
        // Without the selection the typed name would be added to the proposed one.
        edit->selectAll();
        QTest::keyClicks(edit, name);
        // The tests look at the outcome straight after this, so creating the folder or reporting
        // the failure has to happen within the key press.
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Declared before the dialog, so that the dialog is gone before its folder is removed.
    QTemporaryDir fFolder;
    TfrmSelectDirectory fDialog;
};

TEST_F(SelectDirectoryDialogTest, OkTakesTheSelectedFolderShownAboveTheTree)
{
    EXPECT_EQ(fDialog.windowTitle(), u"Select Directory"_s);
    EXPECT_EQ(fDialog.findChild<QLabel*>(u"lbSelected"_s)->text(), Servers());
    // A selection alone is not yet a result: Directory() is filled by OK.
    EXPECT_TRUE(fDialog.Directory().isEmpty());
    QTest::mouseClick(DialogButton(fDialog, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(fDialog.result(), QDialog::Accepted);
    EXPECT_EQ(fDialog.Directory(), Servers());
}

TEST_F(SelectDirectoryDialogTest, CancelLeavesTheDirectoryEmpty)
{
    QTest::mouseClick(DialogButton(fDialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(fDialog.result(), QDialog::Rejected);
    EXPECT_TRUE(fDialog.Directory().isEmpty());
}

TEST_F(SelectDirectoryDialogTest, ClosingTheWindowLeavesTheDirectoryEmpty)
{
    // Closing a QDialog rejects it, so this ends as Cancel does.
    fDialog.close();
    EXPECT_TRUE(fDialog.Directory().isEmpty());
}

TEST_F(SelectDirectoryDialogTest, NewNeedsASelectedFolder)
{
    // This second dialog has had no SelectPath call, unlike the one from SetUp.
    TfrmSelectDirectory fresh;
    EXPECT_FALSE(fresh.NewButton()->isEnabled());
    EXPECT_TRUE(fDialog.NewButton()->isEnabled());
}

TEST_F(SelectDirectoryDialogTest, ANewFolderEndsSelectedAndFocused)
{
    CreateWithNew(u"Server two"_s);
    const QString created = QDir::toNativeSeparators(fFolder.filePath(u"servers/Server two"_s));
    EXPECT_TRUE(QDir(created).exists());
    EXPECT_EQ(fDialog.SelectedPath(), created);
    EXPECT_EQ(fDialog.findChild<QLabel*>(u"lbSelected"_s)->text(), created);
    EXPECT_EQ(fDialog.focusWidget(), fDialog.Tree());
    EXPECT_EQ(OpenMessageBox(), nullptr);
}

TEST_F(SelectDirectoryDialogTest, TheProposedNameInCapitalsBesideTheSameFolderIsADuplicate)
{
    // The name differs from the existing folder in case alone. It must be refused even where the
    // file system would accept both.
    CreateWithNew(u"NEW SERVER"_s);
    QMessageBox* box = OpenMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"Error"_s);
    EXPECT_EQ(box->text(), u"There is already a directory with this name!"_s);
    box->button(QMessageBox::Ok)->click();
    // The refused name has left nothing on disk, and the selection below has not moved either.
    EXPECT_EQ(QDir(Servers()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"New server"_s});
    EXPECT_EQ(fDialog.SelectedPath(), Servers());
}

TEST_F(SelectDirectoryDialogTest, AFolderThatCannotBeCreatedIsReported)
{
    // The selected folder has become a file, so nothing can be made inside it.
    ASSERT_TRUE(QDir(Servers()).removeRecursively());
    // A file in the folder's place makes creation fail whatever rights the user has, while the
    // dialog still holds the path as selected.
    writeBytes(Servers(), "not a folder");
    CreateWithNew(u"Server two"_s);
    QMessageBox* box = OpenMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), u"Can't create the directory!"_s);
    box->button(QMessageBox::Ok)->click();
}

TEST_F(SelectDirectoryDialogTest, CancellingTheNameCreatesNothing)
{
    QTest::mouseClick(fDialog.NewButton(), Qt::LeftButton);
    QInputDialog* input = OpenInputDialog(fDialog);
    ASSERT_NE(input, nullptr);
    // Rejecting the prompt must end quietly, with neither a folder nor a message.
    input->reject();
    EXPECT_EQ(QDir(Servers()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"New server"_s});
    EXPECT_EQ(OpenMessageBox(), nullptr);
}

} // namespace
