/*
 * Writes log lines as UTF-8 and flushes each, so a piped log stays current.
 */
#include "HeadlessView.h"

#include <cstdio>

void THeadlessView::AppendLogLine(const QString& line)
{
    const QByteArray text = line.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
