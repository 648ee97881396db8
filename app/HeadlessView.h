#pragma once

#include "orchestration/MainView.h"

// A run without a window: the program log goes to standard output, line by line as it is written, and
// there are no tabs.
class THeadlessView final : public TMainView
{
public:
    void AppendLogLine(const QString& line) override;
    TServerUnitView* AddServerTab(int, const QString&) override { return nullptr; }
    void ServerTabReady(int, TframeServer&) override {}
    void RemoveServerTab(int) override {}
    void SetServerTabCaption(int, const QString&) override {}
    void ServerStatusChanged(int, int) override {}
    void BringToFront() override {}
};
