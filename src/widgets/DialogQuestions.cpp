/*
 * Puts a Yes/No question in a message box that opens without blocking and delivers the answer
 * later through onAnswer.
 */
#include "widgets/DialogQuestions.h"

#include <QMessageBox>

void TDialogQuestions::Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer)
{
    // With several servers the operator must see which one the question is about.
    const bool aboutServer = !question.Server.isEmpty();
    auto* box = new QMessageBox(QMessageBox::Question,
                                aboutServer ? question.Caption + QStringLiteral(" - ") + question.Server
                                            : question.Caption,
                                aboutServer ? question.Server + QStringLiteral(":\n") + question.Text
                                            : question.Text,
                                QMessageBox::Yes | QMessageBox::No, fParent);
    // The box deletes itself once closed, so no pointer to it is kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    // Anything but Yes answers false, including closing the box with Escape.
    QObject::connect(box, &QMessageBox::finished,
                     [onAnswer = std::move(onAnswer)](int result) { onAnswer(result == QMessageBox::Yes); });
    box->open();
}
