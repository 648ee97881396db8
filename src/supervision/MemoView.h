#pragma once

#include <QString>

// What the logic needs of a memo on the unit's panel. The panel's widget keeps its end in view
// whenever it changes; without a display nothing is shown.
class TMemoView
{
public:
    virtual ~TMemoView() = default;

    virtual void appendLine(const QString& line) = 0;
    virtual void removeFirstLines(int count) = 0;
    virtual void clear() = 0;
};
