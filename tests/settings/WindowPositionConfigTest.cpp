/*
 * Checks how a window's placement and divider positions are kept in sections of Pendrel.ini. Each
 * call goes through a new TWindowPositionConfig, so a value saved by one can reach the next just
 * through the file in the temporary folder. Loading takes the window's design placement as
 * fallback and the screen size for moving the window back into view. Other tests compare whole
 * files, because saving must leave the sections of others untouched.
 */
#include "settings/WindowPositionConfig.h"

#include "TestSupport.h"
#include "core/IniDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The expected positions in the clamp cases are worked out from this size.
const QSize kScreen(1280, 1024);

class WindowPositionConfigTest : public ::testing::Test
{
protected:
    QString settingsFile() const { return fFolder.filePath(u"Pendrel.ini"_s); }
    TWindowPositionConfig positions() const { return TWindowPositionConfig(settingsFile(), u"frmMain"_s); }
    // Reads the raw value. The fallback text tells a missing key from an empty one, and also
    // stands in when the file cannot be loaded.
    QString stored(const QString& section, const QString& key) const
    {
        TIniDocument ini;
        ini.loadFromFile(settingsFile());
        return ini.readString(section, key, u"<missing>"_s);
    }

    QTemporaryDir fFolder;
};

TEST_F(WindowPositionConfigTest, TheSectionIsNamedAfterTheWindow)
{
    EXPECT_EQ(positions().Section(), u"frmMain_Position"_s);
}

TEST_F(WindowPositionConfigTest, ANormalWindowReopensWhereItWasClosed)
{
    const TWindowPlacement closed{QRect(120, 80, 900, 600), false};
    ASSERT_TRUE(positions().Save(closed));

    // The design placement passed in is maximised and of another size, so a result taken from it
    // instead of from the file would be noticed.
    EXPECT_EQ(positions().Load({QRect(0, 0, 640, 480), true}, kScreen), closed);
    EXPECT_EQ(stored(u"frmMain_Position"_s, u"Maximized"_s), u"0"_s);
}

TEST_F(WindowPositionConfigTest, AMaximisedWindowReopensMaximisedAndRestoresToItsPlacementBefore)
{
    const QRect beforeMaximising(120, 80, 900, 600);
    ASSERT_TRUE(positions().Save({beforeMaximising, false}));
    // While maximised the window covers the screen; that is not where it goes back to.
    ASSERT_TRUE(positions().Save({QRect(0, 0, 1280, 1024), true}));

    EXPECT_EQ(positions().Load({QRect(0, 0, 640, 480), false}, kScreen),
              (TWindowPlacement{beforeMaximising, true}));
}

TEST_F(WindowPositionConfigTest, WithoutStoredPlacementTheWindowKeepsItsSizeAndDesignState)
{
    const TWindowPlacement design{QRect(300, 200, 640, 480), true};
    // Size and state come from the design, but not the position: 300, 200 becomes 0, 0.
    EXPECT_EQ(positions().Load(design, kScreen), (TWindowPlacement{QRect(0, 0, 640, 480), true}));
    EXPECT_FALSE(QFile::exists(settingsFile())) << "loading writes nothing";
}

// A stored rectangle and the top left corner expected after loading. The name becomes part of the
// test name.
struct ClampCase
{
    const char* name;
    QRect stored;
    QPoint reopensAt;
};

class WindowPositionClampTest : public WindowPositionConfigTest,
                                public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(WindowPositionClampTest, TheWindowReopensOnTheScreen)
{
    const ClampCase& c = GetParam();
    // Writes the section by hand, so the load is tested on its own, with positions that lie off
    // the screen.
    writeBytes(settingsFile(),
               u"[frmMain_Position]\r\nMaximized=0\r\nTop=%1\r\nLeft=%2\r\nWidth=%3\r\nHeight=%4\r\n"_s
                   .arg(c.stored.top())
                   .arg(c.stored.left())
                   .arg(c.stored.width())
                   .arg(c.stored.height())
                   .toUtf8());

    const TWindowPlacement placement = positions().Load({QRect(0, 0, 640, 480), false}, kScreen);
    EXPECT_EQ(placement.Normal.topLeft(), c.reopensAt);
    // The window is moved but never shrunk, even when it is larger than the screen.
    EXPECT_EQ(placement.Normal.size(), c.stored.size());
}

// A window reaching past the far edge is moved back until it fits: 1024 - 800 gives top 224, and
// 1280 - 800 gives left 480. One larger than the screen would get a negative position that way,
// 1024 - 1100 = -76, so zero has the last word.
INSTANTIATE_TEST_SUITE_P(
    Placements, WindowPositionClampTest,
    ::testing::Values(ClampCase{"Inside", QRect(100, 50, 800, 600), QPoint(100, 50)},
                      ClampCase{"AboveAndLeftOfTheScreen", QRect(-50, -20, 800, 600), QPoint(0, 0)},
                      ClampCase{"BottomBelowTheScreen", QRect(10, 700, 800, 800), QPoint(10, 224)},
                      ClampCase{"RightEdgeBeyondTheScreen", QRect(1000, 10, 800, 600), QPoint(480, 10)},
                      // The title bar stays reachable.
                      ClampCase{"TallerThanTheScreen", QRect(10, 300, 800, 1100), QPoint(10, 0)},
                      ClampCase{"WiderThanTheScreen", QRect(200, 10, 1400, 600), QPoint(0, 10)}),
    [](const ::testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.name); });

TEST_F(WindowPositionConfigTest, ADividerIsKeptOnlyInASectionThatExists)
{
    writeBytes(settingsFile(), "\xEF\xBB\xBF[Server0]\r\nServerName=North\r\n");
    const QByteArray before = readBytes(settingsFile());

    // Creating the section would make an entry for a server that does not exist, so the call
    // reports false and leaves the bytes alone.
    EXPECT_FALSE(positions().SaveDivider(u"Server1"_s, 240));
    EXPECT_EQ(readBytes(settingsFile()), before) << "a missing section is not created";
    // The second argument is the position used when none is stored.
    EXPECT_EQ(positions().LoadDivider(u"Server1"_s, 180), 180);

    EXPECT_TRUE(positions().SaveDivider(u"Server0"_s, 240));
    EXPECT_EQ(positions().LoadDivider(u"Server0"_s, 180), 240);
    EXPECT_EQ(stored(u"Server0"_s, u"ServerName"_s), u"North"_s);
}

TEST_F(WindowPositionConfigTest, WithoutASettingsFileADividerWritesNothing)
{
    EXPECT_FALSE(positions().SaveDivider(u"Server0"_s, 240));
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(positions().LoadDivider(u"Server0"_s, 180), 180);
}

TEST_F(WindowPositionConfigTest, OtherSectionsStayByteForByte)
{
    // Another program's layout, a comment, an 8-bit letter and LF line ends, as a hand-edited file may have.
    const QByteArray head = "; kept by hand\n[Options]\nUseUTC=1\nOwnKey = spaced  \n\n";
    // Ends with a line end, so the divider added to Server0 comes last in the file and can be
    // compared exactly.
    const QByteArray tail = "[Server0]\nServerName=M\xC3\xBCnchen\n";
    writeBytes(settingsFile(),
               head + "[frmMain_Position]\nTop=1\nLeft=2\nWidth=300\nHeight=200\nMaximized=0\n" + tail);

    ASSERT_TRUE(positions().Save({QRect(40, 30, 500, 400), false}));
    ASSERT_TRUE(positions().SaveDivider(u"Server0"_s, 123));

    // The existing keys keep their order, with Top first, and new values replace the old in place.
    // Top=30 and Left=40 come from y and x of the rectangle. The added divider line uses LF like
    // the rest of the file, and no mark is put in front.
    EXPECT_EQ(readBytes(settingsFile()),
              head + "[frmMain_Position]\nTop=30\nLeft=40\nWidth=500\nHeight=400\nMaximized=0\n" + tail +
                  "Divider=123\n");
}

TEST_F(WindowPositionConfigTest, ANewSettingsFileIsWrittenAsTheProgramWritesIt)
{
    // With no file to follow, the mark, the CRLF line ends and the key order with Maximized first
    // are the program's own choice.
    ASSERT_TRUE(positions().Save({QRect(40, 30, 500, 400), false}));
    EXPECT_EQ(
        readBytes(settingsFile()),
        "\xEF\xBB\xBF[frmMain_Position]\r\nMaximized=0\r\nTop=30\r\nLeft=40\r\nWidth=500\r\nHeight=400\r\n");
}

} // namespace
