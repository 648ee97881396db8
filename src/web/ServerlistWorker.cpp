#include "web/ServerlistWorker.h"

#include "core/SystemCodePage.h"
#include "web/PageFetch.h"

#include <QFile>
#include <QLockFile>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {
// Another unit, or another program, may append to the same file at the same moment.
constexpr int kFileLockWaitMs = 5000;
} // namespace

TServerlistWorker::TServerlistWorker(const QString& caFile, QObject* parent) : QObject(parent), fClient(caFile)
{
    fClient.SetTimeout(kDefaultTimeout);
    fClient.SetUserAgent(TPageFetch::kUserAgent);
    fClient.SetAccept(TPageFetch::kAccept);
    // Every byte of every value is percent-encoded, letters and digits too, and must arrive so.
    fClient.SetSendAddressAsGiven(true);
    // The scripts' answers are only traced; a small one is all that is read.
    fClient.SetSizeLimit(64 * 1024);
}

TServerlistWorker::~TServerlistWorker()
{
    fEnding = true;
    while (true) {
        if (fWorker.joinable()) {
            fWorker.join();
        }
        if (fWaiting.empty() || fFailedWhileEnding) {
            break;
        }
        // Deliveries still waiting (a flight's deletion) go out before the worker ends.
        fRunning = false;
        std::vector<TServerlistWorkItem> batch = std::move(fWaiting.front());
        fWaiting.pop_front();
        fWorker = std::thread([this, batch = std::move(batch)] { DeliverBatch(batch); });
    }
}

void TServerlistWorker::Deliver(std::vector<TServerlistWorkItem> items)
{
    if (items.empty()) {
        return;
    }
    fWaiting.push_back(std::move(items));
    if (!fRunning) {
        StartNext();
    }
}

void TServerlistWorker::StartNext()
{
    if (fWaiting.empty()) {
        return;
    }
    if (fWorker.joinable()) {
        fWorker.join();
    }
    std::vector<TServerlistWorkItem> batch = std::move(fWaiting.front());
    fWaiting.pop_front();
    fRunning = true;
    fWorker = std::thread([this, batch = std::move(batch)] {
        std::vector<TResult> results = DeliverBatch(batch);
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)] { Finish(results); }, Qt::QueuedConnection);
    });
}

std::vector<TServerlistWorker::TResult> TServerlistWorker::DeliverBatch(const std::vector<TServerlistWorkItem>& batch)
{
    std::vector<TResult> results;
    results.reserve(batch.size());
    std::set<int> failedLists;
    for (const TServerlistWorkItem& item : batch) {
        TResult result{item, TOutcome::NotTried, {}};
        // While the worker ends, whoever destroys it waits: the first failure ends every delivery.
        if (fEnding && !failedLists.empty()) {
            fFailedWhileEnding = true;
        }
        if (!fFailedWhileEnding && !failedLists.contains(item.ListIndex)) {
            result.ErrorText = item.IsWebRequest() ? DoPHPWork(fClient, item) : DoLocalFileWork(item);
            result.Outcome = result.ErrorText.isEmpty() ? TOutcome::Delivered : TOutcome::Failed;
            if (result.Outcome == TOutcome::Failed) {
                failedLists.insert(item.ListIndex);
                fFailedWhileEnding = fEnding.load();
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

void TServerlistWorker::Finish(const std::vector<TResult>& results)
{
    fRunning = false;
    StartNext();
    if (const auto onBatchDone = OnBatchDone) {
        onBatchDone(results);
    }
}

QString TServerlistWorker::DoPHPWork(const THttpClient& client, const TServerlistWorkItem& item)
{
    // Whatever the script answers counts as delivered, also an answer too long to read; a list that does
    // not answer at all does not, so that one that never answers is given up after a few items instead
    // of costing its time-out for each.
    const THttpClient::TReply reply = client.Get(item.BuildWEBString());
    if (reply.Received || reply.Status != 0) {
        return {};
    }
    const QString error = reply.ErrorText.isEmpty() ? u"no answer"_s : reply.ErrorText;
    return u"%1: %2"_s.arg(item.GetWebAddress(), error);
}

QString TServerlistWorker::DoLocalFileWork(const TServerlistWorkItem& item)
{
    const QString fileName = item.BuildFilename();
    QLockFile lock(fileName + u".lock"_s);
    if (!lock.tryLock(kFileLockWaitMs) && lock.error() == QLockFile::LockFailedError) {
        return u"%1: the file is in use"_s.arg(fileName);
    }
    // Without a lock (a folder that cannot be written) opening the file says what is wrong.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return u"%1: %2"_s.arg(fileName, file.errorString());
    }
    // One write per line, so that even a reader that ignores the lock never sees half a line.
    const QByteArray line = SystemCodePage::encode(item.ExtraInfos) + "\r\n";
    if (file.write(line) != line.size() || !file.flush()) {
        return u"%1: %2"_s.arg(fileName, file.errorString());
    }
    return {};
}
