/*
 * Carries out the memo calls on a QPlainTextEdit, where one text block is one line.
 */
#include "widgets/PlainTextMemoView.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void TPlainTextMemoView::appendLine(const QString& line)
{
    fMemo->appendPlainText(line);
}

void TPlainTextMemoView::removeFirstLines(int count)
{
    if (count <= 0) {
        return;
    }
    QTextDocument* lines = fMemo->document();
    if (count >= lines->blockCount()) {
        fMemo->clear();
        return;
    }
    QTextCursor cursor(lines);
    // Selects up to the start of block count: with 2, blocks 0 and 1 go and block 2 becomes the
    // first.
    cursor.setPosition(lines->findBlockByNumber(count).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TPlainTextMemoView::clear()
{
    fMemo->clear();
}
