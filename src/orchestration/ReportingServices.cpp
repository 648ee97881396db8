/*
 * Keeps a webhook notifier and a status page in step with the settings and passes events and polls
 * on to the notifier. Apply() reduces each group of settings to a text key and rebuilds the object
 * behind it only when that key differs from the last one. An object that is switched off, or a
 * page that could not start, is a null pointer, which the other methods accept. FinishDeliveries()
 * is the one call that waits, in an event loop of its own.
 */
#include "orchestration/ReportingServices.h"

#include "orchestration/ReportingSettings.h"
#include "platform/Clock.h"
#include "settings/Configuration.h"
#include "web/MaskedUrl.h"
#include "web/Notifier.h"
#include "web/StatusPageServer.h"
#include "web/WebhookDelivery.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// The log must be callable, since it is called unchecked; an empty snapshot function is allowed
// and gives a page without servers.
TReportingServices::TReportingServices(const platform::Clock& clock, TSnapshot snapshot, TLog log)
    : fClock(clock), fSnapshot(std::move(snapshot)), fLog(std::move(log))
{
}

// Defined here because the unique_ptr members need the complete types to free them.
TReportingServices::~TReportingServices() = default;

void TReportingServices::Apply(const TConfiguration& config)
{
    ApplyNotifications(config);
    ApplyStatusPage(config);
}

void TReportingServices::ApplyNotifications(const TConfiguration& config)
{
    const TNotificationsConfig& settings = config.Notifications;
    // The key starts with "on" or "off", so it differs from the initial empty key and the first
    // call always goes through. The targets are part of it even when notifications are off.
    QString key = settings.Enabled ? u"on"_s : u"off"_s;
    for (const TWebhookTargetConfig& target : settings.Targets) {
        key += u'\n' + target.Url.Reveal() + u'\n' + target.Events + u'\n' + target.Template;
    }
    if (key == fNotificationKey) {
        return; // posts still waiting are not lost to a settings dialog that changed something else
    }
    fNotificationKey = key;
    fNotifier.reset();
    if (!settings.Enabled) {
        return;
    }
    std::vector<TNotifier::TTarget> targets;
    for (const TWebhookTargetConfig& target : settings.Targets) {
        // Empty parts are dropped: "a,,b" gives the two names a and b.
        targets.push_back({target.Url, target.Events.split(u',', Qt::SkipEmptyParts), target.Template});
    }
    fNotifier = std::make_unique<TNotifier>(fClock, targets);
    fNotifier->OnLog = fLog;
    QStringList shown;
    for (const TWebhookTargetConfig& target : settings.Targets) {
        // The log gets what MaskedUrl() returns, not the URL itself.
        shown << MaskedUrl(target.Url.Reveal());
    }
    fLog(u"Notifications go to %1."_s.arg(shown.isEmpty() ? u"no target"_s : shown.join(u", "_s)));
}

void TReportingServices::ApplyStatusPage(const TConfiguration& config)
{
    const TStatusPageConfig& settings = config.StatusPage;
    const QString key = u"%1\n%2\n%3\n%4"_s.arg(settings.Enabled ? 1 : 0).arg(settings.Address).arg(settings.Port).arg(
        settings.AccessToken.Reveal());
    if (key == fStatusPageKey) {
        return;
    }
    // Kept even if the start fails below, so applying the same settings again neither retries nor
    // repeats the error; a change to one of the four values does.
    fStatusPageKey = key;
    // The old page goes first, because the new one may want the same address and port, for example
    // when just the token changed.
    fStatusPage.reset();
    if (!settings.Enabled) {
        return;
    }
    if (const QString problem = ReportingSettings::StatusPageProblem(settings); !problem.isEmpty()) {
        fLog(u"[Error] The status page is not started: %1."_s.arg(problem));
        return;
    }
    TStatusPageServer::TOptions options;
    options.Address = settings.Address;
    // The cast loses nothing: StatusPageProblem() has refused ports outside 1 to 65535.
    options.Port = static_cast<quint16>(settings.Port);
    options.Token = settings.AccessToken;
    auto page = std::make_unique<TStatusPageServer>();
    // Capturing this is sound because the page is owned here and, being declared after the clock
    // and the snapshot function, is destroyed before them.
    page->OnSnapshot = [this] { return StatusJson(fSnapshot ? fSnapshot() : std::vector<TStatusServer>{}, fClock.utcMilliseconds()); };
    if (const QString refusal = page->Start(options); !refusal.isEmpty()) {
        fLog(u"[Error] The status page is not started: %1."_s.arg(refusal));
        return;
    }
    fLog(u"The status page is at http://%1:%2/%3."_s.arg(options.Address)
             .arg(page->Port())
             .arg(options.Token.isEmpty() ? QString() : u" (with its access token)"_s));
    // Taken over only after a successful start; on a refusal the local pointer frees the page.
    fStatusPage = std::move(page);
}

void TReportingServices::Notify(const TNotificationEvent& event)
{
    if (fNotifier) {
        fNotifier->Notify(event);
    }
}

void TReportingServices::PollTimers()
{
    if (fNotifier) {
        fNotifier->PollTimers();
    }
}

bool TReportingServices::FinishDeliveries(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // No notifier counts as delivered, so the loop below is entered only when there is one to
    // poll.
    const auto delivered = [this] { return !fNotifier || fNotifier->Idle(); };
    if (!delivered()) {
        QEventLoop loop;
        QTimer look;
        look.setInterval(20);
        // The nested loop keeps network events flowing while the timer polls every 20 ms. The
        // limit is looked at only on these ticks, so the wait can overrun it slightly.
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            fNotifier->PollTimers();
            if (delivered() || deadline.hasExpired()) {
                loop.quit();
            }
        });
        look.start();
        loop.exec();
    }
    // Asked again, since the loop also ends when the limit has passed.
    if (!delivered()) {
        fLog(u"[Warning] Notifications not yet delivered are given up as the program ends."_s);
        return false;
    }
    return true;
}

bool TReportingServices::FinishDeliveries() { return FinishDeliveries(TWebhookDelivery::kDefaultTimeout); }
