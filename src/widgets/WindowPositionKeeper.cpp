#include "widgets/WindowPositionKeeper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {

// Room kept for the frame the window manager draws around the client area: the title bar above it and
// the borders, which are not known before the window was first shown.
constexpr int kTitleBarHeight = 32;
constexpr int kFrameWidth = 8;
// How much of the title bar must lie on a screen for the operator to grab it.
constexpr int kGrabbableWidth = 120;

QRect Room(const QRect& screen)
{
    return screen.adjusted(kFrameWidth, kTitleBarHeight, -kFrameWidth, -kFrameWidth);
}

QRect CentredOn(const QRect& screen, QSize size)
{
    const QRect room = Room(screen);
    size = size.boundedTo(room.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(room.center());
    return placed;
}

} // namespace

QRect TWindowPositionKeeper::PlaceOnScreens(const std::optional<QRect>& stored, QSize firstSize,
                                            const QList<QRect>& screens)
{
    const QRect primary = screens.value(0, QRect(0, 0, 1024, 768));
    if (!stored) {
        return CentredOn(primary, firstSize);
    }
    for (const QRect& screen : screens) {
        const QRect titleBar(stored->left(), stored->top() - kTitleBarHeight, stored->width(), kTitleBarHeight);
        if (titleBar.intersected(screen).width() >= std::min(kGrabbableWidth, stored->width()) &&
            screen.contains(QPoint(screen.left(), titleBar.center().y()))) {
            QRect placed(stored->topLeft(), stored->size().boundedTo(Room(screen).size()));
            placed.moveTop(std::max(placed.top(), Room(screen).top()));
            return placed;
        }
    }
    return CentredOn(primary, stored->size());
}

TWindowPositionKeeper::TWindowPositionKeeper(const QString& configFile, QWidget* window, QSize firstSize)
    : fWindow(window), fPositions(configFile, window->objectName()), fFirstSize(firstSize)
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
    // Nothing stored reads as an empty rectangle; the screens decide where it goes, not the reading.
    const QSize unlimited(std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2);
    const TWindowPlacement stored = fPositions.Load({QRect(), fWindow->isMaximized()}, unlimited);
    QList<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screens << primary->availableGeometry();
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            screens << screen->availableGeometry();
        }
    }
    const bool known = stored.Normal.width() > 0 && stored.Normal.height() > 0;
    const QSize firstSize = fFirstSize.isValid() ? fFirstSize : fWindow->size();
    const QRect placed = PlaceOnScreens(known ? std::optional<QRect>(stored.Normal) : std::nullopt,
                                        firstSize.expandedTo(fWindow->minimumSize()), screens);
    if (fWindow->isMaximized()) {
        fWindow->setWindowState(fWindow->windowState() & ~Qt::WindowMaximized);
    }
    fWindow->setGeometry(placed);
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
