#pragma once

#include <QString>

// A web address as logs may show it: scheme, host and port only. Webhook addresses carry their token in
// the path or the query (chat services put it in the path), and some in the user part, so everything
// after the host is replaced by the mask; the reader still sees which service was meant.
QString MaskedUrl(const QString& url);
