// The output interpreter on a server window of the fake desktop: which lines are new, what they mean,
// what is reported and mirrored, and what the pilot list learns from them.

#include "InterpreterFixture.h"
#include "supervision/EventKinds.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The line that marks a server start. When the old output cannot be found again, reading begins at
// the last line with this text, so its place in a list decides where such a reading starts.
const QString S = u"Dedicated server started"_s;

// Every table runs over both ways of reading the output box: line by line after a first whole read,
// and whole at every reading. Both must find the same new lines.
enum class ReadPath { ByLines, Whole };

// GoogleTest wants a unique name for each test of a suite, and a row runs once per read path, so
// the path is added: IdenticalOutput becomes IdenticalOutput_ByLines and IdenticalOutput_Whole.
// Row names may hold only letters, digits and underscores.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, ReadPath>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == ReadPath::ByLines ? "_ByLines" : "_Whole");
}

// Joins the interpreter fixture with a parameter made of one table row and one read path. The
// parameter base depends on Case, so GetParam has to be reached through this->, while fInterpreter
// comes from a base that does not depend on it and needs no prefix.
template <typename Case>
class TableTest : public InterpreterFixture, public ::testing::WithParamInterface<std::tuple<Case, ReadPath>>
{
protected:
    // Runs before the test body, so the read path is already chosen when ReadOld takes the first
    // output.
    void SetUp() override { fInterpreter.SetReadByLines(std::get<1>(this->GetParam()) == ReadPath::ByLines); }
    const Case& Param() const { return std::get<0>(this->GetParam()); }
};

// Taking the array by reference keeps its length N, so a row added to a table is picked up without
// a count to maintain. The eleven rows of kLastCountCases, for example, give 22 tests.
template <typename Case, std::size_t N> auto OverBothReadPaths(const Case (&cases)[N])
{
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::Values(ReadPath::ByLines, ReadPath::Whole));
}

// --- server event lines and chat lines ---

TEST(IsDSEventTest, ClassifiesLinesByTheColonsBehindTheirMarker)
{
    // A colon makes a line chat, but only in the part that is examined. In "12:30:00:> Tom
    // released" the colons of the time stamp stand before the ":>" marker and do not count, so it
    // is an event; "12:30:00:> Tom: hello" has another one behind the marker and is chat. An empty
    // line or one of two characters has nothing left to examine and passes as an event.
    const std::pair<QString, bool> cases[] = {
        {u"Tom released"_s, true},
        {u"Tom: TASKINFO"_s, false},
        {u"Tom:hello"_s, false},
        // The first two characters are not examined.
        {u"T:om released"_s, true},
        {u"12:30:00:> Tom released"_s, true},
        {u"12:30:00:> Tom: hello"_s, false},
        {u""_s, true},
        {u"ab"_s, true},
    };
    for (const auto& [line, isEvent] : cases) {
        EXPECT_EQ(TServerOutputInterpreter::IsDSEvent(line), isEvent) << line.toStdString();
    }
}

// --- where the new lines begin ---

struct LastCountCase
{
    const char* name;
    QStringList old;
    QStringList now;
    // The index in now of the first new line, or -1 when nothing is new.
    int start;
};

// Shows the case by its name wherever GoogleTest prints the parameter of a test.
void PrintTo(const LastCountCase& c, std::ostream* out)
{
    *out << c.name;
}

// The last old line is looked up in the new output, and the lines before it must agree. In
// NewLinesAfterACut the old C is found at index 1 with B before it, so the new lines start at 2.
// In LaterOccurrenceWithOtherContext the "Tom landed." at index 4 follows B instead of A, so the
// one at index 2 counts and the start is 3. In TenLinesOfContextAtMost Q and R differ, but they
// stand eleven lines before T and are not compared. An old tail that is not found makes everything
// new, from 0.
const LastCountCase kLastCountCases[] = {
    {"IdenticalOutput", {u"A"_s, u"B"_s, u"C"_s}, {u"A"_s, u"B"_s, u"C"_s}, -1},
    {"SameLinesWithAFinalLineEnd", {u"A"_s, u"B"_s}, {u"A"_s, u"B"_s, u""_s}, -1},
    {"NothingRead", {u"A"_s}, {}, -1},
    {"FirstReading", {}, {u"A"_s, u"B"_s}, 0},
    {"TopCutAway", {u"A"_s, u"B"_s, u"C"_s, u"D"_s}, {u"C"_s, u"D"_s}, -1},
    {"NewLinesAfterACut", {u"A"_s, u"B"_s, u"C"_s}, {u"B"_s, u"C"_s, u"D"_s, u"E"_s}, 2},
    {"LaterOccurrenceWithOtherContext",
     {S, u"A"_s, u"Tom landed."_s},
     {S, u"A"_s, u"Tom landed."_s, u"B"_s, u"Tom landed."_s, u"C"_s},
     3},
    {"LatestAgreeingOccurrenceWins",
     {u"A"_s, u"Tom landed."_s},
     {u"A"_s, u"Tom landed."_s, u"B"_s, u"A"_s, u"Tom landed."_s, u"C"_s},
     5},
    {"OldTailGone", {u"X"_s, u"Y"_s}, {u"A"_s, u"B"_s}, 0},
    {"TenLinesOfContextAtMost",
     QStringList{u"Q"_s} +
         QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s} +
         QStringList{u"T"_s},
     QStringList{u"R"_s} +
         QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s} +
         QStringList{u"T"_s, u"N"_s},
     12},
    {"ContextBeforeTheFirstLineCountsAsEqual", {u"A"_s, u"B"_s, u"C"_s}, {u"C"_s, u"D"_s}, 1},
};

class LastCountTest : public TableTest<LastCountCase>
{
};

TEST_P(LastCountTest, FindsTheFirstNewLine)
{
    ReadOld(Param().old);
    ShowOutput(Param().now);
    // Only the window is read here. InterpretServerText is not called, so GetLastCount is tested
    // on its own against the text left by ReadOld.
    fInterpreter.ReadServerWindow(fWindow.status, fWindow.output);
    EXPECT_EQ(fInterpreter.GetLastCount(), Param().start);
}

INSTANTIATE_TEST_SUITE_P(Cases, LastCountTest, OverBothReadPaths(kLastCountCases), CaseName<LastCountCase>);

// --- what one reading reports ---

struct InterpretCase
{
    const char* name;
    QStringList old;
    QStringList now;
    // The complete list of handler calls of the second reading. Calls made while the old output
    // was read are not among them, as the empty list of IdenticalOutputTwice shows.
    QStringList calls;
};

// Has to stay in the namespace of its type, because GoogleTest finds PrintTo by argument-dependent
// lookup.
void PrintTo(const InterpretCase& c, std::ostream* out)
{
    *out << c.name;
}

// Tom is connected here but has not entered the game. The list is built from S at start-up, and
// the globals of one source file are initialised in the order of their definition, so it must stay
// below S and above the tables that use it.
const QStringList kTom = {S, u"Tom(7) connected."_s};

// Server-list calls come while the lines are read, the collected events follow, and the mirrored
// lines come last. Collected events keep an order of their own: connect, landing, crash and turn
// lines of CollectedEventsInTheirOrder are reported as 3, 6, 0 and 17. Names of one event are
// joined and repeats are kept, hence "Tom, Tom". A landing after a started task raises event 18 at
// once and is missing from the collected 17. In OldOutputGoneReadsFromTheLastServerStart the
// reading begins at index 1, so "A" is not mirrored.
const InterpretCase kInterpretCases[] = {
    {"IdenticalOutputTwice", kTom, kTom, {}},
    {"CrashesCollectedIntoOneEvent",
     kTom + QStringList{u"Anna(8) connected."_s},
     kTom + QStringList{u"Anna(8) connected."_s, u"Tom crashed."_s, u"Anna crashed."_s},
     {u"UserEvent 0 Tom"_s, u"UserEvent 0 Anna"_s, u"AddEvent 3 Tom, Anna"_s, u"Output Tom crashed."_s,
      u"Output Anna crashed."_s}},
    {"JoinTimeLimitTurnedOffIsNoTurnpoint",
     kTom,
     kTom + QStringList{u"Join time limit turned off."_s},
     {u"Output Join time limit turned off."_s}},
    {"LandOutRaisedAtOnceAndLeftOutOfTheLandings",
     kTom + QStringList{u"Ann(8) connected."_s, u"Tom started task."_s},
     kTom + QStringList{u"Ann(8) connected."_s, u"Tom started task."_s, u"Ann landed."_s, u"Tom landed."_s},
     {u"UserEvent 19 Ann"_s, u"UserEvent 19 Tom"_s, u"AddEvent 18 Tom"_s, u"UserEvent 12 Tom"_s,
      u"AddEvent 17 Ann"_s, u"Output Ann landed."_s, u"Output Tom landed."_s}},
    {"ChatLineAndEventLine",
     kTom,
     kTom + QStringList{u"Tom: TASKINFO"_s, u"Tom released"_s},
     {u"InfoText TASKINFO | Tom: TASKINFO"_s, u"InfoText SERVERINFO | Tom: TASKINFO"_s,
      u"InfoText RULES | Tom: TASKINFO"_s, u"VoteKick Tom: TASKINFO"_s, u"Abuse Tom: TASKINFO"_s,
      u"Talking Tom | Tom: TASKINFO"_s, u"UserEvent 5 Tom"_s, u"AddEvent 9 Tom"_s, u"Output Tom: TASKINFO"_s,
      u"Output Tom released"_s}},
    {"CrawlerHiddenButItsChatChecked",
     {S},
     {S, u"crawler: hello"_s, u"Crawler(7) connected."_s},
     {u"InfoText TASKINFO | crawler: hello"_s, u"InfoText SERVERINFO | crawler: hello"_s,
      u"InfoText RULES | crawler: hello"_s, u"VoteKick crawler: hello"_s, u"Abuse crawler: hello"_s,
      u"Talking crawler | crawler: hello"_s}},
    {"RestartEndsTheReading",
     kTom,
     kTom + QStringList{u"Tom crashed."_s, u"Dedicated server restarting."_s, u"Ann(8) connected."_s},
     {u"UserEvent 0 Tom"_s, u"AddEvent 3 Tom"_s, u"Output Tom crashed."_s,
      u"Output Dedicated server restarting."_s}},
    {"StopEndsTheReading",
     kTom,
     kTom + QStringList{u"Dedicated server stopped"_s, u"Tom crashed."_s},
     {u"Output Dedicated server stopped"_s}},
    {"FlightStartReachesTheLaterReports",
     kTom,
     kTom + QStringList{u"Tom released"_s, u"Flight started."_s, u"Tom released"_s},
     {u"UserEvent 5 Tom"_s, u"UserEvent 5 Tom [flight]"_s, u"AddEvent 9 Tom, Tom"_s, u"Output Tom released"_s,
      u"Output Flight started."_s, u"Output Tom released"_s}},
    {"AerotowStartsTheFlight",
     kTom,
     kTom + QStringList{u"Aerotow launching procedure started."_s, u"Tom broke the tow rope."_s},
     {u"UserEvent 9 Tom [flight]"_s, u"AddEvent 13 Tom"_s, u"Output Aerotow launching procedure started."_s,
      u"Output Tom broke the tow rope."_s}},
    {"CollectedEventsInTheirOrder",
     kTom,
     kTom + QStringList{u"Ann(8) connected."_s, u"Tom landed."_s, u"Tom crashed."_s, u"Tom turned TP1."_s},
     {u"Status Ann connected."_s, u"UserAdd Ann"_s, u"UserEvent 14 Ann"_s, u"UserCount"_s,
      u"UserEvent 19 Tom"_s, u"UserEvent 0 Tom"_s, u"UserEvent 2 Tom"_s, u"AddEvent 3 Tom"_s,
      u"AddEvent 6 Tom"_s, u"AddEvent 0 Ann"_s, u"AddEvent 17 Tom"_s, u"Output Ann(8) connected."_s,
      u"Output Tom landed."_s, u"Output Tom crashed."_s, u"Output Tom turned TP1."_s}},
    {"OldOutputGoneReadsFromTheLastServerStart",
     {u"X1"_s, u"X2"_s},
     {u"A"_s, S, u"Tom(7) connected."_s, u"Tom crashed."_s},
     {u"UpdateServerList"_s, u"Status Tom connected."_s, u"UserAdd Tom"_s, u"UserEvent 14 Tom"_s,
      u"UserCount"_s, u"UserEvent 0 Tom"_s, u"AddEvent 3 Tom"_s, u"AddEvent 0 Tom"_s, u"Output "_s + S,
      u"Output Tom(7) connected."_s, u"Output Tom crashed."_s}},
    {"WithoutAServerStartFromTheFirstLine",
     {u"X1"_s},
     {u"A"_s, u"Tom(7) connected."_s},
     {u"Status Tom connected."_s, u"UserAdd Tom"_s, u"UserEvent 14 Tom"_s, u"UserCount"_s,
      u"AddEvent 0 Tom"_s, u"Output A"_s, u"Output Tom(7) connected."_s}},
    {"BlankLinesNotMirrored",
     kTom,
     kTom + QStringList{u""_s, u"   "_s, u"Tom crashed."_s},
     {u"UserEvent 0 Tom"_s, u"AddEvent 3 Tom"_s, u"Output Tom crashed."_s}},
    {"JoinTimeChangeReported",
     kTom,
     kTom + QStringList{u"Join time limit changed to 15 minutes."_s},
     {u"UpdateJoinTime 2"_s, u"Output Join time limit changed to 15 minutes."_s}},
    {"ConnectNameCutBeforeItsBracket",
     {S},
     {S, u"Tom Smith(12) connected."_s},
     {u"Status Tom Smith connected."_s, u"UserAdd Tom Smith"_s, u"UserEvent 14 Tom Smith"_s, u"UserCount"_s,
      u"AddEvent 0 Tom Smith"_s, u"Output Tom Smith(12) connected."_s}},
};

class InterpretTest : public TableTest<InterpretCase>
{
};

TEST_P(InterpretTest, ReportsTheNewLinesInOrder)
{
    ReadOld(Param().old);
    Cycle(Param().now);
    // Whole lists are compared, so a missing, extra or misplaced call fails the test.
    EXPECT_EQ(fHandler.Calls, Param().calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterpretTest, OverBothReadPaths(kInterpretCases), CaseName<InterpretCase>);

// --- the pilot lines one by one ---

struct PatternCase
{
    const char* name;
    QString line;
    // The calls without the mirrored line, which the test adds at the end itself.
    QStringList calls;
    QString pilot;
    // The flags of the named pilot after the line was read, as StateOf writes them.
    QString state;
};

void PrintTo(const PatternCase& c, std::ostream* out)
{
    *out << c.name;
}

// The usual pair of calls for one line about Tom. The two kinds of event are numbered separately
// and at no fixed distance, as Reported(0, 3) and Reported(2, 6) show, so both numbers have to be
// given.
QStringList Reported(int serverlistEvent, int automaticEvent)
{
    return {u"UserEvent %1 Tom"_s.arg(serverlistEvent), u"AddEvent %1 Tom"_s.arg(automaticEvent)};
}

// Tom's state before the line of a row is read. Rows that expect it check that their line is
// reported without changing his flags.
const QString kTomJoined = u"connected joined"_s;

// Release, a broken tow rope and trouble behind the towplane also prove that the pilot is flying,
// so these rows gain the flight flag. Landed expects event 17 and not 18, because Tom has not
// started a task here. Both restart lines reach the server list but raise no automatic event.
// CollidedWith reports Tom alone, since the name is the text before the pattern and Ann stands
// behind it.
const PatternCase kPatternCases[] = {
    {"Crashed", u"Tom crashed."_s, Reported(0, 3), u"Tom"_s, u"connected joined crashed"_s},
    {"CompletedTask", u"Tom completed task."_s, Reported(1, 4), u"Tom"_s, u"connected joined finished"_s},
    {"Turned", u"Tom turned TP1."_s, Reported(2, 6), u"Tom"_s, u"connected joined turned=1"_s},
    {"EnteredCloud", u"Tom entered cloud."_s, Reported(3, 7), u"Tom"_s, kTomJoined},
    {"TestedFlutter", u"Tom tested flutter."_s, Reported(4, 8), u"Tom"_s, kTomJoined},
    {"Released", u"Tom released"_s, Reported(5, 9), u"Tom"_s, u"connected joined flight"_s},
    {"EnteredPenaltyZone", u"Tom entered penalty zone."_s, Reported(6, 10), u"Tom"_s, kTomJoined},
    {"LeftPenaltyZone", u"Tom left penalty zone."_s, Reported(7, 11), u"Tom"_s, kTomJoined},
    {"FoundLift", u"Tom found an outstanding lift."_s, Reported(8, 12), u"Tom"_s, kTomJoined},
    {"BrokeTowRope", u"Tom broke the tow rope."_s, Reported(9, 13), u"Tom"_s, u"connected joined flight"_s},
    {"TroubleFollowingTowplane", u"Tom has trouble following the towplane."_s, Reported(10, 14), u"Tom"_s,
     u"connected joined flight"_s},
    {"RepairedPlane", u"Tom repaired his plane on the fly."_s, Reported(11, 15), u"Tom"_s, kTomJoined},
    {"Landed",
     u"Tom landed."_s,
     {u"UserEvent 19 Tom"_s, u"AddEvent 17 Tom"_s},
     u"Tom"_s,
     u"connected joined landed"_s},
    {"EnteredGame",
     u"Tom entered the game."_s,
     {u"UserJoined Tom"_s, u"UserEvent 13 Tom"_s, u"UserCount"_s, u"AddEvent 19 Tom"_s},
     u"Tom"_s,
     kTomJoined},
    {"RestartedTask",
     u"Tom restarted task."_s,
     {u"UserEvent 16 Tom"_s},
     u"Tom"_s,
     u"connected joined task"_s},
    {"Restarted", u"Tom restarted."_s, {u"UserEvent 17 Tom"_s}, u"Tom"_s, kTomJoined},
    {"Connected",
     u"Ann(8) connected."_s,
     {u"Status Ann connected."_s, u"UserAdd Ann"_s, u"UserEvent 14 Ann"_s, u"UserCount"_s,
      u"AddEvent 0 Ann"_s},
     u"Ann"_s,
     u"connected"_s},
    {"Disconnected",
     u"Tom disconnected."_s,
     {u"Status Tom disconnected."_s, u"UserDelete Tom"_s, u"UserEvent 15 Tom"_s, u"UserCount"_s},
     u"Tom"_s,
     u"disconnected"_s},
    {"StartedTask", u"Tom started task."_s, Reported(18, 22), u"Tom"_s, u"connected joined task"_s},
    {"LeftCloud", u"Tom left cloud."_s, Reported(20, 23), u"Tom"_s, kTomJoined},
    {"PenaltyWrongEntrance", u"Tom got penalty for wrong turnpoint window entrance"_s, Reported(21, 24),
     u"Tom"_s, kTomJoined},
    {"PenaltyTouchingWindow", u"Tom got penalty for touching turnpoint window"_s, Reported(22, 25), u"Tom"_s,
     kTomJoined},
    {"HasEaten", u"Tom has eaten a tail knuckle."_s, Reported(23, 26), u"Tom"_s, kTomJoined},
    {"LikesGForces", u"Tom likes G-forces"_s, Reported(24, 27), u"Tom"_s, kTomJoined},
    {"RippedWing", u"Tom ripped his wing off"_s, Reported(25, 28), u"Tom"_s, kTomJoined},
    {"CollidedWith", u"Tom collided with Ann."_s, Reported(26, 29), u"Tom"_s, kTomJoined},
    {"WinchTrouble", u"Tom has trouble with winch launching."_s, Reported(27, 30), u"Tom"_s, kTomJoined},
};

class PilotPatternTest : public TableTest<PatternCase>
{
};

TEST_P(PilotPatternTest, ReportsThePilotAndChangesTheList)
{
    // Tom has already entered the game, so the expected states can show which flags a line adds or
    // removes. The Connected row looks at Ann, who has not entered, and so expects "connected"
    // alone.
    const QStringList old = kTom + QStringList{u"Tom entered the game."_s};
    ReadOld(old);
    Cycle(old + QStringList{Param().line});
    EXPECT_EQ(fHandler.Calls, Param().calls + QStringList{u"Output "_s + Param().line});
    EXPECT_EQ(StateOf(Param().pilot), Param().state);
}

INSTANTIATE_TEST_SUITE_P(Cases, PilotPatternTest, OverBothReadPaths(kPatternCases), CaseName<PatternCase>);

// --- what the pilot list ends up with ---

struct PilotStateCase
{
    const char* name;
    QStringList output;
    QString pilot;
    // The flags of the pilot, or "none" when the list does not hold the name.
    QString state;
};

void PrintTo(const PilotStateCase& c, std::ostream* out)
{
    *out << c.name;
}

// A restart clears the landing in both restart rows, but the rest depends on the finish. With
// "completed task" before it, flight, task, finished and turned=1 survive; after a mere crash only
// "connected joined" is left. Connecting again under another number starts a fresh entry, without
// traces of the disconnect.
const PilotStateCase kPilotStateCases[] = {
    {"ReconnectUnderANewId",
     {S, u"Tom(7) connected."_s, u"Tom disconnected."_s, u"Tom(9) connected."_s},
     u"Tom"_s,
     u"connected"_s},
    {"RestartAfterFinishKeepsTheFinish",
     {S, u"Tom(7) connected."_s, u"Tom entered the game."_s, u"Tom released"_s, u"Tom started task."_s,
      u"Tom turned A."_s, u"Tom completed task."_s, u"Tom landed."_s, u"Tom restarted."_s},
     u"Tom"_s,
     u"connected joined flight task finished turned=1"_s},
    {"RestartWithoutFinishStartsAgain",
     {S, u"Tom(7) connected."_s, u"Tom entered the game."_s, u"Tom released"_s, u"Tom started task."_s,
      u"Tom turned A."_s, u"Tom crashed."_s, u"Tom restarted."_s},
     u"Tom"_s,
     u"connected joined"_s},
    {"CrawlerNeverListed",
     {S, u"CRAWLER(3) connected."_s, u"crawler entered the game."_s},
     u"CRAWLER"_s,
     u"none"_s},
    {"LinesOfAnUnknownPilotChangeNothing", {S, u"Ann crashed."_s}, u"Ann"_s, u"none"_s},
    {"NamesLookedUpIgnoringCase",
     {S, u"Tom(7) connected."_s, u"TOM crashed."_s},
     u"Tom"_s,
     u"connected crashed"_s},
};

class PilotStateTest : public TableTest<PilotStateCase>
{
};

TEST_P(PilotStateTest, FollowsTheOutput)
{
    // There is no ReadOld before this, so the whole output is new and the state results from a
    // single reading.
    Cycle(Param().output);
    EXPECT_EQ(StateOf(Param().pilot), Param().state);
}

INSTANTIATE_TEST_SUITE_P(Cases, PilotStateTest, OverBothReadPaths(kPilotStateCases), CaseName<PilotStateCase>);

// --- single behaviours ---

using OutputInterpreterTest = InterpreterFixture;

TEST_F(OutputInterpreterTest, AfterARestartLineTheNextReadingStartsAtTheLastServerStart)
{
    ReadOld(kTom);
    const QStringList restarted =
        kTom + QStringList{u"Dedicated server restarting."_s, S, u"Ann(8) connected."_s};
    // The restart line at index 2 ends this reading before the new start line and Ann are reached.
    // The remembered text is emptied with it, which is what makes the next reading search for the
    // last server start.
    EXPECT_TRUE(Cycle(restarted).serverRestarted);
    EXPECT_TRUE(fInterpreter.LastServerText().IsEmpty());
    fHandler.Calls.clear();

    // The same output is read again, now from the start line at index 3. Ann is reported for the
    // first time, and Tom's connect line at index 1 is not reported a second time.
    const TInterpretation next = Cycle(restarted);
    EXPECT_FALSE(next.serverRestarted);
    EXPECT_EQ(fHandler.Calls,
              (QStringList{u"UpdateServerList"_s, u"Status Ann connected."_s, u"UserAdd Ann"_s,
                           u"UserEvent 14 Ann"_s, u"UserCount"_s, u"AddEvent 0 Ann"_s, u"Output "_s + S,
                           u"Output Ann(8) connected."_s}));
}

TEST_F(OutputInterpreterTest, LinesAfterAStopLineAreNeverRead)
{
    // The crash at index 3 stands behind the stop line and is passed over.
    ReadOld(kTom);
    const QStringList stopped = kTom + QStringList{u"Dedicated server stopped"_s, u"Tom crashed."_s};
    EXPECT_TRUE(Cycle(stopped).serverStopped);
    fHandler.Calls.clear();

    // Unlike after a restart, the whole output is remembered after a stop. The next reading
    // therefore starts at the landing at index 4, and the crash at index 3 is lost for good: Tom
    // ends up landed but not crashed.
    Cycle(stopped + QStringList{u"Tom landed."_s});
    EXPECT_EQ(fHandler.Calls,
              (QStringList{u"UserEvent 19 Tom"_s, u"AddEvent 17 Tom"_s, u"Output Tom landed."_s}));
    EXPECT_EQ(StateOf(u"Tom"_s), u"connected landed"_s);
}

TEST_F(OutputInterpreterTest, FirstRunRebuildsThePilotListWithoutTextsOrChatChecks)
{
    fInterpreter.SetFirstRun(true);
    // Without a running timer the chat line could not show up as a restart of it.
    fHandler.QuietTimerRunning = true;
    Cycle({u"Old race"_s, S, u"Tom(7) connected."_s, u"Tom entered the game."_s, u"Tom started task."_s,
           u"Tom: hello"_s, u"Ann(8) connected."_s, u"Ann entered the game."_s, u"Tom landed."_s,
           u"Ann crashed."_s});

    EXPECT_EQ(StateOf(u"Tom"_s), u"connected joined task landed"_s);
    EXPECT_EQ(StateOf(u"Ann"_s), u"connected joined crashed"_s);
    // Tom lands with a started and unfinished task, which raises event 18 straight away. The
    // collected events, such as both connects and Ann's crash, are held back on a first run.
    EXPECT_EQ(fHandler.Only(u"AddEvent"_s), QStringList{u"AddEvent 18 Tom"_s});
    // Seven lines about pilots give one call each, and Tom's landing adds a second one, number 12,
    // for landing out.
    EXPECT_EQ(fHandler.Only(u"UserEvent"_s).size(), 8);
    for (const QString& chatCheck : {u"InfoText"_s, u"VoteKick"_s, u"Abuse"_s, u"Talking"_s}) {
        EXPECT_TRUE(fHandler.Only(chatCheck).isEmpty()) << chatCheck.toStdString();
    }
    // The chat line still restarts the timer, although the other chat checks are left out.
    EXPECT_EQ(fHandler.Only(u"QuietTimerRestarted"_s).size(), 1);
    // Ten lines are shown, but "Old race" stands before the server start and is not read.
    EXPECT_EQ(fHandler.Only(u"Output"_s).size(), 9);
    EXPECT_EQ(fHandler.Only(u"Output"_s).first(), u"Output "_s + S);
}

TEST_F(OutputInterpreterTest, JoinTimeLimitLinesSetTheServersLimitWhenTheyCarryANumber)
{
    // The rows build on each other, since one server setting runs through them all. The limit goes
    // from 15 to 20, stays at 20 for "soon" and for the missing number, and then takes 0, which is
    // a valid number. Capitals in the line make no difference.
    const std::pair<QString, int> cases[] = {
        {u"Join time limit changed to 15 minutes."_s, 15}, {u"JOIN TIME LIMIT CHANGED TO 20"_s, 20},
        {u"Join time limit changed to soon."_s, 20},       {u"Join time limit changed to"_s, 20},
        {u"Join time limit changed to 0 minutes."_s, 0},
    };
    QStringList output = {S};
    ReadOld(output);
    for (const auto& [line, limit] : cases) {
        // The output grows by one line per round, so each reading finds exactly this line as new.
        output << line;
        fHandler.Calls.clear();
        // The 3 comes back in "UpdateJoinTime 3", also for the lines without a number; the limit
        // itself is kept at the first server.
        Cycle(output, 3);
        EXPECT_EQ(fConfiguration.DedicatedServers[0].JoinTimeLimit, limit) << line.toStdString();
        EXPECT_EQ(fHandler.Calls, (QStringList{u"UpdateJoinTime 3"_s, u"Output "_s + line}));
    }
}

TEST_F(OutputInterpreterTest, ChatRestartsTheQuietTimerOnlyWhileItRuns)
{
    fInterpreter.CheckForTalking(u"Tom: hi");
    EXPECT_TRUE(fHandler.Calls.isEmpty());
    fHandler.QuietTimerRunning = true;
    // A blank text is no talk, so even a running timer is left alone.
    fInterpreter.CheckForTalking(u"   ");
    EXPECT_TRUE(fHandler.Calls.isEmpty());
    fInterpreter.CheckForTalking(u"Tom: hi");
    EXPECT_EQ(fHandler.Calls, QStringList{u"QuietTimerRestarted"_s});
}

TEST_F(OutputInterpreterTest, PilotNamesAreTheUntrimmedTextBeforeThePatternAndNeverTheCrawler)
{
    struct NameCase
    {
        QString list;
        QString line;
        QString pattern;
        bool matched;
        QString name;
        QString listAfter;
    };
    // On a match the name is added to the list, behind ", " if the list already has one. The third
    // row cuts at the first of two patterns and keeps the leading space, giving " Tom". Patterns
    // are matched with their exact letter case, and a refused crawler leaves the list as it was.
    const NameCase cases[] = {
        {u""_s, u"Tom crashed."_s, u" crashed."_s, true, u"Tom"_s, u"Tom"_s},
        {u"Ann"_s, u"Tom crashed."_s, u" crashed."_s, true, u"Tom"_s, u"Ann, Tom"_s},
        {u""_s, u" Tom crashed. crashed."_s, u" crashed."_s, true, u" Tom"_s, u" Tom"_s},
        {u"Ann"_s, u"Tom crashed."_s, u" landed."_s, false, u""_s, u"Ann"_s},
        {u""_s, u"Tom CRASHED."_s, u" crashed."_s, false, u""_s, u""_s},
        {u"Ann"_s, u"Crawler(3) crashed."_s, u" crashed."_s, false, u""_s, u"Ann"_s},
    };
    for (const NameCase& test : cases) {
        QString list = test.list;
        // A value left over from before has to be cleared when nothing matches, so the rows
        // without a match expect an empty name.
        QString name = u"stale"_s;
        EXPECT_EQ(fInterpreter.GetUserFromString(list, test.line, test.pattern, name), test.matched)
            << test.line.toStdString();
        EXPECT_EQ(name, test.name);
        EXPECT_EQ(list, test.listAfter);
    }
    // The text before a bracket must equal the crawler's name in any letter case. A longer name
    // that merely begins with it is an ordinary pilot.
    EXPECT_TRUE(fInterpreter.IgnoreThisUser(u"crawler"));
    EXPECT_TRUE(fInterpreter.IgnoreThisUser(u"Crawler(7"));
    EXPECT_FALSE(fInterpreter.IgnoreThisUser(u"Crawler 2"));
    EXPECT_FALSE(fInterpreter.IgnoreThisUser(u"CRAWLERS"));
}

TEST_F(OutputInterpreterTest, WithoutACrawlerNameEveryLineIsMirrored)
{
    // An empty text is contained in every string, so a plain search for the cleared name would
    // hide both lines.
    fConfiguration.CTDB.NameOfServerCrawler.clear();
    Cycle({S, u"Tom: hello"_s});
    EXPECT_EQ(fHandler.Only(u"Output"_s), (QStringList{u"Output "_s + S, u"Output Tom: hello"_s}));
}

TEST_F(OutputInterpreterTest, AnOutputLongerThanOneReadIsFollowedAtItsNewestLines)
{
    QStringList output = kTom;
    ReadOld(output);
    for (qsizetype length = 0; length < 70000;) {
        output << u"Filler line number %1 of a long race"_s.arg(output.size());
        // The 2 stands for the line end. The first filler line has 35 characters and so counts as
        // 37.
        length += output.last().size() + 2;
    }
    // Makes the long output the old one, so that only the crash is new in the next reading.
    ReadOld(output);
    Cycle(output + QStringList{u"Tom crashed."_s});

    EXPECT_EQ(fHandler.Calls,
              (QStringList{u"UserEvent 0 Tom"_s, u"AddEvent 3 Tom"_s, u"Output Tom crashed."_s}));
    // Tom is still known, although his connect line has dropped out of the part that is read.
    EXPECT_EQ(StateOf(u"Tom"_s), u"connected crashed"_s);
    const TServerTextLines& seen = fInterpreter.ServerText();
    EXPECT_LE(seen.Text().size(), static_cast<qsizetype>(TServerOutputInterpreter::kOutputReadLimit - 1));
    // The cut at the top falls between lines: the first one kept is a complete filler line, not
    // the rest of one.
    EXPECT_TRUE(seen.Line(0).startsWith(u"Filler line number "));
    EXPECT_EQ(seen.Line(seen.Count() - 1), u"Tom crashed.");
}

TEST_F(OutputInterpreterTest, AVanishedWindowReadsAsNothingNew)
{
    ReadOld(kTom);
    fInterpreter.ReadServerWindow(0, 0);
    EXPECT_TRUE(fInterpreter.ServerText().IsEmpty());
    EXPECT_TRUE(fInterpreter.ServerStatusList().isEmpty());
    fInterpreter.InterpretServerText(2);
    EXPECT_TRUE(fHandler.Calls.isEmpty());
    // The empty reading does not replace the remembered lines, so Tom's output is still there to
    // compare with.
    EXPECT_EQ(fInterpreter.LastServerText().Count(), kTom.size());
}

TEST_F(OutputInterpreterTest, ReadsTheStatusBoxInItsOrder)
{
    fInterpreter.ReadServerWindow(fWindow.status, fWindow.output);
    EXPECT_EQ(fInterpreter.ServerStatusList(), QStringList{u"Server not running"_s});
}

TEST_F(OutputInterpreterTest, ServerStartLineIsRemembered)
{
    EXPECT_FALSE(fInterpreter.ServerStarted());
    Cycle({u"Loading"_s, S});
    EXPECT_TRUE(fInterpreter.ServerStarted());
}

} // namespace
