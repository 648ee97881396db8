#pragma once

#include "supervision/ListBoxView.h"

class QListWidget;

// The pilot list's view on the panel's list widget, which it does not own.
class TListWidgetView final : public TListBoxView
{
public:
    explicit TListWidgetView(QListWidget* list) : fList(list) {}

    int Count() const override;
    QString Item(int index) const override;
    void InsertAt(int index, const QString& text) override;
    void DeleteAt(int index) override;
    int FirstSelected() const override;

private:
    QListWidget* fList;
};
