/*
 * Builds the fixed-text questions for the operator and carries the answers back to the code that
 * asked. The factory functions only fill in a record; nothing is asked until that record reaches
 * Ask. A coroutine gets there through the awaiter, whose small shared state records whether the
 * answer came during the call to Ask or after the coroutine was suspended.
 */
#include "supervision/UserQuestions.h"

TUserQuestion TUserQuestion::CloseWithConnectedUsers(const QString& server)
{
    // The values follow the field order Topic, Caption, Text, Server. The last three are all
    // strings, so the compiler would not notice if two were swapped.
    return {Kind::CloseWithConnectedUsers, QStringLiteral("Attention"),
            QStringLiteral("There are still users connected to this server. Do you really want to close it?"),
            server};
}

TUserQuestion TUserQuestion::CreateServerDebugFile()
{
    return {
        Kind::CreateServerDebugFile, QStringLiteral("Attention"),
        QStringLiteral("The dedicated Server can give you additional informations on the next start if you "
                       "create a file called \"ServerDebug.dat\" in the server directory. Do you want to "
                       "create the file automatically?"), QString()};
}

TUserQuestion TUserQuestion::FixStartTime()
{
    // The one minute is only worded here, not checked, so the text has to be changed together with
    // the limit the caller applies.
    return {Kind::FixStartTime, QStringLiteral("Attention"),
            QStringLiteral("START datetime can't be before current datetime plus one minute.\rDo you want to "
                           "fix the start datetime?"), QString()};
}

TUserQuestion TUserQuestion::FixStopTime(bool beforeStart)
{
    // True picks the wording measured from the start moment, false the one measured from now. Both
    // share one Kind, so a configured headless answer covers both.
    return {Kind::FixStopTime, QStringLiteral("Attention"),
            beforeStart ? QStringLiteral("STOP datetime can't be before current start datetime plus five "
                                         "minutes.\rDo you want to fix the stop datetime?")
                        : QStringLiteral("STOP datetime can't be before current datetime plus one minute.\rDo "
                                         "you want to fix the stop datetime?"), QString()};
}

TUserQuestion TUserQuestion::ProceedWithConnectedUsers(const QString& server)
{
    return {Kind::ProceedWithConnectedUsers, QStringLiteral("Attention"),
            QStringLiteral("There are still user(s) on your server! Do you realy want to proceed?"), server};
}

TUserQuestion TUserQuestion::StartAnotherInstance()
{
    return {Kind::StartAnotherInstance, QStringLiteral("Attention"),
            QStringLiteral("Pendrel is already running. Do you want to start another instance of Pendrel?"), QString()};
}

TUserQuestion TUserQuestion::ServerDirectoryAlreadyUsed()
{
    return {Kind::ServerDirectoryAlreadyUsed, QStringLiteral("Question"),
            QStringLiteral("This server directory is already used by another configured server in Pendrel! "
                           "Do you want to select another directory?"), QString()};
}

TUserQuestion TUserQuestion::DeleteServerFiles()
{
    return {Kind::DeleteServerFiles, QStringLiteral("Question"),
            QStringLiteral("Do you want to delete the server files and directory too?"), QString()};
}

TUserQuestion TUserQuestion::DeleteRaceResults()
{
    return {Kind::DeleteRaceResults, QStringLiteral("Question"),
            QStringLiteral("Do you want to delete the RaceResults files from this server too?"), QString()};
}

void THeadlessQuestions::Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer)
{
    const auto configured = fAnswers.find(question.Topic);
    // Looked up with find, so a missing topic adds no entry and counts as No. With only
    // FixStartTime set to true, FixStartTime gives Yes and DeleteServerFiles gives No.
    onAnswer(configured != fAnswers.end() && configured->second);
}

bool TAskUserAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    // Has to exist before Ask is called, because Ask may run the callback before it returns.
    fState = std::make_shared<State>();
    fState->Waiting = waiting;
    fQuestions.Ask(fQuestion, [weakState = std::weak_ptr<State>(fState)](bool answer) {
        // The locked pointer also keeps the state alive through resume, which may end the
        // coroutine and with it the awaiter that owns the state.
        const auto state = weakState.lock();
        // A second answer is ignored; it would resume a coroutine that has already moved on.
        if (!state || state->Answered) {
            return;
        }
        state->Answered = true;
        state->Answer = answer;
        // Still false while Ask is running. The answer is then only stored, since resuming here
        // would run the coroutine from inside its own await_suspend.
        if (state->Suspended) {
            state->Waiting.resume();
        }
    });
    // An answer given at once goes on without suspending.
    fState->Suspended = !fState->Answered;
    // False lets the coroutine carry on at once to await_resume; true leaves it suspended until
    // the callback resumes it. The flags are plain bools, so the answer has to arrive on the
    // thread that runs the coroutine.
    return fState->Suspended;
}
