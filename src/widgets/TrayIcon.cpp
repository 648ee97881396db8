/*
 * Swaps a window and its tray icon for each other. Minimising is noticed in eventFilter and ends
 * in AddIconToSystray; the icon's clicks and both menu entries end in RemoveIconFromSystray, so a
 * single method undoes the hiding.
 */
#include "widgets/TrayIcon.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

TTrayIcon::TTrayIcon(QWidget& window, THooks hooks, bool trayAvailable)
    : fWindow(window), fHooks(std::move(hooks)), fTrayAvailable(trayAvailable),
      fMenu(std::make_unique<QMenu>()), fIcon(std::make_unique<QSystemTrayIcon>())
{
    fRestore = fMenu->addAction(QStringLiteral("Restore the Pendrel window"));
    fExit = fMenu->addAction(QStringLiteral("Exit Pendrel"));
    connect(fRestore, &QAction::triggered, this, [this] { RemoveIconFromSystray(); });
    connect(fExit, &QAction::triggered, this, [this] {
        // Brings the window back first, so the program closes from its normal, visible state.
        RemoveIconFromSystray();
        if (fHooks.ExitProgram) {
            fHooks.ExitProgram();
        }
    });
    // The window's own icon, or the program's when the window has none: never an empty tray slot.
    fIcon->setIcon(fWindow.windowIcon());
    fIcon->setContextMenu(fMenu.get());
    connect(fIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as the click that opens the context menu, must not restore the
        // window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            RemoveIconFromSystray();
        }
    });
    fWindow.installEventFilter(this);
}

TTrayIcon::~TTrayIcon()
{
    // Uses the window by reference, so the window has to outlive this object.
    fWindow.removeEventFilter(this);
}

void TTrayIcon::AddIconToSystray(const QString& description)
{
    // Longer descriptions are cut to the first 127 characters.
    fIcon->setToolTip(description.left(kMaxTipLength));
    fIcon->show();
    fWindow.hide();
}

void TTrayIcon::RemoveIconFromSystray()
{
    fIcon->hide();
    // Shows the window and clears its minimised state in one step; show() alone would keep it
    // minimised.
    fWindow.showNormal();
    fWindow.raise();
    fWindow.activateWindow();
}

bool TTrayIcon::IconShown() const
{
    return fIcon->isVisible();
}

QIcon TTrayIcon::Icon() const
{
    return fIcon->icon();
}

QString TTrayIcon::Tip() const
{
    return fIcon->toolTip();
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &fWindow && event->type() == QEvent::WindowStateChange && fWindow.isMinimized() &&
        fTrayAvailable && fHooks.MinimizeToTray && fHooks.MinimizeToTray()) {
        // Hiding from inside the state change would leave the window half minimised.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the window may have been restored before the timer fired.
            if (fWindow.isMinimized()) {
                AddIconToSystray(QStringLiteral("Pendrel"));
            }
        });
    }
    return QObject::eventFilter(watched, event);
}
