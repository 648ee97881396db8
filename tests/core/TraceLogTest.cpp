/*
 * Tests the two text files of the trace log: the plain log, and the detailed trace indented by
 * call depth. The fixture writes an INI file with both switches, starts the log on a virtual clock
 * in a temporary folder and reads the files back as lines. Nothing is written before a start with
 * the log switch on, so the tests call start() first. The cases cover file names, rollover to a
 * new part, clean-up, locked files, masking of secrets, and the scope objects that write BEGIN and
 * END by themselves.
 */
#include "core/TraceLog.h"
#include "core/TraceScope.h"
#include "platform/VirtualClock.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Built as local time so that the expected stamps and file names are the same in any time zone.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 20, 30, 400), Qt::LocalTime);

} // namespace

class TraceLogTest : public ::testing::Test
{
protected:
    // fClock has to stay declared before fTrace: members are built in that order, and the trace is
    // handed the clock.
    TraceLogTest() : fClock(kNow.toMSecsSinceEpoch()), fTrace(fClock) {}

    // The INI file must be written before StartTrace, which takes the switches from it. It begins
    // with a UTF-8 byte order mark, so reading has to cope with one. Calling this again restarts
    // the same log with new switches.
    void start(bool logSwitch, bool detailSwitch)
    {
        writeBytes(fFolder.filePath(u"Pendrel.ini"_s), "\xEF\xBB\xBF[Options]\r\nWriteDebugLogfile=" +
                                                        QByteArray(logSwitch ? "1" : "0") +
                                                        "\r\nDetailedDebugInfos=" + (detailSwitch ? "1" : "0") + "\r\n");
        fTrace.StartTrace(fFolder.path());
    }
    // A missing file gives an empty list. The final CR LF is cut off before splitting, as it would
    // otherwise add an empty last line; a file that ends in the middle of a line fails the test.
    static QStringList lines(const QString& fileName)
    {
        if (!QFile::exists(fileName)) {
            return {};
        }
        QString text = QString::fromLatin1(readBytes(fileName));
        EXPECT_TRUE(text.endsWith(u"\r\n"_s));
        text.chop(2);
        return text.split(u"\r\n"_s);
    }
    // The name is asked from the log on each call, so after a rollover only the current part is
    // read.
    QStringList traceLines() const { return lines(fTrace.traceFileName()); }
    QStringList logLines() const { return lines(fTrace.logFileName()); }

    QTemporaryDir fFolder;
    platform::VirtualClock fClock;
    TTraceLog fTrace;
};

TEST_F(TraceLogTest, FilesAreNamedAfterTheStartInTheExtraDebugFolder)
{
    start(true, true);
    EXPECT_EQ(fTrace.traceDirectory(), fFolder.filePath(u"ExtraDebug/"_s));
    EXPECT_TRUE(QDir(fTrace.traceDirectory()).exists());
    const QString logName = QFileInfo(fTrace.logFileName()).fileName();
    const QString traceName = QFileInfo(fTrace.traceFileName()).fileName();
    // Only the end of the name is compared, with the time 10:20:30 written with dashes. The loop
    // below covers the date in front, leaving out the four characters of ".txt", whose dot is
    // allowed.
    EXPECT_TRUE(logName.endsWith(u" 10-20-30-LOG-part-001.txt"_s)) << logName.toStdString();
    EXPECT_TRUE(traceName.endsWith(u" 10-20-30-DEBUG-part-001.txt"_s)) << traceName.toStdString();
    for (const QChar c : {u':', u'/', u'.'}) {
        EXPECT_FALSE(logName.chopped(4).contains(c)) << logName.toStdString();
    }
}

TEST_F(TraceLogTest, WithoutTheLogSwitchAtStartNothingIsWrittenUntilTheNextStart)
{
    start(false, false);
    // Switching on later does not help when the log switch was off at the start: even the folder
    // is not created.
    fTrace.SetTraceSwitches(true, true);
    fTrace.WriteLogLine(u"line"_s);
    fTrace.TraceBegin(u"T.M"_s, QString());
    EXPECT_FALSE(QDir(fTrace.traceDirectory()).exists());

    start(true, true);
    fTrace.WriteLogLine(u"line"_s);
    EXPECT_EQ(logLines(), QStringList{u"line"_s});
}

TEST_F(TraceLogTest, WithoutTheDetailSwitchOnlyTheLogIsWritten)
{
    start(true, false);
    // CR and LF each become a blank, so one call stays one line in the file.
    fTrace.WriteLogLine(u"first\r\nsecond"_s);
    fTrace.TraceBegin(u"T.M"_s, QString());
    fTrace.TraceText(u"detail"_s);
    EXPECT_EQ(logLines(), QStringList{u"first  second"_s});
    EXPECT_FALSE(QFile::exists(fTrace.traceFileName()));
}

TEST_F(TraceLogTest, ControlCharactersFromOutsideAreWrittenVisibly)
{
    start(true, true);
    fTrace.WriteLogLine(u"Red\x1b[31mBaron(101) connected.\x07"_s);
    fTrace.TraceBegin(u"T.M"_s, u"name=\x1b]0;title\x07"_s);

    EXPECT_EQ(logLines(), QStringList{u"Red\\x1B[31mBaron(101) connected.\\x07"_s});
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(traceLines().size(), 1);
    EXPECT_TRUE(traceLines()[0].endsWith(u"\t[T.M] BEGIN name=\\x1B]0;title\\x07"_s))
        << traceLines()[0].toStdString();
}

TEST_F(TraceLogTest, LinesAreIndentedByCallDepth)
{
    start(true, true);
    // BEGIN is written at the new depth, and the name is remembered so that the text and the END
    // below can carry it without being told.
    fTrace.TraceBegin(u"TOuter.Run"_s, u"serverIndex=1; reOrder=True"_s);
    fTrace.TraceBegin(u"TInner.Step"_s, QString());
    fTrace.TraceText(u"a\nb"_s);
    fTrace.TraceEnd(u"Result=5"_s);
    // Comes after the inner END, so it stands at the depth of a call inside TOuter.Run but opens
    // no level itself.
    fTrace.TraceTagged(u"TShort.Get"_s, u"value"_s);
    fTrace.TraceEnd(QString());
    fTrace.TraceEnd(QString()); // one END too many changes nothing

    // The virtual clock does not move during these calls, so one stamp fits all lines.
    const QString stamp = u"[2026.12.15 10:20:30.400] :> "_s;
    // The tabs show the depth: one for the outer call, two for the inner, three for text within
    // it. The surplus END is written without tab or name, and the depth does not fall below zero.
    EXPECT_EQ(traceLines(), (QStringList{
                                stamp + u"\t[TOuter.Run] BEGIN serverIndex=1; reOrder=True"_s,
                                stamp + u"\t\t[TInner.Step] BEGIN "_s,
                                stamp + u"\t\t\t(DebugText) - [TInner.Step] - a b"_s,
                                stamp + u"\t\t[TInner.Step] END Result=5"_s,
                                stamp + u"\t\t[TShort.Get] value"_s,
                                stamp + u"\t[TOuter.Run] END "_s,
                                stamp + u"END "_s,
                            }));
}

TEST_F(TraceLogTest, ANewPartBeginsAfterTheLineLimit)
{
    start(true, true);
    // With two lines per part, the third opens part 002. Both files get three lines here, so both
    // move on.
    fTrace.setLinesPerPart(2);
    for (const QString& text : {u"1"_s, u"2"_s, u"3"_s}) {
        fTrace.WriteLogLine(text);
        fTrace.TraceText(text);
    }
    EXPECT_TRUE(fTrace.logFileName().endsWith(u"-LOG-part-002.txt"_s));
    EXPECT_TRUE(fTrace.traceFileName().endsWith(u"-DEBUG-part-002.txt"_s));
    EXPECT_EQ(logLines(), QStringList{u"3"_s});
    EXPECT_EQ(lines(QString(fTrace.logFileName()).replace(u"002"_s, u"001"_s)), (QStringList{u"1"_s, u"2"_s}));
}

TEST_F(TraceLogTest, OldFilesAreClearedAndRecentOnesStay)
{
    start(true, true);
    struct Case
    {
        QString name;
        int ageHours;
        bool kept;
    };
    // A file goes only if it is old and its name has the form of a log or trace part. notes.txt is
    // just as old but stays.
    const Case cases[] = {{u"1-1-26 10-00-00-LOG-part-001.txt"_s, 72, false},
                          {u"1-1-26 10-00-00-DEBUG-part-004.txt"_s, 72, false},
                          {u"1-1-26 11-00-00-LOG-part-001.txt"_s, 1, true},
                          {u"notes.txt"_s, 72, true}};
    for (const Case& c : cases) {
        const QString fileName = fTrace.traceDirectory() + c.name;
        writeBytes(fileName, "x");
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The age is set through the modification time, relative to the virtual clock's time. It
        // decides, not the date in the name: the kept log file carries the same date as the
        // deleted ones.
        file.setFileTime(kNow.addSecs(-3600 * c.ageHours), QFileDevice::FileModificationTime);
    }
    // With false the call deletes nothing, so the 72-hour-old file must still be there.
    fTrace.ClearOldTraceFiles(false);
    EXPECT_TRUE(QFile::exists(fTrace.traceDirectory() + cases[0].name));
    fTrace.ClearOldTraceFiles(true);
    for (const Case& c : cases) {
        EXPECT_EQ(QFile::exists(fTrace.traceDirectory() + c.name), c.kept) << c.name.toStdString();
    }
}

TEST_F(TraceLogTest, ALineForAFileHeldByAnotherProcessIsGivenUpAfterTheWait)
{
    start(true, true);
    fTrace.TraceText(u"before"_s);
    // The wait runs on the virtual clock, so the test can measure it without spending that time.
    // The unsigned difference stays right even if the counter wraps.
    const std::uint32_t started = fClock.tickCount();
    {
        // Held only within this block, so the next line written finds the file free again.
        const ForeignFileLock lock(fTrace.traceFileName());
        fTrace.TraceText(u"lost"_s);
    }
    EXPECT_GE(fClock.tickCount() - started, TTraceLog::kFileWaitLimitMs);
    fTrace.TraceText(u"after"_s);
    // "before" and "after" remain: the lost line is dropped, not kept for later.
    EXPECT_EQ(traceLines().size(), 2);
    EXPECT_TRUE(traceLines().constLast().endsWith(u"after"_s));
}

TEST_F(TraceLogTest, SecretsNeverReachTheFiles)
{
    start(true, true);
    fTrace.RegisterSecret(u"hunter22"_s);
    fTrace.RegisterSecret(u"ab"_s); // too short to scrub from free text
    fTrace.WriteLogLine(u"login with hunter22 and ab"_s);
    // "ab" is too short to be found in free text, so whoever writes it as a parameter has to mask
    // it. Two letters also give eight stars, so the mask does not show the length.
    fTrace.TraceBegin(u"T.Login"_s, u"password="_s + MaskSecret(u"ab"_s));
    EXPECT_EQ(logLines(), QStringList{u"login with ******** and ab"_s});
    EXPECT_TRUE(traceLines().constFirst().endsWith(u"BEGIN password=********"_s));
    // An empty secret stays empty, so the trace can show that none was given.
    EXPECT_EQ(MaskSecret(QString()), QString());
}

struct ScrubCase
{
    const char* name;
    QString secret;
    QString line;
    QString written;
};

// Adds only the parameter interface, because TestWithParam would bring in a second ::testing::Test
// base beside the fixture's.
class TraceLogScrubTest : public TraceLogTest, public ::testing::WithParamInterface<ScrubCase>
{
};

TEST_P(TraceLogScrubTest, FreeTextLosesTheSecretAsAWholeTokenOnly)
{
    start(true, true);
    fTrace.RegisterSecret(GetParam().secret);
    fTrace.WriteLogLine(GetParam().line);
    EXPECT_EQ(logLines(), QStringList{GetParam().written});
}

// A secret is replaced regardless of case, but only where no letter or digit adjoins it: "=" and
// "." end a token, while TrueType and TServerWindow stay whole. The scrambled form is found as
// well: registering "abc" also hides 97F98F99F.
INSTANTIATE_TEST_SUITE_P(
    Secrets, TraceLogScrubTest,
    ::testing::Values(
        ScrubCase{"EchoedByTheServer", u"hunter22"_s, u"password hunter22 accepted"_s,
                  u"password ******** accepted"_s},
        ScrubCase{"InUpperCase", u"hunter22"_s, u"PASSWORD HUNTER22"_s, u"PASSWORD ********"_s},
        ScrubCase{"InTheStoredScrambledForm", u"abc"_s, u"Password=97F98F99F"_s, u"Password=********"_s},
        ScrubCase{"AnOrdinaryWordLeavesOtherWordsWhole", u"True"_s, u"Result=True TrueType untrue"_s,
                  u"Result=******** TrueType untrue"_s},
        ScrubCase{"AWordOfTheProgramInOtherWords", u"Server"_s, u"Server TServerWindow servers"_s,
                  u"******** TServerWindow servers"_s},
        ScrubCase{"WithLettersOutsideTheCodePage", u"Adm1-\u5BC6\u7801-\u03A9"_s,
                  u"pw=Adm1-\u5BC6\u7801-\u03A9."_s, u"pw=********."_s}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TraceLogTest, APasswordLikeAKeywordLeavesTheTraceReadable)
{
    start(true, true);
    // The secret equals the trace's own keyword. Only the parameter text may lose it; the BEGIN
    // that the log writes itself must stay, and BEGINNER is a different token.
    fTrace.RegisterSecret(u"BEGIN"_s);
    fTrace.TraceBegin(u"T.Login"_s, u"password=begin"_s);
    fTrace.TraceEnd(u"Result=BEGINNER"_s);
    const QStringList lines = traceLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"[T.Login] BEGIN password=********"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"[T.Login] END Result=BEGINNER"_s)) << lines[1].toStdString();
}

TEST_F(TraceLogTest, ScopesWriteBeginAndEndAndCostNothingWhenOff)
{
    // The scopes below are not given a log, so they reach the installed one.
    TTraceLog::Install(&fTrace);
    start(true, false);
    bool made = false;
    {
        // The lambda sets the flag, which shows whether the parameters were built at all while the
        // detail switch is off.
        TTraceScope scope("TUnit.Quiet", [&] {
            made = true;
            return QString();
        });
    }
    EXPECT_FALSE(made) << "parameters are only made when they are written";

    // This works without a restart because the log switch was already on at the start.
    fTrace.SetTraceSwitches(true, true);
    {
        TTraceScope scope("TUnit.Check", [] { return u"serverIndex="_s + TraceValue(3); });
        {
            TTraceScope inner("TUnit.Inner");
        }
        // Only stored here; END is written when the scope is destroyed, after the inner scope's
        // lines.
        scope.setResult(true);
    }
    // The pointer leads to a member of the fixture and must be withdrawn before that is destroyed.
    // It is done ahead of the ASSERT, whose early return would skip it.
    TTraceLog::Install(nullptr);
    const QStringList written = traceLines();
    ASSERT_EQ(written.size(), 4);
    EXPECT_TRUE(written[0].endsWith(u"\t[TUnit.Check] BEGIN serverIndex=3"_s));
    EXPECT_TRUE(written[1].endsWith(u"\t\t[TUnit.Inner] BEGIN "_s));
    EXPECT_TRUE(written[3].endsWith(u"\t[TUnit.Check] END Result=True"_s));
}
