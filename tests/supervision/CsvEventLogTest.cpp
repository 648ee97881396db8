/*
 * Checks the CSV event log from its parts up to whole rows: how a single field is quoted, how a
 * race result line yields a pilot and his competition number, and how a stamped memo line becomes
 * a row that uses both. CsvRowFixture writes a small race result file and reads it into the
 * numbers, which the log is constructed with to look pilots up. The expectations stand in tables,
 * so a new rule is usually one more entry there.
 */
#include "supervision/CsvEventLog.h"

#include "TestSupport.h"
#include "scheduler/CaseName.h"
#include "supervision/CompetitionNumbers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Tom flies with the number "T1"; Anna is not in the race result file.
class CsvRowFixture
{
public:
    CsvRowFixture()
    {
        const QString file = fFolder.filePath(u"DSRace1 result.csv"_s);
        // The file has its header line like a real one; reading it must not disturb Tom's entry.
        writeBytes(
            file, "Rank,ID,Name,Country,CN,Status,Distance,Time\r\n1,10,Tom,,T1,Finished,100.0,01:00:00\r\n");
        fNumbers.ReadRaceResultFile(file);
    }

    QTemporaryDir fFolder;
    TCompetitionNumbers fNumbers;
    // Members are initialised in the order of their declaration, so this has to stay below
    // fNumbers.
    TCsvEventLog fCsv{fNumbers};
};

// The blank between date and time is why the stamp is quoted in the expected rows.
const QString kStamp = u"2012-02-04 13:05:07"_s;

struct CsvRowCase
{
    std::string name;
    QString serverLine; // what the server wrote; the memo line has the stamp in front
    bool saveEventsOnly;
    // A null string means that the line gives no row.
    QString row;
};

// A row is the stamp followed by triplets of name, number and event, separated by semicolons. A
// collision appends a second triplet with the general event, so that "Tom collided with Anna."
// gives seven fields. For the tail knuckle the first triplet belongs to the server, and the second
// takes "Tom's" as the name, which has no entry in the race results, hence the empty number.
const CsvRowCase kCsvRowCases[] = {
    {"PilotLanded", u"Tom landed."_s, false, u"\"2012-02-04 13:05:07\";Tom;T1;Landed"_s},
    {"PilotWithoutRaceResult", u"Anna landed."_s, false, u"\"2012-02-04 13:05:07\";Anna;;Landed"_s},
    {"CollidedWithPilotGivesTwoTriplets", u"Tom collided with Anna."_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;\"collided with Anna.\";Tom;T1;\"Collided with someone\""_s},
    {"CollidedWithTreesGivesTwoTriplets", u"Tom collided with trees."_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;\"Collided with trees\";Tom;T1;\"Collided with someone\""_s},
    {"TurnedKeepsTheTurnpoint", u"Tom turned Turnpoint 1 (Lienz)"_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;\"turned Turnpoint 1 (Lienz)\""_s},
    {"RestartedIsNotFlightStarted", u"Tom restarted."_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;Restarted"_s},
    {"RestartedTaskIsNotStartedTask", u"Tom restarted task."_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;\"Restarted task\""_s},
    {"FlightStarted", u"Flight started."_s, false,
     u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Flight started\""_s},
    {"ServerStartedKeepsTheLine", u"Dedicated server started"_s, false,
     u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Dedicated server started\""_s},
    {"JoinTimeLimitKeepsTheLine", u"Join time limit changed to 15 minutes."_s, false,
     u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Join time limit changed to 15 minutes.\""_s},
    {"AdminPasswordIsNotRepeated", u"Admin password set to topsecret"_s, false,
     u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Set admin password\""_s},
    // As the server writes it: the name, then the pilot's ID.
    {"ConnectedPilot", u"Tom(101) connected."_s, false, u"\"2012-02-04 13:05:07\";Tom;T1;Connected"_s},
    {"TailKnuckleIsPilotAndServerEvent", u"Tom's tail knuckles."_s, false,
     u"\"2012-02-04 13:05:07\";SERVER;EVENT;\"Tom's tail knuckles.\";Tom's;;\"Eating tail knuckle\""_s},
    {"UnknownEvent", u"The weather changed"_s, false,
     u"\"2012-02-04 13:05:07\";\"UNKNOWN EVENT\";\"UNKNOWN EVENT\";\"The weather changed\""_s},
    {"ChatOfTheServer", u"Server: hello"_s, false, u"\"2012-02-04 13:05:07\";Server;TEXT;hello"_s},
    {"ChatOfAPilot", u"Tom: good luck all"_s, false, u"\"2012-02-04 13:05:07\";Tom;T1;\"good luck all\""_s},
    {"ChatLeftOutWithEventsOnly", u"Tom: good luck all"_s, true, QString()},
    {"EventKeptWithEventsOnly", u"Tom landed."_s, true, u"\"2012-02-04 13:05:07\";Tom;T1;Landed"_s},
    {"ChatWithSeparatorAndQuotes", u"Tom: say \"hi\"; then go"_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;\"say \"\"hi\"\"; then go\""_s},
    {"ChatStartingLikeAFormula", u"Tom: =HYPERLINK(\"x\")"_s, false,
     u"\"2012-02-04 13:05:07\";Tom;T1;\"'=HYPERLINK(\"\"x\"\")\""_s},
    {"PilotNameLikeAFormula", u"=1+2 landed."_s, false, u"\"2012-02-04 13:05:07\";\"'=1+2\";;Landed"_s},
};

// GoogleTest creates a new object for each case, so the race result file is written and read
// afresh and cases cannot influence each other.
class CsvRowTest : public ::testing::TestWithParam<CsvRowCase>, public CsvRowFixture
{
};

TEST_P(CsvRowTest, RowOfMemoLine)
{
    const CsvRowCase& c = GetParam();
    // The memo puts ":> " between the stamp and the server's line; the log has to split there
    // although the stamp itself contains colons.
    EXPECT_EQ(fCsv.GetCSVForLog(kStamp + u":> "_s + c.serverLine, c.saveEventsOnly), c.row);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvRowTest, ::testing::ValuesIn(kCsvRowCases), CaseName<CsvRowCase>);

struct CsvFieldCase
{
    std::string name;
    QString field;
    QString written;
};

// Quotes are needed for a blank, a semicolon, a quote, a tab or a line break, but not for a comma,
// as the separator is the semicolon. A field that starts with =, +, - or @ would be taken for a
// formula by a spreadsheet, so it gets an apostrophe in front and quotes around it: -1 is written
// as "'-1". The same sign further inside, as in a=b, changes nothing.
const CsvFieldCase kCsvFieldCases[] = {
    {"Plain", u"Landed"_s, u"Landed"_s},
    {"Empty", QString(), QString()},
    {"CommaNeedsNoQuotes", u"Smith,John"_s, u"Smith,John"_s},
    {"Blank", u"Flight started"_s, u"\"Flight started\""_s},
    {"Separator", u"a;b"_s, u"\"a;b\""_s},
    {"QuoteIsDoubled", u"the \"Ace\""_s, u"\"the \"\"Ace\"\"\""_s},
    {"LineBreak", u"two\nlines"_s, u"\"two\nlines\""_s},
    {"Tab", u"a\tb"_s, u"\"a\tb\""_s},
    {"LeadingEqualsIsText", u"=SUM(A1)"_s, u"\"'=SUM(A1)\""_s},
    {"LeadingPlusIsText", u"+49"_s, u"\"'+49\""_s},
    {"LeadingMinusIsText", u"-1"_s, u"\"'-1\""_s},
    {"LeadingAtIsText", u"@cmd"_s, u"\"'@cmd\""_s},
    {"EqualsInsideIsPlain", u"a=b"_s, u"a=b"_s},
};

class CsvFieldTest : public ::testing::TestWithParam<CsvFieldCase>
{
};

TEST_P(CsvFieldTest, FieldAsWritten)
{
    EXPECT_EQ(TCsvEventLog::CsvField(GetParam().field), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvFieldTest, ::testing::ValuesIn(kCsvFieldCases), CaseName<CsvFieldCase>);

struct CompetitionNumberCase
{
    std::string name;
    QString line;
    QString pilot;
    QString number;
};

// Splitting at commas makes the name the third field and the number the fifth, so an empty country
// must still hold its place: "3,12,Anna,,A7" gives Anna and A7 although no comma follows the
// number. With three fields the name is still found and the number is empty. A first name in front
// of a dot shrinks to its initial, John.Smith to J.Smith. The header is treated like any other
// line.
const CompetitionNumberCase kCompetitionNumberCases[] = {
    {"ResultLine", u"1,10,Tom,AT,T1,Finished,100.0,01:00:00"_s, u"Tom"_s, u"T1"_s},
    {"FirstNameBecomesInitial", u"2,11,John.Smith,GB,JS,Landed,0.0,"_s, u"J.Smith"_s, u"JS"_s},
    {"NumberIsTheLastField", u"3,12,Anna,,A7"_s, u"Anna"_s, u"A7"_s},
    {"TooFewFields", u"4,13,Eve"_s, u"Eve"_s, QString()},
    {"HeaderLine", u"Rank,ID,Name,Country,CN,Status"_s, u"Name"_s, u"CN"_s},
};

class CompetitionNumberTest : public ::testing::TestWithParam<CompetitionNumberCase>
{
};

TEST_P(CompetitionNumberTest, PairOfLine)
{
    const auto [pilot, number] = TCompetitionNumbers::PairOfLine(GetParam().line);
    EXPECT_EQ(pilot, GetParam().pilot);
    EXPECT_EQ(number, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompetitionNumberTest, ::testing::ValuesIn(kCompetitionNumberCases),
                         CaseName<CompetitionNumberCase>);

TEST(CompetitionNumbers, NamesAreFoundWithoutRegardToCaseAndTheServerIsText)
{
    CsvRowFixture race;
    EXPECT_EQ(race.fNumbers.GetCNNumberForName(u"tOM"_s), u"T1"_s);
    // The server has no competition number; this word fills the number column of its chat rows
    // instead.
    EXPECT_EQ(race.fNumbers.GetCNNumberForName(u"server"_s), u"TEXT"_s);
    EXPECT_EQ(race.fNumbers.GetCNNumberForName(u"Anna"_s), QString());
}

TEST(CompetitionNumbers, NoFileLeavesNoNumbers)
{
    CsvRowFixture race;
    // The fixture has already loaded Tom's number, so the empty result below shows that a read
    // without a file drops the old numbers.
    race.fNumbers.ReadRaceResultFile(QString());
    EXPECT_EQ(race.fNumbers.GetCNNumberForName(u"Tom"_s), QString());
}

} // namespace
