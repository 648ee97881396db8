/*
 * Turns a list of fields into one line of text and back. Joining decides field by field whether
 * quotes are needed; splitting cuts the text at the first NUL and then moves one position forward
 * through it, a field at a time. Lists can be nested, because a joined text that holds the
 * delimiter is itself quoted when it becomes a field.
 */
#include "DelimitedText.h"

namespace {

constexpr QChar kQuote = u'"';

bool IsBlankOrControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// An empty field gets no quotes: in "a;;b" the two delimiters side by side already read back as an
// empty field.
bool NeedsQuotes(const QString& field, QChar delimiter)
{
    for (const QChar c : field) {
        if (c.unicode() <= 32 || c == kQuote || c == delimiter) {
            return true;
        }
    }
    return false;
}

QString Quoted(const QString& field)
{
    QString doubled = field;
    doubled.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + doubled + kQuote;
}

class Reader
{
public:
    Reader(const QString& text, QChar delimiter) : fText(text), fDelimiter(delimiter)
    {
        const auto nul = fText.indexOf(QChar(0));
        if (nul >= 0) {
            fText.truncate(nul);
        }
    }

    // Each pass uses up at least one character, so the loop ends. At a delimiter plainField
    // returns an empty field and the pass then steps over the delimiter, so ";a" gives an empty
    // field and "a".
    QStringList fields()
    {
        QStringList result;
        skipBlanks();
        while (!atEnd()) {
            result.append(current() == kQuote ? quotedField() : plainField());
            skipBlanks();
            if (!atEnd() && current() == fDelimiter) {
                ++fPos;
                // Without this "a;" would give one field instead of two, as the loop stops at the
                // end of the text.
                if (atEnd()) {
                    result.append(QString());
                }
                skipBlanks();
            }
        }
        return result;
    }

private:
    bool atEnd() const { return fPos >= fText.size(); }
    QChar current() const { return fText.at(fPos); }

    void skipBlanks()
    {
        while (!atEnd() && IsBlankOrControl(current())) {
            ++fPos;
        }
    }

    QString plainField()
    {
        const auto start = fPos;
        while (!atEnd() && current().unicode() > 32 && current() != fDelimiter) {
            ++fPos;
        }
        return fText.mid(start, fPos - start);
    }

    // Runs to the matching closing quote, or to the end of the text when there is none.
    QString quotedField()
    {
        QString field;
        ++fPos;
        while (!atEnd()) {
            if (current() == kQuote) {
                // A doubled quote stands for one quote inside the field; a single one closes it.
                if (fPos + 1 < fText.size() && fText.at(fPos + 1) == kQuote) {
                    field.append(kQuote);
                    fPos += 2;
                    continue;
                }
                ++fPos;
                break;
            }
            field.append(current());
            ++fPos;
        }
        return field;
    }

    QString fText;
    QChar fDelimiter;
    qsizetype fPos = 0;
};

} // namespace

QString JoinDelimitedText(const QStringList& fields, QChar delimiter)
{
    // A lone empty field would otherwise be written as an empty text, which reads back as no
    // fields at all.
    if (fields.size() == 1 && fields.front().isEmpty()) {
        return QStringLiteral("\"\"");
    }
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields) {
        written.append(NeedsQuotes(field, delimiter) ? Quoted(field) : field);
    }
    return written.join(delimiter);
}

QStringList SplitDelimitedText(const QString& text, QChar delimiter)
{
    return Reader(text, delimiter).fields();
}
