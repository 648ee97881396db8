#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

// The message box that is open now, or null.
inline QMessageBox* OpenMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// The standard button of a window's button row.
inline QAbstractButton* DialogButton(const QWidget& window, QDialogButtonBox::StandardButton which)
{
    const auto* buttons = window.findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(which) : nullptr;
}

// Frees the windows that closed themselves (they go through deleteLater).
inline void FreeClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
