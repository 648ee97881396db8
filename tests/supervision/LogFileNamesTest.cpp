/*
 * Checks how a log file name pattern is expanded, from server name, dates, flight plan and race
 * number to the replacement of unsafe characters. The fixture prepares a server with known values
 * for the placeholders, and a table of patterns runs against it. A separate test uses the base
 * fixture without that preparation to pin down the fallback texts.
 */
#include "supervision/LogFileNames.h"

#include "ServerLogsFixture.h"
#include "scheduler/CaseName.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The server "My:Server" (shown as "Server 0") flies "race_task.fpl"; its task was first seen running
// at 2012-02-03 22:30:00 UTC; its race result file of race 17 was just written; now is 2012-02-04
// 13:05:07 UTC.
class FileNameFixture : public ServerLogsFixture
{
public:
    FileNameFixture()
    {
        ActivateFlightPlan(u"race_task.fpl"_s);
        fLogs->OnGiveMeStartDateTime = [] {
            return TDateTime::fromDateAndTime(QDate(2012, 2, 3), QTime(22, 30, 0));
        };
        // The scan comes before the write, so the result file of race 17 is new to the logs when a
        // name is requested.
        fLogs->ScanRaceResultFiles();
        WriteRaceResult(u"DSRace 17 result.csv"_s, RaceResultOf({{u"Tom"_s, u"T1"_s}}));
    }
};

struct FileNameCase
{
    std::string name;
    QString pattern;
    // When true, unsafe characters become "-", turning "My:Server" into "My-Server"; when false,
    // the colon stays, as a mail-like subject line needs.
    bool makeSafe;
    QString result;
};

// Placeholders match in any case: <DATE>, <Date> and <date> each give 2012.02.04. Times are
// written with dots, so 13:05:07 appears as 13.05.07.
const FileNameCase kFileNameCases[] = {
    {"ServerNameAndDateInAnyCase", u"<SERVERNAME>_<date>.txt"_s, true, u"My-Server_2012.02.04.txt"_s},
    {"SubjectIsNotMadeSafe", u"Pendrel, Server: <SERVERNAME>"_s, false, u"Pendrel, Server: My:Server"_s},
    {"DisplayName", u"<DisplayName>.txt"_s, true, u"Server 0.txt"_s},
    {"TimeWithDots", u"<TIME>"_s, true, u"13.05.07"_s},
    {"StartDateAndTime", u"<STARTDATE>_<STARTTIME>"_s, true, u"2012.02.03_22.30.00"_s},
    {"FlightPlanWithItsExtension", u"<FPL>.log"_s, true, u"race_task.fpl.log"_s},
    {"RaceNumberOfTheNewResultFile", u"race-<RACENUMBER>.csv"_s, true, u"race-17.csv"_s},
    {"EveryOccurrence", u"<DATE>-<Date>"_s, true, u"2012.02.04-2012.02.04"_s},
    {"PatternIsTrimmed", u"  log.txt  "_s, true, u"log.txt"_s},
    {"EveryUnsafeCharacter", u"a:b\\c/d?e*f<g>h|i[j]k"_s, true, u"a-b-c-d-e-f-g-h-i-j-k"_s},
    {"UnknownPlaceholderStays", u"<WHO>"_s, false, u"<WHO>"_s},
};

class FileNameTest : public FileNameFixture, public ::testing::WithParamInterface<FileNameCase>
{
};

TEST_P(FileNameTest, PatternGivesName)
{
    const FileNameCase& c = GetParam();
    EXPECT_EQ(fLogs->GetFullFilename(c.pattern, c.makeSafe), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileNameTest, ::testing::ValuesIn(kFileNameCases), CaseName<FileNameCase>);

// Without a start time the date falls back to 1900.01.01 00.00.00. A missing flight plan leaves
// nothing between the bars, whereas a missing race number gets a visible text.
TEST_F(ServerLogsFixture, StartDateNotSetIsTheEmptyDateAndNoTaskNoFlightPlan)
{
    EXPECT_EQ(fLogs->GetFullFilename(u"<STARTDATE> <STARTTIME>|<FPL>|<RACENUMBER>"_s, false),
              u"1900.01.01 00.00.00||UnknownRaceNumber"_s);
}

} // namespace
