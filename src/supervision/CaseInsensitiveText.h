#pragma once

#include <QString>
#include <QStringView>

// Comparisons without regard to letter case for the interpreter's many tests on every new output line.
// They give what Qt::CaseInsensitive and QString::toUpper give, without Qt's general search machinery
// and without upper-cased copies for the common plain-ASCII texts.

// Position of an ASCII phrase in the text, compared with Unicode case folding as Qt::CaseInsensitive
// does; -1 when absent.
qsizetype IndexOfPhrase(QStringView text, QStringView asciiPhrase);
inline bool ContainsPhrase(QStringView text, QStringView asciiPhrase)
{
    return IndexOfPhrase(text, asciiPhrase) >= 0;
}

bool IsAsciiText(QStringView text);
// UpperEquals for a text known to be plain ASCII.
bool AsciiUpperEquals(QStringView asciiText, QStringView key);
// True when the upper-cased text equals the key (an upper-cased text itself).
bool UpperEquals(QStringView text, QStringView key);
// True when the upper-cased text begins with the key (an upper-cased text itself).
bool UpperStartsWith(QStringView text, QStringView key);
