#pragma once

#include <QStringView>

#include <span>

// What a pilot line changes in the pilot list.
enum class TPilotChange
{
    None,
    Crashed,
    Finished,
    Turned,
    StartedFlight,
    Landed,
    Joined,
    StartedTask,
    Restarted,
    Connected,
    Disconnected
};

// One fixed server text about a pilot: the pilot's name stands before it in the line.
struct TPilotPattern
{
    QStringView Text;
    TPilotChange Change = TPilotChange::None;
    int ServerlistEvent = -1;
    // The automatic-text event the pilot's name is collected for; -1 for none.
    int AutomaticEvent = -1;
    // A line that contains this text (any letter case) is not this pattern's.
    QStringView Unless;
};

// The pilot patterns in the order they are tried; a line belongs to the first that occurs in it.
std::span<const TPilotPattern> PilotPatterns();

struct TPilotMatch
{
    const TPilotPattern* Pattern = nullptr;
    // Where the pattern first occurs in the line: the pilot's name stands before it.
    qsizetype At = -1;
};

// The first pattern of the table that occurs in the line, found in one pass over the line; no pattern
// when none occurs.
TPilotMatch FindPilotPattern(QStringView line);
