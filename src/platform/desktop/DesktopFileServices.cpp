// File services of POSIX systems.
#include "platform/FileServices.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path toPath(const std::u16string& text) { return fs::path(toUtf8(text)); }

// Asks for both kinds of lock, since on Linux fcntl and flock locks do not see each other. F_GETLK
// takes no lock: it overwrites the probe with a conflicting one, or sets its type to F_UNLCK when
// there is none. Start and length are zero, which covers the whole file.
bool lockedByOtherProcess(int fd)
{
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
        return true;
    }
    // flock has no query, so the lock is tried without waiting and given back at once. Only
    // EWOULDBLOCK means that somebody holds it; other errors count as not locked.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK;
    }
    flock(fd, LOCK_UN);
    return false;
}

// An empty variable is treated like an unset one. Without a usable HOME the result is empty, which
// specialFolderPath turns into an exception.
std::u16string environmentFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && *value) {
        return fromUtf8(value);
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        return {};
    }
    return fromUtf8(std::string(home) + "/" + fallbackBelowHome);
}

// Numbers the name before its extension: if "a.txt" is taken, it tries "a - Copy.txt", then "a -
// Copy (2).txt", and so on until a name is free.
fs::path collisionFreeTarget(const fs::path& target)
{
    std::error_code error;
    if (!fs::exists(target, error)) {
        return target;
    }
    const auto stem = target.stem().string();
    const auto extension = target.extension().string();
    for (int number = 1;; ++number) {
        const auto suffix = number == 1 ? std::string(" - Copy") : " - Copy (" + std::to_string(number) + ")";
        auto candidate = target.parent_path() / (stem + suffix + extension);
        if (!fs::exists(candidate, error)) {
            return candidate;
        }
    }
}

bool handleOne(const fs::path& source, fs::path target, FileOperation operation, bool renameOnCollision)
{
    std::error_code error;
    if (operation == FileOperation::Delete) {
        // A source that does not exist removes nothing and so counts as failure. The error must be
        // checked too, because remove_all reports a failure as the largest possible count, which
        // is also above 0.
        return fs::remove_all(source, error) > 0 && !error;
    }
    // Moving "/x/f.txt" to the existing folder "/y" means "/y/f.txt". This comes before the
    // collision check, which would otherwise find the folder itself taken and pick "/y - Copy".
    if (fs::is_directory(target, error)) {
        target /= source.filename();
    }
    if (renameOnCollision) {
        target = collisionFreeTarget(target);
    }
    if (operation == FileOperation::Copy) {
        fs::copy(source, target, fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
        return !error;
    }
    fs::rename(source, target, error);
    if (error) { // across file systems a move is a copy and a delete
        error.clear();
        fs::copy(source, target, fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
        return !error && fs::remove_all(source, error) > 0;
    }
    return true;
}

} // namespace

bool hasWriteAccess(const std::u16string& directory)
{
    const auto path = toUtf8(directory);
    // Creating an entry in a folder needs the search permission as well as the write permission.
    // eaccess checks with the effective user, the one that file operations run under.
    return !path.empty() && fs::is_directory(path) && eaccess(path.c_str(), W_OK | X_OK) == 0;
}

bool isFileInUse(const std::u16string& fileName)
{
    const auto path = toUtf8(fileName);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) {
        return false;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // Any failure to open for reading and writing reads as "in use", a missing permission
    // included.
    if (fd < 0) {
        return true;
    }
    const bool locked = lockedByOtherProcess(fd);
    close(fd);
    return locked;
}

FileVersionInfo fileVersionInfo(const std::u16string&)
{
    // Executables on this system carry no version resource.
    return {};
}

std::u16string specialFolderPath(SpecialFolder folder)
{
    std::u16string path;
    switch (folder) {
    case SpecialFolder::LocalAppData:
        path = environmentFolder("XDG_DATA_HOME", ".local/share");
        break;
    case SpecialFolder::RoamingAppData:
        path = environmentFolder("XDG_CONFIG_HOME", ".config");
        break;
    case SpecialFolder::Documents:
        path = environmentFolder("XDG_DOCUMENTS_DIR", "Documents");
        break;
    default:
        throw SpecialFolderError("Argument ungültig");
    }
    if (path.empty()) {
        throw SpecialFolderError("Ordner kann nicht ermittelt werden");
    }
    // Drops trailing slashes, but leaves a lone "/" as it is.
    while (path.size() > 1 && path.back() == u'/') {
        path.pop_back();
    }
    std::error_code error;
    if (!fs::is_directory(toPath(path), error)) {
        throw SpecialFolderError("Ordner existiert nicht");
    }
    return path;
}

bool shellFileOperation(const std::vector<std::u16string>& sources, const std::vector<std::u16string>& targets,
                        FileOperation operation, bool renameOnCollision)
{
    if (operation != FileOperation::Delete && targets.empty()) {
        return false;
    }
    bool allDone = true;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // A single target serves all sources; otherwise they pair up by position. With three
        // sources and two targets, the third source gets an empty target and fails while the
        // others are still handled.
        const auto& target = operation == FileOperation::Delete ? std::u16string()
                             : targets.size() == 1          ? targets.front()
                             : i < targets.size()           ? targets[i]
                                                            : std::u16string();
        if (operation != FileOperation::Delete && target.empty()) {
            allDone = false;
            continue;
        }
        // handleOne stands before the &&, so an earlier failure does not keep the remaining
        // sources from being processed.
        allDone = handleOne(toPath(sources[i]), toPath(target), operation, renameOnCollision) && allDone;
    }
    return allDone;
}

} // namespace platform
