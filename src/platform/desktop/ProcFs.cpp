#include "platform/desktop/ProcFs.h"

#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

// The start of a small /proc file, in a few system calls and no allocation: these are read for every
// process every second.
std::string_view readStart(const std::string& path, char* buffer, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, buffer + filled, size - filled);
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return std::string_view(buffer, filled);
}

std::optional<std::uint32_t> numberOf(std::string_view digits)
{
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [last, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc() || last != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> numberOf(const char* name)
{
    std::uint32_t value = 0;
    const char* end = name + std::char_traits<char>::length(name);
    const auto [last, error] = std::from_chars(name, end, value);
    if (name == end || error != std::errc() || last != end) {
        return std::nullopt;
    }
    return value;
}

// The numeric entries of a /proc folder, in the order the system lists them.
std::vector<std::uint32_t> numericEntries(const std::string& folder)
{
    std::vector<std::uint32_t> numbers;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return numbers;
    }
    while (const dirent* entry = readdir(directory)) {
        if (const std::optional<std::uint32_t> number = numberOf(entry->d_name)) {
            numbers.push_back(*number);
        }
    }
    closedir(directory);
    return numbers;
}

std::string executableOf(const std::string& processFolder)
{
    char buffer[4096];
    const ssize_t length = readlink((processFolder + "/exe").c_str(), buffer, sizeof buffer);
    std::string path = length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
    // A program whose file was deleted while it runs is still that program (as on Windows, where its
    // file cannot be deleted at all): the system only marks its path.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) {
        path.resize(path.size() - kDeleted.size());
    }
    return path;
}

std::string commandNameOf(const std::string& processFolder)
{
    char buffer[64];
    const std::string_view text = readStart(processFolder + "/comm", buffer, sizeof buffer);
    return std::string(text.substr(0, text.find('\n')));
}

// The fields of /proc/<id>/stat after the command name, which stands in parentheses and may hold
// blanks itself: the state first. Empty when the process is gone.
std::string_view fieldsAfterName(std::string_view stat)
{
    const std::string_view line = stat.substr(0, stat.find('\n'));
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd == std::string_view::npos || nameEnd + 2 >= line.size() ? std::string_view() : line.substr(nameEnd + 2);
}

// The state, thread count (field 20) and start time (clock ticks since boot, field 22) of a process;
// nothing when it is gone.
struct ProcessStat
{
    char state = 'X';
    std::uint32_t threads = 0;
    std::uint64_t startTime = 0;
};

std::optional<ProcessStat> readProcessStat(const std::string& processFolder)
{
    char buffer[512];
    const std::string_view fields = fieldsAfterName(readStart(processFolder + "/stat", buffer, sizeof buffer));
    if (fields.empty()) {
        return std::nullopt;
    }
    ProcessStat stat;
    stat.state = fields[0];
    // The state is field 3 of the line; field n is the (n - 3)th after it.
    std::size_t start = 0;
    const auto readField = [&fields, &start](int skip, auto& value) {
        for (int skipped = 0; skipped < skip && start != std::string_view::npos; ++skipped) {
            start = fields.find(' ', start);
            start = start == std::string_view::npos ? start : start + 1;
        }
        if (start != std::string_view::npos) {
            const std::string_view text = fields.substr(start, fields.find(' ', start) - start);
            std::from_chars(text.data(), text.data() + text.size(), value);
        }
    };
    readField(20 - 3, stat.threads);
    readField(22 - 20, stat.startTime);
    return stat;
}

std::uint64_t startTimeOf(const std::string& processFolder)
{
    const std::optional<ProcessStat> stat = readProcessStat(processFolder);
    return stat ? stat->startTime : 0;
}

// The threads of a process as its thread folder lists them. A process with one thread has that one
// alone, under its own id: its folder need not be read for every server at every look.
std::vector<ThreadId> threadsOf(const std::string& processFolder, ProcessId process, const ProcessStat& stat)
{
    return stat.threads == 1 ? std::vector<ThreadId>{process} : numericEntries(processFolder + "/task");
}

bool runs(const ProcessStat& stat)
{
    return stat.state != 'Z' && stat.state != 'X';
}

} // namespace

std::vector<ProcessEntry> readProcFsSnapshot()
{
    std::vector<ProcessEntry> processes;
    for (const std::uint32_t id : numericEntries("/proc")) {
        const std::string folder = "/proc/" + std::to_string(id);
        ProcessEntry entry;
        entry.processId = id;
        const std::string path = executableOf(folder);
        entry.executablePath = fromUtf8(path);
        entry.exeFile = fromUtf8(path.empty() ? commandNameOf(folder) : path.substr(path.rfind('/') + 1));
        entry.threadIds = numericEntries(folder + "/task");
        entry.startTime = startTimeOf(folder);
        // A process that ended while we looked has no threads left; it is not listed.
        if (!entry.threadIds.empty()) {
            processes.push_back(std::move(entry));
        }
    }
    return processes;
}

std::vector<ProcessEntry> readProcFsProcessesNamed(const std::vector<std::string>& loweredNames)
{
    std::vector<ProcessEntry> processes;
    // The system keeps at most this many bytes of a command name: a longer name is never one.
    constexpr std::size_t kCommandNameLength = 15;
    const bool commandNamesCanMatch = std::any_of(loweredNames.begin(), loweredNames.end(),
                                                  [](const std::string& name) { return name.size() <= kCommandNameLength; });
    std::string lowered;
    for (const std::uint32_t id : numericEntries("/proc")) {
        const std::string folder = "/proc/" + std::to_string(id);
        const std::string path = executableOf(folder);
        if (path.empty() && !commandNamesCanMatch) {
            continue;
        }
        const std::string name = path.empty() ? commandNameOf(folder) : path.substr(path.rfind('/') + 1);
        lowered.assign(name);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (std::find(loweredNames.begin(), loweredNames.end(), lowered) == loweredNames.end()) {
            continue;
        }
        ProcessEntry entry;
        entry.processId = id;
        // A process that ended since its link was read has no stat line left: it is not listed.
        const std::optional<ProcessStat> stat = readProcessStat(folder);
        if (!stat) {
            continue;
        }
        entry.executablePath = fromUtf8(path);
        entry.exeFile = fromUtf8(name);
        entry.threadIds = threadsOf(folder, id, *stat);
        entry.startTime = stat->startTime;
        if (!entry.threadIds.empty()) {
            processes.push_back(std::move(entry));
        }
    }
    return processes;
}

std::vector<ProcessEntry> readProcFsProcessesAgain(const std::vector<ProcessEntry>& known)
{
    std::vector<ProcessEntry> processes;
    for (const ProcessEntry& process : known) {
        // /proc also answers for the id of a thread, but one given the id after the process ended
        // started later than it did: the start time tells both a new process and a thread apart.
        const std::string folder = "/proc/" + std::to_string(process.processId);
        const std::optional<ProcessStat> stat = process.processId != 0 ? readProcessStat(folder) : std::nullopt;
        if (!stat || !runs(*stat) || stat->startTime != process.startTime) {
            continue;
        }
        ProcessEntry entry;
        entry.processId = process.processId;
        entry.startTime = stat->startTime;
        const std::string path = executableOf(folder);
        entry.executablePath = fromUtf8(path);
        entry.exeFile = fromUtf8(path.empty() ? commandNameOf(folder) : path.substr(path.rfind('/') + 1));
        entry.threadIds = threadsOf(folder, process.processId, *stat);
        if (!entry.threadIds.empty()) {
            processes.push_back(std::move(entry));
        }
    }
    return processes;
}

std::vector<ThreadId> readProcessThreads(ProcessId process)
{
    // /proc also answers for the id of any thread, and lists its whole process's threads under it.
    if (process == 0 || processOfThread(process) != process || !isProcessAlive(process)) {
        return {};
    }
    return numericEntries("/proc/" + std::to_string(process) + "/task");
}

std::optional<ProcessId> processOfThread(ThreadId thread)
{
    // "Tgid:" comes within the first lines, after the command name (at most 64 bytes escaped).
    char buffer[1024];
    const std::string_view status = readStart("/proc/" + std::to_string(thread) + "/status", buffer, sizeof buffer);
    for (std::size_t start = 0; start < status.size();) {
        const std::size_t end = std::min(status.find('\n', start), status.size());
        const std::string_view line = status.substr(start, end - start);
        if (line.starts_with("Tgid:")) {
            const std::size_t digits = line.find_first_not_of(" \t", 5);
            return digits == std::string_view::npos ? std::nullopt : numberOf(line.substr(digits));
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool isProcessAlive(ProcessId process)
{
    const std::optional<ProcessStat> stat = readProcessStat("/proc/" + std::to_string(process));
    return stat && runs(*stat);
}

} // namespace platform
