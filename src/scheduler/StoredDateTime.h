#pragma once

#include "core/DateTime.h"

#include <QString>

#include <optional>

// The text form of the scheduler's date-times. It is written in one fixed form
// ("2012-03-15 20:00:00", the date alone at midnight) so that a file moves between machines and
// survives a change of the regional settings; files written in a regional form still read.
QString StoredDateTimeText(TDateTime value);
std::optional<TDateTime> ReadStoredDateTime(const QString& text);
