#pragma once

#include <QString>

// The stored form of passwords and account names in the program's own files: each UTF-16 code unit
// as its decimal code followed by "F" ("abc" is stored as "97F98F99F"). It only keeps the values
// from being read at a glance; it is no encryption.
QString ScrambleText(const QString& text);

// Text after the last "F" is ignored. A value that is not in the stored form at all (no "F", or a
// piece before an "F" that is not a character code) was typed by hand and reads as itself.
QString UnscrambleText(const QString& stored);
