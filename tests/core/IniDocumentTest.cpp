/*
 * Checks that INI files can be read, changed and saved without disturbing anything that was not
 * changed. Most tests parse raw bytes, read or write some values and compare the bytes written
 * back, since bytes also show line ends, marks and malformed lines that the read methods hide. The
 * parameterised tests further down add damaged or mixed files and the clean-up of copies left by
 * an interrupted save. Two helpers carry most of this: parse loads bytes, and written returns them
 * in the document's own encoding and line ending.
 */
#include "core/IniDocument.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Encoding = TIniDocument::Encoding;
using LineEnding = TIniDocument::LineEnding;

namespace {

// The second argument names the encoding for bytes without a byte-order mark. It also matters
// behind a UTF-8 mark when the text is not valid UTF-8, as the rows of ByteStableFile show.
TIniDocument parse(const QByteArray& bytes, Encoding withoutBom = Encoding::Utf8)
{
    TIniDocument document;
    document.loadFromBytes(bytes, withoutBom);
    return document;
}

// Asks for the form the document already has, which is the condition under which untouched lines
// come back byte for byte.
QByteArray written(const TIniDocument& document)
{
    return document.toBytes(document.encoding(), document.lineEnding());
}

} // namespace

TEST(IniDocument, UnchangedDocumentsAreWrittenBackByteForByte)
{
    // Among the cases are spaces around a key and its value, text before the first section, a
    // header without its closing bracket, a missing final line break and an empty file.
    const QByteArray cases[] = {
        "[General]\r\nServerName=My Server\r\nPort = 56298 \r\n\r\n; comment\r\n[Other]\r\nx=1\r\n",
        "[General]\nName=a\n[B]\ny=2", // LF, no final line break
        "\xEF\xBB\xBF[Options]\r\nText=\xC3\xA4\xC3\xB6\r\n",
        "junk before any section\r\nkey=before\r\n[S]\r\nno equals sign\r\n=value without key\r\n",
        "",
        "\r\n\r\n",
        "[Truncated\r\nk=v",
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_EQ(written(parse(bytes)), bytes) << bytes.toStdString();
    }
}

TEST(IniDocument, FilesInEveryEncodingRoundTrip)
{
    const QString text = u"[Pilots]\r\nName=Jürgen Ærø €\r\n"_s;
    const QList<Encoding> encodings = {Encoding::Utf8, Encoding::Utf8WithBom, Encoding::Utf16LE, Encoding::Utf16BE,
                                       Encoding::SystemCodePage};
    for (const Encoding encoding : encodings) {
        TIniDocument source;
        // The same text is loaded anew for each encoding, so every round starts from a UTF-8
        // document and has to convert it.
        source.loadFromBytes(text.toUtf8(), Encoding::Utf8);
        const QByteArray bytes = source.toBytes(encoding, LineEnding::CrLf);

        // The system code page has no mark to be recognised by, so the reader must be told. The
        // others announce themselves by a mark or are the UTF-8 default.
        const TIniDocument reread = parse(bytes, Encoding::SystemCodePage == encoding ? encoding : Encoding::Utf8);
        EXPECT_EQ(reread.readString(u"pilots"_s, u"name"_s), u"Jürgen Ærø €"_s) << int(encoding);
        EXPECT_EQ(reread.encoding(), encoding);
        EXPECT_EQ(written(reread), bytes);
    }
}

TEST(IniDocument, AutomaticEncodingTellsUtf8FromTheSystemCodePage)
{
    EXPECT_EQ(parse("[a]\nk=\xC3\xA4\n", Encoding::Automatic).readString(u"a"_s, u"k"_s), u"ä"_s);
    // E4 80 starts like a three-byte UTF-8 character, but a line feed follows where the third byte
    // should be. The text is therefore no UTF-8 and is read as two characters of the code page.
    const TIniDocument ansi = parse("[a]\nk=\xE4\x80\n", Encoding::Automatic);
    EXPECT_EQ(ansi.encoding(), Encoding::SystemCodePage);
    EXPECT_EQ(ansi.readString(u"a"_s, u"k"_s), u"ä€"_s);
}

TEST(IniDocument, EveryByteOfTheSystemCodePageSurvives)
{
    QByteArray bytes = "[a]\r\nk=";
    // Starts at the space, because the line breaks among the control characters below it would end
    // the line. The value also begins with a space and contains an equals sign, and both must come
    // back.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        bytes += char(byte);
    }
    bytes += "\r\n";
    EXPECT_EQ(written(parse(bytes, Encoding::SystemCodePage)), bytes);
}

TEST(IniDocument, LooksUpSectionsAndKeysWithoutRegardToCaseAndTakesTheFirstDuplicate)
{
    const TIniDocument document = parse("[General]\nPort=1\nport=2\n[GENERAL]\nPort=3\nOnly=4\n");
    EXPECT_EQ(document.readString(u"general"_s, u"PORT"_s), u"1"_s);
    EXPECT_FALSE(document.hasKey(u"General"_s, u"Only"_s)) << "a repeated section is not merged";
    // The repeated header is listed once, in the spelling of its first appearance; the same holds
    // for the repeated key.
    EXPECT_EQ(document.sectionNames(), QStringList{u"General"_s});
    EXPECT_EQ(document.keyNames(u"General"_s), QStringList{u"Port"_s});
}

TEST(IniDocument, MalformedLinesAreKeptButNotRead)
{
    // The first line belongs to no section, two lines have no usable key, and the last header is
    // cut off after its bracket. Spaces around keys, values and section names are trimmed when
    // reading.
    const TIniDocument document =
        parse("early=1\n[S]\nno equals\n=empty key\n  spaced  =  value  \n[ Spaced Section ]\nk=v\n[");
    EXPECT_FALSE(document.hasKey(u"S"_s, u"early"_s));
    EXPECT_FALSE(document.hasKey(u"S"_s, u"no equals"_s));
    EXPECT_EQ(document.keyNames(u"S"_s), QStringList{u"spaced"_s});
    EXPECT_EQ(document.readString(u"S"_s, u"spaced"_s), u"value"_s);
    EXPECT_EQ(document.readString(u"Spaced Section"_s, u"k"_s), u"v"_s);
}

TEST(IniDocument, TruncatedUtf8AndEmptyFilesLoadWithoutHarm)
{
    // C3 opens a two-byte character whose second byte is missing, so the value ends in one
    // replacement character.
    const TIniDocument truncated = parse("[a]\nk=abc\xC3");
    EXPECT_EQ(truncated.readString(u"a"_s, u"k"_s), u"abc\uFFFD"_s);

    const TIniDocument empty = parse("");
    EXPECT_TRUE(empty.sectionNames().isEmpty());
    EXPECT_EQ(empty.readInteger(u"a"_s, u"k"_s, 7), 7);
}

TEST(IniDocument, TypedValuesFollowTheFileRules)
{
    const TIniDocument document = parse("[v]\n"
                                         "true=1\nminus=-3\nzero=0\nword=yes\n"
                                         "real=1.5 km\nletters=abc\nbig=99999999999\n"
                                         "lines=one<br>two\n");
    struct Case
    {
        const char16_t* key;
        bool boolValue;
        int intValue;
    };
    // Any integer but zero is true. The value of big, 99999999999, does not fit into an int and so
    // counts as no integer, just like word: both give the defaults true and 42.
    const Case cases[] = {{u"true", true, 1}, {u"minus", true, -3}, {u"zero", false, 0},
                          {u"word", true, 42}, {u"big", true, 42},   {u"missing", true, 42}};
    for (const Case& c : cases) {
        const QString key = QString::fromUtf16(c.key);
        EXPECT_EQ(document.readBool(u"v"_s, key, true), c.boolValue) << key.toStdString();
        EXPECT_EQ(document.readInteger(u"v"_s, key, 42), c.intValue) << key.toStdString();
    }
    EXPECT_FALSE(document.readBool(u"v"_s, u"word"_s, false)) << "a value that is no integer gives the default";
    // Reals are read more leniently than integers: the leading number of "1.5 km" counts, and text
    // without a number gives 0. The default 9 is used only for the missing key.
    EXPECT_EQ(document.readReal(u"v"_s, u"real"_s, 9), 1.5);
    EXPECT_EQ(document.readReal(u"v"_s, u"letters"_s, 9), 0.0);
    EXPECT_EQ(document.readReal(u"v"_s, u"missing"_s, 9), 9.0);
    EXPECT_EQ(document.readMultiLine(u"v"_s, u"lines"_s), u"one\r\ntwo"_s);
}

TEST(IniDocument, WritingReplacesOnlyTheKeysOwnLine)
{
    TIniDocument document = parse("[General]\r\nName = Old\r\nPort=1\r\n\r\n[Next]\r\nx=1\r\n");
    // Looked up without regard to case, but the line keeps the file's spelling Name. The spaces
    // around the equals sign go, because the line is written anew.
    document.writeString(u"general"_s, u"name"_s, u"New"_s);
    document.writeInteger(u"General"_s, u"Port"_s, 1); // unchanged value: the line stays as it was
    // A new key goes behind the last key of its section and before the blank line that separates
    // it from the next one.
    document.writeBool(u"General"_s, u"Added"_s, true);
    // The section does not exist yet, so it is added at the end of the file with a blank line
    // before it.
    document.writeReal(u"Third"_s, u"Real"_s, 0.25);
    document.writeMultiLine(u"Third"_s, u"Text"_s, u"a\r\nb"_s);
    EXPECT_EQ(written(document), QByteArray("[General]\r\nName=New\r\nPort=1\r\nAdded=1\r\n\r\n[Next]\r\nx=1\r\n\r\n"
                                            "[Third]\r\nReal=0.25\r\nText=a<br>b\r\n"));
}

TEST(IniDocument, LineBreaksInAValueCannotSplitTheLine)
{
    TIniDocument document;
    // CR and LF each become one space, which is why two spaces stand between the words after
    // reading back. Left as they were, they would turn the rest of the value into a line of its
    // own.
    document.writeString(u"a"_s, u"k"_s, u"one\r\ntwo"_s);
    EXPECT_EQ(document.keyNames(u"a"_s), QStringList{u"k"_s});
    EXPECT_EQ(parse(written(document)).readString(u"a"_s, u"k"_s), u"one  two"_s);
}

TEST(IniDocument, DeletesKeysAndSections)
{
    TIniDocument document = parse("[A]\nk=1\nk=2\nj=3\n[B]\nx=1\n[C]\ny=1\n");
    // Removes only the first line with this key, so the next one with the same name becomes the
    // one that is read.
    document.deleteKey(u"a"_s, u"K"_s);
    EXPECT_EQ(document.readString(u"A"_s, u"k"_s), u"2"_s) << "the next duplicate comes to light";
    document.eraseSection(u"b"_s);
    // Deleting a key or section that does not exist changes nothing.
    document.deleteKey(u"Missing"_s, u"k"_s);
    document.eraseSection(u"Missing"_s);
    EXPECT_EQ(written(document), QByteArray("[A]\nk=2\nj=3\n[C]\ny=1\n"));
    EXPECT_EQ(document.readString(u"C"_s, u"y"_s), u"1"_s);
}

TEST(IniDocument, SavesAtomicallyInTheRequestedForm)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"Pendrel.ini"_s);
    TIniDocument document;
    EXPECT_FALSE(document.loadFromFile(fileName)) << "a missing file is an empty document";
    document.writeString(u"Options"_s, u"Name"_s, u"ä"_s);
    ASSERT_TRUE(document.saveToFile(fileName, Encoding::Utf8WithBom, LineEnding::CrLf));
    EXPECT_EQ(readBytes(fileName), QByteArray("\xEF\xBB\xBF[Options]\r\nName=\xC3\xA4\r\n"));

    TIniDocument reloaded;
    // The code page asked for applies only to a file without a mark, and this one was saved with
    // the UTF-8 mark.
    ASSERT_TRUE(reloaded.loadFromFile(fileName, Encoding::SystemCodePage));
    EXPECT_EQ(reloaded.encoding(), Encoding::Utf8WithBom) << "the byte-order mark wins";
    // Saving does not create missing folders: it fails and leaves a text in errorString.
    EXPECT_FALSE(reloaded.saveToFile(folder.filePath(u"missing/folder/x.ini"_s)));
    EXPECT_FALSE(reloaded.errorString().isEmpty());
}

struct StaleCopyCase
{
    const char* name;
    // Name of a file that lies beside host.ini before it is saved.
    QString neighbour;
    // Whether saving host.ini must delete that neighbour.
    bool removed;
};

class IniDocumentStaleCopy : public ::testing::TestWithParam<StaleCopyCase>
{
};

TEST_P(IniDocumentStaleCopy, ACopyLeftByAnInterruptedSaveGoesWithTheNextSave)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"host.ini"_s);
    const QString neighbour = folder.filePath(GetParam().neighbour);
    // The neighbour holds a password, as a forgotten copy of a settings file might, so leaving it
    // behind would matter.
    writeBytes(neighbour, "[General]\r\nAdminPassword=secret\r\n");
    TIniDocument document;
    document.writeString(u"General"_s, u"Port"_s, u"56278"_s);
    ASSERT_TRUE(document.saveToFile(fileName));
    EXPECT_EQ(QFile::exists(neighbour), !GetParam().removed);
    TIniDocument reloaded;
    ASSERT_TRUE(reloaded.loadFromFile(fileName));
    EXPECT_EQ(reloaded.readString(u"General"_s, u"Port"_s), u"56278"_s) << "the file itself stays whole";
}

// A neighbour goes only if its name is that of the saved file, a dot and six letters in mixed
// case. kVckAU fits; kVckAUx has seven letters, backup has small letters only, and kV3kAU contains
// a digit. These limits keep a user's own files, such as host.ini.backup, from being deleted.
INSTANTIATE_TEST_SUITE_P(IniDocument, IniDocumentStaleCopy,
                         ::testing::Values(StaleCopyCase{"OwnCopy", u"host.ini.kVckAU"_s, true},
                                           StaleCopyCase{"CopyOfAnotherFile", u"other.ini.kVckAU"_s, false},
                                           StaleCopyCase{"LongerSuffix", u"host.ini.kVckAUx"_s, false},
                                           StaleCopyCase{"WordInOneCase", u"host.ini.backup"_s, false},
                                           StaleCopyCase{"DigitInSuffix", u"host.ini.kV3kAU"_s, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

namespace {

QByteArray utf16LE(const QString& text)
{
    // Takes the string's memory as it is, two bytes for each code unit, so the order is
    // little-endian on a little-endian machine. No mark is added; the callers put FF FE in front.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A file that is easily damaged by reading and saving, with one value to prove that it was also
// understood.
struct ByteStableCase
{
    const char* name;
    QByteArray bytes;
    Encoding withoutBom;
    // One key the file holds, and its value.
    QString section;
    QString key;
    QString value;
};

class ByteStableFile : public ::testing::TestWithParam<ByteStableCase>
{
};

// Every value written back as it was read.
void writeEveryValueBack(TIniDocument& document)
{
    for (const QString& section : document.sectionNames()) {
        for (const QString& key : document.keyNames(section)) {
            // Writing a value equal to the one read must leave the line alone. Otherwise odd
            // spacing or undecodable bytes would be lost here.
            document.writeString(section, key, document.readString(section, key));
        }
    }
}

TEST_P(ByteStableFile, IsWrittenBackAsItWasRead)
{
    const ByteStableCase& c = GetParam();
    TIniDocument document = parse(c.bytes, c.withoutBom);
    // Checked before anything is written, since a document that merely kept the bytes would pass
    // the comparisons below without having read them.
    EXPECT_EQ(document.readString(c.section, c.key), c.value);
    writeEveryValueBack(document);
    EXPECT_EQ(written(document), c.bytes);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"file.ini"_s);
    // No encoding or line ending is given, and the saved file must still equal the bytes that were
    // loaded.
    ASSERT_TRUE(document.saveToFile(fileName)) << document.errorString().toStdString();
    EXPECT_EQ(readBytes(fileName), c.bytes);

    const TIniDocument reloaded = parse(readBytes(fileName), c.withoutBom);
    EXPECT_EQ(reloaded.readString(c.section, c.key), c.value);
    EXPECT_EQ(written(reloaded), c.bytes) << "a second save changes nothing either";
}

// A lone CR ends a line, so k=x CR y gives the value x and a second line without an equals sign.
// Three rows hold the byte FC behind a UTF-8 mark: it reads as ü in the code page and automatic
// modes and as a replacement character in the UTF-8 mode, but is written back as FC each time. A
// UTF-16 file with an odd number of bytes keeps its last byte, and two invalid UTF-8 bytes read as
// two replacement characters.
INSTANTIATE_TEST_SUITE_P(
    IniDocument, ByteStableFile,
    ::testing::Values(
        ByteStableCase{"MixedLineEnds", "[a]\r\nk=1\nj=2\rl=3\r\n", Encoding::Utf8, u"a"_s, u"j"_s, u"2"_s},
        ByteStableCase{"LoneCrLineEnds", "[a]\rk=1\rj=2\r", Encoding::SystemCodePage, u"a"_s, u"j"_s, u"2"_s},
        ByteStableCase{"FinalLoneCr", "[a]\r\nk=1\r", Encoding::Utf8, u"a"_s, u"k"_s, u"1"_s},
        ByteStableCase{"CrCrLf", "[a]\r\r\nk=1\r\r\nj=2\r\r\n", Encoding::Utf8, u"a"_s, u"j"_s, u"2"_s},
        ByteStableCase{"LoneCrInsideAValue", "[a]\r\nk=x\ry\r\n", Encoding::Utf8, u"a"_s, u"k"_s, u"x"_s},
        ByteStableCase{"Utf8MarkBefore8BitTextInThe8BitMode", "\xEF\xBB\xBF[Server]\r\nName=M\xFCnchen\r\n",
                       Encoding::SystemCodePage, u"Server"_s, u"Name"_s, u"München"_s},
        ByteStableCase{"Utf8MarkBefore8BitTextFoundAutomatically", "\xEF\xBB\xBF[Server]\r\nName=M\xFCnchen\r\n",
                       Encoding::Automatic, u"Server"_s, u"Name"_s, u"München"_s},
        ByteStableCase{"Utf8MarkBefore8BitTextInTheUtf8Mode", "\xEF\xBB\xBF[Server]\r\nName=M\xFCnchen\r\n",
                       Encoding::Utf8, u"Server"_s, u"Name"_s, u"M\uFFFDnchen"_s},
        ByteStableCase{"SecondUtf8Mark", "\xEF\xBB\xBF\xEF\xBB\xBF[a]\r\nk=\xC3\xA4\r\n", Encoding::Utf8, u"a"_s,
                       u"k"_s, u"ä"_s},
        ByteStableCase{"OddUtf16ByteCount", "\xFF\xFE" + utf16LE(u"[a]\r\nk=v\r\nj=w"_s) + "\x41",
                       Encoding::Utf8, u"a"_s, u"k"_s, u"v"_s},
        ByteStableCase{"Utf16WithLoneCr", "\xFF\xFE" + utf16LE(u"[a]\rk=ä\r"_s), Encoding::Utf8, u"a"_s, u"k"_s,
                       u"ä"_s},
        ByteStableCase{"InvalidUtf8", "[a]\r\nk=\xFF\xFE\r\n", Encoding::Utf8, u"a"_s, u"k"_s, u"\uFFFD\uFFFD"_s}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace

TEST(IniDocument, ChangedAndNewLinesKeepTheFilesOwnLineEnds)
{
    // The three lines end in CR, CR LF and LF. The changed line keeps its CR LF, the line that had
    // no break after it would not be seen here, and the new one ends in CR like the first line of
    // the file.
    TIniDocument document = parse("[a]\rk=1\r\nj=2\n");
    document.writeString(u"a"_s, u"k"_s, u"changed"_s);
    document.writeString(u"a"_s, u"new"_s, u"3"_s);
    EXPECT_EQ(written(document), QByteArray("[a]\rk=changed\r\nj=2\nnew=3\r"));
    EXPECT_EQ(document.toBytes(Encoding::Utf8, LineEnding::CrLf), QByteArray("[a]\r\nk=changed\r\nj=2\r\nnew=3\r\n"))
        << "another line ending is every line's";
}

TEST(IniDocument, AFileThatCannotBeConvertedIsNotDamaged)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"file.ini"_s);
    // FF never occurs in UTF-8, so no character is known for it that could be written in another
    // encoding.
    const QByteArray bytes = "[a]\r\nk=\xFF\r\n";
    writeBytes(fileName, bytes);
    TIniDocument document;
    ASSERT_TRUE(document.loadFromFile(fileName, Encoding::Utf8));
    // Gives the document something to save, so that the untouched file below proves the refusal
    // and not a lack of changes.
    document.writeString(u"a"_s, u"j"_s, u"2"_s);

    EXPECT_FALSE(document.canConvertTo(Encoding::Utf16LE));
    // The refusal must come before the file is replaced, since the only copy of the byte FF is in
    // it.
    EXPECT_FALSE(document.saveToFile(fileName, Encoding::Utf16LE, LineEnding::CrLf));
    EXPECT_FALSE(document.errorString().isEmpty());
    EXPECT_EQ(readBytes(fileName), bytes);

    ASSERT_TRUE(document.saveToFile(fileName, Encoding::Utf8WithBom, LineEnding::CrLf)) << "the mark alone is no conversion";
    // The text stays UTF-8 and only the mark is added, so FF can be copied as it is next to the
    // new key.
    EXPECT_EQ(readBytes(fileName), "\xEF\xBB\xBF[a]\r\nk=\xFF\r\nj=2\r\n");
}

TEST(IniDocument, AKeyAddedAfterTheOddByteOfAUtf16FileKeepsTheFileReadable)
{
    // The text has no final line break and is followed by half a code unit. If that byte stayed in
    // front of the added line, each later pair of bytes would be split in the wrong place and the
    // new key would be unreadable.
    TIniDocument document = parse("\xFF\xFE" + utf16LE(u"[a]\r\nk=v\r\nj=w"_s) + "\x41");
    document.writeString(u"a"_s, u"new"_s, u"3"_s);

    const TIniDocument reloaded = parse(written(document));
    EXPECT_EQ(reloaded.readString(u"a"_s, u"k"_s), u"v"_s);
    EXPECT_EQ(reloaded.readString(u"a"_s, u"new"_s), u"3"_s);
    // The new key stands on its own line behind j, not joined to its value.
    EXPECT_EQ(reloaded.keyNames(u"a"_s), (QStringList{u"k"_s, u"j"_s, u"new"_s}));
}
