/*
 * Turns windows, texts and lists into the words of a one-line protocol and back, and works out
 * where a program's socket and description file lie. Free text is escaped first, so that no line
 * end in it can cut a reply short; inside a list its length in escaped bytes precedes it, so its
 * blanks need no escaping. The parsers walk a reply with one position, moved on by nextNumber()
 * and by the text lengths, and give nothing when a number or length does not fit.
 */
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
        // The error_code overload keeps a failed lookup from throwing; a runtime folder that is
        // missing or cannot be examined leads to the fallback below.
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
    // Searching single bytes is enough, since UTF-8 never uses these three values inside a longer
    // character.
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
    // Never more units than bytes: one allocation, each run between escapes decoded in bulk.
    std::u16string result(text.size(), u'\0');
    char16_t* out = result.data();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t escape = std::min(text.find('\\', at), text.size());
        // Without a further backslash find gives npos; min turns that into the end of the text, so
        // the last run is decoded like the others.
        out = decodeUtf8(text.substr(at, escape - at), out);
        if (escape + 1 >= text.size()) {
            // A lone backslash at the end stands for itself.
            if (escape < text.size()) {
                *out++ = u'\\';
            }
            break;
        }
        const char next = text[escape + 1];
        if (next == 'n' || next == 'r' || next == '\\') {
            *out++ = next == 'n' ? u'\n' : next == 'r' ? u'\r' : u'\\';
            at = escape + 2;
        } else {
            // Any other escaped character stands for itself.
            at = escape + 1;
        }
    }
    // A recognized escape shrinks two bytes to one unit, and a multi-byte character takes fewer
    // units than bytes, so the unused tail is cut off.
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

std::vector<std::string> splitProtocolLine(std::string_view line, std::size_t maxWords)
{
    std::vector<std::string> words;
    // Stops one word short so that the rest keeps its blanks: with maxWords 3, "settext 7 a b"
    // gives "settext", "7" and "a b".
    while (!line.empty() && words.size() + 1 < maxWords) {
        const std::size_t blank = line.find(' ');
        words.emplace_back(line.substr(0, blank));
        if (blank == std::string_view::npos) {
            return words;
        }
        line.remove_prefix(blank + 1);
    }
    // An empty last word is kept when a blank precedes it: with maxWords 3, "settext 7 " gives
    // three words and "settext 7" only two, which tells an empty text from a missing one.
    if (!line.empty() || words.size() + 1 == maxWords) {
        words.emplace_back(line);
    }
    return words;
}

std::optional<std::int64_t> parseProtocolNumber(std::string_view word)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be the number: "12x" stops early and is rejected, as is a value beyond
    // 64 bits.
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
    // After the last word this lands one past the end: "7" leaves the position at 2. Callers must
    // compare it with the size before they take a substring there.
    position = end + 1;
    return value;
}

} // namespace

std::string formatWindowDescriptions(const std::vector<WindowDescription>& descriptions)
{
    std::string reply;
    for (const WindowDescription& d : descriptions) {
        const std::string className = escapeProtocolText(d.className);
        // The length counts escaped bytes and comes right before the name it measures. Window 7
        // with id 1, corners 0 0 10 5 and class Edit becomes "7 1 0 0 10 5 4 Edit".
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
        // Only the separator after the last class goes. If that class is empty, the blank behind
        // its length stays, and the parser needs it.
        reply.pop_back();
    }
    return reply;
}

std::string formatWindowTree(const WindowTree& tree)
{
    const std::string text = escapeProtocolText(tree.text);
    std::string reply = std::to_string(text.size()) + ' ' + text;
    // Handle 0 stands for a window that does not exist, so only the text part is written.
    if (tree.window.handle != 0) {
        std::vector<WindowDescription> all;
        all.reserve(tree.descendants.size() + 1);
        all.push_back(tree.window);
        all.insert(all.end(), tree.descendants.begin(), tree.descendants.end());
        reply += ' ';
        reply += formatWindowDescriptions(all);
    }
    return reply;
}

std::optional<WindowTree> parseWindowTree(std::string_view reply)
{
    std::size_t position = 0;
    const std::optional<std::int64_t> length = nextNumber(reply, position);
    // The position is checked before it is subtracted, so the difference cannot wrap, and the
    // length is compared before it is added to anything.
    if (!length || *length < 0 || position > reply.size() ||
        static_cast<std::uint64_t>(*length) > reply.size() - position) {
        return std::nullopt;
    }
    WindowTree tree;
    tree.text = unescapeProtocolText(reply.substr(position, static_cast<std::size_t>(*length)));
    position += static_cast<std::size_t>(*length);
    if (position == reply.size()) {
        return tree;
    }
    if (reply[position] != ' ') {
        return std::nullopt;
    }
    std::optional<std::vector<WindowDescription>> described = parseWindowDescriptions(reply.substr(position + 1));
    // A blank after the text promises at least the window itself, which formatWindowTree() puts
    // first; front() below needs that entry.
    if (!described || described->empty()) {
        return std::nullopt;
    }
    tree.window = std::move(described->front());
    tree.descendants.assign(std::make_move_iterator(described->begin() + 1), std::make_move_iterator(described->end()));
    return tree;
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
        // The ranges are settled before the narrowing casts below. A length without a blank after
        // it leaves the position one past the end and fails here, even when the length is 0.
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

std::string formatEditLines(const EditLines& lines)
{
    std::string reply = std::to_string(lines.count);
    // The count is written on its own and may differ from the number of lines that follow, so the
    // parser does not compare the two.
    for (const std::u16string& line : lines.lines) {
        const std::string escaped = escapeProtocolText(line);
        reply += ' ';
        reply += std::to_string(escaped.size());
        reply += ' ';
        reply += escaped;
    }
    return reply;
}

std::optional<EditLines> parseEditLines(std::string_view reply)
{
    std::size_t position = 0;
    const std::optional<std::int64_t> count = nextNumber(reply, position);
    if (!count || *count < 0 || *count > INT32_MAX) {
        return std::nullopt;
    }
    EditLines read;
    read.count = static_cast<int>(*count);
    // In "2 2 ab 0 " the lines are "ab" and an empty one: after the second length the position is
    // 9, the size of the reply, where an empty text still fits.
    while (position < reply.size()) {
        const std::optional<std::int64_t> length = nextNumber(reply, position);
        if (!length || *length < 0 || position + static_cast<std::size_t>(*length) > reply.size() ||
            read.lines.size() >= static_cast<std::size_t>(kMaxEditLinesRead)) {
            return std::nullopt;
        }
        const auto size = static_cast<std::size_t>(*length);
        read.lines.push_back(unescapeProtocolText(reply.substr(position, size)));
        position += size + 1;
    }
    return read;
}

std::string formatListBoxContents(const ListBoxContents& contents)
{
    return formatEditLines(EditLines{contents.count, contents.items});
}

std::optional<ListBoxContents> parseListBoxContents(std::string_view reply)
{
    // List box items pass the same checks as edit lines, including the limit of kMaxEditLinesRead
    // entries.
    std::optional<EditLines> read = parseEditLines(reply);
    if (!read) {
        return std::nullopt;
    }
    return ListBoxContents{read->count, std::move(read->lines)};
}

} // namespace platform
