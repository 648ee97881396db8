// The window's questions: a message box that answers later, while the event loop runs on.

#include "widgets/DialogQuestions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Puts questions through TDialogQuestions and then plays the user: the tests look for the visible
// message box among the application's top-level widgets, read its title and text and click one of
// its buttons. Ask returns while the box is still open, and the answer comes through the callback
// during the click. The search yields null when no box is visible, so the tests assert the pointer
// before they use it.
QMessageBox* OpenBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

class DialogQuestionsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DialogQuestionsTest, TheBoxShowsTheQuestionAndTheButtonPressedIsTheAnswer)
{
    QWidget window;
    TDialogQuestions questions(&window);
    std::optional<bool> answer;
    // The callback writes to a local variable by reference, so the box has to be answered within
    // this test. The optional tells "no answer yet" from a No.
    questions.Ask(TUserQuestion::CreateServerDebugFile(), [&answer](bool yes) { answer = yes; });
    EXPECT_FALSE(answer.has_value()) << "asking returns before the answer";

    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"Attention"_s);
    EXPECT_TRUE(box->text().contains(u"\"ServerDebug.dat\""_s));
    // click() emits its signals before it returns, so the answer can be checked on the next line
    // without running the event loop.
    box->button(GetParam() ? QMessageBox::Yes : QMessageBox::No)->click();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, GetParam());
}

TEST(DialogQuestionsServerTest, AQuestionAboutAServerNamesItInTheTitleAndText)
{
    QWidget window;
    TDialogQuestions questions(&window);
    questions.Ask(TUserQuestion::CloseWithConnectedUsers(u"Demo Server 3"_s), [](bool) {});
    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"Attention - Demo Server 3"_s);
    EXPECT_TRUE(box->text().startsWith(u"Demo Server 3:\n"_s)) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains(u"Do you really want to close it?"_s));
    box->button(QMessageBox::No)->click();
}

INSTANTIATE_TEST_SUITE_P(Buttons, DialogQuestionsTest, ::testing::Values(true, false),
                         [](const auto& testCase) { return std::string(testCase.param ? "Yes" : "No"); });

} // namespace
