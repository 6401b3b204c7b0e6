#pragma once

#include <QModelIndex>
#include <QTableView>

// The table view of every paged table: reports for each mouse press whether it hit
// a cell of a shown row, before the press changes the selection or opens a menu.
class KYVQTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    ~KYVQTableView() override;

signals:
    void IsPressValidArea(bool valid, QModelIndex index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
