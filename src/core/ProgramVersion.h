#pragma once

#include <QString>

// The running program's version as four numbers "a.b.c.d": its version resource where executables have
// one, otherwise the version it was built as.
QString ProgramFileVersion();
