/*
 * Holds the help lines and finds the one that fits the text left of the caret. Match and Complete
 * both locate the typed part through TypedCommandStart, so the index from Match can be handed to
 * Complete together with the same text and caret.
 */
#include "supervision/CommandHelp.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const QStringList& TCommandHelp::Lines()
{
    static const QStringList lines = {
        u".ban - Description: Kick player and add it to ban list - Syntax: .ban UserID/CN"_s,
        u".kick - Description: Kick player from game - Syntax: .kick UserID/CN"_s,
        u".listids - Description: List IDs of all players - Syntax: .listids "_s,
        u".start - Description: Begin start procedure - Syntax: .start"_s,
        u".stopjoin - Description: Change stopjoin time - Syntax: .stopjoin TimeInMinutes or .stopjoin inf"_s,
    };
    return lines;
}

qsizetype TCommandHelp::TypedCommandStart(const QString& text, qsizetype caret)
{
    if (caret <= 0) {
        return -1;
    }
    // The search starts at the character left of the caret, so a "." just right of it does not
    // count. A caret of 0 would make the start -1, which Qt takes as the last character, hence the
    // early return.
    return text.lastIndexOf(u'.', std::min(caret, text.size()) - 1);
}

int TCommandHelp::Match(const QString& text, qsizetype caret)
{
    const qsizetype start = TypedCommandStart(text, caret);
    if (start < 0) {
        return -1;
    }
    const QString typed = text.mid(start, std::min(caret, text.size()) - start);
    for (int i = 0; i < Lines().size(); ++i) {
        // The first line in list order wins: ".st" finds ".start" (3), and only ".sto" reaches
        // ".stopjoin" (4).
        if (Lines()[i].startsWith(typed, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

QString TCommandHelp::CommandOf(const QString& helpLine)
{
    const qsizetype dash = helpLine.indexOf(u" - "_s);
    return dash < 0 ? helpLine : helpLine.left(dash);
}

QString TCommandHelp::Complete(const QString& text, qsizetype caret, int helpLine, qsizetype* newCaret)
{
    const qsizetype start = TypedCommandStart(text, caret);
    if (start < 0 || helpLine < 0 || helpLine >= Lines().size()) {
        if (newCaret != nullptr) {
            *newCaret = caret;
        }
        return text;
    }
    const QString command = CommandOf(Lines()[helpLine]);
    const qsizetype end = std::min(caret, text.size());
    if (newCaret != nullptr) {
        *newCaret = start + command.size();
    }
    return text.left(start) + command + text.mid(end);
}
