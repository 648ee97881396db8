#pragma once

#include "UnitFixture.h"

#include <QStringList>

#include <functional>

// Game seconds; the simulator runs 120 of them a second. Four pilots fly a whole task: two finish,
// all land.
extern const char* const kFourPilotsRace;

// A supervision unit on the desktop backend driving server 0, a real simulator process, through whole
// races: joining closes after a minute, the unit closes the server as soon as all have landed, and
// every race leaves its log and a copy of its race result.
class RaceUnitFixture : public UnitFixture
{
protected:
    RaceUnitFixture() : UnitFixture(Backend::Desktop) {}

    // Makes the unit with the sample flight plans 1 to plans in its task list; adjust changes the
    // settings before the unit is made.
    void SetUpRace(const char* scenario, int plans, const std::function<void(TConfiguration&)>& adjust = {});
    bool StartTask(int taskId);
    QStringList RaceResults() const;
};
