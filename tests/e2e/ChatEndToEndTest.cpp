// The chat of a supervision unit against a real simulator process through the desktop backend: pilots
// chat in the server's scenario, the interpreter reads their lines from the server's window and the
// chat answers TASKINFO and deals with a pilot who swears, all visible in the server's own output.

#include "LifecycleFixture.h"
#include "supervision/ChatAutomation.h"
#include "supervision/EventKinds.h"
#include "supervision/ServerOutputHandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the unit hands the chat of the interpreter's findings; the rest is not looked at here.
class TChatHandler final : public TIgnoringOutputHandler
{
public:
    // Both references are kept, not copied, so the chat and the memo must outlive the handler.
    TChatHandler(TChatAutomation& chat, QStringList& memo) : fChat(chat), fMemo(memo) {}

    void AddEvent(int event, const QString& someText) override { fChat.AddEvent(event, someText); }
    void InfoTextHandling(const QString& textLine, const QString& textCommand) override
    {
        fChat.InfoTextHandling(textLine, textCommand);
    }
    void VoteForKickHandling(const QString& textLine) override { fChat.VoteForKickHandling(textLine); }
    void CheckForAbuse(const QString& textLine) override { fChat.CheckForAbuse(textLine); }
    // The interpreter's own texts go into the same memo as those of the chat's WriteText hook, so
    // a failure message shows both in the order they came.
    void WriteText(const QString& s) override { fMemo << s; }

private:
    TChatAutomation& fChat;
    QStringList& fMemo;
};

class ChatEndToEndTest : public LifecycleFixture
{
protected:
    ChatEndToEndTest() : LifecycleFixture(Backend::Desktop) {}

    // Returns the server window's text as whole lines without the empty ones. The checks below
    // therefore compare complete lines: "Anna was kicked." matches only a line with exactly that
    // text.
    QStringList ServerOutput()
    {
        const platform::WindowHandle output = fWindow->ServerOutput();
        return QString::fromStdU16String(Windows().windowText(output, Windows().windowTextLength(output) + 1))
            .split(u"\r\n"_s, Qt::SkipEmptyParts);
    }
};

TEST_F(ChatEndToEndTest, APilotAskingForTheTaskGetsItAndAPilotWhoSwearsIsWarnedThenKicked)
{
    InstallServer(0, {u"Scenario=scenario.txt"_s});
    {
        // The inner block closes the file at its end, which writes the buffered scenario to disk
        // before the server is started and reads it.
        QFile scenario(QDir(ServerDirectory(0)).filePath(u"scenario.txt"_s));
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        // Anna swears twice because the action is a kick after a warning: the line at 40 should
        // bring the warning, the one at 60 the kick. Tom only asks for the task and must stay.
        scenario.write("load 1 connect Tom 101\n"
                       "load 1 connect Anna 102\n"
                       "load 2 join Tom\n"
                       "load 2 join Anna\n"
                       "load 20 chat Tom TASKINFO please\n"
                       "load 40 chat Anna what the fuck\n"
                       "load 60 chat Anna fuck it\n");
    }
    TConfiguration& config = fConfig.Configuration;
    config.WordWrap = 100;
    // The list gets its full length first, so that the index below is valid. The other automatic
    // texts stay blank and add no lines to the server's output.
    config.AutomaticText = QStringList(TConfiguration::kAutomaticTextCount, QString());
    config.AutomaticText[AutomaticTextEvent::UserAskForTaskInfo] = u"%TASKINFO%"_s;
    config.BadWords.UseIt = true;
    config.BadWords.BadWords = {u"fuck"_s};
    config.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::KickAfterWarning);
    config.BadWords.Warning = u"%USER%, mind your language!"_s;
    CreateUnit();

    TChatAutomation::Hooks hooks;
    hooks.Status = [this] { return Status(); };
    hooks.WriteText = [this](const QString& line) { fMemo << line; };
    TChatAutomation chat({Windows(), Clock(), *fWindow, fUsers, *fTasks, config}, hooks, 0);
    // Both callbacks hold a reference to the local chat, so they are valid only while this test
    // body runs.
    fUsers.SetOnSendTextToServer([&chat](const QString& text) { chat.SendUserListText(text); });
    fUsers.SetOnFirstUserConnected([&chat] { chat.UserListOnFirstUserConnected(); });
    TChatHandler handler(chat, fMemo);
    TServerOutputInterpreter interpreter(Windows(), fUsers, handler, config, 0);
    interpreter.SetFirstRun(false);

    ASSERT_EQ(Run(fLifecycle->StartDedicatedServer({}, -1, SamplePlan(1), false, false), 30000), true)
        << fMemo.join(u'\n').toStdString();
    // The landscape comes from the unit's own task list, so the expected answer follows the sample
    // plan instead of repeating its content.
    const QString welcome = u"Server: Welcome to the wonderful "_s + fTasks->GetLandscape(0) + u'.';
    const QStringList wanted = {welcome, u"Server: Anna, mind your language!"_s, u"Anna was kicked."_s};

    // The unit's cycle, once every 100 ms, until the server shows all or the time is spent.
    QDeadlineTimer deadline(30000);
    // Empty at first, so the loop runs at least once before the wanted lines are looked for.
    QStringList output;
    while (!deadline.hasExpired() &&
           !std::all_of(wanted.begin(), wanted.end(),
                        [&output](const QString& line) { return output.contains(line); })) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // The order carries one cycle's data through: the window is read, interpreting it calls
        // the handler, which feeds the chat, and the chat is polled. The output is fetched last,
        // so the loop condition sees what this cycle brought about.
        interpreter.ReadServerWindow(fWindow->ServerBox(), fWindow->ServerOutput());
        interpreter.InterpretServerText(Status());
        chat.Poll();
        output = ServerOutput();
    }
    // The loop also ends when the time is spent, so each line is checked again here and a missing
    // one is named together with the whole output.
    for (const QString& line : wanted) {
        EXPECT_TRUE(output.contains(line)) << line.toStdString() << "\n" << output.join(u'\n').toStdString();
    }
    EXPECT_FALSE(output.contains(u"Tom was kicked."_s));
    EXPECT_TRUE(fMemo.contains(u"Kick user \"Anna\" because of bad language."_s));
    // The window is read anew in each cycle. A request answered a second time would show as a
    // second welcome, and the loop runs on past Tom's question until Anna is kicked.
    EXPECT_EQ(output.count(welcome), 1);
}

} // namespace
