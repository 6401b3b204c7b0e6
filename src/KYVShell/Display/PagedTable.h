#pragma once

// One paged table of the display: the model, its KYVQTableView, the paging bar under it
// and the fill cursor (session id of the answer shown, next row to write). The page
// state lives in the labels' texts: the current page is the current-page label.
//
// How a page uses it:
//   1. Describe the table once, beside the page's builder:
//        const PagedTable::Layout kBaseTable = {"Base", KYV_STATION_PAGE_SIZE, 15, KYV_STATION_PAGE_SIZE,
//            QT_TRANSLATE_NOOP("DisplayWidget", "基站总数:"), PagedTable::HideRows};
//   2. Build it on the page; the page's vertical layout then holds the view and the paging bar:
//        m_BaseTable = std::make_unique<PagedTable>(kBaseTable, basePage, this);
//      A search bar goes above the view with PageLayout()->insertLayout(0, bar); headers and
//      hidden columns are set through Model() and View() (the view is already set up as every
//      display table is: no editing, single row selection, no focus frame).
//   3. Fill it from an answer with the texts of a pure row function (StationRows.h):
//        m_BaseTable->Fill(sessionId, BaseStationRows(*answer), answer->total_count());
//      A new session id clears the table first (by its ClearPolicy) and writes from row 0;
//      the same id writes below the rows already written.
//   4. Prev() and Next() move the current-page label only; the page request reads
//      CurrentPage(). A query sets the bar back with ResetPaging().
// Widgets carry object names made of the prefix: "<prefix>TableView", "<prefix>PrevBtn",
// "<prefix>NextBtn", "<prefix>TotalLabel", "<prefix>PageCountLabel", "<prefix>CurrentPageLabel".

#include <functional>

#include <QList>
#include <QStringList>
#include <QVector>

class KYVQTableView;
class QHBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class QWidget;

// The paging bar after a fill: page count, the current page (lowered to the page count
// when beyond it) and the buttons, both judged on the current page before lowering.
struct PagerState
{
    int pages;
    int current;
    bool prevEnabled;
    bool nextEnabled;
};
PagerState PagerAfterFill(int totalCount, int pageSize, int currentLabel);

class PagedTable
{
public:
    // What clearing does: empty the cells and hide the rows (station tables), empty
    // the cells and keep the rows shown (UPD clients), or remove every row, the fill then
    // creating the rows it writes (caster users).
    enum ClearPolicy { HideRows, KeepRows, RemoveRows };

    struct Layout
    {
        const char* namePrefix;
        int rows;
        int columns;
        int pageSize;
        const char* totalCaption;  // source text in the "DisplayWidget" context
        ClearPolicy clear;
    };

    // The widgets become children of page, the model a child of owner.
    PagedTable(const Layout& layout, QWidget* page, QObject* owner);
    ~PagedTable();
    PagedTable(const PagedTable&) = delete;
    PagedTable& operator=(const PagedTable&) = delete;

    // A table that creates its rows (RemoveRows) holds at most this many; rows beyond
    // are dropped, with one log line for each fill or run of rows that loses some.
    static constexpr int kMaxCreatedRows = 1000;

    // Writes rows[i] into row (running row + i); each list holds the texts of columns
    // 0, 1, ... Rows beyond the model's last row are dropped (RemoveRows creates them,
    // each whole, up to kMaxCreatedRows). Returns the row rows[0] went to.
    int Fill(int sessionId, const QVector<QStringList>& rows, int totalCount);
    // The two halves of Fill: the rows by the fill cursor, then the paging bar from the
    // answer's total. A page that writes its rows later updates its bar at once.
    int FillRows(int sessionId, const QVector<QStringList>& rows);
    void UpdatePagingBar(int totalCount);
    // Appends items as one new row of a RemoveRows table; false, and the items
    // deleted, when the table holds kMaxCreatedRows already.
    bool AppendCreatedRow(const QList<QStandardItem*>& items);
    // Clears by the policy; the fill cursor stays. The hook runs after every clearing.
    void Clear();
    void SetAfterClear(std::function<void()> hook);

    void Prev();
    void Next();
    void ResetPaging();  // total "0", page count "1", current page "1"
    // Re-texts the paging bar's captions and buttons in the current language and resets
    // its values as ResetPaging does.
    void RetranslatePagingBar();
    int CurrentPage() const;
    int PageCount() const;

    // Puts the search bar above the table. Its holder takes its width from the page and
    // asks for none, so fixed-width fields never widen the window beyond a small screen.
    void InsertSearchBar(QHBoxLayout* searchBar);
    // A station page: the headers (source texts of the display's translation context) in
    // new items, the search bar above, 5 px margins above and below and between.
    void SetUpSearchPage(QHBoxLayout* searchBar, const char* const* headers, int count);
    // The headers again in the current language, in their existing items.
    void RetextHeaders(const char* const* headers, int count);

    KYVQTableView* View() const { return m_View; }
    QStandardItemModel* Model() const { return m_Model; }
    QVBoxLayout* PageLayout() const { return m_PageLayout; }
    QPushButton* PrevButton() const { return m_PrevBtn; }
    QPushButton* NextButton() const { return m_NextBtn; }
    QLabel* TotalLabel() const { return m_TotalLabel; }
    QLabel* PageCountLabel() const { return m_PageCountLabel; }
    QLabel* CurrentPageLabel() const { return m_CurrentPageLabel; }
    int LastSessionId() const { return m_LastSessionId; }
    int RunningRow() const { return m_RunningRow; }

    // One empty, centred item per cell of rows x columns.
    static void CreateEmptyItems(QStandardItemModel* model, int rows, int columns);
    // Empty texts in rows x columns; the first also hides those rows.
    static void ClearAndHideRows(QTableView* view, QStandardItemModel* model, int rows, int columns);
    static void ClearItems(QTableView* view, QStandardItemModel* model, int rows, int columns);
    // What every table of the display shares: no editing, single row selection, last
    // section stretched, no vertical header, a StyledItemDelegate.
    static void SetUpView(QTableView* view);

private:
    void BuildPagingBar(QWidget* page);
    // Empty texts in columns [fromColumn, toColumn) of row.
    static void ClearCells(QStandardItemModel* model, int row, int fromColumn, int toColumn);
    bool RewritesInPlace() const;
    void ClearRowsFrom(int firstRow);
    // False when the row was dropped for the bound.
    bool WriteRow(int row, const QStringList& texts);

    Layout m_Layout;
    QStandardItemModel* m_Model = nullptr;
    KYVQTableView* m_View = nullptr;
    QVBoxLayout* m_PageLayout = nullptr;
    QPushButton* m_PrevBtn = nullptr;
    QPushButton* m_NextBtn = nullptr;
    QLabel* m_TotalCaption = nullptr;
    QLabel* m_TotalLabel = nullptr;
    QLabel* m_PageCountCaption = nullptr;
    QLabel* m_PageCountLabel = nullptr;
    QLabel* m_CurrentCaption = nullptr;
    QLabel* m_CurrentPageLabel = nullptr;
    std::function<void()> m_AfterClear;
    int m_LastSessionId = -1;  // the id that server notices carry
    int m_RunningRow = 0;
    bool m_DroppingRows = false;  // within a run of rows dropped for the bound
};
