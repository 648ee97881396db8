// The pages read around the server lists: an IP service's answer and the simulator's public server
// list. Whatever arrives, only a dotted IPv4 address taken whole from the answer reaches a join link,
// where every character has its letter; the server names are pieces of the page, one per join link.
#include "FuzzSupport.h"
#include "core/TextFunctions.h"
#include "web/ServerlistAnswers.h"
#include "web/WebConnect.h"

#include <QByteArray>

namespace {

void checkAddress(const QString& text)
{
    const QString address = ServerlistAnswers::ExternalIP(text);
    if (address.isEmpty()) {
        return;
    }
    fuzzing::check(address == text.trimmed(), "the address is not the whole answer", address.toStdString());
    const QStringList parts = address.split(u'.');
    fuzzing::check(parts.size() == 4, "the address has not four parts", address.toStdString());
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        fuzzing::check(ok && value >= 0 && value <= 255 && part.size() <= 3, "a part is no byte",
                       address.toStdString());
    }
    const QString letters = ServerAddressLetters(address + QStringLiteral(" 56288"));
    fuzzing::check(!letters.contains(QChar(u'\0')), "a character of the link has no letter", address.toStdString());
}

void checkNames(const QString& page)
{
    const QStringList names = ServerlistAnswers::PublicServerNames(page);
    fuzzing::check(names.size() <= page.count(QStringLiteral("cndr://"), Qt::CaseInsensitive),
                   "more names than join links");
    for (const QString& name : names) {
        fuzzing::check(page.contains(name), "a name is not from the page", name.toStdString());
    }
    if (!names.isEmpty()) {
        const QString probe = names.front().left(3);
        const QString found = ServerlistAnswers::FindServer(names, probe);
        fuzzing::check(names.contains(found), "the server found is not on the page", found.toStdString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = TWebConnect::ResultText(body);
    checkAddress(text);
    checkAddress(QString::fromUtf8(body));
    checkNames(text);
    return 0;
}
