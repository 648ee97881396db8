#pragma once

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class TChatAutomation;

// The operator's line to one server on the unit's panel: Enter or "Send" sends the text (kept in the
// history, which Up and Down browse), and while a command is being typed the matching server commands
// are offered beside the caret (Up and Down choose, Enter takes, Escape closes).
class TServerSendLine : public QWidget
{
public:
    TServerSendLine(TChatAutomation& chat, QWidget* parent = nullptr);
    ~TServerSendLine() override;

    QLineEdit* edText() const { return fText; }
    QPushButton* btnSendText() const { return fSend; }
    QListWidget* lstHelp() const { return fHelp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnSendTextClick();
    void edTextChange();
    // True when the key was used.
    bool edTextKeyDown(int key);
    void ShowHistoryText(const std::optional<QString>& text);
    bool HelpShown() const;
    void ShowHelp(int line);
    void MoveHelpSelection(int step);
    void TakeHelpCommand();

    TChatAutomation& fChat;
    QLineEdit* fText;
    QPushButton* fSend;
    QPointer<QListWidget> fHelp;
};
