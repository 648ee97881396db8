/*
 * Turns Boolean and integer fields into text and back, where a text that fits no accepted form
 * reads as no value.
 */
#include "StoredFields.h"

QString StoredBoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> ReadStoredBool(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    if (const auto number = ReadStoredInteger(text)) {
        return *number != 0;
    }
    return std::nullopt;
}

std::optional<std::int32_t> ReadStoredInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Text that is no decimal integer, or overflows an int, gives nothing, which keeps it distinct
    // from a stored 0.
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}
