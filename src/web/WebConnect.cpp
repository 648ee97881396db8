#include "web/WebConnect.h"

#include "core/SystemCodePage.h"

#include <QStringConverter>
#include <QStringDecoder>

namespace {
const QByteArray kFormContentType = QByteArrayLiteral("application/x-www-form-urlencoded");
} // namespace

TWebConnect::TWebConnect(const QString& caFile, QObject* parent) : QObject(parent), fClient(caFile)
{
    fClient.SetTimeout(kDefaultTimeout);
}

TWebConnect::~TWebConnect()
{
    fClient.Abort();
    if (fWorker.joinable()) {
        fWorker.join();
    }
}

void TWebConnect::AddParam(const QString& paramName, const QString& paramValue)
{
    if (!fParams.isEmpty()) {
        fParams += u'&';
    }
    fParams += paramName + u'=' + paramValue;
}

void TWebConnect::HTTPRequest(const QString& url, bool usePost)
{
    if (url.isEmpty()) {
        fParams.clear();
        if (const auto onError = OnError) {
            onError(kMissingUrlError);
        }
        return;
    }
    fWaiting.push_back({url, usePost, usePost ? SystemCodePage::encode(fParams) : QByteArray()});
    fParams.clear();
    if (!fRunning) {
        StartNext();
    }
}

void TWebConnect::StartNext()
{
    if (fWaiting.empty()) {
        return;
    }
    if (fWorker.joinable()) {
        fWorker.join(); // the previous request has reported, so its worker has ended or is about to
    }
    TRequest request = std::move(fWaiting.front());
    fWaiting.pop_front();
    fRunning = true;
    fWorker = std::thread([this, request = std::move(request)] {
        THttpClient::TReply reply = request.UsePost ? fClient.Post(request.Url, request.Body, kFormContentType)
                                                    : fClient.Get(request.Url);
        QMetaObject::invokeMethod(
            this, [this, reply = std::move(reply), usePost = request.UsePost] { Finish(reply, usePost); },
            Qt::QueuedConnection);
    });
}

QString TWebConnect::ErrorOf(const THttpClient::TReply& reply, bool usePost)
{
    const QString failed = usePost ? kPostError : kGetError;
    if (!reply.Received) {
        return reply.ErrorText.isEmpty() ? failed : failed + QStringLiteral(": ") + reply.ErrorText;
    }
    // A server error is no answer to the request: it may well take the same request later.
    if (reply.Status >= 500) {
        return failed + QStringLiteral(": the server answered with status %1").arg(reply.Status);
    }
    return {};
}

void TWebConnect::Finish(const THttpClient::TReply& reply, bool usePost)
{
    fRunning = false;
    const QString error = ErrorOf(reply, usePost);
    const QString result = error.isEmpty() ? ResultText(reply.Body) : QString();
    // The next request starts first: a handler may free this object, which then cancels it.
    StartNext();
    // Copies, for the same reason.
    if (!error.isEmpty()) {
        if (const auto onError = OnError) {
            onError(error);
        }
    } else if (const auto onResult = OnReturnResult) {
        onResult(result);
    }
}

QString TWebConnect::ResultText(const QByteArray& body)
{
    QString text;
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(body);
    if (marked) { // only a byte-order mark names an encoding here
        QStringDecoder decoder(*marked);
        text = decoder.decode(body);
    } else {
        text = SystemCodePage::decode(body);
    }
    if (!text.isEmpty() && text.front() == QChar(0xFEFF)) {
        text.remove(0, 1);
    }
    // CR LF, LF and a lone CR each end a line; every line comes back ended by CR LF.
    QString result;
    result.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        result += QStringView(text).sliced(start, i - start);
        result += u"\r\n";
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        result += QStringView(text).sliced(start);
        result += u"\r\n";
    }
    return result;
}
