#pragma once

// The built program run headless on real simulator processes: a test folder with two simulated servers,
// the program's settings for them, and what the program writes while it runs.

#include "SimulatorHarness.h"
#include "settings/Configuration.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/types.h>

// Game seconds; the simulator runs 120 of them a second.
extern const char* const kTwoPilots;
// A race long enough for a restart to come in the middle of it: the landings come some 17 s after the
// start.
extern const char* const kLongRace;

QByteArray fileBytes(const QString& path);
// Processes whose program lies below the folder.
int processesBelow(const QString& folder);
// The process ids of the programs started with all these arguments.
QList<pid_t> ProgramsWithArguments(const QList<QByteArray>& arguments);

class HeadlessProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    // Changes the settings the program starts with.
    virtual void AdjustSettings(TConfiguration&) {}
    void TearDown() override;

    QString DataFolder() const;
    // Starts the program headless with STARTALLSERVERS (and the further arguments).
    void Start(const QStringList& moreArguments = {});
    // Reads the program's output until done says so or the time is spent.
    bool ReadUntil(const std::function<bool()>& done, int milliseconds);
    bool ReadFileUntil(const std::function<bool()>& done, int milliseconds);
    QString OutputFile() const;
    // Lines of the program log from that server with that text after its origin.
    int LinesOf(int server, const QString& text) const;
    // The process id of the server program running in that server's folder; 0 when none.
    pid_t ServerProcess(int server) const;
    // Runs the window spy with these arguments; its exit code.
    int RunSpy(const QStringList& arguments) const;

    QTemporaryDir fFolder;
    std::unique_ptr<testing_support::SimulatorHarness> fHarness;
    QStringList fServers;
    QList<QByteArray> fHostIni;
    QProcess fProgram;
    QString fOutput;
    const char* fScenario = kTwoPilots;
    int fRaceMinutes = 10;
    bool fOutputToFile = false;
};
