/*
 * Builds the station and user pages from PagedTable instances, search rows of label and field, a
 * DetailPanel over the station model and a context menu of actions on the station view. The
 * station steps share m_StationTable, so BuildStationPage has to run before
 * BuildStationDetailPanel and BuildStationContextMenu. The Retext, Fill and request steps
 * dereference members that only the build steps set, so the build has to have run first. Answers
 * become row texts through PPPRAStationRows and PPPRAUserRows and are written by PagedTable::Fill;
 * for stations, the ids of the written rows then go on to the detail panel.
 */
#include "PPPRAPages.h"

#include <iterator>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "DetailPanel.h"
#include "KYVDefines.h"
#include "KYVQTableView.h"
#include "PagedTable.h"
#include "StationMenuTexts.h"
#include "StationRequests.h"
#include "StationRows.h"
#include "TableColumns.h"

namespace {

// The page size equals the row count, so the model holds exactly one page. HideRows lets
// PagedTable rewrite the rows in place on each fill, as long as no after-clear hook is set.
const PagedTable::Layout kStationTable = {"PPPRAStation", KYV_STATION_PAGE_SIZE, PPPRA_COLUMNS,
                                          KYV_STATION_PAGE_SIZE, QT_TRANSLATE_NOOP("DisplayWidget", "站点总数:"),
                                          PagedTable::HideRows};
// The user table has the same shape, with its own prefix and column count; its total caption is
// the station one.
const PagedTable::Layout kUserTable = {"PPPRAUser", KYV_STATION_PAGE_SIZE, PPPRA_USER_COLUMNS,
                                       KYV_STATION_PAGE_SIZE, QT_TRANSLATE_NOOP("DisplayWidget", "站点总数:"),
                                       PagedTable::HideRows};

// Header source texts in column order. SetUpSearchPage reads exactly PPPRA_COLUMNS of them, which
// is the array's size.
const char* const kStationHeaders[PPPRA_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "站点编号"), QT_TRANSLATE_NOOP("DisplayWidget", "站点名称"),
    QT_TRANSLATE_NOOP("DisplayWidget", "IP:Port"),  QT_TRANSLATE_NOOP("DisplayWidget", "GPS Time"),
    QT_TRANSLATE_NOOP("DisplayWidget", "状态"),     QT_TRANSLATE_NOOP("DisplayWidget", "SSR延迟"),
    QT_TRANSLATE_NOOP("DisplayWidget", "UPD延迟"),  QT_TRANSLATE_NOOP("DisplayWidget", "固定率"),
    QT_TRANSLATE_NOOP("DisplayWidget", "Ratio"),    QT_TRANSLATE_NOOP("DisplayWidget", "固定/使用卫星数"),
    QT_TRANSLATE_NOOP("DisplayWidget", "固定+未固定卫星"), QT_TRANSLATE_NOOP("DisplayWidget", "PDOP"),
    QT_TRANSLATE_NOOP("DisplayWidget", "dN"),       QT_TRANSLATE_NOOP("DisplayWidget", "dE"),
    QT_TRANSLATE_NOOP("DisplayWidget", "dU"),       QT_TRANSLATE_NOOP("DisplayWidget", "X"),
    QT_TRANSLATE_NOOP("DisplayWidget", "Y"),        QT_TRANSLATE_NOOP("DisplayWidget", "Z"),
    QT_TRANSLATE_NOOP("DisplayWidget", "mX"),       QT_TRANSLATE_NOOP("DisplayWidget", "mY"),
    QT_TRANSLATE_NOOP("DisplayWidget", "mZ"),       QT_TRANSLATE_NOOP("DisplayWidget", "经度"),
    QT_TRANSLATE_NOOP("DisplayWidget", "纬度"),     QT_TRANSLATE_NOOP("DisplayWidget", "高度"),
};
// Rows 0 to 2 show the position columns, hidden in the table; "用户数" is never filled.
const DetailPanel::Row kDetailRows[] = {
    {QT_TRANSLATE_NOOP("DisplayWidget", "经度"), PPPRA_COL_LONGITUDE},
    {QT_TRANSLATE_NOOP("DisplayWidget", "纬度"), PPPRA_COL_LATITUDE},
    {QT_TRANSLATE_NOOP("DisplayWidget", "高度"), PPPRA_COL_HEIGHT},
    {QT_TRANSLATE_NOOP("DisplayWidget", "用户数"), -1},
};
// Only the first three detail rows name a real column. BuildStationPage hides just those, which
// keeps the -1 of the last row away from setColumnHidden.
constexpr int kDetailValueRows = 3;

// User header source texts in column order, PPPRA_USER_COLUMNS of them; both the build and
// RetextHeaders read them.
const char* const kUserHeaders[PPPRA_USER_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "用户名"), QT_TRANSLATE_NOOP("DisplayWidget", "IP"),
    QT_TRANSLATE_NOOP("DisplayWidget", "端口号"), QT_TRANSLATE_NOOP("DisplayWidget", "在线时长"),
    QT_TRANSLATE_NOOP("DisplayWidget", "站点名"),
};

// The search rows' captions, at build and at each language switch.
const char* const kStationNameText = QT_TRANSLATE_NOOP("DisplayWidget", "站点名称");
const char* const kUserNameText = QT_TRANSLATE_NOOP("DisplayWidget", "PPP-RTK用户");
const char* const kQueryText = QT_TRANSLATE_NOOP("DisplayWidget", "查询");

// A search row: label and field 8 px apart, the field stretching.
QHBoxLayout* NewSearchGroup(QLabel* label, QLineEdit* edit)
{
    // The layout is made without a parent; the caller's addLayout or SetUpSearchPage adopts it.
    auto* group = new QHBoxLayout();
    group->setSpacing(8);
    group->addWidget(label, 0);
    // Stretch 0 for the label and 1 for the field gives the field all the spare width of the row.
    group->addWidget(edit, 1);
    group->setAlignment(Qt::AlignLeft);
    return group;
}

} // namespace

// Defined here, where PagedTable, DetailPanel and QPushButton are complete types, so that the
// unique_ptr members can be destroyed.
PPPRAPages::PPPRAPages() = default;
PPPRAPages::~PPPRAPages() = default;

void PPPRAPages::BuildStationPage(QWidget* page, QObject* owner)
{
    m_StationNameLabel = new QLabel(DisplayText(kStationNameText), page);
    m_StationNameEdit = new QLineEdit(page);
    // The table installs its own vertical layout on page. SetUpSearchPage below then adds the
    // search row above the view.
    m_StationTable = std::make_unique<PagedTable>(kStationTable, page, owner);
    // The position columns stay in the model, where the detail panel can show them, but they take
    // no room in the table.
    for (int row = 0; row < kDetailValueRows; ++row)
        m_StationTable->View()->setColumnHidden(kDetailRows[row].column, true);
    QHBoxLayout* search = NewSearchGroup(m_StationNameLabel, m_StationNameEdit);
    // 5 px on the left, top and right, and none below, where the view follows.
    search->setContentsMargins(5, 5, 5, 0);
    m_StationTable->SetUpSearchPage(search, kStationHeaders, PPPRA_COLUMNS);
    m_StationNameEdit->setObjectName("PPPRAStationNameEdit");
}

void PPPRAPages::BuildStationDetailPanel(QWidget* holder, QObject* owner)
{
    // Takes the station table's model, so BuildStationPage must have run first. The detail rows
    // are copied into a QVector for the panel.
    m_StationDetail = std::make_unique<DetailPanel>(
        m_StationTable->Model(), PPPRA_COL_ID, QVector<DetailPanel::Row>(std::begin(kDetailRows), std::end(kDetailRows)),
        holder, owner);
    // A grid with zero spacing and zero margins lets the panel's view fill holder.
    auto* layout = new QGridLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_StationDetail->View());
    m_StationDetail->View()->setObjectName("PPPRADetailTable");
}

void PPPRAPages::BuildUserPage(QWidget* page, QObject* owner)
{
    m_UserStationLabel = new QLabel(DisplayText(kStationNameText), page);
    m_UserStationEdit = new QLineEdit(page);
    m_UserNameLabel = new QLabel(DisplayText(kUserNameText), page);
    m_UserNameEdit = new QLineEdit(page);
    m_UserQueryBtn = std::make_unique<QPushButton>(DisplayText(kQueryText));
    m_UserTable = std::make_unique<PagedTable>(kUserTable, page, owner);
    auto* search = new QHBoxLayout();
    search->setContentsMargins(5, 5, 5, 0);
    // The station group keeps its natural width (stretch 0), and the user-name group takes what is
    // left (stretch 1).
    search->addLayout(NewSearchGroup(m_UserStationLabel, m_UserStationEdit), 0);
    search->addLayout(NewSearchGroup(m_UserNameLabel, m_UserNameEdit), 1);
    m_UserTable->SetUpSearchPage(search, kUserHeaders, PPPRA_USER_COLUMNS);
    m_UserStationEdit->setObjectName("PPPRAUserStationEdit");
    m_UserNameEdit->setObjectName("PPPRAUserNameEdit");
    m_UserQueryBtn->setObjectName("PPPRAUserQueryBtn");
}

void PPPRAPages::BuildStationContextMenu()
{
    KYVQTableView* view = m_StationTable->View();
    // Pointers to the members, so one loop creates each action with the menu text of the same
    // index. This order must match kStationMenuTexts and RetextStationContextMenu.
    QAction** const entries[MENU_ENTRIES] = {&m_AddAction, &m_DeleteAction, &m_StopAction, &m_ConnectAction,
                                             &m_ConnectAllAction};
    for (int i = 0; i < MENU_ENTRIES; ++i) {
        *entries[i] = new QAction(DisplayText(kStationMenuTexts[i]), view);
        // The actions are children of the view and are deleted with it. ActionsContextMenu below
        // turns the view's action list into its right-click menu.
        view->addAction(*entries[i]);
    }
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void PPPRAPages::RetextStationPage()
{
    m_StationNameLabel->setText(DisplayText(kStationNameText));
    // This also resets the bar's values to 0, 1 and 1 until the next fill.
    m_StationTable->RetranslatePagingBar();
}

void PPPRAPages::RetextUserPage()
{
    m_UserStationLabel->setText(DisplayText(kStationNameText));
    m_UserNameLabel->setText(DisplayText(kUserNameText));
    m_UserQueryBtn->setText(DisplayText(kQueryText));
    // Unlike on the station page, the user headers are re-texted here, in their existing items.
    m_UserTable->RetextHeaders(kUserHeaders, PPPRA_USER_COLUMNS);
    m_UserTable->RetranslatePagingBar();
}

void PPPRAPages::RetextStationDetailPanel()
{
    m_StationDetail->Retext();
}

void PPPRAPages::RetextStationContextMenu()
{
    // Same action order as BuildStationContextMenu, so each action gets its own text back.
    RetextStationMenu({m_AddAction, m_DeleteAction, m_StopAction, m_ConnectAction, m_ConnectAllAction});
}

void PPPRAPages::FillStations(const PPPRAInfoMsg::PPPRAStationInfoResponse& answer, int sessionId)
{
    const TableRows rows = PPPRAStationRows(answer);
    // Fill returns the model row that rows[0] went to: 0 for a new session id, otherwise the row
    // after the ones already written.
    const int first = m_StationTable->Fill(sessionId, rows, answer.total_count());
    QVector<int> ids;
    // ids[i] comes from the answer's entry i, so it belongs to model row first + i. With the
    // cursor at 2 and three rows, the panel gets first 2 and the ids of rows 2 to 4.
    for (int i = 0; i < rows.size(); ++i)
        ids.append(answer.client_info(i).station_id());
    m_StationDetail->AfterFill(first, ids);
}

void PPPRAPages::FillUsers(const PPPRAInfoMsg::PPPRAUserInfoResponse& answer, int sessionId)
{
    // The first row that Fill returns is not needed, since the user page has no detail panel.
    m_UserTable->Fill(sessionId, PPPRAUserRows(answer), answer.total_count());
}

void PPPRAPages::FollowStationRow(int row)
{
    m_StationDetail->Follow(row);
}

bool PPPRAPages::CurrentStationRequest(PPPRAInfoMsg::PPPRAStationRequest* request) const
{
    const QModelIndex current = m_StationTable->View()->currentIndex();
    if (!current.isValid())
        return false;
    *request = PPPRAStationRowRequest(*m_StationTable->Model(), current.row());
    return true;
}

PPPRAInfoMsg::PPPRAStationRequest PPPRAPages::ConnectAllRequest()
{
    PPPRAInfoMsg::PPPRAStationRequest request;
    // The entry is added and left untouched, so all its fields keep their defaults.
    request.add_client_info();
    return request;
}
