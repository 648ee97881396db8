#include "ServerFolderCleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// The real place of a folder (links resolved); empty when it does not exist.
QString RealFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() ? info.canonicalFilePath() : QString();
}

// A real folder, not a link that leads somewhere else.
bool IsPlainFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && !info.isSymLink();
}

} // namespace

TServerFolderCleaner::TServerFolderCleaner(const QString& serverFolder, const QString& condorDirectory)
    : fFolder(RealFolder(serverFolder)), fCondorDirectory(RealFolder(condorDirectory))
{
}

bool TServerFolderCleaner::MayDeleteFiles() const
{
    // The installation may sit on a file system that ignores case.
    return !fFolder.isEmpty() &&
           (fCondorDirectory.isEmpty() || fFolder.compare(fCondorDirectory, Qt::CaseInsensitive) != 0);
}

QString TServerFolderCleaner::RaceResultsFolder() const
{
    return QDir(fFolder).filePath(u"RaceResults"_s);
}

bool TServerFolderCleaner::HasRaceResults() const
{
    const QString folder = RaceResultsFolder();
    return MayDeleteFiles() && IsPlainFolder(folder) &&
           !QDir(folder).entryList({u"*.csv"_s, u"*.fpl"_s}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

TServerFilesRemoval TServerFolderCleaner::Delete(bool withRaceResults) const
{
    TServerFilesRemoval removal;
    if (!MayDeleteFiles()) {
        return removal;
    }
    RemoveMatching(fFolder, {u"CondorDedicated.exe"_s, u"host.ini"_s, u"*.sfl"_s, u"Pendrel.list"_s}, removal);
    const QString raceResults = RaceResultsFolder();
    if (IsPlainFolder(raceResults)) {
        if (withRaceResults) {
            RemoveMatching(raceResults, {u"*.csv"_s, u"*.fpl"_s}, removal);
        }
        RemoveFolderWhenEmpty(raceResults, removal);
    }
    removal.UserFilesLeft = !RemoveFolderWhenEmpty(fFolder, removal);
    return removal;
}

void TServerFolderCleaner::RemoveMatching(const QString& folder, const QStringList& patterns,
                                          TServerFilesRemoval& removal)
{
    const QDir dir(folder);
    // Case-insensitive as on the server program's own system.
    const QFileInfoList files =
        dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // A link is removed as a link; what it points to stays.
        if (QFile::remove(file.absoluteFilePath())) {
            removal.Removed << QDir::toNativeSeparators(file.absoluteFilePath());
        }
    }
}

bool TServerFolderCleaner::RemoveFolderWhenEmpty(const QString& folder, TServerFilesRemoval& removal)
{
    QDir dir(folder);
    if (!dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        return false;
    }
    if (!QDir().rmdir(folder)) {
        return false;
    }
    removal.Removed << QDir::toNativeSeparators(folder);
    return true;
}
