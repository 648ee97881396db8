#pragma once

#include "supervision/CompetitionNumbers.h"
#include "supervision/CsvEventLog.h"
#include "supervision/LogFileNames.h"
#include "supervision/LogFolder.h"
#include "supervision/LogMemo.h"
#include "supervision/RaceResultFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Clock;
}
class TMemoView;
class TTaskList;
class TUserList;
struct TConfiguration;
struct TDedicatedServerConfig;

// The two logs of a supervision unit and the files they become. The status memo holds what the unit did
// and saw; the server-output memo holds the server's lines of the current task. When a task ends, that
// memo becomes a log file in the logs folder (all lines, server events only, or CSV rows), the task's
// race result file is copied beside it, and both are handed on to be delivered.
//
// A log that cannot be written leaves a line in the status memo and keeps the server-output memo, so
// the next task end writes these lines too.
class TServerLogs
{
public:
    static constexpr int kStatusMemoMaxLines = 2000;

    // The parts of the unit the logs work with; all outlive them.
    struct Parts
    {
        const platform::Clock& Clock;
        const TConfiguration& Config; // the unit's own copy of the settings
        TTaskList& Tasks;
        const TUserList& Users;
        int ServerIndex;
        QString SettingsFolder; // the folder of the program's settings file
    };

    explicit TServerLogs(Parts parts);
    TServerLogs(const TServerLogs&) = delete;
    TServerLogs& operator=(const TServerLogs&) = delete;

    // --- what only the unit knows or does ---
    // Raised after every status line with the text and the server's display name.
    std::function<void(const QString& text, const QString& serverName)> OnNewStatusText;
    // The UTC moment the task was first seen running; never before.
    std::function<TDateTime()> OnGiveMeStartDateTime;
    // Delivers a task's files: the log written (empty when none was) and the race result copy (empty
    // when there is none). Not set: nothing is delivered.
    std::function<void(const QString& logFile, const QString& raceResultFile)> OnSendLogfiles;

    void SetServerIndex(int serverIndex) { fParts.ServerIndex = serverIndex; }
    void SetStatusView(TMemoView* view) { fStatusMemo.SetView(view); }
    void SetServerOutputView(TMemoView* view) { fServerOutputMemo.SetView(view); }

    void WriteText(const QString& s);
    void WriteServerOutput(const QString& textLine);
    // At the end of a task: writes the log file and the race result copy and hands them on.
    void SaveLogfile();
    // When a task is prepared: notes the race result files there are before it.
    void ScanRaceResultFiles();

    QString GetFullFilename(const QString& pattern, bool makeSafe) const;
    QString GetLastRaceResultFile() const;
    // Reads the competition numbers of the task's race result file and returns that file.
    QString FillCNUserTable();
    QString GetCNNumberForName(const QString& name) const { return fNumbers.GetCNNumberForName(name); }
    QString GetCSVForLog(const QString& memoLine) const;

    // The memo's time stamp: the program's now, in UTC when the settings say so.
    QString TimeStamp() const;
    // The server line that sets the admin password, with the password masked.
    static QString MaskAdminPassword(const QString& memoLine);

    const TLogMemo& StatusMemo() const { return fStatusMemo; }
    const TLogMemo& ServerOutputMemo() const { return fServerOutputMemo; }
    const TLogFolder& LogFolder() const { return fFolder; }
    const QStringList& RaceResultSnapshot() const { return fRaceResults.Snapshot(); }

private:
    struct TargetFiles
    {
        QString Log;
        QString RaceResult;
    };

    bool ShouldWriteLog() const;
    bool WriteLogfiles(const QStringList& lines);
    bool FindTargets(TargetFiles& targets);
    QString CopyRaceResult(const QString& raceResultFile, const QString& target);
    QStringList SelectLines(const QStringList& lines) const;
    const TDedicatedServerConfig* Server() const;
    QString ServerDirectory() const;
    QString DisplayName() const;

    Parts fParts;
    TLogMemo fStatusMemo{kStatusMemoMaxLines};
    TLogMemo fServerOutputMemo;
    TLogFolder fFolder;
    TRaceResultFiles fRaceResults;
    TCompetitionNumbers fNumbers;
    TCsvEventLog fCsv{fNumbers};
    TLogFileNames fNames;
};
