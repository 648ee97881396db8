#pragma once

#include "settings/PendrelConfigFile.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

// The environment of the built program in a test: a home of the test's own, so no registry stand-in
// of the user's is found (the settings name every server themselves), and a temporary folder of its
// own, where the mark of a running instance lives apart from other tests running at the same time.
inline QProcessEnvironment ProgramEnvironment(const QString& testFolder)
{
    const QDir folder(testFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("home/.local/share")));
    QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("TMPDIR"), folder.filePath(QStringLiteral("tmp")));
    return environment;
}

// Records a server folder installed by the test as the program's server "Server <index>", started by
// the test's own commands only and with its window shown.
inline void AddProgramServer(TPendrelConfigFile& settings, const QString& folder, int index, int port,
                             int joinTimeLimit)
{
    TDedicatedServerConfig server = settings.DefaultServerConfig();
    server.Path = folder;
    server.DisplayName = QStringLiteral("Server %1").arg(index);
    server.ServerName = server.DisplayName;
    server.Port = port;
    server.JoinTimeLimit = joinTimeLimit;
    server.HideWindow = false;
    server.AutomaticStart = false;
    settings.Configuration.DedicatedServers.push_back(server);
    settings.Configuration.FlightplanDirectories << QDir(folder).filePath(QStringLiteral("FlightPlans"));
}
