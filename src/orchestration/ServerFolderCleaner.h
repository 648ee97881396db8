#pragma once

#include <QString>
#include <QStringList>

// What removing a server's files did.
struct TServerFilesRemoval
{
    QStringList Removed;        // files and folders, full paths
    bool UserFilesLeft = false; // the server folder stays: it holds files of somebody else
};

// Removes the files the server program and this program put into a server folder: the program, its
// host.ini, the flight-plan lists and, when asked, the race results; then the folders that became
// empty. Nothing else is touched: no file outside the folder and its "RaceResults", no file of
// another name, and never anything in the simulator's installation folder.
class TServerFolderCleaner
{
public:
    TServerFolderCleaner(const QString& serverFolder, const QString& condorDirectory);

    // The folder exists and is not the simulator's installation folder.
    bool MayDeleteFiles() const;
    // Its "RaceResults" holds race results or flight plans.
    bool HasRaceResults() const;
    TServerFilesRemoval Delete(bool withRaceResults) const;

private:
    QString RaceResultsFolder() const;
    static void RemoveMatching(const QString& folder, const QStringList& patterns, TServerFilesRemoval& removal);
    static bool RemoveFolderWhenEmpty(const QString& folder, TServerFilesRemoval& removal);

    QString fFolder;
    QString fCondorDirectory;
};
