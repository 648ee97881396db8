#pragma once

#include "settings/HostIniFile.h"

#include <QString>

class TIniDocument;
struct TDedicatedServerConfig;

// Keeps one server program's host.ini: reads it, writes our server settings into it before a race
// and puts the server's own values back afterwards.
// While the file holds our values, the server's own file is kept on disk beside it as well
// (BackupFilename), so that a program killed in the middle of a race does not lose it: the next
// object made for that server takes the copy left over as the values to put back.
class TCDSConfigFile
{
public:
    // Loads the host.ini of the server installed in serverPath.
    explicit TCDSConfigFile(const QString& serverPath);

    const QString& ServerPath() const { return fServerPath; }
    // Re-targets the object to another server and loads its file; a kept copy no longer counts.
    void SetServerPath(const QString& serverPath);
    const QString& Filename() const { return fFileName; }
    // The copy of the server's own host.ini kept while the file holds our values; empty without a file.
    QString BackupFilename() const;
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
    // Writes Configuration. After a Backup, the server's own file is first kept on disk; when that
    // cannot be done, the file is left as it is and error says why.
    bool Save(QString* error = nullptr) const;
    // Names the flight-plan list for the server program and leaves every other key alone.
    bool SaveFlightplanListOnly() const;

    // Keeps the server's own values before they are overwritten. A copy on disk is the server's own
    // file (this program's values never get there), so it is taken instead of the file.
    void Backup();
    // Writes the kept values back: the server's own file byte for byte when nobody but this program
    // changed it meanwhile, otherwise the kept values key by key; then the copy on disk goes.
    // NeedToRestore stays set when that fails, so it can be tried again.
    bool Restore(QString* error = nullptr);
    // A copy left on disk by an earlier run that could not put it back was found when this object was
    // made (or re-targeted); it is then kept as the backup and NeedToRestore is set.
    bool HasLeftOverBackup() const { return fLeftOverBackup; }
    // Puts a left-over copy back now; only for a server that is not running. True when there was
    // none or it was put back; false with error, when given, saying why.
    bool RestoreLeftOverBackup(QString* error = nullptr);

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
    THostIniFile valuesOf(const TIniDocument& ini) const;
    // Takes a copy left on disk as the backup; false when there is none.
    bool takeBackupFromDisk();
    bool keepBackupOnDisk(QString* error) const;
    bool restoreKeptFile(QString* error) const;
    bool removeBackupFromDisk(QString* error) const;

    QString fServerPath;
    THostIniFile fBackupConfig;
    // The server's own file as it was when kept; empty when there was no file.
    QByteArray fBackupBytes;
    THostIniFile fDefaultConfig;
    bool fBackuped = false;
    QString fFileName;
    bool fNeedToRestore = false;
    bool fLeftOverBackup = false;
};
