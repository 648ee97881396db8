#pragma once

#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The program's icon in the system tray while its window is minimised there. With the setting on and a
// tray present, minimising hides the window and shows the icon; restoring does the reverse. Without a
// tray (or with the setting off), minimising simply minimises. The system's tray restarting is followed
// by the icon itself.
class TTrayIcon final : public QObject
{
public:
    struct THooks
    {
        // The setting MinimizeToTray, read at each minimising.
        std::function<bool()> MinimizeToTray;
        // "Exit Pendrel": the program's ordinary close.
        std::function<void()> ExitProgram;
    };

    static constexpr int kMaxTipLength = 127;

    TTrayIcon(QWidget& window, THooks hooks, bool trayAvailable);
    ~TTrayIcon() override;

    // Hides the window and shows the icon with this tip.
    void AddIconToSystray(const QString& description);
    // Hides the icon and brings the window back.
    void RemoveIconFromSystray();

    bool IconShown() const;
    QString Tip() const;
    QIcon Icon() const;
    QMenu& Menu() const { return *fMenu; }
    QAction& RestoreAction() const { return *fRestore; }
    QAction& ExitAction() const { return *fExit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& fWindow;
    THooks fHooks;
    bool fTrayAvailable;
    std::unique_ptr<QMenu> fMenu;
    QAction* fRestore;
    QAction* fExit;
    std::unique_ptr<QSystemTrayIcon> fIcon;
};
