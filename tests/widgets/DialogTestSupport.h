#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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

// The window's child of that name; the test fails when there is none.
template <typename T> T* NamedChild(const QObject& window, const QString& name)
{
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

// Clicks a button where an operator would: a check box or radio button reacts to its box and caption,
// not to the empty rest of its row; any other button in its middle. Windows the click closed are freed.
inline void ClickButton(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    const bool box = qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
    FreeClosedWindows();
}
