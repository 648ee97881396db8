// The chat of a supervision unit against the simulated server on the fake desktop and the virtual
// clock: automatic texts and their variables, the queue's pacing, the chat commands with their
// cool-downs, bad words, join-time commands, the periodical text, and that nothing a pilot or a flight
// plan says ever reaches the server as a command.

#include "ChatFixture.h"
#include "NamedCase.h"
#include "flightplans/TaskFile.h"
#include "supervision/EventKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
namespace Event = AutomaticTextEvent;

namespace {

// Scenario for the simulated server: Tom gets number 101 and Anna 102. Later commands such as
// .kick 101 and .ban 102 depend on these numbers, so change them together.
const QString kTwoPilots = u"load 1 connect Tom 101\nload 1 connect Anna 102\n"_s;

class ChatAutomationTest : public ChatFixture
{
protected:
    ChatAutomationTest()
    {
        // Bad words are set up for the whole suite, but the action is left to the individual
        // tests, so a test about abuse has to choose its own.
        fConfig.Configuration.BadWords.UseIt = true;
        fConfig.Configuration.BadWords.BadWords = {u"fuck"_s};
        fConfig.Configuration.BadWords.Warning = u"%USER%, this is your only warning!"_s;
    }

    // A task runs with Tom (101) and Anna (102) connected, known to the pilot list.
    void StartWithTwoPilots()
    {
        StartTask(kTwoPilots);
        // The virtual clock has to move on before the scenario's connections show up in the server
        // output. Connect then tells the pilot list, which the scenario alone does not do.
        Wait(3000);
        Connect(u"Tom"_s, u"101"_s);
        Connect(u"Anna"_s, u"102"_s);
        // Reading the output here throws away the connection messages. Without it, the exact
        // comparisons in the tests would also see lines from the setup.
        NewOutput();
    }
};

// --- sending ---

TEST_F(ChatAutomationTest, AnOperatorsCommandGoesOutUnchangedAndNeverWrapped)
{
    StartWithTwoPilots();
    // Three characters is shorter than any word of the command, so wrapping would certainly tear
    // it apart if it were applied to commands.
    fConfig.Configuration.WordWrap = 3;
    fChat->SendTextToServer(u".kick 101"_s, true);
    Wait(kReactionMs);
    EXPECT_EQ(NewOutput(), (QStringList{u"Tom was kicked."_s, u"Tom disconnected."_s}));
    // The second argument of SendTextToServer marks the text as the operator's. Such a text goes
    // into the history as it was typed, commands included.
    EXPECT_EQ(fChat->History().Texts(), QStringList{u".kick 101"_s});
}

TEST_F(ChatAutomationTest, AnOperatorsLongTextIsWrappedAndItsLinesLeaveATenthOfASecondApart)
{
    StartTask();
    // At 20 characters "Hello pilots, welcome" is one too long with its 21, so the first line ends
    // after "pilots,". "welcome to the race." has exactly 20 and still fits on one line, which
    // leaves "Have fun" for the third.
    fConfig.Configuration.WordWrap = 20;
    fChat->SendTextToServer(u"Hello pilots, welcome to the race. Have fun"_s, true);
    // The text makes three lines. The first leaves within the call itself, so two are still
    // waiting before the clock has moved.
    EXPECT_EQ(fChat->InputBox().Waiting(), 2) << "the rest waits without holding up the program";
    Wait(kReactionMs);
    EXPECT_EQ(NewChat(), QStringList{u"Hello pilots,"_s});
    // The two waits of 99 and 1 ms pin the spacing to exactly 100 ms. The reaction time has
    // already been waited once and shifts all the lines alike, so it need not be added again.
    Wait(99);
    EXPECT_EQ(NewChat(), QStringList());
    Wait(1);
    EXPECT_EQ(NewChat(), QStringList{u"welcome to the race."_s});
    Wait(100);
    EXPECT_EQ(NewChat(), QStringList{u"Have fun"_s});
    Wait(1000);
    EXPECT_EQ(NewChat(), QStringList());
}

TEST_F(ChatAutomationTest, ATextGivenWhileLinesWaitFollowsThemInOrder)
{
    StartTask();
    // With five characters no two of these words fit together, since "one two" already needs
    // seven, while "three" just fits. The first text therefore gives three lines, and "four" has
    // to queue behind the two that wait.
    fConfig.Configuration.WordWrap = 5;
    fChat->SendTextToServer(u"one two three"_s, false);
    fChat->SendTextToServer(u"four"_s, false);
    Wait(1000);
    EXPECT_EQ(NewChat(), (QStringList{u"one"_s, u"two"_s, u"three"_s, u"four"_s}));
    // Both texts were sent with false as the second argument, so they reach the server but leave
    // no trace in the operator's history.
    EXPECT_TRUE(fChat->History().Texts().isEmpty());
}

TEST_F(ChatAutomationTest, WithoutAnInputBoxAnOperatorsTextIsLostButKeptInTheHistory)
{
    StartTask();
    // Clearing the fake window takes the input box away, and RefreshInventory below brings it
    // back. The silence after that shows the text was dropped when it was given and not merely
    // delayed.
    fWindow->Clear();
    fChat->SendTextToServer(u"anybody there?"_s, true);
    fChat->SendTextToServer(u".start"_s, true);
    RefreshInventory();
    Wait(1000);
    EXPECT_EQ(NewOutput(), QStringList());
    EXPECT_EQ(fChat->History().Texts(), (QStringList{u"anybody there?"_s, u".start"_s}));
}

TEST_F(ChatAutomationTest, TextsGivenOneAfterTheOtherLeaveATenthOfASecondApart)
{
    StartWithTwoPilots();
    fChat->SendTextToServer(u"Hello"_s, false);
    // A command from the pilot list goes through the same waiting line as chat. It takes its turn
    // between the two texts, so the kick shows up one spacing after Hello and one before Bye.
    fChat->SendUserListText(u".kick 101"_s);
    fChat->SendTextToServer(u"Bye"_s, false);
    EXPECT_EQ(fChat->InputBox().Waiting(), 2);
    Wait(kReactionMs);
    EXPECT_EQ(NewOutput(), QStringList{u"Server: Hello"_s});
    Wait(TServerInputBox::kLineSpacingMs);
    EXPECT_EQ(NewOutput(), (QStringList{u"Tom was kicked."_s, u"Tom disconnected."_s}));
    Wait(TServerInputBox::kLineSpacingMs);
    EXPECT_EQ(NewOutput(), QStringList{u"Server: Bye"_s});
    EXPECT_EQ(fChat->InputBox().Waiting(), 0);
}

TEST_F(ChatAutomationTest, LinesLeftWhenTheInputBoxVanishesLeaveOnceEachWhenItIsBack)
{
    StartTask();
    fConfig.Configuration.WordWrap = 5;
    fChat->SendTextToServer(u"one two three"_s, false);
    // "one" has already left when the box disappears, and the other two lines are caught in the
    // queue. Unlike a text given while there is no box, lines already waiting survive its absence.
    fWindow->Clear();
    Wait(1000);
    EXPECT_EQ(fChat->InputBox().Waiting(), 2);
    RefreshInventory();
    Wait(1000);
    // This is the first read of the chat in the test, so it also holds "one" from before the gap.
    // The empty read a second later shows that no line is repeated.
    EXPECT_EQ(NewChat(), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
    Wait(1000);
    EXPECT_EQ(NewChat(), QStringList());
}

// --- automatic texts and their queue ---

TEST_F(ChatAutomationTest, ATextOfThreeLinesIsQueuedAsThreeLinesSentHalfASecondApart)
{
    StartTask();
    // The doubled line break makes an empty line in the middle. It is left out of the queue, so it
    // costs neither a chat line nor a pacing step.
    AutomaticText(Event::TaskStarts, u"Good luck!\r\n\r\nFly safe.\r\nHave fun."_s);
    fChat->AddEvent(Event::TaskStarts, QString());
    EXPECT_EQ(fChat->QueuedLines(), (QStringList{u"Good luck!"_s, u"Fly safe."_s, u"Have fun."_s}));
    // The first line leaves 500 ms after the event and shows after the reaction time, so this wait
    // ends one millisecond early. Each pass of the loop then takes 1 + 499 ms, which keeps it
    // exactly in step with the queue.
    Wait(499 + kReactionMs);
    EXPECT_EQ(NewChat(), QStringList());
    for (const QString& line : {u"Good luck!"_s, u"Fly safe."_s, u"Have fun."_s}) {
        Wait(1);
        EXPECT_EQ(NewChat(), QStringList{line});
        Wait(499);
        EXPECT_EQ(NewChat(), QStringList());
    }
    // The timer switches itself off once the queue is empty, and a later event has to start it
    // again.
    EXPECT_FALSE(fChat->EventTimer().Enabled());
}

TEST_F(ChatAutomationTest, AnEmptyTextOrAnEventWithoutTextQueuesNothing)
{
    StartTask();
    // With no user name given, this text shrinks to blanks, and a line of blanks counts as empty.
    // It is the blank result that matters here, not a blank template.
    AutomaticText(Event::UserLanded, u"  %USER%  "_s);
    // UserCrashed gets no text in this test, and the bare numbers include a negative and a large
    // one. AddEvent has to ignore them all, so its callers need no range check of their own.
    for (const int event : {Event::UserLanded, Event::UserCrashed, 31, -1, 500}) {
        fChat->AddEvent(event, QString());
    }
    EXPECT_TRUE(fChat->QueuedLines().isEmpty());
    Wait(2000);
    EXPECT_EQ(NewChat(), QStringList());
}

TEST_F(ChatAutomationTest, WithoutAnInputBoxQueuedLinesWaitAndLeaveOnceEachWhenItIsBack)
{
    StartTask();
    // Automatic lines behave differently from an operator's text here: they stay in the event
    // queue while the box is gone. Five seconds are ten pacing steps, so the queue had ample
    // chance to lose them.
    fWindow->Clear();
    AutomaticText(Event::UserConnects, u"Hi %USER%"_s);
    fChat->AddEvent(Event::UserConnects, u"Tom"_s);
    fChat->AddEvent(Event::UserConnects, u"Anna"_s);
    Wait(5000);
    EXPECT_EQ(fChat->QueuedLines(), (QStringList{u"Hi Tom"_s, u"Hi Anna"_s}));
    RefreshInventory();
    Wait(5000);
    EXPECT_EQ(NewChat(), (QStringList{u"Hi Tom"_s, u"Hi Anna"_s}));
    EXPECT_TRUE(fChat->QueuedLines().isEmpty());
}

TEST_F(ChatAutomationTest, TheQueueOutlivesTheTaskThatFilledIt)
{
    StartTask();
    AutomaticText(Event::UserLanded, u"Well done %USER%"_s);
    fChat->AddEvent(Event::UserLanded, u"Tom"_s);
    // Neither stopping the cool-downs nor stopping the periodical text may touch the queue. The
    // line queued before still leaves at its normal time, 500 ms after its event.
    fChat->StopTaskInfoCoolDown();
    fChat->StopServerInfoCoolDown();
    fChat->StopPeriodicalText();
    Wait(500 + kReactionMs);
    EXPECT_EQ(NewChat(), QStringList{u"Well done Tom"_s});
}

struct VariableCase
{
    const char* Name;
    int Event;
    QString Text;
    // What the event hands over along with its number, here one or more pilot names. It is the
    // value that replaces %USER%, and it may be empty.
    QString SomeText;
    QString Expected;
};

class ChatVariablesTest : public ChatFixture, public ::testing::WithParamInterface<VariableCase>
{
};

TEST_P(ChatVariablesTest, AreReplacedInTheQueuedText)
{
    fHooks.TaskDatabase = [] { return TTaskDatabaseFacts{true, u"AL-1"_s, u"98.5"_s, u"97.0"_s}; };
    fHooks.CloseCountdownMs = [] { return 150000U; };
    // 65 minutes, 30 seconds and 999 ms, or 3930999 ms in all. The expected 65:30 shows that the
    // odd milliseconds are cut off here and that the hour is not split from the minutes.
    fHooks.MillisecondsToForcedStop = [] { return qint64{(65 * 60 + 30) * 1000 + 999}; };
    StartTask();
    fConfig.Configuration.CTDB.UseCTDB = true;
    // This text contains a variable itself. The case that inserts it through %RULES% expects
    // %USER% to remain as written although the event names Tom, so an inserted text is not
    // searched for variables again.
    AutomaticText(Event::UserAskForRules, u"No cloud flying, %USER%!"_s);
    const VariableCase& c = GetParam();
    // The two closing warnings take their texts from their own settings instead of the automatic
    // texts, so the case's text has to be put where AddEvent will look for it.
    if (c.Event == Event::CloseWarningAfterAllLanded) {
        fConfig.Configuration.CloseServerAfterAllLanding.Warning = c.Text;
    } else if (c.Event == Event::ForcedCloseWarning) {
        fConfig.Configuration.ForceClosingWarning.WarningText = c.Text;
    } else {
        AutomaticText(c.Event, c.Text);
    }
    fChat->AddEvent(c.Event, c.SomeText);
    // Variables are replaced when the event is added and not when the line is sent, so the queue
    // can be checked without moving the clock.
    EXPECT_EQ(fChat->QueuedLines(), QStringList{c.Expected});
}

// The lower-case %user% and %ctdb_bestresult% show that the spelling of a variable may vary in
// case. A pilot called %RULES% must come out as that name, or a pilot could pull other texts into
// the chat. Outside the two closing warnings, %REMAININGTIME% stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatVariablesTest,
    ::testing::Values(
        VariableCase{"UserListOfTheEvent", Event::UserConnects, u"Hi %user%"_s, u"Tom, Anna"_s,
                     u"Hi Tom, Anna"_s},
        VariableCase{"TaskDatabaseValues",
                     Event::TaskIsCondorClubTask,
                     u"%CTDB_SHORTNAME%: %ctdb_bestresult% / %CTDB_BESTONLINERESULT%"_s,
                     {},
                     u"AL-1: 98.5 / 97.0"_s},
        VariableCase{"RulesTextUnchanged", Event::UserJoinedGame, u"%RULES%"_s, u"Tom"_s,
                     u"No cloud flying, %USER%!"_s},
        VariableCase{"ANameThatLooksLikeAVariable", Event::UserConnects, u"Hi %USER%"_s, u"%RULES%"_s,
                     u"Hi %RULES%"_s},
        VariableCase{"RemainingTimeWithSeconds",
                     Event::CloseWarningAfterAllLanded,
                     u"Closing in %REMAININGTIME% minutes"_s,
                     {},
                     u"Closing in 2:30 minutes"_s},
        VariableCase{"RemainingTimeToTheForcedStopCountsHoursAsMinutes",
                     Event::ForcedCloseWarning,
                     u"Closing in %REMAININGTIME% minutes"_s,
                     {},
                     u"Closing in 65:30 minutes"_s},
        VariableCase{"RemainingTimeOnlyInTheWarnings",
                     Event::UserLanded,
                     u"%REMAININGTIME%"_s,
                     {},
                     u"%REMAININGTIME%"_s},
        VariableCase{"TaskNameOfTheSamplePlan", Event::TaskStarts, u"[%TASKNAME%]"_s, {}, u"[Sample1]"_s}),
    CaseName<VariableCase>);

TEST_F(ChatAutomationTest, TheTaskDatabaseValuesAreEmptyWhenItIsNotUsedOrDoesNotKnowTheTask)
{
    // The hook holds a reference to this flag, so changing it between the two events changes the
    // answer. The database is first switched off in the settings, then switched on without knowing
    // the task.
    bool known = true;
    fHooks.TaskDatabase = [&known] { return TTaskDatabaseFacts{known, u"AL-1"_s, u"98.5"_s, u"97.0"_s}; };
    StartTask();
    // The brackets keep the line from becoming empty. Without them both results would be dropped
    // before reaching the queue, and there would be nothing to compare.
    AutomaticText(Event::TaskIsCondorClubTask,
                  u"[%CTDB_SHORTNAME%%CTDB_BESTRESULT%%CTDB_BESTONLINERESULT%]"_s);
    fConfig.Configuration.CTDB.UseCTDB = false;
    fChat->AddEvent(Event::TaskIsCondorClubTask, QString());
    fConfig.Configuration.CTDB.UseCTDB = true;
    known = false;
    fChat->AddEvent(Event::TaskIsCondorClubTask, QString());
    EXPECT_EQ(fChat->QueuedLines(), (QStringList{u"[]"_s, u"[]"_s}));
}

struct RemainingCase
{
    const char* Name;
    std::uint32_t CountdownMs;
    QString Expected;
};

class CloseWarningTest : public ChatFixture, public ::testing::WithParamInterface<RemainingCase>
{
};

TEST_P(CloseWarningTest, SaysTheWholeMinutesAndSecondsOnlyWhenThereAreAny)
{
    const std::uint32_t countdown = GetParam().CountdownMs;
    // The countdown is copied into the lambda, so the hook does not depend on a local that ends
    // with the test body.
    fHooks.CloseCountdownMs = [countdown] { return countdown; };
    StartTask();
    fConfig.Configuration.CloseServerAfterAllLanding.Warning = u"%REMAININGTIME%"_s;
    fChat->AddEvent(Event::CloseWarningAfterAllLanded, QString());
    EXPECT_EQ(fChat->QueuedLines(), QStringList{GetParam().Expected});
}

// 150000 ms is 2 minutes and 30 seconds. At 120000 the seconds part disappears altogether, and
// 9000 gives 0:09 with the seconds padded to two digits. 119999, one millisecond short of two
// minutes, is expected as 2 and not as 1:59.
INSTANTIATE_TEST_SUITE_P(Cases, CloseWarningTest,
                         ::testing::Values(RemainingCase{"TwoAndAHalfMinutes", 150000, u"2:30"_s},
                                           RemainingCase{"TwoMinutes", 120000, u"2"_s},
                                           RemainingCase{"NineSeconds", 9000, u"0:09"_s},
                                           RemainingCase{"AlmostTwoMinutes", 119999, u"2"_s}),
                         CaseName<RemainingCase>);

TEST_F(ChatAutomationTest, TheDefaultCloseCountdownIsTheConfiguredMinutes)
{
    StartTask();
    // No countdown hook is installed here, so the time has to come from this setting: seven
    // minutes become a plain 7 without a seconds part.
    fConfig.Configuration.CloseServerAfterAllLanding.AfterMinutes = 7;
    fConfig.Configuration.CloseServerAfterAllLanding.Warning =
        u"Server will close in %REMAININGTIME% minutes!"_s;
    fChat->AddEvent(Event::CloseWarningAfterAllLanded, QString());
    EXPECT_EQ(fChat->QueuedLines(), QStringList{u"Server will close in 7 minutes!"_s});
}

struct TaskNameCase
{
    const char* Name;
    QString File;
    QString Expected;
};

class TaskNameTest : public ChatFixture, public ::testing::WithParamInterface<TaskNameCase>
{
};

TEST_P(TaskNameTest, IsTheFileNameBeforeItsLowerCaseExtension)
{
    StartTask({}, GetParam().File);
    // The angle brackets keep the line in the queue even when the name comes out empty, as it does
    // for ALPS.FPL, where <> is expected.
    AutomaticText(Event::TaskStarts, u"<%TASKNAME%>"_s);
    fChat->AddEvent(Event::TaskStarts, QString());
    EXPECT_EQ(fChat->QueuedLines(), QStringList{u"<"_s + GetParam().Expected + u'>'});
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskNameTest,
                         ::testing::Values(TaskNameCase{"LowerCaseExtension", u"Alps.fpl"_s, u"Alps"_s},
                                           TaskNameCase{"UpperCaseExtension", u"ALPS.FPL"_s, u""_s}),
                         CaseName<TaskNameCase>);

TEST_F(ChatAutomationTest, TheTaskDescriptionNamesLandscapeTaskDistanceAndRaceStart)
{
    StartTask();
    const QString info = fChat->GetCurrentFlightParameters();
    const QStringList lines = info.split(u"\r\n"_s);
    // An assertion that ends the test, because the lines are accessed by index right after it and
    // a shorter text would be read past its end.
    ASSERT_GE(lines.size(), 4) << info.toStdString();
    EXPECT_EQ(lines[0], u"Welcome to the wonderful "_s + fTasks->GetLandscape(0) + u'.');
    EXPECT_EQ(lines[1], u"Todays task is called "_s + fTasks->GetTaskDisplayName(0) + u'.');
    // The rest of this line depends on the sample plan, so only its fixed beginning is compared.
    // The start and finish sentences are searched in the whole text for the same reason.
    EXPECT_TRUE(lines[2].startsWith(u"According to the flightplan you have to fly "_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"The start at "_s)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"You will finish at "_s)) << info.toStdString();
}

TEST_F(ChatAutomationTest, WithoutARunningFlightPlanTheTaskDescriptionSaysSo)
{
    // The unit and the chat are created but no task is started, so there is no current flight plan
    // to describe. The call must then answer with its error text.
    InstallServer(0);
    CreateUnit();
    CreateChat();
    EXPECT_EQ(fChat->GetCurrentFlightParameters(), u"Taskinfo error. Could not find the right flighplan."_s);
}

// --- chat commands ---

struct CommandCase
{
    const char* Name;
    QString Word;
    // The event whose automatic text answers the command. The test puts its own answer there, so
    // it can tell an answer from the blocked notice.
    int Served;
    QString Blocked;
};

class ChatCommandTest : public ChatFixture, public ::testing::WithParamInterface<CommandCase>
{
protected:
    void Ask(const QString& line) { fChat->InfoTextHandling(line, GetParam().Word); }
    // Returns what is queued and then lets it all go out, so the next call sees only new lines.
    // This moves the virtual clock by 1000 ms for one line and by 500 ms for none, which counts
    // towards the cool-downs.
    QStringList Queued()
    {
        const QStringList lines = fChat->QueuedLines();
        Wait(static_cast<std::uint32_t>(lines.size()) * 500 + 500);
        return lines;
    }
};

TEST_P(ChatCommandTest, IsAnsweredOnceAMinuteWithOneBlockedNoticeInBetween)
{
    StartTask();
    AutomaticText(GetParam().Served, u"Answer for %USER%"_s);
    // The word is in lower case and has more text after it, so the request is recognised
    // regardless of case and without having to be the whole message.
    const QString ask = u"Tom: "_s + GetParam().Word.toLower() + u" please"_s;

    // Timeline: the answer comes at 0 s and the notice at 1 s, which starts the 90 seconds. The
    // request at 62 s is ignored. The next one comes at 92.5 s, after the block ended at 91 s, and
    // is answered. The last one, a second later, falls into a new minute and gets the notice
    // again.
    Ask(ask);
    EXPECT_EQ(Queued(), QStringList{u"Answer for Tom"_s});
    Ask(ask);
    EXPECT_EQ(Queued(), QStringList{GetParam().Blocked});
    Wait(60000);
    Ask(ask);
    EXPECT_EQ(Queued(), QStringList()) << "ignored for 90 seconds after the notice";
    Wait(30000);
    Ask(ask);
    EXPECT_EQ(Queued(), QStringList{u"Answer for Tom"_s}) << "the cool-down ran out";
    Ask(ask);
    EXPECT_EQ(Queued(), QStringList{GetParam().Blocked}) << "a minute from the answer again";
}

TEST_P(ChatCommandTest, TheServersOwnEchoAndOtherWordsAskNothing)
{
    StartTask();
    AutomaticText(GetParam().Served, u"Answer"_s);
    // Four ways not to ask: the server is speaking, the word is not the first one said, the blank
    // after the colon is missing, or there is no speaker at all.
    for (const QString& line : {u"Server: "_s + GetParam().Word, u"Tom: what is "_s + GetParam().Word,
                                u"Tom:"_s + GetParam().Word, GetParam().Word}) {
        Ask(line);
    }
    EXPECT_TRUE(fChat->QueuedLines().isEmpty());
    // A line that asks nothing must not start the cool-down either, or ordinary chat could block
    // the next real request.
    EXPECT_FALSE(fChat->TaskInfo().CoolDown().Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ChatCommandTest,
    ::testing::Values(
        CommandCase{"TaskInfo", u"TASKINFO"_s, Event::UserAskForTaskInfo,
                    u"TASKINFO is blocked for a minute to minimze flooding. Try it again in one minute."_s},
        CommandCase{"ServerInfo", u"SERVERINFO"_s, Event::UserAskForServerInfo,
                    u"SERVERINFO is blocked for a minute to minimze flooding. Try it again in one minute."_s},
        CommandCase{"Rules", u"RULES"_s, Event::UserAskForRules,
                    u"RULES is blocked for a minute to minimze flooding. Try it again in one minute."_s}),
    CaseName<CommandCase>);

TEST_F(ChatAutomationTest, OnlyTheServerAsSpeakerMakesALineTheServersOwn)
{
    StartTask();
    AutomaticText(Event::UserAskForRules, u"Rules"_s);
    // The speaker is compared without its surrounding blanks and regardless of case. The next line
    // names the server after the first colon, where it is just part of what Tom says, so he gets
    // his answer.
    fChat->InfoTextHandling(u" SERVER : RULES"_s, u"RULES"_s);
    EXPECT_TRUE(fChat->QueuedLines().isEmpty());
    fChat->InfoTextHandling(u"Tom: RULES of the Server: please"_s, u"RULES"_s);
    EXPECT_EQ(fChat->QueuedLines(), QStringList{u"Rules"_s});
}

TEST_F(ChatAutomationTest, AStoppedCoolDownServesTheNextRequestAtOnce)
{
    StartTask();
    AutomaticText(Event::UserAskForTaskInfo, u"Info"_s);
    fChat->InfoTextHandling(u"Tom: TASKINFO"_s, u"TASKINFO"_s);
    // The second request brings the notice, and with it the longer block. Stopping the cool-down
    // has to undo both, so Anna is served at once and the interval is back at its normal length.
    fChat->InfoTextHandling(u"Tom: TASKINFO"_s, u"TASKINFO"_s);
    fChat->StopTaskInfoCoolDown();
    fChat->InfoTextHandling(u"Anna: TASKINFO"_s, u"TASKINFO"_s);
    // The clock has not moved, so the earlier lines are still queued in front. Only the last entry
    // belongs to Anna's request.
    EXPECT_EQ(fChat->QueuedLines().last(), u"Info"_s);
    EXPECT_EQ(fChat->TaskInfo().CoolDown().Interval(), TChatCommand::kNormalIntervalMs);
}

TEST_F(ChatAutomationTest, TaskInfoAnswersWithTheDescriptionOfTheRunningTask)
{
    StartTask();
    AutomaticText(Event::UserAskForTaskInfo, u"%TASKINFO%"_s);
    fChat->InfoTextHandling(u"Tom: TASKINFO"_s, u"TASKINFO"_s);
    // The description takes several lines at half a second each. Ten seconds leave room for
    // twenty, though the check needs just the first.
    Wait(10000);
    const QStringList said = NewChat();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.first(), u"Welcome to the wonderful "_s + fTasks->GetLandscape(0) + u'.');
}

// --- bad words ---

struct BadWordCase
{
    const char* Name;
    BadWordAction Action;
    QStringList AfterFirst;  // the server's output after the first offence
    QStringList AfterSecond; // and after the second
};

class BadWordTest : public ChatFixture, public ::testing::WithParamInterface<BadWordCase>
{
};

// A warning is ordinary chat and is shown with its speaker in front. A kick or ban shows as two
// lines of the server's own, without a speaker.
const QStringList kWarned = {u"Server: Tom, this is your only warning!"_s};
const QStringList kKicked = {u"Tom was kicked."_s, u"Tom disconnected."_s};
const QStringList kBanned = {u"Tom was banned."_s, u"Tom disconnected."_s};

TEST_P(BadWordTest, WarnsKicksOrBansAsConfigured)
{
    StartTask(kTwoPilots);
    Wait(3000);
    Connect(u"Tom"_s, u"101"_s);
    NewOutput();
    // Zero switches wrapping off, so the warning arrives as the single line the cases compare
    // with.
    fConfig.Configuration.WordWrap = 0;
    fConfig.Configuration.BadWords.UseIt = true;
    fConfig.Configuration.BadWords.BadWords = {u"darn"_s, u"heck"_s};
    fConfig.Configuration.BadWords.Warning = u"%USER%, this is your only warning!"_s;
    fConfig.Configuration.BadWords.Action = static_cast<std::uint8_t>(GetParam().Action);

    // HECK matches the second entry, so the whole list is searched and case does not matter.
    fChat->CheckForAbuse(u"Tom: what the HECK"_s);
    Wait(1000);
    const QStringList afterFirst = NewOutput();
    EXPECT_EQ(afterFirst, GetParam().AfterFirst);
    if (afterFirst.contains(u"Tom disconnected."_s)) {
        // The pilot list has to be told that Tom has gone. His second line then comes from a pilot
        // who is no longer known, and the two cases that act at once expect no output for it.
        fUsers.Disconnected(u"Tom"_s);
    }
    // This is a different bad word from the first. It still counts as the second offence, so the
    // warning is remembered for the pilot and not for the word.
    fChat->CheckForAbuse(u"Tom: darn it"_s);
    Wait(1000);
    EXPECT_EQ(NewOutput(), GetParam().AfterSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, BadWordTest,
    ::testing::Values(BadWordCase{"KickAtOnce", BadWordAction::Kick, kKicked, {}},
                      BadWordCase{"BanAtOnce", BadWordAction::Ban, kBanned, {}},
                      BadWordCase{"KickAfterAWarning", BadWordAction::KickAfterWarning, kWarned, kKicked},
                      BadWordCase{"BanAfterAWarning", BadWordAction::BanAfterWarning, kWarned, kBanned}),
    CaseName<BadWordCase>);

TEST_F(ChatAutomationTest, TheStatusMemoSaysWhoWasKickedOrBannedForBadLanguage)
{
    StartWithTwoPilots();
    fConfig.Configuration.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::Kick);
    fChat->CheckForAbuse(u"Tom: fuck"_s);
    // The action is read anew at each check, so changing it between two lines is enough: Tom is
    // kicked and Anna is banned.
    fConfig.Configuration.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::Ban);
    fChat->CheckForAbuse(u"Anna: FUCK"_s);
    // The memo entry is written during the check itself, so it is there without any waiting,
    // whether or not the server has reacted yet.
    EXPECT_TRUE(MemoHas(u"Kick user \"Tom\" because of bad language."_s));
    EXPECT_TRUE(MemoHas(u"Ban user \"Anna\" because of bad language."_s));
}

TEST_F(ChatAutomationTest, BadWordsSwitchedOffTheServersOwnLinesAndUnknownActionsDoNothing)
{
    StartWithTwoPilots();
    fConfig.Configuration.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::Kick);
    fChat->CheckForAbuse(u"Server: fuck"_s);
    fChat->CheckForAbuse(u" server : fuck"_s);
    // An empty string is contained in every text. If an empty entry in the list were not skipped,
    // this harmless greeting would get Tom kicked.
    fConfig.Configuration.BadWords.BadWords << QString();
    fChat->CheckForAbuse(u"Tom: hello"_s);
    // A number with no action behind it, as a damaged settings file might hold. The word is found,
    // yet nothing may happen.
    fConfig.Configuration.BadWords.Action = 7;
    fChat->CheckForAbuse(u"Tom: fuck"_s);
    fConfig.Configuration.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::Kick);
    fConfig.Configuration.BadWords.UseIt = false;
    fChat->CheckForAbuse(u"Tom: fuck"_s);
    Wait(2000);
    EXPECT_EQ(NewOutput(), QStringList());
    EXPECT_TRUE(fChat->QueuedLines().isEmpty());
}

TEST_F(ChatAutomationTest, SayingServerInTheTextDoesNotHideABadWord)
{
    StartWithTwoPilots();
    fConfig.Configuration.BadWords.Action = static_cast<std::uint8_t>(BadWordAction::Kick);
    // The speaker ends at the first colon, so this is Tom's line. Without that rule any pilot
    // could avoid the check by writing the server's name into the message.
    fChat->CheckForAbuse(u"Tom: Server: fuck"_s);
    Wait(1000);
    EXPECT_EQ(NewOutput(), kKicked);
}

// --- vote kick ---

TEST_F(ChatAutomationTest, AVoteKickOnlyRunsWhileSwitchedOnAndItsTextsReachThePilots)
{
    StartWithTwoPilots();
    fConfig.Configuration.UseVoteKick = false;
    fChat->VoteForKickHandling(u"Tom: startvotekick Anna"_s);
    Wait(1000);
    EXPECT_EQ(NewChat(), QStringList());
    fConfig.Configuration.UseVoteKick = true;
    fChat->VoteForKickHandling(u"Tom: startvotekick Anna"_s);
    Wait(1000);
    // Tom is connected but has not joined the game, so a refusal is the right answer. It also
    // proves that the vote texts reach the chat, which the silence while switched off could not.
    EXPECT_EQ(NewChat(),
              QStringList{
                  u"[VoteKick] You have to join the game before you can start a VoteKick! Vote aborted!"_s});
}

// --- join time ---

struct JoinCase
{
    const char* Name;
    int Limit;
    QStringList Output;
};

class JoinTimeTest : public ChatFixture, public ::testing::WithParamInterface<JoinCase>
{
};

TEST_P(JoinTimeTest, AfterTheTaskStartAnHourOrMoreIsSetOnTheServer)
{
    StartTask();
    fConfig.Configuration.DedicatedServers[0].JoinTimeLimit = GetParam().Limit;
    fChat->ChangeLargerJoinTime();
    Wait(kReactionMs);
    EXPECT_EQ(NewOutput(), GetParam().Output);
}

// The border lies between 59 and 60 minutes: below an hour nothing is sent. 999999 stands for no
// limit and turns the limit off instead of being sent as a number.
INSTANTIATE_TEST_SUITE_P(
    Limits, JoinTimeTest,
    ::testing::Values(JoinCase{"FortyFiveMinutesAreLeftToTheServer", 45, {}},
                      JoinCase{"FiftyNineMinutes", 59, {}},
                      JoinCase{"AnHour", 60, {u"Join time limit changed to 60 minutes."_s}},
                      JoinCase{"NinetyMinutes", 90, {u"Join time limit changed to 90 minutes."_s}},
                      JoinCase{"NoLimit", 999999, {u"Join time limit turned off."_s}}),
    CaseName<JoinCase>);

TEST_F(ChatAutomationTest, TheFirstPilotRestartsTheJoinTimeWhenSoConfigured)
{
    StartTask(u"load 1 connect Tom 101\n"_s);
    fConfig.Configuration.DedicatedServers[0].JoinTimeLimit = 999999;
    Connect(u"Tom"_s, u"101"_s);
    Wait(kReactionMs);
    EXPECT_EQ(NewOutput(), QStringList());
    // After this Tom counts as the first pilot again, so the same connection can be tried a second
    // time with the setting switched on.
    fUsers.ServerStopped();
    fConfig.Configuration.DedicatedServers[0].ResetStopJoinWithFirstUser = true;
    Connect(u"Tom"_s, u"101"_s);
    // Anna is the second pilot and must not trigger another reset, which is why one output line
    // and one memo entry are expected.
    Connect(u"Anna"_s, u"102"_s);
    Wait(kReactionMs);
    // On this path the number goes to the server as it is, whereas ChangeLargerJoinTime turns the
    // limit off for the same 999999.
    EXPECT_EQ(NewOutput(), QStringList{u"Join time limit changed to 999999 minutes."_s});
    EXPECT_EQ(fMemo.count(u"First users connected to server. StopJoin time will be reseted."_s), 1);
}

// --- the periodical text ---

TEST_F(ChatAutomationTest, ThePeriodicalTextIsSaidEveryIntervalWhileSwitchedOn)
{
    StartTask();
    // A reference to the live configuration, so the later changes take effect without setting up
    // the chat again.
    auto& periodical = fConfig.Configuration.PeriodicalText;
    periodical.PeriodicalText = u"Visit %TASKNAME% again"_s;
    periodical.EveryMinute = 2;
    fChat->SwitchPeriodicalText();
    EXPECT_FALSE(fChat->PeriodicalTextRunning()) << "switched off in the settings";
    periodical.UsePeriodicalText = true;
    fChat->SwitchPeriodicalText();
    EXPECT_TRUE(fChat->PeriodicalTextRunning());
    // One second short of the two-minute interval, so nothing may be heard yet.
    Wait(119000);
    EXPECT_EQ(NewChat(), QStringList());
    // The interval ends at 120000 ms. The text then passes through the event queue, which adds 500
    // ms, and needs the reaction time to show. The three parts add up to exactly that moment.
    Wait(500 + kReactionMs + 1000);
    EXPECT_EQ(NewChat(), QStringList{u"Visit Sample1 again"_s});
    // Exactly one more interval brings exactly one more text, so the delay in the queue does not
    // stretch the period.
    Wait(120000);
    EXPECT_EQ(NewChat(), QStringList{u"Visit Sample1 again"_s});
    fChat->StopPeriodicalText();
    Wait(240000);
    EXPECT_EQ(NewChat(), QStringList());
}

struct PeriodicalCase
{
    const char* Name;
    int Status;
    bool StopWhenRaceStarts;
    QString Text;
    bool Said;
};

class PeriodicalTextTest : public ChatFixture, public ::testing::WithParamInterface<PeriodicalCase>
{
};

TEST_P(PeriodicalTextTest, IsSaidOnlyWhileTheServerRunsAndTheRaceRulesAllow)
{
    const int status = GetParam().Status;
    // The status is set before the task starts and stays the same throughout. As the cases use
    // them, 0 means not running, 2 a task online and 4 a race running.
    fHooks.Status = [status] { return status; };
    StartTask();
    auto& periodical = fConfig.Configuration.PeriodicalText;
    periodical.UsePeriodicalText = true;
    periodical.EveryMinute = 1;
    periodical.StopWhenRaceStarts = GetParam().StopWhenRaceStarts;
    periodical.PeriodicalText = GetParam().Text;
    fChat->SwitchPeriodicalText();
    // One minute for the interval and one second for the queue and the reaction. The next text is
    // almost a minute away, so one line is the most that can appear.
    Wait(61000);
    EXPECT_EQ(NewChat().size(), GetParam().Said ? 1 : 0);
    // Keeping silent does not stop the timer. The conditions are checked at each interval, so the
    // text can return when they change.
    EXPECT_TRUE(fChat->PeriodicalTextRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodicalTextTest,
    ::testing::Values(PeriodicalCase{"TaskOnline", 2, true, u"Hello"_s, true},
                      PeriodicalCase{"ServerNotRunning", 0, false, u"Hello"_s, false},
                      PeriodicalCase{"BlankText", 2, false, u"  "_s, false},
                      PeriodicalCase{"RaceRunningAndStopWanted", 4, true, u"Hello"_s, false},
                      PeriodicalCase{"RaceRunningAndGoOnWanted", 4, false, u"Hello"_s, true}),
    CaseName<PeriodicalCase>);

// --- nothing from outside becomes a command ---

struct InjectionCase
{
    const char* Name;
    int WordWrap;
    // The action that brings the outside text in, different for each case. These lambdas are not
    // members of the fixture, so whatever they use of it has to be public.
    std::function<void(ChatFixture&)> Say;
    QString Said; // the first chat line the server shows
};

class CommandInjectionTest : public ChatFixture, public ::testing::WithParamInterface<InjectionCase>
{
};

TEST_P(CommandInjectionTest, APilotsOrFlightPlansTextNeverBecomesACommand)
{
    // Tom really is connected as 101, so a .kick 101 that got through would work and show in the
    // output. Against an unknown number the test could pass without proving anything.
    StartTask(kTwoPilots);
    Wait(3000);
    Connect(u"Tom"_s, u"101"_s);
    Connect(u"Anna"_s, u"102"_s);
    NewOutput();
    fConfig.Configuration.WordWrap = GetParam().WordWrap;
    GetParam().Say(*this);
    Wait(20000);
    const QStringList output = NewOutput();
    EXPECT_FALSE(output.join(u'\n').contains(u"was kicked"_s)) << output.join(u'\n').toStdString();
    EXPECT_FALSE(output.join(u'\n').contains(u"Join time limit"_s)) << output.join(u'\n').toStdString();
    // With no output at all, the two checks above would pass for the wrong reason. The text has to
    // arrive, only as chat.
    ASSERT_FALSE(output.isEmpty());
    EXPECT_TRUE(output.contains(u"Server: "_s + GetParam().Said)) << output.join(u'\n').toStdString();
}

// A line that would begin with a dot gets an underscore in front, so the server takes it as chat.
// Two cases test the limits of what may be a command: pilot list text with blanks before the dot
// is said, and so is the part of an operator's chat that wrapping at 6 moves to a line start.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandInjectionTest,
    ::testing::Values(
        InjectionCase{"APilotsName", 100,
                      [](ChatFixture& f) {
                          f.AutomaticText(Event::UserConnects, u"%USER%"_s);
                          f.fChat->AddEvent(Event::UserConnects, u".kick 101"_s);
                      },
                      u"_.kick 101"_s},
        InjectionCase{"APilotsNameWrappedToALineStart", 8,
                      [](ChatFixture& f) {
                          // "Welcome" fills seven of the eight characters, so the name moves to a
                          // new line and its dot comes first. The underscore therefore has to be
                          // added after wrapping, not to the text as a whole.
                          f.AutomaticText(Event::UserConnects, u"Welcome %USER%"_s);
                          f.fChat->AddEvent(Event::UserConnects, u".kick 101"_s);
                      },
                      u"_.kick"_s},
        InjectionCase{"ANameWithALineBreak", 100,
                      [](ChatFixture& f) {
                          f.AutomaticText(Event::UserConnects, u"Hi %USER%"_s);
                          // The line break inside the name splits the greeting, and its second
                          // half would begin with the dot.
                          f.fChat->AddEvent(Event::UserConnects, u"Tom\r\n.kick 101"_s);
                      },
                      u"_.kick 101"_s},
        InjectionCase{"ANameWithControlCharacters", 100,
                      [](ChatFixture& f) {
                          f.AutomaticText(Event::UserConnects, u"%USER%"_s);
                          // Control characters in front of the dot must not hide it. They are gone
                          // from the expected line, and the dot is still recognised as the first
                          // character.
                          f.fChat->AddEvent(Event::UserConnects, u"\t\x01\n.kick 101\x7f"_s);
                      },
                      u"_.kick 101"_s},
        InjectionCase{"AChatLinesSpeakerInTheBadWordWarning", 100,
                      [](ChatFixture& f) {
                          auto& badWords = f.fConfig.Configuration.BadWords;
                          badWords.UseIt = true;
                          badWords.BadWords = {u"fuck"_s};
                          badWords.Action = static_cast<std::uint8_t>(BadWordAction::KickAfterWarning);
                          badWords.Warning = u"%USER%, watch your words"_s;
                          // The speaker's name comes back at the start of the warning, so the name
                          // itself is what would act as the command here.
                          f.fChat->CheckForAbuse(u".stopjoin 0: fuck"_s);
                      },
                      u"_.stopjoin 0, watch your words"_s},
        InjectionCase{"APilotListTextThatIsNoCommandOfIts", 100,
                      [](ChatFixture& f) { f.fChat->SendUserListText(u"  .kick 101"_s); }, u"_.kick 101"_s},
        InjectionCase{"AnOperatorsChatWrappedToACommandWord", 6,
                      [](ChatFixture& f) { f.fChat->SendTextToServer(u"Note: .kick 101"_s, true); },
                      u"_.kick"_s}),
    CaseName<InjectionCase>);

TEST_F(ChatAutomationTest, AFlightPlansTurnpointNameWrappedToALineStartIsSaidNotObeyed)
{
    InstallServer(0, {u"Scenario=scenario.txt"_s});
    QFile scenario(QDir(ServerDirectory(0)).filePath(u"scenario.txt"_s));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    // The scenario file has to be complete before the server starts, and so does the changed
    // flight plan below, which is saved to disk first and then given to the server.
    scenario.write(kTwoPilots.toUtf8());
    scenario.close();
    TTaskFile plan(SamplePlan(1));
    ASSERT_GE(plan.Turnpoints.size(), 3u);
    plan.Turnpoints[1].Name = u".kick 101"_s;
    ASSERT_TRUE(plan.Save());
    CreateUnit();
    CreateChat();
    ASSERT_EQ(Run(fLifecycle->StartDedicatedServer({}, -1, SamplePlan(1), false, false)), true);
    Wait(3000);
    Connect(u"Tom"_s, u"101"_s);
    NewOutput();
    // "The start at" has 12 characters, so at 13 the turnpoint's name cannot follow on the same
    // line and begins the next one. This is the position in which the server would obey it.
    fConfig.Configuration.WordWrap = 13;
    AutomaticText(Event::UserAskForTaskInfo, u"%TASKINFO%"_s);
    fChat->AddEvent(Event::UserAskForTaskInfo, u"Tom"_s);
    Wait(20000);
    const QStringList output = NewOutput();
    EXPECT_TRUE(output.contains(u"Server: The start at"_s)) << output.join(u'\n').toStdString();
    EXPECT_TRUE(output.contains(u"Server: _.kick 101"_s)) << output.join(u'\n').toStdString();
    EXPECT_FALSE(output.contains(u"Tom was kicked."_s));
}

TEST_F(ChatAutomationTest, APilotListCommandOrAnOperatorsCommandIsObeyed)
{
    StartWithTwoPilots();
    fUsers.KickUser(u"101"_s);
    // The blanks before the dot do not stop this from being a command, even without the operator
    // flag. The kick before it used the same input box, so the ban leaves one line spacing later.
    fChat->SendTextToServer(u"  .ban 102"_s, false);
    Wait(TServerInputBox::kLineSpacingMs + kReactionMs);
    EXPECT_EQ(NewOutput(), (QStringList{u"Tom was kicked."_s, u"Tom disconnected."_s, u"Anna was banned."_s,
                                        u"Anna disconnected."_s}));
}

// --- bad input ---

TEST_F(ChatAutomationTest, ASixtyFourKilobyteTextIsSentWholeLineByLineWithoutHoldingUpTheProgram)
{
    StartTask({}, {}, {u"OutputLines=10000"_s});
    fConfig.Configuration.WordWrap = 100;
    QString text;
    while (text.size() < 65536) {
        // Each word carries its position in the text and is therefore different from the others,
        // so a lost, repeated or swapped line cannot go unnoticed.
        text += u"word"_s + QString::number(text.size()) + u' ';
    }
    fChat->SendTextToServer(text, true);
    const qsizetype waiting = fChat->InputBox().Waiting();
    // 65536 characters at no more than 100 a line make over 650 lines. A count this high right
    // after the call shows that it returned without sending them all.
    EXPECT_GT(waiting, 600);
    Wait(static_cast<std::uint32_t>(waiting) * 100 + 100, 100);
    const QStringList said = NewChat();
    // The extra line is the one that left at once and was not counted among the waiting.
    EXPECT_EQ(said.size(), waiting + 1);
    // Wrapping replaces one blank by a line change, so joining the lines with blanks must give the
    // original text, apart from the blank at its end.
    EXPECT_TRUE(said.join(u' ') == text.trimmed());
}

TEST_F(ChatAutomationTest, ASixtyFourKilobyteAutomaticTextLeavesLineByLineEachOnce)
{
    StartTask({}, {}, {u"OutputLines=10000"_s});
    fConfig.Configuration.WordWrap = 0;
    QStringList lines;
    // The size is measured on the joined text, line breaks included. That makes a good 2500 lines,
    // which at half a second each take about 21 minutes on the virtual clock.
    for (int i = 0; lines.join(u"\r\n"_s).size() < 65536; ++i) {
        lines << u"line %1 of a long text"_s.arg(i);
    }
    AutomaticText(Event::TaskStarts, lines.join(u"\r\n"_s));
    fChat->AddEvent(Event::TaskStarts, QString());
    Wait(static_cast<std::uint32_t>(lines.size()) * 500 + 500, 250);
    const QStringList said = NewChat();
    EXPECT_EQ(said.size(), lines.size());
    // The numbered lines make this a check of order as well as content. The count is compared
    // first, so a failure tells how many lines are missing.
    EXPECT_TRUE(said == lines);
}

} // namespace
