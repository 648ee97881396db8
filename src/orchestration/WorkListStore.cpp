#include "orchestration/WorkListStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

bool Keeps(const TWorkList& entry)
{
    return !entry.IsDone() && !entry.Downloading && entry.RunningServerIndex < 0 && !entry.ClosingProgram &&
           entry.Origin >= 0;
}

QJsonObject ToJson(const TWorkList& entry)
{
    return {{u"Action"_s, entry.Action},       {u"What"_s, entry.What},
            {u"Parameter"_s, entry.Parameter}, {u"Starttime"_s, entry.Starttime.value()},
            {u"Origin"_s, entry.Origin},       {u"Extra1"_s, entry.Extra1}};
}

TWorkList FromJson(const QJsonObject& object)
{
    TWorkList entry;
    entry.Action = object[u"Action"_s].toString();
    entry.What = object[u"What"_s].toString();
    entry.Parameter = object[u"Parameter"_s].toString();
    entry.Starttime = TDateTime(object[u"Starttime"_s].toDouble());
    entry.Origin = object[u"Origin"_s].toInt(-1);
    entry.Extra1 = object[u"Extra1"_s].toString();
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
    if (kept.isEmpty()) {
        QFile::remove(fPath);
        return true;
    }
    QSaveFile file(fPath);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(kept).toJson()) >= 0 && file.commit();
}

std::vector<TWorkList> TWorkListStore::Take() const
{
    QFile file(fPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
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
