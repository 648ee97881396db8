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

namespace {

// Characters that show nothing before the text: control and format characters (byte order mark, zero
// width space, direction marks, tags) and every kind of space. A server or a font that drops them would
// leave a "." behind them at the start of the line.
bool IsBlankAtTheStart(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return QChar::isSpace(c);
    }
}

// The command mark and the full stops that read as it.
bool IsCommandMark(QChar c)
{
    return c == TServerInputBox::kCommandMark || c == u'\uFF0E' || c == u'\uFE52' || c == u'\u2024';
}

} // namespace

QString TServerInputBox::SafeChatLine(const QString& line)
{
    QString safe = line;
    for (QChar& c : safe) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    qsizetype start = 0;
    while (start < safe.size()) {
        const bool pair = safe[start].isHighSurrogate() && start + 1 < safe.size() &&
                          safe[start + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(safe[start], safe[start + 1]) : safe[start].unicode();
        if (!IsBlankAtTheStart(c)) {
            break;
        }
        start += pair ? 2 : 1;
    }
    safe = safe.mid(start).trimmed();
    if (!safe.isEmpty() && IsCommandMark(safe[0])) {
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
