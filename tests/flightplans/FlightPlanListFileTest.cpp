/*
 * Reads and writes lists of flight plans, text files with one path per line. Load fills Entries
 * and Save writes them back, and both report failure by their result and an error text. The tests
 * go through both directions on temporary files, so what is lost or changed on the way shows in
 * the bytes.
 */
#include "flightplans/FlightPlanListFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(FlightPlanListFileTest, EveryNamedFlightPlanIsKeptAndAnUnchangedListIsWrittenAsItWas)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"cup.sfl"_s);
    // Neither path has to exist on the machine running the test. The byte FC is a single 8-bit
    // letter, and saving must write it as one byte again, not as UTF-8.
    const QByteArray bytes = "C:\\Condor\\FlightPlans\\race.fpl\r\nC:\\Condor\\FlightPlans\\M\xFCnchen.fpl\r\n";
    writeBytes(fileName, bytes);
    TFlightPlanListFile list;
    ASSERT_TRUE(list.Load(fileName));
    EXPECT_EQ(list.Entries, QStringList({u"C:\\Condor\\FlightPlans\\race.fpl"_s, u"C:\\Condor\\FlightPlans\\München.fpl"_s}))
        << "missing flight plans are kept, 8-bit names read as they were meant";
    ASSERT_TRUE(list.Save(fileName));
    EXPECT_EQ(readBytes(fileName), bytes);
}

TEST(FlightPlanListFileTest, BlankLinesAndOtherLineEndsAreReadAndWrittenAsTheListFormatHasThem)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"cup.sfl"_s);
    // One input covers the loose forms: blanks around a path, an empty line, a lone LF, a lone CR,
    // and a last line with no end.
    writeBytes(fileName, "  /plans/a.fpl \n\n/plans/b.fpl\r/plans/c.fpl");
    TFlightPlanListFile list;
    ASSERT_TRUE(list.Load(fileName));
    EXPECT_EQ(list.Entries, QStringList({u"/plans/a.fpl"_s, u"/plans/b.fpl"_s, u"/plans/c.fpl"_s}));
    ASSERT_TRUE(list.Save(fileName));
    // Saving brings each line to one form, ended by CR LF, the last one included.
    EXPECT_EQ(readBytes(fileName), "/plans/a.fpl\r\n/plans/b.fpl\r\n/plans/c.fpl\r\n");
}

TEST(FlightPlanListFileTest, MissingFilesAndFoldersFail)
{
    QTemporaryDir folder;
    TFlightPlanListFile list;
    EXPECT_FALSE(list.Load(folder.filePath(u"none.sfl"_s)));
    EXPECT_FALSE(list.ErrorString().isEmpty());
    // An entry is set so that the list has something to save; the failure comes from the folder,
    // which Save does not create.
    list.Entries = {u"/plans/a.fpl"_s};
    EXPECT_FALSE(list.Save(folder.filePath(u"no/such/folder/list.sfl"_s)));
    EXPECT_FALSE(list.ErrorString().isEmpty());
}
