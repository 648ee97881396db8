#pragma once

#include "core/DateTime.h"

#include <QLocale>
#include <QString>

#include <optional>

// The text form of the scheduler's date-times. It is written in one fixed form
// ("2012-03-15 20:00:00", the date alone at midnight) so that a file moves between machines and
// survives a change of the regional settings; files written in a regional form still read, a
// two-digit year as one of the 2000s. The text is a wall-clock time without a zone and reads as
// written, even a time that the local clock skips.
QString StoredDateTimeText(TDateTime value);
std::optional<TDateTime> ReadStoredDateTime(const QString& text);
// The same with the regional forms of the given locale in place of the user's.
std::optional<TDateTime> ReadStoredDateTime(const QString& text, const QLocale& regional);
