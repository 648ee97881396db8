#pragma once

#include "core/DateTime.h"

#include <QString>

#include <cstdint>

// When a scheduled action runs: its first start and, when it repeats, the pattern (daily, weekly,
// monthly, yearly) and the end (never, after a number of runs, on a date). Integers hold -1 when
// they are not set. Stored as a start time plus a compact rule text such as "D1 #10".
class TSerie
{
public:
    explicit TSerie(TDateTime startTime = TDateTime::never()) : StartTime(startTime) {}

    bool Serie = false;
    bool Daily = false;
    bool Weekly = false;
    bool Monthly = false;
    bool Yearly = false;
    std::int32_t DailyDays = -1;
    std::int32_t WeeklyWeeks = -1;
    bool WeeklyMonday = false;
    bool WeeklyTuesday = false;
    bool WeeklyWednesday = false;
    bool WeeklyThursday = false;
    bool WeeklyFriday = false;
    bool WeeklySaturday = false;
    bool WeeklySunday = false;
    std::int32_t MonthlyDay1 = -1;
    std::int32_t MonthlyMonth = -1;
    std::int32_t MonthlyWhen = -1;
    std::int32_t MonthlyDay2 = -1;
    std::int32_t YearlyEvery = -1;
    std::int32_t YearlyMonth = -1;
    std::int32_t YearlyWhen = -1;
    std::int32_t YearlyDay = -1;
    TDateTime StartTime;
    std::int32_t EndAfterXCount = -1;
    TDateTime EndOn = TDateTime::never();

    void Assign(const TSerie& newSerie) { *this = newSerie; }

    QString RuleString() const;
    // Missing or unreadable numbers leave their fields unset; only an end date that is no date is
    // an error (false, with its text in error).
    bool SetRuleString(const QString& text, QString* error = nullptr);

    // The start time and the rule text as one delimited list ("2012-03-15 20:00:00;D1 #10").
    QString DelimitedText() const;
    bool SetDelimitedText(const QString& text, QString* error = nullptr);

    bool operator==(const TSerie&) const = default;

    // The weekday flag of ISO weekday 1 (Monday) .. 7 (Sunday).
    bool weekdayFlag(int isoWeekday) const;
    void setWeekdayFlag(int isoWeekday, bool value);

private:
    void resetPattern();
};
