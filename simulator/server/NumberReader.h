#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// Turns the numbers of the server's files and options into values it can work with: a text that is no
// finite number gives the fallback, a number outside the range its nearest limit. Every value replaced
// that way is reported, named after the file or option it came from.
class NumberReader
{
public:
    explicit NumberReader(std::string source);

    // Nothing read (no text) gives the fallback without a report.
    double real(std::string_view key, const std::optional<std::string>& text, double fallback, double lowest,
                double highest);
    // The same, rounded to the nearest whole number.
    long long integer(std::string_view key, const std::optional<std::string>& text, long long fallback,
                      long long lowest, long long highest);

    const std::vector<std::string>& problems() const { return fProblems; }

private:
    void report(std::string_view key, const std::string& text, const std::string& used);

    std::string fSource;
    std::vector<std::string> fProblems;
};

} // namespace simulator
