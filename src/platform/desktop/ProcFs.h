#pragma once

#include "platform/WindowTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The running processes as /proc shows them: id, executable path (when we may read it), file name and
// threads.
std::vector<ProcessEntry> readProcFsSnapshot();

// The processes of a snapshot whose file name is one of the given names, each given as UTF-8 with A to
// Z lower-cased; only their threads are read, and of the others only the executable's link.
std::vector<ProcessEntry> readProcFsProcessesNamed(const std::vector<std::string>& loweredNames);

// The given processes (id and start time) that still run as the same program, each read as a snapshot
// reads it, in the given order; only their own /proc entries are read.
std::vector<ProcessEntry> readProcFsProcessesAgain(const std::vector<ProcessEntry>& known);

// The threads of one process; empty when it does not run or the id names a thread of another process.
std::vector<ThreadId> readProcessThreads(ProcessId process);

// The process a thread belongs to; nothing when the thread does not exist.
std::optional<ProcessId> processOfThread(ThreadId thread);

// False for a process that has ended, also while it waits as a zombie for its parent.
bool isProcessAlive(ProcessId process);

} // namespace platform
