#pragma once

#include "settings/WindowPositionConfig.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Keeps a window's placement in the settings file: the window takes the stored one when the keeper
// is made, before it is first shown, and the keeper stores it when the window closes and when the
// keeper goes. The window's owner holds the keeper, so that the window still exists when it goes.
class TWindowPositionKeeper final : public QObject
{
public:
    // The window's object name names its section.
    TWindowPositionKeeper(const QString& configFile, QWidget* window);
    ~TWindowPositionKeeper() override;

    void Load();
    void Save();
    TWindowPositionConfig& Positions() { return fPositions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWindowPlacement placement() const;

    QPointer<QWidget> fWindow;
    TWindowPositionConfig fPositions;
};
