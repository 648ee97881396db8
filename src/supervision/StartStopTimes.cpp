/*
 * Keeps a start row and a stop row, each with a moment, a mode and a button, and decides when a
 * row counts as armed. Choosing a mode arms its row at once; a click on the row's button opens it
 * for editing, and the next click checks the moment and either arms the row again or asks the
 * operator. The two rows depend on each other: the stop row is usable only while the server status
 * is above 0 or a start mode is chosen, and confirming a start checks the stop moment again.
 */
#include "supervision/StartStopTimes.h"

#include "core/TimeFunctions.h"
#include "settings/Configuration.h"
#include "supervision/UserQuestions.h"

using namespace Qt::Literals::StringLiterals;

const QString TStartStopTimes::kDontStop = u"Don't stop the server"_s;
const QString TStartStopTimes::kTryStop = u"Try to stop Server at"_s;
const QString TStartStopTimes::kForceStop = u"Force server to stop at"_s;
const QString TStartStopTimes::kStartAt = u"Start this server automatically at"_s;
const QString TStartStopTimes::kDontStart = u"Don't start this server automatically"_s;

namespace {
constexpr double kSecondsPerMinute = 60.0;
// The button picture is also the state of a row: both click handlers, StartArmed and StopArmed
// test it, so changing a picture changes what the unit acts on.
constexpr int kArmedPicture = 1;
constexpr int kEditingPicture = 2;
} // namespace

TStartStopTimes::TStartStopTimes(const platform::Clock& clock, const TConfiguration& config,
                                 TUserQuestions& questions, std::function<int()> status)
    : fClock(clock), fConfig(config), fQuestions(questions), fStatus(std::move(status))
{
    // The fields of a new unit are filled in local time, whatever the settings say later.
    const TDateTime localNow = GetCurrentTime(fClock, false);
    fStart.Moment = localNow.addSeconds(60 * kSecondsPerMinute);
    fStop.Moment = localNow.addSeconds(120 * kSecondsPerMinute);
    // The last call reaches fStatus through ChangeStartServer, so the status function must already
    // work while this object is being built.
    ChangeStopServerLabel(kDontStop);
    ChangeStartServerLabel(kDontStart);
}

TDateTime TStartStopTimes::Now() const
{
    return GetCurrentTime(fClock, fConfig.UseUTC);
}

TDateTime TStartStopTimes::NowPlusMinutes(int minutes) const
{
    return Now().addSeconds(minutes * kSecondsPerMinute);
}

void TStartStopTimes::ChangeStartServerLabel(const QString& mode)
{
    fStart.Mode = mode;
    const bool startAt = mode == kStartAt;
    // One hour is added once: a moment of 10:00 chosen at 10:30 becomes 11:00.
    if (startAt && fStart.Moment < Now()) {
        fStart.Moment = fStart.Moment.addSeconds(60 * kSecondsPerMinute);
    }
    fStart.Colour = startAt ? TModeLabelColour::Green : TModeLabelColour::Navy;
    fStart.ModePicture = startAt ? 3 : 4;
    fStart.FieldsEnabled = false;
    fStart.ButtonVisible = startAt;
    fStart.ButtonPicture = kArmedPicture;
    // Must come after ButtonVisible is set, because ChangeStartServer reads it to decide whether
    // the stop row may be used.
    ChangeStartServer();
}

void TStartStopTimes::ChangeStopServerLabel(const QString& mode)
{
    fStop.Mode = mode;
    fStop.ButtonPicture = kArmedPicture;
    fStop.ButtonVisible = mode != kDontStop;
    fStop.FieldsEnabled = false;
    if (mode == kTryStop || mode == kForceStop) {
        fStop.Colour = TModeLabelColour::Red;
    } else {
        fStop.Colour = fStop.Clickable ? TModeLabelColour::Navy : TModeLabelColour::Black;
    }
    fStop.ModePicture = mode == kTryStop ? 1 : mode == kForceStop ? 2 : 0;
}

void TStartStopTimes::ChangeStartServer()
{
    EnableStopServerCaption(fStatus() > 0 || fStart.ButtonVisible);
}

void TStartStopTimes::EnableStopServerCaption(bool doEnable)
{
    // Set before ChangeStopServerLabel runs below, which picks the colour of the "don't stop" mode
    // from it.
    fStop.Clickable = doEnable;
    if (doEnable) {
        // Red marks a chosen stop mode, which stays in force when the row is enabled again.
        if (fStop.Colour != TModeLabelColour::Red) {
            fStop.Colour = TModeLabelColour::Navy;
        }
        return;
    }
    fStop.Colour = TModeLabelColour::WindowText;
    // Disabling the row also drops a stop mode chosen earlier.
    ChangeStopServerLabel(kDontStop);
}

void TStartStopTimes::Edit(TTimeRowDisplay& row)
{
    row.ButtonPicture = kEditingPicture;
    row.FieldsEnabled = true;
}

void TStartStopTimes::Confirm(TTimeRowDisplay& row)
{
    row.ButtonPicture = kArmedPicture;
    row.FieldsEnabled = false;
}

std::function<void(bool)> TStartStopTimes::Guarded(std::function<void(bool)> onAnswer)
{
    // The lambda holds only a weak reference, so it does not prolong the life of this object; once
    // fAlive is gone the answer is dropped and the captured this is not touched.
    return [alive = std::weak_ptr<int>(fAlive), onAnswer = std::move(onAnswer)](bool yes) {
        if (alive.lock()) {
            onAnswer(yes);
        }
    };
}

void TStartStopTimes::btnChangeStartDateClick()
{
    if (fStart.ButtonPicture != kEditingPicture) {
        Edit(fStart);
        return;
    }
    // At 12:00:00 a start at 12:00:30 raises the question, while one at 12:01:00 is accepted.
    if (fStart.Moment < NowPlusMinutes(1)) {
        // Yes keeps the row in editing for the operator to fix.
        fQuestions.Ask(TUserQuestion::FixStartTime(), Guarded([this](bool fix) {
                           if (!fix) {
                               ChangeStartServerLabel(kDontStart);
                           }
                       }));
        return;
    }
    ConfirmStart();
}

void TStartStopTimes::ConfirmStart()
{
    Confirm(fStart);
    if (fStop.ButtonVisible) {
        // A stop moment is only sound relative to the start just armed: check it again.
        Edit(fStop);
        btnChangeStopDateClick();
    }
}

void TStartStopTimes::btnChangeStopDateClick()
{
    if (fStop.ButtonPicture != kEditingPicture) {
        Edit(fStop);
        return;
    }
    const bool beforeStart = fStatus() < 2;
    // Below status 2 the stop must lie at least five minutes after the start moment: with a start
    // at 18:00, 18:04 raises the question and 18:05 passes. From status 2 on, one minute from now
    // is enough.
    const TDateTime limit = beforeStart ? fStart.Moment.addSeconds(5 * kSecondsPerMinute) : NowPlusMinutes(1);
    if (fStop.Moment < limit) {
        fQuestions.Ask(TUserQuestion::FixStopTime(beforeStart), Guarded([this](bool fix) {
                           if (!fix) {
                               ChangeStopServerLabel(kDontStop);
                           }
                       }));
        return;
    }
    Confirm(fStop);
}

bool TStartStopTimes::StartArmed() const
{
    // The picture alone is not enough, since the "don't start" mode also carries the armed picture
    // but hides the button.
    return fStart.ButtonVisible && fStart.ButtonPicture == kArmedPicture;
}

bool TStartStopTimes::StopArmed() const
{
    return fStop.ButtonVisible && fStop.ButtonPicture == kArmedPicture;
}

void TStartStopTimes::ModifyStartStopDateTime()
{
    if (fStop.Mode == kDontStop) {
        const TDateTime startLessAnHour = fStart.Moment.addSeconds(-60 * kSecondsPerMinute);
        // With a start at 15:00 the stop becomes 16:00 when it is 13:30, but 16:30 when it is
        // 14:30, as the start is then less than an hour away.
        fStop.Moment = startLessAnHour > Now() ? fStart.Moment.addSeconds(60 * kSecondsPerMinute)
                                               : NowPlusMinutes(120);
    }
    if (fStart.Mode == kDontStart) {
        fStart.Moment = NowPlusMinutes(60);
    }
}

void TStartStopTimes::ResetTimes()
{
    const TDateTime now = Now();
    const TDateTime today = TDateTime::fromDateAndTime(now.date(), NowPlusMinutes(60).time());
    fStart.Moment = today;
    fStop.Moment = today;
}
