// A race's end as the unit's logs see it: the server's race result file, the server's name (a
// placeholder of the log's name) and the server's output lines, saved as a CSV log. The input is the
// race result file, a form feed, the server name, a form feed, then the output lines (separated by line
// feeds). Whatever they hold, the log stays in the logs folder and every row is well-formed CSV whose
// fields a spreadsheet shows as text.
#include "FuzzSupport.h"
#include "core/ListBoxView.h"
#include "flightplans/TaskList.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "settings/PendrelConfigFile.h"
#include "supervision/ServerLogs.h"
#include "supervision/UserList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// Splits CSV text with ";" between fields and '"' around quoted ones; fails on a malformed row. Returns
// the fields' values.
std::vector<QString> ParseRows(const QString& text)
{
    std::vector<QString> fields;
    qsizetype at = 0;
    while (at < text.size()) {
        QString field;
        if (text[at] == u'"') {
            ++at;
            for (;;) {
                fuzzing::check(at < text.size(), "a quoted field is closed", text.toStdString());
                if (text[at] == u'"' && at + 1 < text.size() && text[at + 1] == u'"') {
                    field += u'"';
                    at += 2;
                } else if (text[at] == u'"') {
                    ++at;
                    break;
                } else {
                    field += text[at++];
                }
            }
        } else {
            while (at < text.size() && text[at] != u';' && text[at] != u'\r') {
                fuzzing::check(text[at] != u'"' && text[at] != u'\n',
                               "an unquoted field holds no quote or line feed", text.toStdString());
                field += text[at++];
            }
        }
        fields.push_back(field);
        if (text.mid(at, 2) == u"\r\n"_s) {
            at += 2;
        } else {
            fuzzing::check(at < text.size() && text[at] == u';',
                           "a field ends at a separator or the row's end", text.toStdString());
            ++at;
        }
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_server_logs";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = fuzzing::split(input, '\f');
    const QString root = QString::fromStdString((fuzzing::scratchFolder() / "logs_run").string());
    QDir(root).removeRecursively();
    const QString settingsFolder = root + u"/settings"_s;
    const QString serverFolder = root + u"/server"_s;
    QDir().mkpath(settingsFolder);
    QDir().mkpath(serverFolder);

    platform::SystemClock clock;
    TPendrelConfigFile config(settingsFolder, false);
    TDedicatedServerConfig& server = config.Configuration.DedicatedServers.emplace_back();
    server.Path = serverFolder;
    server.ServerName =
        parts.size() > 1 ? QString::fromStdU16String(platform::fromUtf8(parts[1])) : QString();
    TLogfileConfig& logfile = config.Configuration.Logfile;
    logfile.UseLogfiles = true;
    logfile.SaveAsCSV = true;
    logfile.Filename = u"<SERVERNAME>.csv"_s;
    logfile.RaceResultFile = u"result.csv"_s;
    TMemoryListBox taskBox;
    TMemoryListBox userBox;
    TTaskList tasks(taskBox, config, 0);
    TUserList users(clock, &userBox);
    TServerLogs logs({clock, config.Configuration, tasks, users, 0, settingsFolder});
    QString written;
    logs.OnSendLogfiles = [&](const QString& log, const QString&) { written = log; };

    logs.ScanRaceResultFiles();
    fuzzing::writeFile(std::filesystem::path(serverFolder.toStdString()) / "RaceResults" / "DSRace1 x.csv",
                       parts.empty() ? std::string_view() : parts[0]);
    for (std::size_t part = 2; part < parts.size(); ++part) {
        for (const std::string_view line : fuzzing::split(parts[part], '\n')) {
            logs.WriteServerOutput(QString::fromStdU16String(platform::fromUtf8(line)));
        }
    }
    logs.SaveLogfile();

    if (!written.isEmpty()) {
        fuzzing::check(QFileInfo(written).absolutePath() == logs.LogFolder().Path(),
                       "the log is in the logs folder", written.toStdString());
        const QString text =
            QString::fromLatin1(QByteArray::fromStdString(fuzzing::readFile(written.toStdString())));
        for (const QString& field : ParseRows(text)) {
            fuzzing::check(field.isEmpty() || !QStringView(u"=+-@").contains(field.front()),
                           "no field reads as a formula", field.toStdString());
        }
    }
    const QStringList beside = QDir(settingsFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    fuzzing::check(beside.isEmpty(), "nothing is written beside the logs folder",
                   beside.join(u", "_s).toStdString());
    return 0;
}
