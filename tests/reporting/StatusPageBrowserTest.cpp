// The status page as a phone's browser shows it: headless Chromium loads the page with its token, the
// page fetches its JSON and builds the view; the view is checked in the browser's document and saved
// as a picture in the build folder for people to look at.

#include "web/StatusPageServer.h"

#include "LocalServer.h"
#include "web/StatusSnapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

std::vector<TStatusServer> servers()
{
    TStatusServer racing;
    racing.Name = u"Ridge Cup"_s;
    racing.StatusCode = 4;
    racing.Task = u"Lesce 100 km"_s;
    racing.GameTime = u"13:05:10"_s;
    racing.TimeLeft = u"00:42:00"_s;
    racing.Leader = u"Tom"_s;
    racing.Pilots = {{u"Tom"_s, u"racing"_s}, {u"Ann"_s, u"racing"_s}, {u"<b>Bob</b>"_s, u"landed"_s}};
    racing.LastEvents = {u"Race started."_s, u"Tom turned turnpoint 1."_s};
    TStatusServer idle;
    idle.Name = u"Evening Server"_s;
    return {racing, idle};
}

} // namespace

TEST(StatusPageBrowserTest, PhoneBrowserShowsEveryServerAndItsPilots)
{
    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-dependencies installs it)";
    }
    TStatusPageServer page;
    page.OnSnapshot = [] { return StatusJson(servers(), 1783173909000); };
    TStatusPageServer::TOptions options;
    options.Port = 0;
    options.Token = u"00112233445566778899aabbccddeeff"_s;
    ASSERT_EQ(page.Start(options), QString());

    const QString folder = QStringLiteral(PENDREL_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString picture = QDir(folder).filePath(u"status-page.png"_s);
    QFile::remove(picture);
    QTemporaryDir profile;
    QProcess browser;
    browser.setProgram(chromium);
    browser.setArguments({u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s, u"--no-first-run"_s,
                          u"--user-data-dir="_s + profile.path(), u"--window-size=412,915"_s,
                          u"--virtual-time-budget=3000"_s, u"--screenshot="_s + picture, u"--dump-dom"_s,
                          u"http://127.0.0.1:%1/?token=%2"_s.arg(page.Port()).arg(options.Token.Reveal())});
    browser.start();
    ASSERT_TRUE(browser.waitForStarted());
    // The page is served here while the browser runs; a browser that hangs is ended.
    const bool finished = ProcessEventsUntil([&] { return browser.state() == QProcess::NotRunning; });
    if (!finished) {
        browser.kill();
        browser.waitForFinished();
    }
    ASSERT_TRUE(finished) << "chromium did not finish";
    const QString document = QString::fromUtf8(browser.readAllStandardOutput());
    for (const QString& shown : {u"Ridge Cup"_s, u"Lesce 100 km"_s, u"00:42:00"_s, u"Pilot (3)"_s, u"Tom turned"_s,
                                 u"Evening Server"_s, u"not running"_s, u"Updated 2026-07-04T14:05:09Z"_s}) {
        EXPECT_TRUE(document.contains(shown)) << shown.toStdString() << "\n" << document.toStdString();
    }
    // A pilot's name is shown as text, never taken for markup.
    EXPECT_TRUE(document.contains(u"&lt;b&gt;Bob&lt;/b&gt;"_s)) << document.toStdString();
    EXPECT_GT(QFileInfo(picture).size(), 2000) << picture.toStdString();
}
