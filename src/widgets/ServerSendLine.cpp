/*
 * Routes the keys and text changes of one edit field to sending, history browsing or command
 * completion. eventFilter sees the keys first and edTextKeyDown picks the target: the help list
 * while it is shown, otherwise the chat history and the send. Any change of the text, typed or set
 * by code, runs edTextChange, which shows or hides the list again, so code that sets the text must
 * settle the list afterwards.
 */
#include "widgets/ServerSendLine.h"

#include "supervision/ChatAutomation.h"
#include "supervision/CommandHelp.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TServerSendLine::TServerSendLine(TChatAutomation& chat, QWidget* parent)
    : QWidget(parent), fChat(chat), fText(new QLineEdit(this)), fSend(new QPushButton(u"Send"_s, this)),
      fHelp(new QListWidget(this))
{
    fText->setObjectName(u"edText"_s);
    fSend->setObjectName(u"btnSendText"_s);
    fHelp->setObjectName(u"lstHelp"_s);
    fHelp->addItems(TCommandHelp::Lines());
    // Without focus of its own the list leaves the keys with the edit field, where the event
    // filter can steer it.
    fHelp->setFocusPolicy(Qt::NoFocus);
    fHelp->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fText, 1);
    layout->addWidget(fSend);

    fText->installEventFilter(this);
    connect(fSend, &QPushButton::clicked, this, [this] { btnSendTextClick(); });
    connect(fText, &QLineEdit::textChanged, this, [this] { edTextChange(); });
}

// The guarded pointer is null when the window has already destroyed the list as its child, and
// deleting null does nothing.
TServerSendLine::~TServerSendLine()
{
    // The list may live on the window while it is shown.
    delete fHelp.data();
}

bool TServerSendLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fText && event->type() == QEvent::FocusIn) {
        fChat.History().Enter();
    }
    if (watched == fText && event->type() == QEvent::KeyPress) {
        if (edTextKeyDown(static_cast<QKeyEvent*>(event)->key())) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TServerSendLine::edTextKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (HelpShown()) {
            MoveHelpSelection(key == Qt::Key_Up ? -1 : 1);
        } else {
            ShowHistoryText(key == Qt::Key_Up ? fChat.History().Up() : fChat.History().Down());
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (HelpShown()) {
            TakeHelpCommand();
        } else {
            btnSendTextClick();
        }
        return true;
    case Qt::Key_Escape:
        if (HelpShown()) {
            fHelp->hide();
            return true;
        }
        // Unused here, so Escape goes on to the ordinary handling, such as closing a dialog.
        return false;
    default:
        return false;
    }
}

void TServerSendLine::btnSendTextClick()
{
    const QString text = fText->text();
    if (text.isEmpty()) {
        return;
    }
    fChat.SendTextToServer(text, true);
    fText->clear();
}

void TServerSendLine::ShowHistoryText(const std::optional<QString>& text)
{
    if (text) {
        fText->setText(*text);
        fText->setCursorPosition(static_cast<int>(text->size()));
    }
}

void TServerSendLine::edTextChange()
{
    const int line = TCommandHelp::Match(fText->text(), fText->cursorPosition());
    if (line < 0) {
        fHelp->hide();
    } else {
        ShowHelp(line);
    }
}

bool TServerSendLine::HelpShown() const
{
    // Asks for the list's own hidden flag, which does not depend on whether the window around it
    // is visible.
    return fHelp && !fHelp->isHidden();
}

void TServerSendLine::ShowHelp(int line)
{
    QWidget* host = window();
    // As a child of the window the list can reach beyond this one-line widget. Changing the parent
    // hides a widget, so show() has to come later.
    if (fHelp->parentWidget() != host) {
        fHelp->setParent(host);
    }
    fHelp->setCurrentRow(line);
    // Below the line, where the caret stands in the text.
    const int caretX = fText->fontMetrics().horizontalAdvance(fText->text().left(fText->cursorPosition()));
    const QPoint caret = fText->mapTo(host, QPoint(caretX, fText->height()));
    fHelp->resize(std::min(host->width(), 560), fHelp->sizeHintForRow(0) * (fHelp->count() + 1));
    // Keeps the list inside the window: with a host 800 wide, a list 560 wide and the caret at
    // 300, x becomes 240.
    fHelp->move(std::max(0, std::min(caret.x(), host->width() - fHelp->width())), caret.y());
    fHelp->show();
    fHelp->raise();
}

void TServerSendLine::MoveHelpSelection(int step)
{
    // Stops at both ends instead of wrapping: Up on row 0 gives -1, which is clamped back to 0.
    fHelp->setCurrentRow(std::clamp(fHelp->currentRow() + step, 0, fHelp->count() - 1));
}

void TServerSendLine::TakeHelpCommand()
{
    qsizetype caret = 0;
    const QString text =
        TCommandHelp::Complete(fText->text(), fText->cursorPosition(), fHelp->currentRow(), &caret);
    fText->setText(text);
    fText->setCursorPosition(static_cast<int>(caret));
    // Has to follow setText, whose change signal may have shown the list again.
    fHelp->hide();
}
