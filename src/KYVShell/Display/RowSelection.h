#pragma once

// The check before a request that needs one selected row of a table: nothing selected, or
// more than one row, is turned away, with a box where the page shows one. And the one pick
// of a station table, which its highlight, its detail panel, its fills and its actions share.

#include <functional>
#include <optional>

#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QVector>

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
// The check's box for a fault (none for SelectionFault::None or a check without texts).
void ShowSelectionFault(QWidget* parent, const SelectionCheck& check, SelectionFault fault);

// The one selected row that shows, or -1: none, more than one, or a hidden row. No box.
int PickedRow(const QTableView& view);

// Clears the selection of a view that has a selection model, and its current index with
// it: no row looks picked, and nothing that reads the current index finds a row picked
// before.
void ClearSelection(QTableView* view);

// The station picked in a station table. The station is named by the cells a request for it
// is built from (its key columns), so two stations that share an id are two picks. The pick
// follows the table's selection however the operator moved it (click, arrow keys, typing a
// name, drag, right press); the fills keep it on its station as rows are rewritten; and the
// actions read it. The panel beside the table is told which row to show (-1: none) whenever
// the pick is made, moves, is rewritten or goes.
//
// A page may come in parts under one session id, each written below the rows before it; a
// part hides the rows below it. A part judges the pick only if it writes the pick's row or
// the pick's station: there the pick stays, moves to the station's row, or goes when its row
// now holds another station. A pick whose row a part left hidden waits, shown nowhere and
// acted on by nothing, for a later part of the page; when the next page begins it goes.
class StationPick
{
public:
    using ShowRow = std::function<void(int row)>;

    // The view keeps its selection model for as long as this pick lives.
    StationPick(QTableView* view, const QVector<int>& keyColumns, ShowRow showRow);
    ~StationPick();
    StationPick(const StationPick&) = delete;
    StationPick& operator=(const StationPick&) = delete;

    // Before a part of a page is written; newPage: it begins a page of another session id.
    void BeforePart(bool newPage);
    // After a part wrote the rows [first, end).
    void AfterPart(int first, int end);
    // Makes a shown row the pick, as a click on it would.
    void PickRow(int row);
    // No station is picked: the highlight and the current index go, the panel empties.
    void Drop();

    // The row an action acts on: the picked station's row while it shows it, highlighted, on
    // the page shown; -1 otherwise.
    int ActionRow() const;

private:
    void FollowSelection();
    QStringList KeyOf(int row) const;
    void MoveTo(int row);

    QTableView* m_View;
    QVector<int> m_KeyColumns;
    ShowRow m_ShowRow;
    std::optional<QStringList> m_Key;  // none: nothing picked
    int m_Row = -1;
    bool m_Waiting = false;  // its row hidden until a later part of the page writes it
    bool m_Moving = false;   // its own changes of the selection
    QMetaObject::Connection m_Connection;
};
