#pragma once

#include "settings/WindowPositionConfig.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

// Keeps a window's placement in the settings file: the window takes the stored one when the keeper
// is made, before it is first shown (moved back onto a screen when it is off every one), and the keeper stores it when the window closes and when the
// keeper goes. The window's owner holds the keeper, so that the window still exists when it goes.
class TWindowPositionKeeper final : public QObject
{
public:
    // The window's object name names its section. firstSize: the window's size when nothing is stored
    // yet; none: the size it has.
    TWindowPositionKeeper(const QString& configFile, QWidget* window, QSize firstSize = QSize());
    ~TWindowPositionKeeper() override;

    void Load();
    void Save();
    TWindowPositionConfig& Positions() { return fPositions; }

    // Where a window's client area goes on the screens' available areas (the first is the primary
    // screen): the stored rectangle when its title bar is within reach on one of them, else centred on
    // the primary screen; without a stored one, firstSize centred there. Never larger than the screen.
    static QRect PlaceOnScreens(const std::optional<QRect>& stored, QSize firstSize, const QList<QRect>& screens);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWindowPlacement placement() const;

    QPointer<QWidget> fWindow;
    TWindowPositionConfig fPositions;
    QSize fFirstSize;
};
