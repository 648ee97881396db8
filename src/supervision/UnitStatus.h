#pragma once

#include "supervision/User.h"
#include "web/StatusSnapshot.h"

class TframeServer;

// What the status page shows of one supervision unit.
TStatusServer UnitStatus(TframeServer& unit);
// A pilot's state in one word, the furthest the pilot has come.
QString PilotState(const TUser& user);
