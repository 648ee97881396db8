#pragma once

#include "platform/WindowTypes.h"

#include <optional>
#include <vector>

namespace platform {

// The running processes as /proc shows them: id, executable path (when we may read it), file name and
// threads.
std::vector<ProcessEntry> readProcFsSnapshot();

// The threads of one process; empty when it does not run or the id names a thread of another process.
std::vector<ThreadId> readProcessThreads(ProcessId process);

// The process a thread belongs to; nothing when the thread does not exist.
std::optional<ProcessId> processOfThread(ThreadId thread);

// False for a process that has ended, also while it waits as a zombie for its parent.
bool isProcessAlive(ProcessId process);

} // namespace platform
