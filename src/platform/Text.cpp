/*
 * Converts between UTF-16 and UTF-8 without ever failing: what can't be decoded becomes U+FFFD.
 * Both directions fill a buffer sized for the longest possible result through a moving pointer,
 * then cut the string to the length written.
 */
#include "Text.h"

namespace platform {

namespace {

constexpr char16_t kReplacement = u'\xFFFD';

// Writes the code point at out and moves past it; out has room for four bytes.
char* putUtf8(char* out, char32_t cp)
{
    // The lead byte tells the length and each further byte carries six bits. U+20AC takes the
    // three-byte branch and gives E2 82 AC.
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

} // namespace

std::string toUtf8(std::u16string_view text)
{
    // One allocation for the longest result (three bytes per unit, four per surrogate pair), cut after.
    std::string out(text.size() * 3, '\0');
    char* const begin = out.data();
    char* at = begin;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit < 0x80) {
            *at++ = static_cast<char>(unit);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half of a surrogate pair holds ten bits of the code point less 0x10000: D83D
            // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the low
            // half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            unit = kReplacement;
        }
        at = putUtf8(at, unit);
    }
    out.resize(static_cast<std::size_t>(at - begin));
    return out;
}

char16_t* decodeUtf8(std::string_view text, char16_t* out)
{
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        // Zero marks a byte that can't start a sequence, such as a stray continuation byte.
        const int length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t cp = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Checked before the loop, so that a sequence cut off at the end of the text is never read
        // past it.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= size;
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *out++ = kReplacement;
            // Only the lead byte is skipped, so the bytes after it are tried afresh: E2 82 41
            // gives U+FFFD twice and then "A".
            ++i;
            continue;
        }
        if (cp < 0x10000) {
            *out++ = static_cast<char16_t>(cp);
        } else {
            // Above U+FFFF the code point is split into a pair: 0x1F600 leaves 0xF600, giving D83D
            // and DE00. Four bytes thus become two units, within the room the caller provides.
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::u16string fromUtf8(std::string_view text)
{
    // Never more units than bytes: one allocation, cut to what was decoded.
    std::u16string out(text.size(), u'\0');
    out.resize(static_cast<std::size_t>(decodeUtf8(text, out.data()) - out.data()));
    return out;
}

std::u16string lowerAscii(std::u16string_view text)
{
    std::u16string result(text);
    for (char16_t& c : result) {
        // The range test keeps the result independent of the locale and the length unchanged.
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return result;
}

} // namespace platform
