#include "widgets/WindowPositionKeeper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

TWindowPositionKeeper::TWindowPositionKeeper(const QString& configFile, QWidget* window)
    : fWindow(window), fPositions(configFile, window->objectName())
{
    window->installEventFilter(this);
    Load();
}

TWindowPositionKeeper::~TWindowPositionKeeper()
{
    if (fWindow) {
        fWindow->removeEventFilter(this);
        Save();
    }
}

TWindowPlacement TWindowPositionKeeper::placement() const
{
    // A window never shown has no normal geometry of its own yet.
    const QRect normal = fWindow->normalGeometry();
    return {normal.isValid() ? normal : fWindow->geometry(), fWindow->isMaximized()};
}

void TWindowPositionKeeper::Load()
{
    if (!fWindow) {
        return;
    }
    const QScreen* screen = fWindow->screen() ? fWindow->screen() : QGuiApplication::primaryScreen();
    const TWindowPlacement stored = fPositions.Load(placement(), screen ? screen->size() : QSize());
    if (fWindow->isMaximized()) {
        fWindow->setWindowState(fWindow->windowState() & ~Qt::WindowMaximized);
    }
    fWindow->setGeometry(stored.Normal);
    if (stored.Maximized) {
        fWindow->setWindowState(fWindow->windowState() | Qt::WindowMaximized);
    }
}

void TWindowPositionKeeper::Save()
{
    if (fWindow) {
        fPositions.Save(placement());
    }
}

bool TWindowPositionKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fWindow && event->type() == QEvent::Close) {
        Save();
    }
    return QObject::eventFilter(watched, event);
}
