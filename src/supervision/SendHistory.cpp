/*
 * Keeps fPos between 0 and the length of the list, which stands for "after the newest text":
 * Append puts it there, Up and Down move it by one.
 */
#include "supervision/SendHistory.h"

#include <algorithm>

void TSendHistory::Append(const QString& text)
{
    fHistory << text;
    fPos = Length();
}

std::optional<QString> TSendHistory::Up()
{
    if (fHistory.isEmpty()) {
        return std::nullopt;
    }
    fPos = std::clamp(fPos - 1, 0, Length() - 1);
    return fHistory[fPos];
}

std::optional<QString> TSendHistory::Down()
{
    if (fHistory.isEmpty()) {
        return std::nullopt;
    }
    if (fPos + 1 >= Length()) {
        fPos = Length() - 1;
        return QString();
    }
    ++fPos;
    return fHistory[fPos];
}
