/*
 * Holds the lines itself and mirrors each change to the view if there is one, so the memo works
 * without a display. TakeLines and PutBack form a pair for a caller that may have to return what
 * it took.
 */
#include "supervision/LogMemo.h"

#include "core/TextFunctions.h"
#include "supervision/MemoView.h"

void TLogMemo::SetView(TMemoView* view)
{
    fView = view;
    if (fView) {
        for (const QString& line : std::as_const(fLines)) {
            fView->appendLine(line);
        }
    }
}

void TLogMemo::Add(const QString& line)
{
    if (fMaxLines != kNoLimit && Count() >= fMaxLines) {
        // With a limit of 100 and 100 lines this is 1. PutBack applies no limit, so there may be
        // 130 lines; then 31 go and the new one makes 100.
        const int surplus = Count() - fMaxLines + 1;
        fLines.remove(0, surplus);
        if (fView) {
            fView->removeFirstLines(surplus);
        }
    }
    // The memos end up in log files that are read on terminals; pilots choose what their names hold.
    fLines.append(PrintableLine(line));
    if (fView) {
        fView->appendLine(fLines.last());
    }
}

void TLogMemo::Clear()
{
    fLines.clear();
    if (fView) {
        fView->clear();
    }
}

QStringList TLogMemo::TakeLines()
{
    QStringList lines = std::move(fLines);
    // Gives the moved-from list a defined empty state and empties the view.
    Clear();
    return lines;
}

void TLogMemo::PutBack(const QStringList& lines)
{
    QStringList added = std::move(fLines);
    fLines = lines;
    fLines.append(added);
    if (fView) {
        fView->clear();
        // Setting the same view again refills it from the joined list, in order.
        SetView(fView);
    }
}
