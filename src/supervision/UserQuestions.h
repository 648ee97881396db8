#pragma once

#include "supervision/AsyncTask.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

// A Yes/No question to the operator, asked by a supervision unit.
struct TUserQuestion
{
    enum class Kind
    {
        CloseWithConnectedUsers,
        CreateServerDebugFile,
        FixStartTime,
        FixStopTime,
        ProceedWithConnectedUsers,
        StartAnotherInstance,
        ServerDirectoryAlreadyUsed,
        DeleteServerFiles,
        DeleteRaceResults,
    };

    Kind Topic;
    QString Caption;
    QString Text;
    // The server the question is about, shown with it; empty for questions about the program.
    QString Server;

    static TUserQuestion CloseWithConnectedUsers(const QString& server);
    static TUserQuestion CreateServerDebugFile();
    // A start or stop moment confirmed in the past: fix it (Yes) or give up the automatic start or stop.
    static TUserQuestion FixStartTime();
    static TUserQuestion FixStopTime(bool beforeStart);
    // An operator's command would end the task of a server that still has pilots.
    static TUserQuestion ProceedWithConnectedUsers(const QString& server);
    static TUserQuestion StartAnotherInstance();
    // Asked by the settings dialog when servers are added or removed.
    static TUserQuestion ServerDirectoryAlreadyUsed();
    static TUserQuestion DeleteServerFiles();
    static TUserQuestion DeleteRaceResults();
};

// Where questions to the operator go: a dialog in the window, configured answers in a headless run, a
// script in tests. The logic never waits for the answer by blocking; it awaits Ask.
class TUserQuestions
{
public:
    virtual ~TUserQuestions() = default;

    // Hands the answer (true for Yes) to onAnswer once: at once, or later from the event loop.
    virtual void Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer) = 0;
};

// The answers of a run without anybody at the screen: No to every question unless configured otherwise,
// so an unattended supervisor never closes a server with pilots or writes files it was not told to.
class THeadlessQuestions final : public TUserQuestions
{
public:
    explicit THeadlessQuestions(std::map<TUserQuestion::Kind, bool> answers = {})
        : fAnswers(std::move(answers))
    {
    }

    void Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer) override;

private:
    std::map<TUserQuestion::Kind, bool> fAnswers;
};

// co_await AskUser(questions, question) gives the answer; a coroutine ended while the question is open
// is not resumed when the answer comes.
class TAskUserAwaiter
{
public:
    TAskUserAwaiter(TUserQuestions& questions, TUserQuestion question)
        : fQuestions(questions), fQuestion(std::move(question))
    {
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting);
    bool await_resume() const { return fState->Answer; }

private:
    struct State
    {
        std::coroutine_handle<> Waiting;
        bool Suspended = false;
        bool Answered = false;
        bool Answer = false;
    };

    TUserQuestions& fQuestions;
    TUserQuestion fQuestion;
    // Only the awaiter owns the state: the answer callback holds it weakly, so an answer that comes after
    // the coroutine ended finds nothing to resume.
    std::shared_ptr<State> fState;
};

inline TAskUserAwaiter AskUser(TUserQuestions& questions, TUserQuestion question)
{
    return TAskUserAwaiter(questions, std::move(question));
}
