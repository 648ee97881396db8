// A program around one task database client, for the tests that end it the hard way: it has a task
// checked and its results uploaded, or it only sends what the queue file holds; it ends when nothing
// is left to send. Usage: ctdb_queue_runner <settings folder> <service URL> (upload <flight plan>
// <result file> | resume)
#include "platform/Clock.h"
#include "web/CTDB.h"
#include "web/CTDBQueueFile.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        return 2;
    }
    platform::SystemClock clock;
    TCTDBQueueFile queueFile(arguments[1]);
    TCTDB client(clock, queueFile, arguments[2]);
    client.OnText = [](const QString& text) {
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    };
    bool uploadAsked = false;
    if (arguments[3] == QStringLiteral("upload") && arguments.size() >= 6) {
        client.StartCTDB(arguments[4], QStringLiteral("Runner"), {}, {}, {});
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (arguments[3] == QStringLiteral("upload") && !uploadAsked) {
            if (client.CTDB() && client.PendingRequests() == 0) {
                uploadAsked = true;
                client.SendCTDB(arguments[5], QStringLiteral("7"));
            }
            return;
        }
        if (client.PendingRequests() == 0) {
            QCoreApplication::quit();
        }
    });
    watch.start(50);
    return QCoreApplication::exec();
}
