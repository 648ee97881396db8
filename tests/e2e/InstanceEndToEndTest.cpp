// The built program, headless, started a second time on this computer: the setting PreventDoubleStart
// decides whether the second instance goes on, and an instance killed without closing leaves nothing
// that blocks the next one.

#include "ProgramEnvironment.h"
#include "settings/PendrelConfigFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "supervision/NamedCase.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class InstanceEndToEndTest : public ::testing::Test
{
protected:
    // Each instance has a data folder of its own: the same one is refused whatever the setting.
    QString DataFolder(const QString& name, int preventDoubleStart) const
    {
        const QString folder = fFolder.filePath(name);
        QDir().mkpath(folder);
        TPendrelConfigFile settings(folder, false);
        settings.Configuration = settings.DefaultConfig();
        settings.Configuration.NewVersionCheck = false;
        // The built-in server list is the maker's web service, not one of the test's.
        settings.Configuration.AlternateServerlist.UseIt = false;
        settings.Configuration.PreventDoubleStart = preventDoubleStart;
        EXPECT_TRUE(settings.Save());
        return folder;
    }

    void Start(QProcess& program, const QString& dataFolder)
    {
        program.setProcessEnvironment(ProgramEnvironment(fFolder.path()));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(PENDREL_BINARY), {u"--headless"_s, u"--datadir="_s + dataFolder});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // The program's output until it says it has started, or until it ends.
    static QString OutputUntilStarted(QProcess& program)
    {
        QString output;
        QDeadlineTimer deadline(20000);
        while (!output.contains(u"Program is started at"_s) && !deadline.hasExpired() &&
               program.state() == QProcess::Running) {
            program.waitForReadyRead(200);
            output += QString::fromUtf8(program.readAll());
        }
        return output + QString::fromUtf8(program.readAll());
    }

    static void Stop(QProcess& program)
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(20000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
    }

    void TearDown() override
    {
        Stop(fFirst);
        Stop(fSecond);
    }

    QTemporaryDir fFolder;
    QProcess fFirst;
    QProcess fSecond;
};

struct SecondInstanceCase
{
    const char* Name;
    int preventDoubleStart;
    bool goesOn;
};

class SecondInstanceTest : public InstanceEndToEndTest, public ::testing::WithParamInterface<SecondInstanceCase>
{
};

// A run without anybody at the screen answers No to the question of setting 1.
TEST_P(SecondInstanceTest, GoesOnOnlyWhenTheSettingAllowsIt)
{
    Start(fFirst, DataFolder(u"first"_s, 1));
    ASSERT_TRUE(OutputUntilStarted(fFirst).contains(u"Program is started at"_s));

    Start(fSecond, DataFolder(u"second"_s, GetParam().preventDoubleStart));
    const QString output = OutputUntilStarted(fSecond);

    EXPECT_EQ(output.contains(u"Program is started at"_s), GetParam().goesOn) << output.toStdString();
    if (GetParam().goesOn) {
        EXPECT_EQ(fSecond.state(), QProcess::Running);
    } else {
        fSecond.waitForFinished(20000);
        ASSERT_EQ(fSecond.state(), QProcess::NotRunning);
        EXPECT_EQ(fSecond.exitCode(), 1);
        EXPECT_TRUE(output.contains(u"Pendrel is already running"_s)) << output.toStdString();
    }
    EXPECT_EQ(fFirst.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Settings, SecondInstanceTest,
                         ::testing::Values(SecondInstanceCase{"NoTest", 0, true},
                                           SecondInstanceCase{"AskAndNoAnswered", 1, false},
                                           SecondInstanceCase{"OneInstanceOnly", 2, false}),
                         CaseName<SecondInstanceCase>);

TEST_F(InstanceEndToEndTest, AnInstanceKilledWithoutClosingDoesNotBlockTheNext)
{
    Start(fFirst, DataFolder(u"first"_s, 2));
    ASSERT_TRUE(OutputUntilStarted(fFirst).contains(u"Program is started at"_s));
    fFirst.kill();
    ASSERT_TRUE(fFirst.waitForFinished(5000));

    Start(fSecond, DataFolder(u"second"_s, 2));

    EXPECT_TRUE(OutputUntilStarted(fSecond).contains(u"Program is started at"_s));
    EXPECT_EQ(fSecond.state(), QProcess::Running);
}

} // namespace
