#pragma once

#include "flightplans/FPLExtraConfigFile.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

class TPendrelConfigFile;

// The settings of a flight plan's own settings file, one per control of the flight plan editor.
enum class TFPLSetting
{
    ServerName,
    Password,
    AdminPassword,
    MaxPing,
    MinPlayers,
    MaxPlayers,
    AdvertiseOnWeb,
    AllowSaveFlightplan,
    JoinTimeLimit,
    RaceStart,
    TimeWindow,
    AutomaticStart,
    ResetStopJoinWithFirstUser,
    UseVoteKick,
    FlightDescription,
    UseLogfile,
    SaveEventsOnly,
    SaveAsCSV,
    DontSaveEmptyLogs,
    CheckServerlist,
    CheckServerlistFor,
    LogFileName,
    DSResultFileName,
    LogfileSendOption,
    LogMailRecipient,
    LogMailAttachment,
    LogMailSubject,
    LogFTPServer,
    LogFTPDirectory,
    LogFTPUsername,
    LogFTPPassword,
    LogFTPPassive,
    RunTaskOnlyOnce,
    UseOtherServers,
    RunOtherServerWithUser,
    CompetitionName,
    CompetitionPassword,
    UsePeriodicalText,
    PeriodicalTextEvery,
    PeriodicalTextStopWhenRace,
    PeriodicalText,
};

// The switch in front of a setting: the flight plan uses the value shown (This), the server's or
// program's own (Server), or the switch cannot be used because a setting it needs is not overridden.
enum class TSwitchState
{
    This,
    Server,
    Unusable,
};

// What leaving a field gave: a notice (Title, Message), or a question whose Yes switches the empty
// option off (DisableEmptyOption).
struct TFieldLeave
{
    QString Title;
    QString Message;
    bool AskToDisable = false;
};

// The flight plan page of the flight plan editor: the flight plan's settings file as switches and
// values, the checks of the fields, and saving, export, import and deletion. It works on its own copy
// of the file: nothing is written before Save.
class TFPLSettingsEditor
{
public:
    // flightPlan: the flight plan's path. The settings file beside it is read at once; a missing one
    // leaves every setting switched to the server.
    TFPLSettingsEditor(const QString& flightPlan, const TPendrelConfigFile& mainSettings);
    ~TFPLSettingsEditor();
    TFPLSettingsEditor(const TFPLSettingsEditor&) = delete;
    TFPLSettingsEditor& operator=(const TFPLSettingsEditor&) = delete;

    static QList<TFPLSetting> AllSettings();
    // The name a setting's controls are known by ("ServerName").
    static QString Name(TFPLSetting setting);

    const QString& FlightPlan() const { return fFlightPlan; }
    QString SettingsFileName() const { return fFile->SettingsFileName(); }
    const TTaskFile& FlightPlanFile() const { return fFile->TaskFile(); }
    bool SettingsFileFound() const { return fFile->ExtraConfigFound(); }
    bool Changed() const { return fChanged; }

    // --- switches ---
    TSwitchState Switch(TFPLSetting setting) const;
    // The hint of the switch image.
    QString SwitchHint(TFPLSetting setting) const;
    // Flips This and Server; an unusable switch stays. A setting switched to the server takes the
    // settings that need it along.
    void Flip(TFPLSetting setting);
    // The note beside the race start, time window and description while they are overridden.
    QString Note(TFPLSetting setting) const;

    // --- values; they change only while the setting's switch is on This ---
    QString Text(TFPLSetting setting) const;
    bool Checked(TFPLSetting setting) const;
    int Number(TFPLSetting setting) const;
    // A text as typed; a number field keeps it until it is left.
    void SetText(TFPLSetting setting, const QString& text);
    void SetChecked(TFPLSetting setting, bool checked);
    // The choices (send option, mail attachment, use of other servers).
    void SetNumber(TFPLSetting setting, int value);
    // The file-name fields' buttons: the built-in name comes back.
    void PutBackDefault(TFPLSetting setting);
    // Checks the field that was left; a wrong entry is corrected and said.
    TFieldLeave Leave(TFPLSetting setting);
    // The answer Yes to the question of an empty mail recipient or FTP server: the option is switched
    // off and the send option no longer sends that way.
    void DisableEmptyOption(TFPLSetting setting);

    // --- automatic texts ---
    static const QStringList& EventNames();
    bool EventOwnText(int event) const;
    QString EventText(int event) const;
    void SetEventText(int event, const QString& text);
    void FlipEvent(int event);
    // "The Event "User connects" will use THIS text".
    QString EventCaption(int event) const;
    // The main settings' texts become this flight plan's own texts.
    void LoadAllAutomatedTexts();

    // --- the file ---
    // The faults that keep the settings from being saved; empty when they can be.
    QStringList CheckBeforeSave() const;
    // Writes the settings file beside the flight plan. False when it cannot be written (error says
    // why); the edits stay.
    bool Save(QString& error);
    // Writes the settings into another file, which gets ".pnd" unless it ends in ".pnd" or
    // ".FPLSettings". The returned name is the file written; empty on failure.
    QString Export(const QString& fileName, QString& error);
    // Reads the settings of another file into the editor; they count as changed.
    bool Import(const QString& fileName, QString& error);
    // Deletes the settings file; the editor then shows the server's settings.
    bool DeleteSettingsFile(QString& error);
    // Writes a copy of the flight plan read from source under newFlightPlan and the settings beside it,
    // and continues with the new files. Unedited settings are copied byte for byte.
    bool SaveAs(const QString& source, const QString& newFlightPlan, QString& error);

    static QString WithExtension(const QString& fileName, const QString& extension,
                                 const QStringList& accepted = {});

private:
    using ItemPointer = std::variant<TConfigStringItem*, TConfigSecretItem*, TConfigBoolItem*, TConfigIntItem*,
                                     TConfigDoubleItem*>;
    ItemPointer item(TFPLSetting setting) const;
    bool inUse(TFPLSetting setting) const;
    void setInUse(TFPLSetting setting, bool use);
    bool editable(TFPLSetting setting) const;
    void storeNumber(TFPLSetting setting, int value);
    std::unique_ptr<TFPLExtraConfigFile> makeFile(const QString& flightPlan) const;
    static int sendOptionWithout(int option, int part);

    QString fFlightPlan;
    const TPendrelConfigFile& fMainSettings;
    std::unique_ptr<TFPLExtraConfigFile> fFile;
    // Number fields as typed, until they are left.
    std::map<TFPLSetting, QString> fTyped;
    bool fChanged = false;
};
