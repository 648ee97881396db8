/*
 * Groups the options into plain nested records with TConfiguration at the root. The records
 * compare member by member, so a difference at the deepest level makes two whole configurations
 * unequal, and a new member takes part without further code. Choices are held as bare integers
 * whose meaning an enum or a comment gives; the types check no range, so code that reads such a
 * number must be ready for one outside the list.
 */
#pragma once

#include "core/StringArray.h"
#include "settings/DedicatedServerConfig.h"
#include "settings/NotificationConfig.h"
#include "settings/ServiceAddresses.h"

#include <QString>

#include <cstdint>
#include <vector>

// The program's settings. A default-constructed record holds the built-in defaults except for the
// lists that need addresses of outside services (automatic texts, server lists); those come from
// TPendrelConfigFile::DefaultConfig.

struct TDebugfileConfig
{
    bool UseDebugFile = false;
    bool Detailed = false;
    bool ClearFileOnStart = true;
    bool operator==(const TDebugfileConfig&) const = default;
};

struct TEmailConfig
{
    QString SMTPServer;
    TSecret Username;
    TSecret Password;
    QString Recipient; // one or more addresses separated by ";"
    QString OwnAddress;
    std::int32_t Port = 0;
    bool UseTSL = false;
    QString HeloName;
    bool operator==(const TEmailConfig&) const = default;
};

// Used by both TLogfileConfig and TMagicFileConfig; each holds its own copy, so changing the
// account of one leaves the other alone.
struct TFTPConfig
{
    QString Server;
    TSecret Username;
    TSecret Password;
    bool Passive = false;
    QString RemoteDirectory;
    bool operator==(const TFTPConfig&) const = default;
};

// The values combine as bits: 3 is Mail (1) together with Ftp (2), so each way of sending can be
// tested with its own bit.
enum class LogSendOption : std::uint8_t { None = 0, Mail = 1, Ftp = 2, MailAndFtp = 3 };

struct TLogfileConfig
{
    bool UseLogfiles = false;
    bool SaveEventsOnly = false;
    bool SaveAsCSV = false;
    bool DontSaveEmptyLogfiles = false;
    bool UseCheckServerListForServer = false;
    QString CheckServerListForServer;
    // TIniField can bind a byte but has no alternative for an enum. Its reader keeps the previous
    // value when the file holds a number outside 0 to 255, but lets 4 to 255 through.
    std::uint8_t SendOption = 0; // a LogSendOption
    TEmailConfig EmailConfig;
    TFTPConfig FTPConfig;
    QString Filename = QStringLiteral("Pendrel-<SERVERNAME>-<DATE>-<TIME>-<FPL>-<RACENUMBER>.txt");
    QString RaceResultFile = QStringLiteral("DSRaceResult-<SERVERNAME>-<DATE>-<TIME>-<FPL>-<RACENUMBER>.csv");
    std::int32_t AttachmentUse = 0; // 0 attachment, 1 in the text, 2 both
    QString Subject = QStringLiteral("Pendrel, Server: <SERVERNAME>");
    bool operator==(const TLogfileConfig&) const = default;
};

struct TPeriodicalTextConfig
{
    bool UsePeriodicalText = false;
    std::int32_t EveryMinute = 2;
    QString PeriodicalText;
    bool StopWhenRaceStarts = true;
    bool operator==(const TPeriodicalTextConfig&) const = default;
};

enum class BadWordAction : std::uint8_t { Kick = 0, Ban = 1, KickAfterWarning = 2, BanAfterWarning = 3 };

struct TBadWordConfig
{
    bool UseIt = true;
    TStringArray BadWords{QStringLiteral("fuck")};
    // 2 is KickAfterWarning, which fits the default Warning and its threat of a kick. With an
    // action that bans, that text would announce the wrong penalty.
    std::uint8_t Action = 2; // a BadWordAction
    QString Warning = QStringLiteral(
        "%USER%, this is the first and last warning! Bad language isn't allowed on this server! "
        "You will be kicked next time!");
    bool operator==(const TBadWordConfig&) const = default;
};

struct TForceClosingServerConfig
{
    bool SendWarning = true;
    std::int32_t BeforeMinutes = 15;
    // The text names no fixed number, so it need not be edited when BeforeMinutes changes.
    QString WarningText =
        QStringLiteral("Server will close in %REMAININGTIME% minutes! Please land on the nearest airfield.");
    bool operator==(const TForceClosingServerConfig&) const = default;
};

struct TCloseServerAfterAllLandingConfig
{
    bool CloseServer = true;
    std::int32_t AfterMinutes = 5;
    bool OnlyWhenNobodyTalks = true;
    bool SendWarning = true;
    QString Warning = QStringLiteral("Server will close in %REMAININGTIME% minutes!");
    bool operator==(const TCloseServerAfterAllLandingConfig&) const = default;
};

struct TSchedulerConfig
{
    bool DontEncodePasswords = false;
    bool operator==(const TSchedulerConfig&) const = default;
};

struct TCTDBConfig
{
    bool UseCTDB = true;
    bool HideServerCrawler = true;
    QString NameOfServerCrawler = QStringLiteral("Serverlist crawler");
    bool operator==(const TCTDBConfig&) const = default;
};

// Decides how a TAlternateServerListRecord is read: with PhpFile, Server is a web address and
// HandlingFile a script; with LocalFile they are a directory and a file name.
enum class ServerlistFileType : std::int32_t { PhpFile = 0, LocalFile = 1 };

struct TAlternateServerListRecord
{
    QString Server;       // a web base address or a local directory
    QString HandlingFile; // the script or file name at that location
    std::int32_t FileType = 0; // a ServerlistFileType
    std::int32_t ReportDelay = 0; // minutes
    bool UseUsers = false;
    bool UseEvents = false;
    bool UseTalk = false;
    bool UseCTDB = false;
    bool operator==(const TAlternateServerListRecord&) const = default;
};

struct TAlternateServerlistConfig
{
    bool UseIt = true;
    // Compared in order, so moving an entry makes two configurations differ even when the entries
    // are the same.
    std::vector<TAlternateServerListRecord> Serverlists;
    bool operator==(const TAlternateServerlistConfig&) const = default;
};

enum class MagicFileLocation : std::int32_t { SettingsDirectory = 0, LocalDirectory = 1, Ftp = 2 };

// Location selects between the settings directory, LocalPath and FTPConfig. The values for the
// places not selected stay in the record, so switching Location and back loses nothing.
struct TMagicFileConfig
{
    std::int32_t Location = 0; // a MagicFileLocation
    QString LocalPath;
    TFTPConfig FTPConfig;
    bool LeaveFTPOpen = true;
    bool operator==(const TMagicFileConfig&) const = default;
};

struct TConfiguration
{
    static constexpr int kAutomaticTextCount = 31;

    std::int32_t Version = 2;
    TStringArray FlightplanDirectories;
    bool NewVersionCheck = true;
    bool MinimizeToTray = false;
    bool UseUTC = false;
    bool DeleteAutomaticTasks = false;
    TDebugfileConfig Debugfile;
    // The comparison of these records includes Status, so two configurations can differ by a
    // server's current status alone, although it is never stored.
    std::vector<TDedicatedServerConfig> DedicatedServers;
    TLogfileConfig Logfile;
    // Empty in a default-constructed record, so an index below kAutomaticTextCount is valid only
    // once the list has been filled.
    TStringArray AutomaticText; // one text per automatic-text event, kAutomaticTextCount of them
    TPeriodicalTextConfig PeriodicalText;
    std::int32_t WordWrap = 100;
    TBadWordConfig BadWords;
    bool UseVoteKick = true;
    TForceClosingServerConfig ForceClosingWarning;
    TCloseServerAfterAllLandingConfig CloseServerAfterAllLanding;
    TSchedulerConfig Scheduler;
    TCTDBConfig CTDB;
    TAlternateServerlistConfig AlternateServerlist;
    TMagicFileConfig MagicFile;
    bool Paypal = false;
    std::int32_t Timeout = 10;        // seconds
    std::int32_t RefreshInterval = 1; // seconds, 1 to 5
    // A server that answers nothing for this long is ended; 0: never.
    std::int32_t UnresponsiveMinutes = 5;
    std::int32_t ReallyClose = 1;     // 0 never ask, 1 when a server runs, 2 always
    std::int32_t PreventDoubleStart = 1; // 0 allowed, 1 ask, 2 one instance only
    TStringArray OpenPorts;
    // True when the settings live in the per-user folder. ChooseDataFolder settles this at start,
    // and its choice also says whether the flag has to be saved.
    bool UseAppDir = false;
    TServiceAddresses ServiceAddresses;
    TNotificationsConfig Notifications;
    TStatusPageConfig StatusPage;

    // Needs a usable comparison in every member's type; a member without one deletes this
    // operator, and code comparing configurations no longer compiles.
    bool operator==(const TConfiguration&) const = default;
};
