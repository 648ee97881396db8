#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// How the scheduler file writes and reads its Boolean and integer fields.
QString StoredBoolText(bool value);
// "True"/"False" in any case, or a number (not 0 is true).
std::optional<bool> ReadStoredBool(const QString& text);
std::optional<std::int32_t> ReadStoredInteger(const QString& text);
