/*
 * Composes the description of one task as lines of text, reading the values from the task list by
 * the task id. Text first makes sure the task has a path, then joins the sections in a fixed
 * order; the race start is told only below status 4. The object keeps just a reference to the task
 * list, which must outlive it, while countdowns and database facts are handed in with each call.
 */
#include "supervision/TaskDescription.h"

#include "core/TextFunctions.h"
#include "flightplans/TaskList.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NL = u"\r\n"_s;

// To the nearest integer, halves to the even neighbour.
qint64 Rounded(double value)
{
    // nearbyint follows the floating-point rounding mode, by default to the nearest even number
    // for halves: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<qint64>(std::nearbyint(value));
}

QString Number(qint64 value)
{
    return QString::number(value);
}

} // namespace

TTaskDescription::TTaskDescription(const TTaskList& tasks, int taskId) : fTasks(tasks), fTaskId(taskId) {}

QString TTaskDescription::MinutesText(qint64 seconds)
{
    return FormatMinutesSeconds(static_cast<int>(seconds / 60), static_cast<int>(seconds % 60), false);
}

QString TTaskDescription::Text(int status, const TCountdowns& countdowns,
                               const TTaskDatabaseFacts* facts) const
{
    // Without a path there is no task to describe, so the error sentence is the whole answer.
    if (fTasks.GetTaskPath(fTaskId).isEmpty()) {
        return u"Taskinfo error. Could not find the right flighplan."_s;
    }
    QString text = u"Welcome to the wonderful "_s + fTasks.GetLandscape(fTaskId) + u'.' + NL;
    text += Title(facts);
    text += Distance();
    if (status < 4) {
        text += RaceStart(countdowns);
    }
    text += Turnpoints();
    text += Wind();
    text += CloudsAndThermals();
    return text;
}

QString TTaskDescription::Title(const TTaskDatabaseFacts* facts) const
{
    QString text = u"Todays task is called "_s + fTasks.GetTaskDisplayName(fTaskId) + u'.';
    // Null facts and facts about an unknown task both give the short title; null has to be tested
    // first.
    if (facts == nullptr || !facts->Known) {
        return text + NL;
    }
    return text + u" and is a official Condor-Club Task."_s + NL + u"Best results for "_s + facts->ShortName +
           u':' + NL + u"Offline = "_s + facts->BestResult + u" and Online = "_s + facts->BestOnlineResult +
           NL;
}

QString TTaskDescription::Distance() const
{
    QString text = u"According to the flightplan you have to fly "_s;
    const int count = fTasks.GetTurnPointCount(fTaskId);
    // Three entries are no waypoints: entry 0, which Turnpoints skips too, the start and the
    // finish. Five entries therefore give 2 waypoints.
    if (count > 3) {
        text += u"through "_s + Number(count - 3) + u" waypoints "_s;
    }
    return text + u"over a distance of "_s + Number(Rounded(fTasks.GetTaskTotalDistance(fTaskId))) +
           u"km."_s + NL;
}

int TTaskDescription::SecondsToRaceStart(const TCountdowns& countdowns) const
{
    // While joining is still open, the race start lies behind the join countdown by the delay,
    // which is kept in minutes: 120 seconds left and a delay of 1.5 give 120 + 90 = 210 seconds.
    if (countdowns.JoinLabel == TCountdowns::kJoinLabel) {
        return ParseHourMinuteSecond(countdowns.JoinTime, u':') +
               static_cast<int>(Rounded(fTasks.GetRaceStartDelay(fTaskId) * 60));
    }
    if (countdowns.JoinLabel == TCountdowns::kRaceStartLabel) {
        return ParseHourMinuteSecond(countdowns.RaceStartTime, u':');
    }
    // With another label the start is not known, and RaceStart leaves its sentence out for 0.
    return 0;
}

QString TTaskDescription::RaceStart(const TCountdowns& countdowns) const
{
    const int seconds = SecondsToRaceStart(countdowns);
    if (seconds <= 0) {
        return {};
    }
    const QString in = seconds >= 60 ? MinutesText(seconds) + u" minutes"_s : Number(seconds) + u" seconds"_s;
    // Rounded before the test, so a window of 0.4 minutes counts as none and is announced as a
    // regatta start.
    const qint64 window = Rounded(fTasks.GetStartTimeWindow(fTaskId));
    if (window != 0) {
        return u"The race will start in "_s + in + u" with a open start window for "_s + Number(window) +
               u" minutes."_s + NL;
    }
    return u"The race will start with a regatta start in "_s + in + u'.' + NL;
}

QString TTaskDescription::Turnpoints() const
{
    QString text;
    const int count = fTasks.GetTurnPointCount(fTaskId);
    // Entry 0 is left out; entry 1 is the start and the last one the finish, so entry 2 is called
    // waypoint 1.
    for (int i = 1; i < count; ++i) {
        const TTurnpoint point = fTasks.GetTurnPoint(fTaskId, i);
        // Tested before the finish: with only two entries, entry 1 is both first and last and is
        // described as the start.
        if (i == 1) {
            text += u"The start at "_s + point.Name + u" goes through a "_s;
        } else if (i == count - 1) {
            text += u"You will finish at "_s + point.Name + u" which is a "_s;
        } else {
            text += u"Waypoint "_s + Number(i - 1) + u" - "_s + point.Name + u" - is a "_s;
        }
        // For type 1 the altitude is the middle of the window: altitude 1000 and height 400 give
        // 800m to 1200m. For other types Width is the lower limit, with values below 1 read as
        // ground, and Height the upper one.
        if (point.SectorType == 1) {
            text += u"window between "_s + Number(point.Altitude - point.Height / 2) + u"m and "_s +
                    Number(point.Height / 2 + point.Altitude) + u'm';
        } else {
            text += u"classic sector from "_s + (point.Width < 1 ? u"ground"_s : Number(point.Width) + u'm') +
                    u" up to "_s + Number(point.Height) + u'm';
        }
        text += NL;
    }
    return text;
}

QString TTaskDescription::Wind() const
{
    // Rounding to tenths comes first, so a speed of 0.04 counts as no wind. 5.04 becomes 5.0 and
    // is shown as 18 km/h.
    const double speed = std::nearbyint(fTasks.GetWindSpeed(fTaskId) * 10) / 10;
    const bool turbulent = fTasks.GetWindTurbulence(fTaskId) > 0;
    const QString turbulence = fTasks.GetWindTurbulenceText(fTaskId);
    QString text;
    if (speed > 0) {
        text = u"Wind from "_s + fTasks.GetWindDirectionText(fTaskId) + u" with "_s +
               Number(Rounded(speed * 3.6)) + u" km/h"_s;
        if (turbulent) {
            text += u" and "_s + turbulence + u" turbulences"_s;
        }
    } else {
        text = u"No wind expected"_s;
        if (turbulent) {
            text += u" but there are "_s + turbulence + u" turbulences"_s;
        }
    }
    return text + u'.' + NL;
}

QString TTaskDescription::CloudsAndThermals() const
{
    // The cloud base rises by 125 for each degree between temperature and dew point: 25 and 13
    // give 1500. With an inversion at 1800 the depth is 300, which means small clouds.
    const double base = (fTasks.GetThermalTemp(fTaskId) - fTasks.GetThermalsDew(fTaskId)) * 125;
    const qint64 inversion = Rounded(fTasks.GetThermalInversionheight(fTaskId));
    // A whole number leaves no gap between the bands below, such as 20 and 21. A depth beyond
    // 90000 either way matches no band and gets no cloud sentence.
    const qint64 depth = Rounded(static_cast<double>(inversion) - base);
    QString text;
    if (depth >= -90000 && depth <= 20) {
        text = u"No clouds expected today."_s;
    } else if (depth >= 21 && depth <= 400) {
        text = u"Only small clouds expected today."_s;
    } else if (depth >= 401 && depth <= 90000) {
        text = u"Some good cumulus clouds expected today."_s;
    }
    if (fTasks.GetThermalActivity(fTaskId) < 1) {
        text += u" There is no expected thermal activity today."_s;
    } else {
        // The height is given in whole thousands: an inversion at 1800 is told as 2000m, one at
        // 1400 as 1000m.
        text += u" The "_s + fTasks.GetThermalStrengthText(fTaskId) + u" and "_s +
                fTasks.GetThermalWidthText(fTaskId) + u" thermals could go up to "_s +
                Number(Rounded(static_cast<double>(inversion) / 1000) * 1000) + u"m."_s;
    }
    text += NL;
    if (fTasks.GetPenaltyCloudFlying(fTaskId) > 0) {
        // The limit of 20 is that of the first band above, so the wording fits whether clouds are
        // expected.
        text += static_cast<double>(inversion) - base > 20
                    ? u"Be carefull. Cloud flying is not allowed here."_s
                    : u"If you find a cloud be carefull - cloud flying is not allowed here."_s;
    }
    return text;
}
