#pragma once
// The styled item delegate as the tables had it before their own: the focus frame
// left out, everything else as the style paints it. The reference their delegate's
// pixels are compared and timed against.

#include <QStyle>
#include <QStyledItemDelegate>

class PlainItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};
