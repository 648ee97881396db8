/*
 * Drives the logs of one server through their public calls and checks the memos, the files in the
 * logs folder and what is handed on for delivery. Server output gathers in a memo until
 * SaveLogfile writes it as text or CSV and empties the memo; if the write fails, the lines stay
 * for the next save. Tests that expect a race result scan the result folder first, then write the
 * output and the result file, and save last. Tables of cases cover the log forms, the reasons for
 * writing nothing and the names that must not leave the logs folder.
 */
#include "ServerLogsFixture.h"
#include "TestSupport.h"
#include "scheduler/CaseName.h"
#include "scheduler/LocalTimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- the memos ---

TEST_F(ServerLogsFixture, StatusLineInLocalTime)
{
    // "CET-1" is the POSIX notation for a zone one hour ahead of UTC, so 13:05:07 UTC shows as
    // 14:05:07. The callback gets the bare text without a stamp, with the server's display name
    // and not its ServerName.
    const LocalTimeZone vienna("CET-1");
    Config().UseUTC = false;
    fLogs->WriteText(u"Tom connected."_s);
    EXPECT_EQ(fStatusView.Lines, QStringList{u"2012-02-04 14:05:07 :> Tom connected."_s});
    ASSERT_EQ(fStatusTexts.size(), 1u);
    EXPECT_EQ(fStatusTexts[0], std::pair(u"Tom connected."_s, u"Server 0"_s));
}

TEST_F(ServerLogsFixture, StatusLineInUtc)
{
    const LocalTimeZone vienna("CET-1");
    Config().UseUTC = true;
    fLogs->WriteText(u"Tom connected."_s);
    EXPECT_EQ(fStatusView.Lines, QStringList{u"2012-02-04 13:05:07 (UTC)  :> Tom connected."_s});
}

TEST_F(ServerLogsFixture, ServerOutputLineHasItsStamp)
{
    Config().UseUTC = true;
    fLogs->WriteServerOutput(u"Tom landed."_s);
    EXPECT_EQ(fOutputView.Lines, QStringList{u"2012-02-04 13:05:07:> Tom landed."_s});
}

// A stamp may not be carried over from the line before once the second, the UTC setting or the
// time zone has changed. After the step of one second, 13:05:08 UTC becomes 14:05:08 in the outer
// zone and 08:05:08 in the inner one, which is five hours behind UTC.
TEST_F(ServerLogsFixture, StampsFollowTheClockSecondBySecondAndTheUtcSettingAtOnce)
{
    const LocalTimeZone vienna("CET-1");
    Config().UseUTC = true;
    fLogs->WriteServerOutput(u"one"_s);
    fLogs->WriteServerOutput(u"two"_s);
    fClock.advance(1000);
    fLogs->WriteServerOutput(u"three"_s);
    Config().UseUTC = false;
    fLogs->WriteServerOutput(u"four"_s);
    {
        const LocalTimeZone newYork("EST5");
        fLogs->WriteServerOutput(u"five"_s);
    }
    EXPECT_EQ(fOutputView.Lines, (QStringList{u"2012-02-04 13:05:07:> one"_s, u"2012-02-04 13:05:07:> two"_s,
                                              u"2012-02-04 13:05:08:> three"_s, u"2012-02-04 14:05:08:> four"_s,
                                              u"2012-02-04 08:05:08:> five"_s}));
}

TEST_F(ServerLogsFixture, StatusMemoKeepsTheNewest2000Lines)
{
    for (int i = 1; i <= 2005; ++i) {
        fLogs->WriteText(QString::number(i));
    }
    // Of 2005 lines the oldest five fall out, so the memo begins with 6. The view drops the same
    // lines, while the callback has still been called for each of the 2005.
    const QStringList& lines = fLogs->StatusMemo().Lines();
    ASSERT_EQ(lines.size(), 2000);
    EXPECT_TRUE(lines.first().endsWith(u":> 6"_s)) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().endsWith(u":> 2005"_s)) << lines.last().toStdString();
    EXPECT_EQ(fStatusView.Lines, lines);
    EXPECT_EQ(fStatusTexts.size(), 2005u);
}

TEST_F(ServerLogsFixture, ServerOutputMemoHasNoLimit)
{
    for (int i = 0; i < 2500; ++i) {
        fLogs->WriteServerOutput(u"line"_s);
    }
    EXPECT_EQ(fLogs->ServerOutputMemo().Count(), 2500);
}

TEST_F(ServerLogsFixture, ViewSetLaterShowsTheLines)
{
    fLogs->WriteServerOutput(u"Tom landed."_s);
    TRecordingMemoView later;
    fLogs->SetServerOutputView(&later);
    EXPECT_EQ(later.Lines, fLogs->ServerOutputMemo().Lines());
}

TEST_F(ServerLogsFixture, APilotsControlCharactersReachNeitherTheMemosNorTheLogFiles)
{
    Config().UseUTC = true;
    for (const bool csv : {false, true}) {
        Logfile().SaveAsCSV = csv;
        // The status view is compared whole, so lines from the round before have to go. The output
        // view needs no clearing, because the save at the end of the first round empties it.
        fStatusView.Lines.clear();
        fLogs->ScanRaceResultFiles();
        fLogs->WriteText(u"Red\x1b[31mBaron connected."_s);
        fLogs->WriteServerOutput(u"Red\x1b[31mBaron(101) connected."_s);
        fLogs->WriteServerOutput(u"Red\x1b[31mBaron: \x1b[2J\x1b[Hall clear\x07"_s);

        // The escape character arrives as the four visible characters \x1B, and the rest of the
        // sequence stays as ordinary text.
        EXPECT_EQ(fStatusView.Lines,
                  QStringList{u"2012-02-04 13:05:07 (UTC)  :> Red\\x1B[31mBaron connected."_s});
        EXPECT_EQ(fOutputView.Lines.value(0), u"2012-02-04 13:05:07:> Red\\x1B[31mBaron(101) connected."_s);
        // Each round uses its own race number. DSRace7 still lies in the folder during the second
        // round, but the scan at the start of that round came after it was written, and the save
        // has to take DSRace8.
        WriteRaceResult(csv ? u"DSRace8 2012-02-04_13-00-00.csv"_s : u"DSRace7 2012-02-04_13-00-00.csv"_s,
                        RaceResultOf({{u"Red Baron"_s, u"RB"_s}}));
        fLogs->SaveLogfile();

        const QString log = QDir(LogsFolder()).filePath(csv ? u"log-8.txt"_s : u"log-7.txt"_s);
        ASSERT_TRUE(QFile::exists(log)) << LogFiles().join(u", "_s).toStdString();
        EXPECT_FALSE(readBytes(log).contains('\x1b')) << readBytes(log).toStdString();
        EXPECT_FALSE(readBytes(log).contains('\x07'));
        EXPECT_TRUE(readBytes(log).contains("Red\\x1B[31mBaron")) << readBytes(log).toStdString();
    }
}

// --- the log file in its three forms ---

const QStringList kTaskOutput = {
    u"Dedicated server started"_s,
    u"Admin password set to topsecret"_s,
    u"Tom(10) connected."_s,
    u"Tom: hello; \"all\""_s,
    u"Tom landed."_s,
};

// One combination of the two format switches, with the lines the log must then hold for the same
// server output.
struct LogFormCase
{
    std::string name;
    bool saveAsCsv;
    bool saveEventsOnly;
    QStringList lines;
};

// The password is masked in the text forms and left out of the CSV forms. The events-only forms
// drop the chat line "Tom: hello" but keep connecting and landing. In CSV, quotes inside a text
// are doubled, and the pilot's column shows T1, the competition number from the race result, not
// the 10 of the connect line.
const LogFormCase kLogFormCases[] = {
    {"AllLines",
     false,
     false,
     {u"2012-02-04 13:05:07:> Dedicated server started"_s,
      u"2012-02-04 13:05:07:> Admin password set to ********"_s,
      u"2012-02-04 13:05:07:> Tom(10) connected."_s, u"2012-02-04 13:05:07:> Tom: hello; \"all\""_s,
      u"2012-02-04 13:05:07:> Tom landed."_s}},
    {"EventsOnly",
     false,
     true,
     {u"2012-02-04 13:05:07:> Dedicated server started"_s,
      u"2012-02-04 13:05:07:> Admin password set to ********"_s,
      u"2012-02-04 13:05:07:> Tom(10) connected."_s, u"2012-02-04 13:05:07:> Tom landed."_s}},
    {"Csv",
     true,
     false,
     {u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Dedicated server started\""_s,
      u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Set admin password\""_s,
      u"\"2012-02-04 13:05:07\";Tom;T1;Connected"_s,
      u"\"2012-02-04 13:05:07\";Tom;T1;\"hello; \"\"all\"\"\""_s,
      u"\"2012-02-04 13:05:07\";Tom;T1;Landed"_s}},
    {"CsvEventsOnly",
     true,
     true,
     {u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Dedicated server started\""_s,
      u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Set admin password\""_s,
      u"\"2012-02-04 13:05:07\";Tom;T1;Connected"_s, u"\"2012-02-04 13:05:07\";Tom;T1;Landed"_s}},
};

class LogFormTest : public ServerLogsFixture, public ::testing::WithParamInterface<LogFormCase>
{
};

TEST_P(LogFormTest, TaskEndWritesTheLogAndTheRaceResultCopy)
{
    const LogFormCase& c = GetParam();
    Config().UseUTC = true;
    Logfile().SaveAsCSV = c.saveAsCsv;
    Logfile().SaveEventsOnly = c.saveEventsOnly;
    // The scan has to precede the result file, so that the save can take that file as the one this
    // race produced.
    fLogs->ScanRaceResultFiles();
    for (const QString& line : kTaskOutput) {
        fLogs->WriteServerOutput(line);
    }
    const QByteArray result = RaceResultOf({{u"Tom"_s, u"T1"_s}});
    WriteRaceResult(u"DSRace7 2012-02-04_13-00-00.csv"_s, result);

    fLogs->SaveLogfile();

    // The 7 in both names comes from the result file's name, "DSRace7 ...", and fills the
    // <RACENUMBER> of the two patterns.
    EXPECT_EQ(LogFiles(), (QStringList{u"log-7.txt"_s, u"result-7.csv"_s}));
    EXPECT_EQ(LinesOf(u"log-7.txt"_s), c.lines);
    EXPECT_EQ(readBytes(QDir(LogsFolder()).filePath(u"result-7.csv"_s)), result);
    ASSERT_EQ(fDelivered.size(), 1u);
    EXPECT_EQ(fDelivered[0].first, QDir(LogsFolder()).filePath(u"log-7.txt"_s));
    EXPECT_EQ(fDelivered[0].second, QDir(LogsFolder()).filePath(u"result-7.csv"_s));
    // A successful save empties the memo and its view, so the next race's log starts without these
    // lines.
    EXPECT_TRUE(fLogs->ServerOutputMemo().IsEmpty());
    EXPECT_TRUE(fOutputView.Lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LogFormTest, ::testing::ValuesIn(kLogFormCases), CaseName<LogFormCase>);

// --- when nothing is written ---

struct NothingWrittenCase
{
    std::string name;
    bool useLogfiles;
    bool dontSaveEmpty;
    bool pilotSeen;
    bool output;
};

// Each case has one reason of its own for writing nothing. In the first, a pilot and output are
// there but log files are off; in the second only the pilot is lacking; in the third a pilot was
// seen but the memo is empty.
const NothingWrittenCase kNothingWrittenCases[] = {
    {"LogfilesSwitchedOff", false, false, true, true},
    {"NoPilotAndEmptyLogsNotWanted", true, true, false, true},
    {"NoServerOutput", true, false, true, false},
};

class NothingWrittenTest : public ServerLogsFixture, public ::testing::WithParamInterface<NothingWrittenCase>
{
};

TEST_P(NothingWrittenTest, MemoIsEmptiedAndNothingSent)
{
    const NothingWrittenCase& c = GetParam();
    Logfile().UseLogfiles = c.useLogfiles;
    Logfile().DontSaveEmptyLogfiles = c.dontSaveEmpty;
    if (c.pilotSeen) {
        // The user list, not the text of the output, decides whether a pilot was seen.
        fUsers.Connected(u"Tom"_s, u"10"_s);
    }
    if (c.output) {
        fLogs->WriteServerOutput(u"Dedicated server started"_s);
    }

    fLogs->SaveLogfile();

    EXPECT_TRUE(LogFiles().isEmpty()) << LogFiles().join(u", "_s).toStdString();
    EXPECT_TRUE(fDelivered.empty());
    // The memo is emptied even though no file was written, unlike after a failed write, where the
    // lines are kept.
    EXPECT_TRUE(fLogs->ServerOutputMemo().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingWrittenTest, ::testing::ValuesIn(kNothingWrittenCases),
                         CaseName<NothingWrittenCase>);

TEST_F(ServerLogsFixture, PilotSeenWritesTheLogAlthoughEmptyLogsAreNotWanted)
{
    Logfile().DontSaveEmptyLogfiles = true;
    fUsers.Connected(u"Tom"_s, u"10"_s);
    fLogs->WriteServerOutput(u"Tom(10) connected."_s);
    fLogs->SaveLogfile();
    // No race result was written, so there is no number to take and <RACENUMBER> becomes
    // "UnknownRaceNumber".
    EXPECT_EQ(LogFiles(), QStringList{u"log-UnknownRaceNumber.txt"_s});
}

TEST_F(ServerLogsFixture, NoSelectedLineWritesNoLogButTheResultIsSent)
{
    Logfile().SaveEventsOnly = true;
    fLogs->ScanRaceResultFiles();
    // Chat is the only output, and the events-only setting selects none of it. The log is left out
    // for that reason, but the race result is still copied and sent with an empty log path.
    fLogs->WriteServerOutput(u"Tom: hello"_s);
    WriteRaceResult(u"DSRace2 x.csv"_s, RaceResultOf({{u"Tom"_s, u"T1"_s}}));

    fLogs->SaveLogfile();

    EXPECT_EQ(LogFiles(), QStringList{u"result-2.csv"_s});
    ASSERT_EQ(fDelivered.size(), 1u);
    EXPECT_EQ(fDelivered[0], std::pair(QString(), QDir(LogsFolder()).filePath(u"result-2.csv"_s)));
}

TEST_F(ServerLogsFixture, OldRaceResultIsNotCopied)
{
    fLogs->ScanRaceResultFiles();
    fLogs->WriteServerOutput(u"Tom landed."_s);
    // Six minutes is past the limit of five, so the result is neither copied nor used for the race
    // number. The log itself is still written and delivered, with an empty path for the result.
    WriteRaceResult(u"DSRace2 x.csv"_s, RaceResultOf({{u"Tom"_s, u"T1"_s}}), 6 * 60);

    fLogs->SaveLogfile();

    EXPECT_EQ(LogFiles(), QStringList{u"log-UnknownRaceNumber.txt"_s});
    ASSERT_EQ(fDelivered.size(), 1u);
    EXPECT_EQ(fDelivered[0].second, QString());
    EXPECT_FALSE(fStatusView.Lines.filter(u"older than five minutes"_s).isEmpty());
}

TEST_F(ServerLogsFixture, UnsetDeliverySendsNothing)
{
    // Without a receiver the save must skip the call, since calling an empty std::function throws.
    fLogs->OnSendLogfiles = nullptr;
    fLogs->WriteServerOutput(u"Tom landed."_s);
    fLogs->SaveLogfile();
    EXPECT_EQ(LogFiles(), QStringList{u"log-UnknownRaceNumber.txt"_s});
}

// --- a log written in one piece, or kept for the next try ---

TEST_F(ServerLogsFixture, OlderLogOfTheSameNameIsReplacedWhole)
{
    Logfile().Filename = u"race.txt"_s;
    QDir().mkpath(LogsFolder());
    // The older file is far longer than the new log, so writing over its start without cutting it
    // would leave a tail of x behind.
    writeBytes(QDir(LogsFolder()).filePath(u"race.txt"_s), QByteArray(10000, 'x'));
    fLogs->WriteServerOutput(u"Tom landed."_s);

    fLogs->SaveLogfile();

    EXPECT_EQ(LinesOf(u"race.txt"_s), QStringList{fLogs->TimeStamp() + u":> Tom landed."_s});
    EXPECT_EQ(LogFiles(), QStringList{u"race.txt"_s}) << "no temporary file is left behind";
}

TEST_F(ServerLogsFixture, LogThatCannotBeWrittenIsKeptForTheNextTry)
{
    Logfile().Filename = u"race.txt"_s;
    const QString blocked = QDir(LogsFolder()).filePath(u"race.txt"_s);
    QDir().mkpath(blocked); // a folder where the file should go: no user's rights can write it
    fLogs->WriteServerOutput(u"Tom landed."_s);

    fLogs->SaveLogfile();

    // A failed write delivers nothing and keeps the line in both the memo and its view. The
    // operator learns of it from the last status line, which names the full path.
    EXPECT_TRUE(fDelivered.empty());
    EXPECT_EQ(fLogs->ServerOutputMemo().Count(), 1);
    EXPECT_EQ(fOutputView.Lines.size(), 1);
    ASSERT_FALSE(fStatusView.Lines.isEmpty());
    EXPECT_TRUE(
        fStatusView.Lines.last().contains(u"[Error] The logfile "_s + blocked + u" could not be written"_s))
        << fStatusView.Lines.last().toStdString();
    EXPECT_TRUE(fStatusView.Lines.last().endsWith(u"The server messages are kept for the next try."_s));

    QDir(blocked).removeRecursively();
    fLogs->WriteServerOutput(u"Anna landed."_s);
    fLogs->SaveLogfile();

    // One file holds the line from the failed save and the one written since, in the order they
    // came. Both carry the same stamp because the virtual clock has not moved.
    EXPECT_EQ(LinesOf(u"race.txt"_s), (QStringList{fLogs->TimeStamp() + u":> Tom landed."_s,
                                                   fLogs->TimeStamp() + u":> Anna landed."_s}));
    EXPECT_TRUE(fLogs->ServerOutputMemo().IsEmpty());
    EXPECT_EQ(fDelivered.size(), 1u);
}

TEST_F(ServerLogsFixture, LogsFolderThatCannotBeMadeKeepsTheLog)
{
    // A plain file already has the folder's name, so the folder cannot be made and the save fails
    // before it comes to the log file.
    writeBytes(LogsFolder(), "a file, not a folder");
    fLogs->WriteServerOutput(u"Tom landed."_s);

    fLogs->SaveLogfile();

    EXPECT_EQ(fLogs->ServerOutputMemo().Count(), 1);
    EXPECT_TRUE(fDelivered.empty());
    EXPECT_TRUE(fStatusView.Lines.last().contains(u"[Error] The logs folder "_s))
        << fStatusView.Lines.last().toStdString();
}

// --- names from the operator's patterns and the server stay in the logs folder ---

struct ContainedNameCase
{
    std::string name;
    QString serverName;
    QString pattern;
    QString written; // empty: refused
};

// Slashes, backslashes and colons each become a dash: "../../evil" turns into "..-..-evil" and
// "C:\Windows\" into "C--Windows-". The dots may stay, since without a separator they lead
// nowhere. A result of just "..", of blanks or of nothing at all is refused.
const ContainedNameCase kContainedNameCases[] = {
    {"ParentFolderInServerName", u"../../evil"_s, u"<SERVERNAME>.txt"_s, u"..-..-evil.txt"_s},
    {"AbsolutePathInServerName", u"/etc/passwd"_s, u"<SERVERNAME>"_s, u"-etc-passwd"_s},
    {"WindowsPathInPattern", u"x"_s, u"C:\\Windows\\<SERVERNAME>.txt"_s, u"C--Windows-x.txt"_s},
    {"ServerNameIsTheParentFolder", u".."_s, u"<SERVERNAME>"_s, QString()},
    {"NameOfOnlyBlanks", u"   "_s, u"<SERVERNAME>"_s, QString()},
    {"EmptyPattern", u"x"_s, QString(), QString()},
};

class ContainedNameTest : public ServerLogsFixture, public ::testing::WithParamInterface<ContainedNameCase>
{
};

TEST_P(ContainedNameTest, LogStaysInTheLogsFolder)
{
    const ContainedNameCase& c = GetParam();
    Config().DedicatedServers[0].ServerName = c.serverName;
    Logfile().Filename = c.pattern;
    fLogs->WriteServerOutput(u"Tom landed."_s);

    fLogs->SaveLogfile();

    // The server folder and the logs folder are directories and are not listed here, so a file
    // found directly in the settings folder has been written outside the logs folder.
    const QStringList outside = QDir(fFolder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(u", "_s).toStdString();
    if (c.written.isEmpty()) {
        EXPECT_TRUE(LogFiles().isEmpty()) << LogFiles().join(u", "_s).toStdString();
        // A refused name counts as a failed write: the line is kept, and the operator is told why.
        EXPECT_EQ(fLogs->ServerOutputMemo().Count(), 1);
        EXPECT_TRUE(fStatusView.Lines.last().contains(u"names no file in the logs folder"_s));
    } else {
        EXPECT_EQ(LogFiles(), QStringList{c.written}) << fStatusView.Lines.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContainedNameTest, ::testing::ValuesIn(kContainedNameCases),
                         CaseName<ContainedNameCase>);

} // namespace
