/*
 * Converts texts to and from a stored form of decimal character codes, one piece per UTF-16 unit.
 */
#include "Scrambler.h"

#include <QList>

QString ScrambleText(const QString& text)
{
    QString stored;
    stored.reserve(text.size() * 4);
    for (const QChar c : text) {
        stored += QString::number(c.unicode());
        stored += u'F';
    }
    return stored;
}

QString UnscrambleText(const QString& stored)
{
    const auto lastF = stored.lastIndexOf(u'F');
    if (lastF < 0) {
        return stored;
    }
    QString text;
    for (const QStringView piece : QStringView(stored).left(lastF).split(u'F')) {
        bool ok = false;
        const uint code = piece.toUInt(&ok);
        // An empty piece already fails the conversion, so front() has a character to read; the
        // digit test rejects signs, as in "+97".
        if (!ok || code > 0xFFFF || !piece.front().isDigit()) {
            return stored;
        }
        text += QChar(static_cast<char16_t>(code));
    }
    return text;
}
