/*
 * Asks the look callback about each row while Qt prepares its style option, then writes the
 * returned weight and colour over the defaults.
 */
#include "widgets/LineLookDelegate.h"

void TLineLookDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool selected = option->state.testFlag(QStyle::State_Selected);
    const TTaskLineLook look = fLook(index.row(), selected);
    option->font.setBold(look.Bold);
    if (look.TextColor) {
        const QColor colour(look.TextColor->Red, look.TextColor->Green, look.TextColor->Blue);
        option->palette.setColor(QPalette::Text, colour);
        // Both roles are set so that a selected line keeps its own colour too.
        option->palette.setColor(QPalette::HighlightedText, colour);
    }
}
