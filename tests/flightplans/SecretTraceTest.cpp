/*
 * Checks that a password stays readable to the code that uses it but appears as a mask in the
 * trace and the log. Each parameter pairs a secret with a loader, which writes a configuration
 * into the data folder or changes one in memory and hands back the TSecret. The test then compares
 * the revealed value, starts the trace, and passes the secret through a trace scope and, if it is
 * long enough, through a line of free text. Loading has to come first, so that the secret already
 * exists when the trace is installed.
 */
#include "flightplans/FPLExtraConfigFile.h"
#include "settings/CDSConfigFile.h"
#include "settings/PendrelConfigFile.h"

#include "core/Scrambler.h"
#include "core/TraceLog.h"
#include "core/TraceScope.h"
#include "platform/VirtualClock.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Wherever a password comes from, a caller that traces or logs it shows the mask: the value of a
// file is read before the trace is installed, as at start-up, and echoed back as a server would.
namespace {

// Pendrel.ini and race.pnd get their passwords in this scrambled form, while host.ini below gets
// plain text.
QByteArray stored(const QString& secret) { return ScrambleText(secret).toLatin1(); }

TSecret fromPendrelIni(const QString& folder, const QString& secret)
{
    // Count=1 together with [Server0] gives the one server that index 0 needs below.
    writeBytes(QDir(folder).filePath(u"Pendrel.ini"_s),
               "\xEF\xBB\xBF[Servers]\r\nCount=1\r\n[Server0]\r\nAdminPassword=" + stored(secret) + "\r\n");
    // The secret is copied out before the temporary configuration object ends with this statement.
    return TPendrelConfigFile(folder, true).Configuration.DedicatedServers[0].AdminPassword;
}

TSecret fromHostIni(const QString& folder, const QString& secret)
{
    writeBytes(QDir(folder).filePath(u"host.ini"_s),
               "[General]\r\nAdminPassword=" + secret.toLatin1() + "\r\n");
    return TCDSConfigFile(folder).Configuration.AdminPassword;
}

std::unique_ptr<TFPLExtraConfigFile> loadedPnd(const QString& folder, const QByteArray& section,
                                               const QByteArray& key, const QString& secret)
{
    // The plan and race.pnd share folder and base name; the constructor is given only the path of
    // the plan.
    const QString plan = QDir(folder).filePath(u"race.fpl"_s);
    writeBytes(plan, readBytes(testDataPath(u"flightplans/race_task.fpl"_s)));
    writeBytes(QDir(folder).filePath(u"race.pnd"_s),
               "\xEF\xBB\xBF[" + section + "]\r\n" + key + "=" + stored(secret) + "\r\n");
    const TPendrelConfigFile defaults(folder, false);
    const TConfiguration& configuration = defaults.DefaultConfig();
    auto file = std::make_unique<TFPLExtraConfigFile>(plan, DefaultHostIniFile(), configuration,
                                                      configuration, defaults.DefaultServerConfig(), false);
    file->Load();
    return file;
}

TSecret pndPassword(const QString& folder, const QString& secret)
{
    // The temporary unique_ptr lives until the end of the statement, long enough for the value to
    // be copied.
    return loadedPnd(folder, "DedicatedServer", "Password", secret)->Password.Value;
}
TSecret pndAdminPassword(const QString& folder, const QString& secret)
{
    return loadedPnd(folder, "DedicatedServer", "AdminPassword", secret)->AdminPassword.Value;
}
TSecret pndLogFtpPassword(const QString& folder, const QString& secret)
{
    return loadedPnd(folder, "Logfile", "LogFTPPassword", secret)->LogFTPPassword.Value;
}
TSecret pndCompetitionPassword(const QString& folder, const QString& secret)
{
    return loadedPnd(folder, "Competition", "CompetitionPassword", secret)->CompetitionPassword.Value;
}

TSecret changedInMemoryAndSaved(const QString& folder, const QString& secret)
{
    // No file supplies this secret: it enters through a server configuration and is read from the
    // same object after the save, not from a reloaded host.ini.
    TDedicatedServerConfig server;
    server.AdminPassword = secret;
    TCDSConfigFile host(folder);
    host.AssignDedicatedServerConfig(server);
    // EXPECT, because ASSERT_TRUE does not compile in a function that returns a value.
    EXPECT_TRUE(host.Save());
    return host.Configuration.AdminPassword;
}

struct SecretCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    TSecret (*load)(const QString& folder, const QString& secret);
    QString secret;
};

} // namespace

class SecretTraceTest : public ::testing::TestWithParam<SecretCase>
{
protected:
    SecretTraceTest() : fClock(0), fTrace(fClock) {}
    // Runs before the members are destroyed, so the installed pointer never outlives fTrace.
    ~SecretTraceTest() override { TTraceLog::Install(nullptr); }

    void startTrace()
    {
        // A folder of its own keeps this Pendrel.ini apart from the one fromPendrelIni writes.
        writeBytes(fTraceFolder.filePath(u"Pendrel.ini"_s),
                   "\xEF\xBB\xBF[Options]\r\nWriteDebugLogfile=1\r\nDetailedDebugInfos=1\r\n");
        fTrace.StartTrace(fTraceFolder.path());
        TTraceLog::Install(&fTrace);
    }

    QTemporaryDir fDataFolder;
    QTemporaryDir fTraceFolder;
    // Declared before fTrace, which is constructed with it and destroyed first.
    platform::VirtualClock fClock;
    TTraceLog fTrace;
};

TEST_P(SecretTraceTest, ShowsOnlyTheMaskInTraceAndLog)
{
    const QString& value = GetParam().secret;
    const TSecret secret = GetParam().load(fDataFolder.path(), value);
    ASSERT_EQ(secret.Reveal(), value) << "the value itself is kept for its use";
    startTrace();

    {
        // The block ends the scope before the trace file is read, as the END line is expected
        // there too.
        TTraceScope scope("TframeServer.SendAdminPassword",
                          [&] { return u"password="_s + TraceValue(secret); });
        scope.setResult(secret);
    }
    const QByteArray trace = readBytes(fTrace.traceFileName());
    // The mask has eight stars whatever the length: "x" and "ab" give the same text as "pendrel7".
    EXPECT_TRUE(trace.contains("BEGIN password=********\r\n")) << trace.toStdString();
    EXPECT_TRUE(trace.contains("END Result=********\r\n")) << trace.toStdString();

    // Free text: a server line that echoes the password, in its own case or in capitals.
    if (value.size() >= TTraceLog::kMinimumSecretLength) {
        // Shorter secrets skip this step and are checked through the scope alone. The whole log is
        // compared, so nothing else may have been written to it.
        fTrace.WriteLogLine(u"Server: "_s + value + u" accepted, "_s + value.toUpper());
        EXPECT_EQ(readBytes(fTrace.logFileName()), QByteArray("Server: ******** accepted, ********\r\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Secrets, SecretTraceTest,
    ::testing::Values(SecretCase{"AdminPasswordOfPendrelIni", fromPendrelIni, u"pendrel7"_s},
                      SecretCase{"AdminPasswordOfHostIni", fromHostIni, u"hostpw42"_s},
                      SecretCase{"PasswordOfPnd", pndPassword, u"pndjoin1"_s},
                      SecretCase{"AdminPasswordOfPnd", pndAdminPassword, u"pndadmin"_s},
                      SecretCase{"LogFtpPasswordOfPnd", pndLogFtpPassword, u"pndftp99"_s},
                      SecretCase{"CompetitionPasswordOfPnd", pndCompetitionPassword, u"pndcup77"_s},
                      SecretCase{"ChangedInMemoryAndSaved", changedInMemoryAndSaved, u"changed8"_s},
                      SecretCase{"OneCharacter", fromHostIni, u"x"_s},
                      SecretCase{"TwoCharacters", pndAdminPassword, u"ab"_s}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
