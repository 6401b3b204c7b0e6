#pragma once

// The detail panel beside a station table: a two-column view ("属性", "值") whose value
// column shows the cells of one row of the table, and the id of the station it shows.
// The panel shows the row it is told to follow. A page that has no pick of its own (the UPD
// client and PPP-RTK station pages) also lets the panel find its station again by id
// after each fill, so the values stay current while the page refreshes.

#include <functional>
#include <optional>

#include <QStringList>
#include <QVector>

class QObject;
class QStandardItemModel;
class QTableView;
class QWidget;

class DetailPanel
{
public:
    // A row of the panel: its label (source text in the "DisplayWidget" context) and the
    // table column its value comes from; a negative column is a label without a value.
    struct Row
    {
        const char* label;
        int column;
    };

    // The view becomes a child of holder, the model a child of owner; the view is set
    // up as every display table is. The panel reads table's rows, the station id from
    // idColumn.
    DetailPanel(const QStandardItemModel* table, int idColumn, const QVector<Row>& rows, QWidget* holder,
                QObject* owner);
    DetailPanel(const DetailPanel&) = delete;
    DetailPanel& operator=(const DetailPanel&) = delete;

    // Shows the table row and keeps its station id (the id stays when the cell is empty).
    void Follow(int tableRow);
    // The same for a row given by its cell texts, as a fill would have written them.
    void FollowTexts(const QStringList& cells);
    // After a fill that wrote the station ids in ids from firstRow on: follows the selected
    // station's row if it was written and is within the table. Without a station nothing.
    void AfterFill(int firstRow, const QVector<int>& ids);
    // Empties the values and forgets the station.
    void Clear();
    // The labels and headers in the current language.
    void Retext();

    // The id of the station shown; none once cleared or before a row with an id was followed.
    // Every int is a station id: a cell of 4294967295 reads as -1.
    std::optional<int> SelectedStationId() const { return m_SelectedStationId; }
    QTableView* View() const { return m_View; }
    QStandardItemModel* Model() const { return m_Model; }

    // The "属性" and "值" headers of any two-column detail model.
    static void SetHeaders(QStandardItemModel* model);

private:
    void Show(const std::function<QString(int column)>& cell);

    const QStandardItemModel* m_Table;
    int m_IdColumn;
    QVector<Row> m_Rows;
    QStandardItemModel* m_Model = nullptr;
    QTableView* m_View = nullptr;
    std::optional<int> m_SelectedStationId;
};
