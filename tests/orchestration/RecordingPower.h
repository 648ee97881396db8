#pragma once

#include "platform/Power.h"

#include <string>
#include <vector>

// The computer's power service of a test: records every request and answers as the test says, so no
// test ever reaches the real one.
class TRecordingPower final : public platform::Power
{
public:
    // What the system answers; false: it refuses (no right, service unreachable).
    bool Accepts = true;
    std::vector<std::string> Calls;

    bool shutdown(platform::ShutdownAction action, bool force) override
    {
        Calls.push_back(std::string(action == platform::ShutdownAction::PowerOff ? "power off" : "reboot") +
                        (force ? " forced" : ""));
        return Accepts;
    }
    bool hibernate() override
    {
        Calls.emplace_back("hibernate");
        return Accepts;
    }
};
