/*
 * Keeps one absolute, cleaned folder path and builds on it: FilePath turns a bare name into a path
 * or refuses it, and Write and Copy store content there. Write and Copy use the path as given, so
 * the name check happens only in FilePath. Failures return false with a reason in the error
 * argument.
 */
#include "supervision/LogFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TLogFolder::TLogFolder(const QString& settingsFolder)
    : fPath(QDir::cleanPath(QDir(settingsFolder).absoluteFilePath(QStringLiteral("logs"))))
{
}

bool TLogFolder::Create(QString& error) const
{
    if (QDir().mkpath(fPath) && QFileInfo(fPath).isDir()) {
        return true;
    }
    error = QStringLiteral("the folder could not be created");
    return false;
}

QString TLogFolder::FilePath(const QString& fileName) const
{
    const QString trimmed = fileName.trimmed();
    const bool onlyDots = !trimmed.isEmpty() && trimmed.count(QLatin1Char('.')) == trimmed.size();
    // The trimmed name serves only these checks; the path below uses the name as given.
    if (trimmed.isEmpty() || onlyDots || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\'))) {
        return {};
    }
    const QString path = QDir::cleanPath(fPath + QLatin1Char('/') + fileName);
    return QFileInfo(path).absolutePath() == fPath ? path : QString();
}

bool TLogFolder::Write(const QString& filePath, const QByteArray& bytes, QString& error) const
{
    QSaveFile file(filePath);
    // Only commit puts the new content in place. After a failed or short write it is not reached,
    // and the old file stays.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
        return true;
    }
    error = file.errorString();
    return false;
}

bool TLogFolder::Copy(const QString& source, const QString& filePath, QString& error) const
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        error = input.errorString();
        return false;
    }
    // The source is read completely into memory before the target is opened, so an unreadable
    // source leaves the target untouched.
    return Write(filePath, input.readAll(), error);
}
