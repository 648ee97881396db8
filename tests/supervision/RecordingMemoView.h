#pragma once

#include "supervision/MemoView.h"

#include <QStringList>

// A memo view that shows its lines in memory, as the panel's widget would, and counts what it was told.
class TRecordingMemoView final : public TMemoView
{
public:
    void appendLine(const QString& line) override { Lines.append(line); }
    void removeFirstLines(int count) override
    {
        Lines.remove(0, count);
        ++Removals;
    }
    void clear() override { Lines.clear(); }

    QStringList Lines;
    int Removals = 0;
};
