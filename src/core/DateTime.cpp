/*
 * Converts between calendar values and the day count, rounding to milliseconds on the way back.
 * Both directions count the fraction forward from midnight even for negative days, so
 * fromDateAndTime and split must change together.
 */
#include "DateTime.h"

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;

} // namespace

TDateTime TDateTime::fromDateAndTime(QDate date, QTime time)
{
    // daysTo gives 0 for an invalid date, which thus becomes the epoch; an invalid time becomes
    // midnight.
    const double days = static_cast<double>(kEpoch.daysTo(date));
    const double fraction = (time.isValid() ? time.msecsSinceStartOfDay() : 0) / kMillisecondsPerDay;
    // Before the epoch the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00.
    return TDateTime(days < 0 ? days - fraction : days + fraction);
}

TDateTime TDateTime::fromQDateTime(const QDateTime& dateTime)
{
    return fromDateAndTime(dateTime.date(), dateTime.time());
}

namespace {

struct DayAndTime
{
    qint64 days;
    int milliseconds;
};

// Rounds to the millisecond and carries a rounded-up midnight into the next day.
DayAndTime split(double value)
{
    constexpr qint64 perDay = 86400000;
    if (value >= 0) {
        // Rounding before dividing makes the carry work: 1.999999999 gives 172800000 ms, so day 2
        // at 00:00.
        const auto total = static_cast<qint64>(std::llround(value * kMillisecondsPerDay));
        return {total / perDay, static_cast<int>(total % perDay)};
    }
    // -1.25 splits into day -1 and 0.25 of a day, 21600000 ms or 06:00.
    const double days = std::trunc(value);
    const auto milliseconds = std::llround(std::abs(value - days) * kMillisecondsPerDay);
    return {static_cast<qint64>(days), static_cast<int>(std::min<qint64>(milliseconds, perDay - 1))};
}

} // namespace

QDate TDateTime::date() const { return kEpoch.addDays(split(fValue).days); }

QTime TDateTime::time() const { return QTime::fromMSecsSinceStartOfDay(split(fValue).milliseconds); }

QDateTime TDateTime::toLocalTime() const { return QDateTime(date(), time(), Qt::LocalTime); }

// Same date and time as toLocalTime, labelled UTC; nothing is shifted.
QDateTime TDateTime::toUtc() const { return QDateTime(date(), time(), Qt::UTC); }
