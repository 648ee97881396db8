/*
 * Checks a fault name and its value before anything goes to a simulator. inject() looks the name
 * up, lets valueFor() fill in a default or refuse the value, and only then calls send(), which is
 * implemented per platform. A refusal leaves its reason in fError.
 */
#include "spy/FaultInjector.h"

#include <algorithm>
#include <charconv>

namespace tools {

namespace {

bool isSwitch(const std::string& fault)
{
    return fault == "refuseclose" || fault == "stayopen" || fault == "noconfirm";
}

// The whole text must be one number that fits an int: "12ms" stops at the m and is refused, and so
// is a number too large.
bool isCount(const std::string& value)
{
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return !value.empty() && error == std::errc() && end == value.data() + value.size() && number >= 0;
}

} // namespace

FaultInjector::FaultInjector(platform::WindowSystem& windows) : fWindows(windows) {}

const std::vector<std::string>& FaultInjector::faultNames()
{
    static const std::vector<std::string> names{"hang",      "crash",    "refuseclose",
                                                "loaddelay", "stayopen", "noconfirm"};
    return names;
}

std::string FaultInjector::valueFor(const std::string& fault, const std::string& value)
{
    // An empty result means refusal, so crash, which takes no value, answers with the marker
    // "none"; inject() turns that back into an empty value before sending.
    if (fault == "crash") {
        return value.empty() ? "none" : std::string();
    }
    if (value.empty()) {
        // Only loaddelay has no default, so leaving its value out is refused.
        return fault == "hang" ? "0" : isSwitch(fault) ? "1" : std::string();
    }
    if (!isCount(value) || (isSwitch(fault) && value != "0" && value != "1")) {
        return std::string();
    }
    return value;
}

bool FaultInjector::inject(platform::ProcessId process, const std::string& fault, const std::string& value)
{
    const std::vector<std::string>& names = faultNames();
    if (std::find(names.begin(), names.end(), fault) == names.end()) {
        fError = "unknown fault " + fault;
        return false;
    }
    const std::string sent = valueFor(fault, value);
    if (sent.empty()) {
        fError = "the fault " + fault + " does not take the value \"" + value + "\"";
        return false;
    }
    return send(process, fault, sent == "none" ? std::string() : sent);
}

} // namespace tools
