/*
 * Picks a caption greeting by month and day; an invalid date has month 0 and gets none.
 */
#include "orchestration/CalendarGreeting.h"

namespace {
constexpr int kCondorFirstYear = 2005;
}

QString CalendarGreeting(QDate day)
{
    const int month = day.month();
    const int date = day.day();
    if (month == 12 && date >= 24 && date <= 26) {
        return QStringLiteral(" - Merry Christmas!");
    }
    if ((month == 12 && date == 31) || (month == 1 && date == 1)) {
        return QStringLiteral(" - Happy New Year!");
    }
    if (month == 4 && date == 19) {
        // The years count from 2005, so 19 April 2025 gives the 20. birthday.
        return QStringLiteral(" - Let's celebrate the %1. birthday of Condor!").arg(day.year() - kCondorFirstYear);
    }
    return {};
}
