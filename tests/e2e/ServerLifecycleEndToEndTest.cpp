// A server's whole life driven by the lifecycle through the desktop backend, against a real simulator
// process on the system clock: started on a flight plan, flown, stopped and closed.

#include "LifecycleFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

class ServerLifecycleEndToEndTest : public LifecycleFixture
{
protected:
    ServerLifecycleEndToEndTest() : LifecycleFixture(Backend::Desktop) {}
};

// host.ini as key and value per line, without the keys the server program writes itself.
QStringList HostIniLinesWithout(const QByteArray& bytes, const QStringList& serverKeys)
{
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromLatin1(line);
        const bool serverKey = std::any_of(serverKeys.begin(), serverKeys.end(), [&text](const QString& key) {
            return text.startsWith(key + u'=');
        });
        if (!serverKey) {
            lines << text;
        }
    }
    return lines;
}

TEST_F(ServerLifecycleEndToEndTest, AFlightPlanIsStartedFlownStoppedAndClosedAndHostIniIsPutBack)
{
    InstallServer(0);
    CreateUnit();
    const QByteArray original = HostIniBytes();
    constexpr std::uint32_t kRealMs = 30000;

    EXPECT_EQ(Run(fLifecycle->StartDedicatedServer({}, -1, SamplePlan(2), false, false), kRealMs), true)
        << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(MemoHas(u"Started task on CDS."_s));
    EXPECT_EQ(QDir::cleanPath(HostIniValue(u"LastSFL"_s)),
              QDir::cleanPath(QDir(ServerDirectory(0)).filePath(u"Pendrel.sfl"_s)));

    EXPECT_EQ(Run(fLifecycle->StartFlight(), kRealMs), true);
    EXPECT_EQ(Status(), 3);
    // The server answers ".start" with the race-start countdown in its status box.
    QStringList status;
    QDeadlineTimer countdown(kRealMs);
    while (!countdown.hasExpired() &&
           !status.join(u'\n').contains(fTranslation.ServerRaceStart(), Qt::CaseInsensitive)) {
        fInterpreter->ReadListBox(fWindow->ServerBox(), status);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(status.join(u'\n').contains(fTranslation.ServerRaceStart(), Qt::CaseInsensitive))
        << status.join(u'\n').toStdString();

    EXPECT_EQ(Run(fLifecycle->StopFlightDedicatedServer(), kRealMs), true) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Run(fLifecycle->CloseDedicatedServer(true), kRealMs), true) << fMemo.join(u'\n').toStdString();
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(MemoHas(u"CDS is closed."_s));

    // The server program itself keeps the last flight-plan list it loaded.
    EXPECT_EQ(HostIniLinesWithout(HostIniBytes(), {u"LastSFL"_s}),
              HostIniLinesWithout(original, {u"LastSFL"_s}));
}

} // namespace
