#pragma once

#include "platform/Text.h"
#include "platform/WindowTypes.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The expectations of a scenario, reported to whichever runner runs it: GoogleTest on Linux, the
// plain runner of the Windows test program under Wine. Failures are recorded, never thrown; a scenario
// returns early when a failed expectation leaves nothing further to check.
class ScenarioChecks
{
public:
    virtual ~ScenarioChecks() = default;

    // The file and line are those of the scenario's expectation (the builtins, unlike
    // std::source_location, are there in every compiler the project builds with).
    virtual void fail(const std::string& message, const char* file, int line) = 0;

    bool expect(bool condition, std::string_view what, const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        if (!condition) {
            fail(std::string(what), file, line);
        }
        return condition;
    }

    template <typename Actual, typename Expected>
    bool expectEqual(const Actual& actual, const Expected& expected, std::string_view what,
                     const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        const Actual wanted = static_cast<Actual>(expected);
        if (actual == wanted) {
            return true;
        }
        fail(std::string(what) + ": got " + describe(actual) + ", expected " + describe(wanted), file, line);
        return false;
    }

    static std::string describe(const std::u16string& text) { return '"' + platform::toUtf8(text) + '"'; }
    static std::string describe(const platform::Rect& rect)
    {
        std::ostringstream out;
        out << rect.left << ',' << rect.top << ',' << rect.right << ',' << rect.bottom;
        return out.str();
    }
    static std::string describe(const std::vector<std::u16string>& items)
    {
        std::string text = "{";
        for (const std::u16string& item : items) {
            text += (text.size() > 1 ? ", " : "") + describe(item);
        }
        return text + "}";
    }
    template <typename Number>
    static std::string describe(const Number& number)
    {
        return std::to_string(number);
    }
};

} // namespace testing_support
