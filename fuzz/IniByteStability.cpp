#include "IniByteStability.h"

#include <QStringDecoder>

#include <cstdlib>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace fuzzing {

namespace {

using Encoding = TIniDocument::Encoding;

// The strict promise: any file loaded and saved unchanged gives the same bytes. Off by default
// because of the known exceptions below; PENDREL_FUZZ_INI_STRICT=1 checks it for every input.
bool strictByteCheck()
{
    static const bool strict = [] {
        const char* value = std::getenv("PENDREL_FUZZ_INI_STRICT");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return strict;
}

QByteArray bodyOf(const QByteArray& bytes, Encoding found)
{
    switch (found) {
    case Encoding::Utf8WithBom:
        return bytes.sliced(3);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return bytes.sliced(2);
    default:
        return bytes;
    }
}

// The exceptions to byte stability the document has today: bytes its encoding does not decode as
// themselves (malformed UTF-8, malformed or odd-sized UTF-16, a second byte-order mark), line breaks of
// both kinds in one file, and a carriage return at the very end.
bool isByteStableToday(const QByteArray& bytes, Encoding found)
{
    const QByteArray body = bodyOf(bytes, found);
    if (found == Encoding::SystemCodePage) {
        return !bytes.endsWith('\r') &&
               !(bytes.contains("\r\n") && bytes.contains('\n') && bytes.count('\n') != bytes.count("\r\n"));
    }
    const QStringDecoder::Encoding codec = found == Encoding::Utf16LE   ? QStringDecoder::Utf16LE
                                           : found == Encoding::Utf16BE ? QStringDecoder::Utf16BE
                                                                        : QStringDecoder::Utf8;
    QStringDecoder decoder(codec, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    const bool oddUtf16 = codec != QStringDecoder::Utf8 && body.size() % 2 != 0;
    if (decoder.hasError() || oddUtf16 || text.startsWith(QChar(0xFEFF))) {
        return false;
    }
    const bool mixedBreaks = text.contains(u"\r\n"_s) && text.count(u'\n') != text.count(u"\r\n"_s);
    return !mixedBreaks && !text.endsWith(u'\r');
}

} // namespace

bool promisesSameBytes(const QByteArray& bytes, TIniDocument::Encoding found)
{
    return strictByteCheck() || isByteStableToday(bytes, found);
}

} // namespace fuzzing
