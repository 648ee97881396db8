/*
 * Keeps queued uploads in a file between runs, one scrambled text line per upload. The constructor
 * reads the file into fLoaded, TakeLoaded hands those uploads over once, and Store records an
 * owner's queue and writes the file anew. Save puts fLoaded first and then each owner's queue, so
 * an upload is on disk after a write only if it sits in one of the two. EncodeLine and DecodeLine
 * mirror each other and must be changed together.
 */
#include "web/CTDBQueueFile.h"

#include "core/FileFunctions.h"
#include "core/Scrambler.h"
#include "scheduler/DelimitedText.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {

// More fields than any upload has: a line claiming more is no upload.
constexpr int kMaxParams = 100000;

std::optional<int> NumberField(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TCTDBQueueFile::TCTDBQueueFile(const QString& directory)
    : fFileName(QDir(directory).filePath(kFileName))
{
    QFile file(fFileName);
    if (file.open(QIODevice::ReadOnly)) {
        fLoaded = ReadItems(file.readAll(), &fSkippedLines);
    }
}

// Taken uploads belong to the caller alone. The file still holds them, but the next Save by
// whichever owner drops them unless the taker has passed them to Store by then.
TCTDBQueue TCTDBQueueFile::TakeLoaded()
{
    return std::exchange(fLoaded, {});
}

bool TCTDBQueueFile::Store(const void* owner, const TCTDBQueue& uploads)
{
    // Iterating a QHash gives no dependable order, so this list fixes it; an owner storing again
    // keeps its place.
    if (!fOwners.contains(owner)) {
        fOwners.append(owner);
    }
    fByOwner.insert(owner, uploads);
    return Save();
}

void TCTDBQueueFile::Release(const void* owner)
{
    // Nothing is written here: the uploads only change from fByOwner to fLoaded, and Save covers
    // both. An unknown owner adds an empty queue.
    fLoaded += fByOwner.take(owner);
    fOwners.removeAll(owner);
}

bool TCTDBQueueFile::Save() const
{
    QByteArray content;
    const auto append = [&content](const TCTDBQueue& items) {
        for (const TCTDBQueueItem& item : items) {
            content += EncodeLine(item).toLatin1();
            content += "\r\n";
        }
    };
    // Uploads read at start and not yet taken stay in the file until a client has them.
    append(fLoaded);
    for (const void* owner : fOwners) {
        append(fByOwner.value(owner));
    }
    // With nothing waiting the file is removed rather than left empty, and a file already absent
    // counts as success.
    if (content.isEmpty()) {
        return !QFile::exists(fFileName) || QFile::remove(fFileName);
    }
    return ReplaceFile(fFileName, content);
}

QString TCTDBQueueFile::EncodeLine(const TCTDBQueueItem& item)
{
    QStringList fields{QString::number(item.Modus), QString::number(TCTDBQueueItem::kProgressWaiting),
                       QString::number(item.Params.size())};
    for (const THTTPParamItem& param : item.Params) {
        fields << param.ParamName << param.ParamValue;
    }
    return ScrambleText(JoinDelimitedText(fields, u','));
}

std::optional<TCTDBQueueItem> TCTDBQueueFile::DecodeLine(const QString& line)
{
    const QStringList fields = SplitDelimitedText(UnscrambleText(line.trimmed()), u',');
    if (fields.size() < 3) {
        return std::nullopt;
    }
    const std::optional<int> modus = NumberField(fields[0]);
    const std::optional<int> progress = NumberField(fields[1]);
    const std::optional<int> count = NumberField(fields[2]);
    // An empty optional differs from the constant, so a first field that is no number fails too. A
    // count of 2 needs at least 3 + 2 * 2 = 7 fields; surplus fields are ignored.
    if (modus != TCTDBQueueItem::kModusUpload || !progress || !count || *count < 0 || *count > kMaxParams ||
        fields.size() < 3 + 2 * static_cast<qsizetype>(*count)) {
        return std::nullopt;
    }
    TCTDBQueueItem item;
    item.Modus = TCTDBQueueItem::kModusUpload;
    // Whatever it was doing when the file was written, it has not been answered.
    item.Progress = TCTDBQueueItem::kProgressWaiting;
    for (int i = 0; i < *count; ++i) {
        // Pairs begin after the three leading fields: for i = 1 the name is field 5 and the value
        // field 6.
        item.Params.append({fields[3 + 2 * i], fields[4 + 2 * i]});
    }
    return item;
}

TCTDBQueue TCTDBQueueFile::ReadItems(const QByteArray& content, int* skippedLines)
{
    TCTDBQueue items;
    int skipped = 0;
    for (const QByteArray& raw : content.split('\n')) {
        // Splitting at the line feed leaves the carriage return on each line and an empty piece
        // after the last; trimming removes the former, and the empty piece is not counted as
        // skipped.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (std::optional<TCTDBQueueItem> item = DecodeLine(line)) {
            items.append(std::move(*item));
        } else {
            ++skipped;
        }
    }
    if (skippedLines) {
        *skippedLines = skipped;
    }
    return items;
}
