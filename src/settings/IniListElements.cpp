/*
 * Turns a stored count and the names present in an ini file into the element indexes to read: a
 * small count is expanded as it stands, a large one is filtered through the names.
 */
#include "IniListElements.h"

#include <algorithm>

std::int64_t IniElementIndex(QStringView name, QStringView prefix)
{
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) {
        return -1;
    }
    const QStringView digits = name.sliced(prefix.size());
    constexpr qsizetype kMaxDigits = 10; // every 32-bit index fits
    if (digits.isEmpty() || digits.size() > kMaxDigits || (digits.size() > 1 && digits.front() == u'0')) {
        return -1;
    }
    // Ten digits reach at most 9999999999, which 64 bits hold, so callers can check the range
    // before narrowing the result.
    std::int64_t index = 0;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9') {
            return -1;
        }
        index = index * 10 + (digit.unicode() - u'0');
    }
    return index;
}

std::vector<std::int32_t> IniElementsToRead(std::int32_t count, const QStringList& names, const QString& prefix)
{
    std::vector<std::int32_t> indexes;
    if (count <= kLargestUnbackedCount) {
        for (std::int32_t i = 0; i < count; ++i) {
            indexes.push_back(i);
        }
        return indexes;
    }
    for (const QString& name : names) {
        if (const std::int64_t index = IniElementIndex(name, prefix); index >= 0 && index < count) {
            indexes.push_back(static_cast<std::int32_t>(index));
        }
    }
    // Prefixes match in either case, so Word3 and word3 both give 3; sorting comes first because
    // unique drops only neighbouring equals.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}
