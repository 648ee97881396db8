#pragma once

#include "core/DateTime.h"

#include <QString>

#include <cstdint>

class TSchedItem;

// What the scheduler window shows of a task's next start: the local start time, or "never" with the
// reason when nothing is coming, so that an operator sees at once what will happen.
struct TNextStart
{
    TDateTime Time = TDateTime::never();
    QString Text;
};

// Wall-clock times are shown as the moment they happen: a time that the clock skips in spring shows
// the hour the clock jumps to.
TNextStart DescribeNextStart(const TSchedItem& item, std::int64_t nowUtcMs);
// The regional long time, a blank and the regional short date of a local moment.
QString StartTimeText(TDateTime localTime);
