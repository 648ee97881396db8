#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Where a window stands: its normal placement (while maximised, the one it returns to when it is
// restored) and whether it is maximised.
struct TWindowPlacement
{
    QRect Normal;
    bool Maximized = false;

    bool operator==(const TWindowPlacement&) const = default;
};

// Keeps one window's placement, and the heights of dividers, in the program's settings file under
// the section named after the window followed by "_Position". Every call reads the file anew and
// writes it back at once, changing only its own keys.
class TWindowPositionConfig
{
public:
    TWindowPositionConfig(const QString& configFile, const QString& windowName);

    const QString& Section() const { return fSection; }

    // The stored placement, what is missing taken from `current`, moved back onto a screen of the
    // given size.
    TWindowPlacement Load(const TWindowPlacement& current, const QSize& screen) const;
    // A maximised window keeps the normal placement stored last: what it shows while maximised is
    // not where it goes back to.
    bool Save(const TWindowPlacement& placement) const;

    // Only into a section that exists already.
    bool SaveDivider(const QString& section, int height) const;
    int LoadDivider(const QString& section, int defaultHeight) const;

private:
    QString fConfigFile;
    QString fSection;
};
