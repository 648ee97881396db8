/*
 * Takes the version from the executable's resource if there is one, else from the built-in
 * constant.
 */
#include "core/ProgramVersion.h"

#include "core/FileFunctions.h"

#include <QCoreApplication>
#include <QStringList>

QString ProgramFileVersion()
{
    // The executable's path is only known once the application object exists.
    if (QCoreApplication::instance()) {
        const QString resourceVersion = GetFileVersion(QCoreApplication::applicationFilePath());
        if (!resourceVersion.isEmpty()) {
            return resourceVersion;
        }
    }
    QStringList parts = QStringLiteral(PENDREL_PROGRAM_VERSION).split(u'.');
    while (parts.size() < 4) {
        parts.append(QStringLiteral("0"));
    }
    return parts.join(u'.');
}
