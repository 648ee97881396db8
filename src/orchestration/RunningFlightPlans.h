#pragma once

#include <QString>

class TMainController;

// Which files the supervised servers hold now, so that an editor does not rewrite them underneath:
// the flight plan of a unit's running task (its race may have rewritten it, and it is put back from
// its backup when the task ends), the list "Pendrel.sfl" a running server was started with, and the
// list "Pendrel.list" every unit keeps of its tasks and writes again when it goes.
class TRunningFlightPlans
{
public:
    static inline const QString kUnitList = QStringLiteral("Pendrel.list");
    static inline const QString kServerList = QStringLiteral("Pendrel.sfl");

    explicit TRunningFlightPlans(TMainController& controller) : fController(controller) {}

    // The display name of the server whose running task flies this flight plan; empty when none.
    QString ServerRunning(const QString& flightPlan) const;
    // The display name of the server whose unit owns this list file; empty when none does.
    QString ServerOwningList(const QString& listFile) const;

private:
    TMainController& fController;
};
