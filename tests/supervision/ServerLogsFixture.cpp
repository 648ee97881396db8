/*
 * Builds the logs of one server in a temporary folder and gives tests the means to feed them and
 * to look at the result. The constructor fills the configuration first, makes the task list and
 * the logs from it, and then hooks recording views and callbacks to what the logs give out. A test
 * adjusts the configuration, writes output and race results, saves, and reads the files back. File
 * ages are counted from the fixed time of Now().
 */
#include "ServerLogsFixture.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

ServerLogsFixture::ServerLogsFixture()
{
    QDir().mkpath(ServerDirectory());
    auto& server = Config().DedicatedServers.emplace_back();
    server.Path = ServerDirectory();
    server.ServerName = u"My:Server"_s;
    server.DisplayName = u"Server 0"_s;
    Logfile().UseLogfiles = true;
    Logfile().Filename = u"log-<RACENUMBER>.txt"_s;
    Logfile().RaceResultFile = u"result-<RACENUMBER>.csv"_s;
    fTasks = std::make_unique<TTaskList>(fTaskBox, fConfig, 0);
    fLogs = std::make_unique<TServerLogs>(
        TServerLogs::Parts{fClock, Config(), *fTasks, fUsers, 0, fFolder.path()});
    fLogs->SetStatusView(&fStatusView);
    fLogs->SetServerOutputView(&fOutputView);
    fLogs->OnNewStatusText = [this](const QString& text, const QString& name) {
        fStatusTexts.emplace_back(text, name);
    };
    fLogs->OnSendLogfiles = [this](const QString& log, const QString& raceResult) {
        fDelivered.emplace_back(log, raceResult);
    };
}

QString ServerLogsFixture::WriteRaceResult(const QString& name, const QByteArray& content, int secondsAgo)
{
    const QDir folder(QDir(ServerDirectory()).filePath(u"RaceResults"_s));
    folder.mkpath(u"."_s);
    const QString path = folder.filePath(name);
    writeBytes(path, content);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    // The system stamps a new file with the real date, so the time is set from Now() to give the
    // file its age on the virtual clock. setFileTime works only on an open file.
    file.setFileTime(Now().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    return path;
}

QByteArray ServerLogsFixture::RaceResultOf(const std::vector<std::pair<QString, QString>>& pilots)
{
    QByteArray content = "Rank,ID,Name,Country,CN,Status,Distance,Time\r\n";
    int rank = 0;
    for (const auto& [name, number] : pilots) {
        ++rank;
        // A first pilot Tom with the number T1 gives "1,10,Tom,,T1,Finished,100.0,01:00:00". Name
        // and number go into one arg call, so a "%4" inside a name is not taken for a place
        // marker.
        content += u"%1,%2,%3,,%4,Finished,100.0,01:00:00\r\n"_s.arg(rank)
                       .arg(rank * 10)
                       .arg(name, number)
                       .toLatin1();
    }
    return content;
}

void ServerLogsFixture::ActivateFlightPlan(const QString& fileName)
{
    const QString plan = QDir(ServerDirectory()).filePath(fileName);
    QFile::copy(testDataPath(u"flightplans/race_task.fpl"_s), plan);
    const int id = fTasks->AddTask(fileName, plan, -1, false, false);
    fTasks->ChangeActiveTask(id);
}

QStringList ServerLogsFixture::LogFiles() const
{
    // Folders and hidden entries are listed too, so that leftovers show up in the comparison.
    return QDir(LogsFolder())
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList ServerLogsFixture::LinesOf(const QString& fileName) const
{
    const QString text = QString::fromLatin1(readBytes(QDir(LogsFolder()).filePath(fileName)));
    QStringList lines = text.split(u"\r\n"_s);
    // A text that ends with CR LF splits into one empty piece too many; an empty file therefore
    // gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}
