// The operator's send line of a unit's panel, headless: sending with Enter or "Send", browsing the
// history with Up and Down, and the command help offered while a command is typed.

#include "widgets/ServerSendLine.h"

#include "TestSupport.h"
#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "platform/VirtualClock.h"
#include "serverwindow/CondorTranslation.h"
#include "serverwindow/CondorWindow.h"
#include "settings/PendrelConfigFile.h"
#include "simulator/fake/FakeWindowSystem.h"
#include "supervision/ChatAutomation.h"
#include "supervision/UserList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sends made-up key and focus events straight to the edit field of the send line, so no window has
// to be shown or hold the keyboard. The fixture builds a chat automation on a virtual clock, a
// fake window system and in-memory list boxes, and hands it to the line under test. What the line
// sends is read back from that automation's history, which starts empty for each test because the
// fixture is built anew.
class ServerSendLineTest : public ::testing::Test
{
protected:
    ServerSendLineTest() { fLine.resize(600, 30); }

    void Type(const QString& text)
    {
        for (const QChar c : text) {
            // The key code is 0 and only the text tells the character, so the line sees one key
            // press per letter, as with real typing.
            Key(0, c);
        }
    }
    void Key(int key, QChar text = {})
    {
        // A null QChar has to become an empty string here: converted directly it would give a
        // string of one null character, and a key such as Up would carry text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text.isNull() ? QString() : QString(text));
        QApplication::sendEvent(fLine.edText(), &press);
    }
    void Focus()
    {
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(fLine.edText(), &focus);
    }
    QString Text() const { return fLine.edText()->text(); }
    bool HelpShown() const { return !fLine.lstHelp()->isHidden(); }

    // The order of these members matters: later ones are built from earlier ones, ending with the
    // line on top of the chat, and they are destroyed in reverse.
    QTemporaryDir fFolder;
    platform::VirtualClock fClock;
    platform::FakeWindowSystem fWindows{fClock};
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TCondorTranslation fTranslation{QString(), QString(), QString()};
    // A server that is not running: texts are kept in the history and go nowhere.
    TCondorWindow fWindow{TCondorWindow::ExecutablePath(fFolder.path()), fTranslation};
    TMemoryListBox fUserBox;
    TMemoryListBox fTaskBox;
    TUserList fUsers{fClock, &fUserBox};
    TTaskList fTasks{fTaskBox, fConfig, 0};
    TChatAutomation fChat{{fWindows, fClock, fWindow, fUsers, fTasks, fConfig.Configuration}, {}, 0};
    TServerSendLine fLine{fChat};
};

TEST_F(ServerSendLineTest, EnterOrSendSendsTheLineKeepsItInTheHistoryAndEmptiesTheLine)
{
    Type(u"hello"_s);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QString());
    fLine.edText()->setText(u".start"_s);
    fLine.lstHelp()->hide();
    fLine.btnSendText()->click();
    EXPECT_EQ(Text(), QString());
    // With the line empty, both ways of sending are tried again; the history must still hold just
    // the two texts.
    Key(Qt::Key_Return);
    fLine.btnSendText()->click();
    EXPECT_EQ(fChat.History().Texts(), (QStringList{u"hello"_s, u".start"_s}))
        << "an empty line sends nothing";
}

TEST_F(ServerSendLineTest, UpAndDownBrowseTheHistoryWithTheCaretAtTheEnd)
{
    for (const QString& text : {u"one"_s, u"two"_s}) {
        fLine.edText()->setText(text);
        fLine.btnSendText()->click();
    }
    Focus();
    Key(Qt::Key_Up);
    EXPECT_EQ(Text(), u"two"_s);
    EXPECT_EQ(fLine.edText()->cursorPosition(), 3);
    Key(Qt::Key_Up);
    // One Up more than there are entries: it stays on "one", so a single Down returns to "two" and
    // the next one empties the line.
    Key(Qt::Key_Up);
    EXPECT_EQ(Text(), u"one"_s);
    Key(Qt::Key_Down);
    EXPECT_EQ(Text(), u"two"_s);
    Key(Qt::Key_Down);
    EXPECT_EQ(Text(), QString());
}

TEST_F(ServerSendLineTest, TypingACommandOffersItsHelpWhichUpDownAndEnterChooseAndTake)
{
    Type(u"hi .st"_s);
    ASSERT_TRUE(HelpShown());
    // The fragment ".st" counts as a command although "hi " stands before it. Taking the choice
    // replaces only that fragment, which gives "hi .stopjoin".
    EXPECT_EQ(fLine.lstHelp()->currentRow(), 3) << ".start";
    Key(Qt::Key_Down);
    EXPECT_EQ(fLine.lstHelp()->currentRow(), 4) << ".stopjoin";
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), u"hi .stopjoin"_s);
    EXPECT_FALSE(HelpShown());
    EXPECT_TRUE(fChat.History().Texts().isEmpty()) << "taking a command sends nothing";
}

TEST_F(ServerSendLineTest, EscapeOrAnUnknownCommandHidesTheHelp)
{
    Type(u".k"_s);
    ASSERT_TRUE(HelpShown());
    EXPECT_EQ(fLine.lstHelp()->currentRow(), 1);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(HelpShown());
    // The line now holds ".kx", which matches no command, so typing on does not bring the help
    // back after Escape.
    Type(u"x"_s);
    EXPECT_FALSE(HelpShown());
    Type(u" hello"_s);
    EXPECT_FALSE(HelpShown());
}

} // namespace
