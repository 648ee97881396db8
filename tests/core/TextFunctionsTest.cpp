/*
 * Pins down the exact results of the text, number, time, hashing and scrambling helpers, mostly as
 * pairs of input and expected output. The cases concentrate on the borders: empty text, failed
 * parsing, values out of range, and characters outside ASCII. The functions are called directly
 * and share no fixture; the one test that changes the process-wide locale puts it back at its end.
 */
#include "core/DateTime.h"
#include "core/Scrambler.h"
#include "core/TextFunctions.h"

#include "TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(TextFunctions, SearchesWithoutRegardToCase)
{
    // Positions count from 1, so "def" in "abcDEF" is at 4 and 0 is free to mean "not found". An
    // empty search text counts as not contained.
    EXPECT_TRUE(ContainsText(u"Pilot LANDED."_s, u"landed"_s));
    EXPECT_FALSE(ContainsText(u"Pilot"_s, u""_s));
    EXPECT_EQ(PosText(u"abcDEF"_s, u"def"_s), 4);
    EXPECT_EQ(PosText(u"abc"_s, u"x"_s), 0);
    // The rest is trimmed on both sides: the blank after the colon and the one at the end both go.
    EXPECT_EQ(TextAfter(u"Time left: 12:00 "_s, u"TIME LEFT:"_s), u"12:00"_s);
    EXPECT_EQ(TextAfter(u"abc"_s, u"x"_s), QString());
    // The first colon divides the text, so later ones stay in the message. Without a colon, the
    // part after is empty and the part before is the whole text.
    EXPECT_EQ(TextAfterColon(u"Bob: hello: you"_s), u"hello: you"_s);
    EXPECT_EQ(TextAfterColon(u"no colon"_s), QString());
    EXPECT_EQ(TextBeforeColon(u"Bob: hello"_s), u"Bob"_s);
    EXPECT_EQ(TextBeforeColon(u"no colon"_s), u"no colon"_s);
}

TEST(TextFunctions, NumbersAndTimes)
{
    // The width is a minimum and includes the sign: -5 at width 3 becomes "-05", while 1234 at
    // width 2 is not cut.
    EXPECT_EQ(IntToStrPadded(7, 3), u"007"_s);
    EXPECT_EQ(IntToStrPadded(1234, 2), u"1234"_s);
    EXPECT_EQ(IntToStrPadded(-5, 3), u"-05"_s);
    struct IntCase
    {
        QString text;
        int expected;
    };
    // 99 shows that the default was returned. 2147483648 is one more than a 32-bit int can hold
    // and fails, while -2147483648 just fits.
    for (const IntCase& c : {IntCase{u"42"_s, 42}, IntCase{u" -7 "_s, -7}, IntCase{u"+3"_s, 3}, IntCase{u"1.5"_s, 99},
                             IntCase{u"abc"_s, 99}, IntCase{u""_s, 99}, IntCase{u"2147483648"_s, 99},
                             IntCase{u"-2147483648"_s, INT32_MIN}}) {
        EXPECT_EQ(StrToIntDefault(c.text, 99), c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(BoolToLowerText(true), u"true"_s);
    // A two-digit year gets 2000 added; a full year passes unchanged.
    EXPECT_EQ(FullYear(12), 2012);
    EXPECT_EQ(FullYear(2012), 2012);
    // The flag decides only about zero seconds: 5:00 shrinks to "5" without it, while 12:05 is
    // written in full anyway.
    EXPECT_EQ(FormatMinutesSeconds(5, 0, false), u"5"_s);
    EXPECT_EQ(FormatMinutesSeconds(5, 0, true), u"5:00"_s);
    EXPECT_EQ(FormatMinutesSeconds(12, 5, false), u"12:05"_s);
    // 1 * 3600 + 2 * 60 + 3 = 3723. All three parts are required; a failure gives 0, which a
    // caller cannot tell from midnight.
    EXPECT_EQ(ParseHourMinuteSecond(u"1:02:03"_s, u':'), 3723);
    EXPECT_EQ(ParseHourMinuteSecond(u"02:03"_s, u':'), 0);
    EXPECT_EQ(ParseHourMinuteSecond(u"1:x:03"_s, u':'), 0);
    // 999999 hours are 3599996400 seconds, above 2147483647, the largest 32-bit signed value.
    EXPECT_EQ(ParseHourMinuteSecond(u"999999:00:00"_s, u':'), 0) << "beyond the range of seconds";
    EXPECT_EQ(DateTimeToDashedText(TDateTime::fromDateAndTime(QDate(2012, 2, 4), QTime(9, 5, 7))),
              u"2012-02-04 09:05:07"_s);
}

TEST(TextFunctions, RealNumbersUseAPointWhateverTheLocale)
{
    // A default-constructed QLocale holds the current default, kept here for the last line. German
    // writes a decimal comma, so a conversion that followed the locale would fail below.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case
    {
        double value;
        QString text;
    };
    // Fifteen significant digits are written. For 1/12 the text is about 3.3e-17 too small,
    // between two and three steps of a double at that size; EXPECT_DOUBLE_EQ allows four, so the
    // way back still passes.
    for (const Case& c : {Case{1.5, u"1.5"_s}, Case{0.25, u"0.25"_s}, Case{12, u"12"_s},
                          Case{1.0 / 12, u"0.0833333333333333"_s}, Case{-3.75, u"-3.75"_s}, Case{1e20, u"1E20"_s},
                          Case{1e-5, u"1E-5"_s}}) {
        EXPECT_EQ(RealToText(c.value), c.text);
        EXPECT_DOUBLE_EQ(TextToReal(c.text), c.value);
    }
    // A unit after the number is ignored, but a comma spoils the whole value: "1,5" gives 0, not
    // 1.
    EXPECT_EQ(TextToReal(u" 1.5 km"_s), 1.5);
    EXPECT_EQ(TextToReal(u"1,5"_s), 0.0);
    EXPECT_EQ(TextToReal(u"1,500"_s), 0.0) << "no thousands separators";
    EXPECT_EQ(TextToReal(u"abc"_s), 0.0);
    EXPECT_EQ(TextToReal(u"inf"_s), 0.0);
    QLocale::setDefault(previous);
}

TEST(TextFunctions, MultiLineTextsOnOneLine)
{
    EXPECT_EQ(OneLineToLines(u"Hello<br>World"_s), u"Hello\r\nWorld"_s);
    // The way back has to treat CR LF as one break, or the round trip would yield two <br>; a lone
    // CR or LF also counts as one.
    EXPECT_EQ(LinesToOneLine(OneLineToLines(u"Hello<br>World"_s)), u"Hello<br>World"_s);
    EXPECT_EQ(LinesToOneLine(u"a\nb\rc"_s), u"a<br>b<br>c"_s);
}

struct PrintableCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    QString Text;
    QString Line;
};

class PrintableLineTest : public ::testing::TestWithParam<PrintableCase>
{
};

TEST_P(PrintableLineTest, LeavesNoControlCharacterButTheTab)
{
    EXPECT_EQ(PrintableLine(GetParam().Text), GetParam().Line);
}

// Control characters turn into \x and two upper-case hex digits. Line breaks become one blank per
// character, so CR LF leaves two. The bell case passes its length of 3 because the NUL in it would
// otherwise end the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintableLineTest,
    ::testing::Values(
        PrintableCase{"PlainTextStays", u"Tom(101) connected. Zürich"_s, u"Tom(101) connected. Zürich"_s},
        PrintableCase{"ColourEscape", u"Red\x1b[31mBaron"_s, u"Red\\x1B[31mBaron"_s},
        PrintableCase{"LineBreaksBecomeBlanks", u"one\r\ntwo\rthree\nfour"_s, u"one  two three four"_s},
        PrintableCase{"TabStays", u"a\tb"_s, u"a\tb"_s},
        PrintableCase{"BellNulAndDelete", QString::fromUtf16(u"\x07\x00\x7f", 3), u"\\x07\\x00\\x7F"_s},
        PrintableCase{"EightBitControls", u"\u009b31m\u0085"_s, u"\\x9B31m\\x85"_s},
        PrintableCase{"Empty", QString(), QString()}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST(TextFunctions, ANameInAutomaticTextsIsCutWithAnEllipsis)
{
    const QString exact(kMaxNameInText, u'a');
    EXPECT_EQ(NameForText(exact), exact);
    EXPECT_EQ(NameForText(u"Tom"_s), u"Tom"_s);
    const QString cut = NameForText(QString(10000, u'b'));
    // The ellipsis counts towards the limit: kMaxNameInText - 1 letters remain and the total is
    // exactly the limit.
    EXPECT_EQ(cut, QString(kMaxNameInText - 1, u'b') + u'\u2026');
    // A letter outside the basic plane is never split in half.
    QString wide = QString(kMaxNameInText - 2, u'c') + u"\U0001F600\U0001F600"_s;
    // Each U+1F600 takes two UTF-16 units, so the text is two units too long. Cutting at the limit
    // minus one would fall between the halves of the first; it is dropped whole, and the result
    // ends one unit short of the limit.
    EXPECT_EQ(NameForText(wide), QString(kMaxNameInText - 2, u'c') + u'\u2026');
}

TEST(TextFunctions, FileNamesAndWebEncoding)
{
    // Each forbidden character becomes one dash, with runs not merged: the seven after "c" give
    // seven dashes.
    EXPECT_EQ(SanitizeFileName(u"15.12.2026 10:20:30 \"x\" a/b\\c?*<>|[]"_s),
              u"15.12.2026 10-20-30 \"x\" a-b-c-------"_s);
    // Even plain letters are escaped, and others go byte by byte in UTF-8, so "ä" yields two
    // escapes.
    EXPECT_EQ(UrlEncodeAll(u"ab"_s), u"%61%62"_s);
    EXPECT_EQ(UrlEncodeAll(u"ä"_s), u"%C3%A4"_s);
    EXPECT_EQ(UrlEncodeAll(QString()), QString());
}

TEST(TextFunctions, Md5OfTheSystemCodePageBytes)
{
    EXPECT_EQ(MD5Text(QString()), u"d41d8cd98f00b204e9800998ecf8427e"_s);
    EXPECT_EQ(MD5Text(u"The quick brown fox jumps over the lazy dog"_s), u"9e107d9d372bb6826bd81d3542a419d6"_s);
    // "ä" is the single byte E4 in the system code page, not its two UTF-8 bytes.
    EXPECT_EQ(MD5Text(u"ä"_s), u"c15bcc5577f9fade4b4a3256190a59b0"_s);
}

TEST(TextFunctions, ServerAddressLetters)
{
    EXPECT_EQ(ServerAddressLetters(u"10.2.34.5 56298"_s), u"CAMFMBZMRSRDFJH"_s);
    // A character without a letter of its own gives a NUL instead of vanishing, so the result
    // stays as long as the input.
    EXPECT_EQ(ServerAddressLetters(u"1x"_s), QString(u"C"_s) + QChar(u'\0'));
}

TEST(Scrambler, StoredFormAndHandTypedValues)
{
    // Each character is stored as its decimal code followed by F: a, b, c are 97, 98, 99.
    EXPECT_EQ(ScrambleText(u"abc"_s), u"97F98F99F"_s);
    EXPECT_EQ(ScrambleText(QString()), QString());
    struct Case
    {
        QString stored;
        QString text;
    };
    // Text that does not begin in the stored form comes back unchanged, so hand-typed values work.
    // After a valid start, a broken tail is dropped: "97F98Fxyz" gives "ab". A signed number or
    // one too large for a character, as in 99999999F, does not count as stored form.
    for (const Case& c : {Case{u"97F98F99F"_s, u"abc"_s}, Case{QString(), QString()},
                          Case{u"97F98Fxyz"_s, u"ab"_s}, Case{ScrambleText(u"Jürgen €"_s), u"Jürgen €"_s},
                          Case{u"secret"_s, u"secret"_s}, Case{u"Fred"_s, u"Fred"_s}, Case{u"9F+1F"_s, u"9F+1F"_s},
                          Case{u"99999999F"_s, u"99999999F"_s}}) {
        EXPECT_EQ(UnscrambleText(c.stored), c.text) << c.stored.toStdString();
    }
}
