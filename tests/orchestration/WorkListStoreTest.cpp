/*
 * Saves work list entries to a file in a temporary folder, takes them back and checks what
 * survives the trip. Save drops entries that need no second run, and Take hands over the rest and
 * removes the file, so a second Take finds nothing. A flight's password travels inside Extra1,
 * which TMagicLine joins and splits, so those tests rely on the store keeping that form intact.
 * Each test has a folder of its own and shares no state with the others.
 */
#include "orchestration/WorkListStore.h"

#include "NamedCase.h"
#include "TestSupport.h"
#include "orchestration/MagicLine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Downloading and RunningServerIndex keep their defaults, which makes the entry one that still
// waits and is therefore saved. Tests change single fields to leave that state.
TWorkList Entry(const QString& action, const QString& parameter)
{
    TWorkList entry;
    entry.Action = action;
    entry.What = u"SERVER 1"_s;
    entry.Parameter = parameter;
    // A fraction of .75 is exact in binary, so the time can be compared for equality after it went
    // through the file.
    entry.Starttime = TDateTime(46371.75);
    entry.Origin = 0;
    entry.Extra1 = u"True,False,"_s;
    return entry;
}

TEST(WorkListStoreTest, KeepsOnlyTheWorkARestartWouldLoseAndHandsItOverOnce)
{
    QTemporaryDir folder;
    const TWorkListStore store(folder.path());
    TWorkList done = Entry(u"SAY"_s, TWorkList::kDone);
    TWorkList downloading = Entry(u"STARTFLIGHPLAN"_s, u"plan.fpl"_s);
    downloading.Downloading = true;
    TWorkList running = Entry(u"CLOSE"_s, u"FORCE"_s);
    // Index 0 is a real server, so an entry with it counts as running and must be dropped; a test
    // for "above 0" would keep it.
    running.RunningServerIndex = 0;
    const TWorkList waiting = Entry(u"SAY"_s, u"Race at eight"_s);

    ASSERT_TRUE(store.Save({done, downloading, running, waiting}));
    const std::vector<TWorkList> taken = store.Take();

    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Action, waiting.Action);
    EXPECT_EQ(taken[0].What, waiting.What);
    EXPECT_EQ(taken[0].Parameter, waiting.Parameter);
    EXPECT_EQ(taken[0].Starttime.value(), waiting.Starttime.value());
    EXPECT_EQ(taken[0].Origin, waiting.Origin);
    EXPECT_EQ(taken[0].Extra1, waiting.Extra1);
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(TWorkListStore::kFileName)));
    EXPECT_TRUE(store.Take().empty());
}

struct PasswordCase
{
    std::string Name;
    QString Password;
};

class WorkListStorePasswordTest : public ::testing::TestWithParam<PasswordCase>
{
};

TEST_P(WorkListStorePasswordTest, AFlightsNewServerPasswordIsNeverOnDiskInClearAndComesBackWhole)
{
    QTemporaryDir folder;
    const TWorkListStore store(folder.path());
    TWorkList flight = Entry(u"STARTFLIGHPLAN"_s, u"/plans/Race.fpl"_s);
    flight.Extra1 = TMagicLine::JoinExtra1(true, true, GetParam().Password);

    ASSERT_TRUE(store.Save({flight}));
    QFile file(QDir(folder.path()).filePath(TWorkListStore::kFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    file.close();
    // The password is looked for both as plain UTF-8 and as JSON would write it. The one-element
    // array gives ["..."], and cutting two characters at each end leaves the escaped text, so a
    // quote is searched for as \" too.
    for (const QByteArray& form : {GetParam().Password.toUtf8(), QJsonDocument(QJsonArray{GetParam().Password})
                                                                     .toJson(QJsonDocument::Compact)
                                                                     .mid(2)
                                                                     .chopped(2)}) {
        EXPECT_FALSE(onDisk.contains(form)) << onDisk.toStdString();
    }
    const std::vector<TWorkList> taken = store.Take();

    ASSERT_EQ(taken.size(), 1u);
    // A comma within the password must not split it: "Top, "Secret" 99" has to come back as the
    // one third part.
    EXPECT_EQ(TMagicLine::SplitExtra1(taken[0].Extra1),
              (QStringList{u"True"_s, u"True"_s, GetParam().Password}));
    EXPECT_EQ(taken[0].Parameter, flight.Parameter);
}

// The euro sign does not exist in Latin-1, so storing the password one byte per character would
// lose it.
INSTANTIATE_TEST_SUITE_P(WorkListStore, WorkListStorePasswordTest,
                         ::testing::Values(PasswordCase{"Plain", u"TopSecret99"_s},
                                           PasswordCase{"WithCommaBlankAndQuote", u"Top, \"Secret\" 99"_s},
                                           PasswordCase{"NonAscii", u"Gehe\u00efm-\u20ac99"_s}),
                         CaseName<PasswordCase>);

// Without a password the joined text still ends in a comma, and an entry with an empty Extra1 must
// stay empty instead of gaining "False,False,".
TEST(WorkListStoreTest, AFlightWithoutOptionsKeepsThemOff)
{
    QTemporaryDir folder;
    const TWorkListStore store(folder.path());
    TWorkList flight = Entry(u"STARTFLIGHPLAN"_s, u"/plans/Race.fpl"_s);
    flight.Extra1 = TMagicLine::JoinExtra1(false, false, QString());
    TWorkList say = Entry(u"SAY"_s, u"hello"_s);
    say.Extra1.clear();

    ASSERT_TRUE(store.Save({flight, say}));
    const std::vector<TWorkList> taken = store.Take();

    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].Extra1, u"False,False,"_s);
    EXPECT_EQ(taken[1].Extra1, QString());
}

// The unreadable file is removed as well, so it is not met again at the next Take.
TEST(WorkListStoreTest, AFileThatIsNoWorkListGivesNothing)
{
    QTemporaryDir folder;
    QFile file(QDir(folder.path()).filePath(TWorkListStore::kFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02 not json [{");
    file.close();

    EXPECT_TRUE(TWorkListStore(folder.path()).Take().empty());
    EXPECT_FALSE(file.exists());
}

} // namespace
