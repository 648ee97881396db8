#pragma once

#include "scheduler/FTP.h"
#include "scheduler/Serie.h"

#include <QString>

#include <cstdint>

// One scheduled action: its target server, when it runs, what it does and how often it has run.
class TSchedItem
{
public:
    explicit TSchedItem(bool encodePasswords = false, TDateTime startTime = TDateTime::never());

    TSerie Serie;
    QString Servername;
    QString Description = QStringLiteral("This is a new task. Please enter a usefull description here.");
    bool FlightPlanFile = false;
    bool FlightPlanFTP = false;
    TFTP FTP;
    QString Filename;
    bool StopServerAfterThisFlight = true;
    bool CloseServer = false;
    bool ForceCloseServer = false;
    bool ShutdownPC = false;
    bool Hibernate = false;
    QString ChangeName;
    bool UseMultipleServers = false;
    std::int32_t UseMultipleServersCount = -1;
    bool StopAfterOneFlight = false;
    TDateTime LastRun = TDateTime::never();
    std::int32_t RunCount = 0;
    std::int32_t Action = -1;
    QString SayText;
    bool UseNewPassword = false;
    QString NewPassword;
    bool RestartPND = false;

    void Assign(const TSchedItem& newItem) { *this = newItem; }
    bool encodePasswords() const { return fEncodePasswords; }

    // Marks a run at the given local time.
    void SetDone(TDateTime now);

    // The stored line: 23 fields joined by ";".
    QString DelimitedText() const;
    // A line that cannot be read is kept as it is (UnreadableLine), written back unchanged, and
    // never runs; the error names the fault.
    bool SetDelimitedText(const QString& text, QString* error = nullptr);
    const QString& UnreadableLine() const { return fUnreadableLine; }

    // The stored line without the run bookkeeping: the same action keeps it while it runs.
    QString Identity() const;

    TDateTime GetNextStartTime(std::int64_t nowUtcMs) const;

    bool operator==(const TSchedItem&) const = default;

private:
    QStringList storedFields() const;
    bool readFields(const QStringList& fields, QString& error);

    bool fEncodePasswords;
    QString fUnreadableLine;
};
