#pragma once

#include "platform/WindowTypes.h"

#include <string>

namespace platform {

// Starts a program the way the shell's "open" does, detached from this process: an executable file is
// run with the parameters (split at blanks, double quotes group) in the working folder; any other file
// is handed to xdg-open. The show mode reaches the program as PENDREL_SHOW_MODE. True when the program
// was started.
bool runDetached(const std::u16string& file, const std::u16string& parameters, const std::u16string& workingFolder,
                 ShowMode showMode);

} // namespace platform
