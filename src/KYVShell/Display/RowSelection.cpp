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
    ShowSelectionFault(parent, check, fault);
    return -1;
}

void ShowSelectionFault(QWidget* parent, const SelectionCheck& check, SelectionFault fault)
{
    if (fault == SelectionFault::None || check.nothingText == nullptr)
        return;
    const char* text = fault == SelectionFault::Nothing ? check.nothingText : check.manyText;
    const QString title = check.title != nullptr ? DisplayText(check.title) : QString();
    QMessageBox box(check.icon, title, DisplayText(text), QMessageBox::Ok, parent);
    if (check.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(check.defaultButton);
    box.exec();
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

StationPick::StationPick(QTableView* view, const QVector<int>& keyColumns, ShowRow showRow)
    : m_View(view), m_KeyColumns(keyColumns), m_ShowRow(std::move(showRow))
{
    m_Connection = QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                                    [this] { FollowSelection(); });
}

StationPick::~StationPick()
{
    // The view may outlive the pick and still change its selection while it goes.
    QObject::disconnect(m_Connection);
}

void StationPick::FollowSelection()
{
    if (m_Moving)
        return;
    const int row = PickedRow(*m_View);
    if (row < 0) {
        m_Key.reset();
        m_Row = -1;
    } else {
        m_Key = KeyOf(row);
        m_Row = row;
    }
    m_Waiting = false;
    m_ShowRow(m_Row);
}

QStringList StationPick::KeyOf(int row) const
{
    QStringList key;
    const QAbstractItemModel* model = m_View->model();
    for (int column : m_KeyColumns)
        key.append(model->index(row, column).data().toString());
    return key;
}

void StationPick::BeforePart(bool newPage)
{
    // Nothing marks a page's last part: a row the page left unwritten is known only now.
    if (newPage && m_Waiting)
        Drop();
}

void StationPick::AfterPart(int first, int end)
{
    if (!m_Key)
        return;
    if (!m_Waiting && m_Row < first)
        return;  // written by an earlier part of this page, which judged it
    const bool rowWritten = m_Row >= first && m_Row < end;
    if (rowWritten && KeyOf(m_Row) == *m_Key) {
        MoveTo(m_Row);
        return;
    }
    for (int row = first; row < end; ++row) {
        if (KeyOf(row) == *m_Key) {
            MoveTo(row);
            return;
        }
    }
    if (rowWritten) {
        // Another station, or none, in the picked row: a request built from it now would
        // name a station the operator did not pick.
        Drop();
        return;
    }
    // The part hid the row below it; a later part of this page may write it.
    m_Waiting = true;
}

void StationPick::MoveTo(int row)
{
    m_Row = row;
    m_Waiting = false;
    if (PickedRow(*m_View) != row) {
        m_Moving = true;
        m_View->selectionModel()->setCurrentIndex(m_View->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_Moving = false;
    }
    m_ShowRow(row);
}

void StationPick::PickRow(int row)
{
    if (row < 0 || row >= m_View->model()->rowCount() || m_View->isRowHidden(row))
        return;
    m_View->selectionModel()->setCurrentIndex(m_View->model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FollowSelection();  // also when the row was the selection already
}

void StationPick::Drop()
{
    m_Key.reset();
    m_Row = -1;
    m_Waiting = false;
    m_Moving = true;
    ClearSelection(m_View);
    m_Moving = false;
    m_ShowRow(-1);
}

int StationPick::ActionRow() const
{
    if (!m_Key || m_Waiting || PickedRow(*m_View) != m_Row || KeyOf(m_Row) != *m_Key)
        return -1;
    // A pick on a page the operator does not see is no pick to act on.
    return m_View->isVisibleTo(m_View->window()) ? m_Row : -1;
}
