/*
 * Checks how TCondorTranslation gets the labels of the server window from a language file, and
 * what it gives when that file offers nothing. The fixture writes language files into a temporary
 * folder laid out like an installation, and each test then builds a translation from that folder
 * and a language name. The first test follows single entries of one file, the second the cases in
 * which the whole file is of no use.
 */
#include "serverwindow/CondorTranslation.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

class CondorTranslationTest : public ::testing::Test
{
protected:
    // The language name becomes part of the file name, so "German" gives DS_German.lng. mkpath
    // also succeeds when the folder is already there, so a test may write several languages.
    void writeLanguage(const QString& language, const QByteArray& text)
    {
        QDir(fFolder.path()).mkpath(u"GUI/Languages/DS"_s);
        writeBytes(fFolder.filePath(u"GUI/Languages/DS/DS_"_s + language + u".lng"_s), text);
    }
    // Each test has its own folder, removed with the fixture, so no language file carries over
    // from one test to another.
    QTemporaryDir fFolder;
};

// A label ends before its first placeholder and loses the blanks around it: "  Zustand %s Ende"
// gives "Zustand", and the text after the placeholder is dropped. Doubled apostrophes become
// single ones, and a text without a placeholder stays whole. The fallback works per entry, so one
// file can give German and English labels side by side.
TEST_F(CondorTranslationTest, LabelsAreCutAtTheirPlaceholders)
{
    writeLanguage(u"German"_s, "[ResourceStrings]\r\n"
                               "65148_UBResStrDS_frsCondorDedicatedServerVersion=Condor Server-Version\r\n"
                               "65125_UBResStrDS_frsTime=Zeit: %s\r\n"
                               "65124_UBResStrDS_frsStatus=  Zustand %s Ende\r\n"
                               "65128_UBResStrDS_frsDistanceFlown=Geflogene Strecke: %0.1f km\r\n"
                               "65127_UBResStrDS_frsStopJoinIn=Beitritt endet in ''Kürze'': %s\r\n"
                               "65129_UBResStrDS_frsLeader=Führender ohne Platzhalter\r\n"
                               "65130_UBResStrDS_frsRaceStartsIn=\r\n"
                               "65121_UBResStrDS_frsRaceInProgress=Rennen läuft\r\n");
    const TCondorTranslation german(fFolder.path(), u"German"_s, u"2.1"_s);
    EXPECT_EQ(german.ServerWindowTitle(), u"Condor Server-Version"_s);
    EXPECT_EQ(german.ServerTime(), u"Zeit:"_s);
    EXPECT_EQ(german.ServerStatus(), u"Zustand"_s);
    EXPECT_EQ(german.ServerDistanceFlown(), u"Geflogene Strecke:"_s);
    EXPECT_EQ(german.ServerStopJoin(), u"Beitritt endet in 'Kürze':"_s);
    EXPECT_EQ(german.ServerLeader(), u"Führender ohne Platzhalter"_s);
    EXPECT_EQ(german.ServerRaceStart(), u"Race starts in:"_s) << "an empty text takes the English one";
    EXPECT_EQ(german.ServerISNotRunning(), u"Server not running"_s) << "a missing id takes the English one";
    EXPECT_EQ(german.ServerRaceInProgress(), u"Rennen läuft"_s);
    EXPECT_EQ(german.ServerWaitingForRaceStart(), QString()) << "no English text for this one";
    EXPECT_EQ(german.Version(), u"2.1"_s);
}

TEST_F(CondorTranslationTest, WithoutLanguageFileTheEnglishTextsApply)
{
    writeLanguage(u"Broken"_s, "");
    QDir(fFolder.path()).mkpath(u"GUI/Languages/DS/DS_Folder.lng"_s); // not a file
    struct Case
    {
        QString directory;
        QString language;
    };
    // In turn: no such file, no language, no folder, an empty file, and a directory bearing the
    // file's name. The last one exists as a path but cannot be read as a file, so finding the path
    // is not enough.
    for (const Case& c : {Case{fFolder.path(), u"French"_s}, Case{fFolder.path(), QString()},
                          Case{QString(), u"German"_s}, Case{fFolder.path(), u"Broken"_s},
                          Case{fFolder.path(), u"Folder"_s}}) {
        const TCondorTranslation translation(c.directory, c.language, QString());
        EXPECT_EQ(translation.ServerWindowTitle(), u"Condor dedicated server version"_s) << c.language.toStdString();
        EXPECT_EQ(translation.ServerTime(), u"Time:"_s);
        EXPECT_EQ(translation.ServerDistanceFlown(), u"DistanceFlown:"_s);
        EXPECT_EQ(translation.ServerJoiningEnabled(), u"joining enabled"_s);
        // This label has no English text, so it stays empty instead of showing a substitute.
        EXPECT_EQ(translation.ServerRaceInProgress(), QString());
    }
}
