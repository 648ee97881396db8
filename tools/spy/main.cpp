// pendrel-spy: what the supervisor sees of a server program's windows, and a hand on them.
//
//   pendrel-spy <executable> [--cut <n>]              list processes, windows, controls (texts cut
//                                                     after n characters when asked)
//   pendrel-spy [<executable>] --type <handle> <text> set a control's text and press Enter in it
//   pendrel-spy [<executable>] --click <handle> <x> <y>
//                                                     click at a point of a window or control,
//                                                     relative to its top-left corner
//   pendrel-spy --fault <fault> <pid> [value]         make a running simulator show a fault
//   pendrel-spy --help

#include "platform/Text.h"
#include "spy/FaultInjector.h"
#include "spy/WindowSpy.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kUsage = R"(usage:
  pendrel-spy <executable> [--cut <n>]
      Lists the running processes of that program with their windows and controls: handle, id,
      class, rectangle, text and list-box items. A control's rectangle is relative to its window:
      left and top from the window's top-left corner (frame and title bar included), right and
      bottom from its right and bottom edges. --cut <n> shows only the first n characters of texts.
  pendrel-spy [<executable>] --type <handle> <text>
      Sets the text of a control (the server's input box) and presses Enter in it.
  pendrel-spy [<executable>] --click <handle> <x> <y>
      Clicks at a point of a window or control, relative to its top-left corner. The server's
      start/stop button: the main window at (width - 100, height - 56), (700, 544) for 800 x 600.
      A "Confirm" box's buttons: their own handles at (5, 5).
  pendrel-spy --fault <fault> <pid> [value]
      Makes a running simulator show a fault: hang [ms, 0: for good], crash, refuseclose [0|1],
      loaddelay <ms>, stayopen [0|1], noconfirm [0|1]. A switch without a value is switched on.
)";

// Accepts a text only if all of it is one decimal number. "12x", " 12" and "+12" give nothing, and
// so does a number beyond long long.
std::optional<long long> numberOf(const std::string& text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() ? std::optional(value)
                                                                                     : std::nullopt;
}

// Negative coordinates are allowed. The range is checked before the cast, so a larger number is
// refused instead of being cut down to a different point.
std::optional<std::int32_t> coordinateOf(const std::string& text)
{
    const std::optional<long long> value = numberOf(text);
    return value && *value >= INT32_MIN && *value <= INT32_MAX
               ? std::optional(static_cast<std::int32_t>(*value))
               : std::nullopt;
}

// Handles are read as decimal, and 0 is refused. A hexadecimal "0x1A" fails as well, because the
// number ends at the x.
std::optional<platform::WindowHandle> handleOf(const std::string& text)
{
    const std::optional<long long> value = numberOf(text);
    return value && *value > 0 && *value <= UINT32_MAX
               ? std::optional(static_cast<platform::WindowHandle>(*value))
               : std::nullopt;
}

// Exit code 2 marks a wrong command line; 1 is left for a request that was understood but did not
// succeed.
int usage()
{
    std::cerr << kUsage;
    return 2;
}

int list(tools::WindowSpy& spy, const std::string& executableArgument)
{
    std::error_code error;
    // The spy compares whole paths, so links and dot parts are resolved first. On an error the
    // path comes back empty, which matches no process, and the result is 1.
    const std::filesystem::path executable = std::filesystem::weakly_canonical(executableArgument, error);
    const int found = spy.list(platform::fromUtf8(executable.string()), std::cout);
    if (found == 0) {
        std::cout << "no process runs " << executable.string() << '\n';
    }
    return found > 0 ? 0 : 1;
}

int fault(platform::WindowSystem& windows, const std::vector<std::string>& words)
{
    // words holds "--fault", the fault name, the process id and perhaps a value. The size is
    // tested before words[2] is read, and a missing or malformed id ends in the usage text below.
    const std::optional<long long> process = words.size() >= 3 ? numberOf(words[2]) : std::nullopt;
    if (words.size() < 3 || words.size() > 4 || !process || *process <= 0 || *process > UINT32_MAX) {
        return usage();
    }
    tools::FaultInjector injector(windows);
    // A value left out is passed as an empty string; the injector then chooses the default or
    // refuses it.
    if (!injector.inject(static_cast<platform::ProcessId>(*process), words[1],
                         words.size() == 4 ? words[3] : "")) {
        std::cerr << "pendrel-spy: " << injector.error() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        return usage();
    }
    if (words[0] == "--help" || words[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    // Help and an empty command line are dealt with before this, so neither needs a window system.
    const std::unique_ptr<platform::WindowSystem> windows = platform::createSystemWindowSystem();
    if (words[0] == "--fault") {
        return fault(*windows, words);
    }
    // The executable may come first; working a control does not need it.
    const std::string executable = words[0].starts_with("--") ? std::string() : words[0];
    // With the executable removed, the option is at words[0] in both forms: "server.exe --type 42
    // hi" becomes "--type 42 hi".
    if (!executable.empty()) {
        words.erase(words.begin());
    }
    std::size_t cut = std::string::npos;
    if (words.size() == 2 && words[0] == "--cut") {
        const std::optional<long long> length = numberOf(words[1]);
        if (!length || *length < 0) {
            return usage();
        }
        cut = static_cast<std::size_t>(*length);
        // Clearing the words makes "--cut 10" end in the listing branch below, like a bare
        // executable. Without an executable that branch prints the usage text.
        words.clear();
    }
    tools::WindowSpy spy(*windows, cut);
    if (words.empty()) {
        return executable.empty() ? usage() : list(spy, executable);
    }
    // A handle that cannot be read stays empty and matches neither option below, so it falls
    // through to the usage text.
    const std::optional<platform::WindowHandle> handle = words.size() > 1 ? handleOf(words[1]) : std::nullopt;
    // The text has to arrive as a single argument; one with spaces must be quoted in the shell, or
    // the word count no longer fits.
    if (words[0] == "--type" && words.size() == 3 && handle) {
        return spy.type(*handle, platform::fromUtf8(words[2])) ? 0 : 1;
    }
    // Both coordinates are read only if the words are there. "--click 65 700 544" has four words
    // and gives x 700 and y 544; with 544 missing, y stays empty and the call ends in the usage
    // text.
    const std::optional<std::int32_t> x = words.size() > 2 ? coordinateOf(words[2]) : std::nullopt;
    const std::optional<std::int32_t> y = words.size() > 3 ? coordinateOf(words[3]) : std::nullopt;
    if (words[0] == "--click" && words.size() == 4 && handle && x && y) {
        return spy.click(*handle, *x, *y) ? 0 : 1;
    }
    return usage();
}
