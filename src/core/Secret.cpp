/*
 * Keeps one process-wide list of secret values, filled by the TSecret constructor and guarded by a
 * mutex.
 */
#include "Secret.h"

#include "TraceLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gKnownLock;

QStringList& known()
{
    // Built on first use, so secrets made during static initialisation find it ready.
    static QStringList values;
    return values;
}

void remember(const QString& value)
{
    if (value.size() < TTraceLog::kMinimumSecretLength) {
        return;
    }
    const QMutexLocker lock(&gKnownLock);
    if (!known().contains(value)) {
        known().append(value);
    }
}

} // namespace

TSecret::TSecret(QString value) : fValue(std::move(value)) { remember(fValue); }

QString MaskSecret(const TSecret& secret) { return MaskSecret(secret.Reveal()); }

QStringList TSecret::Known()
{
    const QMutexLocker lock(&gKnownLock);
    // The copy is made while the lock is still held.
    return known();
}
