#include "StyledItemDelegate.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

StyledItemDelegate::~StyledItemDelegate() = default;

void StyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.state &= ~QStyle::State_HasFocus;
    // Where the text's place does not hang on its size, the style need not measure it.
    if (cell.showDecorationSelected && cell.decorationPosition != QStyleOptionViewItem::Bottom)
        cell.features &= ~QStyleOptionViewItem::HasDisplay;
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}
