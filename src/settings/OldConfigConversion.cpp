/*
 * Recognises a settings file of the old format, reads it into a TConfiguration and writes it back
 * in the current format. Convert drives the sequence: read and check the bytes, parse them as
 * 8-bit text, test the format, build the configuration, write the copy, then replace the file.
 * ReadOldConfig starts from oldDefaults, lets the field tables overwrite what the file holds and
 * then fills the lists. Problems that only lose entries go into a shared list of warnings, whereas
 * a failure that stops the conversion goes into TResult::Error.
 */
#include "OldConfigConversion.h"

#include "CDSConfigFile.h"
#include "IniField.h"
#include "IniListElements.h"
#include "PendrelConfigFile.h"

#include "core/IniDocument.h"
#include "core/TextFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

using C = TConfiguration;
using W = TForceClosingServerConfig;
using L = TLogfileConfig;
using E = TEmailConfig;
using F = TFTPConfig;
using P = TPeriodicalTextConfig;
using B = TBadWordConfig;
using A = TCloseServerAfterAllLandingConfig;
using D = TCTDBConfig;
using S = TDedicatedServerConfig;

// Defined ahead of the tables because objects of one source file are initialised in the order of
// their definition, and the tables use these strings while they are built.
const QString kOptions = u"Options"_s;
const QString kText = u"Text"_s;
const QString kBadWords = u"BadWords"_s;
const QString kServers = u"Servers"_s;
const QString kFlightPlans = u"FlightPlans"_s;

constexpr auto kOneLine = TIniField<W>::Form::OneLine;

const TIniField<C> kOptionFields[] = {
    {kOptions, u"VoteForKick"_s, &C::UseVoteKick},
    {kOptions, u"MinimizeToTray"_s, &C::MinimizeToTray},
    {kOptions, u"LettersPerLine"_s, &C::WordWrap},
    {kOptions, u"UTC"_s, &C::UseUTC},
    {kOptions, u"AutoUpdate"_s, &C::NewVersionCheck},
};
const TIniField<W> kForceClosingFields[] = {
    {kOptions, u"MinutesBeforeWarningIfForced"_s, &W::BeforeMinutes},
    {kOptions, u"SendWarningIfForced"_s, &W::SendWarning},
    {kText, u"WarningTextIfForced"_s, &W::WarningText, 1, kOneLine},
};
const TIniField<L> kLogfileFields[] = {
    {kOptions, u"SendTo"_s, &L::SendOption},
    {kOptions, u"LogFilename"_s, &L::Filename},
    {kOptions, u"LogRaceresultFilename"_s, &L::RaceResultFile},
    {kOptions, u"LogDontSaveEmpty"_s, &L::DontSaveEmptyLogfiles},
    {kOptions, u"CheckServerListFor"_s, &L::UseCheckServerListForServer},
    {kOptions, u"CheckServerListForText"_s, &L::CheckServerListForServer},
};
// Only the password is read as scrambled here; the current format's tables mark the user name as
// scrambled too, so the two sets of rows are not interchangeable.
const TIniField<E> kEmailFields[] = {
    {kOptions, u"LogfileMailServer"_s, &E::SMTPServer},
    {kOptions, u"LogfileMailLogin"_s, &E::Username},
    {kOptions, u"LogfileMailPassword"_s, &E::Password, 1, TIniField<E>::Form::Scrambled},
    {kOptions, u"LogfileMailRecipients"_s, &E::Recipient},
    {kOptions, u"LogfileMailYourEmail"_s, &E::OwnAddress},
};
const TIniField<F> kFtpFields[] = {
    {kOptions, u"LogfileFTPServer"_s, &F::Server},
    {kOptions, u"LogfileFTPLogin"_s, &F::Username},
    {kOptions, u"LogfileFTPPassword"_s, &F::Password, 1, TIniField<F>::Form::Scrambled},
    {kOptions, u"LogfileFTPDirectory"_s, &F::RemoteDirectory},
    {kOptions, u"LogfileFTPPassive"_s, &F::Passive},
};
const TIniField<D> kCTDBFields[] = {{kOptions, u"UseCTDB"_s, &D::UseCTDB}};
// PeriodicEvent occurs in two sections with different meanings: under Text it is the message,
// under Options the switch.
const TIniField<P> kPeriodicalFields[] = {
    {kText, u"PeriodicEvent"_s, &P::PeriodicalText, 1, TIniField<P>::Form::OneLine},
    {kOptions, u"PeriodicEventMinutes"_s, &P::EveryMinute},
    {kOptions, u"PeriodicEvent"_s, &P::UsePeriodicalText},
    {kOptions, u"PeriodicEventStopWhenRaceStarts"_s, &P::StopWhenRaceStarts},
};
const TIniField<B> kBadWordFields[] = {
    {kBadWords, u"UseIt"_s, &B::UseIt},
    {kBadWords, u"Action"_s, &B::Action},
    {kBadWords, u"Warning"_s, &B::Warning, 1, TIniField<B>::Form::OneLine},
};
const TIniField<A> kCloseAfterLandingFields[] = {
    {kOptions, u"CloseServer"_s, &A::CloseServer},
    {kOptions, u"CloseServerWarning"_s, &A::SendWarning},
    {kOptions, u"CloseServerOnly"_s, &A::OnlyWhenNobodyTalks},
    {kOptions, u"CloseServerInMinutes"_s, &A::AfterMinutes},
    {kText, u"CloseServerWarning"_s, &A::Warning, 1, TIniField<A>::Form::OneLine},
};
// Keys of section Servers, each followed by the server's index.
const QString kServerPath = u"Serverpath"_s;
// readServers also uses kServerPath by itself, both as the prefix that reveals which server
// indexes exist and to test for a folder before all rows are read.
const TIniField<S> kServerFields[] = {
    {kServers, kServerPath, &S::Path},
    {kServers, u"ServerAutoStart"_s, &S::AutomaticStart},
    {kServers, u"HideServerWindow"_s, &S::HideWindow},
    {kServers, u"ResetStopJoin"_s, &S::ResetStopJoinWithFirstUser},
};
// Kept out of the table because its meaning is reversed: readServers stores its negation in
// EnableCompetition.
const QString kDisableCompetition = u"DisableCM"_s;

// Keys only the old format has: a file holding one of them and no version is an old one.
const std::pair<QString, QString> kOldFormatMarks[] = {
    {kServers, u"Serveranzahl"_s},
    {kOptions, u"LettersPerLine"_s},
    {kOptions, u"SendTo"_s},
    {kText, u"Event1"_s},
};

// Event1 to Event21 fill slots 0 to 20 of AutomaticText; the slots after them keep the current
// defaults.
constexpr int kOldEventCount = 21;

// The values the old format assumed for missing keys where they differ from today's built-in ones.
TConfiguration oldDefaults(const TPendrelConfigFile& settings)
{
    TConfiguration config = settings.DefaultConfig();
    config.ForceClosingWarning.WarningText =
        u"Server will close in 15 minutes! Please land on the nearest airfield."_s;
    config.Logfile.DontSaveEmptyLogfiles = true;
    config.MinimizeToTray = true;
    config.CTDB.UseCTDB = false;
    config.PeriodicalText.EveryMinute = 5;
    config.NewVersionCheck = false;
    config.CloseServerAfterAllLanding.CloseServer = false;
    config.CloseServerAfterAllLanding.Warning = u"This server will close soon!"_s;
    // No old table reads a version, so this number reaches the new file and makes IsOldFormat
    // answer false on the next run.
    config.Version = TOldConfigConversion::kConvertedVersion;
    return config;
}

QString countWarning(const QString& what, std::int32_t count, std::size_t found)
{
    return u"The old settings name %1 %2 but hold %3; only those were taken."_s.arg(count).arg(what).arg(found);
}

TStringArray readFlightPlanDirectories(const TIniDocument& ini, QStringList& warnings)
{
    // A count of 3 reads Directory0 to Directory2 whether or not the keys exist; only a count
    // above kLargestUnbackedCount is limited to the keys found, and only then is there a warning.
    const std::int32_t count = ini.readInteger(kFlightPlans, u"Count"_s, 0);
    const auto indexes = IniElementsToRead(count, ini.keyNames(kFlightPlans), u"Directory"_s);
    if (count > kLargestUnbackedCount) {
        warnings << countWarning(u"flight-plan directories"_s, count, indexes.size());
    }
    TStringArray directories;
    for (const std::int32_t i : indexes) {
        directories << ini.readString(kFlightPlans, u"Directory"_s + QString::number(i));
    }
    return directories;
}

TStringArray readBadWords(const TIniDocument& ini, const TStringArray& builtIn, QStringList& warnings)
{
    // A missing count stands for one word here, so a file without bad-word keys yields the first
    // built-in word, if there is one, through the fallback below.
    const std::int32_t count = ini.readInteger(kBadWords, u"Count"_s, 1);
    const auto indexes = IniElementsToRead(count, ini.keyNames(kBadWords), u"Word"_s);
    if (count > kLargestUnbackedCount) {
        warnings << countWarning(u"bad words"_s, count, indexes.size());
    }
    const QString builtInWord = builtIn.isEmpty() ? QString() : builtIn.front();
    TStringArray words;
    for (const std::int32_t i : indexes) {
        words << ini.readString(kBadWords, u"Word"_s + QString::number(i), builtInWord);
    }
    return words;
}

TStringArray readAutomaticTexts(const TIniDocument& ini, const TConfiguration& defaults)
{
    TStringArray texts = defaults.AutomaticText;
    texts.resize(TConfiguration::kAutomaticTextCount);
    for (int i = 0; i < kOldEventCount; ++i) {
        QString oldDefault;
        if (i == 5) {
            oldDefault = u"%TASKINFO%"_s;
        } else if (i == 20) {
            oldDefault = TOldConfigConversion::OldTaskDatabaseText(defaults.ServiceAddresses);
        }
        // The old keys count from 1 and the slots from 0: Event6 goes to slot 5, Event21 to slot
        // 20. A missing key gives oldDefault, which is empty except for those two slots.
        texts[i] = ini.readMultiLine(kText, u"Event"_s + QString::number(i + 1), oldDefault);
    }
    return texts;
}

// A server's own host.ini holds its name, port, passwords and limits; the old settings did not.
void takeHostIni(TDedicatedServerConfig& server)
{
    if (!server.Path.isEmpty()) {
        TPendrelConfigFile::AssignHostIniFile(TCDSConfigFile(server.Path).Configuration, server);
    }
    // Comes after the host.ini values because they replace ServerName.
    server.DisplayName = server.ServerName;
}

std::vector<TDedicatedServerConfig> readServers(const TIniDocument& ini, const TDedicatedServerConfig& builtIn,
                                                QStringList& warnings)
{
    const std::int32_t count = ini.readInteger(kServers, u"Serveranzahl"_s, 0);
    const auto indexes = IniElementsToRead(count, ini.keyNames(kServers), kServerPath);
    std::vector<TDedicatedServerConfig> servers;
    for (const std::int32_t i : indexes) {
        const TIniPlace place{kServers, QString::number(i)};
        // A server without its folder supervises nothing: a file cut short loses it, and says so.
        if (ini.readString(kServers, kServerPath + place.KeySuffix).trimmed().isEmpty()) {
            continue;
        }
        // A fresh copy for each server, so nothing read for one carries over to the next. The
        // three switches set after it are the old format's values for missing keys; they must
        // precede ReadIniFields, or they would overwrite what the file holds.
        TDedicatedServerConfig server = builtIn;
        server.AutomaticStart = true;
        server.HideWindow = false;
        server.ResetStopJoinWithFirstUser = false;
        ReadIniFields<S>(ini, kServerFields, server, place);
        server.EnableCompetition = !ini.readBool(kServers, kDisableCompetition + place.KeySuffix, false);
        server.UseAlternativeServerlist = true;
        takeHostIni(server);
        servers.push_back(server);
    }
    // The test for a positive count comes first: a negative one converted to size_t would become
    // huge and warn every time. With a count of 3 and folders for two servers, the warning names 3
    // and 2.
    if (count > 0 && servers.size() < static_cast<std::size_t>(count)) {
        warnings << u"The old settings name %1 servers but hold the folder of %2; only those were taken."_s
                        .arg(count)
                        .arg(servers.size());
    }
    return servers;
}

bool writeCopy(const QString& fileName, const QByteArray& bytes, QString& error)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and puts it in place only in commit, so a failure at
    // any of the three steps leaves an existing file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString TOldConfigConversion::OldTaskDatabaseText(const TServiceAddresses& addresses)
{
    // Only the host is exchanged; the scheme and path of the current address stay. The wording
    // around it matches slot 20 of DefaultAutomaticTexts.
    QUrl former(addresses.TaskDatabase);
    former.setHost(addresses.FormerTaskDatabaseHost);
    return u"See race results on "_s + former.toString() + u", race ID = %CTDB_SHORTNAME%"_s;
}

std::optional<QString> TOldConfigConversion::NotASettingsFile(const QByteArray& bytes)
{
    if (bytes.size() > TOldConfigConversion::kLargestSettingsFile) {
        return u"it is %1 bytes long, far more than any settings file"_s.arg(bytes.size());
    }
    // 8-bit and UTF-8 text never hold a zero byte; UTF-16 text says so by its mark.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0')) {
        return u"it holds binary data, not text"_s;
    }
    return std::nullopt;
}

std::optional<QByteArray> TOldConfigConversion::ReadSettingsBytes(const QString& fileName, QString& error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    // A file far too long is refused before it is read.
    if (file.size() > kLargestSettingsFile) {
        error = u"it is %1 bytes long, far more than any settings file"_s.arg(file.size());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll has no way to report a failure and returns what it got so far, so the error state
    // has to be asked for separately.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    // Repeats the size limit on the bytes really read, which can exceed what size() reported if
    // the file grew meanwhile.
    if (const auto why = NotASettingsFile(bytes)) {
        error = *why;
        return std::nullopt;
    }
    return bytes;
}

bool TOldConfigConversion::IsOldFormat(const TIniDocument& ini)
{
    // A version key decides alone: 0 is old, 2 is current, and text that is no number is not taken
    // as old. The marks are looked at only when the key is absent.
    if (const auto version = ini.value(u"Version"_s, u"Version"_s)) {
        std::int32_t number = -1;
        return TryStrToInt(*version, number) && number == 0;
    }
    for (const auto& [section, key] : kOldFormatMarks) {
        if (ini.hasKey(section, key)) {
            return true;
        }
    }
    return false;
}

TConfiguration TOldConfigConversion::ReadOldConfig(const TIniDocument& ini, const TPendrelConfigFile& settings,
                                                   QStringList& warnings)
{
    TConfiguration config = oldDefaults(settings);
    ReadIniFields<C>(ini, kOptionFields, config);
    ReadIniFields<W>(ini, kForceClosingFields, config.ForceClosingWarning);
    ReadIniFields<L>(ini, kLogfileFields, config.Logfile);
    ReadIniFields<E>(ini, kEmailFields, config.Logfile.EmailConfig);
    ReadIniFields<F>(ini, kFtpFields, config.Logfile.FTPConfig);
    ReadIniFields<D>(ini, kCTDBFields, config.CTDB);
    ReadIniFields<P>(ini, kPeriodicalFields, config.PeriodicalText);
    ReadIniFields<B>(ini, kBadWordFields, config.BadWords);
    ReadIniFields<A>(ini, kCloseAfterLandingFields, config.CloseServerAfterAllLanding);
    config.FlightplanDirectories = readFlightPlanDirectories(ini, warnings);
    // config still holds the default texts and service addresses at this point, since no table
    // above touches them, so it can serve as the source of defaults.
    config.AutomaticText = readAutomaticTexts(ini, config);
    config.BadWords.BadWords = readBadWords(ini, settings.DefaultConfig().BadWords.BadWords, warnings);
    config.DedicatedServers = readServers(ini, settings.DefaultServerConfig(), warnings);
    return config;
}

TOldConfigConversion::TResult TOldConfigConversion::Convert(const QString& settingsDirectory)
{
    TResult result;
    // Created without loading: the loading constructor could first rewrite the file as UTF-8, and
    // the old bytes would be gone before they were copied.
    TPendrelConfigFile settings(settingsDirectory, false);
    const QString fileName = settings.ConfigFile();
    if (!QFileInfo::exists(fileName)) {
        return result;
    }
    const auto failed = [&](const QString& why) {
        // Both texts go into one arg call, so a %1 or %2 inside the path or the reason is not
        // mistaken for a place marker. Warnings collected before the failure stay in result.
        result.Error = u"The old settings file \"%1\" cannot be converted: %2. It is left as it is."_s.arg(
            QDir::toNativeSeparators(fileName), why);
        return result;
    };
    QString error;
    const auto read = ReadSettingsBytes(fileName, error);
    if (!read) {
        return failed(error);
    }
    const QByteArray& bytes = *read;
    TIniDocument ini;
    ini.loadFromBytes(bytes, TIniDocument::Encoding::SystemCodePage);
    if (!IsOldFormat(ini)) {
        return result;
    }
    const TConfiguration config = ReadOldConfig(ini, settings, result.Warnings);
    // The old program ended every line it wrote; a file that stops within a line was cut short.
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) {
        result.Warnings << u"The old settings file ends within a line: it may have been cut short. Check the "
                           u"converted settings."_s;
    }
    if (!writeCopy(fileName + kOldSuffix, bytes, error)) {
        return failed(u"its copy \"%1\" cannot be written (%2)"_s.arg(
            QDir::toNativeSeparators(fileName + kOldSuffix), error));
    }
    // Starts from an empty document, so none of the old sections reach the new file. If it fails,
    // the copy already written remains beside the old file.
    if (!settings.SaveConfigAsNewFile(config)) {
        return failed(u"the new settings cannot be written (%1)"_s.arg(settings.errorString()));
    }
    result.Converted = true;
    return result;
}
