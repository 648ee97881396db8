#pragma once

#include "settings/HostIniFile.h"

#include <QString>

struct TDedicatedServerConfig;

// Keeps one server program's host.ini: reads it, writes our server settings into it before a race
// and puts the server's own values back afterwards.
class TCDSConfigFile
{
public:
    // Loads the host.ini of the server installed in serverPath.
    explicit TCDSConfigFile(const QString& serverPath);

    const QString& ServerPath() const { return fServerPath; }
    // Re-targets the object to another server and loads its file; a kept copy no longer counts.
    void SetServerPath(const QString& serverPath);
    const QString& Filename() const { return fFileName; }
    const THostIniFile& DefaultConfig() const { return fDefaultConfig; }
    // The server's own values have been kept before the file was overwritten.
    bool Backuped() const { return fBackuped; }
    // The file holds values written by this program and must be put back.
    bool NeedToRestore() const { return fNeedToRestore; }
    void SetNeedToRestore(bool needToRestore) { fNeedToRestore = needToRestore; }

    // The file's values; missing keys, and a missing file, give the defaults (a missing file with
    // Loaded false).
    THostIniFile LoadFrom(const QString& fileName) const;
    void Load();
    // Writes every key of config, only when the file's directory exists. True when written; a value
    // the server program cannot take is refused, and error, when given, says why.
    static bool SaveAs(const THostIniFile& config, const QString& fileName, QString* error = nullptr);
    bool Save(QString* error = nullptr) const;
    // Names the flight-plan list for the server program and leaves every other key alone.
    bool SaveFlightplanListOnly() const;

    // Keeps the server's own values before they are overwritten.
    void Backup();
    // Writes the kept values back; NeedToRestore stays set when that fails, so it can be tried again.
    bool Restore();

    // Takes the host.ini values of a server record of our settings into Configuration.
    void AssignDedicatedServerConfig(const TDedicatedServerConfig& server);
    // Differ in Loaded or any value of section General, or with withSFL in LastSFL; case counts.
    static bool IsConfigDifferent(const THostIniFile& configA, const THostIniFile& configB, bool withSFL);
    // When the file changed since config was read, reads it: true and config replaced when its values
    // differ, otherwise only the time of config is brought up to date.
    bool CheckForChanges(THostIniFile& config, bool withSFL) const;
    // Takes over everything of other but its Configuration.
    void Assign(const TCDSConfigFile& other);

    THostIniFile Configuration;

private:
    static QString hostIniFileName(const QString& serverPath);
    // A copy of host.ini an interrupted save left holds the server passwords in clear.
    void removeStaleCopies() const;

    QString fServerPath;
    THostIniFile fBackupConfig;
    THostIniFile fDefaultConfig;
    bool fBackuped = false;
    QString fFileName;
    bool fNeedToRestore = false;
};
