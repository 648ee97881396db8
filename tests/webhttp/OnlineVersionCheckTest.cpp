// The check for a newer version against a version page served by the test on 127.0.0.1.

#include "web/OnlineVersionCheck.h"

#include "LocalServer.h"
#include "NamedCase.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs TOnlineVersionCheck against served version pages and checks the TResult it passes to
// OnFinished. StartCheck returns before the fetch is done and the result arrives through the event
// loop, so a test sets OnFinished first, then starts, then processes events. The table of cases
// goes over TLS and varies the page and the own version. The tests after it cover an empty
// address, the headers sent and a check destroyed while it runs.
const QString kPagePath = u"/onlineupdate/infos.php"_s;

struct CheckCase
{
    // Becomes part of the test's name through CaseName, so it has to be unique and made of
    // letters, digits or underscores, as GoogleTest demands.
    std::string Name;
    QByteArray Page; // empty: the page does not exist
    QString OwnVersion;
    // Empty when the check should succeed; "*" accepts any text that is not empty.
    QString Error;
    bool Higher = false;
    QString OnlineVersion;
};

class OnlineVersionCheckTest : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(OnlineVersionCheckTest, ReportsTheOutcomeOfTheFetchedPage)
{
    const CheckCase& check = GetParam();
    TLocalServer server(u"http_server.py"_s, {u"--tls"_s});
    // For an empty Page nothing is written, so the server has no such file and answers with 404.
    if (!check.Page.isEmpty()) {
        QDir(server.Folder()).mkpath(u"onlineupdate"_s);
        writeBytes(server.Folder() + kPagePath, check.Page);
    }
    TOnlineVersionCheck versionCheck(check.OwnVersion, server.CaFile());
    std::optional<TOnlineVersionCheck::TResult> result;
    bool done = false;
    versionCheck.OnFinished = [&](const TOnlineVersionCheck::TResult& finished) {
        // Stored before done is set, so result can be dereferenced once the wait has succeeded.
        result = finished;
        done = true;
    };

    ASSERT_TRUE(versionCheck.StartCheck(u"https://"_s + server.Address() + kPagePath + u"?nr=2"_s));
    EXPECT_FALSE(done) << "the result comes later, from the event loop";
    ASSERT_TRUE(ProcessEventsUntil(done));

    if (check.Error == u"*"_s) {
        EXPECT_FALSE(result->Error.isEmpty());
    } else {
        EXPECT_EQ(result->Error, check.Error);
    }
    EXPECT_EQ(result->Higher, check.Higher);
    EXPECT_EQ(result->Information.OnlineVersion, check.OnlineVersion);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineVersionCheckTest,
    ::testing::Values(
        CheckCase{"NewerVersion", "x|2012-02-01|2.6.10.0|<b>New:</b> fixes<br>more", u"2.6.9.0"_s, u""_s,
                  true, u"2.6.10.0"_s},
        CheckCase{"SameVersion", "x|2012-02-01|2.6.7.0|news", u"2.6.7.0"_s, u""_s, false, u"2.6.7.0"_s},
        CheckCase{"ShortNewerVersion", "x|2012-02-01|2.7|news", u"2.6.7.0"_s, u""_s, true, u"2.7"_s},
        CheckCase{"OnlyTwoSeparators", "x|2012-02-01|2.6.8.0", u"2.6.7.0"_s,
                  u"Could not extract version information!"_s, false, u""_s},
        CheckCase{"VersionOfLetters", "x|2012-02-01|new!|news", u"2.6.7.0"_s,
                  u"Could not extract version information!"_s, false, u""_s},
        CheckCase{"NotUtf8", "x|2012-02-01|2.6.8.0|caf\xe9", u"2.6.7.0"_s, u""_s, true, u"2.6.8.0"_s},
        CheckCase{"MissingPage", "", u"2.6.7.0"_s, u"The version page answered with status 404."_s, false,
                  u""_s},
        CheckCase{"HugePage", QByteArray("x|d|9.9.9.9|") + QByteArray(1024 * 1024, 'x'), u"2.6.7.0"_s, u"*"_s,
                  false, u""_s}),
    CaseName<CheckCase>);

TEST(OnlineVersionCheckTest, AnEmptyAddressIsReportedAtOnce)
{
    TOnlineVersionCheck versionCheck(u"1.0.0.0"_s);
    std::optional<TOnlineVersionCheck::TResult> result;
    versionCheck.OnFinished = [&](const TOnlineVersionCheck::TResult& finished) { result = finished; };
    versionCheck.StartCheck(u""_s);
    // The result is already there without any event processing: unlike a fetched page, an empty
    // address is reported from inside StartCheck.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Error, u"URL is missing!"_s);
}

TEST(OnlineVersionCheckTest, SendsTheProgramsHeaders)
{
    TLocalServer server(u"http_server.py"_s);
    // The news may be empty as long as the separator before it is there.
    writeBytes(server.Folder() + u"/infos.php"_s, "x|d|1.0|");
    TOnlineVersionCheck versionCheck(u"1.0.0.0"_s);
    bool done = false;
    versionCheck.OnFinished = [&](const TOnlineVersionCheck::TResult&) { done = true; };
    versionCheck.StartCheck(u"http://"_s + server.Address() + u"/infos.php"_s);
    ASSERT_TRUE(ProcessEventsUntil(done));
    const QByteArray request = readBytes(server.Folder() + u"/last_request.json"_s);
    // Searches the whole recorded request as text, so it shows that the values were sent but not
    // under which header name.
    EXPECT_TRUE(request.contains("Mozilla/3.0 (compatible; Skyroster)"));
    EXPECT_TRUE(request.contains("text/html, */*"));
}

TEST(OnlineVersionCheckTest, DestroyingARunningCheckCancelsItWithoutAReport)
{
    TLocalServer server(u"http_server.py"_s);
    bool reported = false;
    {
        // The inner block destroys the check while its request still hangs. The flag lives outside
        // the block because the callback refers to it.
        TOnlineVersionCheck versionCheck(u"1.0.0.0"_s);
        versionCheck.OnFinished = [&](const TOnlineVersionCheck::TResult&) { reported = true; };
        versionCheck.StartCheck(u"http://"_s + server.Address() + u"/hang"_s);
        EXPECT_TRUE(versionCheck.Running());
        EXPECT_FALSE(versionCheck.StartCheck(u"http://"_s + server.Address() + u"/hang"_s))
            << "one check at a time";
    }
    // Gives a report that was queued before the destruction the chance to arrive; without this
    // round the check below could not notice it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

} // namespace
