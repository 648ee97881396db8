#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The texts the operator sent to a server, oldest first, and the place the send line browses them at.
class TSendHistory
{
public:
    void Append(const QString& text);
    // The send line got the focus: browsing starts after the newest text.
    void Enter() { fPos = Length(); }
    // One text back, not beyond the oldest; nothing when there is no history.
    std::optional<QString> Up();
    // One text forward; past the newest the line is emptied (an empty text) and the place stays at
    // the newest.
    std::optional<QString> Down();

    const QStringList& Texts() const { return fHistory; }
    int Pos() const { return fPos; }

private:
    int Length() const { return static_cast<int>(fHistory.size()); }

    QStringList fHistory;
    int fPos = 0;
};
