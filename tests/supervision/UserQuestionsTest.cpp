// Questions to the operator: answered at once or later, by configuration or script, never resuming an
// operation that has ended meanwhile.

#include "supervision/UserQuestions.h"

#include "ScriptedQuestions.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A small coroutine stands in for an operation that asks the operator something, and the tests
// check when and whether it goes on after the answer. It counts its steps past the question in
// stepsAfter, so a resumption that must not happen becomes visible. Answers come from the headless
// source, which replies within Ask, or from a scripted one that can also hold a question back.
// Both reference parameters must outlive the task, since they are used again after the wait.
TAsyncTask<bool> AskToClose(TUserQuestions& questions, int& stepsAfter)
{
    const bool yes = co_await AskUser(questions, TUserQuestion::CloseWithConnectedUsers(u"Demo Server 1"_s));
    ++stepsAfter;
    co_return yes;
}

// One question put to a headless source, with the answers configured for it by kind; a kind
// missing from the map means no.
struct HeadlessCase
{
    const char* Name;
    std::map<TUserQuestion::Kind, bool> Configured;
    TUserQuestion Question;
    bool Expected;
};

class HeadlessQuestionsTest : public ::testing::TestWithParam<HeadlessCase>
{
};

TEST_P(HeadlessQuestionsTest, AnswersAtOnceWithTheConfiguredAnswerOrNo)
{
    THeadlessQuestions questions(GetParam().Configured);
    // The optional tells "not answered" apart from "answered no". Capturing it by reference relies
    // on the callback running before the test ends.
    std::optional<bool> answer;
    questions.Ask(GetParam().Question, [&answer](bool yes) { answer = yes; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, GetParam().Expected);
}

using Kind = TUserQuestion::Kind;
// The last case configures yes for one kind and asks about the other, so an answer must never
// spill over between kinds.
INSTANTIATE_TEST_SUITE_P(
    Defaults, HeadlessQuestionsTest,
    ::testing::Values(HeadlessCase{"CloseWithUsersIsNo", {}, TUserQuestion::CloseWithConnectedUsers(u"Demo Server 1"_s), false},
                      HeadlessCase{"ServerDebugFileIsNo", {}, TUserQuestion::CreateServerDebugFile(), false},
                      HeadlessCase{"ConfiguredYesToClose",
                                   {{Kind::CloseWithConnectedUsers, true}},
                                   TUserQuestion::CloseWithConnectedUsers(u"Demo Server 1"_s),
                                   true},
                      HeadlessCase{"YesToCloseDoesNotAnswerTheOther",
                                   {{Kind::CloseWithConnectedUsers, true}},
                                   TUserQuestion::CreateServerDebugFile(),
                                   false}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(UserQuestionsTest, AnAnswerGivenAtOnceGoesOnWithoutWaiting)
{
    TScriptedQuestions questions;
    // The answer is queued before the start, so Start() runs the coroutine to its end and no
    // question is left waiting.
    questions.AnswerNext(true);
    int stepsAfter = 0;
    TAsyncTask<bool> task = AskToClose(questions, stepsAfter);
    task.Start();
    ASSERT_TRUE(task.Done());
    EXPECT_TRUE(task.Result());
    ASSERT_EQ(questions.Asked().size(), 1U);
    EXPECT_EQ(questions.Asked()[0].Caption, u"Attention"_s);
    EXPECT_EQ(questions.Asked()[0].Text,
              u"There are still users connected to this server. Do you really want to close it?"_s);
}

TEST(UserQuestionsTest, TheOperationWaitsForALateAnswer)
{
    TScriptedQuestions questions;
    int stepsAfter = 0;
    TAsyncTask<bool> task = AskToClose(questions, stepsAfter);
    task.Start();
    EXPECT_FALSE(task.Done());
    EXPECT_EQ(questions.WaitingCount(), 1U);
    // Answering resumes the coroutine inside this call, which is why the task is done on the next
    // line.
    questions.AnswerWaiting(false);
    ASSERT_TRUE(task.Done());
    EXPECT_FALSE(task.Result());
    EXPECT_EQ(stepsAfter, 1);
}

TEST(UserQuestionsTest, AnAnswerAfterTheOperationEndedResumesNothing)
{
    TScriptedQuestions questions;
    int stepsAfter = 0;
    {
        // The block destroys the task while it waits for its answer. The question itself stays
        // open, so the answer given afterwards must notice that there is nothing left to resume.
        // stepsAfter lives outside the block and can still be read.
        TAsyncTask<bool> task = AskToClose(questions, stepsAfter);
        task.Start();
    }
    questions.AnswerWaiting(true);
    EXPECT_EQ(stepsAfter, 0);
}

} // namespace
