#pragma once

#include <memory>

namespace platform {

enum class ShutdownAction { PowerOff, Reboot };

// The whole-computer power actions. Each returns false when the system refuses or lacks the service.
class Power
{
public:
    virtual ~Power() = default;

    virtual bool shutdown(ShutdownAction action, bool force) = 0;
    // Hibernate with wake events disabled.
    virtual bool hibernate() = 0;
};

// The power service of the system this program runs on.
std::unique_ptr<Power> createSystemPower();

} // namespace platform
