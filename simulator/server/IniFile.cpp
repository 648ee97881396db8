/*
 * Parses INI text into one flat map from section and key to value, and offers typed lookups on top
 * of it. Loading reads the whole file and hands it to the parser, so a file and a string follow
 * the same rules. Names are lower-cased both when stored and when looked up; values keep their
 * case. Typed lookups convert at each call and return the caller's fallback if the value is
 * missing or does not parse.
 */
#include "simulator/server/IniFile.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace simulator {

std::string lowerAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // The cast is needed because tolower is undefined for negative values, which bytes above
        // 127 have where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string trimmed(std::string_view text)
{
    // Control characters such as tab and CR count as blank too. Bytes of 128 and more do not, so
    // UTF-8 letters at either end survive.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

namespace {

template <typename Number>
std::optional<Number> parseNumber(std::string_view text)
{
    const std::string item = trimmed(text);
    Number result{};
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), result);
    // The number must reach the end of the text, so "12abc" is refused instead of read as 12. A
    // value out of range and a leading plus sign are refused as well.
    if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
        return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<long long> parseInteger(std::string_view text)
{
    return parseNumber<long long>(text);
}

std::optional<double> parseReal(std::string_view text)
{
    return parseNumber<double>(text);
}

namespace {

std::string keyOf(std::string_view section, std::string_view key)
{
    // A parsed line cannot contain a line feed, so the separator keeps section "ab" with key "c"
    // apart from section "a" with key "bc".
    return lowerAscii(section) + '\n' + lowerAscii(key);
}

} // namespace

IniFile IniFile::load(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return IniFile();
    }
    std::ostringstream content;
    content << stream.rdbuf();
    IniFile result = parse(content.str());
    result.fLoaded = true;
    return result;
}

IniFile IniFile::parse(std::string_view content)
{
    IniFile result;
    // A UTF-8 byte order mark would otherwise stick to the first line and keep a section header
    // there from being recognised.
    if (content.starts_with("\xEF\xBB\xBF")) {
        content.remove_prefix(3);
    }
    std::string section;
    std::istringstream lines{std::string(content)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::string item = trimmed(line);
        if (item.size() >= 2 && item.front() == '[' && item.back() == ']') {
            section = trimmed(std::string_view(item).substr(1, item.size() - 2));
            continue;
        }
        // Only the first equals sign splits the line, so "a=b=c" gives key "a" the value "b=c".
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0 || item.front() == ';') {
            continue;
        }
        const std::string key = keyOf(section, trimmed(std::string_view(item).substr(0, equals)));
        // The first of several equal keys wins, as try_emplace leaves an existing entry alone.
        result.fValues.try_emplace(key, trimmed(std::string_view(item).substr(equals + 1)));
    }
    return result;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
    const auto it = fValues.find(keyOf(section, key));
    return it != fValues.end() ? std::optional<std::string>(it->second) : std::nullopt;
}

std::string IniFile::text(std::string_view section, std::string_view key, std::string fallback) const
{
    // A key that is present with an empty value returns the empty text, not the fallback.
    return value(section, key).value_or(std::move(fallback));
}

long long IniFile::integer(std::string_view section, std::string_view key, long long fallback) const
{
    const std::optional<std::string> found = value(section, key);
    return found ? parseInteger(*found).value_or(fallback) : fallback;
}

double IniFile::real(std::string_view section, std::string_view key, double fallback) const
{
    const std::optional<std::string> found = value(section, key);
    return found ? parseReal(*found).value_or(fallback) : fallback;
}

} // namespace simulator
