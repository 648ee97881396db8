#include "CDSConfigFile.h"

#include "core/FileFunctions.h"
#include "core/TimeFunctions.h"
#include "settings/DedicatedServerConfig.h"
#include "settings/IniField.h"
#include "settings/SharedIniFile.h"

#include <QDir>
#include <QFileInfo>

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

const Field& lastSflField()
{
    static const Field field{u"DedicatedServer"_s, u"LastSFL"_s, &THostIniFile::LastSFL};
    return field;
}

auto generalValues(const THostIniFile& c)
{
    return std::tie(c.ServerName, c.Port, c.Password, c.AdminPassword, c.CompetitionName,
                    c.CompetitionPassword, c.MaxPlayers, c.MinPlayers, c.MaxPing, c.JoinTimeLimit,
                    c.AdvertiseOnWeb, c.AdvertiseManualIP, c.AllowClientsToSaveFlightPlan);
}

// Writes some keys into the file as it is on disk now, when its directory exists.
template <typename WriteKeys>
bool updateFile(const QString& fileName, WriteKeys writeKeys, QString* error = nullptr)
{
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
    removeStaleCopies();
    Load();
}

QString TCDSConfigFile::hostIniFileName(const QString& serverPath)
{
    // No server folder, no file: an empty path must not turn into host.ini at the root.
    if (serverPath.isEmpty()) {
        return {};
    }
    const bool endsWithDelimiter = serverPath.endsWith(u'/') || serverPath.endsWith(u'\\');
    return serverPath + (endsWithDelimiter ? QString() : u"/"_s) + u"host.ini"_s;
}

void TCDSConfigFile::SetServerPath(const QString& serverPath)
{
    fServerPath = serverPath;
    fFileName = hostIniFileName(serverPath);
    fBackuped = false;
    removeStaleCopies();
    Load();
}

void TCDSConfigFile::removeStaleCopies() const
{
    if (!fFileName.isEmpty()) {
        RemoveStaleSaveCopies(fFileName);
    }
}

THostIniFile TCDSConfigFile::LoadFrom(const QString& fileName) const
{
    THostIniFile config = fDefaultConfig;
    // The time first: a change made while the file is read shows at the next look.
    const TDateTime fileTime = GetFileTimeLocal(fileName);
    const auto ini = SharedIniFile::Load(fileName);
    if (!ini) {
        config.Loaded = false;
        return config;
    }
    ReadIniFields<THostIniFile>(*ini, generalFields(), config);
    ReadIniFields<THostIniFile>(*ini, std::span(&lastSflField(), 1), config);
    config.Loaded = true;
    config.LastFileTime = fileTime;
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

bool TCDSConfigFile::Save(QString* error) const { return SaveAs(Configuration, fFileName, error); }

bool TCDSConfigFile::SaveFlightplanListOnly() const
{
    return updateFile(fFileName, [this](TIniDocument& ini) {
        WriteIniFields<THostIniFile>(ini, std::span(&lastSflField(), 1), Configuration);
    });
}

void TCDSConfigFile::Backup()
{
    fBackupConfig = LoadFrom(fFileName);
    fBackuped = fBackupConfig.Loaded;
}

bool TCDSConfigFile::Restore()
{
    const bool restored = SaveAs(fBackupConfig, fFileName);
    if (restored) {
        fNeedToRestore = false;
    }
    return restored;
}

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
    return configA.Loaded != configB.Loaded || generalValues(configA) != generalValues(configB) ||
           (withSFL && configA.LastSFL != configB.LastSFL);
}

bool TCDSConfigFile::CheckForChanges(THostIniFile& config, bool withSFL) const
{
    const TDateTime fileTime = GetFileTimeLocal(fFileName);
    if (fileTime == config.LastFileTime) {
        return false;
    }
    THostIniFile current = LoadFrom(fFileName);
    if (IsConfigDifferent(current, config, withSFL)) {
        config = current;
        return true;
    }
    config.LastFileTime = fileTime;
    return false;
}

void TCDSConfigFile::Assign(const TCDSConfigFile& other)
{
    fServerPath = other.fServerPath;
    fFileName = other.fFileName;
    fBackupConfig = other.fBackupConfig;
    fDefaultConfig = other.fDefaultConfig;
    fBackuped = other.fBackuped;
    fNeedToRestore = other.fNeedToRestore;
}
