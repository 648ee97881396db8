/*
 * Starts a Python test server as a child process and exchanges data with it through files in a
 * temporary folder. The constructor returns only after the server has announced its port, so a
 * test can connect at once. What the server received is read anew from its files at each call. The
 * two ProcessEventsUntil() functions keep the event loop running while a test waits.
 */
#include "LocalServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <stdexcept>

namespace {
constexpr int kStartLimitMs = 30000;
constexpr int kEventLimitMs = 60000;
} // namespace

TLocalServer::TLocalServer(const QString& script, const QStringList& options)
{
    // The server's error output goes straight to that of the test, so it cannot mix with the READY
    // line read below.
    fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fProcess.start(QStringLiteral(PENDREL_TEST_PYTHON),
                   QStringList{QStringLiteral(PENDREL_TEST_SERVERS_DIR) + u'/' + script, QStringLiteral("--folder"),
                               fFolder.path(), QStringLiteral("--certificates"), fCertificates.path()}
                       << options);
    QDeadlineTimer limit(kStartLimitMs);
    QByteArray output;
    // The line may arrive in pieces, so they are collected up to the line break. The loop also
    // ends at the limit or when the process exits.
    while (!output.contains('\n') && !limit.hasExpired() && fProcess.waitForReadyRead(limit.remainingTime())) {
        output += fProcess.readAll();
    }
    if (!output.startsWith("READY ")) {
        throw std::runtime_error("test server did not start: " + output.toStdString());
    }
    // "READY " has six characters, so "READY 2121" gives 2121.
    fPort = output.mid(6).trimmed().toInt();
}

// Waits for the process to end before the members go, because the temporary folders it uses are
// deleted with them.
TLocalServer::~TLocalServer()
{
    fProcess.terminate();
    if (!fProcess.waitForFinished(kStartLimitMs)) {
        fProcess.kill();
        fProcess.waitForFinished();
    }
}

QList<QJsonObject> TLocalServer::Messages() const
{
    QList<QJsonObject> messages;
    // Counts up from message1.json; the first number without a readable file ends the list.
    for (int number = 1;; ++number) {
        QFile file(fFolder.filePath(QStringLiteral("message%1.json").arg(number)));
        if (!file.open(QIODevice::ReadOnly)) {
            return messages;
        }
        messages.append(QJsonDocument::fromJson(file.readAll()).object());
    }
}

QList<QJsonObject> TLocalServer::Requests() const
{
    return JsonLines(fFolder.filePath(QStringLiteral("requests.jsonl")));
}

QList<QJsonObject> TLocalServer::GetRequests() const
{
    return JsonLines(fFolder.filePath(QStringLiteral("get_requests.jsonl")));
}

QList<QJsonObject> TLocalServer::JsonLines(const QString& fileName)
{
    QList<QJsonObject> requests;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return requests;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            requests.append(QJsonDocument::fromJson(line).object());
        }
    }
    return requests;
}

void TLocalServer::SetReplies(const QJsonArray& replies) const
{
    // Swapped in whole: the server may read the file at any moment.
    const QString path = fFolder.filePath(QStringLiteral("replies.json"));
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(replies).toJson()) < 0) {
        throw std::runtime_error("cannot write the replies of the test server");
    }
    file.close();
    // QFile::rename() does not overwrite an existing file, so the old replies must go first.
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
}

bool ProcessEventsUntil(const bool& done)
{
    QDeadlineTimer limit(kEventLimitMs);
    while (!done && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return done;
}

// The condition is called in every pass and once more at the end, so it should be cheap and free
// of side effects.
bool ProcessEventsUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer limit(kEventLimitMs);
    while (!condition() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return condition();
}
