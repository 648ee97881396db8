#include "web/WebhookDelivery.h"

#include "web/MaskedUrl.h"

using namespace Qt::Literals::StringLiterals;

TWebhookDelivery::TWebhookDelivery(const platform::Clock& clock, TSecret url, QString caFile, QObject* parent)
    : QObject(parent), fUrl(std::move(url)), fClient(caFile), fRetry(clock, kBackoffMs[0], [this] { RetryDue(); })
{
    fClient.SetTimeout(kDefaultTimeout);
    // The answer is not read; a chat service's echo is small, a hostile one is cut short.
    fClient.SetSizeLimit(64 * 1024);
}

TWebhookDelivery::~TWebhookDelivery()
{
    fClient.Abort();
    if (fWorker.joinable()) {
        fWorker.join();
    }
}

QString TWebhookDelivery::ShownUrl() const { return MaskedUrl(fUrl.Reveal()); }

void TWebhookDelivery::Enqueue(TPost post)
{
    // The front may be on its way: the oldest of those still waiting behind it goes.
    const std::size_t busyFront = Busy() ? 1 : 0;
    if (fQueue.size() >= static_cast<std::size_t>(kQueueLimit)) {
        fQueue.erase(fQueue.begin() + static_cast<std::ptrdiff_t>(busyFront));
        ++fDropped;
        if (const auto onDropped = OnDropped) {
            onDropped(fDropped);
        }
    }
    fQueue.push_back(std::move(post));
    if (!Busy()) {
        StartFront();
    }
}

void TWebhookDelivery::StartFront()
{
    if (fQueue.empty()) {
        return;
    }
    if (fWorker.joinable()) {
        fWorker.join(); // the previous post has reported, so its worker has ended or is about to
    }
    fRunning = true;
    fWorker = std::thread([this, url = fUrl.Reveal(), post = fQueue.front()] {
        THttpClient::TReply reply = fClient.Post(url, post.Body, post.ContentType);
        QMetaObject::invokeMethod(this, [this, reply = std::move(reply)] { Finish(reply); }, Qt::QueuedConnection);
    });
}

void TWebhookDelivery::Finish(const THttpClient::TReply& reply)
{
    fRunning = false;
    if (fQueue.empty()) {
        return;
    }
    if (reply.IsSuccess()) {
        fQueue.pop_front();
        fAttempt = 0;
        StartFront();
        return;
    }
    if (++fAttempt < kAttempts) {
        fRetry.SetInterval(kBackoffMs[static_cast<std::size_t>(fAttempt - 1)]);
        fRetry.Start();
        return;
    }
    // The library's text may quote the address; only the status or a general reason goes out.
    const QString reason = reply.Received ? u"the server answered with status %1"_s.arg(reply.Status)
                                          : u"no answer"_s;
    const QString eventName = fQueue.front().Event;
    fQueue.pop_front();
    fAttempt = 0;
    StartFront();
    if (const auto onGivenUp = OnGivenUp) {
        onGivenUp(eventName, reason);
    }
}

void TWebhookDelivery::RetryDue()
{
    fRetry.Stop();
    StartFront();
}
