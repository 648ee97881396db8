#pragma once

#include <QString>

class QListWidget;
class QWidget;

// When "Calibri" is not installed, gives every widget below the window the font "Tahoma".
// Whether Calibri exists is looked up once per program run.
void ApplyFallbackFont(QWidget* window);
// The system's folder chooser; true and the chosen folder in `folder` when the user chose one.
bool BrowseForFolder(QWidget* parent, const QString& title, QString& folder);
int SelectedCount(const QListWidget* list);
// The row of the first selected line, -1 when none.
int FirstSelected(const QListWidget* list);
