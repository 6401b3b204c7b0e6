#include "DisplayWidget.h"

#include <iterator>
#include <limits>

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "DetailPanel.h"
#include "DialogCommon.h"
#include "KYVQTableView.h"
#include "Log.h"
#include "LogPaneWriter.h"
#include "MapStations.h"
#include "MapWidget.h"
#include "PPPRAPages.h"
#include "PagedTable.h"
#include "RowSelection.h"
#include "StationMenuTexts.h"
#include "StationRequests.h"
#include "StationRows.h"
#include "StationStore.h"
#include "TableColumns.h"
#include "UpdClientPage.h"

namespace {

constexpr int kDisplayTimerMs = 1000;
constexpr int kRoverDistanceDetailRow = 14;

// The six paged tables. The user table alone removes its rows and re-creates them.
const PagedTable::Layout kBaseTable = {"Base", KYV_STATION_PAGE_SIZE, BASE_COLUMNS, KYV_STATION_PAGE_SIZE,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "基站总数:"), PagedTable::HideRows};
const PagedTable::Layout kRoverTable = {"Rover", KYV_STATION_PAGE_SIZE, ROVER_COLUMNS, KYV_STATION_PAGE_SIZE,
                                        QT_TRANSLATE_NOOP("DisplayWidget", "移动站总数:"), PagedTable::HideRows};
const PagedTable::Layout kUserTable = {"User", KYV_STATION_PAGE_SIZE, USER_COLUMNS, KYV_STATION_PAGE_SIZE,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "账号总数:"), PagedTable::RemoveRows};

// Headers as the builders first set them.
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
const char* const kUserHeaders[USER_COLUMNS] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "用户角色"), QT_TRANSLATE_NOOP("DisplayWidget", "用户名"),
    QT_TRANSLATE_NOOP("DisplayWidget", "密码"),     QT_TRANSLATE_NOOP("DisplayWidget", "注册时间"),
    QT_TRANSLATE_NOOP("DisplayWidget", "联系人"),   QT_TRANSLATE_NOOP("DisplayWidget", "联系电话"),
    QT_TRANSLATE_NOOP("DisplayWidget", "邮箱"),     QT_TRANSLATE_NOOP("DisplayWidget", "QQ号"),
    QT_TRANSLATE_NOOP("DisplayWidget", "单位"),     QT_TRANSLATE_NOOP("DisplayWidget", "ID"),
    QT_TRANSLATE_NOOP("DisplayWidget", "有效时间"),
};
const char* const kUserTypeTexts[] = {QT_TRANSLATE_NOOP("DisplayWidget", "基站用户"),
                                      QT_TRANSLATE_NOOP("DisplayWidget", "移动站用户"),
                                      QT_TRANSLATE_NOOP("DisplayWidget", "管理员")};
const char* const kStateTexts[] = {QT_TRANSLATE_NOOP("DisplayWidget", "在线"),
                                   QT_TRANSLATE_NOOP("DisplayWidget", "下线"),
                                   QT_TRANSLATE_NOOP("DisplayWidget", "在线和下线")};

// Detail panels: the label of each row and the table column its value comes from.
using DetailRow = DetailPanel::Row;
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

// The single-row checks of the base and user pages; the base table's limit counts
// one index per column and one more. Qt's information box makes its one button default,
// the base box leaves it to focus. Deleting a user asks for a row without a box.
const SelectionCheck kBaseSelection = {16, QMessageBox::NoIcon, nullptr,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "请选择一条记录!   "),
                                       QT_TRANSLATE_NOOP("DisplayWidget", "您选择了多条记录， 请选择一条!   "),
                                       QMessageBox::NoButton};
const SelectionCheck kUserSelection = {USER_COLUMNS, QMessageBox::Information,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "提示"),
                                       QT_TRANSLATE_NOOP("DisplayWidget", "请选择要修改的用户！！！"),
                                       QT_TRANSLATE_NOOP("DisplayWidget", "您选择了多个用户， 请选择一个！！！"),
                                       QMessageBox::Ok};
const SelectionCheck kUserDeletion = {std::numeric_limits<int>::max(), QMessageBox::NoIcon, nullptr, nullptr,
                                      nullptr, QMessageBox::NoButton};
// Names of stations that came online, waiting to be drawn, per station type.
constexpr int kOnlineNameQueueLimit = 10000;

QHBoxLayout* NewSearchBar()
{
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(5, 5, 5, 0);
    return bar;
}

// A label and its field, 8 px apart.
QHBoxLayout* LabelledField(QLabel* label, QWidget* field, int leftMargin, bool centredLabel)
{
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
    for (const char* state : kStateTexts)
        combo->addItem(DisplayText(state));
    return combo;
}

template <size_t N>
QVector<DetailRow> DetailRows(const DetailRow (&rows)[N])
{
    return QVector<DetailRow>(std::begin(rows), std::end(rows));
}

void RetextCombo(QComboBox* combo, const char* const* texts, int count)
{
    for (int i = 0; i < count && i < combo->count(); ++i)
        combo->setItemText(i, DisplayText(texts[i]));
}

QGridLayout* NewGridLayout(QWidget* owner)
{
    auto* layout = new QGridLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Clears the selection of a view that has a selection model.
void ClearSelection(QTableView* view)
{
    if (QItemSelectionModel* selection = view->selectionModel())
        selection->clearSelection();
}

} // namespace

DisplayWidget::DisplayWidget(QWidget* parent)
    : QWidget(parent)
    , m_UpdPage(std::make_unique<UpdClientPage>())
    , m_PPPRAPages(std::make_unique<PPPRAPages>())
    , m_LoginBaseStationNames(kOnlineNameQueueLimit)
    , m_LoginRoverStationNames(kOnlineNameQueueLimit)
{
    InitWidget();
    InitContextMenus();
    InitObjectNames();
    SetButtonIcon(m_BaseStationBtn, ":/Resources/base_station.png");
    SetButtonIcon(m_MoveStationBtn, ":/Resources/move_station.PNG");
    SetButtonIcon(m_MapBtn, ":/Resources/map.png");
    SetButtonIcon(m_UpdServerBtn, ":/Resources/upd_client.png");
    SetButtonIcon(m_PPPRAStationBtn, ":/Resources/ReferenceStation.png");
    SetButtonIcon(m_PPPRAUserBtn, ":/Resources/ReferenceUser.png");
    m_UpdServerBtn->setIconSize(QSize(55, 55));
    m_UpdServerBtn->setFixedSize(60, 60);
    InitConnections();
    m_LoginUserRole = 0;
    m_MapSiteShowType = KYV_MAP_SHOW_SITE_CASTER;
    // Without a log file the client goes on; its lines then go to stderr.
    Log_Init("KYVShell");
    BaseStationBtnClickedSlot();
    // The display timer redraws the map's rovers every second while the map page is
    // shown and the rover table holds one to draw; else it rests, so a client with no
    // rovers (not logged in, above all) or on another page is not woken for nothing.
    QStandardItemModel* rovers = m_RoverTable->Model();
    connect(rovers, &QAbstractItemModel::dataChanged, this, &DisplayWidget::FollowRoversOnMap);
    connect(rovers, &QAbstractItemModel::rowsInserted, this, &DisplayWidget::FollowRoversOnMap);
    connect(rovers, &QAbstractItemModel::rowsRemoved, this, &DisplayWidget::FollowRoversOnMap);
    connect(rovers, &QAbstractItemModel::modelReset, this, &DisplayWidget::FollowRoversOnMap);
    FollowRoversOnMap();
}

bool DisplayWidget::MapShown() const
{
    return m_MapWidget->isVisibleTo(this);
}

void DisplayWidget::FollowRoversOnMap()
{
    const bool rovers = MapShown() && HasRoverForMap(*m_RoverTable->Model());
    if (rovers && !m_DisplayTimer.isActive())
        m_DisplayTimer.start(kDisplayTimerMs);
    else if (!rovers && m_DisplayTimer.isActive())
        m_DisplayTimer.stop();
}

DisplayWidget::~DisplayWidget()
{
    m_DisplayTimer.stop();
}

// ---- Construction -----------------------------------------------------------

void DisplayWidget::InitWidget()
{
    m_LeftDisplayWidget = new QWidget();
    m_RightDisplayWidget = new QWidget();
    CreateMainSplitter();
    CreateChildWidgets();
    m_QueryUserTypeIndex = m_UserTypeCombo->currentIndex();
    m_QueryUserAccount = m_UserAccountEdit->text();
}

void DisplayWidget::CreateMainSplitter()
{
    m_MainSplitter = new QSplitter(Qt::Horizontal, this);
    m_MainSplitter->setHandleWidth(1);
    m_MainSplitter->addWidget(m_LeftDisplayWidget);
    m_MainSplitter->addWidget(m_RightDisplayWidget);
    NewGridLayout(this)->addWidget(m_MainSplitter);
    SetSplitterRatio(m_MainSplitter, 1, 9, width());
}

void DisplayWidget::CreateChildWidgets()
{
    CreateLeftDisplayWidget();
    CreateRightDisplayWidget();
}

void DisplayWidget::CreateLeftDisplayWidget()
{
    struct Entry { QPushButton** button; QLabel** label; const char* caption; bool shown; };
    const Entry entries[] = {
        {&m_BaseStationBtn, &m_BaseStationLabel, QT_TR_NOOP("数据服务"), true},
        {&m_MoveStationBtn, &m_MoveStationLabel, QT_TR_NOOP("用户"), true},
        {&m_MapBtn, &m_MapLabel, QT_TR_NOOP("地图"), true},
        {&m_UpdServerBtn, &m_UpdServerLabel, QT_TR_NOOP("UPD服务"), false},
        {&m_PPPRAStationBtn, &m_PPPRAStationLabel, QT_TR_NOOP("PPP-RTK站点"), false},
        {&m_PPPRAUserBtn, &m_PPPRAUserLabel, QT_TR_NOOP("PPP-RTK用户"), false},
    };
    auto* column = new QVBoxLayout(m_LeftDisplayWidget);
    for (const Entry& entry : entries) {
        *entry.button = new QPushButton(m_LeftDisplayWidget);
        *entry.label = new QLabel(tr(entry.caption), m_LeftDisplayWidget);
        (*entry.label)->setAlignment(Qt::AlignCenter);
        auto* box = new QVBoxLayout();
        box->setSpacing(8);
        box->setAlignment(Qt::AlignCenter);
        if (entry.shown) {
            // Entries 1 to 3: button and caption in one box.
            box->addWidget(*entry.button, 0, Qt::AlignCenter);
            box->addWidget(*entry.label, 0, Qt::AlignCenter);
        } else {
            // Entries 4 to 6: button and caption each in a box of its own, inside the outer one.
            auto* buttonBox = new QVBoxLayout();
            buttonBox->setAlignment(Qt::AlignCenter);
            buttonBox->addWidget(*entry.button, 0, Qt::AlignCenter);
            auto* labelBox = new QVBoxLayout();
            labelBox->addWidget(*entry.label, 0, Qt::AlignCenter);
            box->addLayout(buttonBox);
            box->addLayout(labelBox);
            (*entry.button)->hide();
            (*entry.label)->hide();
        }
        column->addLayout(box);
    }
    column->setAlignment(Qt::AlignTop);
    column->setSpacing(15);
    column->setContentsMargins(30, 30, 30, 30);
}

void DisplayWidget::CreateRightDisplayWidget()
{
    m_PageAndLogWidget = new QWidget();
    m_DetailArea = new QWidget();
    m_RightSplitter = new QSplitter(Qt::Horizontal, m_RightDisplayWidget);
    m_RightSplitter->addWidget(m_PageAndLogWidget);
    m_RightSplitter->addWidget(m_DetailArea);
    m_RightSplitter->setHandleWidth(1);
    SetSplitterRatio(m_RightSplitter, 7, 2, m_RightDisplayWidget->width());
    CreatePageAndLogArea();
    CreateDetailPanels();
    NewGridLayout(m_RightDisplayWidget)->addWidget(m_RightSplitter);
    m_UPDServerWidget->hide();
    m_StationWidget->hide();
    m_MapWidget->hide();
    m_PPPRAStationWidget->hide();
    m_PPPRAUserWidget->hide();
    m_DetailArea->hide();
    m_UPDLBTabWidget->hide();
}

void DisplayWidget::CreatePageAndLogArea()
{
    m_PageArea = new QWidget();
    m_RLBottomWidget = new QWidget();
    m_PageLogSplitter = new QSplitter(Qt::Vertical, m_PageAndLogWidget);
    m_PageLogSplitter->addWidget(m_PageArea);
    m_PageLogSplitter->addWidget(m_RLBottomWidget);
    m_PageLogSplitter->setHandleWidth(1);
    SetSplitterRatio(m_PageLogSplitter, 5, 2, m_PageAndLogWidget->height());
    CreatePages();
    CreateLogTabs();
    NewGridLayout(m_PageAndLogWidget)->addWidget(m_PageLogSplitter);
}

void DisplayWidget::CreatePages()
{
    m_StationWidget = new QWidget(m_PageArea);
    m_QueryWidget = new QWidget(m_PageArea);
    m_MapWidget = new MapWidget(m_PageArea);
    m_UPDServerWidget = new QWidget(m_PageArea);
    m_PPPRAStationWidget = new QWidget(m_PageArea);
    m_PPPRAUserWidget = new QWidget(m_PageArea);
    CreateStationTabWidget();
    CreateUserPage();
    CreateUpdClientPage();
    CreatePPPRAStationPage();
    CreatePPPRAUserPage();
    QGridLayout* pages = NewGridLayout(m_PageArea);
    int row = 0;
    for (QWidget* page : {m_StationWidget, m_QueryWidget, static_cast<QWidget*>(m_MapWidget), m_UPDServerWidget,
                          m_PPPRAStationWidget, m_PPPRAUserWidget}) {
        pages->addWidget(page, row++, 0);
    }
}

void DisplayWidget::CreateStationTabWidget()
{
    m_StationTabWidget = new QTabWidget(m_StationWidget);
    m_StationTabWidget->setTabPosition(QTabWidget::South);
    CreateBaseMoveStationTables();
    NewGridLayout(m_StationWidget)->addWidget(m_StationTabWidget);
}

void DisplayWidget::CreateBaseMoveStationTables()
{
    m_BasePage = new QWidget();
    m_RoverPage = new QWidget();

    // Base page: mount-point search, the hidden online-state choice, the query button.
    m_BaseTable = std::make_unique<PagedTable>(kBaseTable, m_BasePage, this);
    m_BaseMountPointEdit = new QLineEdit(m_BasePage);
    m_BaseMountPointEdit->setFixedWidth(150);
    m_BaseStateLabel = new QLabel(tr("在线状态"), m_BasePage);
    m_BaseStateCombo = NewStateCombo(m_BasePage);
    m_BaseQueryBtn = new QPushButton(tr("查询"), m_BasePage);
    auto* baseBar = NewSearchBar();
    m_BaseMountPointLabel = new QLabel(tr("挂载点"), m_BasePage);
    baseBar->addLayout(LabelledField(m_BaseMountPointLabel, m_BaseMountPointEdit, 0, true), 0);
    baseBar->addLayout(LabelledField(m_BaseStateLabel, m_BaseStateCombo, 15, true), 1);
    baseBar->addWidget(m_BaseQueryBtn, 2, Qt::AlignRight);
    m_BaseTable->SetUpSearchPage(baseBar, kBaseHeaders, BASE_COLUMNS);
    for (int column = BASE_COL_B; column <= BASE_COL_ID; ++column)
        m_BaseTable->View()->setColumnHidden(column, true);
    m_BaseStateLabel->hide();
    m_BaseStateCombo->hide();

    // Rover page: mount-point and user-name search, the hidden online-state choice.
    m_RoverTable = std::make_unique<PagedTable>(kRoverTable, m_RoverPage, this);
    m_RoverMountPointEdit = new QLineEdit(m_RoverPage);
    m_RoverMountPointEdit->setFixedWidth(200);
    m_RoverUserNameEdit = new QLineEdit(m_RoverPage);
    m_RoverUserNameEdit->setFixedWidth(200);
    m_RoverStateLabel = new QLabel(tr("在线状态"), m_RoverPage);
    m_RoverStateCombo = NewStateCombo(m_RoverPage);
    m_RoverQueryBtn = new QPushButton(tr("查询"), m_RoverPage);
    auto* roverBar = NewSearchBar();
    m_RoverMountPointLabel = new QLabel(tr("挂载点"), m_RoverPage);
    m_RoverUserNameLabel = new QLabel(tr("移动站用户名"), m_RoverPage);
    roverBar->addLayout(LabelledField(m_RoverMountPointLabel, m_RoverMountPointEdit, 0, false), 0);
    roverBar->addLayout(LabelledField(m_RoverUserNameLabel, m_RoverUserNameEdit, 15, false), 1);
    roverBar->addLayout(LabelledField(m_RoverStateLabel, m_RoverStateCombo, 15, false), 2);
    roverBar->addWidget(m_RoverQueryBtn, 3, Qt::AlignRight);
    m_RoverTable->SetUpSearchPage(roverBar, kRoverHeaders, ROVER_COLUMNS);
    for (int column = ROVER_COL_BASE_B; column <= ROVER_COL_GPS_TIME; ++column)
        m_RoverTable->View()->setColumnHidden(column, true);
    m_RoverTable->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_RoverStateLabel->hide();
    m_RoverStateCombo->hide();

    m_StationTabWidget->addTab(m_BasePage, tr("基站"));
    m_StationTabWidget->addTab(m_RoverPage, tr("移动站"));
}

void DisplayWidget::CreateUserPage()
{
    m_UserTable = std::make_unique<PagedTable>(kUserTable, m_QueryWidget, this);
    m_UserTypeLabel = new QLabel(tr("用户类型"), m_QueryWidget);
    m_UserTypeCombo = new QComboBox(m_QueryWidget);
    for (const char* type : kUserTypeTexts)
        m_UserTypeCombo->addItem(tr(type));
    m_UserAccountLabel = new QLabel(tr("账号"), m_QueryWidget);
    m_UserAccountEdit = new QLineEdit(m_QueryWidget);
    m_UserAccountEdit->setFixedWidth(200);
    m_UserQueryBtn = new QPushButton(tr("查询"), m_QueryWidget);

    auto* typeGroup = new QHBoxLayout();
    typeGroup->setSpacing(8);
    typeGroup->addWidget(m_UserTypeLabel, 0, Qt::AlignLeft);
    typeGroup->addWidget(m_UserTypeCombo, 1, Qt::AlignLeft);
    auto* accountGroup = new QHBoxLayout();
    accountGroup->setSpacing(8);
    accountGroup->setContentsMargins(20, 0, 0, 0);
    accountGroup->addWidget(m_UserAccountLabel, 0, Qt::AlignLeft);
    accountGroup->addWidget(m_UserAccountEdit, 1, Qt::AlignLeft);
    auto* bar = NewSearchBar();
    bar->addLayout(typeGroup, 0);
    bar->addLayout(accountGroup, 1);
    bar->addWidget(m_UserQueryBtn, 2, Qt::AlignRight);

    QStandardItemModel* model = m_UserTable->Model();
    for (int column = 0; column < model->columnCount(); ++column)
        model->setHorizontalHeaderItem(column, new QStandardItem(tr(kUserHeaders[column])));
    m_UserTable->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_UserTable->View()->setColumnHidden(USER_COL_ROLE, true);
    m_UserTable->View()->setColumnHidden(USER_COL_ID, true);
    m_UserTable->InsertSearchBar(bar);
    QVBoxLayout* page = m_UserTable->PageLayout();
    page->setContentsMargins(0, 5, 0, 0);
    page->setSpacing(5);
    // Every clearing, the fill's included, shows the columns of the chosen user type.
    m_UserTable->SetAfterClear([this] { ShowUserColumns(); });
}

void DisplayWidget::CreateLogTabs()
{
    m_LogPane = new QWidget(m_RLBottomWidget);
    m_UPDLBTabWidget = new QTabWidget(m_RLBottomWidget);
    m_UPDLBTabWidget->setTabPosition(QTabWidget::South);
    InitLogTextEdit();
    InitUpdLogTabWidget();
    QGridLayout* layout = NewGridLayout(m_RLBottomWidget);
    layout->addWidget(m_LogPane, 0, 0);
    layout->addWidget(m_UPDLBTabWidget, 1, 0);
}

void DisplayWidget::InitLogTextEdit()
{
    m_LogTextEdit = new QTextEdit(m_LogPane);
    m_LogWriter = new LogPaneWriter(m_LogTextEdit);
    NewGridLayout(m_LogPane)->addWidget(m_LogTextEdit);
}

void DisplayWidget::InitUpdLogTabWidget()
{
    auto* systemTab = new QWidget();
    auto* updTab = new QWidget();
    m_SystemLogTextEdit = new QTextEdit(systemTab);
    m_UpdLogTextEdit = new QTextEdit(updTab);
    m_SystemLogWriter = new LogPaneWriter(m_SystemLogTextEdit);
    m_UpdLogWriter = new LogPaneWriter(m_UpdLogTextEdit);
    NewGridLayout(systemTab)->addWidget(m_SystemLogTextEdit);
    NewGridLayout(updTab)->addWidget(m_UpdLogTextEdit);
    m_UPDLBTabWidget->addTab(systemTab, tr("系统Log"));
    m_UPDLBTabWidget->addTab(updTab, tr("计算Log"));
}

void DisplayWidget::CreateDetailPanels()
{
    m_StationDetailHolder = new QWidget(m_DetailArea);
    m_UserDetailHolder = new QWidget(m_DetailArea);
    m_UpdDetailHolder = new QWidget(m_DetailArea);
    m_PPPRADetailHolder = new QWidget(m_DetailArea);
    CreateStationDetailPanels();
    CreateUserDetailPanel();
    CreateUpdClientDetailPanel();
    CreatePPPRAStationDetailPanel();
    QGridLayout* detail = NewGridLayout(m_DetailArea);
    for (QWidget* holder : {m_StationDetailHolder, m_UserDetailHolder, m_UpdDetailHolder,
                            m_PPPRADetailHolder}) {
        detail->addWidget(holder, 0, 0);
    }
}

void DisplayWidget::CreateStationDetailPanels()
{
    m_BaseDetail = std::make_unique<DetailPanel>(m_BaseTable->Model(), BASE_COL_ID, DetailRows(kBaseDetailRows),
                                                 m_StationDetailHolder, this);
    m_RoverDetail = std::make_unique<DetailPanel>(m_RoverTable->Model(), ROVER_COL_ID,
                                                  DetailRows(kRoverDetailRows), m_StationDetailHolder, this);
    m_BaseDetail->View()->setRowHidden(6, true);   // logout time
    m_RoverDetail->View()->setRowHidden(6, true);  // rover height
    m_RoverDetail->View()->setRowHidden(8, true);  // logout time
    QGridLayout* station = NewGridLayout(m_StationDetailHolder);
    station->addWidget(m_BaseDetail->View(), 0, 0);
    station->addWidget(m_RoverDetail->View(), 1, 0);
}

void DisplayWidget::CreateUserDetailPanel()
{
    m_UserDetailTable = new QTableView(m_UserDetailHolder);
    m_UserDetailModel = new QStandardItemModel(0, 2, this);
    DetailPanel::SetHeaders(m_UserDetailModel);
    m_UserDetailTable->setModel(m_UserDetailModel);
    InitTableView(m_UserDetailTable);
    NewGridLayout(m_UserDetailHolder)->addWidget(m_UserDetailTable);
    m_UserDetailTable->hide();
    m_UserDetailHolder->hide();
}

void DisplayWidget::InitContextMenus()
{
    KYVQTableView* baseView = m_BaseTable->View();
    KYVQTableView* roverView = m_RoverTable->View();
    KYVQTableView* userView = m_UserTable->View();

    m_StopBaseStationAction = new QAction(tr("停止基站"), baseView);
    m_RemoveBaseStationAction = new QAction(tr("删除基站"), baseView);
    // The list entries belong to the base detail table, though its menu is the base table's.
    m_AddToWhitelistAction = new QAction(tr("加入白名单"), m_BaseDetail->View());
    m_AddToBlacklistAction = new QAction(tr("加入黑名单"), m_BaseDetail->View());
    m_BrowseRoverAction = new QAction(tr("浏览移动站"), baseView);
    m_StopRoverStationAction = new QAction(tr("停止移动站"), roverView);
    m_StopRoverStationAction->setEnabled(false);
    m_ModifyUserAction = new QAction(tr("修改"), userView);
    m_DeleteUserAction = new QAction(tr("删除"), userView);
    m_AddUserAction = new QAction(tr("添加"), userView);


    baseView->addActions({m_StopBaseStationAction, m_RemoveBaseStationAction, m_AddToWhitelistAction,
                          m_AddToBlacklistAction, m_BrowseRoverAction});
    roverView->addAction(m_StopRoverStationAction);
    userView->addActions({m_ModifyUserAction, m_DeleteUserAction, m_AddUserAction});
    for (QTableView* view : {static_cast<QTableView*>(baseView), static_cast<QTableView*>(roverView),
                             static_cast<QTableView*>(userView)})
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_UpdPage->BuildContextMenu();
    m_PPPRAPages->BuildStationContextMenu();
}

void DisplayWidget::InitObjectNames()
{
    m_LeftDisplayWidget->setObjectName("LeftDisplayWidget");
    m_BaseStationBtn->setObjectName("BaseStationBtn");
    m_MoveStationBtn->setObjectName("MoveStationBtn");
    m_MapBtn->setObjectName("MapBtn");
    m_UpdServerBtn->setObjectName("UpdServerBtn");
    m_PPPRAStationBtn->setObjectName("PPPRAStationBtn");
    m_PPPRAUserBtn->setObjectName("PPPRAUserBtn");
    m_StationWidget->setObjectName("StationWidget");
    m_StationTabWidget->setObjectName("StationTabWidget");
    m_QueryWidget->setObjectName("QueryWidget");
    m_UPDServerWidget->setObjectName("UPDServerWidget");
    m_PPPRAStationWidget->setObjectName("PPPRAStationWidget");
    m_PPPRAUserWidget->setObjectName("PPPRAUserWidget");
    m_RLBottomWidget->setObjectName("RLBottomWidget");
    m_UPDLBTabWidget->setObjectName("UPDLBTabWidget");
    // Names of our own, for the tests.
    m_MapWidget->setObjectName("MapWidget");
    m_LogPane->setObjectName("LogPane");
    m_LogTextEdit->setObjectName("LogTextEdit");
    m_SystemLogTextEdit->setObjectName("SystemLogTextEdit");
    m_UpdLogTextEdit->setObjectName("UpdLogTextEdit");
    m_DetailArea->setObjectName("DetailArea");
    m_BaseDetail->View()->setObjectName("BaseDetailTable");
    m_RoverDetail->View()->setObjectName("RoverDetailTable");
    m_UpdPage->Detail().View()->setObjectName("UpdDetailTable");
    m_PPPRADetailHolder->setObjectName("PPPRADetailHolder");
    m_BaseQueryBtn->setObjectName("BaseQueryBtn");
    m_RoverQueryBtn->setObjectName("RoverQueryBtn");
    m_UserQueryBtn->setObjectName("UserQueryBtn");
    m_BaseMountPointEdit->setObjectName("BaseMountPointEdit");
    m_RoverMountPointEdit->setObjectName("RoverMountPointEdit");
    m_RoverUserNameEdit->setObjectName("RoverUserNameEdit");
    m_UserTypeCombo->setObjectName("UserTypeCombo");
    m_UserAccountEdit->setObjectName("UserAccountEdit");
    m_UserDetailTable->setObjectName("UserDetailTable");
}

void DisplayWidget::InitConnections()
{
    QObject* const baseView = m_BaseTable->View();
    QObject* const roverView = m_RoverTable->View();
    QObject* const userView = m_UserTable->View();
    connect(m_BaseStationBtn, SIGNAL(clicked()), this, SLOT(BaseStationBtnClickedSlot()));
    connect(m_MoveStationBtn, SIGNAL(clicked()), this, SLOT(MoveStationBtnClickedSlot()));
    connect(m_MapBtn, SIGNAL(clicked()), this, SLOT(MapBtnClickedSlot()));
    connect(m_StationTabWidget, SIGNAL(currentChanged(int)), this, SLOT(TabChangedSlot(int)));
    connect(baseView, SIGNAL(clicked(const QModelIndex&)), this, SLOT(SetAddBaseStationInfo(const QModelIndex&)));
    connect(roverView, SIGNAL(clicked(const QModelIndex&)), this, SLOT(SetAddMoveStationInfo(const QModelIndex&)));
    connect(m_UpdPage->Table().View(), SIGNAL(clicked(const QModelIndex&)), this,
            SLOT(SetAddUpdStationInfo(const QModelIndex&)));
    connect(m_PPPRAPages->StationTable().View(), SIGNAL(clicked(const QModelIndex&)), this,
            SLOT(SetAddPPPRAStationInfo(const QModelIndex&)));
    connect(m_UserQueryBtn, SIGNAL(clicked()), this, SLOT(SendQueryUserSignalSlot()));
    connect(m_ModifyUserAction, SIGNAL(triggered()), this, SIGNAL(ModifyUserInfoSignal()));
    connect(m_DeleteUserAction, SIGNAL(triggered()), this, SIGNAL(DeleteUserInfoSignal()));
    connect(m_AddUserAction, SIGNAL(triggered()), this, SIGNAL(AddUserInfoSignal()));
    connect(m_StopBaseStationAction, SIGNAL(triggered()), this, SLOT(SendStopBaseStationSlot()));
    connect(m_RemoveBaseStationAction, SIGNAL(triggered()), this, SLOT(SendRemoveBaseStationSlot()));
    connect(m_AddToBlacklistAction, SIGNAL(triggered()), this, SLOT(SendAddToBlacklistSlot()));
    connect(m_AddToWhitelistAction, SIGNAL(triggered()), this, SLOT(SendAddToWhitelistSlot()));
    connect(m_StopRoverStationAction, SIGNAL(triggered()), this, SLOT(SendStopRoverStationSlot()));
    connect(m_UpdPage->AddAction(), SIGNAL(triggered()), this, SIGNAL(AddUpdClientInfoSignal()));
    connect(m_UpdPage->ModifyAction(), SIGNAL(triggered()), this, SIGNAL(ModifyCLientInfoSignal()));
    connect(m_UpdPage->DeleteAction(), SIGNAL(triggered()), this, SLOT(EmitDeleteUpdClientInfoSlot()));
    connect(m_UpdPage->ConnectAllAction(), SIGNAL(triggered()), this, SLOT(EmitConnectUpdClientSlot()));
    connect(m_UpdPage->ConnectAction(), SIGNAL(triggered()), this, SLOT(EmitConnectOneUpdClientSlot()));
    connect(m_UpdPage->StopAction(), SIGNAL(triggered()), this, SLOT(EmitStopUpdClientConnectSlot()));
    connect(m_BaseQueryBtn, SIGNAL(clicked()), this, SLOT(SetBaseStationQuery()));
    connect(m_RoverQueryBtn, SIGNAL(clicked()), this, SLOT(SetMoveStationQuery()));
    connect(m_BrowseRoverAction, SIGNAL(triggered()), this, SLOT(ScanMoveStationByACName()));
    connect(baseView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(BaseActionSetingSlot(bool, QModelIndex)));
    connect(roverView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(RoverActionSetingSlot(bool)));
    connect(userView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(QueryActionSetingSlot(bool)));
    connect(m_MapWidget, SIGNAL(StartDrawStation()), this, SLOT(ShowMapSite()));
    // The rovers too, so a map made ready has them at once and not a second later.
    connect(m_MapWidget, SIGNAL(StartDrawStation()), this, SLOT(ShowRealInfoOnWindow()));
    connect(m_BaseTable->PrevButton(), SIGNAL(clicked()), this, SLOT(BasePrevBtnClickedSlot()));
    connect(m_BaseTable->NextButton(), SIGNAL(clicked()), this, SLOT(BaseNextBtnClickedSlot()));
    connect(m_RoverTable->PrevButton(), SIGNAL(clicked()), this, SLOT(MovePrevBtnClickedSlot()));
    connect(m_RoverTable->NextButton(), SIGNAL(clicked()), this, SLOT(MoveNextBtnClickedSlot()));
    connect(m_UpdPage->Table().PrevButton(), SIGNAL(clicked()), this, SLOT(UpdClientPrevBtnClickedSlot()));
    connect(m_UpdPage->Table().NextButton(), SIGNAL(clicked()), this, SLOT(UpdClientNextBtnClickedSlot()));
    connect(m_UpdServerBtn, SIGNAL(clicked()), this, SLOT(UpdServerClickedSlot()));
    connect(m_PPPRAStationBtn, SIGNAL(clicked()), this, SLOT(PPPRAStationClickedSlot()));
    connect(m_PPPRAUserBtn, SIGNAL(clicked()), this, SLOT(PPPRAUserClickedSlot()));
    connect(m_PPPRAPages->AddAction(), SIGNAL(triggered()), this, SIGNAL(ShowPPPRAAddStationDialogSignal()));
    connect(m_PPPRAPages->ConnectAllAction(), SIGNAL(triggered()), this, SLOT(PPPRAConnectAllStationActionSlot()));
    connect(m_PPPRAPages->ConnectAction(), SIGNAL(triggered()), this, SLOT(PPPRAConnectOneStationActionSlot()));
    connect(m_PPPRAPages->StopAction(), SIGNAL(triggered()), this, SLOT(PPPRAStopOneStationActionSlot()));
    connect(m_PPPRAPages->DeleteAction(), SIGNAL(triggered()), this, SLOT(PPPRADeleteOneStationActionSlot()));
    connect(&m_DisplayTimer, SIGNAL(timeout()), this, SLOT(ShowRealInfoOnWindow()));
    connect(m_UserTable->PrevButton(), SIGNAL(clicked()), this, SLOT(UserPrevBtnClickedSlot()));
    connect(m_UserTable->NextButton(), SIGNAL(clicked()), this, SLOT(UserNextBtnClickedSlot()));
}

void DisplayWidget::SetSplitterRatio(QSplitter* splitter, int a, int b, int total)
{
    const int unit = total / (a + b);
    splitter->setSizes({a * unit, b * unit});
}

void DisplayWidget::SetButtonIcon(QPushButton* button, QString path)
{
    button->setIcon(QIcon(QPixmap(path)));
    button->setIconSize(QSize(50, 50));
    button->setFixedSize(60, 60);
}

void DisplayWidget::InitTableView(QTableView* view)
{
    PagedTable::SetUpView(view);
}

// ---- Log panes ----------------------------------------------------------------

namespace {

// The current local date and time as the message lines show it. Formatting the
// local time is a good part of a message's cost, so the text is made once a
// second (GUI thread only).
QString LogLineStamp()
{
    static qint64 s_Second = -1;
    static QString s_Stamp;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != s_Second) {
        s_Second = now;
        s_Stamp = QDateTime::fromSecsSinceEpoch(now).toString("yyyy-MM-dd hh:mm:ss");
    }
    return s_Stamp;
}

} // namespace

void DisplayWidget::AddTextEditInfo(QString str)
{
    // The text is data, never a format.
    Log_Info("%s", str.toUtf8().constData());
    const QString line = LogLineStamp() + ": " + str + "\n";
    m_LogWriter->InsertAtTop(line);
    m_SystemLogWriter->InsertAtTop(line);
}

void DisplayWidget::AddUpdTextEditInfo(QString str)
{
    m_UpdLogWriter->InsertAtTop(str);
}

void DisplayWidget::InsertStationRecord(QString)
{
    StationStore().SelectAll();
}

void DisplayWidget::RemoveStationRecord(QString name)
{
    StationStore().RemoveByName(name);
}

// ---- Login state --------------------------------------------------------------

void DisplayWidget::SetOperationsEnabled(bool enabled)
{
    for (QAction* action : {m_StopBaseStationAction, m_BrowseRoverAction, m_StopRoverStationAction,
                            m_ModifyUserAction, m_DeleteUserAction, m_AddUserAction}) {
        action->setEnabled(enabled);
        action->setVisible(enabled);
    }
    for (QPushButton* button : {m_BaseStationBtn, m_MoveStationBtn, m_MapBtn, m_BaseQueryBtn, m_RoverQueryBtn,
                                m_UserQueryBtn})
        button->setEnabled(enabled);
    for (PagedTable* table : {m_BaseTable.get(), m_RoverTable.get(), m_UserTable.get()}) {
        table->PrevButton()->setEnabled(enabled);
        table->NextButton()->setEnabled(enabled);
        for (int row = 0; row < KYV_STATION_PAGE_SIZE; ++row)
            table->View()->setRowHidden(row, !enabled);
    }
}

void DisplayWidget::DisableOperations()
{
    SetOperationsEnabled(false);
}

void DisplayWidget::EnableOperations()
{
    SetOperationsEnabled(true);
}

void DisplayWidget::SetLoginUserRole(int role)
{
    m_LoginUserRole = role;
}

int DisplayWidget::GetLoginUserRole()
{
    return m_LoginUserRole;
}

void DisplayWidget::AdjustColumnWidths()
{
    const int width = m_RightDisplayWidget->width();
    const int area = width * 7 / 9;
    // Numerator and the column count the width is shared by, before hidden columns.
    const struct { PagedTable* table; int numerator; int columns; } shares[] = {
        {m_BaseTable.get(), area, 15},        {m_RoverTable.get(), area, 20},
        {m_UserTable.get(), width, 11},       {&m_UpdPage->Table(), area, 21},
        {&m_PPPRAPages->StationTable(), area, 14}, {&m_PPPRAPages->UserTable(), width, 5},
    };
    for (const auto& share : shares) {
        QHeaderView* header = share.table->View()->horizontalHeader();
        const int divisor = share.columns - header->hiddenSectionCount();
        if (divisor > 0)  // more hidden columns than shares leave the default alone
            header->setDefaultSectionSize(share.numerator / divisor);
    }
    m_BaseTable->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* pppra = m_PPPRAPages->StationTable().View()->horizontalHeader();
    const int d = pppra->defaultSectionSize();
    pppra->resizeSection(PPPRA_COL_ADDRESS, static_cast<int>(d * 1.6));
    pppra->resizeSection(PPPRA_COL_GPS_TIME, static_cast<int>(d * 1.6));
    pppra->resizeSection(PPPRA_COL_SATELLITES, static_cast<int>(d * 2.5));
    for (QTableView* detail : {m_BaseDetail->View(), m_RoverDetail->View(), m_UpdPage->Detail().View()})
        detail->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Re-texts the display after the main window installed or removed the English translator.
// Cell texts stay until the next fill; the five station tables' paging bars go back to page 1.
void DisplayWidget::SwitchLanguage(QString language)
{
    const bool chinese = language == QLatin1String("chinese");
    // Only this header depends on the argument: a new item replaces the old one.
    m_RoverTable->Model()->setHorizontalHeaderItem(
        ROVER_COL_SPEED, new QStandardItem(chinese ? tr("移动站速度") : tr("Rover Speed")));

    m_BaseStationLabel->setText(tr("基站"));
    m_MoveStationLabel->setText(tr("用户"));
    m_MapLabel->setText(tr("地图"));
    m_PPPRAStationLabel->setText(tr("PPP-RTK站点"));
    m_PPPRAUserLabel->setText(tr("PPP-RTK用户"));
    m_UpdServerLabel->setText(tr("UPD服务"));

    m_BaseMountPointLabel->setText(tr("挂载点"));
    m_BaseStateLabel->setText(tr("在线状态"));
    m_BaseQueryBtn->setText(tr("查询"));
    RetextCombo(m_BaseStateCombo, kStateTexts, 3);
    m_BaseTable->RetranslatePagingBar();

    m_RoverMountPointLabel->setText(tr("挂载点"));
    m_RoverUserNameLabel->setText(tr("移动站用户名"));
    m_RoverStateLabel->setText(tr("在线状态"));
    m_RoverQueryBtn->setText(tr("查询"));
    RetextCombo(m_RoverStateCombo, kStateTexts, 3);
    m_RoverTable->RetranslatePagingBar();

    m_StationTabWidget->setTabText(0, tr("基站"));
    m_StationTabWidget->setTabText(1, tr("移动站"));

    m_UserTypeLabel->setText(tr("用户类型"));
    m_UserAccountLabel->setText(tr("账号"));
    m_UserQueryBtn->setText(tr("查询"));
    RetextCombo(m_UserTypeCombo, kUserTypeTexts, 3);

    m_StopBaseStationAction->setText(tr("停止基站"));
    m_RemoveBaseStationAction->setText(tr("删除基站"));
    m_AddToWhitelistAction->setText(tr("加入白名单"));
    m_AddToBlacklistAction->setText(tr("加入黑名单"));
    m_BrowseRoverAction->setText(tr("浏览移动站"));
    m_StopRoverStationAction->setText(tr("停止移动站"));
    m_ModifyUserAction->setText(tr("修改"));
    m_DeleteUserAction->setText(tr("删除"));
    m_AddUserAction->setText(tr("添加"));

    m_BaseDetail->Retext();
    m_RoverDetail->Retext();
    if (QStandardItem* distance = m_RoverDetail->Model()->item(kRoverDistanceDetailRow, 0))
        distance->setText(tr("距离基站位置"));

    m_BaseTable->RetextHeaders(kBaseHeaders, BASE_COLUMNS);
    m_RoverTable->RetextHeaders(kRoverHeaders, ROVER_COL_SPEED);  // the speed header is set above
    m_RoverTable->Model()->horizontalHeaderItem(ROVER_COL_DATA)->setText(tr("数据接收量"));
    m_RoverTable->Model()->horizontalHeaderItem(ROVER_COL_SATELLITES)->setText(tr("使用卫星数"));
    m_UserTable->RetextHeaders(kUserHeaders, USER_COLUMNS);

    m_PPPRAPages->RetextStationPage();
    m_PPPRAPages->RetextUserPage();

    m_UpdPage->RetextHeaders();
    m_PPPRAPages->RetextStationDetailPanel();
    m_UpdPage->RetextPagingBar();
    m_UpdPage->RetextDetailPanel();

    m_UpdPage->RetextContextMenu();
    m_PPPRAPages->RetextStationContextMenu();

    m_MapWidget->RetranslateUi();
}

// ---- Formatting -----------------------------------------------------------------

QString DisplayWidget::FormatDuration(int seconds)
{
    return DurationText(seconds);
}

QString DisplayWidget::FormatDataSize(double bytes)
{
    return DataSizeText(bytes);
}

QString DisplayWidget::GetSolutionStatusText(int state)
{
    return SolutionStatusText(state);
}

// ---- Paging -----------------------------------------------------------------------

int DisplayWidget::GetBaseStationCurrentPage()
{
    return m_BaseTable->CurrentPage();
}

int DisplayWidget::GetRoverStationCurrentPage()
{
    return m_RoverTable->CurrentPage();
}

int DisplayWidget::GetUpdClientCurrentPage()
{
    return m_UpdPage->Table().CurrentPage();
}

int DisplayWidget::GetPPPRAStationCurrentPage()
{
    return m_PPPRAPages->StationTable().CurrentPage();
}

int DisplayWidget::GetPPPRAUserCurrentPage()
{
    return m_PPPRAPages->UserTable().CurrentPage();
}

QString DisplayWidget::GetBaseQueryMountPoint()
{
    return m_BaseQueryMountPoint;
}

QString DisplayWidget::GetRoverQueryMountPoint()
{
    return m_RoverQueryMountPoint;
}

QString DisplayWidget::GetRoverQueryUserName()
{
    return m_RoverQueryUserName;
}

int DisplayWidget::GetQueryUserTypeIndex()
{
    return m_QueryUserTypeIndex;
}

void DisplayWidget::BasePrevBtnClickedSlot()
{
    m_BaseTable->Prev();
}

void DisplayWidget::BaseNextBtnClickedSlot()
{
    m_BaseTable->Next();
}

void DisplayWidget::MovePrevBtnClickedSlot()
{
    m_RoverTable->Prev();
}

void DisplayWidget::MoveNextBtnClickedSlot()
{
    m_RoverTable->Next();
}

void DisplayWidget::UpdClientPrevBtnClickedSlot()
{
    m_UpdPage->Table().Prev();
}

void DisplayWidget::UpdClientNextBtnClickedSlot()
{
    m_UpdPage->Table().Next();
}

void DisplayWidget::UserPrevBtnClickedSlot()
{
    m_UserTable->Prev();
    SendQueryUserSignalSlot();
}

void DisplayWidget::UserNextBtnClickedSlot()
{
    m_UserTable->Next();
    SendQueryUserSignalSlot();
}

void DisplayWidget::CreateEmptyItems(QStandardItemModel* model, int rows, int columns)
{
    PagedTable::CreateEmptyItems(model, rows, columns);
}

void DisplayWidget::ClearAndHideRows(QTableView* view, QStandardItemModel* model, int rows, int columns)
{
    PagedTable::ClearAndHideRows(view, model, rows, columns);
}

void DisplayWidget::ClearItems(QTableView* view, QStandardItemModel* model, int rows, int columns)
{
    PagedTable::ClearItems(view, model, rows, columns);
}

void DisplayWidget::ClearBaseStationTable()
{
    m_BaseTable->Clear();
}

void DisplayWidget::ClearRoverStationTable()
{
    m_RoverTable->Clear();
}

void DisplayWidget::ClearUpdClientTable()
{
    m_UpdPage->FillHeld();  // the answers held came before the clearing
    m_UpdPage->Table().Clear();
}

void DisplayWidget::ClearPPPRAStationTable()
{
    m_PPPRAPages->StationTable().Clear();
}

void DisplayWidget::ClearPPPRAUserTable()
{
    m_PPPRAPages->UserTable().Clear();
}

void DisplayWidget::ClearUserTable()
{
    m_UserTable->Clear();
}

void DisplayWidget::ShowUserColumns()
{
    // Administrators have a role and no caster password; base and rover users the reverse.
    const bool administrators = m_UserTypeCombo->currentIndex() == 2;
    m_UserTable->View()->setColumnHidden(USER_COL_ROLE, !administrators);
    m_UserTable->View()->setColumnHidden(USER_COL_PASSWORD, administrators);
}

// ---- Fills ------------------------------------------------------------------------

void DisplayWidget::SetBaseStationInfo(StationInfoMsg::BaseStationInfoResponse* answer, int sessionId)
{
    // The answer belongs to the table of answers: everything is copied out during this call.
    const TableRows rows = BaseStationRows(*answer);
    const int first = m_BaseTable->Fill(sessionId, rows, answer->total_count());
    QVector<int> ids;
    for (int i = 0; i < answer->base_station_info_size(); ++i) {
        const StationInfoMsg::BaseStationInfo& base = answer->base_station_info(i);
        ids.append(static_cast<int>(base.id()));
        // The name leaves the queue whether or not the map page is shown to draw it.
        if (m_LoginBaseStationNames.Size() > 0 &&
            m_LoginBaseStationNames.TakeFirst(QString::fromStdString(base.access_point())) && MapShown()) {
            const StationInfoMsg::BLH& blh = base.base_station_blh();
            m_MapWidget->DrawBaseStation(base.access_point().c_str(), blh.b(), blh.l(), blh.h(), 0);
        }
    }
    m_BaseDetail->AfterFill(first, ids);
}

void DisplayWidget::SetRoverStationInfo(StationInfoMsg::RoverStationInfoResponse* answer, int sessionId)
{
    const TableRows rows = RoverStationRows(*answer);
    const int first = m_RoverTable->Fill(sessionId, rows, answer->total_count());
    QVector<int> ids;
    for (int i = 0; i < answer->rover_station_info_size(); ++i) {
        const StationInfoMsg::RoverStationInfo& rover = answer->rover_station_info(i);
        ids.append(static_cast<int>(rover.id()));
        const StationInfoMsg::BLH& blh = rover.rover_station_blh();
        // A rover without a position yet stays queued for a later fill.
        const bool placed = blh.b() != 0 || blh.l() != 0 || blh.h() != 0;
        if (placed && m_LoginRoverStationNames.Size() > 0 &&
            m_LoginRoverStationNames.TakeFirst(QString::fromStdString(rover.rover_station_name())) &&
            MapShown())
            m_MapWidget->DrawMoveStation(rover.rover_station_name().c_str(), blh.b(), blh.l(), blh.h());
    }
    m_RoverDetail->AfterFill(first, ids);
}

void DisplayWidget::SetPPPRAUserInfo(PPPRAInfoMsg::PPPRAUserInfoResponse* answer, int sessionId)
{
    m_PPPRAPages->FillUsers(*answer, sessionId);
}

void DisplayWidget::SetPageUserInfo(UserOpMsg::PageOfUserInfoResponse* page, int sessionId)
{
    const TableRows rows = UserRows(*page);
    const int first = m_UserTable->Fill(sessionId, rows, page->total_count());
    for (int i = 0; i < page->user_info_size(); ++i)
        StoreUserData(first + i, page->user_info(i));
}

void DisplayWidget::StoreUserData(int row, const UserOpMsg::UserInfo& user)
{
    QStandardItemModel* model = m_UserTable->Model();
    const struct { int column; QVariant value; } data[] = {
        {USER_COL_ROLE, static_cast<int>(user.user_role())},
        {USER_COL_PASSWORD, QString::fromStdString(user.user_password())},
        {USER_COL_EXPIRY, QString::fromStdString(user.expiredate_time())},
    };
    for (const auto& entry : data) {
        if (QStandardItem* item = model->item(row, entry.column))
            item->setData(entry.value, kUserReceivedRole);
    }
}

void DisplayWidget::SetUserInfo(UserOpMsg::UserInfo info)
{
    QStandardItemModel* model = m_UserTable->Model();
    const QStringList texts = UserRowTexts(info);
    int row = 0;
    if (FindRowByColumnValue(model, USER_COL_ID, static_cast<int>(info.id()), &row)) {
        QList<QStandardItem*> items;
        for (const QString& text : texts) {
            auto* item = new QStandardItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            items.append(item);
        }
        if (!m_UserTable->AppendCreatedRow(items))
            return;
        row = model->rowCount() - 1;
    } else {
        for (int column = 0; column < texts.size(); ++column) {
            if (QStandardItem* item = model->item(row, column))
                item->setText(texts[column]);
            else
                model->setItem(row, column, new QStandardItem(texts[column]));
        }
    }
    StoreUserData(row, info);
}

void DisplayWidget::RemoveUserRow(int userId)
{
    int row = 0;
    if (!FindRowByColumnValue(m_UserTable->Model(), USER_COL_ID, userId, &row))
        m_UserTable->Model()->removeRow(row);
}

bool DisplayWidget::FindRowByColumnValue(QStandardItemModel* model, int column, int value, int* row)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem* item = model->item(r, column);
        if (item == nullptr)
            break;
        if (item->text().toInt(nullptr, 10) == value) {
            *row = r;
            return false;
        }
    }
    *row = model->rowCount();
    return true;
}

bool DisplayWidget::GetDeleteUserInfo(UserOpMsg::UserOpRequest* request)
{
    const int row = SelectedRow(this, *m_UserTable->View(), kUserDeletion);
    if (row < 0)
        return false;
    const UserOpMsg::USER_TYPE type = UserTypeOfIndex(m_UserTypeCombo->currentIndex());
    *request->add_user_info() = UserRowToDelete(*m_UserTable->Model(), row, type);
    return true;
}

bool DisplayWidget::GetModifyUserInfo(UserOpMsg::UserInfo* info)
{
    const int row = SelectedRow(this, *m_UserTable->View(), kUserSelection);
    if (row < 0)
        return false;
    *info = UserRowInfo(*m_UserTable->Model(), row, UserTypeOfIndex(m_UserTypeCombo->currentIndex()));
    return true;
}

// ---- Navigation -------------------------------------------------------------------

void DisplayWidget::ShowPage(QWidget* page, QWidget* detailWidget, QWidget* logWidget)
{
    // Everything the navigation switches: the pages, the widgets of the detail area
    // and the two log widgets. A null detail or log widget hides its whole area.
    // The detail holders share one cell of the detail area: only the holder of the
    // detail widget shown may be visible, or a holder above it (a later sibling) takes
    // the presses and the wheel meant for its table.
    QWidget* const pages[] = {m_StationWidget, m_QueryWidget, m_MapWidget, m_UPDServerWidget,
                              m_PPPRAStationWidget, m_PPPRAUserWidget};
    struct Detail { QWidget* widget; QWidget* holder; };
    const Detail details[] = {{m_BaseDetail->View(), m_StationDetailHolder},
                              {m_RoverDetail->View(), m_StationDetailHolder},
                              {m_UpdPage->Detail().View(), m_UpdDetailHolder},
                              {m_PPPRADetailHolder, m_PPPRADetailHolder}};
    QWidget* const logs[] = {m_LogPane, m_UPDLBTabWidget};
    if (page->isVisibleTo(this))
        return;
    for (QWidget* other : pages) {
        if (other != page)
            other->hide();
    }
    page->show();
    m_RLBottomWidget->setVisible(logWidget != nullptr);
    for (QWidget* log : logs)
        log->setVisible(log == logWidget);
    m_DetailArea->setVisible(detailWidget != nullptr);
    if (detailWidget != nullptr) {
        QWidget* holder = nullptr;
        for (const Detail& detail : details) {
            detail.widget->setVisible(detail.widget == detailWidget);
            if (detail.widget == detailWidget)
                holder = detail.holder;
        }
        for (const Detail& detail : details)
            detail.holder->setVisible(detail.holder == holder);
    }
    FollowRoversOnMap();
}

void DisplayWidget::MarkEntry(QPushButton* entry)
{
    for (QPushButton* button : {m_BaseStationBtn, m_MoveStationBtn, m_MapBtn})
        button->setCheckable(button == entry);
}

void DisplayWidget::BaseStationBtnClickedSlot()
{
    ShowPage(m_StationWidget, m_BaseDetail->View(), m_LogPane);
    if (m_StationTabWidget->currentIndex() != 0)
        m_StationTabWidget->setCurrentIndex(0);
    MarkEntry(m_BaseStationBtn);
}

void DisplayWidget::MoveStationBtnClickedSlot()
{
    ShowPage(m_StationWidget, m_RoverDetail->View(), m_LogPane);
    if (m_StationTabWidget->currentIndex() != 1)
        m_StationTabWidget->setCurrentIndex(1);
    MarkEntry(m_MoveStationBtn);
}

void DisplayWidget::QueryActionTriggredSlot()
{
    ShowPage(m_QueryWidget, nullptr, m_LogPane);
}

void DisplayWidget::UpdServerClickedSlot()
{
    ShowPage(m_UPDServerWidget, m_UpdPage->Detail().View(), m_UPDLBTabWidget);
    m_UpdPage->FillHeld();
}

void DisplayWidget::PPPRAStationClickedSlot()
{
    ShowPage(m_PPPRAStationWidget, m_PPPRADetailHolder, m_LogPane);
}

void DisplayWidget::PPPRAUserClickedSlot()
{
    ShowPage(m_PPPRAUserWidget, nullptr, m_LogPane);
}

void DisplayWidget::TabChangedSlot(int index)
{
    if (index == 0 && m_BaseDetail->View()->isHidden()) {
        m_RoverDetail->View()->hide();
        m_BaseDetail->View()->show();
    } else if (index == 1 && m_RoverDetail->View()->isHidden()) {
        m_BaseDetail->View()->hide();
        m_RoverDetail->View()->show();
    }
}

// ---- Context menus ------------------------------------------------------------------

void DisplayWidget::BaseActionSetingSlot(bool flag, QModelIndex idx)
{
    QAction* const entries[] = {m_StopBaseStationAction, m_RemoveBaseStationAction, m_AddToWhitelistAction,
                                m_AddToBlacklistAction, m_BrowseRoverAction};
    if (!flag) {
        // A press below the rows: no entry is offered.
        ClearSelection(m_BaseTable->View());
        for (QAction* entry : entries)
            entry->setVisible(false);
        return;
    }
    for (QAction* entry : entries)
        entry->setVisible(true);
    m_RemoveBaseStationAction->setEnabled(true);
    m_BrowseRoverAction->setEnabled(true);
    if (m_LoginUserRole == 0 || !idx.isValid())
        return;
    const QStandardItem* item = m_BaseTable->Model()->item(idx.row(), BASE_COL_STATE);
    const QString state = item ? item->text() : QString();
    if (state == OnlineStatusText(2)) {
        m_AddToBlacklistAction->setEnabled(false);
        m_AddToWhitelistAction->setEnabled(true);
    } else {
        m_AddToBlacklistAction->setEnabled(true);
        m_AddToWhitelistAction->setEnabled(false);
        m_StopBaseStationAction->setEnabled(state == OnlineStatusText(1));
    }
}

void DisplayWidget::RoverActionSetingSlot(bool flag)
{
    if (m_LoginUserRole == 0)
        return;
    if (!flag)
        ClearSelection(m_RoverTable->View());
    m_StopRoverStationAction->setEnabled(flag);
}

void DisplayWidget::QueryActionSetingSlot(bool flag)
{
    if (m_LoginUserRole == 0)
        return;
    if (!flag)
        ClearSelection(m_UserTable->View());
    m_ModifyUserAction->setEnabled(flag);
    m_DeleteUserAction->setEnabled(flag);
}

// ---- Stations coming online and going offline ---------------------------------------

void DisplayWidget::DeviceLoginLogoutSlot(QString strName, int stationType, int status)
{
    if (stationType != 0 && stationType != 1)
        return;
    if (status == 0) {
        // A flood of names that never show on a page must not grow it without end.
        (stationType == 0 ? m_LoginBaseStationNames : m_LoginRoverStationNames).Append(strName);
    } else if (status == 1 && MapShown()) {
        // A hidden map loses every marker when it is shown: nothing to delete there now.
        const std::string name = strName.toStdString();
        if (stationType == 0)
            m_MapWidget->DeleteBaseStation(name.c_str());
        else
            m_MapWidget->DeleteMoveStation(name.c_str());
    }
}

// ---- Map ----------------------------------------------------------------------------------

void DisplayWidget::MapBtnClickedSlot()
{
    ShowPage(m_MapWidget, nullptr, nullptr);
    m_MapWidget->ClearStations();
    ShowMapSite();
    ShowRealInfoOnWindow();
    MarkEntry(m_MapBtn);
}

void DisplayWidget::MapMenuTriggeredSlot(KYV_MAP_TYPE type)
{
    // Reloads (web) or clears (painted) the chosen map even when it is current.
    ShowPage(m_MapWidget, nullptr, nullptr);
    m_MapWidget->SetMapType(type);
}

void DisplayWidget::SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE showType)
{
    m_MapSiteShowType = showType;
}

void DisplayWidget::MapSetParGetSlot(double longitude, double latitude)
{
    m_MapLongitude = longitude;
    m_MapLatitude = latitude;
    m_MapWidget->SetMapCenter(longitude, latitude);
}

void DisplayWidget::ShowMapSite()
{
    if (!MapShown())
        return;
    if (m_MapSiteShowType == KYV_MAP_SHOW_SITE_PPPRA)
        ShowPPPRAStationOnMap();
    else if (m_MapSiteShowType == KYV_MAP_SHOW_SITE_UPD)
        ShowUpdStationOnMap();
    else
        ShowBaseStationOnMap();
}

void DisplayWidget::ShowBaseStationOnMap()
{
    DrawMapStations(*m_MapWidget, BaseStationsForMap(*m_BaseTable->Model()));
}

void DisplayWidget::ShowRoverStationOnMap()
{
    DrawMapStations(*m_MapWidget, RoverStationsForMap(*m_RoverTable->Model()));
}

void DisplayWidget::ShowRealInfoOnWindow()
{
    if (MapShown())
        ShowRoverStationOnMap();
}

void DisplayWidget::ShowPPPRAStationOnMap()
{
    DrawMapStations(*m_MapWidget, PPPRAStationsForMap(*m_PPPRAPages->StationTable().Model()));
}

void DisplayWidget::ShowUpdStationOnMap()
{
    m_UpdPage->FillHeld();  // the map reads the table as the page would show it
    DrawMapStations(*m_MapWidget, UpdStationsForMap(*m_UpdPage->Model()));
}

double DisplayWidget::ParseDegreeMinuteSecond(QString text)
{
    return ::ParseDegreeMinuteSecond(text);
}

// ---- Page actions -----------------------------------------------------------------------

void DisplayWidget::SetBaseStationQuery()
{
    m_BaseTable->ResetPaging();
    m_BaseQueryMountPoint = m_BaseMountPointEdit->text();
}

void DisplayWidget::SetMoveStationQuery()
{
    m_RoverTable->ResetPaging();
    m_RoverQueryMountPoint = m_RoverMountPointEdit->text();
    m_RoverQueryUserName = m_RoverUserNameEdit->text();
}

void DisplayWidget::ScanMoveStationByACName()
{
    std::string name;
    if (!GetSelectedBaseStationName(name))
        return;
    m_RoverMountPointEdit->setText(QString::fromStdString(name));
    m_RoverUserNameEdit->clear();
    SetMoveStationQuery();
    MoveStationBtnClickedSlot();
}

bool DisplayWidget::GetSelectedBaseStationName(std::string& name)
{
    const int row = SelectedRow(this, *m_BaseTable->View(), kBaseSelection);
    if (row < 0)
        return false;
    name = BaseStationRowName(*m_BaseTable->Model(), row).toStdString();
    return true;
}

void DisplayWidget::SetAddBaseStationInfo(const QModelIndex& index)
{
    m_BaseDetail->Follow(index.row());
}

void DisplayWidget::ClearBaseStationDetail()
{
    m_BaseDetail->Clear();
}

void DisplayWidget::SetAddMoveStationInfo(const QModelIndex& index)
{
    m_RoverDetail->Follow(index.row());
}

void DisplayWidget::ClearRoverStationDetail()
{
    m_RoverDetail->Clear();
}

void DisplayWidget::SendQueryUserSignalSlot()
{
    const int index = m_UserTypeCombo->currentIndex();
    const QString account = m_UserAccountEdit->text();
    int start = 0;
    if (index == m_QueryUserTypeIndex && account == m_QueryUserAccount) {
        start = m_UserTable->CurrentPage() * KYV_STATION_PAGE_SIZE - KYV_STATION_PAGE_SIZE;
    } else {
        m_QueryUserTypeIndex = index;
        m_QueryUserAccount = account;
        ClearUserTable();
        m_UserTable->CurrentPageLabel()->setText(QStringLiteral("1"));
    }
    UserOpMsg::PageOfUserInfoRequest request;
    request.set_start_index(start);
    request.set_page_count(KYV_STATION_PAGE_SIZE);
    request.set_user_name(account.toStdString());
    request.set_user_type(UserTypeOfIndex(index));
    emit QueryPageUserSignal(request);
}

void DisplayWidget::SendStopBaseStationSlot()
{
    const QModelIndex current = m_BaseTable->View()->currentIndex();
    if (!current.isValid())
        return;
    emit StopBaseStationSignal(BaseStationRowRequest(*m_BaseTable->Model(), current.row()));
    emit GetPageOfBaseStationInfoSignal();
}

void DisplayWidget::SendRemoveBaseStationSlot()
{
    const QModelIndex current = m_BaseTable->View()->currentIndex();
    if (!current.isValid())
        return;
    emit RemoveBaseStationSignal(BaseStationRowRequest(*m_BaseTable->Model(), current.row()));
    emit GetPageOfBaseStationInfoSignal();
}

void DisplayWidget::SendAddToWhitelistSlot()
{
    std::string name;
    if (!GetSelectedBaseStationName(name))
        return;
    emit SendAddToWhitelistSignal(QString::fromStdString(name));
    emit GetPageOfBaseStationInfoSignal();
}

void DisplayWidget::SendAddToBlacklistSlot()
{
    std::string name;
    if (!GetSelectedBaseStationName(name))
        return;
    emit SendAddToBlacklistSignal(QString::fromStdString(name));
    emit GetPageOfBaseStationInfoSignal();
}

void DisplayWidget::SendStopRoverStationSlot()
{
    const QModelIndex current = m_RoverTable->View()->currentIndex();
    if (!current.isValid())
        return;
    emit StopRoverStationSignal(RoverStationRowRequest(*m_RoverTable->Model(), current.row()));
}

// ---- UPD client, PPP-RTK station and PPP-RTK user pages: doorways to their units -------------

void DisplayWidget::CreateUpdClientPage()
{
    m_UpdPage->BuildTable(m_UPDServerWidget, this);
}

void DisplayWidget::CreateUpdClientDetailPanel()
{
    m_UpdPage->BuildDetailPanel(m_UpdDetailHolder, this);
}

void DisplayWidget::CreatePPPRAStationPage()
{
    m_PPPRAPages->BuildStationPage(m_PPPRAStationWidget, this);
}

void DisplayWidget::CreatePPPRAStationDetailPanel()
{
    m_PPPRAPages->BuildStationDetailPanel(m_PPPRADetailHolder, this);
}

void DisplayWidget::CreatePPPRAUserPage()
{
    m_PPPRAPages->BuildUserPage(m_PPPRAUserWidget, this);
}

void DisplayWidget::SetUpdClientInfo(UpdClientInfoMsg::ClientInfoResponse* answer, int sessionId)
{
    if (m_UPDServerWidget->isVisibleTo(this))
        m_UpdPage->Fill(*answer, sessionId);
    else
        m_UpdPage->Hold(std::make_shared<const UpdClientInfoMsg::ClientInfoResponse>(*answer), sessionId);
}

void DisplayWidget::SetUpdClientInfo(std::shared_ptr<const UpdClientInfoMsg::ClientInfoResponse> answer,
                                     int sessionId)
{
    if (m_UPDServerWidget->isVisibleTo(this))
        m_UpdPage->Fill(*answer, sessionId);
    else
        m_UpdPage->Hold(std::move(answer), sessionId);
}

void DisplayWidget::SetAddUpdStationInfo(const QModelIndex& index)
{
    m_UpdPage->FollowRow(index.row());
}

bool DisplayWidget::GetModifyUpdClientInfo(UpdClientInfoMsg::ClientInfo* info)
{
    return m_UpdPage->SelectedClientInfo(this, info);
}

void DisplayWidget::EmitConnectUpdClientSlot()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    if (m_UpdPage->CurrentRowRequest(&request))
        emit ConnectUpdClientSignal(request);
}

void DisplayWidget::EmitConnectOneUpdClientSlot()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    if (m_UpdPage->CurrentRowRequest(&request))
        emit ConnectOneUpdClientSignal(request);
}

void DisplayWidget::EmitStopUpdClientConnectSlot()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    if (m_UpdPage->CurrentRowRequest(&request))
        emit StopUpdClientConnectSignal(request);
}

void DisplayWidget::EmitDeleteUpdClientInfoSlot()
{
    if (!m_UpdPage->HasCurrentRow())
        return;
    // Title and text stay as they are in every language.
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, QStringLiteral("question"), QString::fromUtf8("确定删除此用户 ! ! !"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // The row is read once answered: the refresh may have re-texted it meanwhile.
    UpdClientInfoMsg::ClientInfoRequest request;
    if (answer == QMessageBox::Yes && m_UpdPage->CurrentRowRequest(&request))
        emit DeleteUpdClientInfoSignal(request);
}

void DisplayWidget::SetPPPRAStationInfo(PPPRAInfoMsg::PPPRAStationInfoResponse* answer, int sessionId)
{
    m_PPPRAPages->FillStations(*answer, sessionId);
}

void DisplayWidget::SetAddPPPRAStationInfo(const QModelIndex& index)
{
    m_PPPRAPages->FollowStationRow(index.row());
}

void DisplayWidget::PPPRAConnectAllStationActionSlot()
{
    emit PPPRAConnectAllStationSignal(PPPRAPages::ConnectAllRequest());
}

void DisplayWidget::PPPRAConnectOneStationActionSlot()
{
    PPPRAInfoMsg::PPPRAStationRequest request;
    if (m_PPPRAPages->CurrentStationRequest(&request))
        emit PPPRAConnectOneStationSignal(request);
}

void DisplayWidget::PPPRAStopOneStationActionSlot()
{
    PPPRAInfoMsg::PPPRAStationRequest request;
    if (m_PPPRAPages->CurrentStationRequest(&request))
        emit PPPRAStopOneStationSignal(request);
}

void DisplayWidget::PPPRADeleteOneStationActionSlot()
{
    PPPRAInfoMsg::PPPRAStationRequest request;
    if (m_PPPRAPages->CurrentStationRequest(&request))
        emit PPPRADeleteOneStationSignal(request);
}
