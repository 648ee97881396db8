#pragma once

#include <QString>
#include <QStringList>

// What the logic needs of a list box on the screen: its lines and the selected one. The panels
// adapt their widgets to it; without a display the lines live in memory.
class TListBoxView
{
public:
    virtual ~TListBoxView() = default;

    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    // An index at or beyond the end appends.
    virtual void insertItem(int index, const QString& text) = 0;
    virtual void deleteItem(int index) = 0;
    virtual void setItemText(int index, const QString& text) = 0;
    // The first selected line, -1 when none.
    virtual int firstSelected() const = 0;
    // Makes the line the (only) selected one; -1 selects none.
    virtual void select(int index) = 0;
    // The lines' looks depend on state the list box does not see: draw them anew.
    virtual void repaint() {}
};

// A list box without a display.
class TMemoryListBox final : public TListBoxView
{
public:
    int count() const override { return static_cast<int>(fItems.size()); }
    QString itemText(int index) const override { return fItems.value(index); }
    void insertItem(int index, const QString& text) override
    {
        const int at = index < 0 || index > count() ? count() : index;
        fItems.insert(at, text);
        if (fSelected >= at) {
            ++fSelected;
        }
    }
    void deleteItem(int index) override
    {
        if (index < 0 || index >= count()) {
            return;
        }
        fItems.removeAt(index);
        fSelected = fSelected == index ? -1 : fSelected > index ? fSelected - 1 : fSelected;
    }
    void setItemText(int index, const QString& text) override
    {
        if (index >= 0 && index < count()) {
            fItems[index] = text;
        }
    }
    int firstSelected() const override { return fSelected; }
    void select(int index) override { fSelected = index >= 0 && index < count() ? index : -1; }
    void repaint() override { ++fRepaints; }

    const QStringList& items() const { return fItems; }
    int repaints() const { return fRepaints; }

private:
    QStringList fItems;
    int fSelected = -1;
    int fRepaints = 0;
};
