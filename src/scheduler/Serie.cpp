/*
 * Turns the repeat settings of a task into one line of rule text and reads them back. The text
 * starts with a pattern head such as D3 or W2, goes on with blank-separated weekday, position or
 * day tokens, and ends with either a run count or an end date. RuleString and SetRuleString must
 * agree on this layout, and both use the same weekday codes and day kinds. The yearly forms leave
 * part of the date out of the text and take it from StartTime, so the start has to be set before a
 * rule is read; SetDelimitedText keeps that order.
 */
#include "Serie.h"

#include "DelimitedText.h"
#include "StoredDateTime.h"

#include <QStringList>

#include <array>

namespace {

// Index 0 is Monday, so ISO weekday n is found at n - 1. Writing and reading both use this table,
// so changing a code makes rules already stored unreadable.
const std::array<QString, 7> kWeekdayCodes = {
    QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"), QStringLiteral("TH"),
    QStringLiteral("FR"), QStringLiteral("SA"), QStringLiteral("SU")};
constexpr QChar kBlank = u' ';
constexpr QChar kDelimiter = u';';

// -1 when the text is not a 32-bit integer.
std::int32_t IntegerOr(const QString& text, std::int32_t fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// Written as a 64-bit sum so that a huge stored value cannot overflow.
QString PlusOne(std::int32_t value)
{
    // Positions and months count from 0 in the fields but from 1 in the text, so an unset -1 is
    // written as 0 and reads back as -1.
    return QString::number(static_cast<qint64>(value) + 1);
}

// Undoes PlusOne. INT32_MIN, which the yearly branch passes in for an unreadable month, gives -2
// instead of overflowing.
std::int32_t MinusOne(std::int32_t value)
{
    return value == INT32_MIN ? -2 : value - 1;
}

// The rule-text days of a day kind: 0 workdays, 1 weekend, 2..8 Monday..Sunday.
QString DayKindText(std::int32_t dayKind)
{
    QString text;
    auto add = [&text](int first, int last) {
        for (int day = first; day <= last; ++day) {
            text += kBlank + kWeekdayCodes.at(static_cast<std::size_t>(day - 1));
        }
    };
    if (dayKind == 0) {
        add(1, 5);
    } else if (dayKind == 1) {
        add(6, 7);
    } else if (dayKind >= 2 && dayKind <= 8) {
        // Kinds 2 to 8 lie one above the ISO weekday: kind 3 becomes day 2 and gives TU. A kind
        // outside 0 to 8 adds no day at all.
        add(dayKind - 1, dayKind - 1);
    }
    return text;
}

int WeekdayOfCode(const QString& token)
{
    for (std::size_t i = 0; i < kWeekdayCodes.size(); ++i) {
        if (token.compare(kWeekdayCodes.at(i), Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// Reverses DayKindText; slot 0 is unused so that ISO weekdays index directly. The full groups are
// tested before single days, otherwise MO to FR would come back as Monday alone. A mixture such as
// TU and TH yields just its first day, kind 3, and no marked day yields -1.
std::int32_t DayKindOf(const std::array<bool, 8>& marked)
{
    if (marked[1] && marked[2] && marked[3] && marked[4] && marked[5]) {
        return 0;
    }
    if (marked[6] && marked[7]) {
        return 1;
    }
    for (int day = 1; day <= 7; ++day) {
        if (marked.at(static_cast<std::size_t>(day))) {
            return day + 1;
        }
    }
    return -1;
}

QString EndDateToken(TDateTime endOn)
{
    // The token needs a year of exactly four digits, so a date that cannot be written that way is
    // replaced by the date of never(). 5 March 2024 becomes 20240305T000000Z, the 16 characters
    // IsEndDateToken looks for.
    QDate date = endOn.date();
    if (!date.isValid() || date.year() < 0 || date.year() > 9999) {
        date = TDateTime::never().date();
    }
    return QStringLiteral("%1%2%3T000000Z")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool IsEndDateToken(const QString& text)
{
    return text.size() == 16 && text.contains(u'T', Qt::CaseInsensitive) &&
           text.contains(u'Z', Qt::CaseInsensitive);
}

bool AllDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return !text.isEmpty();
}

std::optional<QDate> ReadEndDateToken(const QString& token)
{
    const auto t = token.indexOf(u'T', 0, Qt::CaseInsensitive);
    const auto z = token.indexOf(u'Z', 0, Qt::CaseInsensitive);
    const QString datePart = token.left(t);
    // A Z standing before the T leaves the time part empty, which fails the length check below.
    const QString timePart = z > t ? token.mid(t + 1, z - t - 1) : QString();
    if (datePart.size() < 8 || timePart.size() < 6 || !AllDigits(QStringView(datePart).left(8)) ||
        !AllDigits(QStringView(timePart).left(6))) {
        return std::nullopt;
    }
    const QDate date(datePart.left(4).toInt(), datePart.mid(4, 2).toInt(), datePart.mid(6, 2).toInt());
    // The time has to be valid for the token to be accepted, but its value is then dropped: just
    // the date is returned.
    const QTime time(timePart.left(2).toInt(), timePart.mid(2, 2).toInt(), timePart.mid(4, 2).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return date;
}

void SetError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

} // namespace

bool TSerie::weekdayFlag(int isoWeekday) const
{
    // The order must match kWeekdayCodes and the table in setWeekdayFlag. The range test comes
    // first in the return, so a number outside 1 to 7 gives false without touching the array.
    const bool flags[] = {WeeklyMonday, WeeklyTuesday,  WeeklyWednesday, WeeklyThursday,
                          WeeklyFriday, WeeklySaturday, WeeklySunday};
    return isoWeekday >= 1 && isoWeekday <= 7 && flags[isoWeekday - 1];
}

void TSerie::setWeekdayFlag(int isoWeekday, bool value)
{
    bool* flags[] = {&WeeklyMonday, &WeeklyTuesday,  &WeeklyWednesday, &WeeklyThursday,
                     &WeeklyFriday, &WeeklySaturday, &WeeklySunday};
    if (isoWeekday >= 1 && isoWeekday <= 7) {
        *flags[isoWeekday - 1] = value;
    }
}

void TSerie::resetPattern()
{
    *this = TSerie(StartTime);
}

QString TSerie::RuleString() const
{
    // An empty rule stands for a task that does not repeat; SetRuleString finds no blank in it and
    // leaves Serie unset.
    if (!Serie) {
        return {};
    }
    QString text;
    if (Daily) {
        text = QLatin1Char('D') + QString::number(DailyDays);
    }
    // Every 2 weeks on Monday and Thursday, ending after 5 runs, gives "W2 MO TH #5".
    if (Weekly) {
        text = QLatin1Char('W') + QString::number(WeeklyWeeks);
        for (int day = 1; day <= 7; ++day) {
            if (weekdayFlag(day)) {
                text += kBlank + kWeekdayCodes.at(static_cast<std::size_t>(day - 1));
            }
        }
    }
    if (Monthly) {
        // A negative MonthlyDay1 selects the weekday form: interval 1, MonthlyWhen 1 and day kind
        // 3 give "MP1 2+ TU".
        if (MonthlyDay1 < 0) {
            text = QStringLiteral("MP") + QString::number(MonthlyMonth) + kBlank + PlusOne(MonthlyWhen) +
                   QLatin1Char('+') + DayKindText(MonthlyDay2);
        } else {
            // Day 0 is written as "0-"; the reader cuts at the minus sign and gets 0 back.
            const QString day = MonthlyDay1 == 0 ? QStringLiteral("0-") : QString::number(MonthlyDay1);
            text = QStringLiteral("MD") + QString::number(MonthlyMonth) + kBlank + day;
        }
    }
    if (Yearly) {
        if (YearlyEvery < 0) {
            text = QStringLiteral("MP12 ") + PlusOne(YearlyWhen) + QLatin1Char('+') + DayKindText(YearlyDay);
        } else {
            // The day in YearlyEvery is not written; reading takes it from StartTime again.
            text = QStringLiteral("YM1 ") + PlusOne(YearlyMonth);
        }
    }
    text += kBlank;
    // The end token is always written, and a count of 0 or more takes precedence over EndOn.
    text += EndAfterXCount >= 0 ? QLatin1Char('#') + QString::number(EndAfterXCount) : EndDateToken(EndOn);
    return text;
}

bool TSerie::SetRuleString(const QString& text, QString* error)
{
    resetPattern();
    // Every rule that RuleString writes for a series contains a blank, so text without one is read
    // as no series and counts as success.
    const auto firstBlank = text.indexOf(kBlank);
    if (firstBlank < 0) {
        return true;
    }
    Serie = true;
    const QString head = text.left(firstBlank);
    QString rest = text.mid(firstBlank + 1);
    auto takeToken = [&rest]() {
        const auto blank = rest.indexOf(kBlank);
        const QString token = rest.left(blank);
        rest.remove(0, blank + 1);
        return token;
    };
    const QChar kind = head.isEmpty() ? QChar() : head.at(0).toUpper();
    if (kind == u'D') {
        Daily = true;
        DailyDays = IntegerOr(head.mid(1), -1);
    } else if (kind == u'W') {
        Weekly = true;
        WeeklyWeeks = IntegerOr(head.mid(1), -1);
        // Tokens are taken only while a blank remains, which leaves the last one in rest as the
        // end token: "MO TH #5" sets two flags and leaves "#5". Unknown codes are skipped.
        while (rest.contains(kBlank)) {
            const int day = WeekdayOfCode(takeToken());
            if (day != 0) {
                setWeekdayFlag(day, true);
            }
        }
    } else if (kind == u'M') {
        Monthly = true;
        MonthlyMonth = IntegerOr(head.mid(2), -1);
        const QChar form = head.size() > 1 ? head.at(1).toUpper() : QChar();
        if (form == u'P') {
            // RuleString writes the yearly weekday form with an interval of 12, so that interval
            // is read as yearly. The text holds no month, so it comes from StartTime, counted from
            // 0.
            const bool becameYearly = MonthlyMonth == 12;
            if (becameYearly) {
                Monthly = false;
                Yearly = true;
                MonthlyMonth = -1;
                YearlyMonth = StartTime.date().isValid() ? StartTime.date().month() - 1 : -1;
            }
            std::array<bool, 8> marked{};
            std::int32_t when = -1;
            while (rest.contains(kBlank)) {
                const QString token = takeToken();
                if (const int day = WeekdayOfCode(token)) {
                    marked.at(static_cast<std::size_t>(day)) = true;
                } else {
                    const int digit = token.isEmpty() ? -1 : token.at(0).digitValue();
                    // In "2+" the leading 2 becomes position 1. The ASCII test is needed because
                    // digitValue also accepts digits of other scripts; anything else gives -2.
                    when = digit >= 0 && token.at(0).unicode() < 128 ? digit - 1 : -2;
                }
            }
            (becameYearly ? YearlyWhen : MonthlyWhen) = when;
            (becameYearly ? YearlyDay : MonthlyDay2) = DayKindOf(marked);
        } else if (form == u'D') {
            QString day = rest;
            for (const QChar cut : {QChar(u'+'), QChar(u'-'), kBlank}) {
                day = day.left(day.indexOf(cut));
            }
            MonthlyDay1 = IntegerOr(day, -1);
        }
        // The day form has not consumed its day token, so everything before the end token is
        // dropped here. After the weekday form just the end token is left and nothing changes.
        if (rest.contains(kBlank)) {
            rest = rest.mid(rest.lastIndexOf(kBlank) + 1);
        }
    } else if (kind == u'Y') {
        Yearly = true;
        YearlyMonth =
            rest.contains(kBlank) ? MinusOne(IntegerOr(rest.left(rest.indexOf(kBlank)), INT32_MIN)) : -2;
        YearlyEvery = StartTime.date().isValid() ? StartTime.date().day() : -1;
        if (rest.contains(kBlank)) {
            takeToken();
        }
    }
    // If the last token is neither a count nor shaped like an end date, both end fields keep their
    // reset values and reading still succeeds.
    if (rest.startsWith(QLatin1Char('#'))) {
        EndAfterXCount = IntegerOr(rest.mid(1), -1);
    } else if (IsEndDateToken(rest)) {
        const auto endDate = ReadEndDateToken(rest);
        if (!endDate) {
            SetError(error, QStringLiteral("\"%1\" is not a valid end date").arg(rest));
            // The pattern fields are already filled at this point, so after false the object holds
            // a partly read rule.
            return false;
        }
        EndOn = TDateTime::fromDateAndTime(*endDate, QTime(0, 0));
    }
    return true;
}

QString TSerie::DelimitedText() const
{
    return JoinDelimitedText({StoredDateTimeText(StartTime), RuleString()}, kDelimiter);
}

bool TSerie::SetDelimitedText(const QString& text, QString* error)
{
    *this = TSerie();
    const QStringList fields = SplitDelimitedText(text, kDelimiter);
    if (fields.size() < 2) {
        SetError(error, QStringLiteral("the series \"%1\" has fewer than two fields").arg(text));
        return false;
    }
    const auto start = ReadStoredDateTime(fields.at(0));
    if (!start) {
        SetError(error, QStringLiteral("\"%1\" is not a valid date and time").arg(fields.at(0)));
        return false;
    }
    // Must come before SetRuleString, which keeps StartTime through its reset and derives yearly
    // values from it.
    StartTime = *start;
    return SetRuleString(fields.at(1), error);
}
