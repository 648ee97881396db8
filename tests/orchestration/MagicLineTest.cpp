// The lines of the magic file: tokens, time forms, every command word, options and the lines that are
// skipped with a reason.

#include "orchestration/MagicLine.h"

#include "NamedCase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every parse in these tests gets this one fixed moment as its present time, so a line with NOW
// has an exact expected start and the results don't depend on the machine's clock.
const TDateTime kNow = TDateTime::fromDateAndTime(QDate(2026, 12, 15), QTime(10, 0, 0));

TDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return TDateTime::fromDateAndTime(QDate(year, month, day), QTime(hour, minute, second));
}

// One row of the tokenizer table. Name becomes part of the test's name through the generator
// passed last to INSTANTIATE_TEST_SUITE_P, so it must be unique within the table and hold only
// letters, digits and underscores.
struct TokenCase
{
    std::string Name;
    QString Line;
    QStringList Tokens;
};

class TokenizeTest : public ::testing::TestWithParam<TokenCase>
{
};

// The whole list is compared, so a token too many, a wrong order or a quote left in the text fails
// the row.
TEST_P(TokenizeTest, SplitsAtRunsOfBlanksAndControlsAndKeepsQuotedText)
{
    EXPECT_EQ(TMagicLine::Tokenize(GetParam().Line), GetParam().Tokens);
}

// In DoubledQuoteInsideQuotes the outer quotes fall away and each doubled quote stands for one, so
// the three quotes before the blank are one literal quote plus the closing one, which gives say
// "hi" and then x. A control character separates like a blank and makes no token of its own. An
// empty pair of quotes still takes a place, so a "" b has three tokens; without that, later words
// would move into the wrong position.
INSTANTIATE_TEST_SUITE_P(
    MagicLine, TokenizeTest,
    ::testing::Values(
        TokenCase{"Empty", u""_s, {}}, TokenCase{"OnlyBlanks", u" \t  \x01 "_s, {}},
        TokenCase{"RunsOfBlanksTabsAndControls",
                  u"  SAY\t\tA \x02 NOW  hi  "_s,
                  {u"SAY"_s, u"A"_s, u"NOW"_s, u"hi"_s}},
        TokenCase{"QuotedBlanks", u"SAY \"Server One\" NOW"_s, {u"SAY"_s, u"Server One"_s, u"NOW"_s}},
        TokenCase{"DoubledQuoteInsideQuotes", u"\"say \"\"hi\"\"\" x"_s, {u"say \"hi\""_s, u"x"_s}},
        TokenCase{"EmptyQuotedToken", u"a \"\" b"_s, {u"a"_s, QString(), u"b"_s}},
        TokenCase{"UnclosedQuoteRunsToTheEnd", u"a \"b c"_s, {u"a"_s, u"b c"_s}}),
    CaseName<TokenCase>);

struct TimeCase
{
    std::string Name;
    QString Text;
    // Empty means that the text must be refused. Two empty optionals compare equal, so the test
    // needs no separate branch for bad input.
    std::optional<TDateTime> Expected;
};

class TimeTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(TimeTest, ReadsNowAndTimeThenDateAndRefusesWhatIsNoMoment)
{
    EXPECT_EQ(TMagicLine::ConvertMagicFileDateTime(GetParam().Text, kNow), GetParam().Expected);
}

// The refused rows each break one rule: 29.02 exists in 2028 but not in 2027, April has 30 days,
// hours end at 23 and minutes at 59. DateFirst has two valid halves in the wrong order, which must
// not be swapped silently. The eleven-digit year doesn't fit a 32-bit integer and has to come back
// as no moment, not as a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    MagicLine, TimeTest,
    ::testing::Values(TimeCase{"Now", u"NOW"_s, kNow}, TimeCase{"NowInLowerCase", u"now"_s, kNow},
                      TimeCase{"TimeThenDate", u"20:30:05 24.12.2026"_s, At(2026, 12, 24, 20, 30, 5)},
                      TimeCase{"LeapDay", u"00:00:00 29.02.2028"_s, At(2028, 2, 29, 0, 0, 0)},
                      TimeCase{"DateFirst", u"24.12.2026 20:30:05"_s, std::nullopt},
                      TimeCase{"NoLeapDay", u"12:00:00 29.02.2027"_s, std::nullopt},
                      TimeCase{"ThirtyFirstOfApril", u"12:00:00 31.04.2027"_s, std::nullopt},
                      TimeCase{"Hour24", u"24:00:00 01.01.2027"_s, std::nullopt},
                      TimeCase{"Minute60", u"10:60:00 01.01.2027"_s, std::nullopt},
                      TimeCase{"Letters", u"ab:cd:ef 01.01.2027"_s, std::nullopt},
                      TimeCase{"MissingSeconds", u"10:00 01.01.2027"_s, std::nullopt},
                      TimeCase{"HugeYear", u"10:00:00 01.01.99999999999"_s, std::nullopt}),
    CaseName<TimeCase>);

// The expected result of a line that parses. The last four fields have defaults, so a row such as
// CloseForce ends after its parameter and still expects the start kNow, empty extra text, no
// flight plan and no file.
struct LineCase
{
    std::string Name;
    QString Line;
    QString Action;
    QString What;
    QString Parameter;
    TDateTime Start = kNow;
    // Three parts joined by commas: stop the server after the flight, override the password, and
    // the password itself. "True,False," therefore means stop, no override and an empty password;
    // the last comma stays even when nothing follows it.
    QString Extra1 = {};
    TMagicLine::FlightPlan Source = TMagicLine::FlightPlan::None;
    QString File = {};
};

class ParseTest : public ::testing::TestWithParam<LineCase>
{
};

// Error is checked first and ends the test when it is set, because the entry's fields mean
// something only for a line that was accepted. Origin is no column of the table: each row expects
// 0.
TEST_P(ParseTest, MakesTheEntryOfTheCommand)
{
    const LineCase& row = GetParam();
    const TMagicLine line = TMagicLine::Parse(row.Line, kNow);
    ASSERT_TRUE(line.Error.isEmpty()) << line.Error.toStdString();
    EXPECT_EQ(line.Entry.Action, row.Action);
    EXPECT_EQ(line.Entry.What, row.What);
    EXPECT_EQ(line.Entry.Parameter, row.Parameter);
    EXPECT_EQ(line.Entry.Starttime, row.Start);
    EXPECT_EQ(line.Entry.Origin, 0);
    EXPECT_EQ(line.Entry.Extra1, row.Extra1);
    EXPECT_EQ(line.Source, row.Source);
    EXPECT_EQ(line.File, row.File);
}

using enum TMagicLine::FlightPlan;

// Command words and server names come out in upper case, while file names, passwords and new
// server names keep their letters. HIBERNATE shares the action SHUTDOWN and differs only in the
// parameter. For the server count, startallservers gives 0, 007 gives 7 and a word that is no
// number gives 15. In /overrideserverpassword:Pa:ss only the first colon separates, so the
// password is Pa:ss; one with a blank is put in quotes inside Extra1.
INSTANTIATE_TEST_SUITE_P(
    MagicLine, ParseTest,
    ::testing::Values(
        LineCase{"OpenFileNowWithStopOption",
                 u"openfile \"server one\" NOW c:\\plans\\a.fpl /StopServerAfterFlight"_s,
                 u"STARTFLIGHPLAN"_s,
                 u"SERVER ONE"_s,
                 {},
                 kNow,
                 u"True,False,"_s,
                 Local,
                 u"c:\\plans\\a.fpl"_s},
        LineCase{"OpenFileAtATimeWithPassword",
                 u"OPENFILE A 20:00:00 24.12.2026 a.fpl /overrideserverpassword:Pa:ss"_s,
                 u"STARTFLIGHPLAN"_s,
                 u"A"_s,
                 {},
                 At(2026, 12, 24, 20, 0, 0),
                 u"False,True,Pa:ss"_s,
                 Local,
                 u"a.fpl"_s},
        LineCase{"OpenFileUnknownOptionIgnored",
                 u"OPENFILE A NOW a.fpl /whatever"_s,
                 u"STARTFLIGHPLAN"_s,
                 u"A"_s,
                 {},
                 kNow,
                 u"False,False,"_s,
                 Local,
                 u"a.fpl"_s},
        LineCase{"PasswordWithBlankIsQuoted",
                 u"OPENFILE A NOW a.fpl \"/OVERRIDESERVERPASSWORD:a b\""_s,
                 u"STARTFLIGHPLAN"_s,
                 u"A"_s,
                 {},
                 kNow,
                 u"False,True,\"a b\""_s,
                 Local,
                 u"a.fpl"_s},
        LineCase{"OpenFtpFile",
                 u"OPENFTPFILE A NOW tasks/a.fpl PASSIVE ftp.example login pw /stopserverafterflight"_s,
                 u"STARTFLIGHPLAN"_s,
                 u"A"_s,
                 {},
                 kNow,
                 u"True,False,"_s,
                 Ftp,
                 u"tasks/a.fpl"_s},
        LineCase{"CloseForce", u"CLOSE a NOW force"_s, u"CLOSE"_s, u"A"_s, u"FORCE"_s},
        LineCase{"ClosePendrel", u"CLOSE Pendrel NOW Pendrel"_s, u"CLOSE"_s, u"PENDREL"_s, u"PENDREL"_s},
        LineCase{"Shutdown", u"SHUTDOWN 20:00:00 24.12.2026"_s, u"SHUTDOWN"_s, u"dummy"_s, u"SHUTDOWN"_s,
                 At(2026, 12, 24, 20, 0, 0)},
        LineCase{"Hibernate", u"hibernate now"_s, u"SHUTDOWN"_s, u"dummy"_s, u"HIBERNATE"_s},
        LineCase{"ChangeServerNameKeepsLetterCase", u"CHANGESERVERNAME a NOW \"Evening Race\""_s,
                 u"CHANGESERVERNAME"_s, u"A"_s, u"Evening Race"_s},
        LineCase{"CompetitionAllServers", u"USECOMPETITIONMODE A NOW startallservers"_s, u"COMPETITIONMODE"_s,
                 u"A"_s, u"0"_s},
        LineCase{"CompetitionCount", u"USECOMPETITIONMODE A NOW 007"_s, u"COMPETITIONMODE"_s, u"A"_s, u"7"_s},
        LineCase{"CompetitionNoNumber", u"USECOMPETITIONMODE A NOW many"_s, u"COMPETITIONMODE"_s, u"A"_s,
                 u"15"_s},
        LineCase{"StopAfterOneFlight", u"STOPAFTERONEFLIGHT A NOW"_s, u"STOPAFTERONEFLIGHT"_s, u"A"_s, {}},
        LineCase{"Restart", u"RESTARTPND NOW"_s, u"RESTARTPND"_s, u"dummy"_s, {}},
        LineCase{"SayJoinsTheWords", u"SAY A NOW  Welcome   to \"the race\""_s, u"SAY"_s, u"A"_s,
                 u"Welcome to the race"_s}),
    CaseName<LineCase>);

// PASSIVE is optional and shifts the words behind it. With it, host:21, me and secret1 are server,
// login and password; without it, the word straight after the file is already the server. Words
// that are left out at the end stay empty and are no error.
TEST(MagicLine, OpenFtpFileReadsServerLoginAndPasswordAfterThePassiveWord)
{
    const TMagicLine passive =
        TMagicLine::Parse(u"OPENFTPFILE A NOW a.fpl passive host:21 me secret1"_s, kNow);
    EXPECT_TRUE(passive.Ftp.Passive);
    EXPECT_EQ(passive.Ftp.Server, u"host:21"_s);
    EXPECT_EQ(passive.Ftp.Login, u"me"_s);
    EXPECT_EQ(passive.Ftp.Password.Reveal(), u"secret1"_s);
    const TMagicLine active = TMagicLine::Parse(u"OPENFTPFILE A NOW a.fpl host me"_s, kNow);
    EXPECT_FALSE(active.Ftp.Passive);
    EXPECT_EQ(active.Ftp.Server, u"host"_s);
    EXPECT_EQ(active.Ftp.Login, u"me"_s);
    EXPECT_TRUE(active.Ftp.Password.isEmpty());
}

// The password holds a comma, a blank and quotes, the very characters that the joined form uses
// for itself, and must still come back as one third part.
TEST(MagicLine, Extra1ReadsBackWhatWasJoined)
{
    const QString joined = TMagicLine::JoinExtra1(true, true, u"a, \"b\""_s);
    EXPECT_EQ(TMagicLine::SplitExtra1(joined), (QStringList{u"True"_s, u"True"_s, u"a, \"b\""_s}));
    // The empty password after the last comma counts as a part, so readers of the list can rely on
    // three elements.
    EXPECT_EQ(TMagicLine::SplitExtra1(u"True,False,"_s), (QStringList{u"True"_s, u"False"_s, QString()}));
}

struct BadCase
{
    std::string Name;
    QString Line;
    // The complete text of the reason, not a piece of it, since the row is compared for equality.
    QString Reason;
};

class BadLineTest : public ::testing::TestWithParam<BadCase>
{
};

// Rows that carry the word "secret" do so in a place where a careless message would quote it. The
// second check states that rule on its own, so it still holds when someone edits the expected
// reason.
TEST_P(BadLineTest, IsSkippedWithAReasonThatNeverShowsTheRestOfTheLine)
{
    const TMagicLine line = TMagicLine::Parse(GetParam().Line, kNow);
    EXPECT_EQ(line.Error, GetParam().Reason);
    EXPECT_FALSE(line.Error.contains(u"secret"_s));
}

// Only the first word is ever quoted in a reason, in upper case: the byte FF is read as U+00FF,
// whose capital is U+0178. A first word with an invisible character or a leading slash isn't
// quoted at all. In PasswordTakenForTheTime the time is left out, so Race.fpl and the option land
// in the places of time and date, and the reason names the expected form without repeating them.
// An option in the flight plan's place counts as a missing plan.
INSTANTIATE_TEST_SUITE_P(
    MagicLine, BadLineTest,
    ::testing::Values(BadCase{"UnknownWord", u"OPENFILES A NOW secret"_s, u"\"OPENFILES\" is no command"_s},
                      BadCase{"BinaryBytes", QString::fromLatin1("\xff\xfe\x80\x01secret"),
                              u"\"\u0178\u00DE\" is no command"_s},
                      BadCase{"FormatCharacters", QString::fromUtf8("a\u200Bb secret"),
                              u"the first word is no command"_s},
                      BadCase{"OptionAsFirstWord", u"/overrideserverpassword:secret OPENFILE A NOW a.fpl"_s,
                              u"the first word is no command"_s},
                      BadCase{"NoServer", u"SAY"_s, u"the server is missing"_s},
                      BadCase{"NoTime", u"SAY A"_s, u"the time is missing"_s},
                      BadCase{"HalfATime", u"SAY A 10:00:00"_s,
                              u"the time needs hours:minutes:seconds and day.month.year"_s},
                      BadCase{"DayThatDoesNotExist", u"SAY A 10:00:00 30.02.2027 secret"_s,
                              u"the time is no valid date and time (hh:mm:ss dd.mm.yyyy)"_s},
                      BadCase{"DateFirst", u"SHUTDOWN 24.12.2026 20:00:00"_s,
                              u"the time is no valid date and time (hh:mm:ss dd.mm.yyyy)"_s},
                      BadCase{"PasswordTakenForTheTime", u"OPENFILE 1 Race.fpl /overrideserverpassword:secret"_s,
                              u"the time is no valid date and time (hh:mm:ss dd.mm.yyyy)"_s},
                      BadCase{"OptionInTheFlightPlansPlace", u"OPENFILE 1 NOW /overrideserverpassword:secret"_s,
                              u"the flight plan is missing"_s},
                      BadCase{"StopOptionInTheFlightPlansPlace", u"OPENFTPFILE 1 NOW /stopserverafterflight"_s,
                              u"the flight plan is missing"_s},
                      BadCase{"NoCloseMode", u"CLOSE A NOW"_s, u"the close mode is missing"_s},
                      BadCase{"NoNewName", u"CHANGESERVERNAME A NOW"_s, u"the new name is missing"_s},
                      BadCase{"NoCount", u"USECOMPETITIONMODE A NOW"_s, u"the server count is missing"_s},
                      BadCase{"NoText", u"SAY A NOW"_s, u"the text is missing"_s},
                      BadCase{"NoFlightPlan", u"OPENFTPFILE A NOW"_s, u"the flight plan is missing"_s}),
    CaseName<BadCase>);

// No reason is stated here, unlike in BadCase: the test asks only what the reason must not
// contain, so its wording may change freely.
struct SecretCase
{
    std::string Name;
    QString Line;
};

class SecretInReasonTest : public ::testing::TestWithParam<SecretCase>
{
};

// The password "TopSecret99" and the login "pilot4711" on lines of every shape: the reason a line is
// skipped shows neither, nor four characters of either in a row.
TEST_P(SecretInReasonTest, NoReasonShowsAPasswordOrLoginOrAPieceOfIt)
{
    const TMagicLine line = TMagicLine::Parse(GetParam().Line, kNow);
    // Without this stop an accepted line would pass the loop below, since an empty reason contains
    // no piece of anything.
    ASSERT_FALSE(line.Error.isEmpty()) << "a line that is skipped";
    for (const QString& secret : {u"TopSecret99"_s, u"pilot4711"_s}) {
        // Slides a window of four characters over the word: the 11 characters of TopSecret99 give
        // 8 pieces, from "TopS" to "et99". A reason that shortens or cuts a word is caught this
        // way too.
        for (qsizetype at = 0; at + 4 <= secret.size(); ++at) {
            // Letter case is ignored because a quoted command word is turned into upper case, and
            // a password shown as TOPSECRET99 would otherwise slip past.
            EXPECT_FALSE(line.Error.contains(secret.mid(at, 4), Qt::CaseInsensitive))
                << line.Error.toStdString();
        }
    }
}

// Each row leaves something out or swaps the order so that the login or password moves into the
// place of another field. In FtpWithoutServerAndTime, Race.fpl is read as the server, and
// pilot4711 and TopSecret99 as time and date. A new message in the parser that quotes its input
// should get a row here.
INSTANTIATE_TEST_SUITE_P(
    MagicLine, SecretInReasonTest,
    ::testing::Values(
        SecretCase{"OverrideWithoutTime", u"OPENFILE 1 Race.fpl /overrideserverpassword:TopSecret99"_s},
        SecretCase{"OverrideWithHalfATime",
                   u"OPENFILE 1 10:00:00 Race.fpl /overrideserverpassword:TopSecret99"_s},
        SecretCase{"OverrideWithoutServerAndTime", u"OPENFILE /overrideserverpassword:TopSecret99"_s},
        SecretCase{"OverrideInTheTimesPlace", u"SAY A /overrideserverpassword:TopSecret99 x"_s},
        SecretCase{"OverrideAsTheFlightPlan", u"OPENFILE 1 NOW /overrideserverpassword:TopSecret99"_s},
        SecretCase{"OverrideAsFirstWord", u"/overrideserverpassword:TopSecret99 OPENFILE 1 NOW a.fpl"_s},
        SecretCase{"QuotedOverrideAsFirstWord", u"\"/OVERRIDESERVERPASSWORD:TopSecret99\""_s},
        SecretCase{"FtpWithoutTime", u"OPENFTPFILE 1 Race.fpl PASSIVE ftp.example pilot4711 TopSecret99"_s},
        SecretCase{"FtpWithoutServerAndTime", u"OPENFTPFILE Race.fpl pilot4711 TopSecret99"_s},
        SecretCase{"FtpLoginAndPasswordInTheTimesPlace", u"OPENFTPFILE 1 pilot4711 TopSecret99"_s},
        SecretCase{"ShutdownWithPasswordAsTime", u"SHUTDOWN pilot4711 TopSecret99"_s},
        SecretCase{"RestartWithHalfATime", u"RESTARTPND TopSecret99"_s}),
    CaseName<SecretCase>);

// A word that starts an option ends the run of server, login and password. If it were taken by
// position, the override option would be stored as the FTP server's name.
TEST(MagicLine, OptionsRightAfterTheRemoteFileLeaveServerLoginAndPasswordEmpty)
{
    const TMagicLine line = TMagicLine::Parse(
        u"OPENFTPFILE A NOW a.fpl PASSIVE /overrideserverpassword:TopSecret99 /stopserverafterflight"_s, kNow);
    ASSERT_TRUE(line.Error.isEmpty()) << line.Error.toStdString();
    EXPECT_TRUE(line.Ftp.Passive);
    EXPECT_TRUE(line.Ftp.Server.isEmpty());
    EXPECT_TRUE(line.Ftp.Login.isEmpty());
    EXPECT_TRUE(line.Ftp.Password.isEmpty());
    // Both options still take effect although they stand directly behind PASSIVE.
    EXPECT_EQ(line.Entry.Extra1, u"True,True,TopSecret99"_s);
    // Here the server is given and the option stands where the login would be, so the login stays
    // empty and the option is still read.
    const TMagicLine withServer =
        TMagicLine::Parse(u"OPENFTPFILE A NOW a.fpl host /overrideserverpassword:TopSecret99"_s, kNow);
    EXPECT_EQ(withServer.Ftp.Server, u"host"_s);
    EXPECT_TRUE(withServer.Ftp.Login.isEmpty());
    EXPECT_EQ(withServer.Entry.Extra1, u"False,True,TopSecret99"_s);
}

TEST(MagicLine, AHundredThousandCharacterLineIsReadInOneGo)
{
    const QString words(100000, u'x');
    const TMagicLine say = TMagicLine::Parse(u"SAY A NOW "_s + words, kNow);
    EXPECT_EQ(say.Entry.Parameter, words);
    const TMagicLine garbage = TMagicLine::Parse(words, kNow);
    // The reason shows at most 30 characters of the unknown word, so a huge line can't flood the
    // log, whereas the SAY text above is kept in full.
    EXPECT_EQ(garbage.Error, u"\""_s + QString(30, u'X') + u"\" is no command"_s);
}

// --- the command reference for people ---

// The command words of a reference: the help beside the program lists each at the start of a line
// between "Commands" and "Examples"; the operator's guide gives each a heading "### `COMMAND ...`".
QStringList HelpCommands(const QString& text)
{
    // Part 1 onwards is what follows the "Commands" heading, and part 0 of that is what precedes
    // "Examples". Both headings must stand on lines of their own. If "Commands" is missing the
    // result is empty, and the comparison with the program's list fails instead of passing.
    const QString commands = text.section(u"\nCommands\n"_s, 1).section(u"\nExamples\n"_s, 0, 0);
    QStringList words;
    for (const QString& line : commands.split(u'\n')) {
        // Emptiness is tested first because an empty line has no character 0. Indented
        // explanations don't begin with a capital and are passed over.
        if (!line.isEmpty() && line[0].isUpper()) {
            words << line.section(u' ', 0, 0);
        }
    }
    return words;
}

QStringList GuideCommands(const QString& text)
{
    QStringList words;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u"### `"_s)) {
            // Five characters are cut off: three number signs, a blank and a backtick. For a
            // command without arguments the closing backtick sticks to the word, hence the removal
            // at the end.
            words << line.mid(5).section(u' ', 0, 0).remove(u'`');
        }
    }
    return words;
}

// Line ends are made uniform because the headings are searched for with a bare line feed. A file
// that can't be opened gives an empty text, which the caller has to check.
QString FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).replace(u"\r\n"_s, u"\n"_s)
                                          : QString();
}

// Lists are compared, so the order in both texts must be that of the program's table too. A new
// command needs an entry at the same place in the help and in the guide. The two folder macros
// have to be string literals, as QStringLiteral requires.
TEST(MagicCommandReference, TheHelpAndTheGuideDescribeExactlyTheCommandsTheProgramReads)
{
    const QString help = FileText(QStringLiteral(PENDREL_HELP_DIR) + u"/MagicCommands.txt"_s);
    const QString guide = FileText(QStringLiteral(PENDREL_DOCS_DIR) + u"/magic-file.md"_s);
    ASSERT_FALSE(help.isEmpty());
    ASSERT_FALSE(guide.isEmpty());
    EXPECT_EQ(HelpCommands(help), TMagicLine::Commands());
    EXPECT_EQ(GuideCommands(guide), TMagicLine::Commands());
}

// A bare command word may well be refused for a missing server or time, so the test looks only for
// "no command" in the reason. Lower case must be recognised as well.
TEST(MagicCommandReference, EveryCommandOfTheTableIsReadAndNoOtherWord)
{
    for (const QString& command : TMagicLine::Commands()) {
        EXPECT_FALSE(TMagicLine::Parse(command, kNow).Error.contains(u"no command"_s)) << command.toStdString();
        EXPECT_FALSE(TMagicLine::Parse(command.toLower(), kNow).Error.contains(u"no command"_s))
            << command.toStdString();
    }
    EXPECT_EQ(TMagicLine::Parse(u"REBOOT NOW"_s, kNow).Error, u"\"REBOOT\" is no command"_s);
}

} // namespace
