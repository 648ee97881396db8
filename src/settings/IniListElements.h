#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Counts up to this many are taken as they stand, their missing elements read by the list's rule.
inline constexpr std::int32_t kLargestUnbackedCount = 1000;

// The index in a name made of a list's fixed name and a plain decimal number (no sign, no leading zero);
// -1 when the name is not of that form.
std::int64_t IniElementIndex(QStringView name, QStringView prefix);

// The indexes of the elements a stored count stands for, in order, given the names (keys or sections)
// the file holds. A larger count than any real list needs is believed only as far as elements back it:
// a count or an index typed wrongly must not make the program invent two billion entries or look for
// them one by one. A negative count stands for none.
std::vector<std::int32_t> IniElementsToRead(std::int32_t count, const QStringList& names, const QString& prefix);
