/*
 * Wraps a libcurl easy handle: the constructor sets the options shared by its users, who add their
 * own through get() and then call Perform. Options stay set between transfers, so a user that
 * keeps the handle has to undo its own.
 */
#include "web/CurlHandle.h"

#include <QUrl>

#include <curl/curl.h>

namespace {
constexpr long kConnectTimeoutSeconds = 30;
// A transfer slower than this for this long is given up, so a dead peer never hangs the worker.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
} // namespace

TCurlHandle::TCurlHandle(const QString& caFile) : fCurl(curl_easy_init()), fCaFile(caFile.toLocal8Bit())
{
    curl_easy_setopt(fCurl, CURLOPT_ERRORBUFFER, fErrorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(fCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(fCurl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(fCurl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(fCurl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(fCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(fCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!fCaFile.isEmpty()) {
        curl_easy_setopt(fCurl, CURLOPT_CAINFO, fCaFile.constData());
    }
}

TCurlHandle::~TCurlHandle()
{
    curl_easy_cleanup(fCurl);
}

bool TCurlHandle::Perform()
{
    // libcurl may fail without writing to the buffer, so an old message has to go first; an empty
    // buffer then selects the general text for the code.
    fErrorBuffer[0] = '\0';
    const CURLcode code = curl_easy_perform(fCurl);
    if (code == CURLE_OK) {
        fError.clear();
        return true;
    }
    fError = fErrorBuffer[0] != '\0' ? QString::fromLocal8Bit(fErrorBuffer)
                                     : QString::fromLatin1(curl_easy_strerror(code));
    return false;
}

QByteArray TCurlHandle::PercentEncoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}
