#pragma once

#include <QDialog>

class QLineEdit;

// Asks for one free network port for the port pool. OK accepts only an integer of at least 1 (no upper
// bound is checked); Cancel yields -1.
class TfrmEnterPort final : public QDialog
{
public:
    explicit TfrmEnterPort(int initialPort, QWidget* parent = nullptr);

    // The accepted port; -1 after Cancel.
    int Port() const { return fPort; }
    QLineEdit* PortEdit() const { return edtPort; }

    static inline const QString kNoNumberMessage = QStringLiteral("You have to enter a valid number!");
    static inline const QString kBelowOneMessage = QStringLiteral("The number must be bigger than null!");

protected:
    // Every way out but OK leaves -1.
    void done(int result) override;

private:
    void AcceptPort();
    void RefuseEntry(const QString& message);

    QLineEdit* edtPort;
    int fPort;
};
