#include "web/OnlineVersionCheck.h"

#include <QStringDecoder>

namespace {

// UTF-8 as sent today; a page that is no valid UTF-8 is read as Latin-1, the web's old default.
QString ReplyText(const QByteArray& body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

} // namespace

TOnlineVersionCheck::TOnlineVersionCheck(QString ownVersion, const QString& caFile, QObject* parent)
    : QObject(parent), fOwnVersion(std::move(ownVersion)), fClient(caFile)
{
    fClient.SetUserAgent(kUserAgent.toLatin1());
    fClient.SetAccept("text/html, */*");
    fClient.SetSizeLimit(kReplySizeLimit);
    fClient.SetTimeout(kTimeout);
}

TOnlineVersionCheck::~TOnlineVersionCheck()
{
    fClient.Abort();
    if (fWorker.joinable()) {
        fWorker.join();
    }
}

bool TOnlineVersionCheck::StartCheck(const QString& updateUrl)
{
    if (fRunning) {
        return false;
    }
    if (updateUrl.trimmed().isEmpty()) {
        Finish({kMissingUrlError, false, {}});
        return true;
    }
    if (fWorker.joinable()) {
        fWorker.join(); // the previous check has reported, so its worker has ended or is about to
    }
    fRunning = true;
    fWorker = std::thread([this, url = updateUrl.trimmed()] {
        THttpClient::TReply reply = fClient.Get(url);
        QMetaObject::invokeMethod(
            this, [this, reply = std::move(reply)] { Finish(Evaluate(reply, fOwnVersion)); },
            Qt::QueuedConnection);
    });
    return true;
}

TOnlineVersionCheck::TResult TOnlineVersionCheck::Evaluate(const THttpClient::TReply& reply,
                                                           const QString& ownVersion)
{
    if (!reply.Received) {
        return {reply.ErrorText, false, {}};
    }
    if (!reply.IsSuccess()) {
        return {QStringLiteral("The version page answered with status %1.").arg(reply.Status), false, {}};
    }
    const std::optional<TVersionInformation> information = TVersionInformation::Parse(ReplyText(reply.Body));
    if (!information) {
        return {kNoVersionError, false, {}};
    }
    const std::optional<bool> higher = IsHigherVersion(information->OnlineVersion, ownVersion);
    if (!higher) {
        return {kNoVersionError, false, {}};
    }
    return {{}, *higher, *information};
}

void TOnlineVersionCheck::Finish(const TResult& result)
{
    fRunning = false;
    // A copy: the receiver may free this check while it handles the result.
    if (const auto onFinished = OnFinished) {
        onFinished(result);
    }
}
