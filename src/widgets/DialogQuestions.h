#pragma once

#include "supervision/UserQuestions.h"

#include <QPointer>
#include <QWidget>

// Questions to the operator as window-modal Yes/No message boxes that do not block the event loop: the
// servers stay supervised while the box waits for an answer.
class TDialogQuestions final : public TUserQuestions
{
public:
    explicit TDialogQuestions(QWidget* parent) : fParent(parent) {}

    void Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer) override;

private:
    QPointer<QWidget> fParent;
};
