/*
 * Starts the controller on a program directory prepared with settings in the old format and checks
 * what ends up on disk, in the recording view and in the loaded configuration. The fixture writes
 * the old file and returns its exact bytes, so that a test can compare them later with the copy
 * kept beside the new file. Files have to be in place before the start, because conversion and
 * clean-up happen during it.
 */
#include "ControllerFixture.h"

#include "TestSupport.h"
#include "settings/PendrelConfigFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// False for an empty list, so a negative check also passes when nothing was logged.
bool anyLineHas(const QStringList& lines, const QString& text)
{
    return std::any_of(lines.begin(), lines.end(), [&text](const QString& line) { return line.contains(text); });
}

} // namespace

class OldSettingsStart : public ControllerFixture
{
protected:
    // Settings of the old format naming one installed server and its flight plans, in the 8-bit code page.
    QByteArray WriteOldSettings(const QString& serverFolder)
    {
        QDir().mkpath(ProgramDirectory());
        const QByteArray folder = serverFolder.toUtf8();
        // The values are chosen to show the conversion: LettersPerLine=70 arrives as WordWrap 70,
        // and the one-based Event1 arrives at index 0 with its <br> turned into a line break. FC
        // and DF are single bytes for ü and ß, which are not valid UTF-8 here.
        const QByteArray bytes = "[Options]\r\nLettersPerLine=70\r\n\r\n[Text]\r\nEvent1=Gr\xFC\xDF Gott<br>%USER%\r\n\r\n"
                                 "[FlightPlans]\r\nCount=1\r\nDirectory0=" +
                                 folder + "/FlightPlans\r\n\r\n[Servers]\r\nServeranzahl=1\r\nServerpath0=" + folder +
                                 "\r\nServerAutoStart0=0\r\n";
        writeBytes(SettingsFile(), bytes);
        return bytes;
    }
    // Closes and destroys the first controller before starting the next on the same directory. The
    // view is replaced so that later checks see the output of the second start alone.
    void Restart()
    {
        fController->FinishClose();
        fController.reset();
        fView = TRecordingView{};
        ASSERT_TRUE(StartController());
    }
};

TEST_F(OldSettingsStart, OldSettingsAreConvertedOnceTheOperatorToldAndLedThroughTheSetup)
{
    const QString server = InstallServer(u"A"_s, 56311);
    const QByteArray old = WriteOldSettings(server);
    fController = MakeController();
    int setups = 0;
    // The hook has to be set before Start, so this test makes the controller itself. The counter
    // is captured by reference and must outlive this controller.
    fController->OnRunSetup = [&setups] {
        ++setups;
        return false;
    };
    TMainController::StartOptions options;
    options.ProgramDirectory = ProgramDirectory();
    options.UserDirectory = fFolder.filePath(u"user"_s);
    ASSERT_TRUE(fController->Start(options));

    EXPECT_EQ(fView.Messages, QStringList{u"Attention: Converted settings from old settings"_s});
    EXPECT_TRUE(anyLineHas(fView.Log, u"Converted settings from old settings"_s)) << fView.Log.join(u'\n').toStdString();
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(fView.Tabs, QStringList{u"A"_s}) << "the old server runs under the name its host.ini gives";
    EXPECT_TRUE(fController->TimerEnabled());
    EXPECT_EQ(fController->Config().Configuration.WordWrap, 70);
    EXPECT_EQ(fController->Config().Configuration.AutomaticText.value(0), u"Grüß Gott\r\n%USER%"_s);
    EXPECT_EQ(readBytes(SettingsFile() + u".old"_s), old);

    // Comparing the kept copy again after a second start shows that it was not replaced by the
    // already converted file.
    Restart();
    EXPECT_TRUE(fView.Messages.isEmpty());
    EXPECT_FALSE(anyLineHas(fView.Log, u"Converted settings"_s));
    EXPECT_EQ(fView.Tabs, QStringList{u"A"_s});
    EXPECT_EQ(readBytes(SettingsFile() + u".old"_s), old);
}

TEST_F(OldSettingsStart, OldSettingsThatCannotBeConvertedAreReportedAndNeverOverwritten)
{
    InstallCondor();
    QDir().mkpath(ProgramDirectory());
    const QByteArray broken = readBytes(testDataPath(u"settings/old/binary.ini"_s));
    writeBytes(SettingsFile(), broken);

    ASSERT_TRUE(StartController());
    EXPECT_TRUE(anyLineHas(fView.Log, u"cannot be converted: it holds binary data"_s))
        << fView.Log.join(u'\n').toStdString();
    EXPECT_TRUE(fView.Messages.isEmpty());
    EXPECT_TRUE(fController->FrameList().empty());
    EXPECT_FALSE(fController->TimerEnabled());
    // Closing comes before the file comparison, so a save made on the way out would be caught too.
    fController->FinishClose();
    EXPECT_EQ(readBytes(SettingsFile()), broken);
    EXPECT_FALSE(QFile::exists(SettingsFile() + u".old"_s));
}

TEST_F(OldSettingsStart, TheThreadFileOfOlderVersionsIsDeletedAtStart)
{
    InstallCondor();
    QDir().mkpath(ProgramDirectory());
    const QString threadFile = QDir(ProgramDirectory()).filePath(u"thread.txt"_s);
    writeBytes(threadFile, "12:00 thread started\r\n");
    ASSERT_TRUE(StartController());
    EXPECT_FALSE(QFile::exists(threadFile));
}
