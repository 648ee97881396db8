#pragma once

// The clock timer is shared with the web clients below supervision.
#include "core/ClockTimer.h"
