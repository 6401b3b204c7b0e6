#include "RowSelection.h"

#include <QItemSelectionModel>
#include <QTableView>

#include "TableColumns.h"

SelectionFault SelectionFaultOf(int selectedIndexes, int limit)
{
    if (selectedIndexes <= 0)
        return SelectionFault::Nothing;
    return selectedIndexes > limit ? SelectionFault::Many : SelectionFault::None;
}

int SelectedRow(QWidget* parent, const QTableView& view, const SelectionCheck& check)
{
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    const SelectionFault fault = SelectionFaultOf(selected.size(), check.limit);
    if (fault == SelectionFault::None)
        return selected.first().row();
    if (check.nothingText != nullptr) {
        const char* text = fault == SelectionFault::Nothing ? check.nothingText : check.manyText;
        const QString title = check.title != nullptr ? DisplayText(check.title) : QString();
        QMessageBox box(check.icon, title, DisplayText(text), QMessageBox::Ok, parent);
        if (check.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(check.defaultButton);
        box.exec();
    }
    return -1;
}

int PickedRow(const QTableView& view)
{
    if (view.selectionModel() == nullptr || view.model() == nullptr)
        return -1;
    // A selected row counts one index per column.
    const SelectionCheck quiet = {view.model()->columnCount(), QMessageBox::NoIcon, nullptr, nullptr, nullptr,
                                  QMessageBox::NoButton};
    const int row = SelectedRow(nullptr, view, quiet);
    return row >= 0 && !view.isRowHidden(row) ? row : -1;
}

void ClearSelection(QTableView* view)
{
    if (QItemSelectionModel* selection = view->selectionModel())
        selection->clear();
}
