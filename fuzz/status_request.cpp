// The request head of the status page, as it arrives from the network in pieces: whatever the bytes and
// wherever they are cut, the parser keeps no more than its limit, comes to the same end as with the
// whole input at once, accepts only GET and HEAD without a body, and the answer it allows is one of
// the few statuses the page sends. The input is cut into pieces at every 0xFF byte.
#include "FuzzSupport.h"
#include "web/HttpRequestParser.h"

#include <QByteArray>

namespace {

using State = THttpRequestParser::TState;

THttpRequestParser feedWhole(std::string_view input)
{
    THttpRequestParser parser;
    QByteArray joined;
    for (const std::string_view piece : fuzzing::split(input, '\xFF')) {
        joined.append(piece.data(), static_cast<qsizetype>(piece.size()));
    }
    parser.Feed(joined);
    return parser;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    THttpRequestParser pieces;
    for (const std::string_view piece : fuzzing::split(input, '\xFF')) {
        pieces.Feed(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    }
    const THttpRequestParser whole = feedWhole(input);
    fuzzing::check(pieces.State() == whole.State(), "pieces and the whole input end differently");
    fuzzing::check(pieces.ErrorStatus() == whole.ErrorStatus(), "pieces and the whole input fail differently");
    if (pieces.State() == State::Failed) {
        const int status = pieces.ErrorStatus();
        fuzzing::check(status == 400 || status == 405 || status == 413 || status == 414 || status == 431,
                       "an unexpected error status");
        return 0;
    }
    if (pieces.State() == State::Complete) {
        fuzzing::check(pieces.Method() == "GET" || pieces.Method() == "HEAD", "a method other than GET or HEAD");
        fuzzing::check(pieces.Path().startsWith('/'), "a path that does not start at the top");
        const QByteArray length = pieces.Header("content-length");
        fuzzing::check(length.isEmpty() || length == "0", "a request with a body was accepted");
        fuzzing::check(pieces.Header("transfer-encoding").isEmpty(), "a request with a body was accepted");
        pieces.QueryValue("token");
    }
    return 0;
}
