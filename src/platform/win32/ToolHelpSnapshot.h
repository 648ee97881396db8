#pragma once

#include "platform/WindowTypes.h"

#include <string>
#include <vector>

namespace platform {

// Every running process with its threads, from one tool-help snapshot; the full path of each comes from
// the first module of a module snapshot of that process, and stays empty where that is refused.
std::vector<ProcessEntry> takeToolHelpSnapshot();

// The processes of a snapshot whose file name is one of the given names (A to Z compared ignoring case);
// only theirs are asked for their path, and the threads are read only when one was found.
std::vector<ProcessEntry> takeToolHelpSnapshotOf(const std::vector<std::u16string>& exeFiles);

// The given processes that still run with the creation time they had when listed, from one thread
// snapshot and without walking or reading any other process.
std::vector<ProcessEntry> takeToolHelpProcessesAgain(const std::vector<ProcessEntry>& known);

// The threads of one process from a thread snapshot, without reading any process's modules; empty when
// the process does not run.
std::vector<ThreadId> takeToolHelpThreadsOf(ProcessId process);

} // namespace platform
