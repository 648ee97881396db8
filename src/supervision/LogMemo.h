#pragma once

#include <QStringList>

class TMemoView;

// The lines of one of the unit's memos, shown through its view. With a limit, the oldest lines make
// room before a line is added so that at most that many are kept.
class TLogMemo
{
public:
    static constexpr int kNoLimit = 0;

    explicit TLogMemo(int maxLines = kNoLimit) : fMaxLines(maxLines) {}

    // The view starts empty and is shown the lines there are.
    void SetView(TMemoView* view);

    void Add(const QString& line);
    void Clear();
    // The lines, leaving the memo empty.
    QStringList TakeLines();
    // Puts lines taken earlier back in front of those added since.
    void PutBack(const QStringList& lines);

    const QStringList& Lines() const { return fLines; }
    int Count() const { return static_cast<int>(fLines.size()); }
    bool IsEmpty() const { return fLines.isEmpty(); }

private:
    int fMaxLines;
    QStringList fLines;
    TMemoView* fView = nullptr;
};
