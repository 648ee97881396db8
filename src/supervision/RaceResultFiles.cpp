/*
 * Finds the result file of the task that just ended by elimination: the folder is listed, files
 * already in the snapshot are skipped, and of the rest the one written last is returned if it is
 * fresh enough. TakeSnapshot has to come before the task, since with an empty snapshot no older
 * file is left out.
 */
#include "supervision/RaceResultFiles.h"

#include "core/TimeFunctions.h"

#include <QDir>

QString TRaceResultFiles::GetRaceID(const QString& fileName)
{
    if (fileName.isEmpty()) {
        return QStringLiteral("UnknownRaceNumber");
    }
    const QString name = QFileInfo(fileName).fileName();
    static const QString marker = QStringLiteral("DSRace ");
    const qsizetype at = name.indexOf(marker);
    // The marker is matched with its letter case; without it the first six characters are dropped,
    // the length of "DSRace".
    const QString rest = (at >= 0 ? name.mid(at + marker.size()) : name.mid(6)).trimmed();
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // "DSRace 12 Cup.csv" gives "12"; in "DSRace 12.csv" no blank follows the number, so the
    // result is empty.
    return blank >= 0 ? rest.left(blank) : QString();
}

QFileInfoList TRaceResultFiles::PresentFiles(const QString& serverDirectory)
{
    // Name filters of QDir ignore letter case, as the file system of the server program does.
    const QDir folder(QDir(serverDirectory).filePath(QStringLiteral("RaceResults")));
    return folder.entryInfoList({QStringLiteral("DSRace*.csv")}, QDir::Files, QDir::Name);
}

void TRaceResultFiles::ScanRaceResultFiles(const QString& serverDirectory, QStringList& list)
{
    list.clear();
    for (const QFileInfo& file : PresentFiles(serverDirectory)) {
        list.append(file.absoluteFilePath().toUpper());
    }
}

QString TRaceResultFiles::GetLastRaceResultFile(const QString& serverDirectory) const
{
    // The snapshot holds upper-cased paths; the chosen file keeps its own spelling so that it can be
    // opened where the file system minds letter case.
    const QFileInfo* newest = nullptr;
    TDateTime newestTime;
    const QFileInfoList present = PresentFiles(serverDirectory);
    for (const QFileInfo& file : present) {
        if (fRaceResultFiles.contains(file.absoluteFilePath().toUpper())) {
            continue;
        }
        const TDateTime written = GetFileTimeLocal(file.absoluteFilePath());
        if (!newest || written > newestTime) {
            // Points into the list held by present, which therefore has to live until the return.
            newest = &file;
            newestTime = written;
        }
    }
    if (!newest) {
        return {};
    }
    const TDateTime now = GetCurrentTime(fClock, false);
    // A file exactly 300 seconds old is already refused.
    if (newestTime.addSeconds(kNewestResultMaxAgeSeconds) <= now) {
        WriteText(QStringLiteral("Found a new RaceResult file but it's older than five minutes."));
        return {};
    }
    return newest->absoluteFilePath();
}

void TRaceResultFiles::WriteText(const QString& text) const
{
    if (OnWriteText) {
        OnWriteText(text);
    }
}
