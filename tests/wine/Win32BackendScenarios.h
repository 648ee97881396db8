#pragma once

#include "WindowSeamScenarios.h"

namespace testing_support {

// What only the Win32 backend has to show: the rules for awkward windows and processes on a real
// window system, and the operating-system services beside the window seam.
const std::vector<Scenario>& win32BackendScenarios();

} // namespace testing_support
