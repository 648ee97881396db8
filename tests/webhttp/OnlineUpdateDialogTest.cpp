// The version check's window: shown only when a newer version is published, freed in every case.

#include "widgets/dialogs/OnlineUpdateDialog.h"

#include "DialogTestSupport.h"
#include "LocalServer.h"
#include "TestSupport.h"
#include "widgets/dialogs/ClickableLabel.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives TfrmOnlineUpdate through a version check against a local TLS server and looks at the
// window that results. Check publishes the page, creates the window, hooks OnAfterCheck and
// OnError to store the outcome and set fDone, starts the check and runs the event loop until
// fDone. The tests then read the stored outcome and the window's labels, or call FreeClosedWindows
// and see from fWindow whether the window is gone. The test of CheckAtStart does without the
// fixture and uses plain HTTP.
class OnlineUpdateDialogTest : public ::testing::Test
{
protected:
    // Serves the page, starts the check and waits for its outcome.
    void Check(const QByteArray& page, const QString& ownVersion)
    {
        writeBytes(fServer.Folder() + u"/infos.php"_s, page);
        // The function passed last receives the address when the download link is clicked, so the
        // test collects it in fOpened.
        fWindow = new TfrmOnlineUpdate(&fMainWindow, ownVersion, fServer.CaFile(),
                                       [this](const QString& url) { fOpened.append(url); });
        fWindow->ProgramURL = u"https://pendrel.example.org/index.php?show=programs&nr=2"_s;
        fWindow->OnAfterCheck = [this](bool higher, const QString& onlineVersion) {
            fHigher = higher;
            fOnlineVersion = onlineVersion;
            fDone = true;
        };
        fWindow->OnError = [this](const QString& error) {
            fError = error;
            fDone = true;
        };
        fWindow->StartCheck(u"https://"_s + fServer.Address() + u"/infos.php?nr=2"_s);
        EXPECT_FALSE(fWindow->isVisible()) << "hidden while fetching";
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its own checks.
        ASSERT_TRUE(ProcessEventsUntil(fDone));
    }

    // Declared first and so destroyed last: the server is still there while the main window and
    // whatever belongs to it are torn down.
    TLocalServer fServer{u"http_server.py"_s, {u"--tls"_s}};
    QWidget fMainWindow;
    // Does not own the window; it turns null by itself when the window is destroyed, which is how
    // the tests see that it was freed.
    QPointer<TfrmOnlineUpdate> fWindow;
    QStringList fOpened;
    bool fDone = false;
    // Stays empty until OnAfterCheck has run, which keeps "not higher" apart from "no version
    // found".
    std::optional<bool> fHigher;
    QString fOnlineVersion;
    QString fError;
};

TEST_F(OnlineUpdateDialogTest, ANewerVersionIsShownWithItsNewsAndDownloadLink)
{
    Check("x|2012-02-01|2.6.10.0|<b>New:</b> fixes<br>more", u"2.6.9.0"_s);
    EXPECT_EQ(fHigher, true);
    EXPECT_EQ(fOnlineVersion, u"2.6.10.0"_s);
    ASSERT_TRUE(fWindow);
    EXPECT_TRUE(fWindow->isVisible());
    EXPECT_EQ(fWindow->windowTitle(), u"Online Versionscheck"_s);
    EXPECT_EQ(fWindow->YourVersionLabel()->text(), u"2.6.9.0"_s);
    EXPECT_EQ(fWindow->OnlineVersionLabel()->text(), u"2.6.10.0"_s);
    EXPECT_EQ(fWindow->DateLabel()->text(), u"2012-02-01"_s);
    // The news is rendered before it is read back: the bold tags vanish and <br> becomes a line
    // break.
    EXPECT_EQ(fWindow->News()->toPlainText(), u"New: fixes\nmore"_s);
    EXPECT_TRUE(fWindow->News()->isReadOnly());

    ASSERT_TRUE(fWindow->DownloadLink()->isVisible());
    QTest::mouseClick(fWindow->DownloadLink(), Qt::LeftButton);
    EXPECT_EQ(fOpened, QStringList{u"https://pendrel.example.org/index.php?show=programs&nr=2"_s});

    QPushButton* close = fWindow->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"&Close"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    // Needed before the check of fWindow, since a window that is merely hidden would leave the
    // pointer set.
    FreeClosedWindows();
    EXPECT_FALSE(fWindow) << "closing frees the window";
}

TEST_F(OnlineUpdateDialogTest, EmptyValuesAreShownAsUnknown)
{
    Check("x||9.0.0.0|", u"2.6.9.0"_s);
    ASSERT_TRUE(fWindow);
    EXPECT_EQ(fWindow->DateLabel()->text(), u"unknown"_s);
    EXPECT_EQ(fWindow->News()->toPlainText(), u"unknown"_s);
}

TEST_F(OnlineUpdateDialogTest, TheSameVersionIsReportedButNeverShown)
{
    Check("x|2012-02-01|2.6.7.0|news", u"2.6.7.0"_s);
    EXPECT_EQ(fHigher, false);
    EXPECT_EQ(fOnlineVersion, u"2.6.7.0"_s);
    // The window may already be gone here or may wait to be freed; both are accepted as long as it
    // is not visible.
    if (fWindow) {
        EXPECT_FALSE(fWindow->isVisible());
    }
    FreeClosedWindows();
    EXPECT_FALSE(fWindow);
}

TEST_F(OnlineUpdateDialogTest, AReplyWithoutVersionIsAnErrorAndNoWindow)
{
    // The third field reads as a newer version, but the separator after it is missing, and that
    // alone makes the page an error.
    Check("x|2012-02-01|2.6.8.0", u"2.6.7.0"_s);
    EXPECT_FALSE(fHigher.has_value());
    EXPECT_EQ(fError, u"Could not extract version information!"_s);
    FreeClosedWindows();
    EXPECT_FALSE(fWindow);
}

TEST_F(OnlineUpdateDialogTest, WithoutADownloadPageTheLinkIsHidden)
{
    writeBytes(fServer.Folder() + u"/infos.php"_s, "x|d|3.0|news");
    auto* window = new TfrmOnlineUpdate(&fMainWindow, u"2.0.0.0"_s, fServer.CaFile());
    // Only OnAfterCheck sets fDone here, so a check that ends in an error cannot get past the wait
    // below.
    window->OnAfterCheck = [this](bool, const QString&) { fDone = true; };
    window->StartCheck(u"https://"_s + fServer.Address() + u"/infos.php"_s);
    ASSERT_TRUE(ProcessEventsUntil(fDone));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->DownloadLink()->isVisible());
}

TEST_F(OnlineUpdateDialogTest, AnEmptyAddressIsReportedAtOnce)
{
    fWindow = new TfrmOnlineUpdate(&fMainWindow, u"2.0.0.0"_s);
    fWindow->OnError = [this](const QString& error) { fError = error; };
    fWindow->StartCheck(u""_s);
    // No events are processed between StartCheck and this line, so OnError has to be called from
    // within StartCheck.
    EXPECT_EQ(fError, u"URL is missing!"_s);
    FreeClosedWindows();
    EXPECT_FALSE(fWindow);
}

TEST(OnlineUpdateAtStartTest, AskTheProgramsSiteAndOfferItsDownloadPage)
{
    TLocalServer server(u"http_server.py"_s);
    QDir(server.Folder()).mkpath(u"onlineupdate"_s);
    writeBytes(server.Folder() + u"/onlineupdate/infos.php"_s, "x|2030-01-01|999.0|news");
    TServiceAddresses addresses;
    // Plain HTTP, because CheckAtStart takes no CA file with which the test server's certificate
    // could be accepted.
    addresses.ProgramSite = u"http://"_s + server.Address();
    QWidget mainWindow;

    TfrmOnlineUpdate::CheckAtStart(&mainWindow, addresses);
    auto* window = mainWindow.findChild<TfrmOnlineUpdate*>();
    ASSERT_NE(window, nullptr);
    // The window shows itself only for a newer version, so the page's 999.0 has to stay above the
    // program's own version. The wait runs the event loop for up to 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); }, 60000));
    EXPECT_TRUE(
        readBytes(server.Folder() + u"/last_request.json"_s).contains("/onlineupdate/infos.php?nr=2"));
    EXPECT_EQ(window->ProgramURL, u"http://"_s + server.Address() + u"/index.php?show=programs&nr=2"_s);
    EXPECT_EQ(window->OnlineVersionLabel()->text(), u"999.0"_s);
}

} // namespace
