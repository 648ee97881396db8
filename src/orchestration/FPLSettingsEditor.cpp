/*
 * Holds the settings one flight plan may override and decides what can be changed. A switch
 * chooses between the plan's own value and the server's; some settings share a switch as a row,
 * and some need a parent in use before they can be. Values live in the items of fFile, reached
 * through item(), while text typed for numbers waits in fTyped until Leave checks and stores it.
 * Save writes the items, so Leave has to come before it. fChanged records edits and is cleared by
 * a save, a save-as or the deletion of the settings file.
 */
#include "FPLSettingsEditor.h"

#include "orchestration/SettingsValidation.h"
#include "supervision/AutomaticTextEventNames.h"
#include "settings/HostIniFile.h"
#include "settings/PendrelConfigFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

using S = TFPLSetting;

// Settings that share the switch of the first one of their row.
std::optional<TFPLSetting> LeaderOf(TFPLSetting setting)
{
    // A follower has no switch of its own: flipping PeriodicalText flips UsePeriodicalText, and
    // the whole row goes with it. A setting without a leader leads itself, see Leader().
    switch (setting) {
    case S::CheckServerlistFor:
        return S::CheckServerlist;
    case S::RunOtherServerWithUser:
        return S::UseOtherServers;
    case S::PeriodicalTextEvery:
    case S::PeriodicalText:
        return S::UsePeriodicalText;
    default:
        return std::nullopt;
    }
}

// The setting that must be overridden before this one can be: the log options need the log, the
// mail and FTP account need the send option, the periodical text's stop needs the periodical text.
std::optional<TFPLSetting> ParentOf(TFPLSetting setting)
{
    // This gives one step up; Needs and Switch repeat it until nothing is left. LogMailRecipient
    // leads to LogfileSendOption and from there to UseLogfile. Followers such as
    // CheckServerlistFor are not listed, so Leader() has to be applied first. The steps must not
    // form a circle, or those loops would not end.
    switch (setting) {
    case S::SaveEventsOnly:
    case S::SaveAsCSV:
    case S::DontSaveEmptyLogs:
    case S::CheckServerlist:
    case S::LogFileName:
    case S::DSResultFileName:
    case S::LogfileSendOption:
        return S::UseLogfile;
    case S::LogMailRecipient:
    case S::LogMailAttachment:
    case S::LogMailSubject:
    case S::LogFTPServer:
    case S::LogFTPDirectory:
    case S::LogFTPUsername:
    case S::LogFTPPassword:
    case S::LogFTPPassive:
        return S::LogfileSendOption;
    case S::PeriodicalTextStopWhenRace:
        return S::UsePeriodicalText;
    default:
        return std::nullopt;
    }
}

TFPLSetting Leader(TFPLSetting setting) { return LeaderOf(setting).value_or(setting); }

bool Needs(TFPLSetting setting, TFPLSetting ancestor)
{
    for (auto parent = ParentOf(Leader(setting)); parent; parent = ParentOf(*parent)) {
        if (*parent == ancestor) {
            return true;
        }
    }
    return false;
}

// Bits of the LogfileSendOption value: 3 stands for both ways of sending, 0 for neither.
constexpr int kSendMail = 1;
constexpr int kSendFtp = 2;

} // namespace

// makeFile reads fMainSettings, so that member must be initialised before fFile; C++ goes by the
// order of declaration in the class, not by this list.
TFPLSettingsEditor::TFPLSettingsEditor(const QString& flightPlan, const TPendrelConfigFile& mainSettings)
    : fFlightPlan(flightPlan), fMainSettings(mainSettings), fFile(makeFile(flightPlan))
{
    fFile->Load();
}

TFPLSettingsEditor::~TFPLSettingsEditor() = default;

std::unique_ptr<TFPLExtraConfigFile> TFPLSettingsEditor::makeFile(const QString& flightPlan) const
{
    // Settings of an older format are not converted here: opening a file writes nothing.
    return std::make_unique<TFPLExtraConfigFile>(flightPlan, DefaultHostIniFile(), fMainSettings.Configuration,
                                                 fMainSettings.DefaultConfig(), fMainSettings.DefaultServerConfig(),
                                                 false);
}

// Counts up from 0 to PeriodicalText, so the enumeration must have no gaps and PeriodicalText must
// remain its last value, or Flip would miss settings.
QList<TFPLSetting> TFPLSettingsEditor::AllSettings()
{
    QList<TFPLSetting> all;
    for (int i = 0; i <= static_cast<int>(S::PeriodicalText); ++i) {
        all << static_cast<TFPLSetting>(i);
    }
    return all;
}

// Looks the name up by the setting's numeric value, so the list must keep the order of the
// enumeration. An index beyond the list gives an empty string.
QString TFPLSettingsEditor::Name(TFPLSetting setting)
{
    static const QStringList names{
        u"ServerName"_s, u"Password"_s, u"AdminPassword"_s, u"MaxPing"_s, u"MinPlayers"_s, u"MaxPlayers"_s,
        u"AdvertiseOnWeb"_s, u"AllowSaveFlightplan"_s, u"JoinTimeLimit"_s, u"RaceStart"_s, u"TimeWindow"_s,
        u"AutomaticStart"_s, u"ResetStopJoinWithFirstUser"_s, u"UseVoteKick"_s, u"FlightDescription"_s,
        u"UseLogfile"_s, u"SaveEventsOnly"_s, u"SaveAsCSV"_s, u"DontSaveEmptyLogs"_s, u"CheckServerlist"_s,
        u"CheckServerlistFor"_s, u"LogFileName"_s, u"DSResultFileName"_s, u"LogfileSendOption"_s,
        u"LogMailRecipient"_s, u"LogMailAttachment"_s, u"LogMailSubject"_s, u"LogFTPServer"_s,
        u"LogFTPDirectory"_s, u"LogFTPUsername"_s, u"LogFTPPassword"_s, u"LogFTPPassive"_s, u"RunTaskOnlyOnce"_s,
        u"UseOtherServers"_s, u"RunOtherServerWithUser"_s, u"CompetitionName"_s, u"CompetitionPassword"_s,
        u"UsePeriodicalText"_s, u"PeriodicalTextEvery"_s, u"PeriodicalTextStopWhenRace"_s, u"PeriodicalText"_s,
    };
    return names.value(static_cast<int>(setting));
}

// Points at the setting's item within fFile, in a variant whose type tells strings, secrets,
// switches and numbers apart. SaveAs replaces fFile and so ends the life of these pointers: fetch
// them anew instead of keeping them.
TFPLSettingsEditor::ItemPointer TFPLSettingsEditor::item(TFPLSetting setting) const
{
    TFPLExtraConfigFile& f = *fFile;
    switch (setting) {
    case S::ServerName: return &f.ServerName;
    case S::Password: return &f.Password;
    case S::AdminPassword: return &f.AdminPassword;
    case S::MaxPing: return &f.MaxPing;
    case S::MinPlayers: return &f.MinPlayers;
    case S::MaxPlayers: return &f.MaxPlayers;
    case S::AdvertiseOnWeb: return &f.AdvertiseOnWeb;
    case S::AllowSaveFlightplan: return &f.AllowSaveFlightplan;
    case S::JoinTimeLimit: return &f.JoinTimeLimit;
    case S::RaceStart: return &f.RaceStart;
    case S::TimeWindow: return &f.TimeWindow;
    case S::AutomaticStart: return &f.AutomaticStart;
    case S::ResetStopJoinWithFirstUser: return &f.ResetStopJoinWithFirstUser;
    case S::UseVoteKick: return &f.UseVoteKick;
    case S::FlightDescription: return &f.FlightDescription;
    case S::UseLogfile: return &f.UseLogfile;
    case S::SaveEventsOnly: return &f.SaveEventsOnly;
    case S::SaveAsCSV: return &f.SaveAsCSV;
    case S::DontSaveEmptyLogs: return &f.DontSaveEmptyLogs;
    case S::CheckServerlist: return &f.CheckServerlist;
    case S::CheckServerlistFor: return &f.CheckServerlistFor;
    case S::LogFileName: return &f.LogFileName;
    case S::DSResultFileName: return &f.DSResultFileName;
    case S::LogfileSendOption: return &f.LogfileSendOption;
    case S::LogMailRecipient: return &f.LogMailRecipient;
    case S::LogMailAttachment: return &f.LogMailAttachment;
    case S::LogMailSubject: return &f.LogMailSubject;
    case S::LogFTPServer: return &f.LogFTPServer;
    case S::LogFTPDirectory: return &f.LogFTPDirectory;
    case S::LogFTPUsername: return &f.LogFTPUsername;
    case S::LogFTPPassword: return &f.LogFTPPassword;
    case S::LogFTPPassive: return &f.LogFTPPassive;
    case S::RunTaskOnlyOnce: return &f.RunTaskOnlyOnce;
    case S::UseOtherServers: return &f.UseOtherServers;
    case S::RunOtherServerWithUser: return &f.RunOtherServerWithUser;
    case S::CompetitionName: return &f.CompetitionName;
    case S::CompetitionPassword: return &f.CompetitionPassword;
    case S::UsePeriodicalText: return &f.UsePeriodicalText;
    case S::PeriodicalTextEvery: return &f.PeriodicalTextEvery;
    case S::PeriodicalTextStopWhenRace: return &f.PeriodicalTextStopWhenRace;
    case S::PeriodicalText: return &f.PeriodicalText;
    }
    return &f.ServerName;
}

bool TFPLSettingsEditor::inUse(TFPLSetting setting) const
{
    return std::visit([](const auto* pointer) { return pointer->UseIt; }, item(setting));
}

void TFPLSettingsEditor::setInUse(TFPLSetting setting, bool use)
{
    std::visit([use](auto* pointer) { pointer->UseIt = use; }, item(setting));
}

// --- switches ---

TSwitchState TFPLSettingsEditor::Switch(TFPLSetting setting) const
{
    // A row is judged by its leader. One unused ancestor makes the setting unusable, whatever its
    // own flag says: with UseLogfile off, LogFTPServer is unusable even if its flag and that of
    // LogfileSendOption are set.
    const TFPLSetting leader = Leader(setting);
    for (auto parent = ParentOf(leader); parent; parent = ParentOf(*parent)) {
        if (!inUse(*parent)) {
            return TSwitchState::Unusable;
        }
    }
    return inUse(leader) ? TSwitchState::This : TSwitchState::Server;
}

QString TFPLSettingsEditor::SwitchHint(TFPLSetting setting) const
{
    switch (Switch(setting)) {
    case TSwitchState::This:
        return u"The flightplan will use THIS option."_s;
    case TSwitchState::Server:
        return u"The flightplan will use the SERVER option."_s;
    case TSwitchState::Unusable:
        break;
    }
    return u"You can't use this option! Another needed option is disabled."_s;
}

// Turning a switch on sets the flags of its row and leaves the children as they are. Turning it
// off also clears what depends on it: UseLogfile off clears LogfileSendOption, LogMailRecipient
// and CheckServerlistFor among others. Otherwise a child's old flag would take effect again
// together with the parent.
void TFPLSettingsEditor::Flip(TFPLSetting setting)
{
    if (Switch(setting) == TSwitchState::Unusable) {
        return;
    }
    const TFPLSetting leader = Leader(setting);
    const bool use = !inUse(leader);
    for (const TFPLSetting other : AllSettings()) {
        if (Leader(other) == leader || (!use && Needs(other, leader))) {
            setInUse(other, use && Leader(other) == leader);
            // Typed text that was not checked yet is dropped, so the field shows the stored value
            // again.
            fTyped.erase(other);
        }
    }
    fChanged = true;
}

QString TFPLSettingsEditor::Note(TFPLSetting setting) const
{
    if (Switch(setting) != TSwitchState::This) {
        return {};
    }
    switch (setting) {
    case S::RaceStart:
        return u"(Changing the racestart will make the flightplan CTDB incompatible!)"_s;
    case S::TimeWindow:
        return u"(Changing the time window will make the flightplan CTDB incompatible!)"_s;
    case S::FlightDescription:
        return u"(Changing the flight description will make the flightplan CTDB incompatible!)"_s;
    default:
        return {};
    }
}

// --- values ---

namespace {

QString ValueText(const TConfigStringItem* item) { return item->Value; }
QString ValueText(const TConfigSecretItem* item) { return item->Value.Reveal(); }
QString ValueText(const TConfigBoolItem* item) { return item->Value ? u"1"_s : u"0"_s; }
QString ValueText(const TConfigIntItem* item) { return QString::number(item->Value); }
// Whole minutes in memory.
QString ValueText(const TConfigDoubleItem* item) { return QString::number(static_cast<std::int32_t>(item->Value)); }

} // namespace

QString TFPLSettingsEditor::Text(TFPLSetting setting) const
{
    if (const auto typed = fTyped.find(setting); typed != fTyped.end()) {
        return typed->second;
    }
    return std::visit([](const auto* pointer) { return ValueText(pointer); }, item(setting));
}

bool TFPLSettingsEditor::Checked(TFPLSetting setting) const
{
    const ItemPointer pointer = item(setting);
    if (const auto* flag = std::get_if<TConfigBoolItem*>(&pointer)) {
        return (*flag)->Value;
    }
    return false;
}

int TFPLSettingsEditor::Number(TFPLSetting setting) const
{
    const ItemPointer pointer = item(setting);
    if (const auto* number = std::get_if<TConfigIntItem*>(&pointer)) {
        return (*number)->Value;
    }
    return 0;
}

// SetText, SetChecked, SetNumber and Leave ask this before they store a value, so a value that is
// not in use stays as it is.
bool TFPLSettingsEditor::editable(TFPLSetting setting) const { return Switch(setting) == TSwitchState::This; }

void TFPLSettingsEditor::SetText(TFPLSetting setting, const QString& text)
{
    if (!editable(setting)) {
        return;
    }
    const ItemPointer pointer = item(setting);
    // Plain strings and secrets are stored as typed. JoinTimeLimit is a string item too, since it
    // can hold INF, but it needs a check like a number and so falls through to fTyped.
    if (auto* const* textItem = std::get_if<TConfigStringItem*>(&pointer);
        textItem && setting != S::JoinTimeLimit) {
        fChanged = fChanged || (*textItem)->Value != text;
        (*textItem)->Value = text;
    } else if (auto* const* secret = std::get_if<TConfigSecretItem*>(&pointer)) {
        fChanged = fChanged || (*secret)->Value.Reveal() != text;
        (*secret)->Value = TSecret(text);
    } else if (Text(setting) != text) {
        // Half-written input, such as "1" on the way to "120", is kept as text; checking it here
        // would correct the operator in the middle of typing.
        fTyped[setting] = text;
        fChanged = true;
    }
}

void TFPLSettingsEditor::SetChecked(TFPLSetting setting, bool checked)
{
    const ItemPointer pointer = item(setting);
    auto* const* flag = std::get_if<TConfigBoolItem*>(&pointer);
    // flag is null for other item types and must be tested before it is read.
    if (!flag || !editable(setting) || (*flag)->Value == checked) {
        return;
    }
    (*flag)->Value = checked;
    fChanged = true;
}

void TFPLSettingsEditor::storeNumber(TFPLSetting setting, int value)
{
    // Erased first, even when the number turns out the same: "050" typed over a stored 50 then
    // shows as 50.
    fTyped.erase(setting);
    const ItemPointer pointer = item(setting);
    if (auto* const* number = std::get_if<TConfigIntItem*>(&pointer); number && (*number)->Value != value) {
        (*number)->Value = value;
        fChanged = true;
    } else if (auto* const* minutes = std::get_if<TConfigDoubleItem*>(&pointer); minutes && (*minutes)->Value != value) {
        (*minutes)->Value = value;
        fChanged = true;
    }
}

void TFPLSettingsEditor::SetNumber(TFPLSetting setting, int value)
{
    if (editable(setting)) {
        storeNumber(setting, value);
    }
}

// Works for string items and goes through SetText, so it does nothing while the server's value is
// used, and JoinTimeLimit's default waits in fTyped for Leave.
void TFPLSettingsEditor::PutBackDefault(TFPLSetting setting)
{
    const ItemPointer pointer = item(setting);
    if (auto* const* textItem = std::get_if<TConfigStringItem*>(&pointer)) {
        SetText(setting, (*textItem)->DefaultValue);
    }
}

TFieldLeave TFPLSettingsEditor::Leave(TFPLSetting setting)
{
    // With the switch not on THIS there is nothing to store, so leftover typing is thrown away and
    // no message appears.
    if (!editable(setting)) {
        fTyped.erase(setting);
        return {};
    }
    // A copy is needed: storeNumber erases the fTyped entry this text may come from.
    const QString text = Text(setting);
    const auto number = [&](const TNumberRange& range) {
        const TFieldCheck check = CheckNumber(range, text);
        storeNumber(setting, check.Value);
        return check.Corrected() ? TFieldLeave{kFieldErrorTitle, check.Message} : TFieldLeave{};
    };
    const auto required = [&](TConfigStringItem& textItem) {
        const TFieldCheck check = CheckRequiredText(text, textItem.DefaultValue);
        fChanged = fChanged || textItem.Value != check.Text;
        textItem.Value = check.Text;
        return check.Corrected() ? TFieldLeave{kFieldErrorTitle, check.Message} : TFieldLeave{};
    };
    TFPLExtraConfigFile& f = *fFile;
    switch (setting) {
    case S::MaxPing:
        return number(NumberRange(TNumberField::MaxPing));
    case S::MaxPlayers:
        return number(NumberRange(TNumberField::MaxPlayers));
    case S::MinPlayers:
        return number(NumberRange(TNumberField::MinPlayers));
    case S::PeriodicalTextEvery:
        return number(NumberRange(TNumberField::PeriodicalTextEveryMinute));
    case S::RaceStart:
        return number({1, 999, 10});
    case S::TimeWindow:
        return number({0, 120, 10});
    // INF in any letter case is accepted without the spaces around it: " inf " is stored as "inf".
    // Other input goes through CheckNumber, and the text it gives back is stored, not a number.
    case S::JoinTimeLimit: {
        fTyped.erase(setting);
        const bool infinite = text.trimmed().compare(u"INF"_s, Qt::CaseInsensitive) == 0;
        const TFieldCheck check =
            infinite ? TFieldCheck{0, text.trimmed(), QString()}
                     : CheckNumber({1, 999, f.JoinTimeLimit.DefaultValue.toInt()}, text);
        fChanged = fChanged || f.JoinTimeLimit.Value != check.Text;
        f.JoinTimeLimit.Value = check.Text;
        return check.Corrected() ? TFieldLeave{kFieldErrorTitle, check.Message} : TFieldLeave{};
    }
    // For text like "abc", or a number too large for int, toInt reports failure; the typing is
    // dropped and the field returns to the stored value.
    case S::RunOtherServerWithUser: {
        bool isNumber = false;
        const int value = text.trimmed().toInt(&isNumber);
        if (!isNumber) {
            fTyped.erase(setting);
            return {kFieldErrorTitle, u"Only numeric values are allowed!"_s};
        }
        storeNumber(setting, value);
        return {};
    }
    case S::ServerName:
        return required(f.ServerName);
    case S::LogFileName:
        return required(f.LogFileName);
    case S::DSResultFileName:
        return required(f.DSResultFileName);
    // The empty text is left in place and a question is returned instead of an error;
    // DisableEmptyOption is the method that acts on these two settings.
    case S::LogMailRecipient:
    case S::LogFTPServer:
        if (text.trimmed().isEmpty()) {
            return {u"Question"_s, u"This textfield is empty but needs a value! Do you want to disable this option?"_s,
                    true};
        }
        return {};
    default:
        return {};
    }
}

int TFPLSettingsEditor::sendOptionWithout(int option, int part)
{
    // Clears the part's bit and keeps the other: 3 without 1 gives 2, and 1 without 1 gives 0.
    return option & ~part;
}

void TFPLSettingsEditor::DisableEmptyOption(TFPLSetting setting)
{
    const int part = setting == S::LogMailRecipient ? kSendMail : setting == S::LogFTPServer ? kSendFtp : 0;
    if (part == 0) {
        return;
    }
    setInUse(setting, false);
    TConfigIntItem& sendOption = fFile->LogfileSendOption;
    // While the plan does not override the send option, its stored value is not in force and stays
    // untouched.
    if (sendOption.UseIt) {
        sendOption.Value = sendOptionWithout(sendOption.Value, part);
    }
    fChanged = true;
}

// --- automatic texts ---

const QStringList& TFPLSettingsEditor::EventNames()
{
    return AutomaticTextEvent::EditorNames();
}

bool TFPLSettingsEditor::EventOwnText(int event) const
{
    // The bounds are tested before the index is used, as && stops at the first false. SetEventText
    // relies on this as its own bounds check.
    return event >= 0 && event < static_cast<int>(fFile->Events.size()) &&
           fFile->Events[static_cast<std::size_t>(event)].UseIt;
}

QString TFPLSettingsEditor::EventText(int event) const
{
    if (event < 0 || event >= static_cast<int>(fFile->Events.size())) {
        return {};
    }
    return fFile->Events[static_cast<std::size_t>(event)].Value;
}

void TFPLSettingsEditor::SetEventText(int event, const QString& text)
{
    if (!EventOwnText(event)) {
        return;
    }
    QString& value = fFile->Events[static_cast<std::size_t>(event)].Value;
    fChanged = fChanged || value != text;
    value = text;
}

void TFPLSettingsEditor::FlipEvent(int event)
{
    if (event < 0 || event >= static_cast<int>(fFile->Events.size())) {
        return;
    }
    TConfigStringItem& item = fFile->Events[static_cast<std::size_t>(event)];
    // The flag alone changes and the text stays, so flipping twice brings the own text back.
    // Events have no parents, hence no check for an unusable switch.
    item.UseIt = !item.UseIt;
    fChanged = true;
}

QString TFPLSettingsEditor::EventCaption(int event) const
{
    return u"The Event \""_s + EventNames().value(event) + u"\" "_s +
           (EventOwnText(event) ? u"will use THIS text"_s : u"will use the SERVER text"_s);
}

void TFPLSettingsEditor::LoadAllAutomatedTexts()
{
    // Copies text i of the main settings to event i and puts the copy in use, replacing the texts
    // the plan had of its own.
    const TStringArray& texts = fMainSettings.Configuration.AutomaticText;
    for (std::size_t i = 0; i < fFile->Events.size(); ++i) {
        TConfigStringItem& item = fFile->Events[i];
        item.UseIt = true;
        item.Value = texts.value(static_cast<qsizetype>(i));
    }
    fChanged = true;
}

// --- the file ---

QStringList TFPLSettingsEditor::CheckBeforeSave() const
{
    QStringList faults;
    const TFPLExtraConfigFile& f = *fFile;
    // A send option that is the server's or unusable is not this plan's to answer for, so empty
    // fields are no fault then.
    if (!f.LogfileSendOption.UseIt || Switch(S::LogfileSendOption) == TSwitchState::Unusable) {
        return faults;
    }
    const TLogfileConfig& program = fMainSettings.Configuration.Logfile;
    // The address in force is checked: the plan's own when its flag is set, else that of the main
    // settings. Option 3 with both empty gives two faults.
    const QString recipient = f.LogMailRecipient.UseIt ? f.LogMailRecipient.Value : program.EmailConfig.Recipient;
    const QString ftpServer = f.LogFTPServer.UseIt ? f.LogFTPServer.Value : program.FTPConfig.Server;
    if ((f.LogfileSendOption.Value & kSendMail) != 0 && recipient.trimmed().isEmpty()) {
        faults << u"The email recipient textfield can't be empty if you enable the logfile email!"_s;
    }
    if ((f.LogfileSendOption.Value & kSendFtp) != 0 && ftpServer.trimmed().isEmpty()) {
        faults << u"The ftp server textfield can't be empty if you enable logfile ftp!"_s;
    }
    return faults;
}

namespace {

QString CannotWrite(const QString& fileName)
{
    return u"The file \""_s + fileName + u"\" can't be written! Nothing is lost: the editor keeps your changes."_s;
}

} // namespace

bool TFPLSettingsEditor::Save(QString& error)
{
    // fChanged is cleared after the write has succeeded; on failure the edits stay in memory and
    // count as unsaved.
    if (!fFile->Save()) {
        error = CannotWrite(SettingsFileName());
        return false;
    }
    fChanged = false;
    return true;
}

QString TFPLSettingsEditor::Export(const QString& fileName, QString& error)
{
    // "club" becomes "club.pnd", while "club.FPLSettings" is kept. fChanged is left alone, since
    // the plan's own settings file is not what gets written.
    const QString target = WithExtension(fileName, u".pnd"_s, {u".FPLSettings"_s});
    if (!fFile->Save(target)) {
        error = CannotWrite(target);
        return {};
    }
    return target;
}

bool TFPLSettingsEditor::Import(const QString& fileName, QString& error)
{
    QFile file(fileName);
    // Tried before fTyped and the items are touched, so an unreadable file leaves the present
    // settings as they were.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        error = u"The file \""_s + fileName + u"\" can't be read!"_s;
        return false;
    }
    fTyped.clear();
    fFile->Load(fileName);
    fChanged = true;
    return true;
}

bool TFPLSettingsEditor::DeleteSettingsFile(QString& error)
{
    const QString settingsFile = SettingsFileName();
    if (QFileInfo::exists(settingsFile) && !QFile::remove(settingsFile)) {
        error = u"The file \""_s + settingsFile + u"\" can't be deleted!"_s;
        return false;
    }
    fTyped.clear();
    // Loading anew replaces the edited values, so memory and disk agree again and fChanged can be
    // cleared.
    fFile->Load();
    fChanged = false;
    return true;
}

// Writes the new plan, then its settings, and moves the editor over last. A failure returns before
// the move, so the editor stays with the old plan and its unsaved changes. The source may be a
// backup file; the read error names fFlightPlan, the plan the operator has open.
bool TFPLSettingsEditor::SaveAs(const QString& source, const QString& newFlightPlan, QString& error)
{
    TTaskFile plan(source);
    if (!QFileInfo(source).isFile() || !plan.LoadError().isEmpty()) {
        error = u"The flightplan \""_s + fFlightPlan + u"\" can't be read"_s +
                (plan.LoadError().isEmpty() ? u"!"_s : u": "_s + plan.LoadError());
        return false;
    }
    if (!plan.Save(newFlightPlan)) {
        error = CannotWrite(newFlightPlan) + (plan.SaveError().isEmpty() ? QString() : u" "_s + plan.SaveError());
        return false;
    }
    auto newFile = makeFile(newFlightPlan);
    const QString newSettings = newFile->SettingsFileName();
    const QString oldSettings = SettingsFileName();
    bool written = false;
    // Unchanged settings are copied byte for byte. QSaveFile puts the target in place on commit,
    // so a failed copy does not leave a half-written file.
    if (!fChanged && QFileInfo(oldSettings).isFile()) {
        QFile old(oldSettings);
        QSaveFile copy(newSettings);
        written = old.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly) &&
                  copy.write(old.readAll()) >= 0 && copy.commit();
    } else {
        written = fFile->Save(newSettings);
    }
    if (!written) {
        error = CannotWrite(newSettings);
        return false;
    }
    // The new file object reads back what was just written and takes over, so later saves go to
    // the new plan's settings.
    newFile->Load();
    fFile = std::move(newFile);
    fFlightPlan = newFlightPlan;
    fTyped.clear();
    fChanged = false;
    return true;
}

QString TFPLSettingsEditor::WithExtension(const QString& fileName, const QString& extension,
                                          const QStringList& accepted)
{
    // The accepted endings count besides the main one, in any letter case: with ".fpl", "Task.FPL"
    // stays as it is and "task.txt" becomes "task.txt.fpl".
    QStringList endings = accepted;
    endings << extension;
    for (const QString& ending : std::as_const(endings)) {
        if (fileName.endsWith(ending, Qt::CaseInsensitive)) {
            return fileName;
        }
    }
    return fileName + extension;
}
