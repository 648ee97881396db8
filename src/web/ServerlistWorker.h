#pragma once

#include "web/HttpClient.h"
#include "web/ServerlistWorkItem.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

// Delivers server-list items on a worker thread: web items by GET, file items as appended lines. A
// batch goes out in order; when an item of a list fails, the later items of that list in the batch are
// left undelivered, so that a list never gets its reports out of order. The outcome of a batch comes
// back on the thread that created the worker. A batch given while one runs waits for it. Destroying the
// worker waits for the running batch and those waiting, but only up to the first failure: whoever
// destroys it waits, and lists that do not answer must not cost their time-out one after another.
class TServerlistWorker final : public QObject
{
public:
    enum class TOutcome
    {
        Delivered,
        Failed,
        NotTried, // a failed item of the same list came before it
    };
    struct TResult
    {
        TServerlistWorkItem Item;
        TOutcome Outcome = TOutcome::NotTried;
        QString ErrorText;
    };

    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    explicit TServerlistWorker(const QString& caFile = {}, QObject* parent = nullptr);
    ~TServerlistWorker() override;

    std::function<void(const std::vector<TResult>& results)> OnBatchDone;

    void Deliver(std::vector<TServerlistWorkItem> items);
    bool Running() const { return fRunning; }
    // Running or waiting batches.
    bool Idle() const { return !fRunning && fWaiting.empty(); }
    void SetTimeout(std::chrono::milliseconds timeout) { fClient.SetTimeout(timeout); }

    // One delivery, as the worker makes it; the error text, empty when delivered.
    static QString DoPHPWork(const THttpClient& client, const TServerlistWorkItem& item);
    static QString DoLocalFileWork(const TServerlistWorkItem& item);

private:
    void StartNext();
    std::vector<TResult> DeliverBatch(const std::vector<TServerlistWorkItem>& batch);
    void Finish(const std::vector<TResult>& results);

    THttpClient fClient;
    std::deque<std::vector<TServerlistWorkItem>> fWaiting;
    std::thread fWorker;
    bool fRunning = false;
    std::atomic<bool> fEnding = false;
    std::atomic<bool> fFailedWhileEnding = false;
};
