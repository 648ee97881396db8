#pragma once

#include <cstdint>

namespace platform {

// The one source of "now", tick counts and sleeps, so that tests advance time instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t utcMilliseconds() const = 0;
    // Milliseconds since an arbitrary start; wraps around like the system tick count.
    virtual std::uint32_t tickCount() const = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
};

class SystemClock final : public Clock
{
public:
    std::int64_t utcMilliseconds() const override;
    std::uint32_t tickCount() const override;
    void sleep(std::uint32_t milliseconds) override;
};

} // namespace platform
