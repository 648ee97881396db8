/*
 * Holds the scheduled actions in a list with a cursor, and most methods work on the item under
 * that cursor. Loading turns each non-blank line into a new item and then merges in the runs
 * recorded in a file beside it, matched by a hash of the item's identity. Starting an item
 * rewrites only that run file, while a full save writes both files. Code that walks the list calls
 * First, then tests SchedEof before each use of Current, then Next.
 */
#include "Scheduler.h"

#include "NextStartTime.h"
#include "StoredDateTime.h"
#include "StoredFields.h"
#include "core/IniDocument.h"
#include "core/SystemCodePage.h"
#include "core/TimeFunctions.h"
#include "platform/Clock.h"
#include "platform/Registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace {

const QString kFileName = QStringLiteral("Pendrel_Scheduler.dat");
// The program's own settings file: its executable's name with ".ini".
const QString kSettingsFileName = QStringLiteral("Pendrel.ini");

// completeBaseName drops only the last suffix, so "Pendrel_Scheduler.dat" gives
// "Pendrel_Scheduler.runs" and "a.b.dat" gives "a.b.runs". Each scheduler file, an exported one
// included, thus has its own run file in the same folder.
QString RunsFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".runs");
}

// The hexadecimal hash contains no ";", so it can stand as the first field of a run line whatever
// the item's texts hold. Two items with the same identity share one key.
QString IdentityKey(const TSchedItem& item)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(item.Identity().toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Characters up to code 32 are the space, tabs and control characters. An empty line is blank too,
// because the loop then finds nothing to object to.
bool IsBlankLine(const QString& line)
{
    for (const QChar c : line) {
        if (c.unicode() > 32) {
            return false;
        }
    }
    return true;
}

// CR LF, a lone LF and a lone CR each end a line, as in the program's other text files.
QStringList ReadLines(const QString& fileName)
{
    // A file that cannot be opened reads as no lines at all, so callers cannot tell it from a
    // missing one.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = SystemCodePage::decode(file.readAll());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines.append(text.mid(start, at - start));
        // Skips the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n') {
            ++at;
        }
        start = at + 1;
    }
    // The rest after the last line end is a line as well. A file that ends in CR LF therefore
    // yields a final empty string, which both callers skip.
    lines.append(text.mid(start));
    return lines;
}

bool WriteLines(const QString& fileName, const QStringList& lines)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the old file whole. A failed write also makes commit return false, which is why
    // the single writes are not tested.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QString& line : lines) {
        file.write(SystemCodePage::encode(line) + "\r\n");
    }
    return file.commit();
}

struct RecordedRun
{
    TDateTime lastRun;
    std::int32_t runCount;
};

} // namespace

TScheduler::TScheduler(const QString& path, const platform::Clock& clock, bool encodePasswords)
    : fClock(clock), fEncodePasswords(encodePasswords), fPath(path), fFilename(path + kFileName)
{
}

QString TScheduler::FindSettingsFile(const QString& path, const platform::Registry& registry)
{
    const QString inPath = QDir(path).filePath(kSettingsFileName);
    if (QFileInfo(inPath).isFile()) {
        return inPath;
    }
    const std::optional<std::u16string> installDir =
        registry.readString(platform::RegistryRoot::CurrentUser, u"SOFTWARE\\Pendrel", u"InstallDir");
    // An empty folder name must stop here, since QDir would take it as the current directory.
    if (!installDir || installDir->empty()) {
        return {};
    }
    const QString installed = QDir(QString::fromStdU16String(*installDir)).filePath(kSettingsFileName);
    return QFileInfo(installed).isFile() ? installed : QString();
}

bool TScheduler::ReadEncodeFlag(const QString& settingsFileName)
{
    TIniDocument settings;
    if (!settings.loadFromFile(settingsFileName, TIniDocument::Encoding::Automatic)) {
        return false;
    }
    // The setting is stored as a negative, so a file without the entry yields the default false
    // and this method returns true.
    return !settings.readBool(QStringLiteral("Scheduler"), QStringLiteral("DontEncodePasswords"), false);
}

void TScheduler::First()
{
    fIndex = fItems.empty() ? -1 : 0;
}
void TScheduler::Last()
{
    // Gives -1 for an empty list, the value that stands for no current item.
    fIndex = Count() - 1;
}

void TScheduler::Next()
{
    if (fItems.empty()) {
        fIndex = -1;
    } else if (fIndex < Count()) {
        // The cursor may go one step past the last item, which is how SchedEof notices the end.
        // With three items it moves from 2 to 3 and then stays there.
        ++fIndex;
    }
}

void TScheduler::Previous()
{
    if (fItems.empty()) {
        fIndex = -1;
    } else if (fIndex > 0) {
        --fIndex;
    }
}

void TScheduler::GoToIndex(int i)
{
    // An invalid index leaves the cursor where it was, so a caller must not take the current item
    // for the one it asked for.
    if (i >= 0 && i < Count()) {
        fIndex = i;
    }
}

bool TScheduler::SchedEof()
{
    // With two items and the cursor at 2, this returns true and sets the cursor to 1. A second
    // call straight after it returns false, so the result has to be used at once.
    const bool eof = fIndex == -1 || fIndex > Count() - 1;
    if (eof) {
        fIndex = Count() - 1;
    }
    return eof;
}

int TScheduler::CreateItem()
{
    const TDateTime inAnHour = GetCurrentTime(fClock, false).addSeconds(3600);
    fItems.push_back(std::make_unique<TSchedItem>(fEncodePasswords, inAnHour));
    fIndex = Count() - 1;
    return fIndex;
}

void TScheduler::DeleteItem(int itemIndex)
{
    const int index = itemIndex == -1 ? fIndex : itemIndex;
    if (index < 0 || index >= Count()) {
        return;
    }
    fItems.erase(fItems.begin() + index);
    // The item that moved into the gap becomes current, whichever was current before. Deleting
    // index 2 of three items leaves the cursor at 1, and deleting the only item leaves it at -1.
    fIndex = index < Count() ? index : index - 1;
}

void TScheduler::AssignItem(int itemIndex)
{
    // Assign copies the whole item, so the current one also takes over the run count, the last run
    // and the encode flag.
    if (hasCurrent() && itemIndex >= 0 && itemIndex < Count() && itemIndex != fIndex) {
        fItems.at(static_cast<std::size_t>(fIndex))->Assign(*fItems.at(static_cast<std::size_t>(itemIndex)));
    }
}

void TScheduler::ItemIsStarted(TDateTime startTime)
{
    if (!hasCurrent()) {
        return;
    }
    // The run must be marked before the file is written, since writeRuns takes its values from the
    // items.
    Current()->SetDone(startTime);
    writeRuns(fFilename);
}

TSchedItem* TScheduler::Current()
{
    return hasCurrent() ? fItems.at(static_cast<std::size_t>(fIndex)).get() : nullptr;
}

const TSchedItem* TScheduler::Current() const
{
    return hasCurrent() ? fItems.at(static_cast<std::size_t>(fIndex)).get() : nullptr;
}

TDateTime TScheduler::NextStartTime() const
{
    return hasCurrent() ? Current()->GetNextStartTime(fClock.utcMilliseconds()) : TDateTime(0.0);
}

bool TScheduler::IsStartingNow(TDateTime startTime) const
{
    // Both the never value and 0.0 mean that there is no start; NextStartTime returns 0.0 without
    // a current item.
    if (startTime.isNever() || startTime.value() == 0.0) {
        return false;
    }
    const std::int64_t now = fClock.utcMilliseconds();
    const std::int64_t at = LocalInstant(startTime);
    // The window excludes its old end and includes now. With now at 100000 ms and a margin of ten
    // seconds, starts from 90001 to 100000 are due; a start in the future is not.
    return at > now - kDueMargin && at <= now;
}

QString TScheduler::DelimitedText() const
{
    return hasCurrent() ? Current()->DelimitedText() : QString();
}

bool TScheduler::SetDelimitedText(const QString& text, QString* error)
{
    return hasCurrent() && Current()->SetDelimitedText(text, error);
}

bool TScheduler::SaveToFile(const QString& fileName)
{
    // An empty list leaves no files behind, and a scheduler file that does not exist counts as
    // success.
    if (fItems.empty()) {
        QFile::remove(RunsFileName(fileName));
        return !QFile::exists(fileName) || QFile::remove(fileName);
    }
    QStringList lines;
    // The walk leaves the cursor on the last item, so a caller that needs the earlier position
    // must set it again.
    for (First(); !SchedEof(); Next()) {
        lines.append(Current()->DelimitedText());
    }
    // What the list holds now is the truth, a run count reset by hand included.
    return WriteLines(fileName, lines) && writeRuns(fileName);
}

QStringList TScheduler::LoadFromFile(const QString& fileName, bool doClean)
{
    if (doClean) {
        fItems.clear();
        fIndex = -1;
    }
    // Items from this index on come from this file. When appending, the items already in the list
    // keep their own run data.
    const int firstNew = Count();
    QStringList errors;
    const QStringList lines = ReadLines(fileName);
    for (int i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines.at(i))) {
            continue;
        }
        // CreateItem makes the new item current, so the line is read into it. When the line cannot
        // be read, the item still stays in the list.
        CreateItem();
        QString error;
        if (!Current()->SetDelimitedText(lines.at(i), &error)) {
            errors.append(
                QStringLiteral("%1, line %2: %3").arg(QFileInfo(fileName).fileName()).arg(i + 1).arg(error));
        }
    }
    // Has to follow the reading of the lines, because the keys are built from the finished items.
    applyRecordedRuns(fileName, firstNew);
    return errors;
}

void TScheduler::applyRecordedRuns(const QString& fileName, int firstItem)
{
    QHash<QString, RecordedRun> recorded;
    for (const QString& line : ReadLines(RunsFileName(fileName))) {
        const QStringList fields = line.split(QLatin1Char(';'));
        // A line without exactly three fields, or with an unreadable date or count, is passed
        // over. If a key occurs twice, the later line replaces the earlier one.
        const auto lastRun = fields.size() == 3 ? ReadStoredDateTime(fields.at(1)) : std::nullopt;
        const auto runCount = fields.size() == 3 ? ReadStoredInteger(fields.at(2)) : std::nullopt;
        if (lastRun && runCount) {
            recorded.insert(fields.at(0), {*lastRun, *runCount});
        }
    }
    for (int i = firstItem; i < Count(); ++i) {
        TSchedItem& item = *fItems.at(static_cast<std::size_t>(i));
        const auto run = recorded.constFind(IdentityKey(item));
        // A recorded run counts only if the item has never run or ran earlier than that. On equal
        // times the item keeps its own count, so a count changed by hand and saved survives the
        // next load.
        if (run != recorded.constEnd() && (item.LastRun.isNever() || run->lastRun > item.LastRun)) {
            item.LastRun = run->lastRun;
            item.RunCount = run->runCount;
        }
    }
}

bool TScheduler::writeRuns(const QString& fileName) const
{
    QStringList lines;
    for (const auto& item : fItems) {
        if (item->UnreadableLine().isEmpty() && !item->LastRun.isNever()) {
            lines.append(IdentityKey(*item) + QLatin1Char(';') + StoredDateTimeText(item->LastRun) +
                         QLatin1Char(';') + QString::number(item->RunCount));
        }
    }
    return WriteLines(RunsFileName(fileName), lines);
}

QString TScheduler::GetActionDescription(int action)
{
    // The position in this list is the action number that TSchedItem::Action, the form and
    // GetActionIndex use, so the order must not change.
    static const QStringList texts = {
        QStringLiteral("Start a flight"),
        QStringLiteral("Close dedicated server"),
        QStringLiteral("Shutdown this computer"),
        QStringLiteral("Change the name of the dedicated server"),
        QStringLiteral("Enabled use of multiple dedicated servers for next task"),
        QStringLiteral("Enabled the stop after one flight option for the next task"),
        QStringLiteral("Say something"),
        QStringLiteral("Restart Pendrel"),
    };
    return action >= 0 && action < texts.size() ? texts.at(action)
                                                : QStringLiteral("Please select a valid action!");
}

void TScheduler::FillWithActions(QStringList& s)
{
    s.clear();
    // The bound is the last index of the texts in GetActionDescription and has to grow with that
    // list.
    for (int action = 0; action <= 7; ++action) {
        s.append(GetActionDescription(action));
    }
}

int TScheduler::GetActionIndex() const
{
    const TSchedItem* item = Current();
    if (!item) {
        return -1;
    }
    // Looks at the item's settings, not at its Action field. The first rule that applies wins, so
    // an item with both a SayText and a flight plan file gives 6, not 0.
    const std::pair<bool, int> rules[] = {
        {item->RestartPND, 7},
        {!item->SayText.isEmpty(), 6},
        {item->StopAfterOneFlight, 5},
        {item->UseMultipleServers, 4},
        {!item->ChangeName.isEmpty(), 3},
        {item->ShutdownPC || item->Hibernate, 2},
        {item->CloseServer, 1},
        {item->FlightPlanFile || item->FlightPlanFTP, 0},
    };
    for (const auto& [applies, action] : rules) {
        if (applies) {
            return action;
        }
    }
    return -1;
}
