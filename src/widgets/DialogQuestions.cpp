#include "widgets/DialogQuestions.h"

#include <QMessageBox>

void TDialogQuestions::Ask(const TUserQuestion& question, std::function<void(bool)> onAnswer)
{
    auto* box = new QMessageBox(QMessageBox::Question, question.Caption, question.Text,
                                QMessageBox::Yes | QMessageBox::No, fParent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    QObject::connect(box, &QMessageBox::finished,
                     [onAnswer = std::move(onAnswer)](int result) { onAnswer(result == QMessageBox::Yes); });
    box->open();
}
