#pragma once

#include <QDateTime>

// A point in time as the program's files and records carry it: days since 1899-12-30 in the
// whole part, the time of day in the fraction (0.5 = noon). The value itself knows no time zone;
// whether it reads as local time or UTC is decided where it is made and where it is shown.
class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : fValue(value) {}

    // 1900-01-01 00:00, the value 2.0: never, or not yet.
    static constexpr TDateTime never() { return TDateTime(2.0); }
    static TDateTime fromDateAndTime(QDate date, QTime time);
    // The wall-clock date and time of the given date-time, in its own time zone.
    static TDateTime fromQDateTime(const QDateTime& dateTime);

    constexpr double value() const { return fValue; }
    constexpr bool isNever() const { return fValue == 2.0; }

    QDate date() const;
    QTime time() const;
    // This wall-clock value read as a time of the given zone.
    QDateTime toLocalTime() const;
    QDateTime toUtc() const;

    TDateTime addSeconds(double seconds) const { return TDateTime(fValue + seconds / 86400.0); }

    constexpr auto operator<=>(const TDateTime&) const = default;

private:
    double fValue = 0.0;
};
