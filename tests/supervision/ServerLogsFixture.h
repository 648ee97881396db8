#pragma once

#include "RecordingMemoView.h"
#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "platform/VirtualClock.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ServerLogs.h"
#include "supervision/UserList.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// One unit's logs over a settings folder with one server folder, on a virtual clock that stands at
// 2012-02-04 13:05:07 UTC. The server's race result files are made by the test; the memos are shown on
// recording views; what is handed on for delivery is kept.
class ServerLogsFixture : public ::testing::Test
{
public:
    static QDateTime Now() { return QDateTime(QDate(2012, 2, 4), QTime(13, 5, 7), Qt::UTC); }

    ServerLogsFixture();

    TConfiguration& Config() { return fConfig.Configuration; }
    TLogfileConfig& Logfile() { return fConfig.Configuration.Logfile; }
    QString ServerDirectory() const { return fFolder.filePath(QStringLiteral("Server0")); }
    QString LogsFolder() const { return fFolder.filePath(QStringLiteral("logs")); }
    // Writes a race result file into the server's "RaceResults", last written secondsAgo before now.
    QString WriteRaceResult(const QString& name, const QByteArray& content, int secondsAgo = 10);
    // A race result file of the pilots given as (name, competition number), as the server writes it.
    static QByteArray RaceResultOf(const std::vector<std::pair<QString, QString>>& pilots);
    // Makes a flight plan of the server's list the active one.
    void ActivateFlightPlan(const QString& fileName);
    QStringList LogFiles() const;
    QStringList LinesOf(const QString& fileName) const;

    QTemporaryDir fFolder;
    platform::VirtualClock fClock{Now().toMSecsSinceEpoch()};
    TPendrelConfigFile fConfig{fFolder.path(), false};
    TMemoryListBox fTaskBox;
    TMemoryListBox fUserBox;
    std::unique_ptr<TTaskList> fTasks;
    TUserList fUsers{fClock, &fUserBox};
    std::unique_ptr<TServerLogs> fLogs;
    TRecordingMemoView fStatusView;
    TRecordingMemoView fOutputView;
    std::vector<std::pair<QString, QString>> fStatusTexts; // text, server name
    std::vector<std::pair<QString, QString>> fDelivered;   // log file, race result copy
};
