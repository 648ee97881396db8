/*
 * Keeps an output text as a window of fCount lines, from fFirst on, in a vector that copies of the
 * object share. Dropping lines moves the window's edges and leaves the vector alone, so other
 * copies keep theirs. Appending writes to the shared vector where the window reaches its end, and
 * otherwise to a copy made by Detach. fCharacters follows each change, so the size is known
 * without walking the lines.
 */
#include "supervision/ServerTextLines.h"

namespace {

// Lines dropped at the front of a store are given back once they outnumber the kept ones.
constexpr qsizetype kCompactAfter = 1024;

} // namespace

TServerTextLines::TServerTextLines(const QString& text)
{
    const QChar* const begin = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t character = begin[at].unicode();
        if (character != u'\r' && character != u'\n') {
            continue;
        }
        // "a\r\n\nb" gives "a", then an empty line for the second end, and "b" from the rest after
        // the loop.
        Append(text.sliced(start, at - start));
        if (character == u'\r' && at + 1 < size && begin[at + 1].unicode() == u'\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < size) {
        Append(text.sliced(start));
    }
}

QString TServerTextLines::Text() const
{
    QString text;
    text.reserve(fCharacters + 2 * fCount);
    for (qsizetype index = 0; index < fCount; ++index) {
        if (index > 0) {
            text += u"\r\n";
        }
        text += Line(index);
    }
    return text;
}

bool TServerTextLines::SameLines(const TServerTextLines& other) const
{
    if (fCount != other.fCount || fCharacters != other.fCharacters) {
        return false;
    }
    // A snapshot shared with the last reading is the same text without looking at it.
    if (fCount == 0 || (fStore == other.fStore && fFirst == other.fFirst)) {
        return true;
    }
    // Starts at the end, where a snapshot with newer output differs first.
    for (qsizetype index = fCount - 1; index >= 0; --index) {
        if (Line(index) != other.Line(index)) {
            return false;
        }
    }
    return true;
}

void TServerTextLines::Clear()
{
    fStore.reset();
    fFirst = 0;
    fCount = 0;
    fCharacters = 0;
}

void TServerTextLines::Append(QString line)
{
    // Lines past this snapshot's end belong to another snapshot that shares the store.
    if (!fStore || static_cast<std::size_t>(fFirst + fCount) != fStore->size()) {
        Detach();
    }
    fCharacters += line.size();
    fStore->push_back(std::move(line));
    ++fCount;
}

void TServerTextLines::RemoveFirst(qsizetype count)
{
    count = std::min(count, fCount);
    for (qsizetype index = 0; index < count; ++index) {
        fCharacters -= Line(index).size();
    }
    fFirst += count;
    fCount -= count;
    // With 1100 lines dropped and 900 kept, the 900 are copied; with 1500 kept the store stays.
    if (fFirst > kCompactAfter && fFirst > fCount) {
        Detach();
    }
}

void TServerTextLines::RemoveLast()
{
    if (fCount > 0) {
        fCharacters -= Line(fCount - 1).size();
        // The line stays in the store for other snapshots, so the next Append here detaches first.
        --fCount;
    }
}

void TServerTextLines::Detach()
{
    auto store = std::make_shared<std::vector<QString>>();
    store->reserve(static_cast<std::size_t>(fCount) + 16);
    if (fStore) {
        const auto begin = fStore->begin() + fFirst;
        store->insert(store->end(), begin, begin + fCount);
    }
    // fCount and fCharacters still hold, as just the window was copied.
    fStore = std::move(store);
    fFirst = 0;
}
