// The text viewer: the file's text in its encoding, the missing file, the shared stored placement,
// and the help texts that come with the program.

#include "widgets/dialogs/OpenTextFileDialog.h"

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "settings/WindowPositionConfig.h"
#include "widgets/dialogs/HelpTexts.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Opens text viewers on files in a temporary folder, which also receives the Pendrel.ini with
// their placement. A viewer belongs to itself: closing it schedules its deletion, so the tests
// hold it in a QPointer, which turns null when the object is gone, or delete it directly. Reading
// errors appear in a message box that is separate from the viewer and has to be dismissed on its
// own.
class OpenTextFileDialogTest : public ::testing::Test
{
protected:
    QString FilePath(const QString& name) const { return fFolder.filePath(name); }
    TWindowPlacement StoredPlacement() const
    {
        // The rectangle of 1 by 1 passed to Load differs from the ones the tests set, so a
        // placement that was not stored cannot be mistaken for a stored one.
        return TWindowPositionConfig(fFolder.filePath(u"Pendrel.ini"_s), u"frmOpenTextFile"_s)
            .Load({QRect(1, 1, 1, 1), false}, QSize(4000, 3000));
    }

    QTemporaryDir fFolder;
};

struct EncodingCase
{
    // Becomes part of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    std::string Name;
    QByteArray Bytes;
};

class TextViewerEncodingTest : public OpenTextFileDialogTest,
                               public ::testing::WithParamInterface<EncodingCase>
{
};

TEST_P(TextViewerEncodingTest, ShowsTheTextInTheEncodingOfItsByteOrderMarkOrTheCodePage)
{
    writeBytes(FilePath(u"text.txt"_s), GetParam().Bytes);
    QPointer viewer =
        TfrmOpenTextFile::Open(fFolder.path(), u"Start Parameter Help"_s, FilePath(u"text.txt"_s));
    EXPECT_EQ(viewer->windowTitle(), u"Start Parameter Help"_s);
    // The same text is expected from each encoding. The files end their first line with CR LF,
    // which the text widget gives back as a single line feed.
    EXPECT_EQ(viewer->Memo()->toPlainText(), u"Grüße\nline two"_s);
    EXPECT_TRUE(viewer->Memo()->isReadOnly());
    EXPECT_EQ(OpenMessageBox(), nullptr);
    // The timer closes a viewer whose file could not be read. After a successful load it must stay
    // idle.
    EXPECT_FALSE(viewer->CloseTimer()->isActive());
    viewer->close();
    FreeClosedWindows();
    EXPECT_FALSE(viewer) << "closing frees the window";
}

// The literals are split before an "e" because a hex escape takes in as many hex digits as follow:
// "\x9Fe" would be read as one number. The UTF-16 case needs its length, as each second byte may
// be zero: 2 bytes for the mark and 15 characters of 2 bytes (5 for the word, 2 for CR LF, 8 for
// "line two") make 32. In the last case, one byte above 127 stands for each special letter and no
// mark is present.
INSTANTIATE_TEST_SUITE_P(Cases, TextViewerEncodingTest,
                         ::testing::Values(EncodingCase{"Utf8WithMark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                                                                        "e\r\nline two"},
                                           EncodingCase{"Utf16LittleEndian",
                                                        QByteArray("\xFF\xFEG\0r\0\xFC\0\xDF\0"
                                                                   "e\0\r\0\n\0l\0i\0n\0"
                                                                   "e\0 \0t\0w\0o\0",
                                                                   32)},
                                           EncodingCase{"CodePageWithoutMark", "Gr\xFC\xDF"
                                                                               "e\r\nline two"}),
                         [](const auto& testCase) { return testCase.param.Name; });

TEST_F(OpenTextFileDialogTest, AMissingFileIsNamedAndTheWindowClosesByItself)
{
    const QString missing = FilePath(u"missing.txt"_s);
    QPointer viewer = TfrmOpenTextFile::Open(fFolder.path(), u"Magic Commands Help"_s, missing);
    QMessageBox* box = OpenMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), u"Error"_s);
    EXPECT_EQ(box->text(), u"Could not open the file \""_s + missing + u"\"!"_s);
    EXPECT_TRUE(viewer->Memo()->toPlainText().isEmpty());
    // The viewer is still open at this point and closes 100 milliseconds after the timer was
    // started.
    EXPECT_EQ(viewer->CloseTimer()->interval(), 100);
    EXPECT_TRUE(viewer->CloseTimer()->isActive());

    // qWaitFor runs the event loop, so both the timer and the deferred deletion get their turn. It
    // returns as soon as the pointer is null and gives up after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&viewer] { return viewer.isNull(); }, 5000));
    ASSERT_EQ(OpenMessageBox(), box) << "the message stays until it is read";
    // Dismissed here so that the box does not stay open into the next test, where OpenMessageBox
    // could find it.
    box->button(QMessageBox::Ok)->click();
}

TEST_F(OpenTextFileDialogTest, AllViewersShareOnePlacementAndTheLastFreedWins)
{
    writeBytes(FilePath(u"a.txt"_s), "a");
    auto* first = TfrmOpenTextFile::Open(fFolder.path(), u"A"_s, FilePath(u"a.txt"_s));
    auto* second = TfrmOpenTextFile::Open(fFolder.path(), u"B"_s, FilePath(u"a.txt"_s));
    first->setGeometry(100, 120, 600, 400);
    second->setGeometry(300, 200, 500, 350);

    // The placement is written when a viewer is destroyed. The second window is freed first, so
    // its rectangle is stored and then replaced by the first one's, although the first was opened
    // earlier.
    delete second;
    EXPECT_EQ(StoredPlacement().Normal, QRect(300, 200, 500, 350));
    delete first;
    EXPECT_EQ(StoredPlacement().Normal, QRect(100, 120, 600, 400));

    // Made with the constructor and never shown: the stored rectangle has to be applied by then.
    // Both earlier viewers are gone, so the file holds the values of the first.
    auto* third = new TfrmOpenTextFile(fFolder.path(), u"C"_s, FilePath(u"a.txt"_s));
    EXPECT_EQ(third->geometry(), QRect(100, 120, 600, 400)) << "loaded when the window is made";
    delete third;
}

TEST_F(OpenTextFileDialogTest, TheCloseButtonClosesIt)
{
    writeBytes(FilePath(u"a.txt"_s), "a");
    QPointer viewer = TfrmOpenTextFile::Open(fFolder.path(), u"A"_s, FilePath(u"a.txt"_s));
    // Searched by type alone, without a name. The text compared below confirms that it is the
    // intended button.
    auto* close = viewer->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), u"&Close this window"_s);
    QTest::mouseClick(close, Qt::LeftButton);
    FreeClosedWindows();
    EXPECT_FALSE(viewer);
}

struct HelpTextCase
{
    std::string Name;
    THelpText Text;
    // Phrases that must occur somewhere in the text, compared with upper and lower case respected.
    QStringList Mentions;
};

class HelpTextTest : public OpenTextFileDialogTest, public ::testing::WithParamInterface<HelpTextCase>
{
};

TEST_P(HelpTextTest, TheTextThatComesWithTheProgramOpensInTheViewer)
{
    const QString path = QStringLiteral(PENDREL_HELP_TEXT_DIR) + u'/' + GetParam().Text.FileName;
    // Checked before opening, so a help file that was not installed is reported by its path and
    // not through the viewer's message box.
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QPointer viewer = TfrmOpenTextFile::Open(fFolder.path(), GetParam().Text.Title, path);
    EXPECT_EQ(OpenMessageBox(), nullptr);
    for (const QString& mention : GetParam().Mentions) {
        EXPECT_TRUE(viewer->Memo()->toPlainText().contains(mention)) << mention.toStdString();
    }
    viewer->close();
}

// The last argument names each case after its Name field, so a failure ends in "/StartParameters"
// and not in a bare index.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpTextTest,
    ::testing::Values(HelpTextCase{"StartParameters",
                                   THelpText::StartParameters(),
                                   {u"STARTALLSERVERS"_s, u"STARTSERVER"_s, u"STARTFROMRESTART"_s,
                                    u"--headless"_s, u"--datadir="_s}},
                      HelpTextCase{"OpenSslLicense",
                                   THelpText::OpenSslLicense(),
                                   {u"OpenSSL"_s, u"Apache License"_s, u"Version 2.0"_s}}),
    [](const auto& testCase) { return testCase.param.Name; });

} // namespace
