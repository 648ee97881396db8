// The task database's queue file as the program reads it at start: whatever it holds, only uploads come
// out, waiting, and each writes back as a line that reads as the same upload.
#include "FuzzSupport.h"
#include "web/CTDBQueueFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int skipped = 0;
    const TCTDBQueue items = TCTDBQueueFile::ReadItems(content, &skipped);
    fuzzing::check(skipped >= 0, "a negative count of skipped lines");
    for (const TCTDBQueueItem& item : items) {
        fuzzing::check(item.Modus == TCTDBQueueItem::kModusUpload, "a request that is no upload was read");
        fuzzing::check(item.Progress == TCTDBQueueItem::kProgressWaiting, "a read upload is not waiting");
        const std::optional<TCTDBQueueItem> again = TCTDBQueueFile::DecodeLine(TCTDBQueueFile::EncodeLine(item));
        fuzzing::check(again.has_value(), "a written upload does not read back");
        fuzzing::check(again->Params == item.Params, "a written upload reads back changed");
    }
    return 0;
}
