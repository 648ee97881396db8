#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A window handle as the Windows API gives it, cut to 32 bits; 0 means "no window".
using WindowHandle = std::uint32_t;
using ProcessId = std::uint32_t;
using ThreadId = std::uint32_t;

// A rectangle in screen pixels; right and bottom are exclusive as on Windows.
struct Rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool contains(std::int32_t x, std::int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

// One process of a snapshot, with its threads.
struct ProcessEntry
{
    ProcessId processId = 0;
    // The executable's file name without folder, as the process list names it.
    std::u16string exeFile;
    // The full path of the executable; empty when the system does not let us read it.
    std::u16string executablePath;
    std::vector<ThreadId> threadIds;
    // When the process started, in the system's own units; 0 when the system does not tell. An id is
    // given again to a new process once the old one has ended: the same id with the same start time is
    // the same process.
    std::uint64_t startTime = 0;
};

// Show commands of ShowWindow and of the program runner.
enum class ShowMode { Hide, ShowNormal, ShowMinimizedNoActivate, Show, Minimize, Restore };

enum class SystemCommand { Close, Restore };

// The mouse messages the supervisor posts to press a button.
enum class MouseMessage { Move, LeftButtonDown, LeftButtonUp };

// Answer of a list-box query about an index the list box does not have (LB_ERR).
constexpr int kListBoxError = -1;

// What a server window can sensibly show. The program behind a window may be broken or hostile, so a
// count or length it reports never sizes an allocation or a loop beyond these bounds: the rest is not read.
constexpr int kMaxListBoxItems = 4096;
constexpr std::size_t kMaxListBoxItemLength = 4096;
// The output memo of a server that has run for weeks.
constexpr std::size_t kMaxWindowTextLength = std::size_t{8} * 1024 * 1024;
constexpr std::size_t kMaxChildWindows = 4096;

// The lines of a multi-line edit box read in one go: the box's line count and its lines from one line
// on. Lines are numbered as the box numbers them; a box whose text ends with a line end has an empty
// last line, and an empty box has one empty line.
struct EditLines
{
    int count = 0;
    std::vector<std::u16string> lines;
};

// A list box read in one go: the count it reports and its items in order, at most kMaxListBoxItems of
// them, each at most kMaxListBoxItemLength characters.
struct ListBoxContents
{
    int count = 0;
    std::vector<std::u16string> items;
    bool operator==(const ListBoxContents&) const = default;
};

// At most this many lines of an edit box are read at once, each at most kMaxEditLineLength characters
// (a longer line reads cut).
constexpr int kMaxEditLinesRead = 4096;
constexpr std::size_t kMaxEditLineLength = 65535;

// The class-name buffer of GetClassNameW: longer class names are cut to this many characters.
constexpr std::size_t kMaxClassNameLength = 256;

} // namespace platform
