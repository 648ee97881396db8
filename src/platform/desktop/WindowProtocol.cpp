#include "platform/desktop/WindowProtocol.h"

#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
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

std::filesystem::path windowDescriptionPath(ProcessId process)
{
    return windowSocketFolder() / (std::to_string(process) + ".windows");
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

namespace {

// Reads the next blank-ended word from the text at the position and moves past it.
std::optional<std::int64_t> nextNumber(std::string_view text, std::size_t& position)
{
    if (position >= text.size()) {
        return std::nullopt;
    }
    const std::size_t end = std::min(text.find(' ', position), text.size());
    const std::optional<std::int64_t> value = parseProtocolNumber(text.substr(position, end - position));
    position = end + 1;
    return value;
}

} // namespace

std::string formatWindowDescriptions(const std::vector<WindowDescription>& descriptions)
{
    std::string reply;
    for (const WindowDescription& d : descriptions) {
        const std::string className = escapeProtocolText(d.className);
        for (const std::int64_t number : {std::int64_t{d.handle}, std::int64_t{d.controlId}, std::int64_t{d.rect.left},
                                          std::int64_t{d.rect.top}, std::int64_t{d.rect.right},
                                          std::int64_t{d.rect.bottom}, static_cast<std::int64_t>(className.size())}) {
            reply += std::to_string(number);
            reply += ' ';
        }
        reply += className;
        reply += ' ';
    }
    if (!reply.empty()) {
        reply.pop_back();
    }
    return reply;
}

std::optional<std::vector<WindowDescription>> parseWindowDescriptions(std::string_view reply)
{
    std::vector<WindowDescription> descriptions;
    std::size_t position = 0;
    while (position < reply.size() && descriptions.size() < kMaxChildWindows) {
        std::int64_t numbers[7];
        for (std::int64_t& number : numbers) {
            const std::optional<std::int64_t> value = nextNumber(reply, position);
            if (!value) {
                return std::nullopt;
            }
            number = *value;
        }
        const auto fitsInt32 = [](std::int64_t n) { return n >= INT32_MIN && n <= INT32_MAX; };
        const bool inRange = numbers[0] > 0 && numbers[0] <= UINT32_MAX &&
                             std::all_of(numbers + 1, numbers + 6, fitsInt32) && numbers[6] >= 0;
        const auto length = static_cast<std::size_t>(numbers[6]);
        if (!inRange || position + length > reply.size()) {
            return std::nullopt;
        }
        WindowDescription d;
        d.handle = static_cast<WindowHandle>(numbers[0]);
        d.controlId = static_cast<std::int32_t>(numbers[1]);
        d.rect = Rect{static_cast<std::int32_t>(numbers[2]), static_cast<std::int32_t>(numbers[3]),
                      static_cast<std::int32_t>(numbers[4]), static_cast<std::int32_t>(numbers[5])};
        d.className = unescapeProtocolText(reply.substr(position, length));
        descriptions.push_back(std::move(d));
        position += length + 1;
    }
    return descriptions;
}

} // namespace platform
