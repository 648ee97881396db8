#pragma once

#include <string>
#include <string_view>

namespace platform {

// The platform layer speaks UTF-16 like the Windows API; these convert at the edges of POSIX calls.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);
// Decodes the UTF-8 text to out, which has room for text.size() units; returns the end of what was
// written. Broken sequences decode as U+FFFD.
char16_t* decodeUtf8(std::string_view text, char16_t* out);
// The text with A to Z lower-cased; other characters stay.
std::u16string lowerAscii(std::u16string_view text);

} // namespace platform
