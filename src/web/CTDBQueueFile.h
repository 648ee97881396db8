#pragma once

#include "web/CTDBQueue.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The result uploads still to be sent, kept in "CCQueue.dat" so that they outlive the program: every
// unit's waiting uploads in the one file of the settings folder, rewritten whole (a new file swapped
// in) whenever a unit's queue changes, and read once at start. The uploads found there are handed to
// the first client that asks, so each goes out once however many units there are.
//
// A line is the scrambled form (as passwords are stored) of the delimited list "Modus, Progress, count,
// name, value, ...". Scrambling keeps it from being read at a glance and no more; the file holds
// nothing the requests themselves do not carry, and its contents are never written to a log.
class TCTDBQueueFile
{
public:
    static inline const QString kFileName = QStringLiteral("CCQueue.dat");

    // directory: the settings folder. Reads the file found there.
    explicit TCTDBQueueFile(const QString& directory);
    TCTDBQueueFile(const TCTDBQueueFile&) = delete;
    TCTDBQueueFile& operator=(const TCTDBQueueFile&) = delete;

    const QString& FileName() const { return fFileName; }
    // Lines of the file at start that were no upload, once: their contents are not kept, and the next
    // write leaves them out.
    int TakeSkippedLines() { return std::exchange(fSkippedLines, 0); }

    // The uploads read at start (or left by a client gone), waiting; each is handed out once.
    TCTDBQueue TakeLoaded();
    // The waiting uploads of one client from now on; the file is written at once. False when it could
    // not be written (the old file stays).
    bool Store(const void* owner, const TCTDBQueue& uploads);
    // A client going away leaves its waiting uploads in the file, for the next client that asks.
    void Release(const void* owner);

    static QString EncodeLine(const TCTDBQueueItem& item);
    // An upload, or nothing when the line is none.
    static std::optional<TCTDBQueueItem> DecodeLine(const QString& line);
    static TCTDBQueue ReadItems(const QByteArray& content, int* skippedLines = nullptr);

private:
    bool Save() const;

    QString fFileName;
    int fSkippedLines = 0;
    TCTDBQueue fLoaded;
    QHash<const void*, TCTDBQueue> fByOwner;
    QList<const void*> fOwners; // the order of first storing, so the file keeps its order
};
