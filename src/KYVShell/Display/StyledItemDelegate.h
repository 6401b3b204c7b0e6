#pragma once

#include <QStyledItemDelegate>

// Paints cells as the styled delegate does, but never with a focus frame.
class StyledItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~StyledItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
