#pragma once

#include "platform/WindowTypes.h"
#include "supervision/ServerTextLines.h"

#include <optional>
#include <string>

namespace platform {
class WindowSystem;
}

// Follows a server's output box line by line, so that a cycle reads what the box gained, not all of
// it. After a whole read it learns where the box's lines stand; each later reading asks for the line
// count and the few lines from the last complete line seen on, checks that line (and a few before it)
// where it was or a few lines higher (the box drops its oldest lines when full), and adds the lines
// after it. Whenever the box does not match what was seen (cleared, shrunk, scrolled further, lines
// wrapped, the window gone) it gives nothing, and the caller reads the box whole again.
// What it gives is always what a whole read would have given: the box's lines, at most
// characterLimit characters of them with CR LF between lines, the newest whole lines kept.
class TServerOutputReader
{
public:
    TServerOutputReader(platform::WindowSystem& windows, qsizetype characterLimit);

    // The box's lines, read from the last reading on; nothing when the box must be read whole.
    std::optional<TServerTextLines> ReadNewLines(platform::WindowHandle box);
    // Takes what a whole read of the box gave and learns where its lines stand, for the next reading.
    void Synchronise(platform::WindowHandle box, const TServerTextLines& whole);
    void Forget() { fInSync = false; }

private:
    std::optional<TServerTextLines> FollowFrom(const platform::EditLines& read, int first, int found);
    // The place of the last complete line seen among the lines read from first on, -1 when not there.
    int FindCheckLine(const platform::EditLines& read, int first) const;
    // Drops the oldest lines until the text fits the limit; returns how many were dropped.
    qsizetype FitToLimit(TServerTextLines& lines, bool finalLineEmpty) const;

    platform::WindowSystem& fWindows;
    qsizetype fCharacterLimit;
    bool fInSync = false;
    platform::WindowHandle fBox = 0;
    // The box's line count at the last reading, and its last complete line (the one before its last).
    int fRows = 0;
    std::u16string fCheckLine;
    // The box's text ended with a line end: its last line was empty and is no line of the output.
    bool fFinalLineEmpty = false;
    // Lines at the top of the box that the snapshot left out to stay within the limit.
    qsizetype fRowOffset = 0;
    TServerTextLines fLines;
};
