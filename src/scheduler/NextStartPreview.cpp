/*
 * Puts a task's next start into words. DescribeNextStart takes the time from the item; when there
 * is none, NeverReason goes through the item's state again to find out why, with PatternFault
 * judging the pattern of a series. The reasons are worked out apart from the search in
 * NextStartTime, so a change to the rules there needs a matching change here.
 */
#include "NextStartPreview.h"

#include "NextStartTime.h"
#include "SchedItem.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// Slot 0 holds day 1, which is Monday.
std::array<bool, 7> WeekdayFlags(const TSerie& serie)
{
    std::array<bool, 7> flags{};
    for (int day = 1; day <= 7; ++day) {
        flags[static_cast<std::size_t>(day - 1)] = serie.weekdayFlag(day);
    }
    return flags;
}

// Why a pattern yields nothing: empty when it is complete.
QString PatternFault(const TSerie& serie)
{
    // The kinds are tested in the same order as in the search, so if two are set, the fault named
    // belongs to the one in use.
    if (serie.Daily) {
        return serie.DailyDays <= 0 ? u"the number of days is not set"_s : QString();
    }
    if (serie.Weekly) {
        const auto flags = WeekdayFlags(serie);
        if (std::find(flags.begin(), flags.end(), true) == flags.end()) {
            return u"no weekday is ticked"_s;
        }
        return serie.WeeklyWeeks <= 0 ? u"the number of weeks is not set"_s : QString();
    }
    if (serie.Monthly) {
        if (serie.MonthlyDay1 == 0) {
            return u"a month has no day 0"_s;
        }
        if (serie.MonthlyMonth <= 0) {
            return u"the number of months is not set"_s;
        }
        // A negative day is no fault by itself: it selects the choice by position and day kind,
        // and then both of those must be set.
        return serie.MonthlyDay1 < 0 && (serie.MonthlyWhen < 0 || serie.MonthlyDay2 < 0)
                   ? u"the day in the month is not set"_s
                   : QString();
    }
    if (serie.Yearly) {
        if (serie.YearlyEvery == 0) {
            return u"a month has no day 0"_s;
        }
        if (serie.YearlyMonth < 0) {
            return u"the month is not set"_s;
        }
        return serie.YearlyEvery < 0 && (serie.YearlyWhen < 0 || serie.YearlyDay < 0)
                   ? u"the day in the month is not set"_s
                   : QString();
    }
    return u"no pattern is chosen"_s;
}

QString NeverReason(const TSchedItem& item, std::int64_t nowUtcMs)
{
    if (!item.UnreadableLine().isEmpty()) {
        return u"the stored line cannot be read"_s;
    }
    const TSerie& serie = item.Serie;
    const bool ran = !item.LastRun.isNever();
    if (!serie.Serie) {
        // The start time may have been moved since the last run: a start at 10:00 with a last run
        // at 9:00 has not run, so its time is simply over.
        return ran && serie.StartTime <= item.LastRun ? u"it has run"_s : u"the start time is over"_s;
    }
    // A negative count means the series has no limit.
    if (serie.EndAfterXCount >= 0 && item.RunCount >= serie.EndAfterXCount) {
        return u"all %1 runs are done"_s.arg(serie.EndAfterXCount);
    }
    if (const QString fault = PatternFault(serie); !fault.isEmpty()) {
        return fault;
    }
    if (!serie.EndOn.isNever() && LocalInstant(serie.EndOn) < nowUtcMs) {
        return u"the end date is over"_s;
    }
    // Reached, for example, when the series ends tomorrow and its next ticked weekday is three
    // days off.
    return u"no further day fits the series before its end"_s;
}

} // namespace

QString StartTimeText(TDateTime localTime)
{
    // Going through LocalInstant shows the same moment that the search compares with the present.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(LocalInstant(localTime), Qt::LocalTime);
    // The default locale is the user's unless a test fixes it.
    const QLocale regional;
    return regional.toString(moment, regional.timeFormat(QLocale::LongFormat)) + u' ' +
           regional.toString(moment.date(), QLocale::ShortFormat);
}

TNextStart DescribeNextStart(const TSchedItem& item, std::int64_t nowUtcMs)
{
    const TDateTime next = item.GetNextStartTime(nowUtcMs);
    if (next.isNever()) {
        return {next, u"never: "_s + NeverReason(item, nowUtcMs)};
    }
    return {next, StartTimeText(next)};
}
