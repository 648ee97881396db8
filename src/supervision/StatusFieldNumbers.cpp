/*
 * Turns text fields into numbers and gives 0 for unreadable ones, so a caller cannot tell these
 * from a real zero.
 */
#include "StatusFieldNumbers.h"

#include <QStringList>

#include <cmath>

namespace StatusFieldNumbers {

int CountdownSeconds(const QString& countdown)
{
    const QStringList parts = countdown.trimmed().split(u':');
    if (parts.size() != 3) {
        return 0;
    }
    int seconds = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok) {
            return 0;
        }
        // "1:02:03" runs through 1 and 62 to 3723.
        seconds = seconds * 60 + value;
    }
    return seconds;
}

double LeadingNumber(const QString& field)
{
    bool ok = false;
    const double value = field.trimmed().section(u' ', 0, 0).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace StatusFieldNumbers
