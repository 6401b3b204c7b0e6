#pragma once

// The check before a request that needs one selected row of a table: nothing selected, or
// more than one row, is turned away, with a box where the page shows one.

#include <QMessageBox>

class QTableView;
class QWidget;

struct SelectionCheck {
    // A selected row counts one index per column: more indexes than this are more than one row.
    int limit;
    // The box: its icon, title and texts are source texts of the display's translation
    // context. Without a text for nothing selected no box is shown at all.
    QMessageBox::Icon icon;
    const char* title;  // nullptr: no title
    const char* nothingText;
    const char* manyText;
    // The button made default; NoButton leaves the choice to Qt.
    QMessageBox::StandardButton defaultButton;
};

enum class SelectionFault { None, Nothing, Many };

// What a count of selected indexes is, against the check's limit.
SelectionFault SelectionFaultOf(int selectedIndexes, int limit);

// The row of the first selected index, or -1 once the fault's box (if any) is answered.
int SelectedRow(QWidget* parent, const QTableView& view, const SelectionCheck& check);

// The one selected row that shows, or -1: none, more than one, or a hidden row. No box.
int PickedRow(const QTableView& view);

// Clears the selection of a view that has a selection model, and its current index with
// it: no row looks picked, and nothing that reads the current index finds a row picked
// before.
void ClearSelection(QTableView* view);
