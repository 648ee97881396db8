#pragma once

#include <string>
#include <string_view>

namespace platform {

// The platform layer speaks UTF-16 like the Windows API; these convert at the edges of POSIX calls.
std::string toUtf8(std::u16string_view text);
std::u16string fromUtf8(std::string_view text);

} // namespace platform
