/*
 * Checks the list of executable names to search for, where each name carries a mark telling
 * whether it is still in use. The marks support a round of three steps: ResetUse clears them all,
 * Add sets them again for names still wanted, and RemoveUnusedFilenames drops the rest. Names are
 * stored in lower case and keep the place of their first Add.
 */
#include "serverwindow/ProcessFilenames.h"

#include "TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Puts name, order and mark into one list, so a single comparison checks all three.
QStringList namesOf(const TProcessFilenames& names)
{
    QStringList result;
    for (int index = 0; index < names.Count(); ++index) {
        const TProcessFilenameItem* item = names.GetItem(index);
        result << item->Filename() + (item->InUse() ? u""_s : u" (unused)"_s);
    }
    return result;
}

} // namespace

TEST(ProcessFilenameItemTest, WritingTheNameMarksItInUse)
{
    TProcessFilenameItem item(u"c:\\one\\condordedicated.exe"_s);
    EXPECT_TRUE(item.InUse());
    item.ResetUse();
    EXPECT_FALSE(item.InUse());
    item.SetFilename(u"c:\\two\\condordedicated.exe"_s);
    EXPECT_TRUE(item.InUse());
    EXPECT_EQ(item.Filename(), u"c:\\two\\condordedicated.exe"_s);
}

TEST(ProcessFilenamesTest, AddLowerCasesAndKeepsEachNameOnceInFirstOrder)
{
    TProcessFilenames names;
    names.Add(u"C:\\Servers\\Two\\CondorDedicated.exe"_s);
    names.Add(u"c:\\servers\\one\\condordedicated.exe"_s);
    names.ResetUse();
    // Differs from the first name only in letter case, so it adds no entry; it marks the existing
    // one as used again and leaves it in first place.
    names.Add(u"c:\\SERVERS\\TWO\\condordedicated.EXE"_s);
    EXPECT_EQ(namesOf(names), (QStringList{u"c:\\servers\\two\\condordedicated.exe"_s,
                                           u"c:\\servers\\one\\condordedicated.exe (unused)"_s}));
}

TEST(ProcessFilenamesTest, FindAndRemoveCompareTheStoredNameExactly)
{
    TProcessFilenames names;
    names.Add(u"C:\\Server\\CondorDedicated.exe"_s);
    EXPECT_TRUE(names.Find(u"c:\\server\\condordedicated.exe"_s));
    // Only Add lower-cases its argument. Callers of Find and Remove have to pass the stored
    // lower-case form, or nothing matches.
    EXPECT_FALSE(names.Find(u"C:\\Server\\CondorDedicated.exe"_s));

    names.Remove(u"C:\\Server\\CondorDedicated.exe"_s);
    EXPECT_EQ(namesOf(names), QStringList{u"c:\\server\\condordedicated.exe"_s}) << "other letter case: no change";

    // Remove clears only the mark; the entry stays until RemoveUnusedFilenames is called.
    names.Remove(u"c:\\server\\condordedicated.exe"_s);
    EXPECT_EQ(namesOf(names), QStringList{u"c:\\server\\condordedicated.exe (unused)"_s});
    EXPECT_TRUE(names.Find(u"c:\\server\\condordedicated.exe"_s)) << "a name not in use is still found";
}

TEST(ProcessFilenamesTest, OnlyNamesNotRegisteredSinceTheResetAreRemoved)
{
    TProcessFilenames names;
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) {
        names.Add(name);
    }
    names.ResetUse();
    // Registered again as d and then b, yet the result reads b, d: the survivors keep their
    // original order, not that of the second round.
    names.Add(u"D"_s);
    names.Add(u"b"_s);
    names.RemoveUnusedFilenames();
    EXPECT_EQ(namesOf(names), (QStringList{u"b"_s, u"d"_s}));
}

TEST(ProcessFilenamesTest, ItemsOutsideTheListAreNothing)
{
    TProcessFilenames names;
    names.Add(u"a"_s);
    EXPECT_NE(names.GetItem(0), nullptr);
    EXPECT_EQ(names.GetItem(-1), nullptr);
    // With one name Count() is 1, the first index past the end, and the answer is null, as it is
    // for -1.
    EXPECT_EQ(names.GetItem(names.Count()), nullptr);
}
