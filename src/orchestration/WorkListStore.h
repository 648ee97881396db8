#pragma once

#include "orchestration/WorkList.h"

#include <QString>

#include <vector>

// The work not yet carried out, kept in a file of the data folder while the program restarts, so that
// the instance that takes over carries it out. A flight's new server password is kept scrambled as in
// the settings file, never in clear.
class TWorkListStore
{
public:
    explicit TWorkListStore(const QString& dataFolder);

    // Entries that are done, or whose downloads or operations the restart ends, are left out.
    bool Save(const std::vector<TWorkList>& entries) const;
    // The entries kept, oldest first; the file is gone afterwards. None when there is no file.
    std::vector<TWorkList> Take() const;

    static inline const QString kFileName = QStringLiteral("WorkListAfterRestart.json");

private:
    QString fPath;
};
