#pragma once

#include <QString>

// Breaks a chat text into lines the pilots' chat window shows whole: at the last blank or ".", ",",
// "!", "?" within the allowed letters of each line, or, in a word longer than a line, after the
// allowed letters. Lines are joined by CR LF.
class TWordWrap
{
public:
    static constexpr QStringView kLineBreak = u"\r\n";

    // letters: letters per line; 0 or less keeps the text on one line (only trimmed).
    static QString Wrap(const QString& text, int letters);

private:
    // Position (from 1) of the last blank or punctuation in the first letters of the text; 0 when none.
    static qsizetype BreakPosition(QStringView text, int letters);
};
