#pragma once

#include "supervision/UserQuestions.h"

#include <deque>
#include <functional>
#include <vector>

// The operator of a test: answers from a script, at once or when the test says so, and records what was
// asked.
class TScriptedQuestions final : public TUserQuestions
{
public:
    // The next questions get these answers at once, in order; without one left a question waits.
    void AnswerNext(bool answer) { fScript.push_back(answer); }
    // Answers the oldest question that waits.
    void AnswerWaiting(bool answer)
    {
        auto onAnswer = std::move(fWaiting.front());
        fWaiting.pop_front();
        onAnswer(answer);
    }
    std::size_t WaitingCount() const { return fWaiting.size(); }
    const std::vector<TUserQuestion>& Asked() const { return fAsked; }

    void Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer) override
    {
        fAsked.push_back(question);
        if (fScript.empty()) {
            fWaiting.push_back(std::move(onAnswer));
            return;
        }
        const bool answer = fScript.front();
        fScript.pop_front();
        onAnswer(answer);
    }

private:
    std::deque<bool> fScript;
    std::deque<std::function<void(bool)>> fWaiting;
    std::vector<TUserQuestion> fAsked;
};
