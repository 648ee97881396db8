#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What every fuzz target shares: the entry point libFuzzer calls, a scratch folder for the readers
// that only read files, and a check that stops the run when a promise of a reader is broken.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzing {

// A folder of this process below the system's temporary folder, removed when the process ends.
const std::filesystem::path& scratchFolder();

// Writes the bytes as the whole file, creating its folders.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);

// The input cut at every occurrence of the separator; an input without one is one part.
std::vector<std::string_view> split(std::string_view input, char separator);

// Prints what failed and aborts, so that both the fuzzing engine and the replay see a crash.
[[noreturn]] void fail(const char* what, std::string_view detail = {});

inline void check(bool condition, const char* what, std::string_view detail = {})
{
    if (!condition) {
        fail(what, detail);
    }
}

} // namespace fuzzing
