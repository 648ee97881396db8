#include "platform/desktop/WindowProtocol.h"

#include "platform/Text.h"

#include <charconv>
#include <cstdlib>
#include <unistd.h>

namespace platform {

std::filesystem::path windowSocketFolder()
{
    if (const char* folder = std::getenv("PENDREL_WINDOW_DIR"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        std::error_code error;
        if (std::filesystem::is_directory(runtime, error)) {
            return std::filesystem::path(runtime) / "pendrel-windows";
        }
    }
    return std::filesystem::path("/tmp") / ("pendrel-windows-" + std::to_string(getuid()));
}

std::filesystem::path windowSocketPath(ProcessId process)
{
    return windowSocketFolder() / (std::to_string(process) + ".sock");
}

const char* showModeWord(ShowMode mode)
{
    switch (mode) {
    case ShowMode::Hide:
        return "hide";
    case ShowMode::ShowNormal:
        return "shownormal";
    case ShowMode::ShowMinimizedNoActivate:
        return "showminnoactive";
    case ShowMode::Show:
        return "show";
    case ShowMode::Minimize:
        return "minimize";
    case ShowMode::Restore:
        return "restore";
    }
    return "show";
}

std::string escapeProtocolText(std::u16string_view text)
{
    std::string utf8 = toUtf8(text);
    if (utf8.find_first_of("\\\n\r") == std::string::npos) {
        return utf8;
    }
    std::string result;
    result.reserve(utf8.size() + 16);
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            result += c;
        }
    }
    return result;
}

std::u16string unescapeProtocolText(std::string_view text)
{
    // Most texts, output memos included, carry no escapes: decode them in place.
    if (text.find('\\') == std::string_view::npos) {
        return fromUtf8(text);
    }
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\' || at + 1 == text.size()) {
            utf8 += text[at];
            continue;
        }
        const char next = text[++at];
        utf8 += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return fromUtf8(utf8);
}

std::vector<std::string> splitProtocolLine(std::string_view line, std::size_t maxWords)
{
    std::vector<std::string> words;
    while (!line.empty() && words.size() + 1 < maxWords) {
        const std::size_t blank = line.find(' ');
        words.emplace_back(line.substr(0, blank));
        if (blank == std::string_view::npos) {
            return words;
        }
        line.remove_prefix(blank + 1);
    }
    if (!line.empty() || words.size() + 1 == maxWords) {
        words.emplace_back(line);
    }
    return words;
}

std::optional<std::int64_t> parseProtocolNumber(std::string_view word)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace platform
