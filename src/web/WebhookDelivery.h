#pragma once

#include "core/ClockTimer.h"
#include "core/Secret.h"
#include "web/HttpClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

namespace platform {
class Clock;
}

// The posts to one webhook address, in the order they were made, one at a time on a worker thread.
// A post that fails (no answer in time, refused, a status other than 2xx) is sent again twice, after a
// growing pause on the clock; then it is given up and reported. The queue is bounded: when it is full
// the oldest post waiting goes, and the count of dropped posts is kept. Nothing here ever blocks the
// caller; destroying the object cancels a running post and waits for its worker.
class TWebhookDelivery final : public QObject
{
public:
    static constexpr int kQueueLimit = 100;
    static constexpr int kAttempts = 3;
    static constexpr std::array<std::uint32_t, kAttempts - 1> kBackoffMs = {5000, 30000};
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    struct TPost
    {
        QByteArray Body;
        QByteArray ContentType;
        QString Event; // the event's name, for the reports
    };

    TWebhookDelivery(const platform::Clock& clock, TSecret url, QString caFile = {}, QObject* parent = nullptr);
    ~TWebhookDelivery() override;
    TWebhookDelivery(const TWebhookDelivery&) = delete;
    TWebhookDelivery& operator=(const TWebhookDelivery&) = delete;

    // A post given up after its last attempt: the event's name and the reason (no address in it).
    std::function<void(const QString& event, const QString& reason)> OnGivenUp;
    // Posts dropped because the queue was full; the total so far.
    std::function<void(int dropped)> OnDropped;

    void Enqueue(TPost post);
    void SetTimeout(std::chrono::milliseconds timeout) { fClient.SetTimeout(timeout); }

    // The address as logs may show it.
    QString ShownUrl() const;
    int Waiting() const { return static_cast<int>(fQueue.size()); }
    int Dropped() const { return fDropped; }
    bool Busy() const { return fRunning || fRetry.Enabled(); }
    bool InFlight() const { return fRunning; }
    bool RetryWaiting() const { return fRetry.Enabled(); }
    // Runs the retry timer when due (the event loop does it too).
    void PollTimers() { fRetry.Poll(); }

private:
    void StartFront();
    void Finish(const THttpClient::TReply& reply);
    void RetryDue();

    TSecret fUrl;
    THttpClient fClient;
    std::deque<TPost> fQueue; // the front is the one being sent or waiting for its retry
    int fAttempt = 0;
    int fDropped = 0;
    bool fRunning = false;
    TClockTimer fRetry;
    std::thread fWorker;
};
