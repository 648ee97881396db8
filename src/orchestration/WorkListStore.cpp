/*
 * Carries unfinished work-list entries across a program restart as a JSON array in a single file.
 * Save filters the entries and turns each kept one into an object; Take reads the array back,
 * deletes the file and rebuilds the entries in their stored order. ToJson and FromJson must use
 * the same keys, because a missing key silently reads as a default value.
 */
#include "orchestration/WorkListStore.h"

#include "core/Scrambler.h"
#include "orchestration/MagicLine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// A RunningServerIndex below zero means that no operation is under way for the entry. Entries with
// a negative Origin are dropped here and again in Take.
bool Keeps(const TWorkList& entry)
{
    return !entry.IsDone() && !entry.Downloading && entry.RunningServerIndex < 0 && !entry.ClosingProgram &&
           entry.Origin >= 0;
}

bool IsTrue(const QString& field)
{
    return field.compare(u"True"_s, Qt::CaseInsensitive) == 0;
}

// The fields of Extra1 one by one, the password in the scrambled form of the settings file: the file
// lies in the data folder while the program restarts, and no password is kept there in clear.
void WriteFlightOptions(QJsonObject& object, const QString& extra1)
{
    if (extra1.isEmpty()) {
        return;
    }
    // The three fields are read by position, so SplitExtra1 has to give at least three for a text
    // that isn't empty.
    const QStringList fields = TMagicLine::SplitExtra1(extra1);
    object[u"StopServerAfterFlight"_s] = IsTrue(fields[0]);
    object[u"OverridePassword"_s] = IsTrue(fields[1]);
    object[u"NewPassword"_s] = ScrambleText(fields[2]);
}

QString ReadFlightOptions(const QJsonObject& object)
{
    // Neither key is present when Extra1 was empty at saving. Returning empty keeps it so, instead
    // of joining two false options and an empty password.
    if (!object.contains(u"StopServerAfterFlight"_s) && !object.contains(u"OverridePassword"_s)) {
        return {};
    }
    return TMagicLine::JoinExtra1(object[u"StopServerAfterFlight"_s].toBool(),
                                  object[u"OverridePassword"_s].toBool(),
                                  UnscrambleText(object[u"NewPassword"_s].toString()));
}

QJsonObject ToJson(const TWorkList& entry)
{
    QJsonObject object{{u"Action"_s, entry.Action},       {u"What"_s, entry.What},
                       {u"Parameter"_s, entry.Parameter}, {u"Starttime"_s, entry.Starttime.value()},
                       {u"Origin"_s, entry.Origin}};
    WriteFlightOptions(object, entry.Extra1);
    return object;
}

TWorkList FromJson(const QJsonObject& object)
{
    TWorkList entry;
    entry.Action = object[u"Action"_s].toString();
    entry.What = object[u"What"_s].toString();
    entry.Parameter = object[u"Parameter"_s].toString();
    entry.Starttime = TDateTime(object[u"Starttime"_s].toDouble());
    // A missing or non-numeric origin becomes -1, which makes Take reject the entry.
    entry.Origin = object[u"Origin"_s].toInt(-1);
    entry.Extra1 = ReadFlightOptions(object);
    return entry;
}

} // namespace

TWorkListStore::TWorkListStore(const QString& dataFolder) : fPath(QDir(dataFolder).filePath(kFileName)) {}

bool TWorkListStore::Save(const std::vector<TWorkList>& entries) const
{
    QJsonArray kept;
    for (const TWorkList& entry : entries) {
        if (Keeps(entry)) {
            kept.append(ToJson(entry));
        }
    }
    // With nothing to keep, a file from an earlier save has to go, or the next Take would bring
    // its old work back.
    if (kept.isEmpty()) {
        QFile::remove(fPath);
        return true;
    }
    // QSaveFile replaces the target only on commit, so a failed open or write leaves an earlier
    // file as it was.
    QSaveFile file(fPath);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(kept).toJson()) >= 0 && file.commit();
}

std::vector<TWorkList> TWorkListStore::Take() const
{
    QFile file(fPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Text that isn't a JSON array gives an empty array, hence no entries; the file is removed all
    // the same.
    const QJsonArray kept = QJsonDocument::fromJson(file.readAll()).array();
    file.close();
    file.remove();
    std::vector<TWorkList> entries;
    for (const QJsonValue& value : kept) {
        TWorkList entry = FromJson(value.toObject());
        if (!entry.Action.isEmpty() && entry.Origin >= 0) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}
