/*
 * Checks which folder is chosen for the settings and how it is made ready. ChooseDataFolder turns
 * the two paths, the answers of both folders, and the write and elevation facts into a choice,
 * which PrepareDataFolder then carries out on disk. UseApplicationFolder gives the choice for the
 * user folder directly.
 */
#include "settings/DataFolderChooser.h"
#include "settings/PendrelConfigFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Kind = TDataFolderChoice::Kind;

TEST(DataFolderChooser, ChoosesByTheAnswersOfBothFolders)
{
    struct Case
    {
        int userAnswer;
        int programAnswer;
        bool writable;
        bool canElevate;
        Kind outcome;
        QString directory;
        bool useAppDir;
        bool seeded;
    };
    // A 1 from the user folder wins even over a 2 from the program folder. With 0 there, a program
    // answer of 1 leads to the user folder with seeding. Without write access the outcome is a
    // question or a restart if elevation is possible, otherwise the user folder.
    const Case cases[] = {
        {1, 2, true, true, Kind::Determined, u"/home/u/Pendrel/"_s, true, false},
        {0, 0, true, true, Kind::Determined, u"/opt/pendrel/"_s, false, false},
        {2, 2, true, true, Kind::Determined, u"/opt/pendrel/"_s, false, false},
        {0, 1, true, true, Kind::Determined, u"/home/u/Pendrel/"_s, true, true},
        {0, 0, false, true, Kind::AskUser, QString(), false, false},
        {0, 2, false, true, Kind::RestartElevated, QString(), false, false},
        {0, 0, false, false, Kind::Determined, u"/home/u/Pendrel/"_s, true, false},
        {0, 2, false, false, Kind::Determined, u"/home/u/Pendrel/"_s, true, true},
    };
    for (const Case& c : cases) {
        // The facts take the program's answer before the user's, the reverse of the table's
        // columns. Both are int, so a swap would compile.
        const TDataFolderFacts facts{u"/opt/pendrel"_s, u"/home/u/Pendrel/"_s, c.programAnswer, c.userAnswer,
                                     c.writable, c.canElevate};
        const TDataFolderChoice choice = ChooseDataFolder(facts);
        const std::string label = std::to_string(c.userAnswer) + "/" + std::to_string(c.programAnswer) + "/" +
                                  std::to_string(c.writable) + "/" + std::to_string(c.canElevate);
        EXPECT_EQ(choice.Outcome, c.outcome) << label;
        EXPECT_EQ(choice.Directory, c.directory) << label;
        EXPECT_EQ(choice.UseAppDir, c.useAppDir) << label;
        EXPECT_EQ(!choice.SeedFrom.isEmpty(), c.seeded) << label;
        // A log line is due when settings are seeded, or when the user folder is taken without its
        // own answer of 1.
        EXPECT_EQ(!choice.LogLine.isEmpty(), c.seeded || (c.useAppDir && c.userAnswer != 1)) << label;
    }
    const TDataFolderFacts facts{u"/opt/pendrel"_s, u"/home/u/Pendrel/"_s, 0, 0, false, true};
    const TDataFolderChoice answer = UseApplicationFolder(facts);
    EXPECT_EQ(answer.Directory, u"/home/u/Pendrel/"_s);
    EXPECT_TRUE(answer.UseAppDir && answer.SaveUseAppDir);
}

TEST(DataFolderChooser, PreparingMakesTheFolderAndTakesTheSettingsAlong)
{
    QTemporaryDir root;
    const QString program = root.filePath(u"program"_s);
    QDir().mkpath(program);
    writeBytes(QDir(program).filePath(u"Pendrel.ini"_s), "\xEF\xBB\xBF[Options]\r\nWordWrap=70\r\n");
    // Same answers as the last table row, so the user folder, whose parent folders do not exist
    // yet, is chosen with seeding.
    const TDataFolderFacts facts{program, root.filePath(u"user/deep/Pendrel"_s), 2, 0, false, false};
    const TDataFolderChoice choice = ChooseDataFolder(facts);
    ASSERT_TRUE(PrepareDataFolder(choice));
    EXPECT_EQ(TPendrelConfigFile(choice.Directory, true).Configuration.WordWrap, 70);
    EXPECT_TRUE(UserDataDirectory().endsWith(u"/Pendrel/"_s));
}
