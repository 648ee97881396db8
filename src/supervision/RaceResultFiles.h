#pragma once

#include <QFileInfoList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Clock;
}

// The race result files the server program writes into "RaceResults" of its folder, named "DSRace", the
// race number and further text, ".csv". A snapshot taken when a task is prepared tells the files of
// that task from older ones.
class TRaceResultFiles
{
public:
    // A result file written longer ago than this is not the one of the task that just ended.
    static constexpr int kNewestResultMaxAgeSeconds = 5 * 60;

    explicit TRaceResultFiles(const platform::Clock& clock) : fClock(clock) {}

    std::function<void(const QString& text)> OnWriteText;

    // The race number in a result file's name; "UnknownRaceNumber" for no file.
    static QString GetRaceID(const QString& fileName);

    // The files present in the server folder, as full paths in upper case.
    static void ScanRaceResultFiles(const QString& serverDirectory, QStringList& list);
    // Takes the snapshot of the files present before a task.
    void TakeSnapshot(const QString& serverDirectory)
    {
        ScanRaceResultFiles(serverDirectory, fRaceResultFiles);
    }
    const QStringList& Snapshot() const { return fRaceResultFiles; }

    // The newest file written since the snapshot; empty when there is none or it is older than five
    // minutes.
    QString GetLastRaceResultFile(const QString& serverDirectory) const;

private:
    static QFileInfoList PresentFiles(const QString& serverDirectory);
    void WriteText(const QString& text) const;

    const platform::Clock& fClock;
    QStringList fRaceResultFiles; // full paths in upper case
};
