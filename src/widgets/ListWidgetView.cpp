/*
 * Carries out the list box calls on a QListWidget, addressing lines by row number and keeping no
 * copy of them.
 */
#include "widgets/ListWidgetView.h"

#include "widgets/WidgetFunctions.h"

#include <QListWidget>

int TListWidgetView::count() const
{
    return fList->count();
}

QString TListWidgetView::itemText(int index) const
{
    const QListWidgetItem* item = fList->item(index);
    return item != nullptr ? item->text() : QString();
}

void TListWidgetView::insertItem(int index, const QString& text)
{
    // An index outside the list appends: with 3 lines, -1 and 7 both insert at 3.
    fList->insertItem(index < 0 || index > count() ? count() : index, text);
}

void TListWidgetView::deleteItem(int index)
{
    // takeItem gives up ownership, so the item is deleted here; without such a row it returns null
    // and nothing happens.
    delete fList->takeItem(index);
}

void TListWidgetView::setItemText(int index, const QString& text)
{
    if (QListWidgetItem* item = fList->item(index)) {
        item->setText(text);
    }
}

int TListWidgetView::firstSelected() const
{
    return FirstSelected(fList);
}

void TListWidgetView::select(int index)
{
    fList->clearSelection();
    QListWidgetItem* item = fList->item(index);
    // The keyboard goes on from the selected line, not from where the user last was.
    fList->setCurrentItem(item);
    if (item) {
        item->setSelected(true);
    }
}

void TListWidgetView::repaint()
{
    fList->viewport()->update();
}
