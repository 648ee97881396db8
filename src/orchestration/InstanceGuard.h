#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Tells a starting Pendrel whether another one already runs on this computer. The mark is a lock file
// holding its owner's process id, so an instance that crashed leaves nothing that blocks the next one:
// a lock whose owner is gone is taken over.
class TInstanceGuard
{
public:
    explicit TInstanceGuard(const QString& lockFile);
    TInstanceGuard(const TInstanceGuard&) = delete;
    TInstanceGuard& operator=(const TInstanceGuard&) = delete;

    // True when no other live instance holds the mark; it is then ours until this object goes.
    bool Acquire();
    bool Owned() const { return fOwned; }
    // The process id of the instance that holds the mark, after Acquire failed.
    qint64 OtherProcessId() const;

    // The mark shared by every instance of the computer's users.
    static QString DefaultLockFile();

private:
    std::unique_ptr<QLockFile> fLock;
    bool fOwned = false;
};
