#pragma once

#include <QString>

// The addresses of outside web services. Each is a setting (section "ServiceAddresses" of the
// settings file), so that an operator can point the program elsewhere without a new build.
struct TServiceAddresses
{
    // The base address of the program's own server-list web service.
    QString ServerlistBase = QStringLiteral("https://pendrel.example.org/serverlist/scripts/php");
    // The task database's web site, named in the chat text sent for its tasks.
    QString TaskDatabase = QStringLiteral("https://www.condor.club");
    // The host the task database's site had before; stored texts naming it are brought up to date.
    QString FormerTaskDatabaseHost = QStringLiteral("www.condor-club.eu");

    bool operator==(const TServiceAddresses&) const = default;
};
