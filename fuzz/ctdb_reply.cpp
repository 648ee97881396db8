// The task database's answers as its client reads them: whatever arrives, the reply text ends every
// line with CR LF, and the four values read from it are trimmed pieces of that text.
#include "FuzzSupport.h"
#include "web/CTDB.h"
#include "web/WebConnect.h"

#include <QByteArray>

namespace {

void checkValue(const QString& value, const QString& reply, const char* what)
{
    fuzzing::check(value.isEmpty() || reply.contains(value), what, value.toStdString());
    fuzzing::check(value.isEmpty() || (value.front().unicode() > 32 && value.back().unicode() > 32),
                   "a value is not trimmed", value.toStdString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString reply = TWebConnect::ResultText(body);
    fuzzing::check(reply.isEmpty() || reply.endsWith(QStringLiteral("\r\n")), "the reply's last line is not ended");
    fuzzing::check(!reply.contains(QStringLiteral("\r\r")) && !reply.contains(QStringLiteral("\n\n")) &&
                       reply.count(u'\r') == reply.count(u'\n'),
                   "a line end other than CR LF");

    const TCTDB::TCheckReply parsed = TCTDB::ParseCheckReply(reply);
    checkValue(parsed.Ticket, reply, "the ticket is not from the reply");
    checkValue(parsed.ShortName, reply, "the short name is not from the reply");
    checkValue(parsed.BestScore, reply, "the best score is not from the reply");
    checkValue(parsed.BestOnlineScore, reply, "the best online score is not from the reply");
    return 0;
}
