/*
 * Keeps one paged display table. It holds a model of layout.rows by layout.columns empty items, a
 * view whose rows all start hidden, and a paging bar of labels and buttons under it in the page's
 * vertical layout. Fill writes answer rows at a fill cursor, and a new session id sends that
 * cursor back to row 0. The rows are cleared or rewritten in place by the layout's policy. The bar
 * is then derived from the answer's total through PagerAfterFill. The page state is held only as
 * label texts: CurrentPage and PageCount read them back as numbers, and Prev, Next and ResetPaging
 * write them.
 */
#include "PagedTable.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "KYVQTableView.h"
#include "Log.h"
#include "OpaqueViewport.h"
#include "StyledItemDelegate.h"
#include "TableColumns.h"

namespace {

// Paging bar texts, source texts in the "DisplayWidget" context.
const char* const kPrevText = QT_TRANSLATE_NOOP("DisplayWidget", "上一页");
const char* const kNextText = QT_TRANSLATE_NOOP("DisplayWidget", "下一页");
const char* const kPageCountCaption = QT_TRANSLATE_NOOP("DisplayWidget", "总页数:");
const char* const kCurrentPageCaption = QT_TRANSLATE_NOOP("DisplayWidget", "当前页数:");

// A cell that keeps its text is left alone: setting it anew costs allocations and
// a change notice, for nothing, every refresh.
void SetCellText(QStandardItem* item, const QString& text)
{
    if (item->text() != text)
        item->setText(text);
}

// The page state has no other store: CurrentPage and PageCount read it back from these labels.
int ReadNumber(const QLabel* label)
{
    // A text that is not a decimal number reads as 0.
    return label->text().toInt(nullptr, 10);
}

} // namespace

PagerState PagerAfterFill(int totalCount, int pageSize, int currentLabel)
{
    // A negative total from the server counts as none, so the page stays at 1.
    const int total = std::max(totalCount, 0);
    // The page count is the total divided by pageSize, rounded up and at least 1, so pageSize must
    // be positive. A total of 25 with size 10 gives 2, plus 1 for the remainder, so 3; a total of
    // 20 gives 2; a total of 0 gives 1.
    int pages = total / pageSize;
    if (total % pageSize != 0 || pages == 0)
        ++pages;
    PagerState state;
    state.pages = pages;
    // A label beyond the page count is lowered. Label 5 with 3 pages gives current 3, with Prev on
    // and Next off, since both buttons look at 5.
    state.current = currentLabel > pages ? pages : currentLabel;
    state.prevEnabled = currentLabel >= 2;
    state.nextEnabled = currentLabel < pages;
    return state;
}

PagedTable::PagedTable(const Layout& layout, QWidget* page, QObject* owner)
    : m_Layout(layout)
{
    m_Model = new QStandardItemModel(layout.rows, layout.columns, owner);
    // Every cell gets an item up front, so the fixed-size policies only change texts. Every row
    // starts hidden until a fill shows the rows it writes.
    CreateEmptyItems(m_Model, layout.rows, layout.columns);
    m_View = new KYVQTableView(page);
    m_View->setObjectName(QString(layout.namePrefix) + "TableView");
    m_View->setModel(m_Model);
    SetUpView(m_View);
    for (int row = 0; row < layout.rows; ++row)
        m_View->setRowHidden(row, true);

    // The layout is installed on page. The view takes all spare height (stretch 1), and the paging
    // bar sits below it.
    m_PageLayout = new QVBoxLayout(page);
    m_PageLayout->setSpacing(0);
    m_PageLayout->setContentsMargins(0, 0, 0, 0);
    m_PageLayout->addWidget(m_View, 1);
    BuildPagingBar(page);
}

PagedTable::~PagedTable() = default;

void PagedTable::BuildPagingBar(QWidget* page)
{
    const QString prefix(m_Layout.namePrefix);
    auto* bar = new QGridLayout();
    bar->setContentsMargins(5, 0, 5, 0);
    auto* counts = new QHBoxLayout();
    counts->setSpacing(50);
    // Creates a caption and value label pair and stores both in the members passed by reference.
    // The value label carries the prefixed object name.
    auto addPair = [&](QLabel*& caption, QLabel*& value, const char* captionText, const char* valueText,
                       const char* valueName) {
        auto* pair = new QHBoxLayout();
        pair->setSpacing(5);
        caption = new QLabel(DisplayText(captionText), page);
        value = new QLabel(QString::fromLatin1(valueText), page);
        value->setObjectName(prefix + valueName);
        pair->addWidget(caption);
        pair->addWidget(value);
        counts->addLayout(pair);
    };
    // The start values are 0, 1 and 1, the same that ResetPaging writes.
    addPair(m_TotalCaption, m_TotalLabel, m_Layout.totalCaption, "0", "TotalLabel");
    addPair(m_PageCountCaption, m_PageCountLabel, kPageCountCaption, "1",
            "PageCountLabel");
    addPair(m_CurrentCaption, m_CurrentPageLabel, kCurrentPageCaption, "1",
            "CurrentPageLabel");
    bar->addLayout(counts, 0, 0, Qt::AlignLeft);

    auto* paging = new QHBoxLayout();
    paging->setSpacing(15);
    m_PrevBtn = new QPushButton(DisplayText(kPrevText), page);
    m_NextBtn = new QPushButton(DisplayText(kNextText), page);
    m_PrevBtn->setObjectName(prefix + "PrevBtn");
    m_NextBtn->setObjectName(prefix + "NextBtn");
    // Both buttons stay off until the first UpdatePagingBar judges them.
    m_PrevBtn->setEnabled(false);
    m_NextBtn->setEnabled(false);
    paging->addWidget(m_PrevBtn);
    paging->addWidget(m_NextBtn);
    bar->addLayout(paging, 0, 1, Qt::AlignRight);
    m_PageLayout->addLayout(bar);
}

int PagedTable::Fill(int sessionId, const QVector<QStringList>& rows, int totalCount)
{
    // The bar reads only the total and the current-page label, never the rows, so the order of the
    // two halves does not change it.
    const int first = FillRows(sessionId, rows);
    UpdatePagingBar(totalCount);
    return first;
}

int PagedTable::FillRows(int sessionId, const QVector<QStringList>& rows)
{
    // A table that hides its cleared rows and has nothing to run after a clearing is
    // rewritten in place: the rows written get their texts and the rest what a clearing
    // gives them. The result is the same, but cells and rows that keep their text or
    // their visibility raise no change, so a page refilled every second with mostly the
    // same values is neither laid out nor repainted whole again.
    const bool inPlace = RewritesInPlace();
    // m_LastSessionId starts at -1, so a first fill with any other id starts a session. A fill
    // with the same id keeps the cursor and goes on below the rows already written.
    if (sessionId != m_LastSessionId) {
        if (!inPlace)
            Clear();
        m_LastSessionId = sessionId;
        m_RunningRow = 0;
    }
    const int first = m_RunningRow;
    int dropped = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // WriteRow fails only for a RemoveRows row at or beyond kMaxCreatedRows. A fixed table
        // drops surplus rows silently.
        if (!WriteRow(m_RunningRow + i, rows[i]))
            ++dropped;
    }
    // The cursor passes dropped rows too. Writing 12 rows into an empty 10-row table leaves it at
    // 12, and a further fill in that session writes nothing.
    m_RunningRow += rows.size();
    // Ends any run that AppendCreatedRow was in, so its next drop logs again.
    m_DroppingRows = false;
    if (dropped > 0)
        Log_Info("PagedTable::Fill:%s table holds %d rows at most, %d row(s) of the answer dropped",
                 m_Layout.namePrefix, kMaxCreatedRows, dropped);
    // Empties and hides what a longer earlier page left: a page of 10 rows followed by one of 4
    // clears rows 4 to 9.
    if (inPlace)
        ClearRowsFrom(m_RunningRow);
    return first;
}

bool PagedTable::RewritesInPlace() const
{
    // A table with an after-clear hook always goes through Clear, so the hook still sees every
    // clearing.
    return m_Layout.clear == HideRows && !m_AfterClear;
}

void PagedTable::ClearRowsFrom(int firstRow)
{
    // std::max keeps a negative start from indexing the model.
    for (int row = std::max(firstRow, 0); row < m_Model->rowCount(); ++row) {
        ClearCells(m_Model, row, 0, m_Model->columnCount());
        m_View->setRowHidden(row, true);
    }
}

bool PagedTable::WriteRow(int row, const QStringList& texts)
{
    // Texts beyond the layout's columns are ignored. Columns without a text are left empty, or are
    // cleared further down.
    const int columns = std::min<int>(texts.size(), m_Layout.columns);
    if (m_Layout.clear == RemoveRows) {
        // The removed rows come back as the fill writes them, with new items. A new
        // row goes in whole: inserted cell by cell, every cell would lay the view out
        // again, and a fill would grow with the square of its rows.
        if (row >= kMaxCreatedRows)
            return false;
        QList<QStandardItem*> items;
        // Every column gets an item, an empty one when the list is short, so a created row is
        // always whole.
        for (int column = 0; column < m_Layout.columns; ++column)
            items.append(new QStandardItem(column < columns ? texts[column] : QString()));
        if (row < m_Model->rowCount()) {
            // setItem replaces the old item of each cell, and the model deletes it.
            for (int column = 0; column < items.size(); ++column)
                m_Model->setItem(row, column, items[column]);
            return true;
        }
        // This happens when Clear removed the rows but the session's cursor stayed: with the
        // cursor at 5 on an empty model, rows 0 to 4 are padded and the new row is appended at 5.
        if (row > m_Model->rowCount())
            m_Model->setRowCount(row);  // rows left out stay empty, as a cell set beyond them did
        m_Model->appendRow(items);
        return true;
    }
    if (row >= m_Model->rowCount())
        return true;  // the model holds exactly one page; an excess entry is dropped
    for (int column = 0; column < columns; ++column) {
        if (QStandardItem* item = m_Model->item(row, column))
            SetCellText(item, texts[column]);
    }
    // Only an in-place rewrite needs this. A KeepRows table, or a HideRows table with a hook, was
    // already emptied by Clear at the start of the session.
    if (RewritesInPlace())
        ClearCells(m_Model, row, columns, m_Model->columnCount());  // as a clearing left them
    // Shows the row for KeepRows tables as well, whose rows the constructor hid.
    m_View->setRowHidden(row, false);
    return true;
}

bool PagedTable::AppendCreatedRow(const QList<QStandardItem*>& items)
{
    if (m_Model->rowCount() >= kMaxCreatedRows) {
        // The model never took these items, so they are deleted here. Only the first drop of a run
        // logs.
        qDeleteAll(items);
        if (!m_DroppingRows)
            Log_Info("PagedTable::AppendCreatedRow:%s table holds %d rows at most, rows beyond are dropped",
                     m_Layout.namePrefix, kMaxCreatedRows);
        m_DroppingRows = true;
        return false;
    }
    // A successful append ends the run, so a later drop logs again.
    m_DroppingRows = false;
    m_Model->appendRow(items);
    return true;
}

void PagedTable::UpdatePagingBar(int totalCount)
{
    const int current = CurrentPage();
    const PagerState state = PagerAfterFill(totalCount, m_Layout.pageSize, current);
    m_TotalLabel->setText(QString::number(std::max(totalCount, 0)));
    m_PageCountLabel->setText(QString::number(state.pages));
    // The label is rewritten only when it is lowered, so an unchanged page raises no text change.
    // Label 4 with a total of 25 and size 10 gives 3 pages, label 3, Prev on and Next off.
    if (state.current != current)
        m_CurrentPageLabel->setText(QString::number(state.current));
    m_PrevBtn->setEnabled(state.prevEnabled);
    m_NextBtn->setEnabled(state.nextEnabled);
}

void PagedTable::Clear()
{
    // HideRows empties and hides the rows, KeepRows empties them and leaves them shown, and
    // RemoveRows deletes them, which also ends any drop run.
    switch (m_Layout.clear) {
    case HideRows:
        ClearAndHideRows(m_View, m_Model, m_Model->rowCount(), m_Model->columnCount());
        break;
    case KeepRows:
        ClearItems(m_View, m_Model, m_Model->rowCount(), m_Model->columnCount());
        break;
    case RemoveRows:
        m_Model->removeRows(0, m_Model->rowCount());
        m_DroppingRows = false;
        break;
    }
    if (m_AfterClear)
        m_AfterClear();
}

void PagedTable::SetAfterClear(std::function<void()> hook)
{
    m_AfterClear = std::move(hook);
}

void PagedTable::Prev()
{
    // Never goes below 1. The buttons keep their state until the next UpdatePagingBar.
    const int page = std::max(CurrentPage() - 1, 1);
    m_CurrentPageLabel->setText(QString::number(page));
}

void PagedTable::Next()
{
    // Clamped to the page count the label shows. After ResetPaging that count is 1, so min(2, 1)
    // keeps the page at 1 until a fill raises the count.
    const int page = std::min(CurrentPage() + 1, PageCount());
    m_CurrentPageLabel->setText(QString::number(page));
}

void PagedTable::RetranslatePagingBar()
{
    m_PrevBtn->setText(DisplayText(kPrevText));
    m_NextBtn->setText(DisplayText(kNextText));
    m_TotalCaption->setText(DisplayText(m_Layout.totalCaption));
    m_PageCountCaption->setText(DisplayText(kPageCountCaption));
    m_CurrentCaption->setText(DisplayText(kCurrentPageCaption));
    // Resetting the values with the texts leaves the bar at total 0, page 1 of 1 until the next
    // fill. The buttons' enabled state is left as it was.
    ResetPaging();
}

void PagedTable::ResetPaging()
{
    m_TotalLabel->setText(QStringLiteral("0"));
    m_PageCountLabel->setText(QStringLiteral("1"));
    m_CurrentPageLabel->setText(QStringLiteral("1"));
}

int PagedTable::CurrentPage() const
{
    return ReadNumber(m_CurrentPageLabel);
}

int PagedTable::PageCount() const
{
    return ReadNumber(m_PageCountLabel);
}

void PagedTable::CreateEmptyItems(QStandardItemModel* model, int rows, int columns)
{
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QStandardItem();
            // Centred text in every cell created here.
            item->setTextAlignment(Qt::AlignCenter);
            model->setItem(row, column, item);
        }
    }
}

void PagedTable::ClearCells(QStandardItemModel* model, int row, int fromColumn, int toColumn)
{
    for (int column = fromColumn; column < toColumn; ++column) {
        // Goes through SetCellText, so cells that are already empty raise no change, and cells
        // with no item are skipped.
        if (QStandardItem* item = model->item(row, column))
            SetCellText(item, QString());
    }
}

void PagedTable::ClearItems(QTableView*, QStandardItemModel* model, int rows, int columns)
{
    for (int row = 0; row < rows; ++row)
        ClearCells(model, row, 0, columns);
}

void PagedTable::ClearAndHideRows(QTableView* view, QStandardItemModel* model, int rows, int columns)
{
    ClearItems(view, model, rows, columns);
    for (int row = 0; row < rows; ++row)
        view->setRowHidden(row, true);
}

void PagedTable::InsertSearchBar(QHBoxLayout* searchBar)
{
    // The holder is a child of the page the layout is installed on, and it takes the bar as its
    // layout. Index 0 puts it above the view.
    auto* holder = new QWidget(m_PageLayout->parentWidget());
    holder->setLayout(searchBar);
    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_PageLayout->insertWidget(0, holder);
}

void PagedTable::SetUpSearchPage(QHBoxLayout* searchBar, const char* const* headers, int count)
{
    for (int column = 0; column < count; ++column)
        m_Model->setHorizontalHeaderItem(column, new QStandardItem(DisplayText(headers[column])));
    InsertSearchBar(searchBar);
    // 5 px above the search bar, below the paging bar, and between the three parts.
    m_PageLayout->setContentsMargins(0, 5, 0, 5);
    m_PageLayout->setSpacing(5);
}

void PagedTable::RetextHeaders(const char* const* headers, int count)
{
    for (int column = 0; column < count; ++column) {
        if (QStandardItem* item = m_Model->horizontalHeaderItem(column))
            item->setText(DisplayText(headers[column]));
    }
}

void PagedTable::SetUpView(QTableView* view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->hide();
    // The delegate is a child of the view and is deleted with it.
    view->setItemDelegate(new StyledItemDelegate(view));
    // No corner is given, so the viewport is never masked. Only its own background fill and the
    // scroll bars' opaque marking are kept.
    OpaqueViewport::Keep(view);
}
