/*
 * Puts the chat automation on top of a simulated server that runs a task. StartTask prepares the
 * server's files, creates the unit and the chat and waits for the flight plan to start; CreateChat
 * joins the chat to the pilot list and the virtual clock. The readers split the server's output
 * window into lines and share the position fOutputSeen, so a line fetched by NewOutput or NewChat
 * is not returned by either again.
 */
#include "ChatFixture.h"

#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

void ChatFixture::StartTask(const QString& scenario, const QString& flightPlan, QStringList simulatorOptions)
{
    if (!scenario.isEmpty()) {
        // The name has to match the file written below.
        simulatorOptions << u"Scenario=scenario.txt"_s;
    }
    InstallServer(0, simulatorOptions);
    if (!scenario.isEmpty()) {
        QFile file(QDir(ServerDirectory(0)).filePath(u"scenario.txt"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(scenario.toUtf8());
    }
    fFlightPlan = SamplePlan(1);
    if (!flightPlan.isEmpty()) {
        const QString copy = QFileInfo(fFlightPlan).dir().filePath(flightPlan);
        // QFile::copy does not overwrite, so the name must not be taken in that folder yet.
        ASSERT_TRUE(QFile::copy(fFlightPlan, copy));
        fFlightPlan = copy;
    }
    CreateUnit();
    CreateChat();
    ASSERT_EQ(Run(fLifecycle->StartDedicatedServer({}, -1, fFlightPlan, false, false)), true)
        << fMemo.join(u'\n').toStdString();
    ASSERT_EQ(Status(), 2);
    // Marks the start-up lines as seen, so a test begins with what follows the start.
    NewOutput();
}

void ChatFixture::CreateChat()
{
    // A Status hook that a test set beforehand stays in force.
    if (!fHooks.Status) {
        fHooks.Status = [this] { return Status(); };
    }
    fHooks.WriteText = [this](const QString& line) { fMemo << line; };
    fChat = std::make_unique<TChatAutomation>(
        TChatAutomation::Parts{Windows(), Clock(), *fWindow, fUsers, *fTasks, fConfig.Configuration}, fHooks,
        0);
    fUsers.SetOnSendTextToServer([this](const QString& text) { fChat->SendUserListText(text); });
    fUsers.SetOnSendStatusTextToServer([this](const QString& text) { fMemo << text; });
    fUsers.SetOnFirstUserConnected([this] { fChat->UserListOnFirstUserConnected(); });
    fTime.AlsoPoll([this] { fChat->Poll(); });
}

void ChatFixture::Connect(const QString& name, const QString& id)
{
    fUsers.Connected(name, id);
}

QStringList ChatFixture::Output()
{
    const platform::WindowHandle output = fWindow->ServerOutput();
    const std::u16string text = Windows().windowText(output, Windows().windowTextLength(output) + 1);
    return QString::fromStdU16String(text).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

QStringList ChatFixture::NewOutput()
{
    const QStringList all = Output();
    // With five lines seen and eight present, mid(5) returns the last three.
    const QStringList fresh = all.mid(fOutputSeen);
    fOutputSeen = static_cast<int>(all.size());
    return fresh;
}

QStringList ChatFixture::NewChat()
{
    QStringList said;
    for (const QString& line : NewOutput()) {
        if (line.startsWith(u"Server: "_s)) {
            // "Server: " is eight characters long; lines without it are consumed here too.
            said << line.mid(8);
        }
    }
    return said;
}

void ChatFixture::AutomaticText(int event, const QString& text)
{
    auto& texts = fConfig.Configuration.AutomaticText;
    // Event 3 on an empty list grows it to four entries, the first three empty.
    while (texts.size() <= event) {
        texts << QString();
    }
    texts[event] = text;
}
