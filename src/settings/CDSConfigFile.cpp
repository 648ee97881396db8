/*
 * Reads a server's host.ini into Configuration, writes changed values back and can later undo its
 * own writing. Backup takes the file's bytes into memory; the first Save after it puts them in a
 * copy beside host.ini before overwriting anything, and Restore puts them back and then removes
 * that copy. A copy found when a server path is set was left by a run that did not get to Restore,
 * and it becomes the backup again. The helpers above the class work on parsed documents and on the
 * fixed table of keys this program writes, which decides what counts as its own change.
 */
#include "CDSConfigFile.h"

#include "core/FileFunctions.h"
#include "core/TimeFunctions.h"
#include "settings/DedicatedServerConfig.h"
#include "settings/IniField.h"
#include "settings/SharedIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

using Field = TIniField<THostIniFile>;

const QString kGeneral = u"General"_s;

// In the order the keys are written.
const std::array<Field, 13>& generalFields()
{
    static const std::array<Field, 13> fields = {{
        {kGeneral, u"ServerName"_s, &THostIniFile::ServerName},
        {kGeneral, u"Port"_s, &THostIniFile::Port},
        {kGeneral, u"Password"_s, &THostIniFile::Password},
        {kGeneral, u"AdminPassword"_s, &THostIniFile::AdminPassword},
        {kGeneral, u"CompetitionName"_s, &THostIniFile::CompetitionName},
        {kGeneral, u"CompetitionPassword"_s, &THostIniFile::CompetitionPassword},
        {kGeneral, u"MaxPlayers"_s, &THostIniFile::MaxPlayers},
        {kGeneral, u"MinPlayers"_s, &THostIniFile::MinPlayers},
        // The server program counts its maximum ping in tens of milliseconds.
        {kGeneral, u"MaxPing"_s, &THostIniFile::MaxPing, 10},
        {kGeneral, u"JoinTimeLimit"_s, &THostIniFile::JoinTimeLimit},
        {kGeneral, u"AdvertiseOnWeb"_s, &THostIniFile::AdvertiseOnWeb},
        {kGeneral, u"AdvertiseManualIP"_s, &THostIniFile::AdvertiseManualIP},
        {kGeneral, u"AllowClientsToSaveFlightPlan"_s, &THostIniFile::AllowClientsToSaveFlightPlan},
    }};
    return fields;
}

// Kept apart from the general fields because it is also written alone by SaveFlightplanListOnly
// and compared on request in IsConfigDifferent.
const Field& lastSflField()
{
    static const Field field{u"DedicatedServer"_s, u"LastSFL"_s, &THostIniFile::LastSFL};
    return field;
}

// Ties references to the members of generalFields() so that two configurations compare in one
// expression. A field added to that table must be added here too, or CheckForChanges will not
// notice when it changes. The tuple must not outlive c.
auto generalValues(const THostIniFile& c)
{
    return std::tie(c.ServerName, c.Port, c.Password, c.AdminPassword, c.CompetitionName,
                    c.CompetitionPassword, c.MaxPlayers, c.MinPlayers, c.MaxPing, c.JoinTimeLimit,
                    c.AdvertiseOnWeb, c.AdvertiseManualIP, c.AllowClientsToSaveFlightPlan);
}

// Calls visit(section, key) for every key this program writes into host.ini.
template <typename Visit> void forEachOwnKey(Visit visit)
{
    for (const Field& field : generalFields()) {
        visit(field.Section, field.Key);
    }
    visit(lastSflField().Section, lastSflField().Key);
}

// Drops sections without keys, except those that unlessIn also has. If LastSFL was the sole key
// under DedicatedServer and has been deleted, the section goes too, unless the server's own file
// already had it empty.
void eraseEmptySections(TIniDocument& ini, const TIniDocument* unlessIn = nullptr)
{
    for (const QString& section : ini.sectionNames()) {
        if (ini.keyNames(section).isEmpty() && !(unlessIn && unlessIn->hasSection(section))) {
            ini.eraseSection(section);
        }
    }
}

// The file without the keys this program writes (and the sections it made for them, with the blank
// line that set them apart at the end): what nobody but the server program and its operator touch.
QByteArray withoutOwnKeys(TIniDocument ini)
{
    forEachOwnKey([&ini](const QString& section, const QString& key) { ini.deleteKey(section, key); });
    eraseEmptySections(ini);
    QByteArray bytes = ini.toBytes(ini.encoding(), ini.lineEnding());
    // Line ends at the end do not count: a file closing with two line breaks and the same file
    // closing with none give equal bytes here.
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) {
        bytes.chop(1);
    }
    return bytes;
}

TIniDocument documentOf(const QByteArray& bytes)
{
    TIniDocument ini;
    ini.loadFromBytes(bytes, TIniDocument::Encoding::SystemCodePage);
    return ini;
}

// The server's own values key by key into the file as it is now, for a file someone else changed
// too: their changes stay, and keys the server's file lacked go again.
QByteArray ownValuesPutBack(const TIniDocument& original, TIniDocument current)
{
    forEachOwnKey([&](const QString& section, const QString& key) {
        if (const auto value = original.value(section, key)) {
            current.writeString(section, key, *value);
        } else {
            current.deleteKey(section, key);
        }
    });
    eraseEmptySections(current, &original);
    return current.toBytes(current.encoding(), current.lineEnding());
}

bool writeWhole(const QString& fileName, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed or
    // short write leaves the previous file whole.
    QSaveFile file(fileName);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error) {
        *error =
            u"\"%1\" cannot be written: %2"_s.arg(QDir::toNativeSeparators(fileName), file.errorString());
    }
    return written;
}

// Writes some keys into the file as it is on disk now, when its directory exists.
template <typename WriteKeys>
bool updateFile(const QString& fileName, WriteKeys writeKeys, QString* error = nullptr)
{
    // Starting from the file on disk keeps keys this program does not know. The two early returns
    // below give false without touching error; it is handed on to Save alone.
    if (fileName.isEmpty() || !QFileInfo(fileName).absoluteDir().exists()) {
        return false;
    }
    auto ini = SharedIniFile::LoadForUpdate(fileName);
    if (!ini) {
        return false;
    }
    writeKeys(*ini);
    return SharedIniFile::Save(*ini, fileName, error);
}

} // namespace

TCDSConfigFile::TCDSConfigFile(const QString& serverPath)
    : fServerPath(serverPath), fBackupConfig(DefaultHostIniFile()), fDefaultConfig(DefaultHostIniFile()),
      fFileName(hostIniFileName(serverPath))
{
    // Load runs before the kept copy is looked for, so Configuration holds what host.ini says now,
    // while fBackupConfig holds what it said before this program wrote to it.
    removeStaleCopies();
    Load();
    fLeftOverBackup = takeBackupFromDisk();
}

QString TCDSConfigFile::hostIniFileName(const QString& serverPath)
{
    // No server folder, no file: an empty path must not turn into host.ini at the root.
    if (serverPath.isEmpty()) {
        return {};
    }
    // Either slash counts as a delimiter: "D:/srv" and "D:/srv/" both give "D:/srv/host.ini".
    const bool endsWithDelimiter = serverPath.endsWith(u'/') || serverPath.endsWith(u'\\');
    return serverPath + (endsWithDelimiter ? QString() : u"/"_s) + u"host.ini"_s;
}

void TCDSConfigFile::SetServerPath(const QString& serverPath)
{
    fServerPath = serverPath;
    fFileName = hostIniFileName(serverPath);
    // The bytes belong to the previous folder's file. Kept, they would be written into the new
    // server's host.ini by the next Restore.
    fBackuped = false;
    fBackupBytes.clear();
    removeStaleCopies();
    Load();
    fLeftOverBackup = takeBackupFromDisk();
}

QString TCDSConfigFile::BackupFilename() const
{
    return fFileName.isEmpty() ? QString() : fFileName + u".pendrel-backup"_s;
}

void TCDSConfigFile::removeStaleCopies() const
{
    if (!fFileName.isEmpty()) {
        RemoveStaleSaveCopies(fFileName);
    }
}

THostIniFile TCDSConfigFile::LoadFrom(const QString& fileName) const
{
    // A file that cannot be loaded yields the defaults with Loaded false, which IsConfigDifferent
    // treats as a difference from a loaded configuration with the same values.
    THostIniFile config = fDefaultConfig;
    // The time first: a change made while the file is read shows at the next look.
    const TDateTime fileTime = GetFileTimeLocal(fileName);
    const auto ini = SharedIniFile::Load(fileName);
    if (!ini) {
        config.Loaded = false;
        return config;
    }
    config = valuesOf(*ini);
    config.LastFileTime = fileTime;
    return config;
}

THostIniFile TCDSConfigFile::valuesOf(const TIniDocument& ini) const
{
    // Starting from the defaults gives a defined value to whatever the document does not set.
    // LastFileTime is not taken from the document, so callers that need it set it themselves.
    THostIniFile config = fDefaultConfig;
    ReadIniFields<THostIniFile>(ini, generalFields(), config);
    ReadIniFields<THostIniFile>(ini, std::span(&lastSflField(), 1), config);
    config.Loaded = true;
    return config;
}

void TCDSConfigFile::Load()
{
    Configuration = LoadFrom(fFileName);
}

bool TCDSConfigFile::SaveAs(const THostIniFile& config, const QString& fileName, QString* error)
{
    const auto writeKeys = [&config](TIniDocument& ini) {
        // A value that did not change keeps the server program's own spelling of it; every key
        // the file lacks is written, so that the server program finds them all.
        THostIniFile stored = DefaultHostIniFile();
        ReadIniFields<THostIniFile>(ini, generalFields(), stored);
        ReadIniFields<THostIniFile>(ini, std::span(&lastSflField(), 1), stored);
        WriteChangedIniFields<THostIniFile>(ini, generalFields(), config, stored, true);
        WriteChangedIniFields<THostIniFile>(ini, std::span(&lastSflField(), 1), config, stored, true);
    };
    return updateFile(fileName, writeKeys, error);
}

bool TCDSConfigFile::Save(QString* error) const
{
    // The order matters: once host.ini is overwritten, the server's own values exist on disk in
    // the kept copy alone. If that copy cannot be written, SaveAs is not reached and host.ini
    // stays untouched.
    return keepBackupOnDisk(error) && SaveAs(Configuration, fFileName, error);
}

bool TCDSConfigFile::SaveFlightplanListOnly() const
{
    // Writes LastSFL alone, so other values edited in Configuration but not yet saved stay out of
    // the file.
    return updateFile(fFileName, [this](TIniDocument& ini) {
        WriteIniFields<THostIniFile>(ini, std::span(&lastSflField(), 1), Configuration);
    });
}

void TCDSConfigFile::Backup()
{
    // A copy on disk wins over host.ini, which may already hold this program's values. Backing
    // those up would lose the server's own for good.
    if (takeBackupFromDisk()) {
        return;
    }
    fBackupBytes.clear();
    fBackupConfig = LoadFrom(fFileName);
    fBackuped = fBackupConfig.Loaded;
    if (fBackuped) {
        QFile file(fFileName);
        fBackupBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // What is kept on disk is what is put back: both from the same reading of the file.
        fBackupConfig = valuesOf(documentOf(fBackupBytes));
    }
}

// Makes the copy on disk the current backup and marks it as due for restoring. On false the backup
// held in memory is left as it was, so Backup can go on to read host.ini instead.
bool TCDSConfigFile::takeBackupFromDisk()
{
    const QString backupFile = BackupFilename();
    if (backupFile.isEmpty() || !QFileInfo(backupFile).isFile()) {
        return false;
    }
    QFile file(backupFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    fBackupBytes = file.readAll();
    fBackupConfig = valuesOf(documentOf(fBackupBytes));
    fBackupConfig.LastFileTime = GetFileTimeLocal(backupFile);
    fBackuped = true;
    fNeedToRestore = true;
    return true;
}

bool TCDSConfigFile::keepBackupOnDisk(QString* error) const
{
    // Nothing to do without a backup or a file name, or when a copy is there already. With two
    // Saves in a row the first writes the copy and the second finds it and leaves it alone.
    if (!fBackuped || fFileName.isEmpty() || QFileInfo(BackupFilename()).isFile()) {
        return true;
    }
    QString why;
    if (writeWhole(BackupFilename(), fBackupBytes, &why)) {
        return true;
    }
    if (error) {
        *error = u"The server's own values cannot be kept before they are overwritten, so \"%1\" was left as "
                 "it is. %2"_s.arg(QDir::toNativeSeparators(fFileName), why);
    }
    return false;
}

bool TCDSConfigFile::Restore(QString* error)
{
    // With kept bytes the file itself is put back; otherwise the values in fBackupConfig are
    // written key by key, which are the defaults if no file could be loaded.
    const bool restored = fBackuped ? restoreKeptFile(error) : SaveAs(fBackupConfig, fFileName, error);
    // The copy goes last, so a failed restore can be tried again from it. If just the removal
    // fails, the flags stay set and a second Restore finds host.ini already right. fBackuped and
    // the bytes are kept on success, so a later Save can write the copy anew.
    if (restored && removeBackupFromDisk(error)) {
        fNeedToRestore = false;
        fLeftOverBackup = false;
        return true;
    }
    return false;
}

bool TCDSConfigFile::RestoreLeftOverBackup(QString* error)
{
    // Having nothing left over counts as success, so callers can ask without checking first.
    return !fLeftOverBackup || Restore(error);
}

bool TCDSConfigFile::restoreKeptFile(QString* error) const
{
    if (fFileName.isEmpty() || !QFileInfo(fFileName).absoluteDir().exists()) {
        if (error) {
            *error = u"The folder of \"%1\" does not exist."_s.arg(QDir::toNativeSeparators(fFileName));
        }
        return false;
    }
    QFile file(fFileName);
    if (!file.exists()) {
        // With host.ini gone there are no later changes to merge, so the kept bytes become the
        // file as they are.
        return writeWhole(fFileName, fBackupBytes, error);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error =
                u"\"%1\" cannot be read: %2"_s.arg(QDir::toNativeSeparators(fFileName), file.errorString());
        }
        return false;
    }
    const QByteArray current = file.readAll();
    file.close();
    const TIniDocument original = documentOf(fBackupBytes);
    const TIniDocument now = documentOf(current);
    // If just Port was changed by this program, both sides are equal without the own keys and the
    // kept bytes go back exactly, with their spelling and layout. If someone also added a key of
    // their own, the sides differ, and the own keys are put back one at a time so that the
    // addition survives.
    const QByteArray restored =
        withoutOwnKeys(original) == withoutOwnKeys(now) ? fBackupBytes : ownValuesPutBack(original, now);
    // A file that holds the server's own values already needs no writing (and may be read-only).
    return restored == current || writeWhole(fFileName, restored, error);
}

bool TCDSConfigFile::removeBackupFromDisk(QString* error) const
{
    const QString backupFile = BackupFilename();
    // A copy that is already gone counts as removed, so Restore also succeeds when no Save ever
    // wrote one.
    if (backupFile.isEmpty() || !QFileInfo(backupFile).isFile() || QFile::remove(backupFile)) {
        return true;
    }
    if (error) {
        *error = u"The kept copy \"%1\" cannot be removed."_s.arg(QDir::toNativeSeparators(backupFile));
    }
    return false;
}

// Changes Configuration in memory; host.ini follows at the next Save. LastSFL, Loaded and
// LastFileTime are not part of the server's settings here and keep their values.
void TCDSConfigFile::AssignDedicatedServerConfig(const TDedicatedServerConfig& server)
{
    Configuration.ServerName = server.ServerName;
    Configuration.Port = server.Port;
    Configuration.Password = server.Password;
    Configuration.AdminPassword = server.AdminPassword;
    Configuration.CompetitionName = server.CompetitionName;
    Configuration.CompetitionPassword = server.CompetitionPassword;
    Configuration.MaxPing = server.MaxPing;
    Configuration.MaxPlayers = server.MaxPlayers;
    Configuration.MinPlayers = server.MinPlayers;
    Configuration.JoinTimeLimit = server.JoinTimeLimit;
    Configuration.AdvertiseOnWeb = server.AdvertiseOnWeb;
    Configuration.AdvertiseManualIP = server.AdvertiseManualIP;
    Configuration.AllowClientsToSaveFlightPlan = server.AllowClientsToSaveFlightPlan;
}

bool TCDSConfigFile::IsConfigDifferent(const THostIniFile& configA, const THostIniFile& configB, bool withSFL)
{
    // LastFileTime is left out on purpose of the comparison's result: a file rewritten with the
    // same values is not different.
    return configA.Loaded != configB.Loaded || generalValues(configA) != generalValues(configB) ||
           (withSFL && configA.LastSFL != configB.LastSFL);
}

bool TCDSConfigFile::CheckForChanges(THostIniFile& config, bool withSFL) const
{
    // The time serves as a cheap first test, and the file is read just when it differs from the
    // one in config.
    const TDateTime fileTime = GetFileTimeLocal(fFileName);
    if (fileTime == config.LastFileTime) {
        return false;
    }
    THostIniFile current = LoadFrom(fFileName);
    if (IsConfigDifferent(current, config, withSFL)) {
        config = current;
        return true;
    }
    // The same values under a new time: taking over the time spares the next call from reading the
    // file again. With withSFL false this also covers a file where LastSFL alone changed, and
    // config then keeps its older LastSFL.
    config.LastFileTime = fileTime;
    return false;
}

// Takes over the path and the backup state together, since the bytes belong to that one file. Both
// objects then share the same copy on disk, so a Restore through one removes it for the other too.
// Configuration is not copied.
void TCDSConfigFile::Assign(const TCDSConfigFile& other)
{
    fServerPath = other.fServerPath;
    fFileName = other.fFileName;
    fBackupConfig = other.fBackupConfig;
    fBackupBytes = other.fBackupBytes;
    fLeftOverBackup = other.fLeftOverBackup;
    fDefaultConfig = other.fDefaultConfig;
    fBackuped = other.fBackuped;
    fNeedToRestore = other.fNeedToRestore;
}
