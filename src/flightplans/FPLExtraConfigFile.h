#pragma once

#include "flightplans/TaskFile.h"
#include "settings/ConfigItem.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

struct THostIniFile;
struct TConfiguration;
struct TDedicatedServerConfig;

// The settings a flight plan carries for its own race, in the file beside it with the extension
// ".pnd". Every key is optional: a present one replaces the server's, the program's or the flight
// plan's value for that race, an absent one leaves it alone.
class TFPLExtraConfigFile
{
    // First, so that the flight plan is loaded before the items that take their defaults from it.
    QString fFileName;
    bool fExtraConfigFound = false;
    TTaskFile fTaskFile;

public:
    // Turns settings of an older format beside the flight plan into a settings file.
    using OldSettingsConverter = std::function<void(const QString& flightPlan, const THostIniFile& hostDefaults,
                                                    const TConfiguration& configuration,
                                                    const TConfiguration& defaultConfiguration)>;

    // fileName: the flight plan's path. The flight plan is loaded; the settings file is not read yet.
    TFPLExtraConfigFile(const QString& fileName, const THostIniFile& defaultConfig,
                        const TConfiguration& configuration, const TConfiguration& defaultConfiguration,
                        const TDedicatedServerConfig& defaultServerConfig, bool checkForOldSettings,
                        const OldSettingsConverter& convertOldSettings = {});
    TFPLExtraConfigFile(const TFPLExtraConfigFile&) = delete;
    TFPLExtraConfigFile& operator=(const TFPLExtraConfigFile&) = delete;

    // Reads importFileName when that file exists, the flight plan's settings file otherwise.
    void Load(const QString& importFileName = {});
    // Writes exportFileName when given, the flight plan's settings file otherwise. False when the
    // file could not be written.
    bool Save(const QString& exportFileName = {});
    // Deletes the settings file when it exists.
    void Delete();

    bool ExtraConfigFound() const { return fExtraConfigFound; }
    const QString& FileName() const { return fFileName; }
    // The flight plan's settings file: its path with the extension ".pnd".
    QString SettingsFileName() const;
    const TTaskFile& TaskFile() const { return fTaskFile; }

    // The join time the server gets when JoinTimeLimit is in use: "INF" in any case means 999999.
    // Nothing when the text is neither: the server's own join time then stays.
    std::optional<std::int32_t> JoinTimeLimitMinutes() const;

    static constexpr std::int32_t kInfiniteJoinTime = 999999;

    TConfigStringItem ServerName;
    TConfigSecretItem Password;
    TConfigSecretItem AdminPassword;
    TConfigIntItem MaxPing; // milliseconds, stored as they are
    TConfigIntItem MinPlayers;
    TConfigIntItem MaxPlayers;
    TConfigBoolItem AdvertiseOnWeb;
    TConfigBoolItem AllowSaveFlightplan;
    TConfigStringItem JoinTimeLimit; // minutes, or "INF"
    TConfigDoubleItem RaceStart;     // whole minutes in memory, hours in the file
    TConfigDoubleItem TimeWindow;    // whole minutes in memory, hours in the file
    TConfigBoolItem AutomaticStart;
    TConfigBoolItem ResetStopJoinWithFirstUser;
    TConfigBoolItem UseVoteKick;
    TConfigStringItem FlightDescription;
    TConfigBoolItem UseLogfile;
    TConfigBoolItem SaveEventsOnly;
    TConfigBoolItem SaveAsCSV;
    TConfigBoolItem DontSaveEmptyLogs;
    TConfigBoolItem CheckServerlist;
    TConfigStringItem CheckServerlistFor;
    TConfigStringItem LogFileName;
    TConfigStringItem DSResultFileName;
    TConfigIntItem LogfileSendOption;
    TConfigStringItem LogMailRecipient;
    TConfigIntItem LogMailAttachment;
    TConfigStringItem LogMailSubject;
    TConfigStringItem LogFTPServer;
    TConfigStringItem LogFTPDirectory;
    TConfigSecretItem LogFTPUsername;
    TConfigSecretItem LogFTPPassword;
    TConfigBoolItem LogFTPPassive;
    TConfigBoolItem RunTaskOnlyOnce;
    TConfigIntItem UseOtherServers; // 0, 1 or 2 as in the competition variables
    TConfigIntItem RunOtherServerWithUser;
    TConfigStringItem CompetitionName;
    TConfigSecretItem CompetitionPassword;
    std::vector<TConfigStringItem> Events; // one per automatic-text event
    TConfigBoolItem UsePeriodicalText;
    TConfigIntItem PeriodicalTextEvery;
    TConfigBoolItem PeriodicalTextStopWhenRace;
    TConfigStringItem PeriodicalText;

private:
    using ItemPointer = std::variant<TConfigStringItem*, TConfigSecretItem*, TConfigBoolItem*,
                                     TConfigIntItem*, TConfigDoubleItem*>;
    // Every item in the order of the file.
    std::vector<ItemPointer> items();
};
