#pragma once

#include "core/IniDocument.h"

#include <QString>

#include <optional>

// The INI files the simulator's programs read and write too (host.ini, flight plans): 8-bit system
// code page, CR LF for new files. They are read whole and written back whole, so that only the lines
// of the keys written change and everything else stays as the other program left it.
namespace SharedIniFile {

// The file's keys; nothing when it is no file or cannot be read.
std::optional<TIniDocument> Load(const QString& fileName);
// The file as it is on disk now, to write some keys into: an empty document when it does not exist
// yet; nothing when it exists but cannot be read, so that it is never overwritten blindly.
std::optional<TIniDocument> LoadForUpdate(const QString& fileName);
// Keeps the encoding and line ending the file had. A written value with letters outside the 8-bit
// code page is refused rather than changed behind the user's back (the server program would get
// another password than the one configured): nothing is written and error, when given, says why.
bool Save(TIniDocument& ini, const QString& fileName, QString* error = nullptr);
// Why a value was refused: the server program cannot take its letters.
QString OutsideCodePageMessage(const QString& key);

} // namespace SharedIniFile
