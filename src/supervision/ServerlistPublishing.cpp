/*
 * Publishes a server's flight through one TAlternateServerlist, created on demand: the report
 * methods go through CheckServerList, which makes the publisher once a flight is due. Creating it
 * also starts the fetch of the external address, whose answer gives the publisher its link.
 * DeleteServerList ends the publication by moving the worker to fEnding and the publisher to
 * fRetired, and PollTimers frees both later. fServerListTriedToCreate allows one attempt per
 * flight, and fDontDeleteServerlist lets one deletion pass without effect. Web answers arrive in
 * callbacks, so PollTimers must be called regularly for the join-time delay and the clean-up.
 */
#include "supervision/ServerlistPublishing.h"

#include "core/CondorInstallation.h"
#include "core/IniDocument.h"
#include "core/TextFunctions.h"
#include "supervision/StatusFieldNumbers.h"
#include "web/AlternateServerlist.h"
#include "web/PageFetch.h"
#include "web/ServerlistAnswers.h"
#include "web/ServerlistWorker.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

// The timer takes the clock from fUnit, not from the moved parameter; this relies on fUnit being
// declared before tmrJoinTime.
TServerlistPublishing::TServerlistPublishing(TUnit unit, const TServerlistServices& services)
    : fUnit(std::move(unit)), fServices(services),
      tmrJoinTime(fUnit.Clock, kJoinTimeSettleMs, [this] { JoinTimeSettled(); })
{
}

TServerlistPublishing::~TServerlistPublishing()
{
    // The unit goes: its flight ends with it, whatever the first cycle asked.
    fDontDeleteServerlist = false;
    // The flag has to be cleared before this call, or DeleteServerList would return early and the
    // flight's deletion would not be sent.
    if (fServerlist) {
        DeleteServerList();
    }
    // Both fetches hold callbacks that capture this, so they go while the members those callbacks
    // use still exist.
    fIPFetch.reset();
    fListFetch.reset();
    // The workers that still deliver deletions wait for them here.
    fEnding.clear();
}

bool TServerlistPublishing::Busy() const
{
    const bool fetching = (fIPFetch && fIPFetch->Running()) || (fListFetch && fListFetch->Running());
    bool ending = false;
    for (const auto& worker : fEnding) {
        // An ended worker that is idle but not yet dropped by PollTimers does not count as busy.
        ending = ending || !worker->Idle();
    }
    return fetching || ending || (fServerlist && !fServerlist->WorkerIdle());
}

// --- the publisher's life ---

bool TServerlistPublishing::CheckServerList(bool flightIsStarted)
{
    // True means that fServerlist is set, so callers may use it without a check of their own.
    return fServerlist ? true : CreateServerList(flightIsStarted);
}

bool TServerlistPublishing::CreateServerList(bool flightIsStarted)
{
    QString landscape;
    double distance = 0.0;
    // ActiveFlightPlan stands last because it fills landscape and distance, which are needed just
    // when the other conditions hold.
    const bool due = (flightIsStarted || fUnit.Status() > 1) && !fServerListTriedToCreate && fUnit.ServerStarted() &&
                     fUnit.ActiveFlightPlan(landscape, distance);
    if (!due) {
        return fServerlist != nullptr;
    }
    DeleteServerList();
    const TConfiguration& config = fUnit.Config();
    const TDedicatedServerConfig* server = fUnit.Server();
    // The per-server switch ("Show on alternative serverlist") is the operator's word for this server.
    if (server && config.AlternateServerlist.UseIt && server->UseAlternativeServerlist) {
        QString joinLeft = GetLastingJoinTime();
        // A join time limit of 0 with no countdown shown gives "0" here, so the flight carries
        // JoinTime "0" and JoinTimeLeft "-1".
        if (joinLeft == u"0"_s) {
            joinLeft = u"-1"_s;
        }
        TAlternateServerlist::TFlight flight;
        flight.ServerName = server->ServerName;
        flight.Landscape = landscape;
        flight.LandscapeVersion = GetLandscapeVersion(landscape);
        flight.TaskDistance = QString::number(distance, 'g', 15);
        // Only whether there is a password: the password itself is never published.
        flight.UseAPassword = !server->Password.isEmpty();
        // The limit is kept in minutes and published in seconds: 10 becomes "600", the same unit
        // as the countdown in JoinTimeLeft.
        flight.JoinTime = QString::number(server->JoinTimeLimit * 60);
        flight.JoinTimeLeft = joinLeft;
        flight.MaxUsers = QString::number(server->MaxPlayers);
        // The link waits for the external address; the reports wait with it.
        fServerlist = std::make_unique<TAlternateServerlist>(fUnit.Clock, config.AlternateServerlist.Serverlists,
                                                             std::nullopt, flight, fServices.CaFile);
        fServerlist->OnSendStatusTextToServer = [this](const QString& line) { fUnit.WriteText(line); };
        fServerlist->OnNeedUpdate = [this] { UpdateServerList(); };
        // On a first run the next DeleteServerList merely clears this flag and keeps the
        // publisher; the one after it ends the flight.
        fDontDeleteServerlist = fUnit.FirstRun();
        GetExternalIP();
    }
    // Set even when the switches forbid publishing, so that later reports stop at the check above
    // until DeleteServerList clears it.
    fServerListTriedToCreate = true;
    return fServerlist != nullptr;
}

void TServerlistPublishing::DeleteServerList()
{
    // The skipped deletion leaves fServerListTriedToCreate alone too, since the publisher it
    // belongs to lives on.
    if (fDontDeleteServerlist) {
        fDontDeleteServerlist = false;
        return;
    }
    if (fServerlist) {
        // The worker is taken out first because it outlives its publisher's use: it still has the
        // deletion to deliver, and its messages come back through this object.
        fEnding.push_back(fServerlist->Finish([this](const QString& line) { fUnit.WriteText(line); }));
        fRetired.push_back(std::move(fServerlist));
    }
    fServerListTriedToCreate = false;
}

// --- reports ---

void TServerlistPublishing::UpdateServerList()
{
    const int status = fUnit.Status();
    // At status 0 or 1 no publisher is created by the status itself, but an existing one passes
    // and is ended below.
    if (!CheckServerList(status > 1)) {
        return;
    }
    QString flightStatus;
    if (status <= 1) {
        DeleteServerList();
    } else if (status <= 3) {
        // At status 2 or 3 the result is "1" just when a race start countdown is shown and no join
        // countdown; with both or neither shown it is "0".
        flightStatus = !fUnit.JoinCountdown().isEmpty() || fUnit.RaceStartCountdown().isEmpty() ? u"0"_s : u"1"_s;
    } else {
        flightStatus = u"2"_s;
    }
    // After a skipped deletion the publisher still exists, but flightStatus is empty and nothing
    // is reported.
    if (fServerlist && !flightStatus.isEmpty()) {
        fServerlist->FlightUpdate(flightStatus, QString::number(StatusFieldNumbers::LeadingNumber(fUnit.DistanceFlown()), 'g', 15), fUnit.Leader());
    }
}

void TServerlistPublishing::ServerlistUserAdd(const QString& userName, bool flightIsStarted)
{
    // The name is tested first, so an empty one does not set off the creation of a publisher. The
    // other user reports keep the same order.
    if (!userName.isEmpty() && CheckServerList(flightIsStarted)) {
        fServerlist->UserAdd(userName);
    }
}

void TServerlistPublishing::ServerlistUserDelete(const QString& userName, bool flightIsStarted)
{
    if (!userName.isEmpty() && CheckServerList(flightIsStarted)) {
        fServerlist->UserDelete(userName);
    }
}

void TServerlistPublishing::ServerlistUserJoined(const QString& userName, bool flightIsStarted)
{
    if (!userName.isEmpty() && CheckServerList(flightIsStarted)) {
        fServerlist->UserJoined(userName);
    }
}

void TServerlistPublishing::ServerlistUserEvent(int eventNr, const QString& userName, bool flightIsStarted)
{
    if (!userName.isEmpty() && CheckServerList(flightIsStarted)) {
        fServerlist->UserEvent(QString::number(eventNr), userName);
    }
}

void TServerlistPublishing::ServerlistTalking(const QString& talkingText, const QString& userName,
                                              bool flightIsStarted)
{
    if (!userName.isEmpty() && CheckServerList(flightIsStarted)) {
        fServerlist->Talking(SpokenText(talkingText, userName), userName);
    }
}

QString TServerlistPublishing::SpokenText(const QString& chatLine, const QString& speaker)
{
    const QString marker = speaker + u": "_s;
    // For the speaker "Pilot", "12:00 pilot: hello " gives "hello". The first match counts, so a
    // later "Pilot: " stays part of the text.
    const qsizetype at = chatLine.indexOf(marker, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : chatLine.mid(at + marker.size()).trimmed();
}

void TServerlistPublishing::ServerlistCTDB(const QString& id)
{
    if (!id.isEmpty() && CheckServerList(fUnit.Status() > 1)) {
        fServerlist->CTDB(id);
    }
}

void TServerlistPublishing::ServerlistUpdateJoinTime(int status)
{
    if (CheckServerList(status > 1)) {
        // The status box shows the new countdown a moment after the output line.
        fJoinTimeStatus = status;
        tmrJoinTime.Start();
    }
}

void TServerlistPublishing::JoinTimeSettled()
{
    // Stopped first, so that one change gives one report. The status is read again before
    // GetLastingJoinTime, which would otherwise return the old countdown, and the publisher may
    // have ended during the delay.
    tmrJoinTime.Stop();
    fUnit.ReadStatusAgain(fJoinTimeStatus);
    if (fServerlist) {
        fServerlist->UpdateJoinTime(GetLastingJoinTime());
    }
}

QString TServerlistPublishing::GetLastingJoinTime() const
{
    const QString countdown = fUnit.JoinCountdown();
    // A shown countdown wins over the configured limit; without a countdown or a server the result
    // is "0".
    if (!countdown.isEmpty()) {
        return QString::number(StatusFieldNumbers::CountdownSeconds(countdown));
    }
    const TDedicatedServerConfig* server = fUnit.Server();
    return QString::number(server ? server->JoinTimeLimit * 60 : 0);
}

QString TServerlistPublishing::GetLandscapeVersion(const QString& landscape) const
{
    if (!fServices.Registry || landscape.isEmpty()) {
        return {};
    }
    const QString installDir = GetCondorInstallDir(*fServices.Registry);
    if (installDir.isEmpty()) {
        return {};
    }
    // For a landscape named X this is Landscapes/X/X.ini below the installation folder. A missing
    // registry, folder or file gives an empty version, and the flight is published without it.
    const QString file =
        QDir(installDir).filePath(u"Landscapes/"_s + landscape + u'/' + landscape + u".ini"_s);
    if (!QFileInfo::exists(file)) {
        return {};
    }
    TIniDocument ini;
    ini.loadFromFile(file, TIniDocument::Encoding::Automatic);
    return ini.readString(u"General"_s, u"Version"_s);
}

// --- the external address and the join link ---

void TServerlistPublishing::GetExternalIP()
{
    // The old address and the asked mark go together, so GetServerURL does not take an earlier
    // failure for the answer to this request.
    fExternalIP.clear();
    fExternalIPAsked = false;
    const TConfiguration& config = fUnit.Config();
    QStringList services;
    for (const TAlternateServerListRecord& list : TAlternateServerlist::Normalised(config.AlternateServerlist.Serverlists)) {
        if (list.FileType == TServerlistWorkItem::kWebRequest) {
            services << list.Server + u"getip.php"_s;
        }
    }
    if (!config.ServiceAddresses.ExternalAddressService.isEmpty()) {
        services << config.ServiceAddresses.ExternalAddressService;
    }
    if (!fIPFetch) {
        fIPFetch = std::make_unique<TPageFetch>(fServices.CaFile);
        fIPFetch->OnFinished = [this](const TPageFetch::TResult& result) {
            ExternalIPAnswered(result.Accepted ? ServerlistAnswers::ExternalIP(result.Text) : QString());
        };
    }
    if (fIPFetch->Running()) {
        return; // its answer serves this request too
    }
    // A page is accepted just when an address can be read from it, so an error page does not pass
    // as an answer.
    fIPFetch->Fetch(services, [](const QString& text) { return !ServerlistAnswers::ExternalIP(text).isEmpty(); });
}

void TServerlistPublishing::ExternalIPAnswered(const QString& address)
{
    fExternalIP = address;
    // Set after a failure too; otherwise each GetServerURL call with tryIP would start another
    // request.
    fExternalIPAsked = true;
    if (fExternalIP.isEmpty()) {
        fUnit.WriteText(kNoExternalIP);
    }
    if (fServerlist) {
        QString link = CreateServerLink();
        if (link.isEmpty()) {
            const TDedicatedServerConfig* server = fUnit.Server();
            // The publisher needs some text to stop waiting, so without an address it gets the
            // server's display name.
            link = server ? server->DisplayName : QString();
        }
        fServerlist->SetServerURL(link);
    }
}

QString TServerlistPublishing::CreateServerLink() const
{
    const TDedicatedServerConfig* server = fUnit.Server();
    if (fExternalIP.isEmpty() || !server) {
        return {};
    }
    return ServerAddressLetters(fExternalIP + u' ' + QString::number(server->Port));
}

QString TServerlistPublishing::JoinLink(const QString& externalIP, int port)
{
    return u"cndr://"_s + ServerAddressLetters(externalIP + u' ' + QString::number(port)) + u'/';
}

std::optional<QString> TServerlistPublishing::GetServerURL(bool tryIP)
{
    // No value means "ask again later", while an empty string means that there is no link. A first
    // call with tryIP starts the request and returns no value; after a failed one the result is
    // empty.
    if (fIPFetch && fIPFetch->Running()) {
        return std::nullopt;
    }
    if (fExternalIP.isEmpty() && tryIP && !fExternalIPAsked) {
        GetExternalIP();
        return std::nullopt;
    }
    const QString link = CreateServerLink();
    return link.isEmpty() ? QString() : u"cndr://"_s + link + u'/';
}

// --- the simulator's public list ---

void TServerlistPublishing::CheckForServerlist()
{
    const TLogfileConfig& logfile = fUnit.Config().Logfile;
    if (!logfile.UseCheckServerListForServer || logfile.CheckServerListForServer.isEmpty()) {
        return;
    }
    if (!fListFetch) {
        fListFetch = std::make_unique<TPageFetch>(fServices.CaFile);
        fListFetch->OnFinished = [this](const TPageFetch::TResult& result) {
            PublicListAnswered(result.Accepted, result.Text, result.Error);
        };
    }
    if (fListFetch->Running()) {
        return; // the running check answers for this one
    }
    // Any page will do here, as PublicListAnswered searches it for the name.
    fListFetch->Fetch({fUnit.Config().ServiceAddresses.PublicServerlist}, [](const QString&) { return true; });
}

void TServerlistPublishing::PublicListAnswered(bool fetched, const QString& page, const QString& error)
{
    if (!fetched) {
        fUnit.WriteText(u"ERROR by Serverlistcheck. Errormessage: \"%1\""_s.arg(error));
        fUnit.WriteText(u"Could not check the Serverlist because there is a error occured."_s);
        return;
    }
    // Read when the answer comes, so a name changed during the fetch is the one searched for.
    const QString wanted = fUnit.Config().Logfile.CheckServerListForServer;
    bool found = false;
    for (const QString& name : ServerlistAnswers::PublicServerNames(page)) {
        // Part of the name is enough, and the loop goes on after a match so that each matching
        // server gets its line.
        if (name.contains(wanted, Qt::CaseInsensitive)) {
            found = true;
            // A name from an outside page: shown as plain text of a sensible length.
            fUnit.WriteText(u"Found Server \"%1\" on Serverlist."_s.arg(NameForText(PrintableLine(name))));
        }
    }
    if (!found) {
        fUnit.WriteText(u"Don't found a Server with \"%1\" in the name on Serverlist."_s.arg(wanted));
    }
}

// --- timers ---

void TServerlistPublishing::PollTimers()
{
    // Cleared before the timers run: a publisher retired by its own timer further down must live
    // until the next poll.
    fRetired.clear();
    tmrJoinTime.Poll();
    if (fServerlist) {
        fServerlist->PollTimers();
    }
    DropEndedWorkers();
}

void TServerlistPublishing::DropEndedWorkers()
{
    // Destroying a worker waits for its deliveries, so just the idle ones are dropped and the poll
    // is not held up.
    std::erase_if(fEnding, [](const std::unique_ptr<TServerlistWorker>& worker) { return worker->Idle(); });
}
