/*
 * Shows one row of a station table in a two-column model, labels in column 0 and values in column
 * 1. Follow and FollowTexts both go through Show with a function that reads a cell by table
 * column, so a table row and a list of texts fill the panel the same way. Show also keeps the
 * station id, which AfterFill uses to find the row again after the table is rewritten. Clear
 * empties the values and forgets the id, and Retext rewrites only the labels and headers.
 */
#include "DetailPanel.h"

#include <QStandardItemModel>
#include <QTableView>

#include "PagedTable.h"
#include "TableColumns.h"

namespace {

const char* const kHeaders[] = {QT_TRANSLATE_NOOP("DisplayWidget", "属性"),
                                QT_TRANSLATE_NOOP("DisplayWidget", "值")};

}  // namespace

DetailPanel::DetailPanel(const QStandardItemModel* table, int idColumn, const QVector<Row>& rows, QWidget* holder,
                         QObject* owner)
    : m_Table(table), m_IdColumn(idColumn), m_Rows(rows)
{
    // The labels in column 0; the value cells come with the first row followed.
    m_Model = new QStandardItemModel(m_Rows.size(), 2, owner);
    SetHeaders(m_Model);
    for (int row = 0; row < m_Rows.size(); ++row)
        m_Model->setItem(row, 0, new QStandardItem(DisplayText(m_Rows[row].label)));
    m_View = new QTableView(holder);
    m_View->setModel(m_Model);
    PagedTable::SetUpView(m_View);
}

void DetailPanel::SetHeaders(QStandardItemModel* model)
{
    for (int column = 0; column < 2; ++column)
        model->setHorizontalHeaderItem(column, new QStandardItem(DisplayText(kHeaders[column])));
}

void DetailPanel::Follow(int tableRow)
{
    Show([this, tableRow](int column) {
        const QStandardItem* cell = m_Table->item(tableRow, column);
        // A cell the table does not have reads as empty text.
        return cell ? cell->text() : QString();
    });
}

void DetailPanel::FollowTexts(const QStringList& cells)
{
    // QStringList::value gives an empty string for a column beyond the list, so a short list
    // leaves those values blank.
    Show([&cells](int column) { return cells.value(column); });
}

void DetailPanel::Show(const std::function<QString(int column)>& cell)
{
    const QString id = cell(m_IdColumn);
    // An empty id cell keeps the id from before; a non-numeric one converts to 0.
    if (!id.isEmpty())
        m_SelectedStationId = id.toInt(nullptr, 10);
    for (int row = 0; row < m_Rows.size(); ++row) {
        // A label-only row never gets a value cell.
        if (m_Rows[row].column < 0)
            continue;
        const QString text = cell(m_Rows[row].column);
        // The value cells are created here, on the first Show, and are reused after that.
        if (QStandardItem* value = m_Model->item(row, 1))
            value->setText(text);
        else
            m_Model->setItem(row, 1, new QStandardItem(text));
    }
}

void DetailPanel::AfterFill(int firstRow, const QVector<int>& ids)
{
    for (int i = 0; i < ids.size(); ++i) {
        const int row = firstRow + i;
        // For example, with firstRow 20, ids {7, 9} and station 9 selected, table row 21 is
        // followed, but only if the table has at least 22 rows.
        if (m_SelectedStationId && ids[i] == *m_SelectedStationId && row < m_Table->rowCount()) {
            Follow(row);
            m_View->viewport()->update();
        }
    }
}

void DetailPanel::Clear()
{
    for (int row = 0; row < m_Model->rowCount(); ++row) {
        if (QStandardItem* value = m_Model->item(row, 1))
            value->setText(QString());
    }
    // With no id, AfterFill does nothing until the next Follow.
    m_SelectedStationId.reset();
}

void DetailPanel::Retext()
{
    for (int column = 0; column < 2; ++column) {
        if (QStandardItem* item = m_Model->horizontalHeaderItem(column))
            item->setText(DisplayText(kHeaders[column]));
    }
    for (int row = 0; row < m_Rows.size(); ++row) {
        if (QStandardItem* item = m_Model->item(row, 0))
            item->setText(DisplayText(m_Rows[row].label));
    }
}
