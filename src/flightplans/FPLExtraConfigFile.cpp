/*
 * Holds the settings one flight plan carries for its race and moves them between memory and an ini
 * file. The constructor loads the flight plan and gives each item its section, its key and the
 * default taken from the host, the server, the built-in configuration or the flight plan. Load and
 * Save then walk the same list from items(), so an item missing there would be neither read nor
 * written. The start delay and the time window are converted on both ways, because memory and file
 * use different units for them.
 */
#include "FPLExtraConfigFile.h"

#include "TaskTimes.h"

#include "core/FileFunctions.h"
#include "core/IniDocument.h"
#include "core/TextFunctions.h"
#include "settings/Configuration.h"
#include "settings/HostIniFile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Section names of the settings file. Changing one would leave the keys of files already written
// unread.
const QString kServer = u"DedicatedServer"_s;
const QString kFlight = u"FlightSettings"_s;
const QString kLog = u"Logfile"_s;
const QString kCompetition = u"Competition"_s;
const QString kText = u"AutomaticText"_s;

// Names for the bare bool arguments of the item constructors, so that the calls below show which
// switch they set.
constexpr bool kScrambled = true;
constexpr bool kOneLine = true;
constexpr bool kInUse = true;

// Only the last extension is replaced: "Plans/Day.1.pln" gives "Plans/Day.1.pnd". The directory is
// that of the flight plan.
QString settingsFileOf(const QString& flightPlan)
{
    const QFileInfo info(flightPlan);
    return info.dir().filePath(info.completeBaseName() + u".pnd"_s);
}


// Runs among the constructor's initialisers to give fExtraConfigFound its first value. An existing
// settings file is never converted over, and an empty converter is skipped.
bool checkedForOldSettings(const QString& fileName, const THostIniFile& hostDefaults,
                           const TConfiguration& configuration, const TConfiguration& defaults, bool check,
                           const TFPLExtraConfigFile::OldSettingsConverter& convert)
{
    const QString settingsFile = settingsFileOf(fileName);
    if (check && convert && !QFileInfo::exists(settingsFile)) {
        convert(fileName, hostDefaults, configuration, defaults);
    }
    // Looked up again because the converter returns nothing: only the file itself shows whether it
    // wrote one.
    return QFileInfo::exists(settingsFile);
}

// Makes an item that starts out of use with an empty value; the default is passed separately.
// Items that must start in use call their constructor directly with kInUse.
TConfigStringItem text(const QString& section, const QString& key, const QString& defaultValue,
                       bool scrambled = false, bool oneLine = false)
{
    return TConfigStringItem(section, key, scrambled, oneLine, QString(), defaultValue, false);
}

// The calls name T themselves, so the item type is fixed there and the default is converted to it,
// whatever type the source field has.
template <typename T> TConfigValueItem<T> value(const QString& section, const QString& key, T defaultValue)
{
    return TConfigValueItem<T>(section, key, T{}, defaultValue, false);
}

// One item for each built-in event text, with keys counted from 0: three texts give Event0, Event1
// and Event2. The number of events in memory is therefore set by the defaults and not by the file.
std::vector<TConfigStringItem> eventItems(const TConfiguration& defaults)
{
    std::vector<TConfigStringItem> events;
    for (qsizetype i = 0; i < defaults.AutomaticText.size(); ++i) {
        events.push_back(text(kText, u"Event"_s + QString::number(i), defaults.AutomaticText[i], false, kOneLine));
    }
    return events;
}

} // namespace

// Members are initialised in the order of their declaration, so a conversion of old settings runs
// first, then the flight plan is loaded, and only then are the items made that read fTaskFile.
// Moving fTaskFile below the items in the class would make them read an object not yet built. The
// host's MaxPing counts in tens of milliseconds and is multiplied by 10: 30 becomes 300. The
// flight plan's two times are divided by 60.0 to get minutes: 900 becomes 15.
TFPLExtraConfigFile::TFPLExtraConfigFile(const QString& fileName, const THostIniFile& host,
                                         const TConfiguration& configuration, const TConfiguration& builtIn,
                                         const TDedicatedServerConfig& server, bool checkForOldSettings,
                                         const OldSettingsConverter& convertOldSettings)
    : fFileName(fileName),
      fExtraConfigFound(
          checkedForOldSettings(fileName, host, configuration, builtIn, checkForOldSettings, convertOldSettings)),
      fTaskFile(fileName),
      ServerName(text(kServer, u"ServerName"_s, host.ServerName)),
      Password(kServer, u"Password"_s, kScrambled, TSecret()),
      AdminPassword(kServer, u"AdminPassword"_s, kScrambled, TSecret()),
      MaxPing(value<std::int32_t>(kServer, u"MaxPing"_s, host.MaxPing * 10)),
      MinPlayers(value<std::int32_t>(kServer, u"MinPlayers"_s, host.MinPlayers)),
      MaxPlayers(value<std::int32_t>(kServer, u"MaxPlayers"_s, host.MaxPlayers)),
      AdvertiseOnWeb(value<bool>(kServer, u"AdvertiseOnWeb"_s, host.AdvertiseOnWeb)),
      AllowSaveFlightplan(value<bool>(kServer, u"AllowSaveFlightplan"_s, host.AllowClientsToSaveFlightPlan)),
      JoinTimeLimit(text(kFlight, u"JoinTimeLimit"_s, QString::number(host.JoinTimeLimit), false, kOneLine)),
      RaceStart(value<double>(kFlight, u"RaceStart"_s, fTaskFile.RaceStartDelay / 60.0)),
      TimeWindow(value<double>(kFlight, u"TimeWindow"_s, fTaskFile.StartTimeWindow / 60.0)),
      AutomaticStart(value<bool>(kFlight, u"AutomaticStart"_s, server.AutomaticStart)),
      ResetStopJoinWithFirstUser(kFlight, u"ResetStopJoinWithFirstUser"_s, server.ResetStopJoinWithFirstUser, false,
                                 kInUse),
      UseVoteKick(kFlight, u"UseVoteKick"_s, builtIn.UseVoteKick, false, kInUse),
      FlightDescription(kFlight, u"FlightDescription"_s, false, kOneLine, QString(), fTaskFile.Description, kInUse),
      UseLogfile(value<bool>(kLog, u"UseLogfile"_s, builtIn.Logfile.UseLogfiles)),
      SaveEventsOnly(value<bool>(kLog, u"SaveEventsOnly"_s, builtIn.Logfile.SaveEventsOnly)),
      SaveAsCSV(value<bool>(kLog, u"SaveAsCSV"_s, builtIn.Logfile.SaveAsCSV)),
      DontSaveEmptyLogs(value<bool>(kLog, u"DontSaveEmptyLogs"_s, builtIn.Logfile.DontSaveEmptyLogfiles)),
      CheckServerlist(value<bool>(kLog, u"CheckServerlist"_s, builtIn.Logfile.UseCheckServerListForServer)),
      CheckServerlistFor(text(kLog, u"CheckServerlistFor"_s, builtIn.Logfile.CheckServerListForServer)),
      LogFileName(text(kLog, u"LogFilename"_s, builtIn.Logfile.Filename)),
      DSResultFileName(text(kLog, u"DSResultFileName"_s, builtIn.Logfile.RaceResultFile)),
      LogfileSendOption(value<std::int32_t>(kLog, u"LogFileSendOption"_s, builtIn.Logfile.SendOption)),
      LogMailRecipient(text(kLog, u"LogMailRecipient"_s, builtIn.Logfile.EmailConfig.Recipient)),
      LogMailAttachment(value<std::int32_t>(kLog, u"LogMailAttachment"_s, builtIn.Logfile.AttachmentUse)),
      LogMailSubject(text(kLog, u"Subject"_s, builtIn.Logfile.Subject)),
      LogFTPServer(text(kLog, u"LogFTPServer"_s, builtIn.Logfile.FTPConfig.Server)),
      LogFTPDirectory(text(kLog, u"LogFTPDirectory"_s, builtIn.Logfile.FTPConfig.RemoteDirectory)),
      LogFTPUsername(kLog, u"LogFTPUsername"_s, !kScrambled, builtIn.Logfile.FTPConfig.Username),
      LogFTPPassword(kLog, u"LogFTPPassword"_s, kScrambled, builtIn.Logfile.FTPConfig.Password),
      LogFTPPassive(value<bool>(kLog, u"LogFTPPassive"_s, builtIn.Logfile.FTPConfig.Passive)),
      RunTaskOnlyOnce(value<bool>(kCompetition, u"RunTaskOnlyOnce"_s, false)),
      UseOtherServers(value<std::int32_t>(kCompetition, u"UseOtherTask"_s, 0)),
      RunOtherServerWithUser(value<std::int32_t>(kCompetition, u"RunOtherServerWithUser"_s, 15)),
      CompetitionName(text(kCompetition, u"CompetitionName"_s, server.CompetitionName)),
      CompetitionPassword(kCompetition, u"CompetitionPassword"_s, kScrambled, server.CompetitionPassword),
      Events(eventItems(builtIn)),
      UsePeriodicalText(value<bool>(kText, u"UsePeriodicalText"_s, builtIn.PeriodicalText.UsePeriodicalText)),
      PeriodicalTextEvery(value<std::int32_t>(kText, u"PeriodicalTextEvery"_s, builtIn.PeriodicalText.EveryMinute)),
      PeriodicalTextStopWhenRace(kText, u"PeriodicalTextStopWhenRace"_s, false,
                                 builtIn.PeriodicalText.StopWhenRaceStarts, kInUse),
      PeriodicalText(text(kText, u"PeriodicalText"_s, builtIn.PeriodicalText.PeriodicalText, false, kOneLine))
{
}

QString TFPLExtraConfigFile::SettingsFileName() const { return settingsFileOf(fFileName); }

// The pointers lead into this object, and those to events into the Events vector, so a list must
// not be kept after Events grows or shrinks. It is built afresh on each call.
std::vector<TFPLExtraConfigFile::ItemPointer> TFPLExtraConfigFile::items()
{
    std::vector<ItemPointer> list = {
        &ServerName, &Password, &AdminPassword, &MaxPing, &MinPlayers, &MaxPlayers, &AdvertiseOnWeb,
        &AllowSaveFlightplan, &JoinTimeLimit, &RaceStart, &TimeWindow, &AutomaticStart,
        &ResetStopJoinWithFirstUser, &UseVoteKick, &FlightDescription, &UseLogfile, &SaveEventsOnly, &SaveAsCSV,
        &DontSaveEmptyLogs, &CheckServerlist, &CheckServerlistFor, &LogFileName, &DSResultFileName,
        &LogfileSendOption, &LogMailRecipient, &LogMailAttachment, &LogMailSubject, &LogFTPServer,
        &LogFTPDirectory, &LogFTPUsername, &LogFTPPassword, &LogFTPPassive, &RunTaskOnlyOnce, &UseOtherServers,
        &RunOtherServerWithUser, &CompetitionName, &CompetitionPassword,
    };
    // The events go between the competition keys and the periodical text, which shares their
    // section.
    for (TConfigStringItem& event : Events) {
        list.push_back(&event);
    }
    list.insert(list.end(), {&UsePeriodicalText, &PeriodicalTextEvery, &PeriodicalTextStopWhenRace, &PeriodicalText});
    return list;
}

void TFPLExtraConfigFile::Load(const QString& importFileName)
{
    // An import name that does not exist is not an error: the flight plan's own settings file is
    // read in its place.
    const QString file =
        !importFileName.isEmpty() && QFileInfo::exists(importFileName) ? importFileName : SettingsFileName();
    // Tells about the file chosen above, so after an import it stands for the imported file.
    fExtraConfigFound = QFileInfo::exists(file);
    TIniDocument ini;
    // Files written by older versions are 8-bit text; their letters are read as they were meant.
    ini.loadFromFile(file, TIniDocument::Encoding::Automatic);
    for (const ItemPointer& item : items()) {
        std::visit([&ini](auto* pointer) { pointer->Load(ini); }, item);
    }
    // The items now hold the hours of the file; 1.5 becomes 90 minutes. This must happen once,
    // after the loop, or the value would be scaled again.
    RaceStart.Value = HoursToMinutes(RaceStart.Value);
    TimeWindow.Value = HoursToMinutes(TimeWindow.Value);
}

bool TFPLExtraConfigFile::Save(const QString& exportFileName)
{
    const QString file = exportFileName.isEmpty() ? SettingsFileName() : exportFileName;
    TIniDocument ini;
    // Reading the existing file first keeps the keys in it that belong to no item.
    if (QFileInfo::exists(file) && DetectFileEncoding(file) == FileEncoding::Utf8) {
        ini.loadFromFile(file, TIniDocument::Encoding::Utf8);
    }
    // An 8-bit file is written anew: every key in it is one of the items.
    // The two times are stored in hours; in memory they stay minutes.
    const auto inHours = [](TConfigDoubleItem item) {
        // The item is a copy, so the member keeps its minutes. The cast drops a fraction of a
        // minute: 90.5 is stored as 90 minutes, that is 1.5 hours.
        item.Value = MinutesToHours(static_cast<std::int32_t>(item.Value));
        return item;
    };
    // Both copies must live until the loop ends, since the list entries are pointed at them.
    TConfigDoubleItem raceStartHours = inHours(RaceStart);
    TConfigDoubleItem timeWindowHours = inHours(TimeWindow);
    for (ItemPointer item : items()) {
        // Variants of pointers are equal when type and address agree, so this finds the very
        // member and not an item with an equal value.
        if (item == ItemPointer(&RaceStart)) {
            item = &raceStartHours;
        } else if (item == ItemPointer(&TimeWindow)) {
            item = &timeWindowHours;
        }
        std::visit([&ini](auto* pointer) { pointer->Save(ini, false); }, item);
    }
    // The file is UTF-8 from now on, whatever it was before, so the next Save can take the branch
    // above that keeps foreign keys.
    return ini.saveToFile(file, TIniDocument::Encoding::Utf8WithBom, TIniDocument::LineEnding::CrLf);
}

// Touches the flight plan's own settings file, never an imported or exported one. The items in
// memory and fExtraConfigFound stay as they were.
void TFPLExtraConfigFile::Delete()
{
    QFile::remove(SettingsFileName());
}

// Looks at the text alone and not at UseIt, so the caller has to check that the item is in use.
// Spaces around the text do not matter: " inf " gives 999999 and " 30 " gives 30.
std::optional<std::int32_t> TFPLExtraConfigFile::JoinTimeLimitMinutes() const
{
    const QString limit = JoinTimeLimit.Value.trimmed();
    if (limit.compare(u"INF"_s, Qt::CaseInsensitive) == 0) {
        return kInfiniteJoinTime;
    }
    std::int32_t minutes = 0;
    if (!TryStrToInt(limit, minutes)) {
        return std::nullopt;
    }
    return minutes;
}
