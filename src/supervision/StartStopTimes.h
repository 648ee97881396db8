#pragma once

#include "supervision/ServerUnitView.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform {
class Clock;
}
class TUserQuestions;
struct TConfiguration;

// The start row and the stop row of a supervision unit: the operator arms a moment at which the server is
// started, or tried or forced to stop, and the unit acts on it in its cycle. Edited moments are checked
// when confirmed; a moment in the past is a question to the operator, never acted on silently.
class TStartStopTimes
{
public:
    static const QString kDontStop;
    static const QString kTryStop;
    static const QString kForceStop;
    static const QString kStartAt;
    static const QString kDontStart;

    // useUtc is read at every use: the unit's settings copy changes with each task.
    TStartStopTimes(const platform::Clock& clock, const TConfiguration& config, TUserQuestions& questions,
                    std::function<int()> status);
    TStartStopTimes(const TStartStopTimes&) = delete;
    TStartStopTimes& operator=(const TStartStopTimes&) = delete;

    const TTimeRowDisplay& StartRow() const { return fStart; }
    const TTimeRowDisplay& StopRow() const { return fStop; }
    // "Now" of all start and stop moments: UTC or local time as the settings say.
    TDateTime Now() const;

    void ChangeStartServerLabel(const QString& mode);
    void ChangeStopServerLabel(const QString& mode);
    // The stop row can be used only while the server runs or a start is armed.
    void ChangeStartServer();
    void SetStartMoment(TDateTime moment) { fStart.Moment = moment; }
    void SetStopMoment(TDateTime moment) { fStop.Moment = moment; }
    // The confirm buttons: the first click edits, the second checks and arms.
    void btnChangeStartDateClick();
    void btnChangeStopDateClick();

    bool StartArmed() const;
    bool StopArmed() const;
    // Keeps the rows that are not armed a little in the future, so arming one starts from a sensible moment.
    void ModifyStartStopDateTime();
    // Both rows an hour from now, today.
    void ResetTimes();

private:
    void EnableStopServerCaption(bool doEnable);
    void ConfirmStart();
    void Edit(TTimeRowDisplay& row);
    static void Confirm(TTimeRowDisplay& row);
    TDateTime NowPlusMinutes(int minutes) const;
    // The answer of a question may come after the unit is gone.
    std::function<void(bool)> Guarded(std::function<void(bool)> onAnswer);

    const platform::Clock& fClock;
    const TConfiguration& fConfig;
    TUserQuestions& fQuestions;
    std::function<int()> fStatus;
    TTimeRowDisplay fStart;
    TTimeRowDisplay fStop;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
