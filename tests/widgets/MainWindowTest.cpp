// The main window on the controller, drawn without a display: the program log on the first tab and one
// tab with its panel per supervision unit, following the configured servers.

#include "widgets/MainWindow.h"

#include "ControllerFixture.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/FrameServer.h"
#include "widgets/ServerPanel.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks that the tabs mirror the controller's usable servers and that the window's widgets act on
// the running one. Settings are written first, then the controller starts and is attached to the
// window, which builds the tabs. Later changes to the configuration reach the tabs through
// LoadServerTabs. Time passes for the simulated server through RunFor.
class MainWindowTest : public ControllerFixture
{
protected:
    MainWindowTest() { fShownOn = &fWindow; }
    ~MainWindowTest() override { fController.reset(); }

    QStringList TabCaptions() const
    {
        QStringList captions;
        for (int page = 0; page < fWindow.Pages()->count(); ++page) {
            captions << fWindow.Pages()->tabText(page);
        }
        return captions;
    }

    TfrmMain fWindow;
};

TEST_F(MainWindowTest, ShowsTheProgramLogAndOnePanelPerUnit)
{
    InstallCondor();
    const QString missing = fFolder.filePath(u"Missing"_s);
    // This folder exists but holds no server. It is listed between A and B and still gets no tab,
    // so a page number does not follow from the position in the settings.
    QDir().mkpath(missing);
    WriteSettings({InstallServer(u"A"_s, 56311), missing, InstallServer(u"B"_s, 56312)});
    // The window has to accept null while there is no controller yet.
    fWindow.SetController(nullptr);
    ASSERT_TRUE(StartController());
    fWindow.SetController(fController.get());
    fWindow.KeepPosition();
    fWindow.resize(900, 650);
    fWindow.show();

    EXPECT_EQ(TabCaptions(), (QStringList{u"Common Stuff"_s, u"A"_s, u"B"_s}));
    for (int page = 1; page <= 2; ++page) {
        EXPECT_NE(fWindow.Panel(page), nullptr) << page;
    }
    EXPECT_TRUE(fWindow.ProgramLog()->toPlainText().contains(u":> Program is started at "_s));
    // The limit makes the text widget drop its oldest lines, so a long session cannot grow the log
    // without bound.
    EXPECT_EQ(fWindow.ProgramLog()->maximumBlockCount(), TMainController::kLogLines);

    const QString folder = QString::fromUtf8(PENDREL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    fWindow.grab().save(QDir(folder).filePath(u"main-window.png"_s));
    EXPECT_FALSE(fWindow.SendLine()->isEnabled()) << "no server runs yet";
    ASSERT_TRUE(fController->StartServer(0));
    // The send line is enabled once the server is up, which takes virtual time after StartServer
    // returns.
    RunFor(20000);
    EXPECT_TRUE(fWindow.SendLine()->isEnabled());
    fWindow.SendLine()->setText(u"Welcome to the demo"_s);
    fWindow.SendButton()->click();
    // Sending empties the line and puts the text into the history at once. The server's own output
    // follows later, hence the extra three seconds before the memo is read.
    EXPECT_EQ(fWindow.SendLine()->text(), QString());
    EXPECT_EQ(fController->SendHistory().Texts(), QStringList{u"Welcome to the demo"_s});
    RunFor(3000);
    EXPECT_TRUE(Unit(0).ServerOutputMemo().join(u'\n').contains(u"Welcome to the demo"_s))
        << Unit(0).ServerOutputMemo().join(u'\n').toStdString();
    fWindow.Pages()->setCurrentIndex(1);
    EXPECT_TRUE(fWindow.ProgramLog()->toPlainText().contains(u" from A:> Started task on CDS."_s))
        << fWindow.ProgramLog()->toPlainText().toStdString();
    fWindow.grab().save(QDir(folder).filePath(u"main-window-server.png"_s));
}

TEST_F(MainWindowTest, TabsFollowTheServersWhenTheyChange)
{
    InstallCondor();
    const QString a = InstallServer(u"A"_s, 56311);
    const QString b = InstallServer(u"B"_s, 56312);
    WriteSettings({a, b});
    ASSERT_TRUE(StartController());
    fWindow.SetController(fController.get());
    // Kept to compare identity later: B moves from page 2 to page 1 and must bring the same panel
    // object along, not a new one.
    TServerPanel* panelB = fWindow.Panel(2);

    // A reference to the controller's live list, so the edits below are what LoadServerTabs sees.
    // It stays valid across push_back, unlike a reference to one of the elements.
    auto& servers = fController->Config().Configuration.DedicatedServers;
    TPendrelConfigFile::DeleteOneServer(servers, 0, true);
    // With A removed, B has moved up to index 0.
    servers[0].DisplayName = u"B renamed"_s;
    TDedicatedServerConfig c = fController->Config().DefaultServerConfig();
    c.Path = InstallServer(u"C"_s, 56313);
    c.DisplayName = u"C"_s;
    servers.push_back(c);
    fController->LoadServerTabs();

    EXPECT_EQ(TabCaptions(), (QStringList{u"Common Stuff"_s, u"B renamed"_s, u"C"_s}));
    EXPECT_EQ(fWindow.Panel(1), panelB);
}

TEST_F(MainWindowTest, OldSettingsThatCannotBeConvertedKeepEvenTheWindowPositionOut)
{
    InstallCondor();
    // Opening a file for writing does not create its folder, so that is made first.
    QDir().mkpath(ProgramDirectory());
    QFile old(SettingsFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Old settings (no version, the old server count) holding binary data: they are not converted.
    const char raw[] = "[Servers]\r\nServeranzahl=1\r\n\0\0\x01garbage\r\n";
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. The 1 taken off is the terminator that the compiler adds to the literal.
    const QByteArray bytes(raw, sizeof raw - 1);
    old.write(bytes);
    // Closing flushes the bytes to disk before the controller reads them.
    old.close();
    ASSERT_TRUE(StartController());
    fWindow.SetController(fController.get());
    fWindow.KeepPosition();
    fWindow.show();
    // Placing, showing and closing the window are the occasions for storing a position. The file
    // must come out of them byte for byte the same.
    fWindow.close();
    // Opened without text mode, so line ends are not translated and the comparison is exact.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), bytes);
}

} // namespace
