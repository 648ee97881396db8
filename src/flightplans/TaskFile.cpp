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
const QString kWeatherZone0 = u"WeatherZone0"_s;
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

// Whether the file holds an element numbered from `first` to below the count: then the elements
// that were read end at a gap, not at the end of the list.
template <typename Record, std::size_t N>
bool holdsElementBeyond(const TIniDocument& ini, std::int32_t first, std::int32_t count,
                        const std::array<TIniField<Record>, N>& fields)
{
    for (const QString& key : ini.keyNames(kTask)) {
        for (const TIniField<Record>& field : fields) {
            if (!key.startsWith(field.Key, Qt::CaseInsensitive) || key.size() == field.Key.size()) {
                continue;
            }
            bool isNumber = false;
            const int index = QStringView(key).sliced(field.Key.size()).toInt(&isNumber);
            if (isNumber && index >= first && index < count) {
                return true;
            }
        }
    }
    return false;
}

// Why a list of the file cannot be read: a missing element before others of the count, which
// would silently shorten the task.
template <typename Record, std::size_t N>
QString listGap(const TIniDocument& ini, const QString& countKey,
                const std::array<TIniField<Record>, N>& fields, std::size_t read, const QString& elementName)
{
    const std::int32_t count = ini.readInteger(kTask, countKey, 0);
    const auto missing = static_cast<std::int32_t>(read);
    if (missing >= count || !holdsElementBeyond(ini, missing + 1, count, fields)) {
        return {};
    }
    return u"%1 %2 of %3 is missing."_s.arg(elementName).arg(missing).arg(count);
}

// Elements that differ from the file's are written whole, so that their keys stay consistent;
// the count whenever the file's differs from the elements written. A file cut off after some of
// its turnpoints, or with a count beyond them, would otherwise give the server another task than
// the one shown.
template <typename Record, std::size_t N>
void writeList(TIniDocument& ini, const QString& countKey, const std::array<TIniField<Record>, N>& fields,
               const std::vector<Record>& list, const std::vector<Record>& stored, bool everyKey)
{
    const auto count = static_cast<std::int32_t>(list.size());
    if (everyKey || ini.readInteger(kTask, countKey, 0) != count) {
        ini.writeInteger(kTask, countKey, count);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (everyKey || i >= stored.size() || !(list[i] == stored[i])) {
            WriteIniFields<Record>(ini, fields, list[i], TIniPlace::Element(static_cast<int>(i)));
        }
    }
}

// The file keeps the weather in [Weather], or, written by newer planners, in its first weather zone.
QString weatherSection(const TIniDocument& ini, const QString& key)
{
    if (!ini.hasKey(kWeather, key) && ini.hasSection(kWeatherZone0)) {
        return kWeatherZone0;
    }
    return kWeather;
}

// The keys of the weather zone: the weather fields but the last, which stays in [Weather].
constexpr std::size_t kZoneFieldCount = 17;
// The weather and plane fields, which the file holds before the three times of the game options.
constexpr std::size_t kFieldsBeforeTimes = 23;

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

void writeHeader(TIniDocument& ini, const TTaskFile& task, const TTaskFile& stored, bool everyKey)
{
    const auto header = std::span(headerFields());
    WriteChangedIniFields<TTaskFile>(ini, header.first(1), task, stored, everyKey);
    // An empty identity leaves the planner's own value in place.
    for (const TaskField& field : header.subspan(1, 3)) {
        if (!(task.*std::get<QString TTaskFile::*>(field.Value)).isEmpty()) {
            WriteChangedIniFields<TTaskFile>(ini, std::span(&field, 1), task, stored, everyKey);
        }
    }
    WriteChangedIniFields<TTaskFile>(ini, header.last(1), task, stored, everyKey);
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
    readValues(*ini);
    fBackuped = false;
    fCRC = TextFileChecksum(fFileName);
    if (!fLoadError.isEmpty()) {
        traceText(fFileName + u": "_s + fLoadError);
    }
}

void TTaskFile::readValues(const TIniDocument& ini)
{
    setLoadDefaults();
    ReadIniFields<TTaskFile>(ini, headerFields(), *this);
    Turnpoints = readList(ini, kCount, turnpointFields());
    PenaltyZones = readList(ini, kPZCount, penaltyZoneFields());
    QString gap = listGap(ini, kCount, turnpointFields(), Turnpoints.size(), u"Turnpoint"_s);
    if (gap.isEmpty()) {
        gap = listGap(ini, kPZCount, penaltyZoneFields(), PenaltyZones.size(), u"Penalty zone"_s);
    }
    if (!gap.isEmpty()) {
        Clear();
        fLoadError = gap;
        return;
    }
    const auto options = std::span(optionFields());
    for (const TaskField& field : options.first(kZoneFieldCount)) {
        ReadIniFields<TTaskFile>(ini, std::span(&field, 1), *this,
                                 TIniPlace::InSection(weatherSection(ini, field.Key)));
    }
    ReadIniFields<TTaskFile>(ini, options.subspan(kZoneFieldCount), *this);
    StartTime = StartTimeFromHours(ini.readReal(kGameOptions, kStartTime, 10));
    StartTimeWindow = HoursToMinutes(ini.readReal(kGameOptions, kStartTimeWindow, 0.25));
    RaceStartDelay = HoursToMinutes(ini.readReal(kGameOptions, kRaceStartDelay, 0.08333333));
    applyCylinderRule(Turnpoints);
    fTotalDistance = CalculateTotalDistance(Turnpoints);
}

bool TTaskFile::Save(const QString& newFileName)
{
    fSaveError.clear();
    // What could not be read is not written over.
    if (!fLoadError.isEmpty()) {
        return false;
    }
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
    // Only values that differ from the file's are written, so that the planner's own spelling of
    // the others stays; a new file, or one that cannot be read as it is, gets every key.
    TTaskFile stored;
    stored.readValues(*ini);
    const bool everyKey = !QFileInfo(startFrom).isFile() || !stored.fLoadError.isEmpty();
    writeValues(*ini, stored, everyKey);
    if (!SharedIniFile::Save(*ini, fFileName, &fSaveError)) {
        return false;
    }
    dateBackupAsPlan();
    return true;
}

void TTaskFile::writeValues(TIniDocument& ini, const TTaskFile& stored, bool everyKey) const
{
    writeHeader(ini, *this, stored, everyKey);
    writeList(ini, kCount, turnpointFields(), Turnpoints, stored.Turnpoints, everyKey);
    writeList(ini, kPZCount, penaltyZoneFields(), PenaltyZones, stored.PenaltyZones, everyKey);
    const auto options = std::span(optionFields());
    for (const TaskField& field : options.first(kZoneFieldCount)) {
        WriteChangedIniFields<TTaskFile>(ini, std::span(&field, 1), *this, stored, everyKey,
                                         TIniPlace::InSection(weatherSection(ini, field.Key)));
    }
    WriteChangedIniFields<TTaskFile>(ini, options.subspan(kZoneFieldCount, kFieldsBeforeTimes - kZoneFieldCount),
                                     *this, stored, everyKey);
    if (everyKey || !(StartTime == stored.StartTime)) {
        ini.writeReal(kGameOptions, kStartTime, StartTimeToHours(StartTime));
    }
    if (everyKey || StartTimeWindow != stored.StartTimeWindow) {
        ini.writeReal(kGameOptions, kStartTimeWindow, MinutesToHours(StartTimeWindow));
    }
    if (everyKey || RaceStartDelay != stored.RaceStartDelay) {
        ini.writeReal(kGameOptions, kRaceStartDelay, MinutesToHours(RaceStartDelay));
    }
    WriteChangedIniFields<TTaskFile>(ini, options.subspan(kFieldsBeforeTimes), *this, stored, everyKey);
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
