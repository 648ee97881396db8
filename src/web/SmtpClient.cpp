/*
 * Sends one mail through libcurl. Send checks the addresses before it touches the network, sets up
 * the server, login and envelope, and then lets curl pull the encoded message through ReadMessage,
 * which keeps its place in a TReadState. That state and the recipient list live on Send's stack,
 * because curl uses them until Perform returns.
 */
#include "web/SmtpClient.h"

#include "web/CurlHandle.h"
#include "web/MailMessage.h"

#include <curl/curl.h>

#include <cstring>

namespace {

struct TReadState
{
    QByteArray Data;
    qsizetype At = 0;
};

// Curl calls this again and again until it returns 0, which marks the end of the message. With 100
// bytes left and room for 64 it returns 64, then 36, then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TReadState*>(user);
    const auto length = std::min<qsizetype>(static_cast<qsizetype>(size * count), state->Data.size() - state->At);
    std::memcpy(buffer, state->Data.constData() + state->At, static_cast<size_t>(length));
    state->At += length;
    return static_cast<size_t>(length);
}

// Owns the recipient list in the form curl wants. Curl copies each string as it is appended, so
// the temporaries may go, but it does not copy the list given to CURLOPT_MAIL_RCPT: this object
// must outlive the transfer. It cannot be copied, as two owners would free the list twice.
class TRecipientList
{
public:
    explicit TRecipientList(const QStringList& addresses)
    {
        for (const QString& address : addresses) {
            fList = curl_slist_append(fList, ("<" + address.toUtf8() + ">").constData());
        }
    }
    ~TRecipientList() { curl_slist_free_all(fList); }
    TRecipientList(const TRecipientList&) = delete;
    TRecipientList& operator=(const TRecipientList&) = delete;
    curl_slist* get() const { return fList; }

private:
    curl_slist* fList = nullptr;
};

} // namespace

bool TSmtpClient::Send(const TMailMessage& message)
{
    // The sender is checked like the recipients, and one unusable address stops the mail for all
    // of them.
    const QStringList addresses = QStringList(message.Recipients) << message.From;
    for (const QString& address : addresses) {
        if (!TMailMessage::IsUsableAddress(address)) {
            fError = QStringLiteral("Not a usable mail address: ") + address.simplified();
            return false;
        }
    }
    TCurlHandle curl(fServer.CaFile);
    // The path of the URL is the name the client gives in its greeting.
    const QByteArray url = "smtp://" + TCurlHandle::PercentEncoded(fServer.Host) + ":" +
                           QByteArray::number(fServer.Port) + "/" +
                           TCurlHandle::PercentEncoded(fServer.HeloName);
    const QByteArray user = fServer.Username.toUtf8();
    const QByteArray password = fServer.Password.toUtf8();
    const QByteArray from = "<" + message.From.toUtf8() + ">";
    const TRecipientList recipients(message.Recipients);
    TReadState state{message.Encoded()};

    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, static_cast<long>(fServer.RequireTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &state);
    const bool sent = curl.Perform();
    fError = curl.ErrorText();
    return sent;
}
