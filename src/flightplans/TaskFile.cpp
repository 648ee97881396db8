#include "TaskFile.h"

#include "core/FileFunctions.h"
#include "core/TraceLog.h"
#include "flightplans/TaskDistance.h"
#include "flightplans/TaskTimes.h"
#include "settings/IniField.h"
#include "settings/SharedIniFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <span>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kVersion = u"Version"_s;
const QString kTask = u"Task"_s;
const QString kWeather = u"Weather"_s;
const QString kPlane = u"Plane"_s;
const QString kGameOptions = u"GameOptions"_s;
const QString kDescription = u"Description"_s;
const QString kCondorVersion = u"Condor version"_s;
const QString kCount = u"Count"_s;
const QString kPZCount = u"PZCount"_s;
const QString kStartTime = u"StartTime"_s;
const QString kStartTimeWindow = u"StartTimeWindow"_s;
const QString kRaceStartDelay = u"RaceStartDelay"_s;

using TaskField = TIniField<TTaskFile>;
using TurnpointField = TIniField<TTurnpoint>;
using PenaltyZoneField = TIniField<TPenaltyZone>;

// The stems of one turnpoint's keys in file order; the index follows each.
const std::array<TurnpointField, 12>& turnpointFields()
{
    static const std::array<TurnpointField, 12> fields = {{
        {kTask, u"TPName"_s, &TTurnpoint::Name},
        {kTask, u"TPPosX"_s, &TTurnpoint::PosX},
        {kTask, u"TPPosY"_s, &TTurnpoint::PosY},
        {kTask, u"TPPosZ"_s, &TTurnpoint::PosZ},
        {kTask, u"TPAirport"_s, &TTurnpoint::IsAirport},
        {kTask, u"TPSectorType"_s, &TTurnpoint::SectorType},
        {kTask, u"TPRadius"_s, &TTurnpoint::Radius},
        {kTask, u"TPAngle"_s, &TTurnpoint::Angle},
        {kTask, u"TPAltitude"_s, &TTurnpoint::Altitude},
        {kTask, u"TPWidth"_s, &TTurnpoint::Width},
        {kTask, u"TPHeight"_s, &TTurnpoint::Height},
        {kTask, u"TPAzimuth"_s, &TTurnpoint::Azimuth},
    }};
    return fields;
}

const std::array<PenaltyZoneField, 11>& penaltyZoneFields()
{
    static const std::array<PenaltyZoneField, 11> fields = {{
        {kTask, u"PZPos0X"_s, &TPenaltyZone::Pos0X},
        {kTask, u"PZPos0Y"_s, &TPenaltyZone::Pos0Y},
        {kTask, u"PZPos1X"_s, &TPenaltyZone::Pos1X},
        {kTask, u"PZPos1Y"_s, &TPenaltyZone::Pos1Y},
        {kTask, u"PZPos2X"_s, &TPenaltyZone::Pos2X},
        {kTask, u"PZPos2Y"_s, &TPenaltyZone::Pos2Y},
        {kTask, u"PZPos3X"_s, &TPenaltyZone::Pos3X},
        {kTask, u"PZPos3Y"_s, &TPenaltyZone::Pos3Y},
        {kTask, u"PZBase"_s, &TPenaltyZone::Base},
        {kTask, u"PZTop"_s, &TPenaltyZone::Top},
        {kTask, u"PZPenaltyTimeFactor"_s, &TPenaltyZone::PenaltyTimeFactor},
    }};
    return fields;
}

const std::array<TaskField, 5>& headerFields()
{
    static const std::array<TaskField, 5> fields = {{
        {kVersion, kCondorVersion, &TTaskFile::CondorVersion},
        {kTask, u"TaskVersion"_s, &TTaskFile::TaskVersion},
        {kTask, u"TaskID"_s, &TTaskFile::TaskID},
        {kTask, u"TaskName"_s, &TTaskFile::TaskName},
        {kTask, u"Landscape"_s, &TTaskFile::Landscape},
    }};
    return fields;
}

// Weather, plane, game options but the three times, and the description, in the order they are
// written.
const std::array<TaskField, 54>& optionFields()
{
    static const std::array<TaskField, 54> fields = {{
        {kWeather, u"WindDir"_s, &TTaskFile::WindDirection},
        {kWeather, u"WindSpeed"_s, &TTaskFile::WindSpeed},
        {kWeather, u"WindDirVariation"_s, &TTaskFile::WindDirVariation},
        {kWeather, u"WindSpeedVariation"_s, &TTaskFile::WindSpeedVariation},
        {kWeather, u"WindTurbulence"_s, &TTaskFile::WindTurbulence},
        {kWeather, u"ThermalsTemp"_s, &TTaskFile::ThermalsTemp},
        {kWeather, u"ThermalsTempVariation"_s, &TTaskFile::ThermalsTempVariation},
        {kWeather, u"ThermalsDew"_s, &TTaskFile::ThermalsDew},
        {kWeather, u"ThermalsStrength"_s, &TTaskFile::ThermalsStrength},
        {kWeather, u"ThermalsStrengthVariation"_s, &TTaskFile::ThermalsStrengthVariation},
        {kWeather, u"ThermalsInversionheight"_s, &TTaskFile::ThermalsInversionheight},
        {kWeather, u"ThermalsWidth"_s, &TTaskFile::ThermalsWidth},
        {kWeather, u"ThermalsWidthVariation"_s, &TTaskFile::ThermalsWidthVariation},
        {kWeather, u"ThermalsActivity"_s, &TTaskFile::ThermalsActivity},
        {kWeather, u"ThermalsTurbulence"_s, &TTaskFile::ThermalsTurbulence},
        {kWeather, u"Pressure"_s, &TTaskFile::Pressure},
        {kWeather, u"WeatherPreset"_s, &TTaskFile::WeatherPreset},
        {kWeather, u"RandomizeWeatherOnEachFlight"_s, &TTaskFile::RandomizeWeatherOnEachFlight},
        {kPlane, u"Class"_s, &TTaskFile::PlaneClass},
        {kPlane, u"Name"_s, &TTaskFile::PlaneName},
        {kPlane, u"Skin"_s, &TTaskFile::PlaneSkin},
        {kPlane, u"Water"_s, &TTaskFile::PlaneWater},
        {kPlane, u"CGBias"_s, &TTaskFile::PlaneCGBias},
        {kGameOptions, u"TaskDate"_s, &TTaskFile::TaskDate},
        {kGameOptions, u"IconsVisibleRange"_s, &TTaskFile::IconsVisibleRange},
        {kGameOptions, u"ThermalHelpersRange"_s, &TTaskFile::ThermalHelpersRange},
        {kGameOptions, u"TurnpointHelpersRange"_s, &TTaskFile::TurnpointHelpersRange},
        {kGameOptions, u"AllowPDA"_s, &TTaskFile::AllowPDA},
        {kGameOptions, u"AllowRealtimeScoring"_s, &TTaskFile::AllowRealtimeScoring},
        {kGameOptions, u"AllowExternalView"_s, &TTaskFile::AllowExternalView},
        {kGameOptions, u"AllowPadlockView"_s, &TTaskFile::AllowPadlockView},
        {kGameOptions, u"AllowSmoke"_s, &TTaskFile::AllowSmoke},
        {kGameOptions, u"AllowPlaneRecovery"_s, &TTaskFile::AllowPlaneRecovery},
        {kGameOptions, u"AllowHeightRecovery"_s, &TTaskFile::AllowHeightRecovery},
        {kGameOptions, u"AllowMidairCollisionRecovery"_s, &TTaskFile::AllowMidairCollisionRecovery},
        {kGameOptions, u"PenaltyCloudFlying"_s, &TTaskFile::PenaltyCloudFlying},
        {kGameOptions, u"PenaltyPlaneRecovery"_s, &TTaskFile::PenaltyPlaneRecovery},
        {kGameOptions, u"PenaltyHeightRecovery"_s, &TTaskFile::PenaltyHeightRecovery},
        {kGameOptions, u"PenaltyWrongWindowEnterance"_s, &TTaskFile::PenaltyWrongWindowEnterance},
        {kGameOptions, u"PenaltyWindowCollision"_s, &TTaskFile::PenaltyWindowCollision},
        {kGameOptions, u"PenaltyPenaltyZoneEnterance"_s, &TTaskFile::PenaltyPenaltyZoneEnterance},
        {kGameOptions, u"PenaltyLostKnuckle"_s, &TTaskFile::PenaltyLostKnuckle},
        {kGameOptions, u"PenaltyThermalHelpers"_s, &TTaskFile::PenaltyThermalHelpers},
        {kGameOptions, u"RandSeed"_s, &TTaskFile::RandSeed},
        {kGameOptions, u"StartType"_s, &TTaskFile::StartType},
        {kGameOptions, u"StartHeight"_s, &TTaskFile::StartHeight},
        {kGameOptions, u"MaxTowplanes"_s, &TTaskFile::MaxTowplanes},
        {kGameOptions, u"TailHunting"_s, &TTaskFile::TailHunting},
        {kGameOptions, u"TailKnucklesNum"_s, &TTaskFile::TailKnucklesNum},
        {kGameOptions, u"TailKnucklesSize"_s, &TTaskFile::TailKnucklesSize},
        {kGameOptions, u"TailKnucklesDensity"_s, &TTaskFile::TailKnucklesDensity},
        {kGameOptions, u"MaxTeams"_s, &TTaskFile::MaxTeams},
        {kGameOptions, u"AcroFlight"_s, &TTaskFile::AcroFlight},
        {kDescription, u"Text"_s, &TTaskFile::Description},
    }};
    return fields;
}

// The elements of a list as far as the file holds them: the count key, but no further than the
// first index of which not one key exists. A count larger than the file's elements would otherwise
// invent turnpoints at the origin of the landscape.
template <typename Record, std::size_t N>
std::vector<Record> readList(const TIniDocument& ini, const QString& countKey,
                             const std::array<TIniField<Record>, N>& fields)
{
    const std::int32_t count = ini.readInteger(kTask, countKey, 0);
    std::vector<Record> list;
    for (std::int32_t i = 0; i < count; ++i) {
        const QString index = QString::number(i);
        const bool present = std::any_of(fields.begin(), fields.end(), [&](const TIniField<Record>& field) {
            return ini.hasKey(field.Section, field.Key + index);
        });
        if (!present) {
            break;
        }
        Record& element = list.emplace_back();
        ReadIniFields<Record>(ini, fields, element, TIniPlace::Element(i));
    }
    return list;
}

template <typename Record, std::size_t N>
void writeList(TIniDocument& ini, const QString& countKey, const std::array<TIniField<Record>, N>& fields,
               const std::vector<Record>& list)
{
    ini.writeInteger(kTask, countKey, static_cast<std::int32_t>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        WriteIniFields<Record>(ini, fields, list[i], TIniPlace::Element(static_cast<int>(i)));
    }
}

// A type-0 sector stored as 50 by 50 m is taken as the simulator flies it: no width, 5000 m high.
void applyCylinderRule(std::vector<TTurnpoint>& turnpoints)
{
    for (TTurnpoint& turnpoint : turnpoints) {
        if (turnpoint.SectorType == 0 && turnpoint.Width == 50 && turnpoint.Height == 50) {
            turnpoint.Width = 0;
            turnpoint.Height = 5000;
        }
    }
}

void writeHeader(TIniDocument& ini, const TTaskFile& task)
{
    ini.writeString(kVersion, kCondorVersion, task.CondorVersion);
    // An empty identity leaves the planner's own value in place.
    for (const TaskField& field : std::span(headerFields()).subspan(1, 3)) {
        if (!(task.*std::get<QString TTaskFile::*>(field.Value)).isEmpty()) {
            WriteIniFields<TTaskFile>(ini, std::span(&field, 1), task);
        }
    }
    ini.writeString(kTask, u"Landscape"_s, task.Landscape);
}

void traceText(const QString& text)
{
    if (TTraceLog* trace = TTraceLog::Installed()) {
        trace->TraceText(text);
    }
}

} // namespace

TTaskFile::TTaskFile(const QString& fileName) : fFileName(fileName)
{
    Load();
}

void TTaskFile::SetFilename(const QString& fileName)
{
    fFileName = fileName;
    Load();
}

void TTaskFile::Clear()
{
    TTaskFile cleared;
    cleared.fFileName = fFileName;
    cleared.fBackuped = fBackuped;
    *this = std::move(cleared);
}

void TTaskFile::setLoadDefaults()
{
    AllowPDA = true;
    AllowRealtimeScoring = true;
    AcroFlight = false;
}

void TTaskFile::Load()
{
    Clear();
    const auto ini = SharedIniFile::Load(fFileName);
    if (!ini) {
        return;
    }
    fBackuped = false;
    fCRC = TextFileChecksum(fFileName);
    setLoadDefaults();
    ReadIniFields<TTaskFile>(*ini, headerFields(), *this);
    Turnpoints = readList(*ini, kCount, turnpointFields());
    PenaltyZones = readList(*ini, kPZCount, penaltyZoneFields());
    ReadIniFields<TTaskFile>(*ini, optionFields(), *this);
    StartTime = StartTimeFromHours(ini->readReal(kGameOptions, kStartTime, 10));
    StartTimeWindow = HoursToMinutes(ini->readReal(kGameOptions, kStartTimeWindow, 0.25));
    RaceStartDelay = HoursToMinutes(ini->readReal(kGameOptions, kRaceStartDelay, 0.08333333));
    applyCylinderRule(Turnpoints);
    fTotalDistance = CalculateTotalDistance(Turnpoints);
}

bool TTaskFile::Save(const QString& newFileName)
{
    // Saved under another name, the flight plan keeps what this program does not know.
    QString startFrom = fFileName;
    if (!newFileName.isEmpty()) {
        fFileName = newFileName;
    }
    if (startFrom.isEmpty() || !QFileInfo(startFrom).isFile()) {
        startFrom = fFileName;
    }
    auto ini = SharedIniFile::LoadForUpdate(startFrom);
    if (!ini) {
        return false;
    }
    writeHeader(*ini, *this);
    writeList(*ini, kCount, turnpointFields(), Turnpoints);
    writeList(*ini, kPZCount, penaltyZoneFields(), PenaltyZones);
    const auto options = std::span(optionFields());
    WriteIniFields<TTaskFile>(*ini, options.first(23), *this); // weather and plane
    ini->writeReal(kGameOptions, kStartTime, StartTimeToHours(StartTime));
    ini->writeReal(kGameOptions, kStartTimeWindow, MinutesToHours(StartTimeWindow));
    ini->writeReal(kGameOptions, kRaceStartDelay, MinutesToHours(RaceStartDelay));
    WriteIniFields<TTaskFile>(*ini, options.subspan(23), *this);
    if (!SharedIniFile::Save(*ini, fFileName)) {
        return false;
    }
    dateBackupAsPlan();
    return true;
}

QString TTaskFile::BackupFileName() const
{
    const qsizetype folderEnd = std::max(fFileName.lastIndexOf(u'/'), fFileName.lastIndexOf(u'\\'));
    const qsizetype dot = fFileName.lastIndexOf(u'.');
    return (dot > folderEnd ? fFileName.left(dot) : fFileName) + u".backup"_s;
}

// The flight plan was written after its backup by someone else than this program: a save of ours
// dates the backup as the plan (dateBackupAsPlan), so only a later change makes the plan newer.
bool TTaskFile::changedSinceBackup() const
{
    return QFileInfo(fFileName).lastModified() > QFileInfo(BackupFileName()).lastModified();
}

void TTaskFile::dateBackupAsPlan() const
{
    if (!fBackuped) {
        return;
    }
    QFile backup(BackupFileName());
    if (backup.exists() && backup.open(QIODevice::Append)) {
        backup.setFileTime(QFileInfo(fFileName).lastModified(), QFileDevice::FileModificationTime);
    }
}

bool TTaskFile::Backup()
{
    if (fFileName.isEmpty()) {
        return false;
    }
    const QString backupFile = BackupFileName();
    if (!fBackuped && QFileInfo::exists(backupFile) && changedSinceBackup()) {
        traceText(u"Outdated flight plan backup taken anew: "_s + backupFile);
        QFile::remove(backupFile);
    }
    if (!QFileInfo::exists(backupFile)) {
        CopyTextFile(fFileName, backupFile);
    }
    fBackuped = true;
    return QFileInfo::exists(backupFile);
}

bool TTaskFile::Restore()
{
    const QString backupFile = BackupFileName();
    if (!fBackuped || fFileName.isEmpty() || !QFileInfo::exists(backupFile)) {
        return false;
    }
    if (changedSinceBackup()) {
        traceText(u"Flight plan changed since its backup, kept as it is: "_s + fFileName);
        return true;
    }
    return CopyTextFile(backupFile, fFileName);
}

void TTaskFile::ClearBackupFile()
{
    if (!fFileName.isEmpty()) {
        QFile::remove(BackupFileName());
    }
}
