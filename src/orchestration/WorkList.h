#pragma once

#include "core/DateTime.h"

#include <QString>

// One piece of remote work waiting for its time: from the magic file or a due scheduler action.
struct TWorkList
{
    static inline const QString kDone = QStringLiteral("DONE");

    QString Action;    // "STARTFLIGHPLAN", "CLOSE", "SHUTDOWN", "SAY", "COMPETITIONMODE", ...
    QString What;      // a server's display name in upper case, "PENDREL" or "dummy"
    QString Parameter; // the action's argument; kDone once carried out
    TDateTime Starttime;
    int Origin = -1; // 0 the magic file, 1 the scheduler, -1 a cleared entry
    // STARTFLIGHPLAN: stop after this flight, override the password, the new password (comma list).
    QString Extra1;

    // The flight plan is still being fetched; the entry blocks like one that is not yet due.
    bool Downloading = false;
    // The server index of the unit whose operation carries the entry out; it counts as carried out
    // once that operation has ended. -1: none is running.
    int RunningServerIndex = -1;
    // CLOSE PENDREL: the servers are being closed; the program closes when they are.
    bool ClosingProgram = false;
    // Finds the entry again after a download; 0 for none.
    int Id = 0;

    bool IsDone() const { return Parameter == kDone; }
};

// The name an entry's log lines carry as their origin.
QString GetOrigin(int origin);
