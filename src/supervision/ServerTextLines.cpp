#include "supervision/ServerTextLines.h"

TServerTextLines::TServerTextLines(QString text) : fText(std::move(text))
{
    const QChar* const begin = fText.constData();
    const qsizetype size = fText.size();
    qsizetype start = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t character = begin[at].unicode();
        if (character != u'\r' && character != u'\n') {
            continue;
        }
        fLines.append({start, at - start});
        if (character == u'\r' && at + 1 < size && begin[at + 1].unicode() == u'\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < size) {
        fLines.append({start, size - start});
    }
}

QStringView TServerTextLines::Line(qsizetype index) const
{
    const TLineSpan& line = fLines[index];
    return QStringView(fText).sliced(line.Start, line.Length);
}

bool TServerTextLines::SameLines(const TServerTextLines& other) const
{
    if (fLines.size() != other.fLines.size()) {
        return false;
    }
    // A snapshot shared with the last reading is the same text without looking at it.
    const bool sharedText =
        fText.size() == other.fText.size() && fText.constData() == other.fText.constData();
    if (sharedText || fText == other.fText) {
        return true;
    }
    for (qsizetype index = 0; index < fLines.size(); ++index) {
        if (Line(index) != other.Line(index)) {
            return false;
        }
    }
    return true;
}

void TServerTextLines::Clear()
{
    fText.clear();
    fLines.clear();
}
