#include "orchestration/WorkListStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TWorkList Entry(const QString& action, const QString& parameter)
{
    TWorkList entry;
    entry.Action = action;
    entry.What = u"SERVER 1"_s;
    entry.Parameter = parameter;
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
