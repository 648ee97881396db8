/*
 * Judges from environment variables alone whether a window could open; no connection is tried, so
 * true means that a display is named, not that it answers.
 */
#include "DisplayCheck.h"

using namespace Qt::Literals::StringLiterals;

TDisplayCheck::TDisplayCheck(const QProcessEnvironment& environment)
    : fEnvironment(environment)
{
}

bool TDisplayCheck::HasDisplay() const
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    // A platform chosen by hand other than X11 or Wayland (offscreen, vnc, eglfs...) needs no display.
    const QString platform = fEnvironment.value(u"QT_QPA_PLATFORM"_s);
    // The names are compared as prefixes: "wayland-egl" still needs a display, while "offscreen"
    // returns true here.
    if (!platform.isEmpty() && !platform.startsWith(u"xcb"_s) && !platform.startsWith(u"wayland"_s)) {
        return true;
    }
    return !fEnvironment.value(u"DISPLAY"_s).isEmpty() || !fEnvironment.value(u"WAYLAND_DISPLAY"_s).isEmpty();
#endif
}

QString TDisplayCheck::NoDisplayMessage()
{
    return u"Pendrel cannot open its window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is "
           "set).\nRun it without a window with --headless, for example:  pendrel --headless "
           "STARTALLSERVERS\n"_s;
}
