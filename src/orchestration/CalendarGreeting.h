#pragma once

#include <QDate>
#include <QString>

// What the window caption wishes on a day of the year: Christmas, the new year and the simulator's
// birthday; empty on other days.
QString CalendarGreeting(QDate day);
