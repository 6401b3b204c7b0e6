/*
 * Builds and updates the base-station and rover tabs. Each tab has a PagedTable with a search bar,
 * a DetailPanel that follows the picked row, a StationPick that tracks the row the context-menu
 * actions act on, and its own menu actions. The build steps depend on one another: BuildTabWidget,
 * then BuildTables, then BuildDetailPanels (which needs the tables' models), then
 * BuildContextMenus (which needs the base detail view). FillBase and FillRover pass one page of a
 * server answer through FillPart into a table, and return the stations whose names had been queued
 * as newly online. The Retext methods reset every text from the translation-marked arrays after a
 * language switch.
 */
#include "BaseRoverPages.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include "DetailPanel.h"
#include "KYVDefines.h"
#include "KYVQTableView.h"
#include "PagedTable.h"
#include "RowSelection.h"
#include "StationRequests.h"
#include "StationRows.h"
#include "TableColumns.h"

namespace {

// The two layouts differ only in name, column count and count label.
const PagedTable::Layout kBaseTable = {"Base", KYV_STATION_PAGE_SIZE, BASE_COLUMNS, KYV_STATION_PAGE_SIZE,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "基站总数:"), PagedTable::HideRows};
const PagedTable::Layout kRoverTable = {"Rover", KYV_STATION_PAGE_SIZE, ROVER_COLUMNS, KYV_STATION_PAGE_SIZE,
                                        QT_TRANSLATE_NOOP("DisplayWidget", "移动站总数:"), PagedTable::HideRows};

// The pages' texts, at build and at each language switch.
const char* const kBaseHeaders[BASE_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "挂载点"),       QT_TRANSLATE_NOOP("DisplayWidget", "服务类型"),
    QT_TRANSLATE_NOOP("DisplayWidget", "发送数据速度"), QT_TRANSLATE_NOOP("DisplayWidget", "数据累计发送量"),
    QT_TRANSLATE_NOOP("DisplayWidget", "在线状态"),     QT_TRANSLATE_NOOP("DisplayWidget", "累计时长"),
    QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(B)"),  QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(L)"),
    QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(H)"),  QT_TRANSLATE_NOOP("DisplayWidget", "移动站数量"),
    QT_TRANSLATE_NOOP("DisplayWidget", "上线时刻"),     QT_TRANSLATE_NOOP("DisplayWidget", "下线时刻"),
    QT_TRANSLATE_NOOP("DisplayWidget", "IP"),           QT_TRANSLATE_NOOP("DisplayWidget", "端口"),
    QT_TRANSLATE_NOOP("DisplayWidget", "ID"),
};
// Entry i is the header of column i, so the order must follow the ROVER_COL_ constants.
// RetextRoverSpeedHeader also reads kRoverHeaders[ROVER_COL_SPEED] on its own.
const char* const kRoverHeaders[ROVER_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "用户名"),        QT_TRANSLATE_NOOP("DisplayWidget", "挂载点"),
    QT_TRANSLATE_NOOP("DisplayWidget", "基站"),          QT_TRANSLATE_NOOP("DisplayWidget", "数据速度"),
    QT_TRANSLATE_NOOP("DisplayWidget", "数据量"),        QT_TRANSLATE_NOOP("DisplayWidget", "上线时刻"),
    QT_TRANSLATE_NOOP("DisplayWidget", "累计时长"),      QT_TRANSLATE_NOOP("DisplayWidget", "定位状态"),
    QT_TRANSLATE_NOOP("DisplayWidget", "卫星数"),        QT_TRANSLATE_NOOP("DisplayWidget", "差分延迟"),
    QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(B)"),   QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(L)"),
    QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(H)"),   QT_TRANSLATE_NOOP("DisplayWidget", "移动站坐标(B)"),
    QT_TRANSLATE_NOOP("DisplayWidget", "移动站坐标(L)"), QT_TRANSLATE_NOOP("DisplayWidget", "移动站坐标(H)"),
    QT_TRANSLATE_NOOP("DisplayWidget", "下线时刻"),      QT_TRANSLATE_NOOP("DisplayWidget", "IP"),
    QT_TRANSLATE_NOOP("DisplayWidget", "端口"),          QT_TRANSLATE_NOOP("DisplayWidget", "ID"),
    QT_TRANSLATE_NOOP("DisplayWidget", "GPS时间"),       QT_TRANSLATE_NOOP("DisplayWidget", "基站距离"),
    QT_TRANSLATE_NOOP("DisplayWidget", "移动站速度"),
};
// What the language switch makes of the texts that read otherwise when built.
const char* const kRoverDataHeader = QT_TRANSLATE_NOOP("DisplayWidget", "数据接收量");
const char* const kRoverSatellitesHeader = QT_TRANSLATE_NOOP("DisplayWidget", "使用卫星数");
// Used by RetextRoverSpeedHeader when the language is not Chinese.
const char* const kRoverSpeedEnglish = QT_TRANSLATE_NOOP("DisplayWidget", "Rover Speed");
const char* const kRoverDistanceLabel = QT_TRANSLATE_NOOP("DisplayWidget", "距离基站位置");
// kRoverDetailRows has 15 entries counted from 0, so row 14 is its last, the distance row.
constexpr int kRoverDistanceDetailRow = 14;

// The combo items take this order, and RetextStateCombo retexts item i from entry i.
const char* const kStateTexts[] = {QT_TRANSLATE_NOOP("DisplayWidget", "在线"),
                                   QT_TRANSLATE_NOOP("DisplayWidget", "下线"),
                                   QT_TRANSLATE_NOOP("DisplayWidget", "在线和下线")};
const char* const kMountPointText = QT_TRANSLATE_NOOP("DisplayWidget", "挂载点");
const char* const kStateText = QT_TRANSLATE_NOOP("DisplayWidget", "在线状态");
const char* const kRoverUserText = QT_TRANSLATE_NOOP("DisplayWidget", "移动站用户名");
const char* const kQueryText = QT_TRANSLATE_NOOP("DisplayWidget", "查询");
const char* const kTabTexts[] = {QT_TRANSLATE_NOOP("DisplayWidget", "基站"),
                                 QT_TRANSLATE_NOOP("DisplayWidget", "移动站")};
// The base menu in menu order: stop, remove, whitelist, blacklist, browse rovers.
const char* const kBaseMenuTexts[] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "停止基站"),   QT_TRANSLATE_NOOP("DisplayWidget", "删除基站"),
    QT_TRANSLATE_NOOP("DisplayWidget", "加入白名单"), QT_TRANSLATE_NOOP("DisplayWidget", "加入黑名单"),
    QT_TRANSLATE_NOOP("DisplayWidget", "浏览移动站"),
};
const char* const kStopRoverText = QT_TRANSLATE_NOOP("DisplayWidget", "停止移动站");

// Detail panels: the label of each row and the table column its value comes from.
using DetailRow = DetailPanel::Row;
// BuildDetailPanels hides rows by their index in this list: row 6 here is the offline time.
// Reordering entries changes which row is hidden.
const DetailRow kBaseDetailRows[] = {
    {QT_TRANSLATE_NOOP("DisplayWidget", "挂载点"), BASE_COL_NAME},
    {QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(B)"), BASE_COL_B},
    {QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(L)"), BASE_COL_L},
    {QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(H)"), BASE_COL_H},
    {QT_TRANSLATE_NOOP("DisplayWidget", "移动站数量"), BASE_COL_ROVER_COUNT},
    {QT_TRANSLATE_NOOP("DisplayWidget", "上线时刻"), BASE_COL_ONLINE_TIME},
    {QT_TRANSLATE_NOOP("DisplayWidget", "下线时刻"), BASE_COL_OFFLINE_TIME},
    {QT_TRANSLATE_NOOP("DisplayWidget", "IP"), BASE_COL_IP},
    {QT_TRANSLATE_NOOP("DisplayWidget", "端口"), BASE_COL_PORT},
};
// Counting from 0, row 6 is the rover height and row 8 the offline time, the two rows
// BuildDetailPanels hides. Row 14 is relabelled by RetextDetailPanels.
const DetailRow kRoverDetailRows[] = {
    {QT_TRANSLATE_NOOP("DisplayWidget", "挂载点"), ROVER_COL_MOUNT_POINT},
    {QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(B)"), ROVER_COL_BASE_B},
    {QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(L)"), ROVER_COL_BASE_L},
    {QT_TRANSLATE_NOOP("DisplayWidget", "基站坐标(H)"), ROVER_COL_BASE_H},
    {QT_TRANSLATE_NOOP("DisplayWidget", "移动站坐标(B)"), ROVER_COL_B},
    {QT_TRANSLATE_NOOP("DisplayWidget", "移动站坐标(L)"), ROVER_COL_L},
    {QT_TRANSLATE_NOOP("DisplayWidget", "移动站坐标(H)"), ROVER_COL_H},
    {QT_TRANSLATE_NOOP("DisplayWidget", "上线时刻"), ROVER_COL_ONLINE_TIME},
    {QT_TRANSLATE_NOOP("DisplayWidget", "下线时刻"), ROVER_COL_OFFLINE_TIME},
    {QT_TRANSLATE_NOOP("DisplayWidget", "IP"), ROVER_COL_IP},
    {QT_TRANSLATE_NOOP("DisplayWidget", "端口"), ROVER_COL_PORT},
    {QT_TRANSLATE_NOOP("DisplayWidget", "定位状态"), ROVER_COL_SOLUTION},
    {QT_TRANSLATE_NOOP("DisplayWidget", "GPS时间"), ROVER_COL_GPS_TIME},
    {QT_TRANSLATE_NOOP("DisplayWidget", "使用卫星数"), ROVER_COL_SATELLITES},
    {QT_TRANSLATE_NOOP("DisplayWidget", "和基站距离"), ROVER_COL_DISTANCE},
};

// The single-row check of the base page; its limit counts one index per column and one
// more. The box leaves the default button to focus.
const SelectionCheck kBaseSelection = {16, QMessageBox::NoIcon, nullptr,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "请选择一条记录!   "),
                                       QT_TRANSLATE_NOOP("DisplayWidget", "您选择了多条记录， 请选择一条!   "),
                                       QMessageBox::NoButton};

QHBoxLayout* NewSearchBar()
{
    auto* bar = new QHBoxLayout();
    // A 5 px margin on the left, top and right, and none at the bottom above the table.
    bar->setContentsMargins(5, 5, 5, 0);
    return bar;
}

// A label and its field, 8 px apart.
QHBoxLayout* LabelledField(QLabel* label, QWidget* field, int leftMargin, bool centredLabel)
{
    // The trailing stretch keeps the label and field packed to the left of their group.
    auto* group = new QHBoxLayout();
    group->setSpacing(8);
    group->setContentsMargins(leftMargin, 0, 0, 0);
    if (centredLabel)
        label->setAlignment(Qt::AlignCenter);
    group->addWidget(label);
    group->addWidget(field);
    group->addStretch(1);
    return group;
}

QComboBox* NewStateCombo(QWidget* page)
{
    auto* combo = new QComboBox(page);
    // Sized from its entries whenever they change (a language switch), not once at the first show.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char* state : kStateTexts)
        combo->addItem(DisplayText(state));
    return combo;
}

void RetextStateCombo(QComboBox* combo)
{
    // Bounded by both counts, so a combo with fewer items is never written past its end.
    for (int i = 0; i < int(std::size(kStateTexts)) && i < combo->count(); ++i)
        combo->setItemText(i, DisplayText(kStateTexts[i]));
}

template <size_t N>
QVector<DetailRow> DetailRows(const DetailRow (&rows)[N])
{
    // N is deduced from the array, so the vector always holds every row of the table passed in.
    return QVector<DetailRow>(std::begin(rows), std::end(rows));
}

// Takes the oldest entry of name out of the queue; true when it was there. An empty queue,
// the common case, costs no conversion of the name.
bool TakeQueued(OnlineNameQueue& queue, const std::string& name)
{
    // The Size check short-circuits, so an empty queue skips the conversion and the search.
    return queue.Size() > 0 && queue.TakeFirst(QString::fromStdString(name));
}

// The cells the stop and remove requests are built from (StationRequests.cpp): they name
// the station a pick holds.
const QVector<int> kBaseKeyColumns = {BASE_COL_ID, BASE_COL_NAME};
// For rovers, the name and mount point come along with the id.
const QVector<int> kRoverKeyColumns = {ROVER_COL_ID, ROVER_COL_NAME, ROVER_COL_MOUNT_POINT};

// The panel shows the picked row, or nothing.
StationPick::ShowRow PanelShows(DetailPanel& panel)
{
    return [&panel](int row) {
        // A negative row means the pick was dropped, so the panel is emptied instead of following
        // a row.
        if (row < 0) {
            panel.Clear();
            return;
        }
        panel.Follow(row);
        // Repaints at once, because following a new row may not change the model that the view
        // watches.
        panel.View()->viewport()->update();
    };
}

// One part of a page through the pick: a new page may end a pick that waited for its row.
int FillPart(PagedTable& table, StationPick& pick, int sessionId, const QVector<QStringList>& rows, int totalCount)
{
    // Compares the session against the id the table held before this Fill, so the pick learns
    // whether this part starts a new query.
    pick.BeforePart(sessionId != table.LastSessionId());
    const int first = table.Fill(sessionId, rows, totalCount);
    // The range is capped at the model's row count. For example, first 20 with 25 rows and 40
    // model rows gives rows 20 to 40.
    pick.AfterPart(first, std::min(first + rows.size(), table.Model()->rowCount()));
    return first;
}

} // namespace

BaseRoverPages::BaseRoverPages() = default;
BaseRoverPages::~BaseRoverPages() = default;

void BaseRoverPages::BuildTabWidget(QWidget* stationPage)
{
    m_TabWidget = new QTabWidget(stationPage);
    // Tabs sit below the pages. The grid, with no spacing or margins, lets the tab widget fill the
    // whole station page.
    m_TabWidget->setTabPosition(QTabWidget::South);
    auto* layout = new QGridLayout(stationPage);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_TabWidget);
}

void BaseRoverPages::BuildTables(QObject* owner)
{
    // The pages have no parent until addTab at the end of this method takes them into the tab
    // widget, which needs BuildTabWidget to have run.
    m_BasePage = new QWidget();
    m_RoverPage = new QWidget();

    // Base page: mount-point search, the hidden online-state choice, the query button.
    m_BaseTable = std::make_unique<PagedTable>(kBaseTable, m_BasePage, owner);
    m_BaseMountPointEdit = new QLineEdit(m_BasePage);
    m_BaseMountPointEdit->setFixedWidth(150);
    m_BaseStateLabel = new QLabel(DisplayText(kStateText), m_BasePage);
    m_BaseStateCombo = NewStateCombo(m_BasePage);
    m_BaseQueryBtn = new QPushButton(DisplayText(kQueryText), m_BasePage);
    auto* baseBar = NewSearchBar();
    m_BaseMountPointLabel = new QLabel(DisplayText(kMountPointText), m_BasePage);
    baseBar->addLayout(LabelledField(m_BaseMountPointLabel, m_BaseMountPointEdit, 0, true), 0);
    baseBar->addLayout(LabelledField(m_BaseStateLabel, m_BaseStateCombo, 15, true), 1);
    baseBar->addWidget(m_BaseQueryBtn, 2, Qt::AlignRight);
    m_BaseTable->SetUpSearchPage(baseBar, kBaseHeaders, BASE_COLUMNS);
    // Hides every column whose constant lies from BASE_COL_B to BASE_COL_ID. Those values are
    // shown through the detail panel instead.
    for (int column = BASE_COL_B; column <= BASE_COL_ID; ++column)
        m_BaseTable->View()->setColumnHidden(column, true);
    // The state label and combo are laid out and retexted, but they stay hidden.
    m_BaseStateLabel->hide();
    m_BaseStateCombo->hide();

    // Rover page: mount-point and user-name search, the hidden online-state choice.
    m_RoverTable = std::make_unique<PagedTable>(kRoverTable, m_RoverPage, owner);
    m_RoverMountPointEdit = new QLineEdit(m_RoverPage);
    m_RoverMountPointEdit->setFixedWidth(200);
    m_RoverUserNameEdit = new QLineEdit(m_RoverPage);
    m_RoverUserNameEdit->setFixedWidth(200);
    m_RoverStateLabel = new QLabel(DisplayText(kStateText), m_RoverPage);
    m_RoverStateCombo = NewStateCombo(m_RoverPage);
    m_RoverQueryBtn = new QPushButton(DisplayText(kQueryText), m_RoverPage);
    auto* roverBar = NewSearchBar();
    m_RoverMountPointLabel = new QLabel(DisplayText(kMountPointText), m_RoverPage);
    m_RoverUserNameLabel = new QLabel(DisplayText(kRoverUserText), m_RoverPage);
    roverBar->addLayout(LabelledField(m_RoverMountPointLabel, m_RoverMountPointEdit, 0, false), 0);
    roverBar->addLayout(LabelledField(m_RoverUserNameLabel, m_RoverUserNameEdit, 15, false), 1);
    roverBar->addLayout(LabelledField(m_RoverStateLabel, m_RoverStateCombo, 15, false), 2);
    roverBar->addWidget(m_RoverQueryBtn, 3, Qt::AlignRight);
    m_RoverTable->SetUpSearchPage(roverBar, kRoverHeaders, ROVER_COLUMNS);
    // Hides every rover column from ROVER_COL_BASE_B to ROVER_COL_GPS_TIME, as on the base page.
    for (int column = ROVER_COL_BASE_B; column <= ROVER_COL_GPS_TIME; ++column)
        m_RoverTable->View()->setColumnHidden(column, true);
    // Lets the operator drag rover column widths.
    m_RoverTable->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_RoverStateLabel->hide();
    m_RoverStateCombo->hide();

    // Tab 0 is the base page and tab 1 the rover page, which RetextTabs and ShowDetailOfTab rely
    // on.
    m_TabWidget->addTab(m_BasePage, DisplayText(kTabTexts[0]));
    m_TabWidget->addTab(m_RoverPage, DisplayText(kTabTexts[1]));
}

void BaseRoverPages::BuildDetailPanels(QWidget* holder, QObject* owner)
{
    // The panels read the tables' models, so BuildTables must run first. The id column is passed
    // to each panel as its key.
    m_BaseDetail = std::make_unique<DetailPanel>(m_BaseTable->Model(), BASE_COL_ID, DetailRows(kBaseDetailRows),
                                                 holder, owner);
    m_RoverDetail = std::make_unique<DetailPanel>(m_RoverTable->Model(), ROVER_COL_ID, DetailRows(kRoverDetailRows),
                                                  holder, owner);
    m_BaseDetail->View()->setRowHidden(6, true);   // logout time
    m_RoverDetail->View()->setRowHidden(6, true);  // rover height
    m_RoverDetail->View()->setRowHidden(8, true);  // logout time
    // Both detail views share one grid cell column; ShowDetailOfTab shows one and hides the other.
    auto* layout = new QGridLayout(holder);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_BaseDetail->View(), 0, 0);
    layout->addWidget(m_RoverDetail->View(), 1, 0);
    // PanelShows binds the panel by reference, so the picks are made only once the panels exist.
    m_BasePick = std::make_unique<StationPick>(m_BaseTable->View(), kBaseKeyColumns, PanelShows(*m_BaseDetail));
    m_RoverPick = std::make_unique<StationPick>(m_RoverTable->View(), kRoverKeyColumns, PanelShows(*m_RoverDetail));
}

void BaseRoverPages::BuildContextMenus()
{
    // Needs BuildTables and BuildDetailPanels, for the table views and the base detail view.
    KYVQTableView* baseView = m_BaseTable->View();
    KYVQTableView* roverView = m_RoverTable->View();
    // The list entries belong to the base detail table, though its menu is the base table's.
    QObject* const parents[] = {baseView, baseView, m_BaseDetail->View(), m_BaseDetail->View(), baseView};
    QAction** const entries[] = {&m_StopBaseAction, &m_RemoveBaseAction, &m_AddToWhitelistAction,
                                 &m_AddToBlacklistAction, &m_BrowseRoverAction};
    // Entry i takes its text from kBaseMenuTexts[i], so entries, parents and texts must keep the
    // same order.
    for (int i = 0; i < int(std::size(entries)); ++i) {
        *entries[i] = new QAction(DisplayText(kBaseMenuTexts[i]), parents[i]);
        baseView->addAction(*entries[i]);
    }
    m_StopRoverAction = new QAction(DisplayText(kStopRoverText), roverView);
    // Stays disabled until EnableRoverByPress reports a press on a cell.
    m_StopRoverAction->setEnabled(false);
    roverView->addAction(m_StopRoverAction);
    // With ActionsContextMenu, each view's added actions make up its right-click menu.
    baseView->setContextMenuPolicy(Qt::ActionsContextMenu);
    roverView->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void BaseRoverPages::RetextRoverSpeedHeader(bool chinese)
{
    // A new item replaces the old one.
    m_RoverTable->Model()->setHorizontalHeaderItem(
        ROVER_COL_SPEED,
        new QStandardItem(DisplayText(chinese ? kRoverHeaders[ROVER_COL_SPEED] : kRoverSpeedEnglish)));
}

void BaseRoverPages::RetextBasePage()
{
    m_BaseMountPointLabel->setText(DisplayText(kMountPointText));
    m_BaseStateLabel->setText(DisplayText(kStateText));
    m_BaseQueryBtn->setText(DisplayText(kQueryText));
    RetextStateCombo(m_BaseStateCombo);
    // The paging bar is retexted by the table itself.
    m_BaseTable->RetranslatePagingBar();
}

void BaseRoverPages::RetextRoverPage()
{
    m_RoverMountPointLabel->setText(DisplayText(kMountPointText));
    m_RoverUserNameLabel->setText(DisplayText(kRoverUserText));
    m_RoverStateLabel->setText(DisplayText(kStateText));
    m_RoverQueryBtn->setText(DisplayText(kQueryText));
    RetextStateCombo(m_RoverStateCombo);
    m_RoverTable->RetranslatePagingBar();
}

void BaseRoverPages::RetextTabs()
{
    // Texts follow tab index: 0 base, 1 rover.
    for (int i = 0; i < int(std::size(kTabTexts)); ++i)
        m_TabWidget->setTabText(i, DisplayText(kTabTexts[i]));
}

void BaseRoverPages::RetextContextMenus()
{
    QAction* const entries[] = {m_StopBaseAction, m_RemoveBaseAction, m_AddToWhitelistAction, m_AddToBlacklistAction,
                                m_BrowseRoverAction};
    // Same order as BuildContextMenus, so each action gets back its own text.
    for (int i = 0; i < int(std::size(entries)); ++i)
        entries[i]->setText(DisplayText(kBaseMenuTexts[i]));
    m_StopRoverAction->setText(DisplayText(kStopRoverText));
}

void BaseRoverPages::RetextDetailPanels()
{
    m_BaseDetail->Retext();
    m_RoverDetail->Retext();
    // The item lookup may return null, so the text is set only when the row exists. It runs after
    // Retext so that this label, rather than the one in kRoverDetailRows, is what stays.
    if (QStandardItem* distance = m_RoverDetail->Model()->item(kRoverDistanceDetailRow, 0))
        distance->setText(DisplayText(kRoverDistanceLabel));
}

void BaseRoverPages::RetextHeaders()
{
    m_BaseTable->RetextHeaders(kBaseHeaders, BASE_COLUMNS);
    m_RoverTable->RetextHeaders(kRoverHeaders, ROVER_COL_SPEED);  // the speed header has its own step
    // These run after RetextHeaders, so their texts, which differ from kRoverHeaders, win whatever
    // RetextHeaders wrote there.
    m_RoverTable->Model()->horizontalHeaderItem(ROVER_COL_DATA)->setText(DisplayText(kRoverDataHeader));
    m_RoverTable->Model()->horizontalHeaderItem(ROVER_COL_SATELLITES)->setText(DisplayText(kRoverSatellitesHeader));
}

void BaseRoverPages::SetBaseQuery()
{
    // The search texts are taken at query time, so later typing leaves the query unchanged until
    // the next query.
    m_BaseTable->ResetPaging();
    m_BaseQueryMountPoint = m_BaseMountPointEdit->text();
}

void BaseRoverPages::SetRoverQuery()
{
    m_RoverTable->ResetPaging();
    m_RoverQueryMountPoint = m_RoverMountPointEdit->text();
    m_RoverQueryUserName = m_RoverUserNameEdit->text();
}

void BaseRoverPages::SetRoverSearch(const QString& mountPoint)
{
    // Fills the edits only. The query itself changes only when SetRoverQuery runs.
    m_RoverMountPointEdit->setText(mountPoint);
    m_RoverUserNameEdit->clear();
}

void BaseRoverPages::QueueOnlineName(int stationType, const QString& name)
{
    // Type 0 is the base queue and type 1 the rover queue; any other type is ignored. The same
    // name may be queued more than once.
    if (stationType != 0 && stationType != 1)
        return;
    (stationType == 0 ? m_OnlineBaseNames : m_OnlineRoverNames).Append(name);
}

void BaseRoverPages::DropOnlineName(int stationType, const QString& name)
{
    if (stationType != 0 && stationType != 1)
        return;
    OnlineNameQueue& queue = stationType == 0 ? m_OnlineBaseNames : m_OnlineRoverNames;
    // Repeats until TakeFirst finds no more, so every queued copy of the name is removed.
    while (queue.TakeFirst(name)) {
    }
}

int BaseRoverPages::QueuedNameCount(int stationType) const
{
    // Any type other than 0, such as 5, reads the rover queue's size.
    return stationType == 0 ? m_OnlineBaseNames.Size() : m_OnlineRoverNames.Size();
}

QVector<BaseRoverPages::OnlineStation> BaseRoverPages::FillBase(const StationInfoMsg::BaseStationInfoResponse& answer,
                                                                int sessionId)
{
    // The answer is read during this call only.
    FillPart(*m_BaseTable, *m_BasePick, sessionId, BaseStationRows(answer), answer.total_count());
    QVector<OnlineStation> online;
    for (int i = 0; i < answer.base_station_info_size(); ++i) {
        const StationInfoMsg::BaseStationInfo& base = answer.base_station_info(i);
        // Each matching row takes one queued copy. A base is returned whatever its position,
        // unlike a rover.
        if (TakeQueued(m_OnlineBaseNames, base.access_point())) {
            const StationInfoMsg::BLH& blh = base.base_station_blh();
            online.append({base.access_point(), blh.b(), blh.l(), blh.h()});
        }
    }
    return online;
}

QVector<BaseRoverPages::OnlineStation> BaseRoverPages::FillRover(
    const StationInfoMsg::RoverStationInfoResponse& answer, int sessionId)
{
    FillPart(*m_RoverTable, *m_RoverPick, sessionId, RoverStationRows(answer), answer.total_count());
    QVector<OnlineStation> online;
    for (int i = 0; i < answer.rover_station_info_size(); ++i) {
        const StationInfoMsg::RoverStationInfo& rover = answer.rover_station_info(i);
        const StationInfoMsg::BLH& blh = rover.rover_station_blh();
        // A rover without a position yet stays queued for a later fill.
        const bool placed = blh.b() != 0 || blh.l() != 0 || blh.h() != 0;
        // placed is tested first, so a rover with no position does not use up its queued name.
        if (placed && TakeQueued(m_OnlineRoverNames, rover.rover_station_name()))
            online.append({rover.rover_station_name(), blh.b(), blh.l(), blh.h()});
    }
    return online;
}

bool BaseRoverPages::SelectedBaseName(QWidget* parent, std::string& name) const
{
    // A negative row means SelectedRow refused the selection.
    const int row = SelectedRow(parent, *m_BaseTable->View(), kBaseSelection);
    if (row < 0)
        return false;
    // For example, the pick may be on row 3 while the selection sits on row 5; the name is read
    // only when both agree.
    if (row != m_BasePick->ActionRow()) {
        // A selected row that does not show the pick (hidden, or its page not shown) is
        // nothing the operator chose there.
        ShowSelectionFault(parent, kBaseSelection, SelectionFault::Nothing);
        return false;
    }
    name = BaseStationRowName(*m_BaseTable->Model(), row).toStdString();
    return true;
}

bool BaseRoverPages::PickedBaseRequest(StationInfoMsg::BaseStationInfoRequest* request) const
{
    // Uses the pick from the last press, not the table's current selection.
    const int row = m_BasePick->ActionRow();
    if (row < 0)
        return false;
    *request = BaseStationRowRequest(*m_BaseTable->Model(), row);
    return true;
}

bool BaseRoverPages::PickedRoverRequest(StationInfoMsg::RoverStationInfoRequest* request) const
{
    const int row = m_RoverPick->ActionRow();
    if (row < 0)
        return false;
    *request = RoverStationRowRequest(*m_RoverTable->Model(), row);
    return true;
}

// onCell tells whether the press hit a row. Stop and the two list entries are decided only for a
// super user on a valid index.
void BaseRoverPages::EnableBaseByPress(bool onCell, const QModelIndex& index, bool superUser)
{
    QAction* const entries[] = {m_StopBaseAction, m_RemoveBaseAction, m_AddToWhitelistAction, m_AddToBlacklistAction,
                                m_BrowseRoverAction};
    if (!onCell) {
        // A press below the rows: no pick, and no entry is offered.
        m_BasePick->Drop();
        for (QAction* entry : entries)
            entry->setVisible(false);
        return;
    }
    for (QAction* entry : entries)
        entry->setVisible(true);
    // Remove and browse come back on every press on a cell. Stop and the list entries otherwise
    // keep their last enabled state.
    m_RemoveBaseAction->setEnabled(true);
    m_BrowseRoverAction->setEnabled(true);
    if (!superUser || !index.isValid())
        return;
    const QStandardItem* item = m_BaseTable->Model()->item(index.row(), BASE_COL_STATE);
    const QString state = item ? item->text() : QString();
    // The state is compared as displayed text. Status 2 offers the whitelist only and leaves stop
    // as it was; any other state offers the blacklist, and stop only for status 1.
    if (state == OnlineStatusText(2)) {
        m_AddToBlacklistAction->setEnabled(false);
        m_AddToWhitelistAction->setEnabled(true);
    } else {
        m_AddToBlacklistAction->setEnabled(true);
        m_AddToWhitelistAction->setEnabled(false);
        m_StopBaseAction->setEnabled(state == OnlineStatusText(1));
    }
}

void BaseRoverPages::EnableRoverByPress(bool onCell)
{
    // A press off the rows drops the pick. The entry is enabled only for a press on a cell.
    if (!onCell)
        m_RoverPick->Drop();
    m_StopRoverAction->setEnabled(onCell);
}

void BaseRoverPages::ShowDetailOfTab(int index)
{
    QTableView* const base = m_BaseDetail->View();
    QTableView* const rover = m_RoverDetail->View();
    // Index 0 shows the base panel and index 1 the rover panel. A panel already shown, or any
    // other index, changes nothing.
    if (index == 0 && base->isHidden()) {
        rover->hide();
        base->show();
    } else if (index == 1 && rover->isHidden()) {
        base->hide();
        rover->show();
    }
}
