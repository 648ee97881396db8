#pragma once

#include <QString>
#include <QStringList>

// The server commands the operator may type, each with a line of help, and the lookup that offers
// them while a command is being typed.
class TCommandHelp
{
public:
    static const QStringList& Lines();

    // Where the command being typed begins: the last "." before the caret; -1 when there is none.
    static qsizetype TypedCommandStart(const QString& text, qsizetype caret);
    // The first help line that begins with the typed part (from its "." to the caret, any letter case);
    // -1 when nothing is typed or nothing matches.
    static int Match(const QString& text, qsizetype caret);
    // The command of a help line: its text before " - ".
    static QString CommandOf(const QString& helpLine);
    // The text with the typed part replaced by the command of the help line, and the caret after it.
    static QString Complete(const QString& text, qsizetype caret, int helpLine, qsizetype* newCaret);
};
