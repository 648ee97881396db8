#pragma once

#include <QByteArray>
#include <QString>

// The folder "logs" beside the program's settings file, where each race leaves its log and the copy of
// its race result file. A file name never reaches outside it, and a file is written in one piece: the
// new content goes to a temporary file that then takes the place of the old one, so an existing log is
// never left half overwritten.
class TLogFolder
{
public:
    explicit TLogFolder(const QString& settingsFolder);

    const QString& Path() const { return fPath; }

    // Creates the folder with its parents; false with the reason when it cannot be made.
    bool Create(QString& error) const;
    // The full path of a file of that name in the folder; empty when the name names no file of its
    // own there (empty, only dots and blanks, or a way out of the folder).
    QString FilePath(const QString& fileName) const;
    bool Write(const QString& filePath, const QByteArray& bytes, QString& error) const;
    // Copies the file unchanged, in one piece.
    bool Copy(const QString& source, const QString& filePath, QString& error) const;

private:
    QString fPath;
};
