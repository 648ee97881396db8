#pragma once

#include "supervision/MemoView.h"

class QPlainTextEdit;

// A panel's read-only text box, which it does not own, as a memo of the logic.
class TPlainTextMemoView final : public TMemoView
{
public:
    explicit TPlainTextMemoView(QPlainTextEdit* memo) : fMemo(memo) {}

    void appendLine(const QString& line) override;
    void removeFirstLines(int count) override;
    void clear() override;

private:
    QPlainTextEdit* fMemo;
};
