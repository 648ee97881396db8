#pragma once

#include "platform/WindowTypes.h"

#include <vector>

namespace platform {

// Every running process with its threads, from one tool-help snapshot; the full path of each comes from
// the first module of a module snapshot of that process, and stays empty where that is refused.
std::vector<ProcessEntry> takeToolHelpSnapshot();

// The threads of one process from a thread snapshot, without reading any process's modules; empty when
// the process does not run.
std::vector<ThreadId> takeToolHelpThreadsOf(ProcessId process);

} // namespace platform
