#pragma once

#include "flightplans/TaskList.h"

#include <QStyledItemDelegate>

#include <functional>

// Draws each line of a list as the logic says it looks (bold, its own text colour), on the list's
// own background and selection colour.
class TLineLookDelegate final : public QStyledItemDelegate
{
public:
    using LineLook = std::function<TTaskLineLook(int row, bool selected)>;

    TLineLookDelegate(LineLook look, QObject* parent) : QStyledItemDelegate(parent), fLook(std::move(look)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    LineLook fLook;
};
