#pragma once

#include <string>
#include <string_view>

namespace platform {

// The platform layer speaks UTF-16 like the Windows API; these convert at the edges of POSIX calls.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);
// The text with A to Z lower-cased; other characters stay.
std::u16string lowerAscii(std::u16string_view text);

} // namespace platform
