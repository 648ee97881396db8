// The flight plan editor's logic on real files: opening flight plans and lists, the questions about
// unsaved changes, the files of running servers, and real flight plans that pass through unchanged.

#include "orchestration/FPLEditor.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using S = TFPLSetting;
// The UTF-8 byte order mark, expected at the start of the settings files the editor writes.
const QByteArray kBom = "\xEF\xBB\xBF";

class FPLEditorTest : public ::testing::Test
{
protected:
    // The folder must exist first, since QFile::copy creates none. Each test gets its own
    // temporary folder, so it may change the copy without touching the test data.
    FPLEditorTest()
    {
        QDir(fFolder.path()).mkpath(u"plans"_s);
        QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), Plan(u"race.fpl"_s));
    }

    QString Plan(const QString& name) const { return fFolder.filePath(u"plans/"_s + name); }
    // With the default usage no server is reported as running. The Condor folder is only named
    // here; nothing creates it.
    std::unique_ptr<TFPLEditor> Make(TFlightPlanUsage usage = {}) const
    {
        return std::make_unique<TFPLEditor>(fFolder.path(), fFolder.filePath(u"Condor"_s), std::move(usage));
    }

    QTemporaryDir fFolder;
};

TEST_F(FPLEditorTest, OpensFlightPlansAndListsByTheirExtension)
{
    auto editor = Make();
    EXPECT_EQ(editor->Page(), TFPLEditorPage::Start);
    EXPECT_EQ(editor->StartFolder(), QDir(fFolder.filePath(u"Condor"_s)).filePath(u"FlightPlans"_s));
    ASSERT_TRUE(editor->Open(Plan(u"race.fpl"_s)).Done);
    EXPECT_EQ(editor->Page(), TFPLEditorPage::FlightPlan);
    EXPECT_EQ(editor->FileName(), Plan(u"race.fpl"_s));

    // The upper-case extension checks that the kind of file is told without regard to case.
    const QString list = Plan(u"evening.SFL"_s);
    writeBytes(list, (Plan(u"race.fpl"_s) + u"\r\n"_s).toUtf8());
    ASSERT_TRUE(editor->Open(list).Done);
    EXPECT_EQ(editor->Page(), TFPLEditorPage::FlightPlanList);
    ASSERT_EQ(editor->List()->Count(), 1);
    EXPECT_TRUE(editor->List()->Rows()[0].Distance.endsWith(u" km"_s)) << editor->List()->Rows()[0].Distance.toStdString();
    EXPECT_EQ(editor->List()->Rows()[0].Landscape, u"Slovenia2"_s);
    // Opening a list lets go of the flight plan, so callers have to ask FlightPlan() again after
    // each Open.
    EXPECT_EQ(editor->FlightPlan(), nullptr);

    const TEditorResult other = editor->Open(Plan(u"notes.txt"_s));
    EXPECT_FALSE(other.Done);
    EXPECT_EQ(editor->Page(), TFPLEditorPage::FlightPlanList) << "the editor stays on its file";
}

TEST_F(FPLEditorTest, BadFilesGiveAMessageAndLeaveTheEditorAsItWas)
{
    auto editor = Make();
    ASSERT_TRUE(editor->Open(Plan(u"race.fpl"_s)).Done);

    const TEditorResult missing = editor->Open(Plan(u"gone.fpl"_s));
    EXPECT_FALSE(missing.Done);
    ASSERT_EQ(missing.Messages.size(), 1);
    EXPECT_EQ(missing.Messages[0],
              (TEditorMessage{u"Error"_s, u"The flightplan \""_s + QDir::toNativeSeparators(Plan(u"gone.fpl"_s)) +
                                              u"\" can't be opened!"_s}));
    EXPECT_FALSE(editor->Open(Plan(u"gone.sfl"_s)).Done);
    EXPECT_EQ(editor->FileName(), Plan(u"race.fpl"_s));

    // A settings file that cannot be read would be replaced by a save.
    QFile::copy(Plan(u"race.fpl"_s), Plan(u"locked.fpl"_s));
    // The .pnd file beside a plan, with the same base name, holds the settings changed in the
    // editor, so opening the plan depends on it too.
    writeBytes(Plan(u"locked.pnd"_s), kBom + "[DedicatedServer]\r\nMaxPlayers=3\r\n");
    QFile::setPermissions(Plan(u"locked.pnd"_s), QFileDevice::WriteOwner);
    // Some users, such as root, can read the file despite its permissions. The check runs only
    // where reading really fails.
    if (!QFile(Plan(u"locked.pnd"_s)).open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(editor->Open(Plan(u"locked.fpl"_s)).Done);
        EXPECT_EQ(editor->FileName(), Plan(u"race.fpl"_s));
    }
}

TEST_F(FPLEditorTest, AFlightPlanWithAGapIsOpenedWithAWarningAndNotCopied)
{
    QByteArray bytes = readBytes(Plan(u"race.fpl"_s));
    QByteArray gapped;
    // Drops the TP keys whose name ends in 2 and keeps the rest. Splitting at the line feed leaves
    // any carriage return in place. If the file ends in a line feed, the empty last piece adds one
    // more, which does not matter as the comparison below is with gapped itself.
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.startsWith("TP") || !line.contains("2=")) {
            gapped += line + '\n';
        }
    }
    writeBytes(Plan(u"gap.fpl"_s), gapped);
    auto editor = Make();
    const TEditorResult opened = editor->Open(Plan(u"gap.fpl"_s));
    ASSERT_TRUE(opened.Done);
    ASSERT_EQ(opened.Messages.size(), 1);
    EXPECT_EQ(opened.Messages[0].Title, u"Warning"_s);
    EXPECT_TRUE(opened.Messages[0].Text.contains(u"Turnpoint 2 of 5 is missing."_s))
        << opened.Messages[0].Text.toStdString();

    // Saving writes only the .pnd file, so a plan with a gap can take new settings while its own
    // bytes stay the same. Save As would have to write the plan itself and is refused before a
    // file appears.
    editor->FlightPlan()->Flip(S::MaxPlayers);
    EXPECT_TRUE(editor->SaveFlightPlan().Done) << "its settings can still be saved";
    const TEditorResult copied = editor->SaveFlightPlanAs(Plan(u"copy.fpl"_s));
    EXPECT_FALSE(copied.Done);
    EXPECT_FALSE(QFile::exists(Plan(u"copy.fpl"_s)));
    EXPECT_EQ(readBytes(Plan(u"gap.fpl"_s)), gapped);
}

TEST_F(FPLEditorTest, UnsavedChangesAreAskedAboutAndSavedOnYes)
{
    auto editor = Make();
    ASSERT_TRUE(editor->Open(Plan(u"race.fpl"_s)).Done);
    EXPECT_EQ(editor->UnsavedQuestion().Topic, TUnsavedQuestion::Kind::None);
    editor->FlightPlan()->Flip(S::AdvertiseOnWeb);
    const TUnsavedQuestion question = editor->UnsavedQuestion();
    EXPECT_EQ(question.Topic, TUnsavedQuestion::Kind::SaveFlightPlan);
    EXPECT_EQ(question.Title, u"Did you forget to save?"_s);
    EXPECT_EQ(question.Text, u"The changed flightplan \"race.fpl\" isn't saved!\nWould you like to save the changes?"_s);
    // No leaves the change pending in the editor and the disk untouched, which is why the next
    // call can still save it with yes.
    EXPECT_TRUE(editor->AnswerUnsaved(false).Done);
    EXPECT_FALSE(QFile::exists(Plan(u"race.pnd"_s))) << "No writes nothing";
    EXPECT_TRUE(editor->AnswerUnsaved(true).Done);
    EXPECT_EQ(readBytes(Plan(u"race.pnd"_s)), kBom + "[DedicatedServer]\r\nAdvertiseOnWeb=1\r\n");
    EXPECT_FALSE(editor->Changed());
}

TEST_F(FPLEditorTest, AChangedListIsAskedAboutAndAnEmptyOneOffersItsDeletion)
{
    const QString list = Plan(u"evening.sfl"_s);
    writeBytes(list, (Plan(u"race.fpl"_s) + u"\r\n"_s).toUtf8());
    auto editor = Make();
    ASSERT_TRUE(editor->Open(list).Done);
    // The same plan may stand in a list twice. This gives two entries, and deleting index 1 before
    // index 0 keeps both indices valid.
    editor->List()->Add({Plan(u"race.fpl"_s)});
    TUnsavedQuestion question = editor->UnsavedQuestion();
    EXPECT_EQ(question.Topic, TUnsavedQuestion::Kind::SaveList);
    EXPECT_EQ(question.Text,
              u"The changed flightplanlist \"evening.sfl\" isn't saved!\nWould you like to save this flightplanlist?"_s);
    editor->List()->Delete(1);
    editor->List()->Delete(0);
    // The topic follows from the state at the time of asking: with no entries left, the question
    // turns from saving to deletion, and yes then removes the file and returns to the start page.
    question = editor->UnsavedQuestion();
    EXPECT_EQ(question.Topic, TUnsavedQuestion::Kind::DeleteEmptyList);
    EXPECT_EQ(question.Title, u"Delete this list?"_s);
    EXPECT_EQ(question.Text,
              u"The flightplanlist \"evening.sfl\" is empty!\nWould you like to delete this flightplanlist?"_s);
    EXPECT_TRUE(editor->AnswerUnsaved(true).Done);
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_EQ(editor->Page(), TFPLEditorPage::Start);
}

TEST_F(FPLEditorTest, AListNamingMissingFlightPlansKeepsThemAndSaysSo)
{
    const QString list = Plan(u"mixed.sfl"_s);
    const QByteArray bytes = (Plan(u"race.fpl"_s) + u"\r\n"_s + Plan(u"gone.fpl"_s) + u"\r\n"_s).toUtf8();
    writeBytes(list, bytes);
    auto editor = Make();
    const TEditorResult opened = editor->Open(list);
    ASSERT_TRUE(opened.Done);
    ASSERT_EQ(opened.Messages.size(), 1);
    EXPECT_EQ(opened.Messages[0].Title, u"Warning"_s);
    EXPECT_TRUE(opened.Messages[0].Text.endsWith(Plan(u"gone.fpl"_s) + u": The flightplan does not exist!"_s))
        << opened.Messages[0].Text.toStdString();
    // The missing plan keeps its row and is only marked unreadable. Dropping it on opening would
    // lose it from the file with the next save.
    ASSERT_EQ(editor->List()->Count(), 2);
    EXPECT_FALSE(editor->List()->Rows()[1].Readable);

    QFile::copy(Plan(u"race.fpl"_s), Plan(u"second.fpl"_s));
    editor->List()->Add({Plan(u"second.fpl"_s)});
    // Add puts the plan last, at index 2; MoveUp swaps it with the missing one and returns its new
    // index 1. The saved order is race, second, gone.
    EXPECT_EQ(editor->List()->MoveUp(2), 1);
    ASSERT_TRUE(editor->SaveList().Done);
    EXPECT_EQ(readBytes(list), (Plan(u"race.fpl"_s) + u"\r\n"_s + Plan(u"second.fpl"_s) + u"\r\n"_s +
                                Plan(u"gone.fpl"_s) + u"\r\n"_s)
                                   .toUtf8());
}

TEST_F(FPLEditorTest, ANewListIsWrittenOnlyWhenSaved)
{
    auto editor = Make();
    // The extension is added to a name without one, here and in SaveListAs, so cup becomes
    // cup.sfl. A new list without entries raises no question, although its file does not exist
    // yet.
    ASSERT_TRUE(editor->NewList(Plan(u"New Flightplanlist"_s)).Done);
    EXPECT_EQ(editor->FileName(), Plan(u"New Flightplanlist.sfl"_s));
    EXPECT_FALSE(QFile::exists(editor->FileName()));
    EXPECT_EQ(editor->UnsavedQuestion().Topic, TUnsavedQuestion::Kind::None);
    editor->List()->Add({Plan(u"race.fpl"_s)});
    ASSERT_TRUE(editor->SaveListAs(Plan(u"cup"_s)).Done);
    EXPECT_EQ(readBytes(Plan(u"cup.sfl"_s)), (Plan(u"race.fpl"_s) + u"\r\n"_s).toUtf8());
    EXPECT_EQ(editor->FileName(), Plan(u"cup.sfl"_s));
}

TEST_F(FPLEditorTest, AListThatCannotBeWrittenKeepsItsEntries)
{
    const QString list = Plan(u"list.sfl"_s);
    const QByteArray bytes = (Plan(u"race.fpl"_s) + u"\r\n"_s).toUtf8();
    writeBytes(list, bytes);
    auto editor = Make();
    ASSERT_TRUE(editor->Open(list).Done);
    editor->List()->Add({Plan(u"race.fpl"_s)});
    // A folder that is a file cannot take the list, whoever runs the program.
    const TEditorResult saved = editor->SaveListAs(Plan(u"race.fpl/list.sfl"_s));
    EXPECT_FALSE(saved.Done);
    ASSERT_EQ(saved.Messages.size(), 1);
    EXPECT_TRUE(saved.Messages[0].Text.endsWith(u"Nothing is lost: the editor keeps the list."_s))
        << saved.Messages[0].Text.toStdString();
    // After the failed save the editor still stands on the old name, with both entries and the
    // change pending. Taking over the new name before the write succeeds would cut its tie to the
    // file on disk.
    EXPECT_EQ(editor->FileName(), list);
    EXPECT_EQ(editor->List()->Count(), 2);
    EXPECT_TRUE(editor->Changed());
    EXPECT_EQ(readBytes(list), bytes);
}

TEST_F(FPLEditorTest, FilesOfRunningServersAreNotRewrittenUnderThem)
{
    const QString running = Plan(u"race.fpl"_s);
    const QString serverList = Plan(u"Pendrel.sfl"_s);
    writeBytes(serverList, (running + u"\r\n"_s).toUtf8());
    // The first function answers for flight plans, the second for lists: each returns the name of
    // the server using the file, or an empty string. Comparing QFileInfo objects matches files
    // rather than spellings of a path. The functions hold references to the two paths, which live
    // until the test ends.
    TFlightPlanUsage usage{[&](const QString& file) { return QFileInfo(file) == QFileInfo(running) ? u"Alps"_s : QString(); },
                           [&](const QString& file) {
                               return QFileInfo(file) == QFileInfo(serverList) ? u"Alps"_s : QString();
                           }};
    // The race rewrote its flight plan and kept the original aside.
    const QByteArray original = readBytes(running);
    writeBytes(Plan(u"race.backup"_s), original);
    QByteArray rewritten = original;
    // The sample must contain this exact text; otherwise replace changes nothing, both versions
    // are equal and the checks on them prove nothing.
    rewritten.replace("RaceStartDelay=0.08333333", "RaceStartDelay=0.5");
    writeBytes(running, rewritten);

    auto editor = Make(usage);
    ASSERT_TRUE(editor->Open(running).Done);
    EXPECT_EQ(editor->InUseNote(),
              u"The server \"Alps\" flies this flightplan now: saved settings take effect with its next run."_s);
    editor->FlightPlan()->Flip(S::MaxPlayers);
    const TEditorResult saved = editor->SaveFlightPlan();
    ASSERT_TRUE(saved.Done);
    ASSERT_EQ(saved.Messages.size(), 1) << "saved for the next run, and said so";
    EXPECT_EQ(saved.Messages[0].Text, editor->InUseNote());
    EXPECT_EQ(readBytes(running), rewritten) << "the race's flight plan stays as the race has it";

    // Copying the running plan would carry the race's RaceStartDelay of 0.5 into the copy. The
    // bytes come from race.backup instead, with 0.08333333.
    ASSERT_TRUE(editor->SaveFlightPlanAs(Plan(u"copy.fpl"_s)).Done);
    EXPECT_EQ(readBytes(Plan(u"copy.fpl"_s)), original) << "the copy is made of the original";

    const TEditorResult over = editor->SaveFlightPlanAs(running);
    EXPECT_FALSE(over.Done);
    // value(0) gives an empty message when there is none, so the expectation fails instead of
    // reading past the end.
    EXPECT_EQ(over.Messages.value(0).Text, u"The flightplan \""_s + QDir::toNativeSeparators(running) +
                                               u"\" is flown by the running server \"Alps\" and can't be overwritten now!"_s);
    EXPECT_EQ(readBytes(running), rewritten);

    ASSERT_TRUE(editor->Open(serverList).Done);
    editor->List()->Add({Plan(u"copy.fpl"_s)});
    const TEditorResult list = editor->SaveList();
    EXPECT_FALSE(list.Done);
    EXPECT_TRUE(list.Messages.value(0).Text.contains(u"belongs to the server \"Alps\""_s));
    EXPECT_FALSE(editor->DeleteList().Done);
    EXPECT_TRUE(QFile::exists(serverList));
    ASSERT_TRUE(editor->SaveListAs(Plan(u"mine.sfl"_s)).Done) << "under another name it is the operator's own";
}

TEST_F(FPLEditorTest, RealFlightPlansPassThroughTheEditorUnchanged)
{
    const QString folder = realDataPath(u"fpl"_s);
    const QStringList files = QDir(folder).entryList({u"*.fpl"_s}, QDir::Files, QDir::Name);
    // An empty path has to be ruled out too, as QDir would take it for the current directory.
    if (folder.isEmpty() || files.isEmpty()) {
        GTEST_SKIP() << "no real flight plans beside the project";
    }
    for (const QString& name : files) {
        const QByteArray original = readBytes(QDir(folder).filePath(name));
        const QString plan = Plan(name);
        writeBytes(plan, original);
        auto editor = Make();
        const TEditorResult opened = editor->Open(plan);
        ASSERT_TRUE(opened.Done) << name.toStdString();
        EXPECT_TRUE(opened.Messages.isEmpty()) << name.toStdString();
        TFPLSettingsEditor& settings = *editor->FlightPlan();
        // The 20 minutes are stored as hours: 20 / 60 is written with 15 digits as
        // 0.333333333333333. The description is saved although Leave is not called for it.
        settings.Flip(S::RaceStart);
        settings.SetText(S::RaceStart, u"20"_s);
        settings.Leave(S::RaceStart);
        settings.Flip(S::FlightDescription);
        settings.SetText(S::FlightDescription, u"Club evening"_s);
        ASSERT_TRUE(editor->SaveFlightPlan().Done) << name.toStdString();
        const QString copy = Plan(u"copy of "_s + name);
        ASSERT_TRUE(editor->SaveFlightPlanAs(copy).Done) << name.toStdString();

        EXPECT_EQ(readBytes(plan), original) << name.toStdString();
        EXPECT_EQ(readBytes(copy), original) << name.toStdString();
        // completeBaseName cuts off only the last extension: cup.day1.fpl gives cup.day1, where
        // baseName would give cup.
        const QString settingsFile = QFileInfo(copy).path() + u"/"_s + QFileInfo(copy).completeBaseName() + u".pnd"_s;
        EXPECT_EQ(readBytes(settingsFile),
                  kBom + "[FlightSettings]\r\nRaceStart=0.333333333333333\r\nFlightDescription=Club evening\r\n")
            << name.toStdString();

        // Opened again and saved without a change, nothing is written.
        const QByteArray settingsBytes = readBytes(settingsFile);
        // A second editor reads the stored values back. The rounded 0.333333333333333 must not
        // count as a change, or merely opening a plan would raise the question about saving.
        auto again = Make();
        ASSERT_TRUE(again->Open(copy).Done);
        EXPECT_FALSE(again->Changed());
        EXPECT_EQ(again->UnsavedQuestion().Topic, TUnsavedQuestion::Kind::None);
        EXPECT_TRUE(again->SaveFlightPlan().Done);
        EXPECT_EQ(readBytes(settingsFile), settingsBytes);
        EXPECT_EQ(readBytes(copy), original);
    }
}

} // namespace
