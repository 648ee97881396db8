#pragma once

#include "core/DateTime.h"

#include <QString>
#include <QStringList>

struct TMagicFileConfig;

// The magic file "commands.txt" as this program finds it: ready once its content has stayed the same for
// more than five seconds, so that a file another program is still writing is never half read.
class TMagicFile
{
public:
    static inline const QString kFileName = QStringLiteral("commands.txt");
    static constexpr double kSettleSeconds = 5.0;

    // Where the file is looked for: the local folder of the settings (its text followed directly by the
    // name), else the data folder, where the FTP download puts it too.
    static QString MagicFilePath(const TMagicFileConfig& config, const QString& appDirectory);
    // Its lines: UTF-8 or UTF-16 after a byte order mark, otherwise the system code page.
    static QStringList LoadLines(const QString& fileName);

    bool IsReady(const QString& fileName, TDateTime now);

    TDateTime FoundMagicFile() const { return fFoundMagicFile; }
    const QString& LastMagicFileCRC() const { return fLastMagicFileCRC; }

private:
    TDateTime fFoundMagicFile = TDateTime::never();
    QString fLastMagicFileCRC;
};
