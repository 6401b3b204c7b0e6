#include "DisplayWidget.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "KYVQTableView.h"
#include "Log.h"
#include "MapWidget.h"
#include "PagedTable.h"
#include "StationRows.h"
#include "StationStore.h"

namespace {

constexpr int kLogMaxBlocks = 100;
constexpr int kLogTrimBlocks = 80;
constexpr int kDisplayTimerMs = 1000;
constexpr int kBaseStateColumn = 4;
constexpr int kRoverSpeedColumn = 22;

// The six paged tables. The user table alone removes its rows and re-creates them.
const PagedTable::Layout kBaseTable = {"Base", KYV_STATION_PAGE_SIZE, 15, KYV_STATION_PAGE_SIZE,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "基站总数:"), PagedTable::HideRows};
const PagedTable::Layout kRoverTable = {"Rover", KYV_STATION_PAGE_SIZE, 23, KYV_STATION_PAGE_SIZE,
                                        QT_TRANSLATE_NOOP("DisplayWidget", "移动站总数:"), PagedTable::HideRows};
const PagedTable::Layout kUserTable = {"User", KYV_STATION_PAGE_SIZE, 11, KYV_STATION_PAGE_SIZE,
                                       QT_TRANSLATE_NOOP("DisplayWidget", "账号总数:"), PagedTable::RemoveRows};
const PagedTable::Layout kUpdTable = {"Upd", KYV_UPD_PAGE_SIZE, 21, KYV_UPD_PAGE_SIZE,
                                      QT_TRANSLATE_NOOP("DisplayWidget", "服务总数:"), PagedTable::KeepRows};
const PagedTable::Layout kPPPRAStationTable = {"PPPRAStation", KYV_STATION_PAGE_SIZE, 24, KYV_STATION_PAGE_SIZE,
                                               QT_TRANSLATE_NOOP("DisplayWidget", "站点总数:"), PagedTable::HideRows};
const PagedTable::Layout kPPPRAUserTable = {"PPPRAUser", KYV_STATION_PAGE_SIZE, 5, KYV_STATION_PAGE_SIZE,
                                            QT_TRANSLATE_NOOP("DisplayWidget", "站点总数:"), PagedTable::HideRows};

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
    m_DisplayTimer.start(kDisplayTimerMs);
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
    m_BaseSelectedRow = -1;
    m_RoverSelectedRow = -1;
    m_UpdSelectedRow = -1;
    m_PPPRASelectedRow = -1;
    m_QueryUserTypeIndex = 0;
    m_QueryUserAccount.clear();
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

QPushButton* DisplayWidget::AddQueryButton(PagedTable& table, QWidget* page)
{
    auto* searchBar = new QHBoxLayout();
    searchBar->setContentsMargins(5, 5, 5, 0);
    searchBar->addStretch(1);
    auto* button = new QPushButton(tr("查询"), page);
    searchBar->addWidget(button, 0, Qt::AlignRight);
    table.PageLayout()->insertLayout(0, searchBar);
    return button;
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
    m_UserTable = std::make_unique<PagedTable>(kUserTable, m_QueryWidget, this);
    m_UserQueryBtn = AddQueryButton(*m_UserTable, m_QueryWidget);
    m_UpdTable = std::make_unique<PagedTable>(kUpdTable, m_UPDServerWidget, this);
    m_PPPRAStationTable = std::make_unique<PagedTable>(kPPPRAStationTable, m_PPPRAStationWidget, this);
    m_PPPRAUserTable = std::make_unique<PagedTable>(kPPPRAUserTable, m_PPPRAUserWidget, this);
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
    m_BasePage = new QWidget();
    m_RoverPage = new QWidget();
    m_BaseTable = std::make_unique<PagedTable>(kBaseTable, m_BasePage, this);
    m_BaseQueryBtn = AddQueryButton(*m_BaseTable, m_BasePage);
    m_RoverTable = std::make_unique<PagedTable>(kRoverTable, m_RoverPage, this);
    m_RoverQueryBtn = AddQueryButton(*m_RoverTable, m_RoverPage);
    m_StationTabWidget->addTab(m_BasePage, tr("基站"));
    m_StationTabWidget->addTab(m_RoverPage, tr("移动站"));
    NewGridLayout(m_StationWidget)->addWidget(m_StationTabWidget);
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
    m_LogTextEdit->setReadOnly(true);
    m_LogTextEdit->setAcceptRichText(false);
    NewGridLayout(m_LogPane)->addWidget(m_LogTextEdit);
}

void DisplayWidget::InitUpdLogTabWidget()
{
    auto* systemTab = new QWidget();
    auto* updTab = new QWidget();
    m_SystemLogTextEdit = new QTextEdit(systemTab);
    m_UpdLogTextEdit = new QTextEdit(updTab);
    for (QTextEdit* edit : {m_SystemLogTextEdit, m_UpdLogTextEdit}) {
        edit->setReadOnly(true);
        edit->setAcceptRichText(false);
    }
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
    m_BaseDetailTable = new QTableView(m_StationDetailHolder);
    m_RoverDetailTable = new QTableView(m_StationDetailHolder);
    QGridLayout* station = NewGridLayout(m_StationDetailHolder);
    station->addWidget(m_BaseDetailTable, 0, 0);
    station->addWidget(m_RoverDetailTable, 1, 0);
    m_UpdDetailTable = new QTableView(m_UpdDetailHolder);
    NewGridLayout(m_UpdDetailHolder)->addWidget(m_UpdDetailTable);
    for (QTableView* view : {m_BaseDetailTable, m_RoverDetailTable, m_UpdDetailTable})
        InitTableView(view);
    m_UserDetailHolder->hide();
    QGridLayout* detail = NewGridLayout(m_DetailArea);
    for (QWidget* holder : {m_StationDetailHolder, m_UserDetailHolder, m_UpdDetailHolder,
                            m_PPPRADetailHolder}) {
        detail->addWidget(holder, 0, 0);
    }
}

void DisplayWidget::InitContextMenus()
{
    KYVQTableView* baseView = m_BaseTable->View();
    KYVQTableView* roverView = m_RoverTable->View();
    KYVQTableView* userView = m_UserTable->View();
    KYVQTableView* updView = m_UpdTable->View();
    KYVQTableView* pppraView = m_PPPRAStationTable->View();

    m_StopBaseStationAction = new QAction(tr("停止基站"), baseView);
    m_RemoveBaseStationAction = new QAction(tr("删除基站"), baseView);
    // The list entries belong to the base detail table, though its menu is the base table's.
    m_AddToWhitelistAction = new QAction(tr("加入白名单"), m_BaseDetailTable);
    m_AddToBlacklistAction = new QAction(tr("加入黑名单"), m_BaseDetailTable);
    m_BrowseRoverAction = new QAction(tr("浏览移动站"), baseView);
    m_StopRoverStationAction = new QAction(tr("停止移动站"), roverView);
    m_StopRoverStationAction->setEnabled(false);
    m_ModifyUserAction = new QAction(tr("修改"), userView);
    m_DeleteUserAction = new QAction(tr("删除"), userView);
    m_AddUserAction = new QAction(tr("添加"), userView);
    m_UpdAddStationAction = new QAction(tr("添加站点"), updView);
    m_UpdModifyStationAction = new QAction(tr("修改站点"), updView);
    m_UpdDeleteStationAction = new QAction(tr("删除站点"), updView);
    m_UpdStopStationAction = new QAction(tr("停止站点"), updView);
    m_UpdConnectStationAction = new QAction(tr("连接站点"), updView);
    m_UpdConnectAllAction = new QAction(tr("连接所有站点"), updView);
    m_PPPRAAddStationAction = new QAction(tr("添加站点"), pppraView);
    m_PPPRADeleteStationAction = new QAction(tr("删除站点"), pppraView);
    m_PPPRAStopStationAction = new QAction(tr("停止站点"), pppraView);
    m_PPPRAConnectStationAction = new QAction(tr("连接站点"), pppraView);
    m_PPPRAConnectAllAction = new QAction(tr("连接所有站点"), pppraView);

    baseView->addActions({m_StopBaseStationAction, m_RemoveBaseStationAction, m_AddToWhitelistAction,
                          m_AddToBlacklistAction, m_BrowseRoverAction});
    roverView->addAction(m_StopRoverStationAction);
    userView->addActions({m_ModifyUserAction, m_DeleteUserAction, m_AddUserAction});
    // "连接所有站点" goes in first and again last; adding it twice moves it to the end.
    updView->addActions({m_UpdConnectAllAction, m_UpdAddStationAction, m_UpdModifyStationAction,
                         m_UpdDeleteStationAction, m_UpdStopStationAction, m_UpdConnectStationAction,
                         m_UpdConnectAllAction});
    pppraView->addActions({m_PPPRAAddStationAction, m_PPPRADeleteStationAction, m_PPPRAStopStationAction,
                           m_PPPRAConnectStationAction, m_PPPRAConnectAllAction});
    for (QTableView* view : {static_cast<QTableView*>(baseView), static_cast<QTableView*>(roverView),
                             static_cast<QTableView*>(userView), static_cast<QTableView*>(updView),
                             static_cast<QTableView*>(pppraView)})
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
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
    m_BaseDetailTable->setObjectName("BaseDetailTable");
    m_RoverDetailTable->setObjectName("RoverDetailTable");
    m_UpdDetailTable->setObjectName("UpdDetailTable");
    m_PPPRADetailHolder->setObjectName("PPPRADetailHolder");
    m_BaseQueryBtn->setObjectName("BaseQueryBtn");
    m_RoverQueryBtn->setObjectName("RoverQueryBtn");
    m_UserQueryBtn->setObjectName("UserQueryBtn");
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
    connect(m_UpdTable->View(), SIGNAL(clicked(const QModelIndex&)), this,
            SLOT(SetAddUpdStationInfo(const QModelIndex&)));
    connect(m_PPPRAStationTable->View(), SIGNAL(clicked(const QModelIndex&)), this,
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
    connect(m_UpdAddStationAction, SIGNAL(triggered()), this, SIGNAL(AddUpdClientInfoSignal()));
    connect(m_UpdModifyStationAction, SIGNAL(triggered()), this, SIGNAL(ModifyCLientInfoSignal()));
    connect(m_UpdDeleteStationAction, SIGNAL(triggered()), this, SLOT(EmitDeleteUpdClientInfoSlot()));
    connect(m_UpdConnectAllAction, SIGNAL(triggered()), this, SLOT(EmitConnectUpdClientSlot()));
    connect(m_UpdConnectStationAction, SIGNAL(triggered()), this, SLOT(EmitConnectOneUpdClientSlot()));
    connect(m_UpdStopStationAction, SIGNAL(triggered()), this, SLOT(EmitStopUpdClientConnectSlot()));
    connect(m_BaseQueryBtn, SIGNAL(clicked()), this, SLOT(SetBaseStationQuery()));
    connect(m_RoverQueryBtn, SIGNAL(clicked()), this, SLOT(SetMoveStationQuery()));
    connect(m_BrowseRoverAction, SIGNAL(triggered()), this, SLOT(ScanMoveStationByACName()));
    connect(baseView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(BaseActionSetingSlot(bool, QModelIndex)));
    connect(roverView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(RoverActionSetingSlot(bool)));
    connect(userView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(QueryActionSetingSlot(bool)));
    connect(m_MapWidget, SIGNAL(StartDrawStation()), this, SLOT(ShowMapSite()));
    connect(m_BaseTable->PrevButton(), SIGNAL(clicked()), this, SLOT(BasePrevBtnClickedSlot()));
    connect(m_BaseTable->NextButton(), SIGNAL(clicked()), this, SLOT(BaseNextBtnClickedSlot()));
    connect(m_RoverTable->PrevButton(), SIGNAL(clicked()), this, SLOT(MovePrevBtnClickedSlot()));
    connect(m_RoverTable->NextButton(), SIGNAL(clicked()), this, SLOT(MoveNextBtnClickedSlot()));
    connect(m_UpdTable->PrevButton(), SIGNAL(clicked()), this, SLOT(UpdClientPrevBtnClickedSlot()));
    connect(m_UpdTable->NextButton(), SIGNAL(clicked()), this, SLOT(UpdClientNextBtnClickedSlot()));
    connect(m_UpdServerBtn, SIGNAL(clicked()), this, SLOT(UpdServerClickedSlot()));
    connect(m_PPPRAStationBtn, SIGNAL(clicked()), this, SLOT(PPPRAStationClickedSlot()));
    connect(m_PPPRAUserBtn, SIGNAL(clicked()), this, SLOT(PPPRAUserClickedSlot()));
    connect(m_PPPRAAddStationAction, SIGNAL(triggered()), this, SIGNAL(ShowPPPRAAddStationDialogSignal()));
    connect(m_PPPRAConnectAllAction, SIGNAL(triggered()), this, SLOT(PPPRAConnectAllStationActionSlot()));
    connect(m_PPPRAConnectStationAction, SIGNAL(triggered()), this, SLOT(PPPRAConnectOneStationActionSlot()));
    connect(m_PPPRAStopStationAction, SIGNAL(triggered()), this, SLOT(PPPRAStopOneStationActionSlot()));
    connect(m_PPPRADeleteStationAction, SIGNAL(triggered()), this, SLOT(PPPRADeleteOneStationActionSlot()));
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

void DisplayWidget::TrimTextEdit(QTextEdit* edit)
{
    if (edit->document()->blockCount() <= kLogMaxBlocks)
        return;
    // Remove the oldest lines from the bottom up, keeping the empty last block.
    edit->moveCursor(QTextCursor::End);
    edit->moveCursor(QTextCursor::PreviousBlock);
    QTextCursor cursor = edit->textCursor();
    for (int i = 0; i < kLogTrimBlocks; ++i) {
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
    }
}

void DisplayWidget::InsertAtTop(QTextEdit* edit, const QString& text)
{
    edit->moveCursor(QTextCursor::Start);
    edit->textCursor().insertText(text);
}

void DisplayWidget::AddTextEditInfo(QString str)
{
    TrimTextEdit(m_LogTextEdit);
    // The text is data, never a format.
    Log_Info("%s", str.toUtf8().constData());
    const QString line = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + ": " + str + "\n";
    InsertAtTop(m_LogTextEdit, line);
    TrimTextEdit(m_SystemLogTextEdit);
    InsertAtTop(m_SystemLogTextEdit, line);
}

void DisplayWidget::AddUpdTextEditInfo(QString str)
{
    TrimTextEdit(m_UpdLogTextEdit);
    InsertAtTop(m_UpdLogTextEdit, str);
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
        {m_UserTable.get(), width, 11},       {m_UpdTable.get(), area, 21},
        {m_PPPRAStationTable.get(), area, 14}, {m_PPPRAUserTable.get(), width, 5},
    };
    for (const auto& share : shares) {
        QHeaderView* header = share.table->View()->horizontalHeader();
        const int divisor = share.columns - header->hiddenSectionCount();
        if (divisor > 0)  // more hidden columns than shares leave the default alone
            header->setDefaultSectionSize(share.numerator / divisor);
    }
    m_BaseTable->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* pppra = m_PPPRAStationTable->View()->horizontalHeader();
    const int d = pppra->defaultSectionSize();
    pppra->resizeSection(2, static_cast<int>(d * 1.6));
    pppra->resizeSection(3, static_cast<int>(d * 1.6));
    pppra->resizeSection(10, static_cast<int>(d * 2.5));
    for (QTableView* detail : {m_BaseDetailTable, m_RoverDetailTable, m_UpdDetailTable})
        detail->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Re-texts the display after the main window installed or removed the English translator.
// Cell texts stay until the next fill; the five station tables' paging bars go back to page 1.
void DisplayWidget::SwitchLanguage(QString language)
{
    const bool chinese = language == QLatin1String("chinese");
    // Only this header depends on the argument: a new item replaces the old one.
    m_RoverTable->Model()->setHorizontalHeaderItem(
        kRoverSpeedColumn, new QStandardItem(chinese ? tr("移动站速度") : tr("Rover Speed")));

    m_BaseStationLabel->setText(tr("基站"));
    m_MoveStationLabel->setText(tr("用户"));
    m_MapLabel->setText(tr("地图"));
    m_PPPRAStationLabel->setText(tr("PPP-RTK站点"));
    m_PPPRAUserLabel->setText(tr("PPP-RTK用户"));
    m_UpdServerLabel->setText(tr("UPD服务"));

    m_BaseQueryBtn->setText(tr("查询"));
    m_BaseTable->RetranslatePagingBar();
    m_RoverQueryBtn->setText(tr("查询"));
    m_RoverTable->RetranslatePagingBar();

    m_StationTabWidget->setTabText(0, tr("基站"));
    m_StationTabWidget->setTabText(1, tr("移动站"));

    m_UserQueryBtn->setText(tr("查询"));

    m_StopBaseStationAction->setText(tr("停止基站"));
    m_RemoveBaseStationAction->setText(tr("删除基站"));
    m_AddToWhitelistAction->setText(tr("加入白名单"));
    m_AddToBlacklistAction->setText(tr("加入黑名单"));
    m_BrowseRoverAction->setText(tr("浏览移动站"));
    m_StopRoverStationAction->setText(tr("停止移动站"));
    m_ModifyUserAction->setText(tr("修改"));
    m_DeleteUserAction->setText(tr("删除"));
    m_AddUserAction->setText(tr("添加"));

    m_PPPRAStationTable->RetranslatePagingBar();
    m_PPPRAUserTable->RetranslatePagingBar();
    m_UpdTable->RetranslatePagingBar();

    // The UPD client menu and the PPP-RTK station menu share their five entry texts;
    // "修改站点" keeps the text it was built with.
    const QString entryTexts[] = {tr("添加站点"), tr("删除站点"), tr("停止站点"), tr("连接站点"), tr("连接所有站点")};
    const QList<QAction*> entryMenus[] = {
        {m_UpdAddStationAction, m_UpdDeleteStationAction, m_UpdStopStationAction, m_UpdConnectStationAction,
         m_UpdConnectAllAction},
        {m_PPPRAAddStationAction, m_PPPRADeleteStationAction, m_PPPRAStopStationAction, m_PPPRAConnectStationAction,
         m_PPPRAConnectAllAction},
    };
    for (const QList<QAction*>& entries : entryMenus) {
        for (int i = 0; i < entries.size(); ++i)
            entries[i]->setText(entryTexts[i]);
    }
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
    return m_UpdTable->CurrentPage();
}

int DisplayWidget::GetPPPRAStationCurrentPage()
{
    return m_PPPRAStationTable->CurrentPage();
}

int DisplayWidget::GetPPPRAUserCurrentPage()
{
    return m_PPPRAUserTable->CurrentPage();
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
    m_UpdTable->Prev();
}

void DisplayWidget::UpdClientNextBtnClickedSlot()
{
    m_UpdTable->Next();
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
    m_UpdTable->Clear();
}

void DisplayWidget::ClearPPPRAStationTable()
{
    m_PPPRAStationTable->Clear();
}

void DisplayWidget::ClearPPPRAUserTable()
{
    m_PPPRAUserTable->Clear();
}

void DisplayWidget::ClearUserTable()
{
    m_UserTable->Clear();
}

// ---- Fills ------------------------------------------------------------------------

void DisplayWidget::SetBaseStationInfo(StationInfoMsg::BaseStationInfoResponse* answer, int sessionId)
{
    m_BaseTable->Fill(sessionId, BaseStationRows(*answer), answer->total_count());
}

void DisplayWidget::SetRoverStationInfo(StationInfoMsg::RoverStationInfoResponse* answer, int sessionId)
{
    m_RoverTable->Fill(sessionId, RoverStationRows(*answer), answer->total_count());
}

void DisplayWidget::SetUpdClientInfo(UpdClientInfoMsg::ClientInfoResponse* answer, int sessionId)
{
    m_UpdTable->Fill(sessionId, UpdClientRows(*answer), answer->total_count());
}

void DisplayWidget::SetPPPRAStationInfo(PPPRAInfoMsg::PPPRAStationInfoResponse* answer, int sessionId)
{
    m_PPPRAStationTable->Fill(sessionId, PPPRAStationRows(*answer), answer->total_count());
}

void DisplayWidget::SetPPPRAUserInfo(PPPRAInfoMsg::PPPRAUserInfoResponse* answer, int sessionId)
{
    m_PPPRAUserTable->Fill(sessionId, PPPRAUserRows(*answer), answer->total_count());
}

void DisplayWidget::SetPageUserInfo(UserOpMsg::PageOfUserInfoResponse* page, int sessionId)
{
    m_UserTable->Fill(sessionId, UserRows(*page), page->total_count());
}

void DisplayWidget::SetUserInfo(UserOpMsg::UserInfo)
{
}

void DisplayWidget::RemoveUserRow(int)
{
}

bool DisplayWidget::GetDeleteUserInfo(UserOpMsg::UserOpRequest*)
{
    return false;
}

bool DisplayWidget::GetModifyUserInfo(UserOpMsg::UserInfo*)
{
    return false;
}

bool DisplayWidget::GetModifyUpdClientInfo(UpdClientInfoMsg::ClientInfo*)
{
    return false;
}

// ---- Navigation -------------------------------------------------------------------

void DisplayWidget::ShowPage(QWidget* page, QWidget* detailWidget, QWidget* logWidget)
{
    // Everything the navigation switches: the pages, the widgets of the detail area
    // and the two log widgets. A null detail or log widget hides its whole area.
    QWidget* const pages[] = {m_StationWidget, m_QueryWidget, m_MapWidget, m_UPDServerWidget,
                              m_PPPRAStationWidget, m_PPPRAUserWidget};
    QWidget* const details[] = {m_BaseDetailTable, m_RoverDetailTable, m_UpdDetailTable, m_PPPRADetailHolder};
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
        for (QWidget* detail : details)
            detail->setVisible(detail == detailWidget);
    }
}

void DisplayWidget::MarkEntry(QPushButton* entry)
{
    for (QPushButton* button : {m_BaseStationBtn, m_MoveStationBtn, m_MapBtn})
        button->setCheckable(button == entry);
}

void DisplayWidget::BaseStationBtnClickedSlot()
{
    ShowPage(m_StationWidget, m_BaseDetailTable, m_LogPane);
    if (m_StationTabWidget->currentIndex() != 0)
        m_StationTabWidget->setCurrentIndex(0);
    MarkEntry(m_BaseStationBtn);
}

void DisplayWidget::MoveStationBtnClickedSlot()
{
    ShowPage(m_StationWidget, m_RoverDetailTable, m_LogPane);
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
    ShowPage(m_UPDServerWidget, m_UpdDetailTable, m_UPDLBTabWidget);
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
    if (index == 0 && m_BaseDetailTable->isHidden()) {
        m_RoverDetailTable->hide();
        m_BaseDetailTable->show();
    } else if (index == 1 && m_RoverDetailTable->isHidden()) {
        m_BaseDetailTable->hide();
        m_RoverDetailTable->show();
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
    const QStandardItem* item = m_BaseTable->Model()->item(idx.row(), kBaseStateColumn);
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
        (stationType == 0 ? m_LoginBaseStationNames : m_LoginRoverStationNames).append(strName);
    } else if (status == 1) {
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
}

void DisplayWidget::MapMenuTriggeredSlot(KYV_MAP_TYPE)
{
}

void DisplayWidget::SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE showType)
{
    m_MapSiteShowType = showType;
}

void DisplayWidget::MapSetParGetSlot(double longitude, double latitude)
{
    m_MapLongitude = longitude;
    m_MapLatitude = latitude;
}

void DisplayWidget::ShowMapSite()
{
}

void DisplayWidget::ShowBaseStationOnMap()
{
}

void DisplayWidget::ShowRoverStationOnMap()
{
}

void DisplayWidget::ShowRealInfoOnWindow()
{
}

void DisplayWidget::ShowPPPRAStationOnMap()
{
}

void DisplayWidget::ShowUpdStationOnMap()
{
}

// ---- Page actions -----------------------------------------------------------------------

void DisplayWidget::SetBaseStationQuery()
{
}

void DisplayWidget::SetMoveStationQuery()
{
}

void DisplayWidget::ScanMoveStationByACName()
{
}

void DisplayWidget::SetAddBaseStationInfo(const QModelIndex&)
{
}

void DisplayWidget::SetAddMoveStationInfo(const QModelIndex&)
{
}

void DisplayWidget::SetAddUpdStationInfo(const QModelIndex&)
{
}

void DisplayWidget::SetAddPPPRAStationInfo(const QModelIndex&)
{
}

void DisplayWidget::SendQueryUserSignalSlot()
{
}

void DisplayWidget::SendStopBaseStationSlot()
{
}

void DisplayWidget::SendRemoveBaseStationSlot()
{
}

void DisplayWidget::SendAddToWhitelistSlot()
{
}

void DisplayWidget::SendAddToBlacklistSlot()
{
}

void DisplayWidget::SendStopRoverStationSlot()
{
}

void DisplayWidget::EmitStopUpdClientConnectSlot()
{
}

void DisplayWidget::EmitConnectUpdClientSlot()
{
}

void DisplayWidget::EmitConnectOneUpdClientSlot()
{
}

void DisplayWidget::EmitDeleteUpdClientInfoSlot()
{
}

void DisplayWidget::PPPRAConnectAllStationActionSlot()
{
}

void DisplayWidget::PPPRAConnectOneStationActionSlot()
{
}

void DisplayWidget::PPPRAStopOneStationActionSlot()
{
}

void DisplayWidget::PPPRADeleteOneStationActionSlot()
{
}
