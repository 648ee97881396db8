/*
 * Checks how the race number is taken from the name of a result file, and how the result of the
 * running task is chosen among the files on disk. ScanRaceResultFiles remembers the files already
 * present, and GetLastRaceResultFile then looks only at files that came later, so the scan must
 * run between writing the two groups. Of the new files the newest is taken, provided it is less
 * than five minutes old.
 */
#include "supervision/RaceResultFiles.h"

#include "ServerLogsFixture.h"
#include "scheduler/CaseName.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

struct RaceIdCase
{
    std::string name;
    QString fileName;
    QString raceId;
};

// The number is the trimmed text behind the marker up to the next space, so "DSRace   5  x.csv"
// gives 5. Without a following space, as in "DSRACE 17.CSV", the result is empty, while an empty
// file name gives the text for an unknown race.
const RaceIdCase kRaceIdCases[] = {
    {"NumberBeforeFurtherText", u"DSRACE 17 RESULTS.CSV"_s, u"17"_s},
    {"NoFurtherTextNoNumber", u"DSRACE 17.CSV"_s, QString()},
    {"NoFile", QString(), u"UnknownRaceNumber"_s},
    {"FolderIsIgnored", u"/srv/Server DSRace 9/RaceResults/DSRace 3 a.csv"_s, u"3"_s},
    {"AsTheServerNamesThem", u"DSRace12 2026-12-15_20-00-00.csv"_s, u"12"_s},
    {"TextAfterTheMarkerIsTrimmed", u"DSRace   5  x.csv"_s, u"5"_s},
};

class RaceIdTest : public ::testing::TestWithParam<RaceIdCase>
{
};

TEST_P(RaceIdTest, RaceNumberOfFileName)
{
    EXPECT_EQ(TRaceResultFiles::GetRaceID(GetParam().fileName), GetParam().raceId);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaceIdTest, ::testing::ValuesIn(kRaceIdCases), CaseName<RaceIdCase>);

struct ResultFile
{
    QString name;
    int secondsAgo;
};

struct NewestResultCase
{
    std::string name;
    std::vector<ResultFile> before; // present when the task was prepared
    std::vector<ResultFile> after;  // written during the task
    QString chosen;                 // empty: none
    bool tooOld;                    // the status memo says the new file is older than five minutes
};

// Age is judged on the newest new file alone: 299 seconds pass, 300 are too old. In OneNewFile the
// older file has the later time, 5 against 60 seconds ago, but it was there at the scan and is
// passed over.
const NewestResultCase kNewestResultCases[] = {
    {"NoResultFile", {}, {}, QString(), false},
    {"OnlyOlderFiles", {{u"DSRace1 a.csv"_s, 20}}, {}, QString(), false},
    {"OneNewFile", {{u"DSRace1 a.csv"_s, 5}}, {{u"DSRace2 b.csv"_s, 60}}, u"DSRace2 b.csv"_s, false},
    {"NewerOfTwoNewFiles",
     {},
     {{u"DSRace2 b.csv"_s, 30}, {u"DSRace3 c.csv"_s, 200}},
     u"DSRace2 b.csv"_s,
     false},
    {"EqualTimesFirstByName",
     {},
     {{u"DSRace4 d.csv"_s, 30}, {u"DSRace3 c.csv"_s, 30}},
     u"DSRace3 c.csv"_s,
     false},
    {"NewFileOlderThanFiveMinutes", {}, {{u"DSRace2 b.csv"_s, 301}}, QString(), true},
    {"NewFileOfExactlyFiveMinutes", {}, {{u"DSRace2 b.csv"_s, 300}}, QString(), true},
    {"NewFileJustWithinFiveMinutes", {}, {{u"DSRace2 b.csv"_s, 299}}, u"DSRace2 b.csv"_s, false},
    {"NewestDecidesTheFiveMinutes",
     {},
     {{u"DSRace2 b.csv"_s, 400}, {u"DSRace3 c.csv"_s, 310}},
     QString(),
     true},
    {"NameInOtherLetterCase", {}, {{u"dsrace2 b.CSV"_s, 10}}, u"dsrace2 b.CSV"_s, false},
    {"OtherFilesAreNoResults", {}, {{u"Race2 b.csv"_s, 10}, {u"DSRace2 b.txt"_s, 10}}, QString(), false},
};

class NewestResultTest : public ServerLogsFixture, public ::testing::WithParamInterface<NewestResultCase>
{
};

TEST_P(NewestResultTest, ResultOfTheTask)
{
    const NewestResultCase& c = GetParam();
    for (const ResultFile& file : c.before) {
        WriteRaceResult(file.name, RaceResultOf({}), file.secondsAgo);
    }
    fLogs->ScanRaceResultFiles();
    for (const ResultFile& file : c.after) {
        WriteRaceResult(file.name, RaceResultOf({}), file.secondsAgo);
    }

    const QString chosen = fLogs->GetLastRaceResultFile();

    EXPECT_EQ(QFileInfo(chosen).fileName(), c.chosen);
    if (!chosen.isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(chosen));
    }
    const QString tooOld = u"Found a new RaceResult file but it's older than five minutes."_s;
    // The message must appear exactly once when a new file is too old, and not at all when there
    // is no new file.
    EXPECT_EQ(fStatusView.Lines.filter(tooOld).size(), c.tooOld ? 1 : 0)
        << fStatusView.Lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, NewestResultTest, ::testing::ValuesIn(kNewestResultCases),
                         CaseName<NewestResultCase>);

TEST_F(ServerLogsFixture, SnapshotHoldsFullPathsInUpperCase)
{
    const QString file = WriteRaceResult(u"DSRace1 a.csv"_s, RaceResultOf({}));
    fLogs->ScanRaceResultFiles();
    // A path looked up in the snapshot has to be made absolute and upper case in the same way.
    EXPECT_EQ(fLogs->RaceResultSnapshot(), QStringList{QFileInfo(file).absoluteFilePath().toUpper()});
}

} // namespace
