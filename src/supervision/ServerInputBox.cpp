#include "supervision/ServerInputBox.h"

#include "platform/WindowSystem.h"
#include "serverwindow/CondorWindow.h"

TServerInputBox::TServerInputBox(platform::WindowSystem& windows, const platform::Clock& clock,
                                 const TCondorWindow& window)
    : fWindows(windows), fWindow(window), tmrNextLine(clock, kLineSpacingMs, [this] { tmrNextLineTimer(); })
{
}

bool TServerInputBox::Known() const
{
    return fWindow.UserInput() != 0;
}

QString TServerInputBox::SafeChatLine(const QString& line)
{
    QString safe = line;
    for (QChar& c : safe) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    safe = safe.trimmed();
    if (safe.startsWith(kCommandMark)) {
        safe.prepend(kNeutralMark);
    }
    return safe;
}

void TServerInputBox::SendCommand(const QString& command)
{
    Send({command});
}

void TServerInputBox::SendChatLines(const QStringList& lines)
{
    QStringList safe;
    for (const QString& line : lines) {
        QString chat = SafeChatLine(line);
        if (!chat.isEmpty()) {
            safe << chat;
        }
    }
    Send(safe);
}

void TServerInputBox::Send(const QStringList& lines)
{
    fWaiting.insert(fWaiting.end(), lines.begin(), lines.end());
    if (!tmrNextLine.Enabled()) {
        tmrNextLineTimer();
    }
}

void TServerInputBox::tmrNextLineTimer()
{
    if (fWaiting.empty()) {
        tmrNextLine.Stop();
        return;
    }
    if (Known()) {
        WriteToUserInput(fWaiting.front());
        fWaiting.pop_front();
    }
    // Every line is followed by the spacing, also the last one of a text: the box's new text must not
    // replace the old one before the server has taken it with its Enter. A box that vanished meanwhile
    // keeps the rest waiting for the next server window.
    if (!tmrNextLine.Enabled()) {
        tmrNextLine.Start();
    }
}

void TServerInputBox::WriteToUserInput(const QString& text)
{
    const platform::WindowHandle box = fWindow.UserInput();
    if (box == 0) {
        return;
    }
    fWindows.setWindowText(box, text.toStdU16String());
    fWindows.postKeyDownEnter(box);
}
