#pragma once

#include "scheduler/SchedItem.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {
class Clock;
class Registry;
} // namespace platform

// The list of scheduled actions with a cursor, stored one line per action in the scheduler file.
// The runs of each action are also kept in a small file beside it, so that a restart neither
// forgets a series' run count nor runs an occurrence again.
class TScheduler
{
public:
    // path: the settings folder, ending in a path separator.
    TScheduler(const QString& path, const platform::Clock& clock, bool encodePasswords);

    // The scheduler's encode flag as the main settings file sets it (scrambled unless the user
    // chose otherwise); false when there is no such file.
    static bool ReadEncodeFlag(const QString& settingsFileName);
    // The main settings file the flag is read from at creation: the one in path, else the one in the
    // folder that the registry names as the program's installation; empty when neither exists.
    static QString FindSettingsFile(const QString& path, const platform::Registry& registry);

    const QString& Scheduler_Filename() const { return fFilename; }
    int Count() const { return static_cast<int>(fItems.size()); }
    int Index() const { return fIndex; }

    void First();
    void Last();
    void Next();
    void Previous();
    void GoToIndex(int i);
    // True past the end or without items; it then moves the cursor onto the last item.
    bool SchedEof();

    // Appends an item with the defaults, makes it current and returns its index.
    int CreateItem();
    // -1: the current item. The index must be valid.
    void DeleteItem(int itemIndex = -1);
    // Copies item itemIndex into the current item; nothing happens unless both are valid.
    void AssignItem(int itemIndex);
    // The current item was started at startTime (local): recorded at once in the run file.
    void ItemIsStarted(TDateTime startTime);

    // The current item, or null without one.
    TSchedItem* Current();
    const TSchedItem* Current() const;
    // The current item's next start time; 0.0 without a current item.
    TDateTime NextStartTime() const;
    // The start lies in the ten seconds up to now: the timer starts it now.
    bool IsStartingNow(TDateTime startTime) const;

    QString DelimitedText() const;
    bool SetDelimitedText(const QString& text, QString* error = nullptr);

    // Writes one line per item; without items the file is deleted. False when it cannot be written.
    bool SaveToFile(const QString& fileName);
    // doClean empties the list first, else the file's items are appended. Returns one message per
    // line that could not be read; such a line is kept as it is and written back by the next save.
    QStringList LoadFromFile(const QString& fileName, bool doClean);

    static QString GetActionDescription(int action);
    static void FillWithActions(QStringList& s);
    // The action the current item's settings stand for; -1 when none.
    int GetActionIndex() const;

private:
    bool hasCurrent() const { return fIndex >= 0 && fIndex < Count(); }
    void applyRecordedRuns(const QString& fileName, int firstItem);
    bool writeRuns(const QString& fileName) const;

    const platform::Clock& fClock;
    bool fEncodePasswords;
    QString fPath;
    QString fFilename;
    std::vector<std::unique_ptr<TSchedItem>> fItems;
    int fIndex = -1;
};
