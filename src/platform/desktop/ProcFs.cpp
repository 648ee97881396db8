#include "platform/desktop/ProcFs.h"

#include "platform/Text.h"

#include <charconv>
#include <dirent.h>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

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
    std::ifstream file(processFolder + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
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
        // A process that ended while we looked has no threads left; it is not listed.
        if (!entry.threadIds.empty()) {
            processes.push_back(std::move(entry));
        }
    }
    return processes;
}

std::optional<ProcessId> processOfThread(ThreadId thread)
{
    std::ifstream status("/proc/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Tgid:")) {
            const std::size_t digits = line.find_first_not_of(" \t", 5);
            return digits == std::string::npos ? std::nullopt : numberOf(line.c_str() + digits);
        }
    }
    return std::nullopt;
}

bool isProcessAlive(ProcessId process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The state follows the command name, which stands in parentheses and may hold blanks itself.
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z' &&
           line[nameEnd + 2] != 'X';
}

} // namespace platform
