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
    // The program's own web site, which offers the downloads and the version page. It does not exist
    // yet: the default is a placeholder.
    QString ProgramSite = QStringLiteral("https://pendrel.example.org");
    QString Donation = QStringLiteral("https://pendrel.example.org/donate");
    QString FeatureRequests = QStringLiteral("https://pendrel.example.org/feedback");
    // The simulator's home page and community forum, and community sites of its pilots.
    QString CondorHome = QStringLiteral("https://www.condorsoaring.com");
    QString CondorForum = QStringLiteral("https://www.condorsoaring.com/forums/");
    QString CompetitionCenter = QStringLiteral("https://competition-center.example.org");
    QString FrenchCommunity = QStringLiteral("https://condorsim.example.org");
    // The maker's service that answers a server with its external address, asked after the server
    // lists' own.
    QString ExternalAddressService = QStringLiteral("https://pendrel.example.org/serverlist/scripts/php/getip.php");
    // The simulator's public server list, where the operator can have the server looked for.
    QString PublicServerlist = QStringLiteral("https://www.condorsoaring.com/serverlist.php");

    // The page that tells the newest version, and the download page offered with it.
    QString VersionInformationUrl() const
    {
        return ProgramSite + QStringLiteral("/onlineupdate/infos.php?nr=2");
    }
    QString ProgramDownloadUrl() const
    {
        return ProgramSite + QStringLiteral("/index.php?show=programs&nr=2");
    }

    bool operator==(const TServiceAddresses&) const = default;
};
