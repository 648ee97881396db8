/*
 * Opens an address in the system's browser, ignoring a blank one.
 */
#include "widgets/dialogs/WebPageOpener.h"

#include <QDesktopServices>
#include <QUrl>

void OpenInBrowser(const QString& url)
{
    if (!url.trimmed().isEmpty()) {
        QDesktopServices::openUrl(QUrl(url.trimmed()));
    }
}
