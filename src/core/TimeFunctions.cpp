/*
 * Reads the clock or a file's modification time and returns it as a TDateTime.
 */
#include "TimeFunctions.h"

#include "platform/Clock.h"

#include <QFileInfo>

TDateTime GetCurrentTime(const platform::Clock& clock, bool useUtc)
{
    // The same instant is expressed in either zone; only the displayed hour differs.
    const auto now = QDateTime::fromMSecsSinceEpoch(clock.utcMilliseconds(), useUtc ? Qt::UTC : Qt::LocalTime);
    return TDateTime::fromQDateTime(now);
}

TDateTime GetFileTimeLocal(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A missing file, a folder or an unreadable file all give "never".
    if (!info.isFile() || !info.isReadable()) {
        return NeverDateTime();
    }
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? TDateTime::fromQDateTime(modified.toLocalTime()) : NeverDateTime();
}
