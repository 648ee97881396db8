/*
 * Reduces a web address to what a log may show, masking the whole text when it does not parse
 * strictly or has no host.
 */
#include "web/MaskedUrl.h"

#include "core/TraceLog.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

QString MaskedUrl(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        // Nothing can be told apart safely: the whole text is the secret.
        return MaskSecret(url);
    }
    QString shown = parsed.scheme() + u"://"_s + parsed.host(QUrl::FullyEncoded);
    if (parsed.port() >= 0) {
        shown += u':' + QString::number(parsed.port());
    }
    const bool hasMore = !parsed.userInfo().isEmpty() || (!parsed.path().isEmpty() && parsed.path() != u"/"_s) ||
                         parsed.hasQuery() || parsed.hasFragment();
    // The mask is made from a fixed letter, not from the real rest, so not even its length can
    // show.
    return hasMore ? shown + u'/' + MaskSecret(u"x"_s) : shown + u'/';
}
