// The flight plan page's logic on real files: the switches and what they depend on, the checks of
// the fields, and the settings file it writes.

#include "orchestration/FPLSettingsEditor.h"
#include "settings/PendrelConfigFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using S = TFPLSetting;
// UTF-8 byte order mark. A settings file the editor writes from edits starts with it and uses CRLF
// line ends, so expected file contents are built as this mark plus the text.
const QByteArray kBom = "\xEF\xBB\xBF";

// Each test gets its own folder holding a copy of the flight plan and no settings file. A test
// that needs one writes it, or changes fMain, before it calls Open().
class FPLSettingsEditorTest : public ::testing::Test
{
protected:
    // fMain is built on the path of fFolder. Members are initialised in the order they are
    // declared, so fFolder has to stay declared before fMain.
    FPLSettingsEditorTest() : fMain(fFolder.path(), false)
    {
        // Working on a copy leaves the original for a byte comparison after saving, which shows
        // that the flight plan was not rewritten.
        QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), FlightPlan());
        // The folder holds only the flight plan at this point, so fMain ends up with the built-in
        // defaults, such as 600 for MaxPing.
        fMain.Load();
    }

    QString FlightPlan() const { return fFolder.filePath(u"race.fpl"_s); }
    // The editor is given only the path of the flight plan and is expected to find its settings
    // beside it, under the same base name with the extension .pnd.
    QString SettingsFile() const { return fFolder.filePath(u"race.pnd"_s); }
    std::unique_ptr<TFPLSettingsEditor> Open() const
    {
        return std::make_unique<TFPLSettingsEditor>(FlightPlan(), fMain);
    }

    QTemporaryDir fFolder;
    TPendrelConfigFile fMain;
};

// With nothing overridden, a value comes from one of two places: the program's configuration
// (name, ping, join limit) or the flight plan itself (race start, time window, description).
TEST_F(FPLSettingsEditorTest, WithoutSettingsFileEverySwitchShowsTheServerAndTheDefaults)
{
    auto editor = Open();
    EXPECT_FALSE(editor->SettingsFileFound());
    EXPECT_FALSE(editor->Changed());
    EXPECT_EQ(editor->Switch(S::ServerName), TSwitchState::Server);
    EXPECT_EQ(editor->SwitchHint(S::ServerName), u"The flightplan will use the SERVER option."_s);
    EXPECT_EQ(editor->Text(S::ServerName), u"Default Server Name"_s) << "the host default";
    EXPECT_EQ(editor->Text(S::MaxPing), u"600"_s);
    EXPECT_EQ(editor->Text(S::JoinTimeLimit), u"10"_s);
    // This 5 is read from the flight plan. It differs from the 10 that Leave inserts for an
    // invalid entry, so the two sources cannot be mistaken for each other.
    EXPECT_EQ(editor->Text(S::RaceStart), u"5"_s) << "the flight plan's own delay";
    EXPECT_EQ(editor->Text(S::TimeWindow), u"15"_s);
    EXPECT_EQ(editor->Text(S::FlightDescription), u"Three legs over the hills"_s);
    EXPECT_EQ(editor->Switch(S::SaveAsCSV), TSwitchState::Unusable) << "needs the log switched to this";
    EXPECT_EQ(editor->SwitchHint(S::SaveAsCSV), u"You can't use this option! Another needed option is disabled."_s);
    EXPECT_EQ(editor->Switch(S::LogMailRecipient), TSwitchState::Unusable);
    EXPECT_EQ(editor->Note(S::RaceStart), QString());
}

// A switch is Unusable until the switches it needs stand at This; then it becomes Server and can
// be flipped. Taking a needed switch back makes its dependents Unusable again.
TEST_F(FPLSettingsEditorTest, SwitchesFollowWhatTheyNeedAndTakeTheirDependentsAlong)
{
    auto editor = Open();
    editor->Flip(S::SaveAsCSV);
    EXPECT_EQ(editor->Switch(S::SaveAsCSV), TSwitchState::Unusable) << "an unusable switch does nothing";
    EXPECT_FALSE(editor->Changed());

    // Flipping the log to This only unlocks SaveAsCSV, which goes from Unusable to Server and not
    // straight to This. The mail recipient stays locked because it needs LogfileSendOption as
    // well.
    editor->Flip(S::UseLogfile);
    EXPECT_EQ(editor->Switch(S::UseLogfile), TSwitchState::This);
    EXPECT_EQ(editor->SwitchHint(S::UseLogfile), u"The flightplan will use THIS option."_s);
    EXPECT_EQ(editor->Switch(S::SaveAsCSV), TSwitchState::Server);
    EXPECT_EQ(editor->Switch(S::LogMailRecipient), TSwitchState::Unusable) << "needs the send option too";
    editor->Flip(S::SaveAsCSV);
    // The send option has to be flipped before the recipient: a flip on a switch that is still
    // Unusable is ignored.
    editor->Flip(S::LogfileSendOption);
    editor->Flip(S::LogMailRecipient);
    EXPECT_EQ(editor->Switch(S::LogMailRecipient), TSwitchState::This);

    // Rows with one switch: the check box and its text, the choice and its number.
    editor->Flip(S::CheckServerlistFor);
    EXPECT_EQ(editor->Switch(S::CheckServerlist), TSwitchState::This);
    editor->Flip(S::UsePeriodicalText);
    EXPECT_EQ(editor->Switch(S::PeriodicalTextEvery), TSwitchState::This);
    EXPECT_EQ(editor->Switch(S::PeriodicalText), TSwitchState::This);

    // The log goes back to Server, and everything that hangs on it, directly or through the send
    // option, becomes Unusable, even what had been set to This.
    editor->Flip(S::UseLogfile);
    for (const S setting : {S::SaveAsCSV, S::CheckServerlist, S::CheckServerlistFor, S::LogfileSendOption,
                            S::LogMailRecipient}) {
        EXPECT_EQ(editor->Switch(setting), TSwitchState::Unusable) << TFPLSettingsEditor::Name(setting).toStdString();
    }
    // Switching the log on again does not bring the earlier choices back. SaveAsCSV was at This
    // and returns as Server; the recipient stays Unusable because the send option was reset too.
    editor->Flip(S::UseLogfile);
    EXPECT_EQ(editor->Switch(S::SaveAsCSV), TSwitchState::Server) << "switched off with the log";
    EXPECT_EQ(editor->Switch(S::LogMailRecipient), TSwitchState::Unusable);
    EXPECT_TRUE(editor->Changed());
}

// While a switch stands at Server, the setters leave the shown value alone and do not mark the
// editor as changed. The same SetText call works once the switch is flipped.
TEST_F(FPLSettingsEditorTest, ValuesChangeOnlyWhileTheSwitchSaysThis)
{
    auto editor = Open();
    editor->SetText(S::ServerName, u"Ignored"_s);
    editor->SetChecked(S::AdvertiseOnWeb, false);
    EXPECT_EQ(editor->Text(S::ServerName), u"Default Server Name"_s);
    EXPECT_TRUE(editor->Checked(S::AdvertiseOnWeb));
    EXPECT_FALSE(editor->Changed());
    editor->Flip(S::ServerName);
    editor->SetText(S::ServerName, u"Evening Cup"_s);
    EXPECT_EQ(editor->Text(S::ServerName), u"Evening Cup"_s);
}

// Each row types a text, leaves the field and compares what is shown afterwards. A number out of
// range is moved to the nearer limit, and text that is no number is replaced by the field's
// default.
TEST_F(FPLSettingsEditorTest, LeavingAFieldChecksItAsTheSettingsDialogDoes)
{
    const QString invalid = u"You have to enter a valid number in this field! The value will be reseted to default."_s;
    // Builds the expected message with the same limits that the row's corrected value is taken
    // from: for MaxPing, 5 is below 10, so the field shows 10 and the message names 10 and 1000.
    const auto tooSmall = [](int low, int high) {
        return u"You entered a number which is too small for this field! Please use numbers between %1 and %2! The "
               u"value will be reseted to lowest valid number."_s.arg(low)
            .arg(high);
    };
    const auto tooBig = [](int low, int high) {
        return u"You entered a number which is too big for this field! Please use numbers between %1 and %2! The "
               u"value will be reseted to biggest valid number."_s.arg(low)
            .arg(high);
    };
    const QString needsValue = u"This textfield is empty but needs a value! The default value will be inserted."_s;
    struct Case
    {
        // Setting, text typed, text shown after Leave, and the expected message. An empty message
        // means that the entry was accepted and no title is set either.
        S setting;
        QString typed;
        QString shown;
        QString message;
    };
    // For MaxPing, 5 becomes 10, 1001 becomes 1000, "fast" becomes 600 and 250 stays. Fields have
    // their own exceptions: TimeWindow accepts 0, JoinTimeLimit accepts "inf" besides 1 to 999,
    // and RunOtherServerWithUser has its own message for text that is no number. An empty number
    // field counts as invalid, while an empty or blank text field gets its default with a
    // different message.
    const Case cases[] = {
        {S::MaxPing, u"5"_s, u"10"_s, tooSmall(10, 1000)},
        {S::MaxPing, u"1001"_s, u"1000"_s, tooBig(10, 1000)},
        {S::MaxPing, u"fast"_s, u"600"_s, invalid},
        {S::MaxPing, u"250"_s, u"250"_s, QString()},
        {S::MaxPlayers, u"33"_s, u"32"_s, tooBig(1, 32)},
        {S::MinPlayers, u"5"_s, u"4"_s, tooBig(1, 4)},
        {S::MinPlayers, u"0"_s, u"1"_s, tooSmall(1, 4)},
        {S::RaceStart, u"0"_s, u"1"_s, tooSmall(1, 999)},
        {S::RaceStart, u"x"_s, u"10"_s, invalid},
        {S::TimeWindow, u"0"_s, u"0"_s, QString()},
        {S::TimeWindow, u"121"_s, u"120"_s, tooBig(0, 120)},
        {S::TimeWindow, u""_s, u"10"_s, invalid},
        {S::JoinTimeLimit, u"inf"_s, u"inf"_s, QString()},
        {S::JoinTimeLimit, u"0"_s, u"1"_s, tooSmall(1, 999)},
        {S::JoinTimeLimit, u"1000"_s, u"999"_s, tooBig(1, 999)},
        {S::JoinTimeLimit, u"soon"_s, u"10"_s, invalid},
        {S::PeriodicalTextEvery, u"181"_s, u"180"_s, tooBig(1, 180)},
        {S::ServerName, u" "_s, u"Default Server Name"_s, needsValue},
        {S::LogFileName, QString(), TConfiguration().Logfile.Filename, needsValue},
        {S::RunOtherServerWithUser, u"many"_s, u"15"_s, u"Only numeric values are allowed!"_s},
        {S::RunOtherServerWithUser, u"20"_s, u"20"_s, QString()},
    };
    for (const Case& c : cases) {
        // Setting and typed text together identify the failing row, as several rows share one
        // setting.
        const std::string name = TFPLSettingsEditor::Name(c.setting).toStdString() + " " + c.typed.toStdString();
        // A new editor for each row keeps switches and values of one row from reaching the next;
        // nothing is saved in between.
        auto editor = Open();
        // The log file name belongs to the log, so the log is switched to This first. Otherwise
        // the flip below would find an unusable switch and the typed text would be ignored.
        if (c.setting == S::LogFileName) {
            editor->Flip(S::UseLogfile);
        }
        editor->Flip(c.setting);
        editor->SetText(c.setting, c.typed);
        // Leave reports through its result and also corrects the stored value, so Text is read
        // only after it.
        const TFieldLeave leave = editor->Leave(c.setting);
        EXPECT_EQ(editor->Text(c.setting), c.shown) << name;
        EXPECT_EQ(leave.Message, c.message) << name;
        EXPECT_EQ(leave.Title, c.message.isEmpty() ? QString() : u"Error"_s) << name;
        // These fields all have a default or a limit to fall back on, so the user is never asked
        // to give the option up.
        EXPECT_FALSE(leave.AskToDisable) << name;
    }
}

// The recipient and the FTP server have no default to insert when empty. Leave therefore returns a
// question, and the caller carries out a yes with DisableEmptyOption.
TEST_F(FPLSettingsEditorTest, AnEmptyRecipientOrFtpServerAsksToSwitchTheOptionOff)
{
    auto editor = Open();
    editor->Flip(S::UseLogfile);
    editor->Flip(S::LogfileSendOption);
    // 3 means mail and FTP together: taking mail away below leaves 2, and taking FTP away as well
    // leaves 0. The number can only be set after the flip of the send option.
    editor->SetNumber(S::LogfileSendOption, 3);
    editor->Flip(S::LogMailRecipient);
    editor->Flip(S::LogFTPServer);
    // Nothing was typed after the flip, so the field is still empty when it is left.
    const TFieldLeave mail = editor->Leave(S::LogMailRecipient);
    EXPECT_TRUE(mail.AskToDisable);
    EXPECT_EQ(mail.Title, u"Question"_s);
    EXPECT_EQ(mail.Message, u"This textfield is empty but needs a value! Do you want to disable this option?"_s);
    // CheckBeforeSave returns one message for each problem, mail before FTP. An empty list means
    // there is nothing to complain about.
    EXPECT_EQ(editor->CheckBeforeSave(),
              QStringList({u"The email recipient textfield can't be empty if you enable the logfile email!"_s,
                           u"The ftp server textfield can't be empty if you enable logfile ftp!"_s}));
    // Does two things at once: it puts the recipient's switch back to Server and takes the mail
    // part out of the send option, 3 to 2. Without the second step mail would stay enabled with no
    // recipient.
    editor->DisableEmptyOption(S::LogMailRecipient);
    EXPECT_EQ(editor->Switch(S::LogMailRecipient), TSwitchState::Server);
    EXPECT_EQ(editor->Number(S::LogfileSendOption), 2) << "mail is no longer sent";
    editor->DisableEmptyOption(S::LogFTPServer);
    EXPECT_EQ(editor->Number(S::LogfileSendOption), 0);
    EXPECT_TRUE(editor->CheckBeforeSave().isEmpty());
}

// The recipient's own switch stays at Server here, so the program's recipient counts. As it is not
// empty, sending mail (1) passes the check although the flight plan names nobody.
TEST_F(FPLSettingsEditorTest, TheSendOptionMayRelyOnTheProgramsRecipient)
{
    fMain.Configuration.Logfile.EmailConfig.Recipient = u"scores@club.org"_s;
    auto editor = Open();
    editor->Flip(S::UseLogfile);
    editor->Flip(S::LogfileSendOption);
    editor->SetNumber(S::LogfileSendOption, 1);
    EXPECT_TRUE(editor->CheckBeforeSave().isEmpty());
}

// The three values come from the flight plan itself, and the note appears only while the switch
// stands at This. At Server the note is empty, as the first test checks for the race start.
TEST_F(FPLSettingsEditorTest, NotesWarnWhileTheTaskDatabaseValuesAreOverridden)
{
    auto editor = Open();
    editor->Flip(S::RaceStart);
    editor->Flip(S::TimeWindow);
    editor->Flip(S::FlightDescription);
    EXPECT_EQ(editor->Note(S::RaceStart), u"(Changing the racestart will make the flightplan CTDB incompatible!)"_s);
    EXPECT_EQ(editor->Note(S::TimeWindow),
              u"(Changing the time window will make the flightplan CTDB incompatible!)"_s);
    EXPECT_EQ(editor->Note(S::FlightDescription),
              u"(Changing the flight description will make the flightplan CTDB incompatible!)"_s);
}

// Event texts follow the rule of the other settings: a text can be edited only after FlipEvent has
// made it the flight plan's own. Events are addressed by their index in EventNames().
TEST_F(FPLSettingsEditorTest, EventTextsAreOwnOrTheServersAndCanAllBeTakenFromTheProgram)
{
    fMain.Configuration.AutomaticText[0] = u"Welcome %USER%"_s;
    auto editor = Open();
    // Stops the test if the list has another length, because the next line reads index 20
    // directly.
    ASSERT_EQ(TFPLSettingsEditor::EventNames().size(), 31);
    EXPECT_EQ(TFPLSettingsEditor::EventNames()[20], u"Task is a CTDB Task"_s);
    EXPECT_EQ(editor->EventCaption(0), u"The Event \"User connects\" will use the SERVER text"_s);
    editor->SetEventText(0, u"ignored"_s);
    EXPECT_FALSE(editor->Changed());
    editor->FlipEvent(1);
    editor->SetEventText(1, u"Join time is over, start soon"_s);
    EXPECT_EQ(editor->EventCaption(1), u"The Event \"Join time is over\" will use THIS text"_s);
    // Makes the events the flight plan's own and fills them with the program's texts. It also
    // overwrites event 1, which had been typed just before. Placeholders such as %USER% are copied
    // as they stand.
    editor->LoadAllAutomatedTexts();
    EXPECT_TRUE(editor->EventOwnText(0));
    EXPECT_EQ(editor->EventText(0), u"Welcome %USER%"_s);
    EXPECT_EQ(editor->EventText(1), fMain.Configuration.AutomaticText[1]);
}

// Three settings are flipped and the file holds just those three keys; whatever stays at Server is
// left out.
TEST_F(FPLSettingsEditorTest, SavingWritesOnlyTheOverriddenKeys)
{
    auto editor = Open();
    editor->Flip(S::MaxPlayers);
    editor->SetText(S::MaxPlayers, u"12"_s);
    editor->Leave(S::MaxPlayers);
    editor->Flip(S::RaceStart);
    editor->SetText(S::RaceStart, u"30"_s);
    editor->Leave(S::RaceStart);
    editor->Flip(S::JoinTimeLimit);
    // Capital letters are kept: the file gets INF as typed, not a number.
    editor->SetText(S::JoinTimeLimit, u"INF"_s);
    editor->Leave(S::JoinTimeLimit);
    QString error;
    ASSERT_TRUE(editor->Save(error)) << error.toStdString();
    EXPECT_FALSE(editor->Changed());
    // The race start is typed as 30 and stored as 0.5, which is 30 / 60. JoinTimeLimit stands
    // before RaceStart although it was edited later, so the order in the file does not follow the
    // order of the edits.
    EXPECT_EQ(readBytes(SettingsFile()), kBom + "[DedicatedServer]\r\nMaxPlayers=12\r\n\r\n[FlightSettings]\r\n"
                                                "JoinTimeLimit=INF\r\nRaceStart=0.5\r\n");
    EXPECT_EQ(readBytes(FlightPlan()), readBytes(testDataPath(u"flightplans/race_task.fpl"_s)))
        << "the flight plan itself is not touched";
}

TEST_F(FPLSettingsEditorTest, ExportAddsTheExtensionOnlyWhenMissing)
{
    auto editor = Open();
    // A flip alone is enough to write the key: the value shown at that moment, 1, becomes the
    // flight plan's own.
    editor->Flip(S::MinPlayers);
    const std::pair<QString, QString> cases[] = {
        {u"club"_s, u"club.pnd"_s},
        {u"club.PND"_s, u"club.PND"_s},
        {u"club.fplsettings"_s, u"club.fplsettings"_s},
        {u"club.txt"_s, u"club.txt.pnd"_s},
    };
    for (const auto& [typed, written] : cases) {
        QString error;
        // Export returns the path it really wrote. The extension is compared without regard to
        // case, .fplsettings counts as well, and a foreign extension is kept with .pnd added
        // behind it. If the file system ignores case, the second export replaces the first file
        // with the same content.
        EXPECT_EQ(editor->Export(fFolder.filePath(typed), error), fFolder.filePath(written));
        EXPECT_EQ(readBytes(fFolder.filePath(written)), kBom + "[DedicatedServer]\r\nMinPlayers=1\r\n");
    }
    EXPECT_FALSE(QFile::exists(SettingsFile())) << "exporting leaves the flight plan's own file alone";
}

TEST_F(FPLSettingsEditorTest, ImportMarksChangedAndDeleteShowsTheServerAgain)
{
    const QString other = fFolder.filePath(u"other.pnd"_s);
    writeBytes(other, kBom + "[DedicatedServer]\r\nMaxPlayers=7\r\n");
    auto editor = Open();
    QString error;
    // A failed import returns false and explains itself in error. The return value is what tells
    // success, so the later calls can share the same string.
    EXPECT_FALSE(editor->Import(fFolder.filePath(u"missing.pnd"_s), error));
    EXPECT_EQ(error, u"The file \""_s + fFolder.filePath(u"missing.pnd"_s) + u"\" can't be read!"_s);
    ASSERT_TRUE(editor->Import(other, error));
    // Import only fills the editor. The flight plan's own settings file is written by the Save
    // below, which is why the editor counts as changed here.
    EXPECT_TRUE(editor->Changed());
    EXPECT_EQ(editor->Text(S::MaxPlayers), u"7"_s);
    ASSERT_TRUE(editor->Save(error));
    EXPECT_EQ(readBytes(SettingsFile()), kBom + "[DedicatedServer]\r\nMaxPlayers=7\r\n");
    // Deleting also resets the editor: the imported 7 disappears and the program's 32 is shown
    // again.
    ASSERT_TRUE(editor->DeleteSettingsFile(error));
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_EQ(editor->Switch(S::MaxPlayers), TSwitchState::Server);
    EXPECT_EQ(editor->Text(S::MaxPlayers), u"32"_s);
}

TEST_F(FPLSettingsEditorTest, SaveAsWritesTheFlightPlanAndItsSettingsUnderTheNewName)
{
    // Written without a byte order mark and with plain LF, unlike the editor's own output, so a
    // byte-for-byte copy can be told from a rewritten file.
    writeBytes(SettingsFile(), "[DedicatedServer]\nMaxPlayers=9\n");
    auto editor = Open();
    QString error;
    const QString target = TFPLSettingsEditor::WithExtension(fFolder.filePath(u"copy"_s), u".fpl"_s);
    EXPECT_EQ(target, fFolder.filePath(u"copy.fpl"_s));
    // The settings path is not passed in; it follows from the target, copy.fpl giving copy.pnd.
    ASSERT_TRUE(editor->SaveAs(FlightPlan(), target, error)) << error.toStdString();
    EXPECT_EQ(readBytes(target), readBytes(FlightPlan()));
    EXPECT_EQ(readBytes(fFolder.filePath(u"copy.pnd"_s)), "[DedicatedServer]\nMaxPlayers=9\n")
        << "unedited settings are copied as they are";
    EXPECT_EQ(editor->FlightPlan(), target) << "the editor goes on with the new files";

    // No flip is needed: the loaded file contains MaxPlayers, so its switch already stands at
    // This. A flip here would turn it back to Server and the new text would be ignored.
    editor->SetText(S::MaxPlayers, u"10"_s);
    editor->Leave(S::MaxPlayers);
    // The source is now copy.fpl, the plan the editor moved on to. After the edit the settings are
    // written anew, with mark and CRLF, and only under the third name; copy.pnd keeps its 9.
    ASSERT_TRUE(editor->SaveAs(target, fFolder.filePath(u"third.fpl"_s), error));
    EXPECT_EQ(readBytes(fFolder.filePath(u"third.pnd"_s)), kBom + "[DedicatedServer]\r\nMaxPlayers=10\r\n");
    EXPECT_EQ(readBytes(fFolder.filePath(u"copy.pnd"_s)), "[DedicatedServer]\nMaxPlayers=9\n");
}

TEST_F(FPLSettingsEditorTest, AFailedSaveKeepsTheEdits)
{
    auto editor = Open();
    editor->Flip(S::MaxPlayers);
    // A folder of that name makes the write fail without relying on file permissions, which an
    // administrator account may bypass. It is created after Open(), so the editor has not met it
    // while loading.
    ASSERT_TRUE(QDir().mkdir(SettingsFile())) << "a folder where the file should go cannot be replaced";
    QString error;
    EXPECT_FALSE(editor->Save(error));
    EXPECT_EQ(error, u"The file \""_s + SettingsFile() +
                         u"\" can't be written! Nothing is lost: the editor keeps your changes."_s);
    // The editor stays changed after a failure, whereas a successful Save clears the mark. The
    // user can remove the cause and save again.
    EXPECT_TRUE(editor->Changed());
    EXPECT_EQ(editor->Switch(S::MaxPlayers), TSwitchState::This);
}

} // namespace
