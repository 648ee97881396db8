#include "orchestration/InstanceGuard.h"

#include <QDir>

TInstanceGuard::TInstanceGuard(const QString& lockFile) : fLock(std::make_unique<QLockFile>(lockFile))
{
    // Only a dead owner makes the mark stale, never its age: Pendrel runs for weeks.
    fLock->setStaleLockTime(0);
}

bool TInstanceGuard::Acquire()
{
    fOwned = fOwned || fLock->tryLock(0);
    return fOwned;
}

qint64 TInstanceGuard::OtherProcessId() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    fLock->getLockInfo(&pid, &host, &application);
    return pid;
}

QString TInstanceGuard::DefaultLockFile()
{
    return QDir::temp().filePath(QStringLiteral("Pendrel-instance.lock"));
}
