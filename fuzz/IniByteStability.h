#pragma once

#include "core/IniDocument.h"

#include <QByteArray>

namespace fuzzing {

// Whether an INI file loaded as found and saved unchanged must give the same bytes. Every file must,
// once the INI document keeps all of them; until then the files of the kinds it does not keep yet are
// let through, unless PENDREL_FUZZ_INI_STRICT=1 asks for every file.
bool promisesSameBytes(const QByteArray& bytes, TIniDocument::Encoding found);

} // namespace fuzzing
