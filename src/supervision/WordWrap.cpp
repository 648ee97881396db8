#include "supervision/WordWrap.h"

#include <algorithm>

QString TWordWrap::Wrap(const QString& text, int letters)
{
    // A loop over the rest, not one call per line: a long text with a narrow wrap stays flat.
    QString result;
    QStringView rest(text);
    while (letters > 0 && rest.size() > letters) {
        const qsizetype breakAt = BreakPosition(rest, letters);
        if (breakAt > 0) {
            result += rest.left(breakAt).trimmed();
            rest = rest.mid(breakAt);
        } else {
            result += rest.left(letters);
            rest = rest.mid(letters);
        }
        result += kLineBreak;
    }
    result += rest.trimmed();
    return result;
}

qsizetype TWordWrap::BreakPosition(QStringView text, int letters)
{
    const QStringView cut = text.left(letters);
    qsizetype last = -1;
    for (const QChar breakChar : {u' ', u'.', u',', u'!', u'?'}) {
        last = std::max(last, cut.lastIndexOf(breakChar));
    }
    return last + 1;
}
