/*
 * Builds and drives the UPD client page: a paged table, a detail panel that follows one client,
 * and a context menu. An answer becomes rows through UpdClientRows; PagedTable writes them, each
 * number cell also keeps its full-precision value under kUpdFullValueRole, and the detail panel
 * learns which client ids landed at which rows. Hold queues answers instead of filling them, and
 * FillHeld later replays the queue in order. BuildTable must run before every other member, since
 * they all reach the table through m_Table.
 */
#include "UpdClientPage.h"

#include <algorithm>
#include <tuple>

#include <QAction>
#include <QGridLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "DetailPanel.h"
#include "KYVDefines.h"
#include "KYVQTableView.h"
#include "PagedTable.h"
#include "RowSelection.h"
#include "StationMenuTexts.h"
#include "StationRequests.h"
#include "StationRows.h"
#include "TableColumns.h"

namespace {

const PagedTable::Layout kUpdTable = {"Upd", KYV_UPD_PAGE_SIZE, UPD_COLUMNS, KYV_UPD_PAGE_SIZE,
                                      QT_TRANSLATE_NOOP("DisplayWidget", "服务总数:"), PagedTable::KeepRows};

// One untranslated source per column, indexed by UpdClientColumn; the sources are kept so that
// RetextHeaders can translate them again after a language change.
const char* const kUpdHeaders[UPD_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "站点编号"), QT_TRANSLATE_NOOP("DisplayWidget", "站点名称"),
    QT_TRANSLATE_NOOP("DisplayWidget", "数据模式"), QT_TRANSLATE_NOOP("DisplayWidget", "登录类型"),
    QT_TRANSLATE_NOOP("DisplayWidget", "ip"),       QT_TRANSLATE_NOOP("DisplayWidget", "端口号"),
    QT_TRANSLATE_NOOP("DisplayWidget", "源列表"),   QT_TRANSLATE_NOOP("DisplayWidget", "接受速度"),
    QT_TRANSLATE_NOOP("DisplayWidget", "是否在线"), QT_TRANSLATE_NOOP("DisplayWidget", "用户名"),
    QT_TRANSLATE_NOOP("DisplayWidget", "站点 B"),   QT_TRANSLATE_NOOP("DisplayWidget", "站点 L"),
    QT_TRANSLATE_NOOP("DisplayWidget", "站点 H"),   QT_TRANSLATE_NOOP("DisplayWidget", "站点 VB"),
    QT_TRANSLATE_NOOP("DisplayWidget", "站点 VL"),  QT_TRANSLATE_NOOP("DisplayWidget", "站点 VH"),
    QT_TRANSLATE_NOOP("DisplayWidget", "站点 DN"),  QT_TRANSLATE_NOOP("DisplayWidget", "站点 DE"),
    QT_TRANSLATE_NOOP("DisplayWidget", "站点 DU"),  QT_TRANSLATE_NOOP("DisplayWidget", "密码"),
    QT_TRANSLATE_NOOP("DisplayWidget", "天线名称"),
};

// The detail panel shows the user name and the nine number columns, labelled with their headers.
const DetailPanel::Row kUpdDetailRows[] = {
    {kUpdHeaders[UPD_COL_USER_NAME], UPD_COL_USER_NAME},
    {kUpdHeaders[UPD_COL_B], UPD_COL_B},
    {kUpdHeaders[UPD_COL_B + 1], UPD_COL_B + 1},
    {kUpdHeaders[UPD_COL_B + 2], UPD_COL_B + 2},
    {kUpdHeaders[UPD_COL_B + 3], UPD_COL_B + 3},
    {kUpdHeaders[UPD_COL_B + 4], UPD_COL_B + 4},
    {kUpdHeaders[UPD_COL_B + 5], UPD_COL_B + 5},
    {kUpdHeaders[UPD_COL_B + 6], UPD_COL_B + 6},
    {kUpdHeaders[UPD_COL_B + 7], UPD_COL_B + 7},
    {kUpdHeaders[UPD_COL_DU], UPD_COL_DU},
};

// The one entry of the context menu that the PPP-RTK station menu lacks; it keeps the text
// it was built with when the language changes.
const char* const kModifyText = QT_TRANSLATE_NOOP("DisplayWidget", "修改站点");

// Nothing or more than one row selected: an information box "提示" whose one button is the default.
const SelectionCheck kUpdSelection = {UPD_COLUMNS, QMessageBox::Information,
                                      QT_TRANSLATE_NOOP("DisplayWidget", "提示"),
                                      QT_TRANSLATE_NOOP("DisplayWidget", "请选择要修改的用户！！！"),
                                      QT_TRANSLATE_NOOP("DisplayWidget", "您选择了多个用户， 请选择一个！！！"),
                                      QMessageBox::Ok};

// Taken from the array type so the loops over UPD_COL_B + k cover exactly the columns that
// UpdClientNumbers fills.
constexpr int kUpdNumberColumns = static_cast<int>(std::tuple_size<UpdClientNumbers>::value);

} // namespace

UpdClientPage::UpdClientPage() = default;
UpdClientPage::~UpdClientPage() = default;

QStandardItemModel* UpdClientPage::Model() const
{
    return m_Table->Model();
}

void UpdClientPage::BuildTable(QWidget* page, QObject* owner)
{
    // The model and view exist only from here on, and the detail panel and context menu read them.
    m_Table = std::make_unique<PagedTable>(kUpdTable, page, owner);
    QStandardItemModel* model = m_Table->Model();
    for (int column = 0; column < UPD_COLUMNS; ++column)
        model->setHorizontalHeaderItem(column, new QStandardItem(DisplayText(kUpdHeaders[column])));
    // Columns from the user name through the antenna name are hidden; the user name and the nine
    // numbers are shown in the detail panel instead.
    for (int column = UPD_COL_USER_NAME; column < UPD_COLUMNS; ++column)
        m_Table->View()->setColumnHidden(column, true);
    // An emptied row gives no number back to the modify dialog either.
    m_Table->SetAfterClear([model] {
        // Every row is cleared, including rows that no answer filled; a missing item is skipped.
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int k = 0; k < kUpdNumberColumns; ++k) {
                if (QStandardItem* item = model->item(row, UPD_COL_B + k))
                    item->setData(QVariant(), kUpdFullValueRole);
            }
        }
    });
    m_Table->PageLayout()->setContentsMargins(0, 0, 0, 5);
    m_Table->PageLayout()->setSpacing(5);
}

void UpdClientPage::BuildDetailPanel(QWidget* holder, QObject* owner)
{
    // The panel reads the same model and identifies a row by the client id in UPD_COL_ID.
    m_Detail = std::make_unique<DetailPanel>(
        m_Table->Model(), UPD_COL_ID, QVector<DetailPanel::Row>(std::begin(kUpdDetailRows), std::end(kUpdDetailRows)),
        holder, owner);
    auto* layout = new QGridLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_Detail->View());
}

void UpdClientPage::BuildContextMenu()
{
    KYVQTableView* view = m_Table->View();
    // Each action is parented to the view, which owns it and shows it through the actions context
    // menu.
    m_AddAction = new QAction(DisplayText(kStationMenuTexts[MENU_ADD]), view);
    m_ModifyAction = new QAction(DisplayText(kModifyText), view);
    m_DeleteAction = new QAction(DisplayText(kStationMenuTexts[MENU_DELETE]), view);
    m_StopAction = new QAction(DisplayText(kStationMenuTexts[MENU_STOP]), view);
    m_ConnectAction = new QAction(DisplayText(kStationMenuTexts[MENU_CONNECT]), view);
    m_ConnectAllAction = new QAction(DisplayText(kStationMenuTexts[MENU_CONNECT_ALL]), view);
    // "连接所有站点" goes in first and again last; adding it twice moves it to the end.
    view->addActions({m_ConnectAllAction, m_AddAction, m_ModifyAction, m_DeleteAction, m_StopAction, m_ConnectAction,
                      m_ConnectAllAction});
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void UpdClientPage::RetextHeaders()
{
    m_Table->RetextHeaders(kUpdHeaders, UPD_COLUMNS);
}

void UpdClientPage::RetextPagingBar()
{
    m_Table->RetranslatePagingBar();
}

void UpdClientPage::RetextDetailPanel()
{
    m_Detail->Retext();
}

void UpdClientPage::RetextContextMenu()
{
    RetextStationMenu({m_AddAction, m_DeleteAction, m_StopAction, m_ConnectAction, m_ConnectAllAction});
}

void UpdClientPage::Fill(const UpdClientInfoMsg::ClientInfoResponse& answer, int sessionId)
{
    // The paging bar is updated only after the rows, from the answer's total_count.
    FillRows(answer, sessionId);
    m_Table->UpdatePagingBar(answer.total_count());
}

void UpdClientPage::FillRows(const UpdClientInfoMsg::ClientInfoResponse& answer, int sessionId)
{
    QVector<UpdClientNumbers> numbers;
    const TableRows rows = UpdClientRows(answer, &numbers);
    QStandardItemModel* model = m_Table->Model();
    // first is the model row where this answer's first entry landed; the loop also stops at
    // rowCount in case fewer rows were written than entries arrived.
    const int first = m_Table->FillRows(sessionId, rows);
    QVector<int> ids;
    for (int i = 0; i < rows.size() && first + i < model->rowCount(); ++i) {
        for (int k = 0; k < kUpdNumberColumns; ++k) {
            QStandardItem* item = model->item(first + i, UPD_COL_B + k);
            const QVariant number(numbers[i][k]);
            // Comparing first means a value that did not change is not written again.
            if (item->data(kUpdFullValueRole) != number)
                item->setData(number, kUpdFullValueRole);
        }
        // The ids line up with the rows by entry index, so the panel can match its followed client
        // to a row.
        ids.append(answer.client_info(i).client_id());
    }
    m_Detail->AfterFill(first, ids);
}

void UpdClientPage::Hold(std::shared_ptr<const UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId)
{
    // The first held answer takes the table's current session and running row, so held answers are
    // later placed where direct fills would have put them.
    if (!HasHeld()) {
        m_HeldSessionId = m_Table->LastSessionId();
        m_HeldRunningRow = m_Table->RunningRow();
        m_HeldRowsShown = 0;
    }
    // A new session starts the row count again from row 0.
    if (sessionId != m_HeldSessionId) {
        // The fill of this answer clears the table: of the answers before it only the
        // detail panel would keep a trace.
        for (const HeldFill& held : m_Held)
            KeepDetailOf(held);
        m_Held.clear();
        m_HeldSessionId = sessionId;
        m_HeldRunningRow = 0;
    }
    const int entries = answer->client_info_size();
    // The high-water mark of rows reached by any held answer, capped by the model: a running row
    // of 20, 10 entries and 25 model rows give 25.
    m_HeldRowsShown = std::max(m_HeldRowsShown, std::min(m_HeldRunningRow + entries, m_Table->Model()->rowCount()));
    m_Table->UpdatePagingBar(answer->total_count());
    // The answer's first row is recorded before the running row moves past its entries.
    m_Held.push_back({std::move(answer), sessionId, m_HeldRunningRow});
    m_HeldRunningRow += entries;
}

void UpdClientPage::KeepDetailOf(const HeldFill& held)
{
    // As the panel's follow after a fill: the last row of the followed station within the table.
    const std::optional<int> followed = m_Detail->SelectedStationId();
    if (!followed)
        return;
    // When the followed client appears more than once, the last entry wins: ids 7, 9, 7 give index
    // 2.
    int last = -1;
    for (int i = 0; i < held.answer->client_info_size() && held.firstRow + i < m_Table->Model()->rowCount(); ++i) {
        if (held.answer->client_info(i).client_id() == *followed)
            last = i;
    }
    if (last < 0)
        return;
    // A one-entry answer makes UpdClientRows produce exactly the texts a fill would; value(0)
    // gives an empty list when it yields no row.
    UpdClientInfoMsg::ClientInfoResponse one;
    *one.add_client_info() = held.answer->client_info(last);
    m_HeldDetail = UpdClientRows(one).value(0);
    m_HeldDetailSet = true;
}

void UpdClientPage::FillHeld()
{
    if (!HasHeld())
        return;
    // The kept detail texts from dropped answers are applied before the remaining answers are
    // replayed.
    if (m_HeldDetailSet)
        m_Detail->FollowTexts(m_HeldDetail);
    // After Hold drops earlier sessions, every held answer shares one session id and is replayed
    // in arrival order.
    for (const HeldFill& held : m_Held)
        FillRows(*held.answer, held.sessionId);
    // Rows shown by an answer that a later one replaced stay shown, empty.
    for (int row = 0; row < m_HeldRowsShown; ++row) {
        // Only rows below the high-water mark are unhidden; rows below them stay as the fills left
        // them.
        if (m_Table->View()->isRowHidden(row))
            m_Table->View()->setRowHidden(row, false);
    }
    // Clearing the queue makes HasHeld false again, so the next Hold takes a fresh snapshot.
    m_Held.clear();
    m_HeldDetailSet = false;
    m_HeldDetail.clear();
}

void UpdClientPage::FollowRow(int row)
{
    m_Detail->Follow(row);
}

bool UpdClientPage::SelectedClientInfo(QWidget* parent, UpdClientInfoMsg::ClientInfo* info) const
{
    // A negative row means no row or several rows were selected; the box described by
    // kUpdSelection has then been shown.
    const int row = SelectedRow(parent, *m_Table->View(), kUpdSelection);
    if (row < 0)
        return false;
    *info = UpdClientRowInfo(*m_Table->Model(), row);
    return true;
}

bool UpdClientPage::HasCurrentRow() const
{
    return m_Table->View()->currentIndex().isValid();
}

bool UpdClientPage::CurrentRowRequest(UpdClientInfoMsg::ClientInfoRequest* request) const
{
    // Uses the current index, not the selection, and shows no message when there is none.
    const QModelIndex current = m_Table->View()->currentIndex();
    if (!current.isValid())
        return false;
    *request = UpdClientRowRequest(*m_Table->Model(), current.row());
    return true;
}
