/*
 * Compares and searches text one UTF-16 unit at a time and turns to Qt's Unicode functions when
 * non-ASCII units are involved. The phrase search folds both sides, while the equality and prefix
 * tests upper-case the text alone, so their key must come in upper case. These two first check for
 * plain ASCII, which needs no copy.
 */
#include "supervision/CaseInsensitiveText.h"

#include <algorithm>

namespace {

constexpr char16_t kAsciiEnd = 0x80;

char16_t FoldedUnit(char16_t unit)
{
    if (unit < kAsciiEnd) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    }
    // Some non-ASCII letters fold to ASCII ones (the Kelvin sign to "k"), so they are looked at too.
    const char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(unit));
    // A folded character beyond 16 bits does not fit one unit, so the unit stays as it was.
    return folded < 0x10000 ? static_cast<char16_t>(folded) : unit;
}

char16_t AsciiUpper(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

} // namespace

bool AsciiUpperEquals(QStringView asciiText, QStringView key)
{
    return std::ranges::equal(asciiText, key,
                              [](QChar a, QChar b) { return AsciiUpper(a.unicode()) == b.unicode(); });
}

bool IsAsciiText(QStringView text)
{
    return std::ranges::all_of(text, [](QChar character) { return character.unicode() < kAsciiEnd; });
}

qsizetype IndexOfPhrase(QStringView text, QStringView asciiPhrase)
{
    const qsizetype length = asciiPhrase.size();
    // An empty phrase counts as absent, and this also keeps the access to its first character
    // valid.
    if (length == 0 || length > text.size()) {
        return -1;
    }
    const char16_t first = FoldedUnit(asciiPhrase[0].unicode());
    for (qsizetype at = 0; at + length <= text.size(); ++at) {
        if (FoldedUnit(text[at].unicode()) != first) {
            continue;
        }
        qsizetype matched = 1;
        while (matched < length &&
               FoldedUnit(text[at + matched].unicode()) == FoldedUnit(asciiPhrase[matched].unicode())) {
            ++matched;
        }
        if (matched == length) {
            return at;
        }
    }
    return -1;
}

bool UpperEquals(QStringView text, QStringView key)
{
    if (IsAsciiText(text)) {
        return text.size() == key.size() && AsciiUpperEquals(text, key);
    }
    // Upper-casing can lengthen a text ("ß" becomes "SS"), so differing sizes rule nothing out
    // here.
    return text.toString().toUpper() == key;
}

bool UpperStartsWith(QStringView text, QStringView key)
{
    // Upper-casing never shortens a text, so the head as long as the key decides.
    qsizetype headLength = std::min(key.size(), text.size());
    const QStringView head = text.first(headLength);
    if (IsAsciiText(head)) {
        return headLength == key.size() && AsciiUpperEquals(head, key);
    }
    // Takes in the second half of a surrogate pair that the cut would split. A head that is not
    // ASCII has at least one unit, so the index is valid.
    if (headLength < text.size() && text[headLength - 1].isHighSurrogate()) {
        ++headLength;
    }
    return text.first(headLength).toString().toUpper().startsWith(key);
}
