// The maker's version page as the version check reads it: whatever it holds, the check either names a
// version that really is higher or lower, or reports that there is none; the news is left without tags.
#include "FuzzSupport.h"
#include "web/OnlineVersionCheck.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    THttpClient::TReply reply;
    reply.Received = true;
    reply.Status = 200;
    reply.Body = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString ownVersion = QStringLiteral("2.6.7.0");

    const TOnlineVersionCheck::TResult result = TOnlineVersionCheck::Evaluate(reply, ownVersion);
    if (!result.Error.isEmpty()) {
        fuzzing::check(!result.Higher, "an error reports a newer version");
        return 0;
    }
    const std::optional<bool> higher = IsHigherVersion(result.Information.OnlineVersion, ownVersion);
    fuzzing::check(higher.has_value(), "a reply without a version passed",
                   result.Information.OnlineVersion.toStdString());
    fuzzing::check(*higher == result.Higher, "the comparison differs from the report");
    const QString& news = result.Information.News;
    const qsizetype open = news.indexOf(u'<');
    fuzzing::check(open < 0 || news.indexOf(u'>', open) < 0, "a tag stayed in the news", news.toStdString());
    return 0;
}
