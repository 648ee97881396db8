#pragma once

#include "core/DateTime.h"

#include <QString>

namespace platform {
class Clock;
}

// The program's "now": UTC when useUtc (the setting UseUTC), local time otherwise.
TDateTime GetCurrentTime(const platform::Clock& clock, bool useUtc);
// The file's last-write time as local time; never when the file cannot be read.
TDateTime GetFileTimeLocal(const QString& fileName);
constexpr TDateTime NeverDateTime() { return TDateTime::never(); }
