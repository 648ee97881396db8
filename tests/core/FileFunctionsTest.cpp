/*
 * Runs the file helpers against real files, links and folders in a temporary folder that each test
 * gets for itself. A test usually puts bytes in place, calls one helper and then looks at the disk
 * again, so that side effects such as leftover copies or changed link targets are caught along
 * with wrong results. Many tests end with a missing file or folder, which the helpers must answer
 * with a plain result such as false, an empty text or the never time.
 */
#include "core/FileFunctions.h"
#include "core/TextFunctions.h"
#include "core/TimeFunctions.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

class FileFunctionsTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return fFolder.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        // The folder part of the name must exist already, so tests with subfolders call mkpath
        // first.
        writeBytes(path(name), bytes);
        return path(name);
    }

    // Deleted with its contents when the test ends, so no test sees the files of another.
    QTemporaryDir fFolder;
};

TEST_F(FileFunctionsTest, DetectsEncodingsByTheirFirstBytesInOrder)
{
    struct Case
    {
        QByteArray bytes;
        FileEncoding expected;
    };
    // The order of the checks matters: FF FE 00 00 also begins with the UTF-16 mark FF FE, so the
    // longer mark has to be tried first. Cases with zero bytes give their length, because a plain
    // literal would end at the first zero.
    const Case cases[] = {
        {"\xEF\xBB\xBFx", FileEncoding::Utf8},          {QByteArray("\xFF\xFE\x41\x00", 4), FileEncoding::Utf16LE},
        {QByteArray("\xFF\xFE\x00\x00", 4), FileEncoding::Utf32LE},
        {QByteArray("\x00\x00\xFE\xFF", 4), FileEncoding::Utf32BE},
        {"\xFE\xFFxx", FileEncoding::Utf16BE},          {"{\\rtf1", FileEncoding::Unknown},
        {"{\rtf", FileEncoding::RichText},              {"plain", FileEncoding::Unknown},
        {"", FileEncoding::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetectFileEncoding(write(u"f"_s, c.bytes)), c.expected) << c.bytes.toHex().toStdString();
    }
    EXPECT_EQ(DetectFileEncoding(path(u"missing"_s)), FileEncoding::Unknown);
}

TEST_F(FileFunctionsTest, ChecksumHashesTrimmedLinesJoinedByLineFeeds)
{
    // Line ends and surrounding blank lines do not change the checksum; the code page's bytes are hashed.
    const QString crlf = write(u"a.fpl"_s, "\r\n[Task]\r\nName=\xE4\r\n\r\n");
    const QString lf = write(u"b.fpl"_s, "[Task]\nName=\xE4");
    // Both files come down to the same two lines: the first loses its leading blank line and its
    // trailing breaks, and its CR LF pairs count as LF.
    EXPECT_EQ(TextFileChecksum(crlf), TextFileChecksum(lf));
    EXPECT_EQ(TextFileChecksum(crlf), MD5Text(u"[Task]\nName=ä"_s));
    // An empty file has the checksum of an empty text, while a missing file has none, so the two
    // can be told apart.
    EXPECT_EQ(TextFileChecksum(write(u"empty.fpl"_s, "")), MD5Text(QString()));
    EXPECT_EQ(TextFileChecksum(path(u"missing"_s)), QString());
    EXPECT_EQ(TextFileChecksum(QString()), QString());
}

TEST_F(FileFunctionsTest, CopiesTextFilesWithCrLf)
{
    // The source mixes LF, CR LF and a lone CR. Each becomes one CR LF, the blank line at the end
    // is kept, and the byte E4 passes unchanged.
    const QString source = write(u"source.txt"_s, "one\ntwo\xE4\r\nthree\rfour\r\n\r\n");
    ASSERT_TRUE(CopyTextFile(source, path(u"target.txt"_s)));
    EXPECT_EQ(readBytes(path(u"target.txt"_s)), QByteArray("one\r\ntwo\xE4\r\nthree\r\nfour\r\n\r\n"));
    EXPECT_FALSE(CopyTextFile(path(u"missing"_s), path(u"other.txt"_s)));
}

TEST_F(FileFunctionsTest, FindsFilesInListingOrderThenDescends)
{
    QDir(fFolder.path()).mkpath(u"b/deeper"_s);
    QDir(fFolder.path()).mkpath(u"a"_s);
    write(u"z.fpl"_s, "");
    write(u"Y.FPL"_s, "");
    write(u"note.txt"_s, "");
    write(u"a/one.fpl"_s, "");
    write(u"b/deeper/two.fpl"_s, "");
    // A folder whose name fits the pattern must not be reported as a file.
    QDir(fFolder.path()).mkpath(u"dir.fpl"_s);

    TStringArray flat;
    FindFilesRecursive(fFolder.path(), u"*.fpl"_s, false, flat);
    // The pattern ignores case, so Y.FPL is found as well.
    EXPECT_EQ(flat, (TStringArray{path(u"Y.FPL"_s), path(u"z.fpl"_s)}));

    // Found names are appended, so the entry already in the list must survive. The files of a
    // folder come before those of its subfolders.
    TStringArray all{u"kept"_s};
    FindFilesRecursive(fFolder.path(), u"*.fpl"_s, true, all);
    EXPECT_EQ(all, (TStringArray{u"kept"_s, path(u"Y.FPL"_s), path(u"z.fpl"_s), path(u"a/one.fpl"_s),
                                 path(u"b/deeper/two.fpl"_s)}));
}

TEST_F(FileFunctionsTest, OnlyStarAndQuestionMarkAreWildcardsAndLinksAreNotFollowed)
{
    QDir(fFolder.path()).mkpath(u"sub"_s);
    // In an ordinary shell pattern [1] is a set that fits the single character 1 and would find
    // the other file. Here the brackets stand for themselves.
    write(u"sub/Race [1].fpl"_s, "");
    write(u"sub/Race 1.fpl"_s, "");
    // A search that followed this link would enter the same folders again through sub/up.
    ASSERT_TRUE(QFile::link(fFolder.path(), fFolder.filePath(u"sub/up"_s))) << "a link back to the top";
    TStringArray found;
    FindFilesRecursive(fFolder.path(), u"race [1].FPL"_s, true, found);
    EXPECT_EQ(found, TStringArray{path(u"sub/Race [1].fpl"_s)});
    found.clear();
    // The question mark stands for exactly one character, so [1] with its three does not fit.
    FindFilesRecursive(fFolder.path(), u"Race ?.fpl"_s, true, found);
    EXPECT_EQ(found, TStringArray{path(u"sub/Race 1.fpl"_s)});
}

TEST_F(FileFunctionsTest, ReplacingAFileReplacesALinkOfItsNameAndNeverWritesThroughIt)
{
    const QString target = write(u"elsewhere.txt"_s, "precious");
    ASSERT_TRUE(QFile::link(target, path(u"Link.fpl"_s)));
    // Longer than the new content, so a remainder of the old text would show up if the file were
    // merely overwritten from the start.
    const QString plain = write(u"Plain.fpl"_s, "old and longer");

    ASSERT_TRUE(ReplaceFile(path(u"Link.fpl"_s), "plan"));
    ASSERT_TRUE(ReplaceFile(plain, "new"));

    EXPECT_EQ(readBytes(target), "precious");
    EXPECT_FALSE(QFileInfo(path(u"Link.fpl"_s)).isSymLink());
    EXPECT_EQ(readBytes(path(u"Link.fpl"_s)), "plan");
    EXPECT_EQ(readBytes(plain), "new");
    // Hidden and system entries are included, so that a temporary copy would be seen under a
    // dotted name too.
    QStringList files = QDir(fFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Sorting compares character codes, which puts the capitals L and P before the small e.
    files.sort();
    EXPECT_EQ(files, (QStringList{u"Link.fpl"_s, u"Plain.fpl"_s, u"elsewhere.txt"_s}))
        << "no copy is left beside them";
}

TEST_F(FileFunctionsTest, AFileThatCannotTakeItsNamesPlaceLeavesWhatIsThere)
{
    // A folder that is not empty cannot be replaced by a file, so the last step of the replacement
    // has to fail.
    ASSERT_TRUE(QDir(fFolder.path()).mkpath(u"Race.fpl/inside"_s));
    EXPECT_FALSE(ReplaceFile(path(u"Race.fpl"_s), "plan"));
    EXPECT_TRUE(QFileInfo(path(u"Race.fpl/inside"_s)).isDir());
    EXPECT_EQ(QDir(fFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    EXPECT_FALSE(ReplaceFile(path(u"missing/Race.fpl"_s), "plan"));
}

TEST_F(FileFunctionsTest, RemovingALinkLeavesItsTargetAndAnythingThatIsNoLink)
{
    QDir(fFolder.path()).mkpath(u"folder"_s);
    const QString file = write(u"folder/file.txt"_s, "kept");
    ASSERT_TRUE(QFile::link(path(u"folder"_s), path(u"folder link"_s)));
    ASSERT_TRUE(QFile::link(file, path(u"file link"_s)));

    EXPECT_TRUE(RemoveLink(path(u"folder link"_s)));
    EXPECT_TRUE(RemoveLink(path(u"file link"_s)));
    // True also for a folder, a plain file or nothing at all: the result says that no link is left
    // there, not that something was removed.
    EXPECT_TRUE(RemoveLink(path(u"folder"_s)));
    EXPECT_TRUE(RemoveLink(file));
    EXPECT_TRUE(RemoveLink(path(u"nothing here"_s)));

    // This check follows links, and both targets still exist, so false proves that the links
    // themselves are gone.
    EXPECT_FALSE(QFileInfo::exists(path(u"folder link"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"file link"_s)));
    EXPECT_EQ(readBytes(file), "kept");
}

TEST_F(FileFunctionsTest, FileTimesAreLocalOrNever)
{
    EXPECT_TRUE(GetFileTimeLocal(path(u"missing"_s)).isNever());
    const QString file = write(u"f"_s, "x");
    const QDateTime stamp(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(handle.setFileTime(stamp, QFileDevice::FileModificationTime));
    handle.close();
    // Date-times are compared as moments, so the local result equals the UTC stamp in any time
    // zone.
    EXPECT_EQ(GetFileTimeLocal(file).toLocalTime(), stamp);
}

TEST_F(FileFunctionsTest, FilesInUseAndReadOnlyLocations)
{
    const QString file = write(u"trace.txt"_s, "x");
    EXPECT_FALSE(IsFileInUse(file));
    EXPECT_FALSE(IsFileInUse(path(u"missing"_s)));
    {
        const ForeignFileLock lock(file);
        EXPECT_TRUE(IsFileInUse(file));
    }
    EXPECT_FALSE(IsFileInUse(file)) << "the lock ends with its process";

    EXPECT_FALSE(IsReadOnlyLocation(file));
    // A file that does not exist yet is not read-only as long as it could be created in its
    // folder.
    EXPECT_FALSE(IsReadOnlyLocation(path(u"not-yet-there.txt"_s)));
    QFile::setPermissions(file, QFile::ReadOwner);
    if (getuid() != 0) { // root may write anything
        EXPECT_TRUE(IsReadOnlyLocation(file));
    }
}

TEST_F(FileFunctionsTest, WriteAccessAndTls)
{
    EXPECT_TRUE(HasWriteAccess(fFolder.path()));
    EXPECT_FALSE(HasWriteAccess(path(u"missing"_s)));
    EXPECT_TRUE(HasSslLibraries(fFolder.path())) << "the transfer library is built with TLS";
}

TEST_F(FileFunctionsTest, ExecutablesWithoutVersionResource)
{
    // The shell is a program without a Windows version resource, so it is read without a version
    // being found.
    const TFileVersionText version = GetFileVersionText(u"/bin/sh"_s);
    EXPECT_FALSE(version.Found);
    EXPECT_TRUE(GetFileVersion(path(u"missing"_s)).isEmpty());
}
