/*
 * Emits, for each mouse press, whether it hit a cell, before the base view handles it.
 */
#include "KYVQTableView.h"

#include <QMouseEvent>

KYVQTableView::~KYVQTableView() = default;

void KYVQTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    emit IsPressValidArea(index.isValid(), index);
    QTableView::mousePressEvent(event);
}
