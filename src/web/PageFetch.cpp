/*
 * Tries a list of addresses in turn on a worker thread and hands the outcome back through the
 * event loop of the object's own thread. Only Finish clears fRunning, so that flag is touched on
 * one side only.
 */
#include "web/PageFetch.h"

#include "web/WebConnect.h"

TPageFetch::TPageFetch(const QString& caFile, QObject* parent) : QObject(parent), fClient(caFile)
{
    fClient.SetTimeout(kDefaultTimeout);
    fClient.SetUserAgent(kUserAgent);
    fClient.SetAccept(kAccept);
    // A page of servers or an address is small; anything far larger is not what was asked for.
    fClient.SetSizeLimit(2 * 1024 * 1024);
}

TPageFetch::~TPageFetch()
{
    // Abort comes first, so that the join does not have to wait for a transfer to run its course.
    fClient.Abort();
    if (fWorker.joinable()) {
        fWorker.join();
    }
}

bool TPageFetch::Fetch(const QStringList& urls, std::function<bool(const QString& text)> accept)
{
    if (fRunning) {
        return false;
    }
    // A finished worker still has to be joined: assigning to a joinable std::thread ends the
    // program.
    if (fWorker.joinable()) {
        fWorker.join();
    }
    fRunning = true;
    fWorker = std::thread([this, urls, accept = std::move(accept)] {
        TResult result;
        for (const QString& url : urls) {
            const THttpClient::TReply reply = fClient.Get(url);
            const QString error = TWebConnect::ErrorOf(reply, false);
            if (!error.isEmpty()) {
                result.Error = error;
                continue;
            }
            // An answer wipes earlier errors: if the first address fails and the second answers
            // with a page that is not accepted, Error is empty and Accepted false.
            result.Error.clear();
            const QString text = TWebConnect::ResultText(reply.Body);
            if (accept(text)) {
                result.Text = text;
                result.Accepted = true;
                break;
            }
        }
        QMetaObject::invokeMethod(this, [this, result] { Finish(result); }, Qt::QueuedConnection);
    });
    return true;
}

void TPageFetch::Finish(const TResult& result)
{
    fRunning = false;
    if (const auto onFinished = OnFinished) {
        onFinished(result);
    }
}
