#include "StoredDateTime.h"

#include <QLocale>

namespace {

// One written form: a date format and, unless the date stands alone, a time format after the
// separator.
struct Form
{
    QString date;
    QString time;
    QChar separator = u' ';
};

// Qt puts a two-digit year in the 1900s; files written with one ("15.03.12") come from this
// century.
constexpr int kTwoDigitYearsFrom = 2000;

bool HasTwoDigitYear(const QString& dateFormat)
{
    return dateFormat.contains(QLatin1String("yy")) && !dateFormat.contains(QLatin1String("yyyy"));
}

QDate ReadDate(const QString& text, const QString& format, const QLocale& locale)
{
    const QDate date = locale.toDate(text, format);
    // The empty date (1 January 1900) written with a two-digit year stays the empty date.
    if (!date.isValid() || !HasTwoDigitYear(format) || date == QDate(1900, 1, 1)) {
        return date;
    }
    return date.addYears(kTwoDigitYearsFrom - 1900);
}

// Date and time are read apart, as wall-clock values: the text carries no time zone, and a local
// date-time would make a time that the clock skips in spring unreadable.
std::optional<TDateTime> ReadForm(const QString& text, const Form& form, const QLocale& locale)
{
    if (form.time.isEmpty()) {
        const QDate date = ReadDate(text, form.date, locale);
        return date.isValid() ? std::optional(TDateTime::fromDateAndTime(date, QTime(0, 0))) : std::nullopt;
    }
    // The date itself may hold the separator ("15 Mar 2012"): each place is tried.
    for (auto at = text.indexOf(form.separator); at > 0; at = text.indexOf(form.separator, at + 1)) {
        const QDate date = ReadDate(text.left(at), form.date, locale);
        const QTime time = date.isValid() ? locale.toTime(text.mid(at + 1), form.time) : QTime();
        if (time.isValid()) {
            return TDateTime::fromDateAndTime(date, time);
        }
    }
    return std::nullopt;
}

// The regional long time form may carry a time zone name, which stored texts never hold.
QString WithoutZone(QString format)
{
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QList<Form> RegionalForms(const QLocale& locale)
{
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    return {{date, WithoutZone(locale.timeFormat(QLocale::LongFormat))},
            {date, {}},
            {date, WithoutZone(locale.timeFormat())}};
}

const QList<Form>& PortableForms()
{
    static const QList<Form> forms = {{QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")},
                                      {QStringLiteral("yyyy-MM-dd"), {}},
                                      {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"), u'T'}};
    return forms;
}

// Regional forms common on the machines such files come from, tried after the user's own; older
// files have them with four-digit or two-digit years.
const QList<Form>& CommonRegionalForms()
{
    static const QList<Form> forms = [] {
        const QStringList dates = {QStringLiteral("d.M.yyyy"), QStringLiteral("M/d/yyyy"),
                                   QStringLiteral("d/M/yyyy"), QStringLiteral("d-M-yyyy"),
                                   QStringLiteral("yyyy/M/d"), QStringLiteral("d.M.yy"),
                                   QStringLiteral("M/d/yy"),   QStringLiteral("d/M/yy"),
                                   QStringLiteral("d-M-yy"),   QStringLiteral("yy/M/d")};
        const QStringList times = {QStringLiteral("H:mm:ss"), QStringLiteral("h:mm:ss AP"),
                                   QStringLiteral("h:mm:ssAP")};
        QList<Form> all;
        for (const QString& date : dates) {
            for (const QString& time : times) {
                all.append({date, time});
            }
            all.append({date, {}});
        }
        return all;
    }();
    return forms;
}

} // namespace

QString StoredDateTimeText(TDateTime value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const QTime wholeSeconds = QTime::fromMSecsSinceStartOfDay(time.msecsSinceStartOfDay() / 1000 * 1000);
    if (wholeSeconds == QTime(0, 0)) {
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           wholeSeconds.toString(QStringLiteral("HH:mm:ss"));
}

std::optional<TDateTime> ReadStoredDateTime(const QString& text)
{
    return ReadStoredDateTime(text, QLocale::system());
}

std::optional<TDateTime> ReadStoredDateTime(const QString& text, const QLocale& regional)
{
    const QString trimmed = text.trimmed();
    const QLocale c = QLocale::c();
    for (const Form& form : PortableForms()) {
        if (auto read = ReadForm(trimmed, form, c)) {
            return read;
        }
    }
    for (const Form& form : RegionalForms(regional)) {
        if (auto read = ReadForm(trimmed, form, regional)) {
            return read;
        }
    }
    for (const Form& form : CommonRegionalForms()) {
        if (auto read = ReadForm(trimmed, form, c)) {
            return read;
        }
    }
    return std::nullopt;
}
