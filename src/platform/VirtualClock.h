#pragma once

#include "platform/Clock.h"

namespace platform {

// A clock that only moves when told to; sleeping advances it at once.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(std::int64_t utcMilliseconds = 0, std::uint32_t tickCount = 0)
        : fUtc(utcMilliseconds), fTick(tickCount)
    {
    }

    std::int64_t utcMilliseconds() const override { return fUtc; }
    std::uint32_t tickCount() const override { return fTick; }
    void sleep(std::uint32_t milliseconds) override { advance(milliseconds); }

    void advance(std::uint32_t milliseconds)
    {
        fUtc += milliseconds;
        fTick += milliseconds;
    }
    void setUtcMilliseconds(std::int64_t value) { fUtc = value; }

private:
    std::int64_t fUtc;
    std::uint32_t fTick;
};

} // namespace platform
