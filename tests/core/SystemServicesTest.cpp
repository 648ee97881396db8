/*
 * Tests the lookup of Condor's folder and language in an INI-backed registry, special folder
 * paths, shell-style file operations and refused power requests. The fixtures build real files in
 * a temporary folder, call the function and check its result or the files left behind. Tests that
 * depend on the environment redirect a variable through a guard object first, and the guard has to
 * live until the call under test is over.
 */
#include "core/CondorInstallation.h"
#include "core/FileFunctions.h"
#include "core/IniFileRegistry.h"
#include "core/PowerFunctions.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnvironment
{
public:
    // The old value is read in the initializer list, before the body overwrites it. fHad is kept
    // separately because qgetenv gives an empty array both for an unset variable and for one set
    // to nothing. Only the name's pointer is stored, so the name must outlive the object, as a
    // string literal does.
    ScopedEnvironment(const char* name, const QByteArray& value) : fName(name), fOld(qgetenv(name)), fHad(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // A variable that did not exist is removed again; writing back the empty old value would
        // leave it set.
        if (fHad) {
            qputenv(fName, fOld);
        } else {
            qunsetenv(fName);
        }
    }

private:
    const char* fName;
    QByteArray fOld;
    bool fHad;
};

} // namespace

class CondorInstallationTest : public ::testing::Test
{
protected:
    // One byte in CondorDedicated.exe is enough for a folder to pass as a Condor installation in
    // these tests.
    QString makeCondorFolder(const QString& name) const
    {
        const QString folder = fFolder.filePath(name);
        QDir().mkpath(folder);
        writeBytes(QDir(folder).filePath(u"CondorDedicated.exe"_s), "x");
        return folder;
    }
    // Every call uses the same registry.ini, so finish with one registry before asking for the
    // next.
    TIniFileRegistry registry(const QByteArray& text) const
    {
        writeBytes(fFolder.filePath(u"registry.ini"_s), text);
        return TIniFileRegistry(fFolder.filePath(u"registry.ini"_s));
    }

    // googletest makes a new fixture for each test, and the folder is deleted with it, so no test
    // sees another's files.
    QTemporaryDir fFolder;
};

TEST_F(CondorInstallationTest, CurrentUserFirstThenLocalMachine)
{
    const QString user = makeCondorFolder(u"user"_s);
    const QString machine = makeCondorFolder(u"machine"_s);
    const QString empty = fFolder.filePath(u"empty"_s);
    QDir().mkpath(empty);

    struct Case
    {
        QString userDir;
        QString machineDir;
        QString expected;
    };
    // A registered folder counts only if it holds the program: the existing but empty user folder
    // falls through to the machine's, as does a blank entry. With two empty folders the result is
    // an empty string, not the last folder tried.
    for (const Case& c : {Case{user, machine, user}, Case{empty, machine, machine}, Case{QString(), machine, machine},
                          Case{empty, empty, QString()}}) {
        // The machine section spells its key and value name in lower case, so the lookup has to
        // disregard case to find them.
        const QByteArray text = "[HKEY_CURRENT_USER\\SOFTWARE\\Condor]\nInstallDir=" + c.userDir.toUtf8() +
                                "\nLanguage=German\n[HKEY_LOCAL_MACHINE\\software\\condor]\ninstalldir=" +
                                c.machineDir.toUtf8() + "\n";
        const TIniFileRegistry stand_in = registry(text);
        EXPECT_EQ(GetCondorInstallDir(stand_in), c.expected) << c.userDir.toStdString();
        EXPECT_EQ(GetCondorLanguage(stand_in), u"German"_s);
    }
}

TEST_F(CondorInstallationTest, NothingRegistered)
{
    // none.ini is never created: a registry without its file must answer like one without entries.
    const TIniFileRegistry missing(fFolder.filePath(u"none.ini"_s));
    EXPECT_EQ(GetCondorInstallDir(missing), QString());
    EXPECT_EQ(GetCondorLanguage(missing), QString());
    EXPECT_FALSE(IsCondorDirectory(QString()));
    EXPECT_TRUE(IsCondorDirectory(makeCondorFolder(u"c"_s)));
}

TEST(SpecialFolders, LocalAppDataAndItsErrors)
{
    QTemporaryDir folder;
    {
        // The slash is added on purpose: the expected path has none, so the function has to trim
        // it.
        ScopedEnvironment data("XDG_DATA_HOME", folder.path().toUtf8() + "/");
        EXPECT_EQ(GetSpecialFolderPath(platform::SpecialFolder::LocalAppData), folder.path());
    }
    {
        ScopedEnvironment data("XDG_DATA_HOME", folder.path().toUtf8() + "/missing");
        try {
            GetSpecialFolderPath(platform::SpecialFolder::LocalAppData);
            FAIL() << "a missing folder raises";
        } catch (const platform::SpecialFolderError& error) {
            EXPECT_STREQ(error.what(), "Ordner existiert nicht");
        }
    }
    try {
        // The cast makes a value that names no known folder. It raises the same exception type as
        // a missing folder, and only the text tells them apart.
        GetSpecialFolderPath(static_cast<platform::SpecialFolder>(99));
        FAIL() << "an unknown id raises";
    } catch (const platform::SpecialFolderError& error) {
        EXPECT_STREQ(error.what(), "Argument ungültig");
    }
}

class ShellFileOperationTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return fFolder.filePath(name); }
    QTemporaryDir fFolder;
};

TEST_F(ShellFileOperationTest, CopiesIntoAFolderRenamingOnCollision)
{
    QDir().mkpath(path(u"target"_s));
    writeBytes(path(u"task.fpl"_s), "new");
    writeBytes(path(u"target/task.fpl"_s), "old");

    // The same copy runs twice to reach both naming steps: the first finds task.fpl taken and
    // writes "task - Copy.fpl", the second finds that taken too and writes "task - Copy (2).fpl".
    ASSERT_TRUE(ShellFileOperation({path(u"task.fpl"_s)}, {path(u"target"_s)}, platform::FileOperation::Copy, true));
    ASSERT_TRUE(ShellFileOperation({path(u"task.fpl"_s)}, {path(u"target"_s)}, platform::FileOperation::Copy, true));
    EXPECT_EQ(readBytes(path(u"target/task.fpl"_s)), QByteArray("old"));
    EXPECT_EQ(readBytes(path(u"target/task - Copy.fpl"_s)), QByteArray("new"));
    EXPECT_EQ(readBytes(path(u"target/task - Copy (2).fpl"_s)), QByteArray("new"));

    ASSERT_TRUE(ShellFileOperation({path(u"task.fpl"_s)}, {path(u"target"_s)}, platform::FileOperation::Copy, false));
    EXPECT_EQ(readBytes(path(u"target/task.fpl"_s)), QByteArray("new")) << "without renaming, it overwrites";
}

TEST_F(ShellFileOperationTest, MovesToSeveralTargetsAndDeletes)
{
    writeBytes(path(u"a"_s), "a");
    writeBytes(path(u"b"_s), "b");
    // With several targets, sources and targets pair up by position: a becomes a2 and b becomes
    // b2.
    ASSERT_TRUE(ShellFileOperation({path(u"a"_s), path(u"b"_s)}, {path(u"a2"_s), path(u"b2"_s)},
                                   platform::FileOperation::Move, false));
    EXPECT_FALSE(QFile::exists(path(u"a"_s)));
    EXPECT_EQ(readBytes(path(u"b2"_s)), QByteArray("b"));

    // Deleting needs no targets, so the second list is empty.
    EXPECT_TRUE(ShellFileOperation({path(u"a2"_s), path(u"b2"_s)}, {}, platform::FileOperation::Delete, false));
    EXPECT_FALSE(QFile::exists(path(u"a2"_s)));
    // A missing source is reported through the return value, for deleting as well as for copying.
    EXPECT_FALSE(ShellFileOperation({path(u"missing"_s)}, {}, platform::FileOperation::Delete, false));
    EXPECT_FALSE(ShellFileOperation({path(u"missing"_s)}, {path(u"x"_s)}, platform::FileOperation::Copy, false));
}

TEST(Power, RefusedWhenThePowerServiceIsUnreachable)
{
    // Never reach a real power service from a test: point the system bus at nothing.
    ScopedEnvironment bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pendrel-test-bus");
    // The object is made after the variable is redirected and, being declared later, is destroyed
    // before the variable is put back.
    const auto power = platform::createSystemPower();
    EXPECT_FALSE(ShutdownComputer(*power, platform::ShutdownAction::PowerOff, true));
    EXPECT_FALSE(Hibernate(*power));
}
