#pragma once

#include "platform/WindowSystem.h"

#include <string>
#include <vector>

namespace tools {

// Tells a running simulator to show one of its faults, through its control channel. The faults:
//   hang [milliseconds]      stops answering for that long; 0 or nothing: for good
//   crash                    ends at once
//   refuseclose [0|1]        the close command does nothing
//   loaddelay <milliseconds> loading a task takes that long
//   stayopen [0|1]           the window stays after its close was confirmed
//   noconfirm [0|1]          stopping a task shows no "Confirm" box
// A switch without a value is switched on.
class FaultInjector
{
public:
    explicit FaultInjector(platform::WindowSystem& windows);

    static const std::vector<std::string>& faultNames();

    // False, with the reason in error(), when the fault or its value is unknown or the program could
    // not be told.
    bool inject(platform::ProcessId process, const std::string& fault, const std::string& value);
    const std::string& error() const { return fError; }

private:
    // The fault's value as sent; empty when it has none or the value given does not fit.
    std::string valueFor(const std::string& fault, const std::string& value);
    bool send(platform::ProcessId process, const std::string& fault, const std::string& value);

    platform::WindowSystem& fWindows;
    std::string fError;
};

} // namespace tools
