#pragma once

#include <QString>

#include <functional>

class QWidget;

// An error message box (caption "Error", an OK button only) that does not block the event loop: the
// servers stay supervised while it is open. afterwards runs once the box has been closed.
void ShowErrorMessage(QWidget* parent, const QString& text, std::function<void()> afterwards = {});
