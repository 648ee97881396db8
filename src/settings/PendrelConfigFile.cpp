/*
 * Loads and saves the program's settings through one ordered list of TSettingsPart objects, each
 * able to read, write and zero one group of keys. LoadConfig parses the file, starts from the
 * built-in defaults and runs every part's Read; SaveConfig parses the existing file again and runs
 * every Write over it, so sections that no part owns survive. The constructor builds the defaults,
 * zeroes Configuration and only then, if asked to, converts the file's encoding and loads it.
 * Plain values are described by field tables, while lists have hand-written parts that pair a
 * count with numbered keys or sections.
 */
#include "PendrelConfigFile.h"

#include "HostIniFile.h"
#include "IniField.h"
#include "IniListElements.h"

#include "core/FileFunctions.h"
#include "core/IniDocument.h"
#include "core/TextFunctions.h"
#include "core/TraceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using Encoding = TIniDocument::Encoding;

// ---------------------------------------------------------------------------------------------
// The keys of the file, in the order they are written (a fresh file gets its sections in this
// order). Reading, writing and clearing all walk this one list.

struct Defaults
{
    // Refers to the defaults held by the TPendrelConfigFile itself; LoadConfig builds it for a
    // single pass over the parts, so a part must not keep it.
    const TConfiguration& Config;
    const TDedicatedServerConfig& Server;
};

// One group of settings with its three operations. Read finds config already filled with the
// built-in defaults and needs the separate Defaults only to restore a list or seed its elements.
// When SaveConfig calls Write, the document holds the file's earlier content, which lets a list
// find its surplus entries. Zero works without a document.
struct TSettingsPart
{
    std::function<void(const TIniDocument&, TConfiguration&, const Defaults&)> Read;
    std::function<void(TIniDocument&, const TConfiguration&)> Write;
    std::function<void(TConfiguration&)> Zero;
};

// A view that owns nothing: the functions in TSettingsPart keep it for the life of the program, so
// it may only refer to tables with static storage.
template <typename Record> using Fields = std::span<const TIniField<Record>>;

const QString kCount = u"Count"_s;

// Finds the names whose index is at least from and less than below. When a list shrinks from 5
// elements to 3, Directory3 and Directory4 are found, while Directory7, which the old count did
// not cover, is left alone. The result is a separate list, so the caller can delete entries while
// walking it.
QStringList indexedNamesAtOrAbove(const QStringList& names, const QString& prefix, qsizetype from, std::int32_t below)
{
    QStringList found;
    for (const QString& name : names) {
        // A name of another form gives -1, below every index.
        if (const std::int64_t index = IniElementIndex(name, prefix); index >= from && index < below) {
            found << name;
        }
    }
    return found;
}

// Writes the count key where it changed, or where the file lacks it: without the key, an emptied
// list would read back as the built-in one.
void writeCount(TIniDocument& ini, const QString& section, std::int32_t oldCount, qsizetype newCount)
{
    // A missing Count reads as 0 and so equals the size of an empty list; only hasKey tells the
    // two apart.
    if (newCount != oldCount || !ini.hasKey(section, kCount)) {
        ini.writeInteger(section, kCount, static_cast<std::int32_t>(newCount));
    }
}

// A list stored as Count plus one key per element; keys of a longer earlier list are removed first.
void writeKeyList(TIniDocument& ini, const QString& section, const QString& elementKey, const TStringArray& list,
                  bool oneLine = false)
{
    // Has to be read before writeCount stores the new size, because the surplus keys lie between
    // the new size and this old count.
    const std::int32_t oldCount = ini.readInteger(section, kCount, 0);
    for (const QString& key : indexedNamesAtOrAbove(ini.keyNames(section), elementKey, list.size(), oldCount)) {
        ini.deleteKey(section, key);
    }
    writeCount(ini, section, oldCount, list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString key = elementKey + QString::number(i);
        // writeMultiLine is the counterpart of the readMultiLine in automaticTextPart; a list
        // written one way must be read the matching way.
        oneLine ? ini.writeMultiLine(section, key, list[i]) : ini.writeString(section, key, list[i]);
    }
}

TStringArray readKeyList(const TIniDocument& ini, const QString& section, const QString& elementKey,
                         std::int32_t count)
{
    TStringArray list;
    // Elements are appended in index order, without gaps. If a count of 5000 is backed only by
    // Word0 and Word7, they become entries 0 and 1, and the next save writes the second as Word1
    // and removes Word7.
    for (const std::int32_t i : IniElementsToRead(count, ini.keyNames(section), elementKey)) {
        list << ini.readString(section, elementKey + QString::number(i));
    }
    return list;
}

// A list stored as Count in one section plus one section per element.
void eraseSurplusSections(TIniDocument& ini, const QString& countSection, const QString& elementSection,
                          qsizetype newCount)
{
    const std::int32_t oldCount = ini.readInteger(countSection, kCount, 0);
    // The section holding the count is never among the names: Servers leaves an s after the prefix
    // Server, AlternativeServerlist leaves nothing, and IniElementIndex accepts neither as a
    // number.
    for (const QString& section : indexedNamesAtOrAbove(ini.sectionNames(), elementSection, newCount, oldCount)) {
        ini.eraseSection(section);
    }
    writeCount(ini, countSection, oldCount, newCount);
}

template <typename Sub>
TSettingsPart fieldsPart(Fields<Sub> fields, Sub& (*access)(TConfiguration&), const QString& section = {})
{
    // An empty section leaves each row with the section it names itself; the tables whose rows
    // name none need one passed here.
    const TIniPlace place = TIniPlace::InSection(section);
    return {
        [=](const TIniDocument& ini, TConfiguration& config, const Defaults&) {
            ReadIniFields<Sub>(ini, fields, access(config), place);
        },
        [=](TIniDocument& ini, const TConfiguration& config) {
            // The accessor exists only for a non-const configuration. WriteIniFields accepts a
            // const record, as writeServer shows, so nothing is changed through this cast.
            WriteIniFields<Sub>(ini, fields, access(const_cast<TConfiguration&>(config)), place);
        },
        [=](TConfiguration& config) { ZeroIniFields<Sub>(fields, access(config)); },
    };
}

// The accessor for rows whose member sits directly in TConfiguration instead of in one of its
// sub-records.
TConfiguration& whole(TConfiguration& config) { return config; }

// --- the field tables ---

using C = TConfiguration;
// First in settingsParts, so a fresh file begins with its version;
// TOldConfigConversion::IsOldFormat looks at this same key to tell the formats apart.
const TIniField<C> kVersionFields[] = {{u"Version"_s, u"Version"_s, &C::Version}};
// A table is written as one run, so keys of Options that come later in the writing order, such as
// WordWrap and AskClose, stand in other tables.
const TIniField<C> kOptionFields[] = {
    {u"Options"_s, u"AutoUpdate"_s, &C::NewVersionCheck},
    {u"Options"_s, u"MinimizeToTray"_s, &C::MinimizeToTray},
    {u"Options"_s, u"UTC"_s, &C::UseUTC},
    {u"Options"_s, u"DeleteAutomaticTasks"_s, &C::DeleteAutomaticTasks},
    {u"Options"_s, u"Paypal"_s, &C::Paypal},
};
const TIniField<TDebugfileConfig> kDebugFields[] = {
    {u"Options"_s, u"WriteDebugLogfile"_s, &TDebugfileConfig::UseDebugFile},
    {u"Options"_s, u"DetailedDebugInfos"_s, &TDebugfileConfig::Detailed},
    {u"Options"_s, u"ClearDebugLogfile"_s, &TDebugfileConfig::ClearFileOnStart},
};

using S = TDedicatedServerConfig;
constexpr auto ScrambledServer = TIniField<S>::Form::Scrambled;
// The rows name no section because the same table serves every server; readServer and writeServer
// supply Server0, Server1 and so on. The table ends where the competition servers follow, and
// kServerTailFields takes up after them.
const TIniField<S> kServerHeadFields[] = {
    {{}, u"Path"_s, &S::Path},
    {{}, u"ServerName"_s, &S::ServerName},
    {{}, u"DisplayName"_s, &S::DisplayName},
    {{}, u"AutoStart"_s, &S::AutomaticStart},
    {{}, u"HideDSWindow"_s, &S::HideWindow},
    {{}, u"EnableCompetition"_s, &S::EnableCompetition},
};
const TIniField<S> kServerTailFields[] = {
    {{}, u"ResetStopJoinWithFirstUser"_s, &S::ResetStopJoinWithFirstUser},
    {{}, u"UseAlternateServerlist"_s, &S::UseAlternativeServerlist},
    {{}, u"UseSound"_s, &S::UseSound},
    {{}, u"SoundFile"_s, &S::SoundFile},
    {{}, u"StartExternalProgramAfterFlightEnd"_s, &S::StartExternalProg},
    {{}, u"ExternalProgram"_s, &S::ExternalProg},
    {{}, u"ExternalProgramParameter"_s, &S::ExternalProgParam},
    {{}, u"InternalTaskVote"_s, &S::InternalTaskVote},
    {{}, u"Port"_s, &S::Port},
    {{}, u"Password"_s, &S::Password, 1, ScrambledServer},
    {{}, u"AdminPassword"_s, &S::AdminPassword, 1, ScrambledServer},
    {{}, u"CompetitionName"_s, &S::CompetitionName},
    {{}, u"CompetitionPassword"_s, &S::CompetitionPassword, 1, ScrambledServer},
    {{}, u"MaxPlayers"_s, &S::MaxPlayers},
    {{}, u"MinPlayers"_s, &S::MinPlayers},
    {{}, u"MaxPing"_s, &S::MaxPing, 10},
    {{}, u"JoinTimeLimit"_s, &S::JoinTimeLimit},
    {{}, u"AdvertiseOnWeb"_s, &S::AdvertiseOnWeb},
    {{}, u"AdvertiseManualIP"_s, &S::AdvertiseManualIP},
    {{}, u"AllowClientsToSaveFlightPlan"_s, &S::AllowClientsToSaveFlightPlan},
};
// The misspelling is the file's own.
const QString kCompetitionServerCount = u"CompetionServerCount"_s;
// Also the beginning of the count key, CompetionServerCount, which is not mistaken for an element
// because Count is not a number.
const QString kCompetitionServer = u"CompetionServer"_s;

using L = TLogfileConfig;
// The mail and FTP keys stand between this table and kLogfileTailFields, all of them in section
// Logfile although they fill three different records.
const TIniField<L> kLogfileHeadFields[] = {
    {u"Logfile"_s, u"Enabled"_s, &L::UseLogfiles},
    {u"Logfile"_s, u"SaveEventsOnly"_s, &L::SaveEventsOnly},
    {u"Logfile"_s, u"SaveAsCSV"_s, &L::SaveAsCSV},
    {u"Logfile"_s, u"DontSaveEmptyLogfiles"_s, &L::DontSaveEmptyLogfiles},
    {u"Logfile"_s, u"UseCheckServerListForServer"_s, &L::UseCheckServerListForServer},
    {u"Logfile"_s, u"CheckServerListForServer"_s, &L::CheckServerListForServer},
    {u"Logfile"_s, u"SendOption"_s, &L::SendOption},
    {u"Logfile"_s, u"AttachmentUse"_s, &L::AttachmentUse},
};
using E = TEmailConfig;
constexpr auto ScrambledMail = TIniField<E>::Form::Scrambled;
const TIniField<E> kEmailFields[] = {
    {u"Logfile"_s, u"MailServer"_s, &E::SMTPServer},
    {u"Logfile"_s, u"MailUsername"_s, &E::Username, 1, ScrambledMail},
    {u"Logfile"_s, u"MailPassword"_s, &E::Password, 1, ScrambledMail},
    {u"Logfile"_s, u"MailRecipient"_s, &E::Recipient},
    {u"Logfile"_s, u"MailPort"_s, &E::Port},
    {u"Logfile"_s, u"MailOwnAddress"_s, &E::OwnAddress},
    {u"Logfile"_s, u"MailUseTSL"_s, &E::UseTSL},
    {u"Logfile"_s, u"MailHeloName"_s, &E::HeloName},
};
using F = TFTPConfig;
constexpr auto ScrambledFtp = TIniField<F>::Form::Scrambled;
// Without a section, because the table is used twice: once for the log file's FTP access in
// Logfile and once for the one in MagicFile.
const TIniField<F> kFtpFields[] = {
    {{}, u"FTPServer"_s, &F::Server},
    {{}, u"FTPUsername"_s, &F::Username, 1, ScrambledFtp},
    {{}, u"FTPPassword"_s, &F::Password, 1, ScrambledFtp},
    {{}, u"FTPPassive"_s, &F::Passive},
    {{}, u"FTPRemoteDirectory"_s, &F::RemoteDirectory},
};
const TIniField<L> kLogfileTailFields[] = {
    {u"Logfile"_s, u"Filename"_s, &L::Filename},
    {u"Logfile"_s, u"RaceResultFile"_s, &L::RaceResultFile},
    {u"Logfile"_s, u"Subject"_s, &L::Subject},
};
using M = TMagicFileConfig;
const TIniField<M> kMagicFileHeadFields[] = {
    {u"MagicFile"_s, u"Location"_s, &M::Location},
    {u"MagicFile"_s, u"LocalDirectory"_s, &M::LocalPath},
};
const TIniField<M> kMagicFileTailFields[] = {{u"MagicFile"_s, u"LeaveFTPOpen"_s, &M::LeaveFTPOpen}};

using P = TPeriodicalTextConfig;
const TIniField<P> kPeriodicalFields[] = {
    {u"PeriodicalText"_s, u"Enabled"_s, &P::UsePeriodicalText},
    {u"PeriodicalText"_s, u"EveryMinute"_s, &P::EveryMinute},
    {u"PeriodicalText"_s, u"Text"_s, &P::PeriodicalText, 1, TIniField<P>::Form::OneLine},
    {u"PeriodicalText"_s, u"StopWhenRaceStarts"_s, &P::StopWhenRaceStarts},
};
const TIniField<C> kWordWrapFields[] = {{u"Options"_s, u"WordWrap"_s, &C::WordWrap}};
using B = TBadWordConfig;
const TIniField<B> kBadWordHeadFields[] = {{u"BadWords"_s, u"Enabled"_s, &B::UseIt}};
// Separate from kBadWordHeadFields because the word list with its Count is written between the
// two.
const TIniField<B> kBadWordTailFields[] = {
    {u"BadWords"_s, u"Action"_s, &B::Action},
    {u"BadWords"_s, u"Warning"_s, &B::Warning, 1, TIniField<B>::Form::OneLine},
};
const TIniField<C> kVoteKickFields[] = {{u"Options"_s, u"UseVoteKick"_s, &C::UseVoteKick}};
using W = TForceClosingServerConfig;
const TIniField<W> kForceClosingFields[] = {
    {u"ForceClosingWarning"_s, u"Enabled"_s, &W::SendWarning},
    {u"ForceClosingWarning"_s, u"BeforeMinutes"_s, &W::BeforeMinutes},
    {u"ForceClosingWarning"_s, u"Warning"_s, &W::WarningText, 1, TIniField<W>::Form::OneLine},
};
using A = TCloseServerAfterAllLandingConfig;
const TIniField<A> kCloseAfterLandingFields[] = {
    {u"CloseServerAfterAllLanding"_s, u"Enabled"_s, &A::CloseServer},
    {u"CloseServerAfterAllLanding"_s, u"AfterMinutes"_s, &A::AfterMinutes},
    {u"CloseServerAfterAllLanding"_s, u"OnlyWhenNobodyTalks"_s, &A::OnlyWhenNobodyTalks},
    {u"CloseServerAfterAllLanding"_s, u"SendWarning"_s, &A::SendWarning},
    {u"CloseServerAfterAllLanding"_s, u"Warning"_s, &A::Warning, 1, TIniField<A>::Form::OneLine},
};
const TIniField<TSchedulerConfig> kSchedulerFields[] = {
    {u"Scheduler"_s, u"DontEncodePasswords"_s, &TSchedulerConfig::DontEncodePasswords}};
using D = TCTDBConfig;
const TIniField<D> kCTDBFields[] = {
    {u"CTDB"_s, u"Enabled"_s, &D::UseCTDB},
    {u"CTDB"_s, u"HideServerCrawler"_s, &D::HideServerCrawler},
    {u"CTDB"_s, u"NameOfServerCrawler"_s, &D::NameOfServerCrawler},
};
const TIniField<TAlternateServerlistConfig> kServerlistHeadFields[] = {
    {u"AlternativeServerlist"_s, u"Enabled"_s, &TAlternateServerlistConfig::UseIt}};
using R = TAlternateServerListRecord;
const TIniField<R> kServerlistFields[] = {
    {{}, u"Server"_s, &R::Server},     {{}, u"ProcessFile"_s, &R::HandlingFile},
    {{}, u"Type"_s, &R::FileType},     {{}, u"Delay"_s, &R::ReportDelay},
    {{}, u"UseUsers"_s, &R::UseUsers}, {{}, u"UseEvents"_s, &R::UseEvents},
    {{}, u"UseTalk"_s, &R::UseTalk},   {{}, u"UseCTDB"_s, &R::UseCTDB},
};
const TIniField<C> kAdvancedFields[] = {
    {u"AdvancedOptions"_s, u"Timeout"_s, &C::Timeout},
    {u"AdvancedOptions"_s, u"RefreshInterval"_s, &C::RefreshInterval},
    {u"AdvancedOptions"_s, u"EndUnresponsiveServerAfter"_s, &C::UnresponsiveMinutes},
    {u"Options"_s, u"AskClose"_s, &C::ReallyClose},
    {u"Options"_s, u"PreventDoubleStart"_s, &C::PreventDoubleStart},
};
const TIniField<C> kUseAppDirFields[] = {{u"Options"_s, u"UseAppDir"_s, &C::UseAppDir}};
using T = TServiceAddresses;
const TIniField<T> kServiceAddressFields[] = {
    {u"ServiceAddresses"_s, u"ServerlistBase"_s, &T::ServerlistBase},
    {u"ServiceAddresses"_s, u"TaskDatabase"_s, &T::TaskDatabase},
    {u"ServiceAddresses"_s, u"FormerTaskDatabaseHost"_s, &T::FormerTaskDatabaseHost},
    {u"ServiceAddresses"_s, u"ProgramSite"_s, &T::ProgramSite},
    {u"ServiceAddresses"_s, u"Donation"_s, &T::Donation},
    {u"ServiceAddresses"_s, u"FeatureRequests"_s, &T::FeatureRequests},
    {u"ServiceAddresses"_s, u"CondorHome"_s, &T::CondorHome},
    {u"ServiceAddresses"_s, u"CondorForum"_s, &T::CondorForum},
    {u"ServiceAddresses"_s, u"CompetitionCenter"_s, &T::CompetitionCenter},
    {u"ServiceAddresses"_s, u"FrenchCommunity"_s, &T::FrenchCommunity},
    {u"ServiceAddresses"_s, u"ExternalAddressService"_s, &T::ExternalAddressService},
    {u"ServiceAddresses"_s, u"PublicServerlist"_s, &T::PublicServerlist},
};

using N = TWebhookTargetConfig;
const TIniField<TNotificationsConfig> kNotificationsHeadFields[] = {
    {u"Notifications"_s, u"Enabled"_s, &TNotificationsConfig::Enabled}};
const TIniField<N> kWebhookTargetFields[] = {
    {{}, u"Url"_s, &N::Url, 1, TIniField<N>::Form::Scrambled},
    {{}, u"Events"_s, &N::Events},
    {{}, u"Template"_s, &N::Template, 1, TIniField<N>::Form::OneLine},
};
using G = TStatusPageConfig;
const TIniField<G> kStatusPageFields[] = {
    {u"StatusPage"_s, u"Enabled"_s, &G::Enabled},
    {u"StatusPage"_s, u"Address"_s, &G::Address},
    {u"StatusPage"_s, u"Port"_s, &G::Port},
    {u"StatusPage"_s, u"AccessToken"_s, &G::AccessToken, 1, TIniField<G>::Form::Scrambled},
};

// --- the lists ---

QString serverSection(int index) { return u"Server"_s + QString::number(index); }
QString serverlistSection(int index) { return u"AlternativeServerlist"_s + QString::number(index); }

TSettingsPart flightPlanDirectoriesPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults&) {
            config.FlightplanDirectories = readKeyList(ini, u"FlightPlans"_s, u"Directory"_s,
                                                       ini.readInteger(u"FlightPlans"_s, kCount, 0));
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            writeKeyList(ini, u"FlightPlans"_s, u"Directory"_s, config.FlightplanDirectories);
        },
        [](TConfiguration& config) { config.FlightplanDirectories.clear(); },
    };
}

TDedicatedServerConfig readServer(const TIniDocument& ini, int index, const TDedicatedServerConfig& defaults)
{
    const TIniPlace place = TIniPlace::InSection(serverSection(index));
    // A key missing from the section keeps the value from the defaults, so the copy has to come
    // before both tables are read.
    TDedicatedServerConfig server = defaults;
    ReadIniFields<S>(ini, kServerHeadFields, server, place);
    server.CompetitionServers = readKeyList(ini, place.Section, kCompetitionServer,
                                            ini.readInteger(place.Section, kCompetitionServerCount, 0));
    ReadIniFields<S>(ini, kServerTailFields, server, place);
    // Status has no key in the file, so it is set here instead of being taken over from the
    // defaults.
    server.Status = 0;
    return server;
}

void writeServer(TIniDocument& ini, int index, const TDedicatedServerConfig& server)
{
    const TIniPlace place = TIniPlace::InSection(serverSection(index));
    WriteIniFields<S>(ini, kServerHeadFields, server, place);
    // Competition-server keys beyond a shrunk count are left alone: the count keeps them from being read.
    ini.writeInteger(place.Section, kCompetitionServerCount, static_cast<std::int32_t>(server.CompetitionServers.size()));
    for (qsizetype j = 0; j < server.CompetitionServers.size(); ++j) {
        ini.writeString(place.Section, kCompetitionServer + QString::number(j), server.CompetitionServers[j]);
    }
    WriteIniFields<S>(ini, kServerTailFields, server, place);
}

TSettingsPart serversPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults& defaults) {
            config.DedicatedServers.clear();
            for (const std::int32_t i :
                 IniElementsToRead(ini.readInteger(u"Servers"_s, kCount, 0), ini.sectionNames(), u"Server"_s)) {
                // The position in the vector, not the section number, decides where a server is
                // saved next: writeServer numbers the sections from 0.
                config.DedicatedServers.push_back(readServer(ini, i, defaults.Server));
            }
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            const auto& servers = config.DedicatedServers;
            // Runs before the servers are written, while the document still has the old count.
            // Going from 4 servers to 3 erases section Server3, and writeServer then updates
            // Server0 to Server2 in place, leaving keys there that the tables do not know.
            eraseSurplusSections(ini, u"Servers"_s, u"Server"_s, static_cast<qsizetype>(servers.size()));
            for (std::size_t i = 0; i < servers.size(); ++i) {
                writeServer(ini, static_cast<int>(i), servers[i]);
            }
        },
        [](TConfiguration& config) { config.DedicatedServers.clear(); },
    };
}

TSettingsPart ftpPart(TFTPConfig& (*access)(TConfiguration&), const QString& section)
{
    return fieldsPart<TFTPConfig>(kFtpFields, access, section);
}

TSettingsPart automaticTextPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults& defaults) {
            // Every text the file does not hold is the built-in one; there are always 31.
            TStringArray texts = defaults.Config.AutomaticText;
            // A missing count gives 0 and keeps all built-in texts; one above the limit is cut to
            // it. With a count of 10, slots 0 to 9 come from the file and slot 20 keeps its
            // built-in text.
            const int count = std::min<std::int32_t>(ini.readInteger(u"AutomaticText"_s, kCount, 0),
                                                     TConfiguration::kAutomaticTextCount);
            for (int i = 0; i < count && i < texts.size(); ++i) {
                texts[i] = ini.readMultiLine(u"AutomaticText"_s, u"Event"_s + QString::number(i));
            }
            config.AutomaticText = texts;
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            writeKeyList(ini, u"AutomaticText"_s, u"Event"_s, config.AutomaticText, true);
        },
        [](TConfiguration& config) { config.AutomaticText.clear(); },
    };
}

TSettingsPart badWordListPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults& defaults) {
            // Without a count the built-in words apply; a count of 0 is an emptied list.
            const auto stored = ini.value(u"BadWords"_s, kCount);
            std::int32_t count = -1;
            // A count that is no number or is negative is treated like a missing one, so a damaged
            // entry brings the built-in words back rather than emptying the list.
            if (!stored || !TryStrToInt(*stored, count) || count < 0) {
                config.BadWords.BadWords = defaults.Config.BadWords.BadWords;
                return;
            }
            config.BadWords.BadWords = readKeyList(ini, u"BadWords"_s, u"Word"_s, count);
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            writeKeyList(ini, u"BadWords"_s, u"Word"_s, config.BadWords.BadWords);
        },
        [](TConfiguration& config) { config.BadWords.BadWords.clear(); },
    };
}

TSettingsPart serverlistsPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults& defaults) {
            const auto& builtIn = defaults.Config.AlternateServerlist.Serverlists;
            // The default of -1 separates a missing count from a stored 0: the first brings back
            // the built-in lists, the second leaves the list empty.
            const std::int32_t stored = ini.readInteger(u"AlternativeServerlist"_s, kCount, -1);
            if (stored < 0) {
                config.AlternateServerlist.Serverlists = builtIn;
                return;
            }
            auto& lists = config.AlternateServerlist.Serverlists;
            lists.clear();
            for (const std::int32_t i : IniElementsToRead(stored, ini.sectionNames(), u"AlternativeServerlist"_s)) {
                // Keys missing from a section take their value from the first built-in list, or
                // from a default record when there is none.
                TAlternateServerListRecord record = builtIn.empty() ? TAlternateServerListRecord{} : builtIn.front();
                ReadIniFields<R>(ini, kServerlistFields, record, TIniPlace::InSection(serverlistSection(i)));
                lists.push_back(record);
            }
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            const auto& lists = config.AlternateServerlist.Serverlists;
            // Here the count section and the element sections share one name:
            // AlternativeServerlist holds Count, AlternativeServerlist0 the first element. Surplus
            // sections go before the remaining ones are written.
            eraseSurplusSections(ini, u"AlternativeServerlist"_s, u"AlternativeServerlist"_s,
                                 static_cast<qsizetype>(lists.size()));
            for (std::size_t i = 0; i < lists.size(); ++i) {
                WriteIniFields<R>(ini, kServerlistFields, lists[i],
                                  TIniPlace::InSection(serverlistSection(static_cast<int>(i))));
            }
        },
        [](TConfiguration& config) { config.AlternateServerlist.Serverlists.clear(); },
    };
}

QString webhookSection(int index) { return u"Notification"_s + QString::number(index); }

TSettingsPart webhookTargetsPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults&) {
            auto& targets = config.Notifications.Targets;
            targets.clear();
            for (const std::int32_t i : IniElementsToRead(ini.readInteger(u"Notifications"_s, kCount, 0),
                                                          ini.sectionNames(), u"Notification"_s)) {
                TWebhookTargetConfig target;
                ReadIniFields<N>(ini, kWebhookTargetFields, target, TIniPlace::InSection(webhookSection(i)));
                targets.push_back(target);
            }
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            const auto& targets = config.Notifications.Targets;
            // Erasing a removed target's section also takes its scrambled address out of the
            // document.
            eraseSurplusSections(ini, u"Notifications"_s, u"Notification"_s, static_cast<qsizetype>(targets.size()));
            for (std::size_t i = 0; i < targets.size(); ++i) {
                WriteIniFields<N>(ini, kWebhookTargetFields, targets[i],
                                  TIniPlace::InSection(webhookSection(static_cast<int>(i))));
            }
        },
        [](TConfiguration& config) { config.Notifications.Targets.clear(); },
    };
}

TSettingsPart openPortsPart()
{
    return {
        [](const TIniDocument& ini, TConfiguration& config, const Defaults&) {
            config.OpenPorts =
                readKeyList(ini, u"OpenPorts"_s, u"Port"_s, ini.readInteger(u"OpenPorts"_s, kCount, 0));
        },
        [](TIniDocument& ini, const TConfiguration& config) {
            writeKeyList(ini, u"OpenPorts"_s, u"Port"_s, config.OpenPorts);
        },
        [](TConfiguration& config) { config.OpenPorts.clear(); },
    };
}

const std::vector<TSettingsPart>& settingsParts()
{
    // Built on the first call and shared from then on. The order is the order of writing in a
    // fresh file, so a new part goes where its keys should appear. Reading does not depend on it,
    // because no part uses what another has read; the one text that depends on other settings is
    // handled by updateTaskDatabaseAddress afterwards.
    static const std::vector<TSettingsPart> parts = {
        fieldsPart<C>(kVersionFields, whole),
        flightPlanDirectoriesPart(),
        fieldsPart<C>(kOptionFields, whole),
        fieldsPart<TDebugfileConfig>(kDebugFields, [](C& c) -> TDebugfileConfig& { return c.Debugfile; }),
        serversPart(),
        fieldsPart<L>(kLogfileHeadFields, [](C& c) -> L& { return c.Logfile; }),
        fieldsPart<E>(kEmailFields, [](C& c) -> E& { return c.Logfile.EmailConfig; }),
        ftpPart([](C& c) -> F& { return c.Logfile.FTPConfig; }, u"Logfile"_s),
        fieldsPart<L>(kLogfileTailFields, [](C& c) -> L& { return c.Logfile; }),
        fieldsPart<M>(kMagicFileHeadFields, [](C& c) -> M& { return c.MagicFile; }),
        ftpPart([](C& c) -> F& { return c.MagicFile.FTPConfig; }, u"MagicFile"_s),
        fieldsPart<M>(kMagicFileTailFields, [](C& c) -> M& { return c.MagicFile; }),
        automaticTextPart(),
        fieldsPart<P>(kPeriodicalFields, [](C& c) -> P& { return c.PeriodicalText; }),
        fieldsPart<C>(kWordWrapFields, whole),
        fieldsPart<B>(kBadWordHeadFields, [](C& c) -> B& { return c.BadWords; }),
        badWordListPart(),
        fieldsPart<B>(kBadWordTailFields, [](C& c) -> B& { return c.BadWords; }),
        fieldsPart<C>(kVoteKickFields, whole),
        fieldsPart<W>(kForceClosingFields, [](C& c) -> W& { return c.ForceClosingWarning; }),
        fieldsPart<A>(kCloseAfterLandingFields, [](C& c) -> A& { return c.CloseServerAfterAllLanding; }),
        fieldsPart<TSchedulerConfig>(kSchedulerFields, [](C& c) -> TSchedulerConfig& { return c.Scheduler; }),
        fieldsPart<D>(kCTDBFields, [](C& c) -> D& { return c.CTDB; }),
        fieldsPart<TAlternateServerlistConfig>(
            kServerlistHeadFields, [](C& c) -> TAlternateServerlistConfig& { return c.AlternateServerlist; }),
        serverlistsPart(),
        fieldsPart<C>(kAdvancedFields, whole),
        openPortsPart(),
        fieldsPart<C>(kUseAppDirFields, whole),
        fieldsPart<T>(kServiceAddressFields, [](C& c) -> T& { return c.ServiceAddresses; }),
        fieldsPart<TNotificationsConfig>(kNotificationsHeadFields,
                                         [](C& c) -> TNotificationsConfig& { return c.Notifications; }),
        webhookTargetsPart(),
        fieldsPart<G>(kStatusPageFields, [](C& c) -> G& { return c.StatusPage; }),
    };
    return parts;
}

// Texts saved while the task database had its former address name the address it has now.
void updateTaskDatabaseAddress(TConfiguration& config)
{
    constexpr int kTaskDatabaseText = 20;
    const auto& addresses = config.ServiceAddresses;
    const QString currentHost = QUrl(addresses.TaskDatabase).host();
    // Replacing an empty host would insert the new one between all characters of the text, and an
    // empty current host would delete the former one, so both cases are left out. The size test
    // covers a list without slot 20.
    if (config.AutomaticText.size() > kTaskDatabaseText && !addresses.FormerTaskDatabaseHost.isEmpty() &&
        !currentHost.isEmpty()) {
        config.AutomaticText[kTaskDatabaseText].replace(addresses.FormerTaskDatabaseHost, currentHost,
                                                        Qt::CaseInsensitive);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TPendrelConfigFile::TPendrelConfigFile(const QString& path, bool loadSettings)
    : fConfigFile(QDir(path).filePath(kFileName))
{
    // The defaults come first because loading copies them. Configuration is then zeroed, and it
    // stays so when loadSettings is false, in which case the constructor reads and writes no file.
    CreateDefaultValues();
    ClearConfig(Configuration);
    if (loadSettings) {
        RemoveStaleSaveCopies(fConfigFile);
        CheckFileType();
        Load(false);
    }
}

TStringArray TPendrelConfigFile::DefaultAutomaticTexts(const TServiceAddresses& addresses)
{
    // Created at full length so that slots 5 and 20 exist; the others stay empty.
    TStringArray texts(TConfiguration::kAutomaticTextCount);
    texts[5] = u"%TASKINFO%"_s;
    texts[20] = u"See race results on "_s + addresses.TaskDatabase + u", race ID = %CTDB_SHORTNAME%"_s;
    return texts;
}

void TPendrelConfigFile::CreateDefaultValues()
{
    fDefaultConfig = TConfiguration{};
    // Uses the addresses of the record reset one line earlier, so the order of the two matters;
    // the same holds for the server list made below.
    fDefaultConfig.AutomaticText = DefaultAutomaticTexts(fDefaultConfig.ServiceAddresses);
    TAlternateServerListRecord builtInList;
    builtInList.Server = fDefaultConfig.ServiceAddresses.ServerlistBase;
    builtInList.HandlingFile = u"processinput.php"_s;
    builtInList.FileType = static_cast<std::int32_t>(ServerlistFileType::PhpFile);
    builtInList.UseUsers = builtInList.UseEvents = builtInList.UseTalk = builtInList.UseCTDB = true;
    fDefaultConfig.AlternateServerlist.Serverlists = {builtInList};
    fDefaultServerConfig = TDedicatedServerConfig{};
}

bool TPendrelConfigFile::Load(bool ansiVersion)
{
    auto loaded = LoadConfig(ansiVersion);
    if (!loaded) {
        return false;
    }
    // Reached only after a complete load, so a failed one leaves Configuration as it was.
    Configuration = std::move(*loaded);
    return true;
}

std::optional<TConfiguration> TPendrelConfigFile::LoadConfig(bool ansiVersion) const
{
    TIniDocument ini;
    // A missing file is no error: the document stays empty and the parts fall back on their
    // defaults. Only a file that exists but cannot be loaded gives nothing.
    if (!ini.loadFromFile(fConfigFile, ansiVersion ? Encoding::SystemCodePage : Encoding::Automatic) &&
        QFileInfo::exists(fConfigFile)) {
        return std::nullopt;
    }
    // Fields whose key the file lacks keep the value copied here.
    TConfiguration config = fDefaultConfig;
    const Defaults defaults{fDefaultConfig, fDefaultServerConfig};
    for (const TSettingsPart& part : settingsParts()) {
        part.Read(ini, config, defaults);
    }
    // Comes after the loop because it needs both the automatic texts and the service addresses as
    // read from the file.
    updateTaskDatabaseAddress(config);
    return config;
}

namespace {

bool writeSettingsInto(TIniDocument& ini, const TConfiguration& configuration, const QString& file, QString& error)
{
    // Each part replaces its own keys in the document; what the document held before is the
    // caller's choice: the whole earlier file for SaveConfig, nothing for SaveConfigAsNewFile.
    for (const TSettingsPart& part : settingsParts()) {
        part.Write(ini, configuration);
    }
    if (!ini.saveToFile(file, Encoding::Utf8WithBom, TIniDocument::LineEnding::CrLf)) {
        error = ini.errorString();
        return false;
    }
    error.clear();
    return true;
}

} // namespace

bool TPendrelConfigFile::SaveConfig(const TConfiguration& configuration)
{
    TIniDocument ini;
    // A file not yet converted to UTF-8 keeps its letters in the sections the settings do not own.
    if (!ini.loadFromFile(fConfigFile, Encoding::Automatic) && QFileInfo::exists(fConfigFile)) {
        // Never write over a file that could not be read: what it holds beyond the settings would be lost.
        fError = ini.errorString();
        return false;
    }
    return writeSettingsInto(ini, configuration, fConfigFile, fError);
}

bool TPendrelConfigFile::SaveConfigAsNewFile(const TConfiguration& configuration)
{
    // Does not look at the file already there, so its sections and keys disappear with it.
    // TOldConfigConversion relies on this to leave the old key names behind, after writing its
    // copy.
    TIniDocument ini;
    return writeSettingsInto(ini, configuration, fConfigFile, fError);
}

void TPendrelConfigFile::CheckFileType()
{
    if (!QFileInfo::exists(fConfigFile) || DetectFileEncoding(fConfigFile) == FileEncoding::Utf8) {
        return;
    }
    // There may be no trace log installed at this point, hence the test for null.
    if (TTraceLog* trace = TTraceLog::Installed()) {
        trace->TraceText(u"Recreate config file because of UTF8."_s);
    }
    // The whole file changes its encoding, so that window positions and the like are kept. A file
    // that is valid UTF-8 already (saved by an editor without the mark) keeps its letters.
    TIniDocument ini;
    // A file that cannot be loaded is left as it is, and no error is noted here; fError is set
    // only when the rewriting fails.
    if (ini.loadFromFile(fConfigFile, Encoding::Automatic) &&
        !ini.saveToFile(fConfigFile, Encoding::Utf8WithBom, TIniDocument::LineEnding::CrLf)) {
        fError = ini.errorString();
    }
}

int TPendrelConfigFile::CheckAppDirUse() const
{
    // The result has three values: 0 without a file, 1 when the file turns UseAppDir on, 2 when it
    // does not or lacks the key. The key is read straight from the file, so the answer does not
    // depend on Configuration being loaded.
    if (!QFileInfo::exists(fConfigFile)) {
        return 0;
    }
    TIniDocument ini;
    ini.loadFromFile(fConfigFile, Encoding::Automatic);
    return ini.readBool(u"Options"_s, u"UseAppDir"_s, false) ? 1 : 2;
}

void TPendrelConfigFile::ClearConfig(TConfiguration& configuration)
{
    for (const TSettingsPart& part : settingsParts()) {
        part.Zero(configuration);
    }
    // These two must follow the loop, because the mail and closing tables set them to zero with
    // the rest.
    configuration.Logfile.EmailConfig.Port = 25;
    configuration.CloseServerAfterAllLanding.CloseServer = true;
}

void TPendrelConfigFile::AssignHostIniFile(const THostIniFile& host, TDedicatedServerConfig& target)
{
    // Copies only what host.ini holds. Path, DisplayName, the start options and the remaining
    // settings of target stay as they are, so callers who want the display name to follow must set
    // it afterwards, as NewServerConfig does.
    target.ServerName = host.ServerName;
    target.Port = host.Port;
    target.Password = host.Password;
    target.AdminPassword = host.AdminPassword;
    target.CompetitionName = host.CompetitionName;
    target.CompetitionPassword = host.CompetitionPassword;
    target.MaxPlayers = host.MaxPlayers;
    target.MinPlayers = host.MinPlayers;
    target.MaxPing = host.MaxPing;
    target.JoinTimeLimit = host.JoinTimeLimit;
    target.AdvertiseOnWeb = host.AdvertiseOnWeb;
    target.AdvertiseManualIP = host.AdvertiseManualIP;
    target.AllowClientsToSaveFlightPlan = host.AllowClientsToSaveFlightPlan;
}

namespace {

TDedicatedServerConfig clearedServer()
{
    // A newly made record may hold defaults that are not zero, so both tables zero it; the
    // competition servers and the status are in neither table and are reset by hand.
    TDedicatedServerConfig server;
    ZeroIniFields<S>(kServerHeadFields, server);
    ZeroIniFields<S>(kServerTailFields, server);
    server.CompetitionServers.clear();
    server.Status = 0;
    return server;
}

template <typename Record> void deleteEntry(std::vector<Record>& list, int index, bool reOrder, const Record& cleared)
{
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return;
    }
    // With reOrder the gap closes and later entries move down, so index 3 becomes 2 after deleting
    // 1. Without it the slot stays, holding the cleared record, and all other indexes remain
    // valid.
    if (reOrder) {
        list.erase(list.begin() + index);
    } else {
        list[static_cast<std::size_t>(index)] = cleared;
    }
}

} // namespace

void TPendrelConfigFile::DeleteOneServer(std::vector<TDedicatedServerConfig>& servers, int serverIndex, bool reOrder)
{
    // Passes the zeroed record rather than a newly made one, so a slot kept in the list carries
    // none of the built-in server defaults.
    deleteEntry(servers, serverIndex, reOrder, clearedServer());
}

void TPendrelConfigFile::DeleteOneServerlist(std::vector<TAlternateServerListRecord>& serverlists,
                                             int serverlistIndex, bool reOrder)
{
    deleteEntry(serverlists, serverlistIndex, reOrder, TAlternateServerListRecord{});
}

void TPendrelConfigFile::ClearAlternativeServerlist(TAlternateServerlistConfig& serverlists)
{
    // An empty list is saved as a Count of 0, which serverlistsPart reads back as empty instead of
    // restoring the built-in list.
    serverlists.Serverlists.clear();
    serverlists.UseIt = false;
}

QString TPendrelConfigFile::GetAlternativeServerlistType(int typeNumber)
{
    // Gives the text for a stored Type number; a number that is neither 0 nor 1, a negative one
    // included, gives unknown.
    switch (typeNumber) {
    case 0:
        return u"PHP file"_s;
    case 1:
        return u"Local file"_s;
    default:
        return u"unknown"_s;
    }
}
