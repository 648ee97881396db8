/*
 * Gives the fuzz targets a private scratch folder, whole-file reading and writing, splitting of
 * the input and a way to stop on a broken promise. The folder is made on first use and shared by
 * later calls in the process. A failed write goes through the same check as a failed promise, so
 * it also ends in an abort.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fuzzing {

namespace {

class ScratchFolder
{
public:
    ScratchFolder()
        : fPath(std::filesystem::temp_directory_path() / ("pendrel-fuzz-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(fPath);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(fPath, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return fPath; }

private:
    std::filesystem::path fPath;
};

} // namespace

const std::filesystem::path& scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path();
}

void writeFile(const std::filesystem::path& file, std::string_view bytes)
{
    // A failure to create the folder is not reported here; it shows up when the stream cannot be
    // opened and the check below fails.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out), "the scratch file could not be written", file.string());
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The parts are views into the input and must not outlive it. Empty parts are kept: "a,,b" cut at
// commas gives "a", "" and "b", and an empty input gives one empty part.
std::vector<std::string_view> split(std::string_view input, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = input.find(separator); at != std::string_view::npos;
         at = input.find(separator, start)) {
        parts.push_back(input.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(input.substr(start));
    return parts;
}

void fail(const char* what, std::string_view detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    if (!detail.empty()) {
        // The detail is a view without a closing null, so its length is passed along.
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    }
    std::abort();
}

} // namespace fuzzing
