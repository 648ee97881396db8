/*
 * Turns a flight plan's settings of an older format into the present settings file beside it.
 * Convert looks for the old file, reads its bytes as an ini document and has ReadOldSettings copy
 * the keys into a fresh TFPLExtraConfigFile, which then saves itself. The copying goes through
 * OldKeys, which puts an item in use only when its key is there and readable, apart from a few
 * that fall back to a fixed default. A settings file that already exists ends the work before
 * anything is touched.
 */
#include "OldFPLSettingsConversion.h"

#include "FPLExtraConfigFile.h"

#include "core/IniDocument.h"
#include "core/Scrambler.h"
#include "core/TextFunctions.h"
#include "settings/OldConfigConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The old format keeps all the keys read here in this one section.
const QString kSection = u"PENDREL"_s;
constexpr int kOldEventCount = 21;

// One old file read key by key: a key that is present and readable puts its item in use.
class OldKeys
{
public:
    explicit OldKeys(const TIniDocument& ini) : fIni(ini) {}

    // True also for a key whose text is no number, unlike integer(), which then gives nothing.
    bool has(const QString& key) const { return fIni.hasKey(kSection, key); }

    // A key that is present but empty still counts: the item is put in use with an empty text.
    void text(const QString& key, TConfigStringItem& item, bool oneLine = false) const
    {
        if (const auto stored = fIni.value(kSection, key)) {
            item.Value = oneLine ? OneLineToLines(*stored) : *stored;
            item.UseIt = true;
        }
    }
    // scrambledText is false for a value the old format stored in plain text, as with FTPLogin.
    void secret(const QString& key, TConfigSecretItem& item, bool scrambledText = true) const
    {
        if (const auto stored = fIni.value(kSection, key)) {
            item.Value = scrambledText ? UnscrambleText(*stored) : *stored;
            item.UseIt = true;
        }
    }
    // Any number but 0 means true. Text that is no number leaves the item as it was.
    void flag(const QString& key, TConfigBoolItem& item) const
    {
        if (const auto number = integer(key)) {
            item.Value = *number != 0;
            item.UseIt = true;
        }
    }
    void number(const QString& key, TConfigIntItem& item) const
    {
        if (const auto value = integer(key)) {
            item.Value = *value;
            item.UseIt = true;
        }
    }
    // The item is put in use in any case, with the old format's default when the key is missing.
    void flagOr(const QString& key, TConfigBoolItem& item, bool oldDefault) const
    {
        // The default goes in first because flag() changes nothing when the key is missing or
        // unreadable.
        item.Value = oldDefault;
        item.UseIt = true;
        flag(key, item);
    }
    void numberOr(const QString& key, TConfigIntItem& item, std::int32_t oldDefault) const
    {
        item.Value = oldDefault;
        item.UseIt = true;
        number(key, item);
    }
    // A missing key gives an empty text in use, where text() would leave the item alone.
    void textOr(const QString& key, TConfigStringItem& item, bool oneLine) const
    {
        item.Value.clear();
        item.UseIt = true;
        text(key, item, oneLine);
    }
    // Missing and unreadable keys give the same empty result, so the callers treat both alike.
    std::optional<std::int32_t> integer(const QString& key) const
    {
        std::int32_t value = 0;
        const auto stored = fIni.value(kSection, key);
        if (!stored || !TryStrToInt(*stored, value)) {
            return std::nullopt;
        }
        return value;
    }

private:
    // Only a reference: the document must outlive this object.
    const TIniDocument& fIni;
};

void readLogKeys(const OldKeys& old, TFPLExtraConfigFile& settings)
{
    old.flag(u"UseLogFile"_s, settings.UseLogfile);
    // The other log keys count only when this one is present; its value does not matter, so a log
    // switched off still brings its options along.
    if (!old.has(u"UseLogFile"_s)) {
        return;
    }
    old.flag(u"SaveEvents"_s, settings.SaveEventsOnly);
    old.flag(u"SaveAsCSV"_s, settings.SaveAsCSV);
    old.flag(u"DontSaveEmptyLogs"_s, settings.DontSaveEmptyLogs);
    old.flag(u"CheckServerList"_s, settings.CheckServerlist);
    old.text(u"CheckServerListFor"_s, settings.CheckServerlistFor);
    old.number(u"SendLogfile"_s, settings.LogfileSendOption);
    // The recipient and FTP keys are read only for a positive SendLogfile; missing, unreadable, 0
    // and negative all stop here.
    if (old.integer(u"SendLogfile"_s).value_or(0) <= 0) {
        return;
    }
    old.text(u"MailRecipients"_s, settings.LogMailRecipient);
    old.text(u"FTPServer"_s, settings.LogFTPServer);
    old.secret(u"FTPLogin"_s, settings.LogFTPUsername, false);
    old.secret(u"FTPPassword"_s, settings.LogFTPPassword);
    old.text(u"FTPDirectory"_s, settings.LogFTPDirectory);
    old.flag(u"FTPPassive"_s, settings.LogFTPPassive);
}

// Splits one old number into two items: 0 gives UseOtherServers 1 and leaves the pilot count
// alone, while 5 gives UseOtherServers 2 and RunOtherServerWithUser 5. Without a readable number
// neither item is put in use.
void readOtherServers(const OldKeys& old, TFPLExtraConfigFile& settings)
{
    const auto pilots = old.integer(u"StartOtherServer"_s);
    if (!pilots) {
        return;
    }
    settings.UseOtherServers.UseIt = true;
    if (*pilots == 0) {
        settings.UseOtherServers.Value = 1;
        return;
    }
    settings.UseOtherServers.Value = 2;
    settings.RunOtherServerWithUser.Value = *pilots;
    settings.RunOtherServerWithUser.UseIt = true;
}

} // namespace

// Builds the name just as the settings file's name is built, so old and new file differ in the
// extension alone.
QString TOldFPLSettingsConversion::OldFileOf(const QString& flightPlan, const QString& extension)
{
    const QFileInfo info(flightPlan);
    return info.dir().filePath(info.completeBaseName() + extension);
}

void TOldFPLSettingsConversion::ReadOldSettings(const TIniDocument& ini, TFPLExtraConfigFile& settings)
{
    const OldKeys old(ini);
    // Old keys count from 1 and events from 0: EventText1 goes to Events[0], which is saved as
    // Event0. The second bound matters when the defaults hold fewer than 21 texts.
    for (int i = 0; i < kOldEventCount && i < static_cast<int>(settings.Events.size()); ++i) {
        old.text(u"EventText"_s + QString::number(i + 1), settings.Events[static_cast<std::size_t>(i)], true);
    }
    old.flag(u"PeriodicEvent"_s, settings.UsePeriodicalText);
    // Once the switch is present, the three keys that depend on it are put in use even when
    // missing: an empty text, 5 minutes and stopping at the race start.
    if (old.has(u"PeriodicEvent"_s)) {
        old.textOr(u"PeriodicEventText"_s, settings.PeriodicalText, true);
        old.numberOr(u"PeriodicEventMinutes"_s, settings.PeriodicalTextEvery, 5);
        old.flagOr(u"PeriodicEventStopWhenRaceStarts"_s, settings.PeriodicalTextStopWhenRace, true);
    }
    old.text(u"Servername"_s, settings.ServerName);
    old.secret(u"Password"_s, settings.Password);
    old.secret(u"AdminPassword"_s, settings.AdminPassword);
    old.secret(u"CompetitionPassword"_s, settings.CompetitionPassword);
    old.text(u"CompetitionName"_s, settings.CompetitionName);
    old.number(u"MaxPing"_s, settings.MaxPing);
    old.text(u"JoinTimeLimit"_s, settings.JoinTimeLimit);
    old.number(u"MaxPlayers"_s, settings.MaxPlayers);
    old.number(u"MinPlayers"_s, settings.MinPlayers);
    old.text(u"LogFilename"_s, settings.LogFileName);
    old.text(u"LogRaceresultFilename"_s, settings.DSResultFileName);
    old.flag(u"AdvertiseWeb"_s, settings.AdvertiseOnWeb);
    old.flag(u"AllowClientsToSaveFlightPlan"_s, settings.AllowSaveFlightplan);
    readLogKeys(old, settings);
    old.flag(u"RunOnce"_s, settings.RunTaskOnlyOnce);
    readOtherServers(old, settings);
    old.flag(u"AutomaticStart"_s, settings.AutomaticStart);
    old.flag(u"ResetStopJoin"_s, settings.ResetStopJoinWithFirstUser);
}

// A result with neither Converted nor an Error set here means there was nothing to convert.
TOldFPLSettingsConversion::TResult
TOldFPLSettingsConversion::Convert(const QString& flightPlan, const THostIniFile& hostDefaults,
                                   const TConfiguration& configuration, const TConfiguration& defaultConfiguration,
                                   const TDedicatedServerConfig& defaultServerConfig)
{
    TResult result;
    const QString oldFile = OldFileOf(flightPlan, kOldExtension);
    const QString olderFile = OldFileOf(flightPlan, kOlderExtension);
    const auto failed = [&](const QString& file, const QString& why) {
        result.Error = u"The old flight plan settings \"%1\" cannot be converted: %2. They are left as they are."_s
                           .arg(QDir::toNativeSeparators(file), why);
        return result;
    };
    // Settings the operator may have edited since are never replaced by older ones.
    if (QFileInfo::exists(OldFileOf(flightPlan, u".pnd"_s))) {
        return result;
    }
    // The older file is renamed only when no old file exists; with both present the older one is
    // ignored. If a later step fails, the next run finds the file under its new name.
    if (!QFileInfo::exists(oldFile) && QFileInfo::exists(olderFile) && !QFile::rename(olderFile, oldFile)) {
        return failed(olderFile, u"it cannot be renamed"_s);
    }
    if (!QFileInfo::exists(oldFile)) {
        return result;
    }
    QString error;
    const auto bytes = TOldConfigConversion::ReadSettingsBytes(oldFile, error);
    if (!bytes) {
        return failed(oldFile, error);
    }
    TIniDocument ini;
    ini.loadFromBytes(*bytes, TIniDocument::Encoding::SystemCodePage);
    // The false keeps the constructor from looking for old settings itself, which would start a
    // conversion within this one. Load is not called, so just the old file's keys and their
    // fallbacks change the items.
    TFPLExtraConfigFile settings(flightPlan, hostDefaults, configuration, defaultConfiguration, defaultServerConfig,
                                 false);
    ReadOldSettings(ini, settings);
    // The old file stays on disk; the new settings file is what stops the next call at the check
    // above.
    if (!settings.Save()) {
        return failed(oldFile, u"the file \"%1\" cannot be written"_s.arg(
                                   QDir::toNativeSeparators(settings.SettingsFileName())));
    }
    result.Converted = true;
    return result;
}
