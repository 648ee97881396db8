/*
 * Performs single HTTP or HTTPS requests, with Get and Post both going through Perform. Perform
 * checks the address, sets up a fresh handle, and lets libcurl call back for received data and for
 * progress while the calling thread waits. The data callback enforces the size limit and the
 * progress callback watches fAborted, the flag through which another thread can stop the request.
 * Afterwards the reason for a failure is worked out from these two before libcurl's own text is
 * used.
 */
#include "web/HttpClient.h"

#include "web/CurlHandle.h"

#include <QUrl>

#include <algorithm>

#include <curl/curl.h>

namespace {

constexpr long kMaxRedirects = 5;

struct TReceiveState
{
    QByteArray Body;
    qint64 SizeLimit = 0;
    bool TooLarge = false;
};

// A piece that would cross the limit is refused whole: with a limit of 1000 and 900 bytes held,
// 100 more fit but 101 end the transfer. TooLarge lets Perform tell this from other write errors.
size_t AppendWithinLimit(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TReceiveState*>(user);
    const auto length = static_cast<qint64>(size * count);
    if (state->Body.size() + length > state->SizeLimit) {
        state->TooLarge = true;
        return 0; // makes the library end the transfer with a write error
    }
    state->Body.append(data, static_cast<qsizetype>(length));
    return size * count;
}

// libcurl calls this repeatedly during a transfer, also while no data flows, and a nonzero result
// ends it.
int StopWhenAborted(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic_bool*>(user)->load() ? 1 : 0;
}

// libcurl does not copy the header list, so it must outlive the transfer.
class THeaderList
{
public:
    THeaderList() = default;
    ~THeaderList() { curl_slist_free_all(fList); }
    THeaderList(const THeaderList&) = delete;
    THeaderList& operator=(const THeaderList&) = delete;
    void Append(const QByteArray& header) { fList = curl_slist_append(fList, header.constData()); }
    curl_slist* get() const { return fList; }

private:
    curl_slist* fList = nullptr;
};

} // namespace

THttpClient::THttpClient(const QString& caFile) : fCaFile(caFile) {}

THttpClient::TReply THttpClient::Get(const QString& url) const
{
    return Perform(url, nullptr);
}

THttpClient::TReply THttpClient::Post(const QString& url, const QByteArray& body, const QByteArray& contentType) const
{
    const TPostBody post{body, contentType};
    return Perform(url, &post);
}

THttpClient::TReply THttpClient::Perform(const QString& url, const TPostBody* post) const
{
    TReply reply;
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        reply.ErrorText = QStringLiteral("Not a web address: ") + url.left(200).simplified();
        return reply;
    }
    if (fAborted) {
        reply.ErrorText = QStringLiteral("The request was cancelled.");
        return reply;
    }

    // Each request has its own handle, so no option, connection or cookie carries over from an
    // earlier one.
    TCurlHandle curl(fCaFile);
    CURL* handle = curl.get();
    const auto printable = [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; };
    // Only characters 33 to 126 can go out as given; a space or a non-ASCII letter makes the
    // address fall back to the encoded form.
    const QByteArray encodedUrl = fSendAddressAsGiven && std::all_of(url.begin(), url.end(), printable)
                                      ? url.toLatin1()
                                      : parsed.toEncoded();
    curl_easy_setopt(handle, CURLOPT_URL, encodedUrl.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // libcurl takes 0 as no time limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(fTimeout.count()));
    // Refuses a reply by its announced size before the body is read; TooLarge then stays false and
    // libcurl's text is reported. The data callback is still needed for replies that announce no
    // size.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(fSizeLimit));
    if (!fUserAgent.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERAGENT, fUserAgent.constData());
    }
    THeaderList headers;
    if (!fAccept.isEmpty()) {
        headers.Append("Accept: " + fAccept);
    }
    if (post) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes. libcurl does not copy the body, so
        // the caller's array must last until Perform returns.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->Body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, post->Body.constData());
        headers.Append("Content-Type: " + post->ContentType);
        // No "Expect: 100-continue" pause before larger forms: the services answer at once.
        headers.Append("Expect:");
    }
    if (headers.get()) {
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    }

    TReceiveState received;
    received.SizeLimit = fSizeLimit;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendWithinLimit);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    // Progress calls are off by default; without this line StopWhenAborted would never run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, StopWhenAborted);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &fAborted);

    if (!curl.Perform()) {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.Status);
        // Both cases reach libcurl as a callback ending the transfer, so its own text would hide
        // the actual reason. The partial body is not handed over, though the status is.
        if (received.TooLarge) {
            reply.ErrorText = QStringLiteral("The reply is larger than %1 bytes.").arg(fSizeLimit);
        } else if (fAborted) {
            reply.ErrorText = QStringLiteral("The request was cancelled.");
        } else {
            reply.ErrorText = curl.ErrorText();
        }
        return reply;
    }
    reply.Received = true;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.Status);
    reply.Body = std::move(received.Body);
    return reply;
}
