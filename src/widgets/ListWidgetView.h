#pragma once

#include "core/ListBoxView.h"

class QListWidget;

// A panel's list widget, which it does not own, as the logic's list box: the pilot list keeps the
// connected pilots' names in it.
class TListWidgetView final : public TListBoxView
{
public:
    explicit TListWidgetView(QListWidget* list) : fList(list) {}

    int count() const override;
    QString itemText(int index) const override;
    void insertItem(int index, const QString& text) override;
    void deleteItem(int index) override;
    void setItemText(int index, const QString& text) override;
    int firstSelected() const override;
    void select(int index) override;
    void repaint() override;

private:
    QListWidget* fList;
};
