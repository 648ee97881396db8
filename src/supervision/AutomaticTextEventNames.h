#pragma once

#include <QStringList>

namespace AutomaticTextEvent {
// The names of the automatic-text events 0 to 30 as the settings dialog lists them; the flight plan
// editor names event 20 after the task database's short name, see `EditorNames`.
const QStringList& Names();
const QStringList& EditorNames();
} // namespace AutomaticTextEvent
