/*
 * Finds the command file, judges whether it has settled and splits it into lines. A caller takes
 * the path from the settings, polls the readiness test with the current time and loads the lines
 * once it says yes. Between polls that test keeps the last checksum and the moment from which the
 * wait counts.
 */
#include "orchestration/MagicFile.h"

#include "core/FileFunctions.h"
#include "settings/Configuration.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

QString TMagicFile::MagicFilePath(const TMagicFileConfig& config, const QString& appDirectory)
{
    if (config.Location == static_cast<std::int32_t>(MagicFileLocation::LocalDirectory)) {
        return config.LocalPath + kFileName;
    }
    QString folder = appDirectory;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) {
        folder += u'/';
    }
    return folder + kFileName;
}

QStringList TMagicFile::LoadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.peek(4);
    // Four bytes hold the longest byte order mark, and peek leaves them unread for the decoder.
    const auto encoding = QStringConverter::encodingForData(head);
    if (!encoding || (*encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Utf16LE &&
                      *encoding != QStringConverter::Utf16BE)) {
        file.close();
        return ReadTextFileLines(fileName);
    }
    QStringDecoder decoder(*encoding);
    const QString text = decoder(file.readAll());
    QStringList lines = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF))) {
        lines.first().remove(0, 1);
    }
    return lines;
}

bool TMagicFile::IsReady(const QString& fileName, TDateTime now)
{
    if (!QFileInfo(fileName).isFile()) {
        fLastMagicFileCRC.clear();
        return false;
    }
    if (fFoundMagicFile.isNever()) {
        fFoundMagicFile = now;
    }
    if (IsFileInUse(fileName)) {
        return false;
    }
    const QString digest = TextFileChecksum(fileName);
    // Changed content restarts the wait: a change noticed at second 4 makes the file ready on a
    // poll later than second 9.
    if (digest != fLastMagicFileCRC) {
        fLastMagicFileCRC = digest;
        fFoundMagicFile = now;
        return false;
    }
    // Whole milliseconds: the day fractions of two ticks five seconds apart may differ in the last bit.
    const auto settledMs = std::llround((now.value() - fFoundMagicFile.value()) * 86400000.0);
    if (settledMs <= static_cast<long long>(kSettleSeconds * 1000)) {
        return false;
    }
    // The checksum stays, so a file left in place becomes ready again after another full wait.
    fFoundMagicFile = TDateTime::never();
    return true;
}
