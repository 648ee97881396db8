#pragma once

#include "core/DateTime.h"
#include "core/IniDocument.h"
#include "flightplans/PenaltyZone.h"
#include "flightplans/Turnpoint.h"

#include <QString>

#include <cstdint>
#include <vector>

// One flight plan (.fpl) of the simulator: the values this program shows, answers questions about
// and rewrites for a race, and the backup that puts the file back afterwards.
class TTaskFile
{
public:
    // A cleared flight plan without a file.
    TTaskFile() = default;
    // Loads the file.
    explicit TTaskFile(const QString& fileName);

    const QString& Filename() const { return fFileName; }
    // Takes the name and loads the file.
    void SetFilename(const QString& fileName);
    // Kilometres with two decimals, as computed at the last load.
    double TotalDistance() const { return fTotalDistance; }
    // MD5 of the file's text at the last load, 32 lower-case hexadecimal digits; empty without a file.
    const QString& CRC() const { return fCRC; }
    std::int32_t TurnpointCount() const { return static_cast<std::int32_t>(Turnpoints.size()); }
    std::int32_t PenaltyZoneCount() const { return static_cast<std::int32_t>(PenaltyZones.size()); }

    // Clears, then reads the file; a file that does not exist or cannot be read leaves the object
    // cleared. Missing keys take their defaults; nothing is written. A file whose numbered
    // turnpoints or penalty zones have a gap is refused: the object stays cleared and LoadError
    // says why, rather than showing a shorter task than the file holds.
    void Load();
    // Why the last load refused the file; empty when it was read.
    const QString& LoadError() const { return fLoadError; }
    // Writes the values that differ from the file's into it key by key: other keys and lines, and
    // the text of unchanged values, stay as they are; a new file gets every key. With a new name
    // the object takes it, and the new file starts as a copy of the old one, so that what this
    // program does not know (weather zones, airspaces...) is not lost. Distance and CRC stay as they
    // are. True when the file was written; a refused file is never written.
    bool Save(const QString& newFileName = {});
    // Why the last save wrote nothing, when it can tell: a value the server program cannot take.
    const QString& SaveError() const { return fSaveError; }
    // A full copy: values, lists, file name, backed-up flag, distance and CRC.
    void Assign(const TTaskFile& other) { *this = other; }
    // Every value empty, zero or false, except AcroFlight true; the file name stays.
    void Clear();

    // The flight plan's path with the extension ".backup".
    QString BackupFileName() const;
    // Copies the flight plan aside unless a copy exists already: the first copy is the original
    // and survives later ones. A copy left by an earlier run that the flight plan has changed
    // since is no original any more and is taken anew. True when the copy exists afterwards.
    bool Backup();
    // After a Backup, copies the kept original back over the flight plan; the copy stays. A flight
    // plan that someone changed after the backup keeps that change. False when the original was
    // due but could not be put back.
    bool Restore();
    void ClearBackupFile();
    bool IsBackuped() const { return fBackuped; }
    // Leaves the backup to the object that made it: this one will not put it back. A copy of a
    // flight plan in the middle of its race must not end that race's rewrite for the original.
    void LeaveBackupToItsMaker() { fBackuped = false; }

    QString CondorVersion;
    QString TaskVersion;
    QString TaskID;
    QString TaskName;
    QString Landscape;
    std::vector<TTurnpoint> Turnpoints;
    std::vector<TPenaltyZone> PenaltyZones;

    double WindDirection = 0; // degrees
    double WindSpeed = 0;
    std::int32_t WindDirVariation = 0;
    std::int32_t WindSpeedVariation = 0;
    std::int32_t WindTurbulence = 0;
    double ThermalsTemp = 0;
    std::int32_t ThermalsTempVariation = 0;
    double ThermalsDew = 0;
    std::int32_t ThermalsStrength = 0;
    std::int32_t ThermalsStrengthVariation = 0;
    double ThermalsInversionheight = 0;
    std::int32_t ThermalsWidth = 0;
    std::int32_t ThermalsWidthVariation = 0;
    std::int32_t ThermalsActivity = 0;
    std::int32_t ThermalsTurbulence = 0;
    double Pressure = 0;
    std::int32_t WeatherPreset = 0;
    bool RandomizeWeatherOnEachFlight = false;

    QString PlaneClass;
    QString PlaneName;
    QString PlaneSkin;
    std::int32_t PlaneWater = 0;
    std::int32_t PlaneCGBias = 0;

    TDateTime StartTime;              // time of day only
    std::int32_t StartTimeWindow = 0; // minutes
    std::int32_t RaceStartDelay = 0;  // minutes
    std::int32_t TaskDate = 0;
    std::int32_t IconsVisibleRange = 0;
    std::int32_t ThermalHelpersRange = 0;
    std::int32_t TurnpointHelpersRange = 0;
    bool AllowPDA = false;
    bool AllowRealtimeScoring = false;
    bool AllowExternalView = false;
    bool AllowPadlockView = false;
    bool AllowSmoke = false;
    bool AllowPlaneRecovery = false;
    bool AllowHeightRecovery = false;
    bool AllowMidairCollisionRecovery = false;
    std::int32_t PenaltyCloudFlying = 0;
    std::int32_t PenaltyPlaneRecovery = 0;
    std::int32_t PenaltyHeightRecovery = 0;
    std::int32_t PenaltyWrongWindowEnterance = 0;
    std::int32_t PenaltyWindowCollision = 0;
    std::int32_t PenaltyPenaltyZoneEnterance = 0;
    std::int32_t PenaltyLostKnuckle = 0;
    std::int32_t PenaltyThermalHelpers = 0;
    std::int32_t RandSeed = 0;
    std::int32_t StartType = 0;
    std::int32_t StartHeight = 0;
    std::int32_t MaxTowplanes = 0;
    bool TailHunting = false;
    std::int32_t TailKnucklesNum = 0;
    std::int32_t TailKnucklesSize = 0;
    std::int32_t TailKnucklesDensity = 0;
    std::int32_t MaxTeams = 0;
    bool AcroFlight = true;

    QString Description;

private:
    void setLoadDefaults();
    void readValues(const TIniDocument& ini);
    void writeValues(TIniDocument& ini, const TTaskFile& stored, bool everyKey) const;
    bool changedSinceBackup() const;
    void dateBackupAsPlan() const;

    QString fFileName;
    double fTotalDistance = 0;
    bool fBackuped = false;
    QString fCRC;
    QString fLoadError;
    QString fSaveError;
};
