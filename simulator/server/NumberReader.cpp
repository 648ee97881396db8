/*
 * Checks number texts against a range, hands back a value to work with and notes every
 * replacement. readReal() sorts the text into a class, real() turns that class into the value, a
 * limit or the fallback, and integer() rounds what real() returns. The problem lines pile up in
 * the reader, so one reader can serve a whole source and be asked at the end.
 */
#include "simulator/server/NumberReader.h"

#include "simulator/server/IniFile.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace simulator {

namespace {

enum class Reading
{
    Number,
    TooLarge,
    TooSmall,
    NoNumber
};

// A decimal number too long for a double is still a number: only its sign matters then.
Reading readReal(const std::string& item, double& value)
{
    // from_chars() skips no leading blanks and takes no plus sign, so real() trims first and "+5"
    // is no number. The whole text must be used up: "12km" stops at the "k" and is refused.
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || end != item.data() + item.size()) {
        return Reading::NoNumber;
    }
    if (error == std::errc::result_out_of_range) {
        return item.front() == '-' ? Reading::TooSmall : Reading::TooLarge;
    }
    if (error != std::errc() || std::isnan(value)) {
        return Reading::NoNumber;
    }
    // The text "inf" parses without an error, so it is sorted out here as beyond the range.
    return std::isinf(value) ? (value < 0 ? Reading::TooSmall : Reading::TooLarge) : Reading::Number;
}

std::string shown(double value)
{
    // Fifteen digits show a limit of 1000000000 in full; the default of six would give 1e+09.
    std::ostringstream text;
    text.precision(15);
    text << value;
    return text.str();
}

} // namespace

NumberReader::NumberReader(std::string source) : fSource(std::move(source)) {}

void NumberReader::report(std::string_view key, const std::string& text, const std::string& used)
{
    // A value of thousands of digits is named by its start.
    constexpr std::size_t kShownLength = 40;
    const std::string given = text.size() > kShownLength ? text.substr(0, kShownLength) + "..." : text;
    fProblems.push_back(fSource + ": " + std::string(key) + "=" + given + " cannot be used; " + used +
                        " instead");
}

double NumberReader::real(std::string_view key, const std::optional<std::string>& text, double fallback,
                          double lowest, double highest)
{
    if (!text) {
        return fallback;
    }
    const std::string item = trimmed(*text);
    double value = 0;
    switch (readReal(item, value)) {
    case Reading::NoNumber:
        report(key, item, shown(fallback));
        // The fallback is not checked against the range, so a caller can pass one outside it to
        // recognise unusable text.
        return fallback;
    case Reading::TooLarge:
        value = highest;
        break;
    case Reading::TooSmall:
        value = lowest;
        break;
    case Reading::Number:
        if (value >= lowest && value <= highest) {
            return value;
        }
        value = value < lowest ? lowest : highest;
        break;
    }
    report(key, item, shown(value));
    return value;
}

long long NumberReader::integer(std::string_view key, const std::optional<std::string>& text,
                                long long fallback, long long lowest, long long highest)
{
    // The range fits a double exactly as long as it stays within 2^53, which every limit here does.
    const double value = real(key, text, static_cast<double>(fallback), static_cast<double>(lowest),
                              static_cast<double>(highest));
    // Halves round away from zero, so 2.5 gives 3; whole-number limits keep the rounded value in
    // range.
    return std::llround(value);
}

} // namespace simulator
