// Without a fuzzing engine, a target replays saved inputs: every file of the folders given, in name
// order. The first folder (the seed corpus) must hold inputs; the others (reproducers) may be empty or
// missing. A broken promise aborts, so the run fails.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path folder = argv[i];
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            if (i == 1) {
                std::fprintf(stderr, "no seed corpus in %s\n", argv[i]);
                return 1;
            }
            continue;
        }
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        if (i == 1 && files.empty()) {
            std::fprintf(stderr, "the seed corpus %s is empty\n", argv[i]);
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string input = fuzzing::readFile(file);
            std::fprintf(stderr, "replaying %s\n", file.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed\n", replayed);
    return 0;
}
