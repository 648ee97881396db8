#pragma once

#include <QString>

class TTaskList;

// The countdowns the server's status box shows in this cycle, as its unit keeps them.
struct TCountdowns
{
    static constexpr QStringView kJoinLabel = u"Stopjoin in:";
    static constexpr QStringView kRaceStartLabel = u"Race starts in:";

    QString JoinLabel = kJoinLabel.toString(); // the label beside the countdown field
    QString JoinTime;                          // "h:mm:ss", empty when not shown
    QString RaceStartTime;
};

// What the task database says of the running task.
struct TTaskDatabaseFacts
{
    bool Known = false; // the database knows the task
    QString ShortName;
    QString BestResult;
    QString BestOnlineResult;
};

// The description of the running task that pilots get on asking TASKINFO: landscape, name, distance,
// when the race starts, each turnpoint's sector, wind, clouds and thermals.
class TTaskDescription
{
public:
    // taskId: the active task; facts: what the database says, nothing when it is not used.
    TTaskDescription(const TTaskList& tasks, int taskId);

    QString Text(int status, const TCountdowns& countdowns, const TTaskDatabaseFacts* facts) const;

    // "2:30" for 150 seconds, "2" for 120: whole minutes, and two-digit seconds when there are any.
    static QString MinutesText(qint64 seconds);

private:
    QString Title(const TTaskDatabaseFacts* facts) const;
    QString Distance() const;
    QString RaceStart(const TCountdowns& countdowns) const;
    int SecondsToRaceStart(const TCountdowns& countdowns) const;
    QString Turnpoints() const;
    QString Wind() const;
    QString CloudsAndThermals() const;

    const TTaskList& fTasks;
    int fTaskId;
};
