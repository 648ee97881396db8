#pragma once

#include <QStringList>

// An ordered, growable list of strings. Qt's list copies on write, so every holder owns its own
// elements: changing a copy never changes the source.
using TStringArray = QStringList;

inline void ClearStringArray(TStringArray& list) { list.clear(); }

inline void AssignStringArray(TStringArray& target, const TStringArray& source)
{
    if (&target != &source) {
        target = source;
    }
}
