#pragma once

#include "platform/Power.h"

// The computer's power actions; false when the system refuses.
inline bool ShutdownComputer(platform::Power& power, platform::ShutdownAction action, bool force)
{
    return power.shutdown(action, force);
}

inline bool Hibernate(platform::Power& power) { return power.hibernate(); }
