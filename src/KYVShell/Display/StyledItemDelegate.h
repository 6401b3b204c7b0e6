#pragma once

#include <QStyledItemDelegate>

// Paints cells as the styled delegate does, but never with a focus frame.
//
// A cell is painted with its text but without the "has display" feature: in a table
// view (decoration shown as selected, not below the text) the style places the text
// in the whole cell whatever its size, and the feature only makes the style lay the
// text out once more to measure it. The pixels are the same; a changed cell costs
// one text layout less.
class StyledItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~StyledItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
