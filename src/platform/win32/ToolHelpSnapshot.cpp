/*
 * Lists running processes with their threads through the tool-help API and returns them as plain
 * ProcessEntry values. A listing first gathers processes, from a process snapshot or from entries
 * the caller already holds, then walks one thread snapshot and hands each thread id to its owner
 * through a map from process id to vector index. Creation times stored in the entries let a later
 * call tell a surviving process from a new one with the same id. Handles belong to small
 * scope-bound owners, so early returns release them too. A failed process or thread snapshot gives
 * an empty list, not an error.
 */
#include "platform/win32/ToolHelpSnapshot.h"

#include "platform/Text.h"
#include "platform/win32/Win32Conversions.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <map>

namespace platform {

namespace {

// Closes a snapshot handle when it goes out of scope.
class SnapshotHandle
{
public:
    SnapshotHandle(DWORD flags, DWORD process) : fHandle(CreateToolhelp32Snapshot(flags, process)) {}
    ~SnapshotHandle()
    {
        if (valid()) {
            CloseHandle(fHandle);
        }
    }
    // A copy would close the same handle a second time.
    SnapshotHandle(const SnapshotHandle&) = delete;
    SnapshotHandle& operator=(const SnapshotHandle&) = delete;

    // CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE, so a test for null would
    // miss it.
    bool valid() const { return fHandle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return fHandle; }

private:
    HANDLE fHandle;
};

// The module list of a process starts with its executable, so one Module32FirstW call is enough. A
// refused snapshot and an empty module list both give an empty path.
std::u16string firstModulePath(ProcessId process)
{
    const SnapshotHandle modules(TH32CS_SNAPMODULE, process);
    if (!modules.valid()) {
        return {};
    }
    MODULEENTRY32W module{};
    // The tool-help calls fail unless dwSize is set first; the same holds for the process and
    // thread entries below.
    module.dwSize = sizeof module;
    return Module32FirstW(modules.get(), &module) ? fromWide(module.szExePath) : std::u16string();
}

// A process handle, closed when it goes out of scope.
class ProcessHandle
{
public:
    // The limited query right is enough for the times and the image name and is granted for more
    // processes than the full one. SYNCHRONIZE is what the wait in running() needs. A refused open
    // leaves a null handle, which the methods below test for.
    explicit ProcessHandle(ProcessId process)
        : fHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, process))
    {
    }
    ~ProcessHandle()
    {
        // OpenProcess fails with null, unlike the snapshot call with its INVALID_HANDLE_VALUE.
        if (fHandle != nullptr) {
            CloseHandle(fHandle);
        }
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // The creation time in 100-ns units since 1601; 0 when the system does not tell us.
    std::uint64_t creationTime() const
    {
        // GetProcessTimes needs room for four times, though just the first is used.
        FILETIME created{};
        FILETIME exited{};
        FILETIME kernel{};
        FILETIME user{};
        if (fHandle == nullptr || !GetProcessTimes(fHandle, &created, &exited, &kernel, &user)) {
            return 0;
        }
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined. High 1 and low 5 give 4294967301.
        return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    }
    // The full path of the program, as the first module names it; empty when the system does not tell.
    std::u16string imagePath() const
    {
        wchar_t path[MAX_PATH * 4];
        // Counts characters, not bytes: 1040 on the way in, the length without the terminating
        // null on the way out. A path that does not fit makes the call fail and comes back empty.
        DWORD size = sizeof path / sizeof path[0];
        if (fHandle == nullptr || !QueryFullProcessImageNameW(fHandle, 0, path, &size)) {
            return {};
        }
        return fromWide(std::wstring(path, size));
    }
    // A process object outlives its process while handles to it are open: only one not yet signalled runs.
    bool running() const { return fHandle != nullptr && WaitForSingleObject(fHandle, 0) == WAIT_TIMEOUT; }

private:
    HANDLE fHandle;
};

// Fills in the thread ids of processes found earlier and drops the entries that get none. The
// entries must come with empty thread lists, or old ids would keep an ended process listed.
void addThreadsOf(std::vector<ProcessEntry>& processes)
{
    std::map<ProcessId, std::size_t> indexOf;
    for (std::size_t index = 0; index < processes.size(); ++index) {
        // emplace keeps the first index of a repeated id, so a second entry with that id gets no
        // threads and is erased below.
        indexOf.emplace(processes[index].processId, index);
    }
    // A thread snapshot covers the whole system whatever process id is passed, hence the lookup of
    // the owner in the loop.
    const SnapshotHandle threads(TH32CS_SNAPTHREAD, 0);
    if (!threads.valid()) {
        // Without threads no entry can be shown to be alive, so the result is the same as if each
        // had ended.
        processes.clear();
        return;
    }
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(threads.get(), &thread); more; more = Thread32Next(threads.get(), &thread)) {
        const auto owner = indexOf.find(thread.th32OwnerProcessID);
        if (owner != indexOf.end()) {
            processes[owner->second].threadIds.push_back(thread.th32ThreadID);
        }
    }
    // A process that ended since it was found has no threads left: it is not listed.
    std::erase_if(processes, [](const ProcessEntry& process) { return process.threadIds.empty(); });
}

} // namespace

// Processes and threads come from the same snapshot and so fit together without a second look.
// Unlike in addThreadsOf, an entry without threads stays in the list.
std::vector<ProcessEntry> takeToolHelpSnapshot()
{
    std::vector<ProcessEntry> processes;
    const SnapshotHandle snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
    if (!snapshot.valid()) {
        return processes;
    }
    std::map<ProcessId, std::size_t> indexOf;
    PROCESSENTRY32W process{};
    process.dwSize = sizeof process;
    for (BOOL more = Process32FirstW(snapshot.get(), &process); more; more = Process32NextW(snapshot.get(), &process)) {
        // Id 0 is the system idle process. It cannot be opened, and a module snapshot takes 0 to
        // mean the calling process, which would give the entry our own path.
        if (process.th32ProcessID == 0) {
            continue;
        }
        ProcessEntry entry;
        entry.processId = process.th32ProcessID;
        entry.exeFile = fromWide(process.szExeFile);
        entry.executablePath = firstModulePath(process.th32ProcessID);
        entry.startTime = ProcessHandle(process.th32ProcessID).creationTime();
        // Taken before the push, the size is the index the entry is about to get.
        indexOf.emplace(entry.processId, processes.size());
        processes.push_back(std::move(entry));
    }
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread)) {
        const auto owner = indexOf.find(thread.th32OwnerProcessID);
        if (owner != indexOf.end()) {
            processes[owner->second].threadIds.push_back(thread.th32ThreadID);
        }
    }
    return processes;
}

std::vector<ProcessEntry> takeToolHelpSnapshotOf(const std::vector<std::u16string>& exeFiles)
{
    std::vector<ProcessEntry> processes;
    std::vector<std::u16string> wanted;
    for (const std::u16string& name : exeFiles) {
        wanted.push_back(lowerAscii(name));
    }
    {
        // The inner scope closes the process snapshot before addThreadsOf takes its own of the
        // threads.
        const SnapshotHandle snapshot(TH32CS_SNAPPROCESS, 0);
        if (!snapshot.valid()) {
            return processes;
        }
        PROCESSENTRY32W process{};
        process.dwSize = sizeof process;
        for (BOOL more = Process32FirstW(snapshot.get(), &process); more;
             more = Process32NextW(snapshot.get(), &process)) {
            std::u16string exeFile = fromWide(process.szExeFile);
            if (process.th32ProcessID == 0 ||
                std::find(wanted.begin(), wanted.end(), lowerAscii(exeFile)) == wanted.end()) {
                continue;
            }
            ProcessEntry entry;
            entry.processId = process.th32ProcessID;
            entry.exeFile = std::move(exeFile);
            entry.executablePath = firstModulePath(process.th32ProcessID);
            entry.startTime = ProcessHandle(process.th32ProcessID).creationTime();
            processes.push_back(std::move(entry));
        }
    }
    if (!processes.empty()) {
        addThreadsOf(processes);
    }
    return processes;
}

// Works from the ids alone: each is opened, checked and described through its own handle, so no
// process snapshot is needed. The entries are built anew, with thread ids as they are now.
std::vector<ProcessEntry> takeToolHelpProcessesAgain(const std::vector<ProcessEntry>& known)
{
    std::vector<ProcessEntry> processes;
    for (const ProcessEntry& process : known) {
        if (process.processId == 0) {
            continue;
        }
        // An id is given again once its process has ended: the creation time tells the new one apart.
        const ProcessHandle handle(process.processId);
        if (handle.running() && handle.creationTime() == process.startTime) {
            ProcessEntry entry;
            entry.processId = process.processId;
            entry.startTime = process.startTime;
            entry.executablePath = handle.imagePath();
            // For C:\Tools\app.exe the last separator is at 8, so the name starts at 9. Without a
            // separator find_last_of gives npos, and adding 1 wraps to 0: the whole text is the
            // name, and an empty path gives an empty name.
            entry.exeFile = entry.executablePath.substr(entry.executablePath.find_last_of(u"\\/") + 1);
            processes.push_back(std::move(entry));
        }
    }
    if (!processes.empty()) {
        addThreadsOf(processes);
    }
    return processes;
}

std::vector<ThreadId> takeToolHelpThreadsOf(ProcessId process)
{
    std::vector<ThreadId> threads;
    const SnapshotHandle snapshot(TH32CS_SNAPTHREAD, 0);
    if (process == 0 || !snapshot.valid()) {
        return threads;
    }
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot.get(), &thread); more; more = Thread32Next(snapshot.get(), &thread)) {
        if (thread.th32OwnerProcessID == process) {
            threads.push_back(thread.th32ThreadID);
        }
    }
    return threads;
}

} // namespace platform
