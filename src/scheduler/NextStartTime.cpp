#include "NextStartTime.h"

#include "Serie.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int kLastYear = 9999;
// Every valid pattern has an occurrence within a few periods after the jump to the present; the cap
// only keeps a broken one from walking for ever.
constexpr int kMaxPeriods = 64;
constexpr std::int64_t kMillisecondsPerDay = 86400000;

std::optional<QDate> Clamped(qint64 monthIndex, int day)
{
    const qint64 year = monthIndex / 12;
    if (monthIndex < 0 || year > kLastYear) {
        return std::nullopt;
    }
    const QDate first(static_cast<int>(year), static_cast<int>(monthIndex % 12) + 1, 1);
    return first.addDays(std::min(day, first.daysInMonth()) - 1);
}

qint64 MonthIndex(QDate date)
{
    return static_cast<qint64>(date.year()) * 12 + date.month() - 1;
}

// Which weekdays (1 = Monday .. 7 = Sunday) a day kind matches: 0 workdays, 1 weekend, 2..8 one day.
std::array<bool, 8> MarkedWeekdays(std::int32_t dayKind)
{
    std::array<bool, 8> marked{};
    for (int day = 1; day <= 7; ++day) {
        marked.at(static_cast<std::size_t>(day)) =
            (dayKind == 0 && day <= 5) || (dayKind == 1 && day >= 6) || dayKind == day + 1;
    }
    return marked;
}

// The day of a month chosen by position (0 first .. 3 fourth, 4 or more last) and day kind.
std::optional<QDate> DayInMonth(qint64 monthIndex, std::int32_t when, std::int32_t dayKind)
{
    const auto first = Clamped(monthIndex, 1);
    if (!first) {
        return std::nullopt;
    }
    const auto marked = MarkedWeekdays(dayKind);
    const auto isMarked = [&marked](QDate d) { return marked.at(static_cast<std::size_t>(d.dayOfWeek())); };
    if (when >= 4) {
        for (QDate d = first->addDays(first->daysInMonth() - 1); d >= *first; d = d.addDays(-1)) {
            if (isMarked(d)) {
                return d;
            }
        }
        return std::nullopt;
    }
    int seen = 0;
    for (QDate d = *first; d.month() == first->month(); d = d.addDays(1)) {
        if (isMarked(d) && seen++ == when) {
            return d;
        }
    }
    return std::nullopt;
}

class Search
{
public:
    Search(const TSerie& serie, std::int64_t nowUtcMs)
        : fSerie(serie), fStart(serie.StartTime.date()), fTime(serie.StartTime.time()),
          fToday(QDateTime::fromMSecsSinceEpoch(nowUtcMs, Qt::LocalTime).date()), fNow(nowUtcMs)
    {
    }

    TDateTime pattern() const
    {
        if (!fStart.isValid()) {
            return TDateTime::never();
        }
        if (fSerie.Daily) {
            return daily();
        }
        if (fSerie.Weekly) {
            return weekly();
        }
        if (fSerie.Monthly) {
            return fSerie.MonthlyDay1 < 0 ? monthlyByWeekday() : monthlyByDay();
        }
        if (fSerie.Yearly) {
            return fSerie.YearlyEvery < 0 ? yearlyByWeekday() : yearlyByDate();
        }
        return TDateTime::never();
    }

private:
    bool isDue(QDate day) const
    {
        return LocalInstant(TDateTime::fromDateAndTime(day, fTime)) > fNow - kDueMargin;
    }

    // The first period (counted from the start) worth trying: one before the present.
    qint64 firstPeriod(qint64 elapsed, qint64 length) const
    {
        return std::max<qint64>(0, elapsed / length - 1);
    }

    // Tries the periods from the first worth trying; dayOf gives a period's candidate (or none).
    template <typename DayOf> TDateTime firstDue(qint64 firstPeriodIndex, DayOf dayOf) const
    {
        for (qint64 period = firstPeriodIndex; period < firstPeriodIndex + kMaxPeriods; ++period) {
            const auto candidate = dayOf(period);
            if (candidate.done) {
                return candidate.day ? TDateTime::fromDateAndTime(*candidate.day, fTime) : TDateTime::never();
            }
        }
        return TDateTime::never();
    }

    struct Candidate
    {
        bool done;                // found, or past the last year
        std::optional<QDate> day; // the due day when found
    };
    Candidate dueOrNext(std::optional<QDate> day) const
    {
        if (day && isDue(*day)) {
            return {true, day};
        }
        return {false, std::nullopt};
    }

    TDateTime daily() const
    {
        const qint64 every = fSerie.DailyDays;
        if (every <= 0) {
            return TDateTime::never();
        }
        return firstDue(std::max<qint64>(1, firstPeriod(fStart.daysTo(fToday), every)), [&](qint64 k) {
            const QDate day = fStart.addDays(k * every);
            return day.isValid() && day.year() <= kLastYear ? dueOrNext(day) : Candidate{true, std::nullopt};
        });
    }

    TDateTime weekly() const
    {
        const qint64 days = 7 * static_cast<qint64>(fSerie.WeeklyWeeks);
        bool anyDay = false;
        for (int day = 1; day <= 7; ++day) {
            anyDay = anyDay || fSerie.weekdayFlag(day);
        }
        if (days <= 0 || !anyDay) {
            return TDateTime::never();
        }
        const QDate monday = fStart.addDays(1 - fStart.dayOfWeek());
        return firstDue(firstPeriod(monday.daysTo(fToday), days), [&](qint64 week) -> Candidate {
            const QDate weekStart = monday.addDays(week * days);
            if (!weekStart.isValid() || weekStart.year() > kLastYear) {
                return {true, std::nullopt};
            }
            for (int day = 1; day <= 7; ++day) {
                if (fSerie.weekdayFlag(day) && isDue(weekStart.addDays(day - 1))) {
                    return {true, weekStart.addDays(day - 1)};
                }
            }
            return {false, std::nullopt};
        });
    }

    // Every months months from the start month; monthDay gives the candidate of one month.
    template <typename MonthDay> TDateTime everyNMonths(qint64 months, MonthDay monthDay) const
    {
        const qint64 startMonth = MonthIndex(fStart);
        return firstDue(firstPeriod(MonthIndex(fToday) - startMonth, months),
                        [&](qint64 period) -> Candidate {
                            const qint64 month = startMonth + period * months;
                            if (month / 12 > kLastYear) {
                                return {true, std::nullopt};
                            }
                            return dueOrNext(monthDay(month));
                        });
    }

    TDateTime monthlyByDay() const
    {
        const int day = fSerie.MonthlyDay1;
        if (fSerie.MonthlyMonth <= 0 || day <= 0 || day > 31) {
            return TDateTime::never();
        }
        return everyNMonths(fSerie.MonthlyMonth, [day](qint64 month) { return Clamped(month, day); });
    }

    TDateTime monthlyByWeekday() const
    {
        const auto when = fSerie.MonthlyWhen;
        const auto kind = fSerie.MonthlyDay2;
        if (fSerie.MonthlyMonth <= 0 || when < 0 || kind < 0 || kind > 8) {
            return TDateTime::never();
        }
        return everyNMonths(fSerie.MonthlyMonth,
                            [when, kind](qint64 month) { return DayInMonth(month, when, kind); });
    }

    // The yearly month, 0 = January; -1 when not a month.
    int yearlyMonth() const
    {
        return fSerie.YearlyMonth >= 0 && fSerie.YearlyMonth <= 11 ? fSerie.YearlyMonth : -1;
    }

    TDateTime yearlyByDate() const
    {
        const int month = yearlyMonth();
        const int day = fSerie.YearlyEvery;
        if (month < 0 || day <= 0 || day > 31) {
            return TDateTime::never();
        }
        // A month without the day (31 January every February) has the run on its last day.
        return everyNMonths(12, [&](qint64 startYearMonth) {
            return Clamped(startYearMonth - fStart.month() + 1 + month, day);
        });
    }

    TDateTime yearlyByWeekday() const
    {
        const int month = yearlyMonth();
        const auto when = fSerie.YearlyWhen;
        const auto kind = fSerie.YearlyDay;
        if (month < 0 || when < 0 || kind < 0 || kind > 8) {
            return TDateTime::never();
        }
        return everyNMonths(12, [&](qint64 startYearMonth) {
            return DayInMonth(startYearMonth - fStart.month() + 1 + month, when, kind);
        });
    }

    const TSerie& fSerie;
    QDate fStart;
    QTime fTime;
    QDate fToday;
    std::int64_t fNow;
};

// The local clock's offset from UTC at a moment, in milliseconds. From a moment to the wall clock
// the answer is unique; the other way round the C library guesses a time of the repeated autumn
// hour from its previous conversion, so wall-clock times are turned into moments here alone.
std::int64_t OffsetAt(std::int64_t utcMs)
{
    return static_cast<std::int64_t>(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc()) *
           1000;
}

} // namespace

std::int64_t LocalInstant(TDateTime localTime)
{
    const QDateTime asUtc(localTime.date(), localTime.time(), Qt::UTC);
    if (!asUtc.isValid()) {
        return asUtc.toMSecsSinceEpoch();
    }
    const std::int64_t wall = asUtc.toMSecsSinceEpoch();
    // A day either side of the wall-clock time lies beyond any clock change at that time.
    const std::int64_t offsetBefore = OffsetAt(wall - kMillisecondsPerDay);
    const std::int64_t offsetAfter = OffsetAt(wall + kMillisecondsPerDay);
    const auto fits = [wall](std::int64_t offset) { return OffsetAt(wall - offset) == offset; };
    // The larger offset gives the earlier moment: a time of the repeated hour is its first pass.
    const std::int64_t earlier = std::max(offsetBefore, offsetAfter);
    const std::int64_t later = std::min(offsetBefore, offsetAfter);
    if (fits(earlier)) {
        return wall - earlier;
    }
    if (fits(later) || offsetBefore >= offsetAfter) {
        return wall - later;
    }
    // Skipped by the clock change: the moment the clock jumps past it, between the two readings.
    std::int64_t low = wall - offsetAfter;   // still before the change
    std::int64_t high = wall - offsetBefore; // already after it
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (OffsetAt(middle) == offsetBefore ? low : high) = middle;
    }
    return high;
}

TDateTime NextStartTime(const TSerie& serie, std::int32_t runCount, TDateTime lastRun, std::int64_t nowUtcMs)
{
    const auto due = [nowUtcMs](TDateTime t) { return LocalInstant(t) > nowUtcMs - kDueMargin; };
    TDateTime result = TDateTime::never();
    if (!serie.Serie) {
        result = due(serie.StartTime) ? serie.StartTime : TDateTime::never();
    } else {
        result = due(serie.StartTime) ? serie.StartTime : Search(serie, nowUtcMs).pattern();
        if (!result.isNever() && !serie.EndOn.isNever() && result > serie.EndOn) {
            result = TDateTime::never();
        }
        if (serie.EndAfterXCount >= 0 && runCount >= serie.EndAfterXCount) {
            result = TDateTime::never();
        }
    }
    if (!result.isNever() && !lastRun.isNever() && LocalInstant(result) <= LocalInstant(lastRun)) {
        result = TDateTime::never();
    }
    return result;
}
