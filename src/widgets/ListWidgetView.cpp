#include "widgets/ListWidgetView.h"

#include "widgets/WidgetFunctions.h"

#include <QListWidget>

int TListWidgetView::Count() const { return fList->count(); }

QString TListWidgetView::Item(int index) const { return fList->item(index)->text(); }

void TListWidgetView::InsertAt(int index, const QString& text) { fList->insertItem(index, text); }

void TListWidgetView::DeleteAt(int index) { delete fList->takeItem(index); }

int TListWidgetView::FirstSelected() const { return ::FirstSelected(fList); }
