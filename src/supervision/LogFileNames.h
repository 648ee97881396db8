#pragma once

#include "core/DateTime.h"

#include <QString>

#include <functional>

namespace platform {
class Clock;
}
class TTaskList;
struct TConfiguration;

// Names of log files and mail subjects from the operator's patterns: the placeholders <SERVERNAME>,
// <DISPLAYNAME>, <DATE>, <TIME>, <STARTDATE>, <STARTTIME>, <FPL> and <RACENUMBER> are replaced, in
// any letter case, and a file name is made safe.
class TLogFileNames
{
public:
    struct Parts
    {
        const platform::Clock& Clock;
        const TConfiguration& Config; // the unit's own copy of the settings
        TTaskList& Tasks;             // the active flight plan
        int ServerIndex;
    };

    explicit TLogFileNames(Parts parts) : fParts(parts) {}

    // The UTC moment the task was first seen running; never when not set.
    std::function<TDateTime()> OnGiveMeStartDateTime;
    // The race number of the task's race result file; asked only when the pattern needs it.
    std::function<QString()> OnGiveMeRaceNumber;

    QString GetFullFilename(const QString& pattern, bool makeSafe) const;

    // Each of the characters : \ / ? * < > | [ ] becomes "-".
    static QString MakeSafe(QString name);

private:
    QString FlightPlanFileName() const;
    TDateTime StartDateTime() const;

    Parts fParts;
};
