/*
 * Checks how single settings items pass between their fields and an ini document held in memory.
 * Load fills Value and UseIt from the document, and Save writes the item or removes its key. The
 * cases settle what becomes of absent, unparsable, scrambled and locale-dependent values.
 */
#include "settings/ConfigItem.h"

#include "core/IniDocument.h"

#include "TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TIniDocument document(const QByteArray& text)
{
    TIniDocument ini;
    ini.loadFromBytes(text);
    return ini;
}

} // namespace

TEST(ConfigItem, AnAbsentKeyTakesTheDefaultAndLeavesUse)
{
    const TIniDocument ini = document("[S]\nOther=1\n");
    TConfigIntItem number(u"S"_s, u"Number"_s, 42, 7, true);
    number.Load(ini);
    EXPECT_FALSE(number.UseIt);
    EXPECT_EQ(number.Value, 7);

    TConfigStringItem text(u"S"_s, u"Text"_s, false, false, u"old"_s, u"default"_s, true);
    text.Load(ini);
    EXPECT_FALSE(text.UseIt);
    EXPECT_EQ(text.Value, u"default"_s);
}

TEST(ConfigItem, StoredValuesByKind)
{
    const TIniDocument ini = document("[S]\nYes=1\nWord=maybe\nInt=-12\nBadInt=12a\nReal=0.5 h\nBadReal=abc\n");
    struct BoolCase
    {
        QString key;
        bool defaultValue;
        bool expected;
    };
    for (const BoolCase& c : {BoolCase{u"Yes"_s, false, true}, BoolCase{u"Word"_s, true, true},
                              BoolCase{u"Word"_s, false, false}}) {
        // The item starts out of use and with the opposite of the expected value, so a Load that
        // did nothing would fail.
        TConfigBoolItem item(u"S"_s, c.key, !c.expected, c.defaultValue, false);
        item.Load(ini);
        EXPECT_TRUE(item.UseIt);
        EXPECT_EQ(item.Value, c.expected) << c.key.toStdString();
    }
    TConfigIntItem integer(u"S"_s, u"BadInt"_s, 0, 5, false);
    integer.Load(ini);
    EXPECT_EQ(integer.Value, 5) << "an integer that does not parse gives the default";
    // Text after the number is ignored, so "0.5 h" gives 0.5 and not the default 9.
    TConfigDoubleItem real(u"S"_s, u"Real"_s, 0, 9, false);
    real.Load(ini);
    EXPECT_EQ(real.Value, 0.5);
    TConfigDoubleItem badReal(u"S"_s, u"BadReal"_s, 1, 9, false);
    badReal.Load(ini);
    EXPECT_EQ(badReal.Value, 0.0) << "a real that does not parse reads as 0";
}

TEST(ConfigItem, SavingWritesItemsInUseAndRemovesTheOthers)
{
    TIniDocument ini = document("[S]\nFlag=1\n");
    TConfigBoolItem flag(u"S"_s, u"Flag"_s, true, false, false);
    // The flag is out of use, so Save removes its key; true as the second argument writes it all
    // the same.
    flag.Save(ini, false);
    EXPECT_FALSE(ini.hasKey(u"S"_s, u"Flag"_s));
    flag.Save(ini, true);
    EXPECT_EQ(ini.readString(u"S"_s, u"Flag"_s), u"1"_s);
}

TEST(ConfigItem, AScrambledOneLineTextRoundTrips)
{
    TIniDocument ini;
    TConfigStringItem item(u"S"_s, u"Secret"_s, true, true, u"ab\r\ncd"_s, QString(), true);
    item.Save(ini, false);
    // The line break first becomes an HTML br tag (60, 98, 114, 62), then each character is
    // written as its decimal code followed by F.
    EXPECT_EQ(ini.readString(u"S"_s, u"Secret"_s), u"9755E8C3B63DFB2841AEBF83D8"_s);
    TConfigStringItem loaded(u"S"_s, u"Secret"_s, true, true, QString(), QString(), false);
    loaded.Load(ini);
    EXPECT_EQ(loaded.Value, u"ab\r\ncd"_s);
}

TEST(ConfigItem, RealsUseAPointUnderAnyLocale)
{
    // A default-constructed QLocale holds the current process-wide default, which has to be put
    // back for later tests. German itself would write 0,25.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    TIniDocument ini;
    TConfigDoubleItem item(u"S"_s, u"Real"_s, 0.25, 0, true);
    item.Save(ini, false);
    QLocale::setDefault(previous);
    EXPECT_EQ(ini.readString(u"S"_s, u"Real"_s), u"0.25"_s);
}
