#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// True when the current user may create and change files in the directory.
bool hasWriteAccess(const std::u16string& directory);

// True when the file exists and cannot be opened for reading and writing without sharing:
// it is locked by another process, or it cannot be opened for writing at all.
bool isFileInUse(const std::u16string& fileName);

struct FileVersionInfo
{
    std::u16string internalName;
    std::u16string fileVersion;
};

// The version resource of an executable; empty fields when it has none.
FileVersionInfo fileVersionInfo(const std::u16string& executable);

enum class SpecialFolder { LocalAppData, RoamingAppData, Documents };

// Raised by specialFolderPath with the system's own messages.
class SpecialFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The path of a shell folder, without a trailing delimiter. Throws SpecialFolderError with
// "Argument ungültig" (unknown id), "Ordner existiert nicht" (missing folder) or
// "Ordner kann nicht ermittelt werden" (no path known).
std::u16string specialFolderPath(SpecialFolder folder);

enum class FileOperation { Copy, Move, Delete };

// Copies, moves or deletes files. Each source goes to the target of the same index; with a single
// target that is a directory, every source goes into it. With renameOnCollision, a file that would
// overwrite another gets a new name ("name - Copy.ext", "name - Copy (2).ext", ...).
// Returns false when any file could not be handled.
bool shellFileOperation(const std::vector<std::u16string>& sources, const std::vector<std::u16string>& targets,
                        FileOperation operation, bool renameOnCollision);

} // namespace platform
