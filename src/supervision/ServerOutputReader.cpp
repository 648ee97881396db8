#include "supervision/ServerOutputReader.h"

#include "platform/WindowSystem.h"

#include <algorithm>

namespace {

// How far above its place the last complete line seen is looked for: first near (a box that gained a
// few lines and dropped as many at the top), then far, before the box is read whole.
constexpr int kNearLookBack = 4;
constexpr int kFarLookBack = 256;
// Lines before the last one seen that must agree too.
constexpr int kContextLines = 4;

QStringView ViewOf(const std::u16string& line)
{
    return QStringView(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace

TServerOutputReader::TServerOutputReader(platform::WindowSystem& windows, qsizetype characterLimit)
    : fWindows(windows), fCharacterLimit(characterLimit)
{
}

qsizetype TServerOutputReader::FitToLimit(TServerTextLines& lines, bool finalLineEmpty) const
{
    const auto size = [&] {
        return lines.Characters() + 2 * lines.Count() - (finalLineEmpty || lines.IsEmpty() ? 0 : 2);
    };
    qsizetype dropped = 0;
    while (!lines.IsEmpty() && size() > fCharacterLimit) {
        lines.RemoveFirst(1);
        ++dropped;
    }
    return dropped;
}

void TServerOutputReader::Synchronise(platform::WindowHandle box, const TServerTextLines& whole)
{
    fInSync = false;
    fBox = box;
    const int count = fWindows.editLineCount(box);
    if (count < 2 || whole.IsEmpty()) {
        return;
    }
    const std::optional<platform::EditLines> read = fWindows.editLines(box, count - 2);
    if (!read || read->count != count || read->lines.size() != 2) {
        return;
    }
    const bool finalLineEmpty = read->lines[1].empty();
    // The whole read must end with these lines: else the box changed in between, wraps its lines or
    // holds more than a whole read gives, and it is read whole again next time.
    const int tail = finalLineEmpty ? 1 : 2;
    const qsizetype rows = count - (finalLineEmpty ? 1 : 0);
    if (whole.Count() < tail || whole.Count() > rows) {
        return;
    }
    for (int k = 0; k < tail; ++k) {
        if (whole.Line(whole.Count() - tail + k) != ViewOf(read->lines[static_cast<std::size_t>(k)])) {
            return;
        }
    }
    fRows = count;
    fCheckLine = read->lines[0];
    fFinalLineEmpty = finalLineEmpty;
    fRowOffset = rows - whole.Count();
    fLines = whole;
    fInSync = true;
}

int TServerOutputReader::FindCheckLine(const platform::EditLines& read, int first) const
{
    const int expected = fRows - 2;
    for (int place = std::min(expected, read.count - 2); place >= first; --place) {
        if (read.lines[static_cast<std::size_t>(place - first)] != fCheckLine) {
            continue;
        }
        bool agrees = true;
        for (int k = 1; agrees && k <= std::min(kContextLines, place - first); ++k) {
            const qsizetype seen = expected - k - fRowOffset;
            if (seen < 0) {
                break;
            }
            agrees = fLines.Line(seen) == ViewOf(read.lines[static_cast<std::size_t>(place - k - first)]);
        }
        if (agrees) {
            return place;
        }
    }
    return -1;
}

std::optional<TServerTextLines> TServerOutputReader::ReadNewLines(platform::WindowHandle box)
{
    if (!fInSync || box != fBox) {
        return std::nullopt;
    }
    const int expected = fRows - 2;
    for (const int lookBack : {kNearLookBack, kFarLookBack}) {
        const int first = std::max(0, expected - lookBack);
        const std::optional<platform::EditLines> read = fWindows.editLines(box, first);
        if (!read || read->count < 2) {
            break;
        }
        if (const int found = FindCheckLine(*read, first); found >= 0) {
            return FollowFrom(*read, first, found);
        }
        if (first == 0) {
            break;
        }
    }
    fInSync = false;
    return std::nullopt;
}

std::optional<TServerTextLines> TServerOutputReader::FollowFrom(const platform::EditLines& read, int first,
                                                                int found)
{
    // The box dropped this many lines at its top since the last reading.
    const qsizetype dropped = fRows - 2 - found;
    TServerTextLines lines = fLines;
    lines.RemoveFirst(std::max<qsizetype>(0, dropped - fRowOffset));
    qsizetype rowOffset = std::max<qsizetype>(0, fRowOffset - dropped);

    std::size_t next = static_cast<std::size_t>(found + 1 - first);
    if (!fFinalLineEmpty) {
        // The last line seen had no line end yet: it stays when the box still shows it as it was.
        if (!lines.IsEmpty() && lines.Line(lines.Count() - 1) == ViewOf(read.lines[next])) {
            ++next;
        } else {
            lines.RemoveLast();
        }
    }
    const bool finalLineEmpty = read.lines.back().empty();
    const std::size_t end = read.lines.size() - (finalLineEmpty ? 1 : 0);
    for (; next < end; ++next) {
        lines.Append(QString::fromStdU16String(read.lines[next]));
    }
    rowOffset += FitToLimit(lines, finalLineEmpty);
    if (lines.IsEmpty()) {
        fInSync = false;
        return std::nullopt;
    }
    fRows = read.count;
    fCheckLine = read.lines[static_cast<std::size_t>(read.count - 2 - first)];
    fFinalLineEmpty = finalLineEmpty;
    fRowOffset = rowOffset;
    fLines = lines;
    return lines;
}
