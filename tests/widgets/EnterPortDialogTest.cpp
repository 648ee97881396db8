// The port entry: what OK accepts, what it refuses with which message, and what Cancel leaves.

#include "widgets/dialogs/EnterPortDialog.h"

#include "DialogTestSupport.h"
#include "NamedCase.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives TfrmEnterPort with typed text, clicks and keys, and checks whether it stays open, its
// result and Port(). A PortCase without a message expects OK to close the window with that port;
// one with a message expects an error box, a window that stays open and -1 after Cancel, so its
// own Port is not read. Two separate tests cover Escape and Return, which need no table.
struct PortCase
{
    std::string Name;
    QString Typed;
    QString Message; // empty: accepted
    int Port = -1;
};

class EnterPortDialogTest : public ::testing::TestWithParam<PortCase>
{
};

TEST_P(EnterPortDialogTest, OkAcceptsOnlyAnIntegerOfAtLeastOne)
{
    TfrmEnterPort dialog(0);
    dialog.open();
    EXPECT_EQ(dialog.windowTitle(), u"Enter Port"_s);
    EXPECT_EQ(dialog.PortEdit()->text(), u"0"_s);
    // The field starts with the constructor's number. It is emptied so that it holds just the
    // typed characters, and nothing at all in the Empty case.
    dialog.PortEdit()->clear();
    QTest::keyClicks(dialog.PortEdit(), GetParam().Typed);
    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);

    if (GetParam().Message.isEmpty()) {
        EXPECT_EQ(OpenMessageBox(), nullptr);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Port(), GetParam().Port);
        return;
    }
    QMessageBox* box = OpenMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"Error"_s);
    EXPECT_EQ(box->text(), GetParam().Message);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(dialog.isVisible()) << "the window stays open";
    // The focus has to be back in the field, so that the operator can correct the number without a
    // click.
    EXPECT_EQ(dialog.focusWidget(), dialog.PortEdit());

    QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Port(), -1) << "Cancel after an invalid entry";
}

// Text that does not read as an integer gets the first message, an integer below one the second:
// 56300.5 belongs to the first, -5 and 0 to the second.
const QString kNoNumber = u"You have to enter a valid number!"_s;
const QString kBelowOne = u"The number must be bigger than null!"_s;

// 70000 is accepted although TCP and UDP ports end at 65535: the window checks the lower bound
// only, and this case pins that down.
INSTANTIATE_TEST_SUITE_P(Cases, EnterPortDialogTest,
                         ::testing::Values(PortCase{"Zero", u"0"_s, kBelowOne},
                                           PortCase{"Negative", u"-5"_s, kBelowOne},
                                           PortCase{"Letters", u"abc"_s, kNoNumber},
                                           PortCase{"Empty", u""_s, kNoNumber},
                                           PortCase{"DecimalFraction", u"56300.5"_s, kNoNumber},
                                           PortCase{"NoUpperBound", u"70000"_s, u""_s, 70000},
                                           PortCase{"UsualPort", u"56300"_s, u""_s, 56300}),
                         CaseName<PortCase>);

TEST(EnterPortDialogEscapeTest, EscapeYieldsMinusOne)
{
    TfrmEnterPort dialog(56288);
    dialog.open();
    EXPECT_EQ(dialog.PortEdit()->text(), u"56288"_s);
    // The key goes to the window, not to the field. The valid 56288 still standing in the field
    // must not come back as the result.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Port(), -1);
}

TEST(EnterPortDialogEscapeTest, EnterInTheFieldIsOk)
{
    TfrmEnterPort dialog(0);
    dialog.open();
    dialog.PortEdit()->setText(u"56301"_s);
    QTest::keyClick(dialog.PortEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Port(), 56301);
}

} // namespace
