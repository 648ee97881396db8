#include "StoredDateTime.h"

#include <QLocale>

#include <cmath>

namespace {

std::optional<TDateTime> Accepted(const QDateTime& read)
{
    if (!read.isValid()) {
        return std::nullopt;
    }
    return TDateTime::fromDateAndTime(read.date(), read.time());
}

// The regional long time form may carry a time zone name, which stored texts never hold.
QString WithoutZone(QString format)
{
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QStringList RegionalFormats()
{
    const QLocale locale = QLocale::system();
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const QString time = WithoutZone(locale.timeFormat(QLocale::LongFormat));
    return {date + QLatin1Char(' ') + time, date, date + QLatin1Char(' ') + WithoutZone(locale.timeFormat())};
}

// Regional forms common on the machines such files come from, tried after the user's own.
const QStringList& CommonRegionalFormats()
{
    static const QStringList formats = [] {
        const QStringList dates = {QStringLiteral("d.M.yyyy"), QStringLiteral("M/d/yyyy"),
                                   QStringLiteral("d/M/yyyy"), QStringLiteral("d-M-yyyy"),
                                   QStringLiteral("yyyy/M/d")};
        const QStringList times = {QStringLiteral("H:mm:ss"), QStringLiteral("h:mm:ss AP"),
                                   QStringLiteral("h:mm:ssAP")};
        QStringList all;
        for (const QString& date : dates) {
            for (const QString& time : times) {
                all.append(date + QLatin1Char(' ') + time);
            }
            all.append(date);
        }
        return all;
    }();
    return formats;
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
    const QString trimmed = text.trimmed();
    for (const auto* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss"}) {
        if (auto read = Accepted(QDateTime::fromString(trimmed, QLatin1String(format)))) {
            return read;
        }
    }
    const QLocale locale = QLocale::system();
    for (const QString& format : RegionalFormats()) {
        if (auto read = Accepted(locale.toDateTime(trimmed, format))) {
            return read;
        }
    }
    for (const QString& format : CommonRegionalFormats()) {
        if (auto read = Accepted(QDateTime::fromString(trimmed, format))) {
            return read;
        }
    }
    return std::nullopt;
}
