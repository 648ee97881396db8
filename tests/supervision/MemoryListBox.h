#pragma once

#include "supervision/ListBoxView.h"

#include <QStringList>

// The pilot names as a plain list, with a selection tests set by hand.
class TMemoryListBox final : public TListBoxView
{
public:
    QStringList Items;
    int Selected = -1;

    int Count() const override { return static_cast<int>(Items.size()); }
    QString Item(int index) const override { return Items.at(index); }
    void InsertAt(int index, const QString& text) override { Items.insert(index, text); }
    void DeleteAt(int index) override { Items.removeAt(index); }
    int FirstSelected() const override { return Selected; }
};
