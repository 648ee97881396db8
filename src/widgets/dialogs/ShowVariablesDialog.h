#pragma once

#include <QDialog>

// The placeholders that log and race-result file names may hold, each with its meaning. It frees itself
// when closed.
class TfrmShowVariables final : public QDialog
{
public:
    explicit TfrmShowVariables(QWidget* parent = nullptr);

    static const QStringList& Lines();
};
