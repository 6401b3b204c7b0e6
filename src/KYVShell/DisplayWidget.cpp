/*
 * Builds the shell's main display and routes work between it and the rest of the client. A left
 * column of navigation buttons picks, through ShowPage, which of six pages fills the page area,
 * which detail widget shows beside it and which log widget shows beneath. The station, user, UPD
 * client and PPP-RTK pages are separate objects that this widget builds step by step and then
 * drives with fills, paging clicks, re-texting and menu actions, which it turns into request
 * signals. The map is drawn from the tables' models, and a timer redraws its rovers only while the
 * map is shown and a rover can be drawn.
 */
#include "DisplayWidget.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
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

#include "BaseRoverPages.h"
#include "DetailPanel.h"
#include "KYVQTableView.h"
#include "Log.h"
#include "LogPaneWriter.h"
#include "MapStations.h"
#include "MapWidget.h"
#include "OpaqueViewport.h"
#include "PPPRAPages.h"
#include "PagedTable.h"
#include "RowSelection.h"
#include "StationRows.h"
#include "StationStore.h"
#include "TableColumns.h"
#include "UpdClientPage.h"
#include "UserPage.h"
#include "WebMapBackend.h"

namespace {

// Period of the rover redraw on the map, in milliseconds.
constexpr int kDisplayTimerMs = 1000;
// The skins round the log panes' frames (3 px inside a 1 px border): their viewports
// leave corners of this size to the frame.
constexpr int kLogPaneCorner = 2;

// Installed on owner, with no spacing and no margins, so the one child put in it fills owner edge
// to edge.
QGridLayout* NewGridLayout(QWidget* owner)
{
    auto* layout = new QGridLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// The four page objects exist before the body runs, because every build step below goes through
// them.
DisplayWidget::DisplayWidget(QWidget* parent)
    : QWidget(parent)
    , m_StationPages(std::make_unique<BaseRoverPages>())
    , m_UpdPage(std::make_unique<UpdClientPage>())
    , m_PPPRAPages(std::make_unique<PPPRAPages>())
    , m_UserPage(std::make_unique<UserPage>())
{
    // Order matters. InitWidget builds the pages and tables, InitContextMenus hangs the menus on
    // the table views, and InitObjectNames and InitConnections then reach widgets and actions that
    // must already exist.
    InitWidget();
    InitContextMenus();
    InitObjectNames();
    SetButtonIcon(m_BaseStationBtn, ":/Resources/base_station.png");
    SetButtonIcon(m_MoveStationBtn, ":/Resources/move_station.PNG");
    SetButtonIcon(m_MapBtn, ":/Resources/map.png");
    SetButtonIcon(m_UpdServerBtn, ":/Resources/upd_client.png");
    SetButtonIcon(m_PPPRAStationBtn, ":/Resources/ReferenceStation.png");
    SetButtonIcon(m_PPPRAUserBtn, ":/Resources/ReferenceUser.png");
    // The UPD button gets a 55 px icon, overriding the 50 px that SetButtonIcon just set.
    m_UpdServerBtn->setIconSize(QSize(55, 55));
    m_UpdServerBtn->setFixedSize(60, 60);
    InitConnections();
    // Role 0 until SetLoginUserRole. The rover and user press slots then do nothing, and the base
    // slot passes false for the role.
    m_LoginUserRole = 0;
    m_MapSiteShowType = KYV_MAP_SHOW_SITE_CASTER;
    // Without a log file the client goes on; the logger says why on stderr,
    // where its lines then go.
    Log_Init("KYVShell");
    // Opens on the base page: hides the other pages, shows the base detail and the log pane,
    // selects tab 0 and marks the base entry.
    BaseStationBtnClickedSlot();
    // The display timer redraws the map's rovers every second while the map page is
    // shown and the rover table holds one to draw; else it rests, so a client with no
    // rovers (not logged in, above all) or on another page is not woken for nothing.
    QStandardItemModel* rovers = m_StationPages->RoverTable().Model();
    connect(rovers, &QAbstractItemModel::dataChanged, this, &DisplayWidget::FollowRoversOnMap);
    connect(rovers, &QAbstractItemModel::rowsInserted, this, &DisplayWidget::FollowRoversOnMap);
    connect(rovers, &QAbstractItemModel::rowsRemoved, this, &DisplayWidget::FollowRoversOnMap);
    connect(rovers, &QAbstractItemModel::modelReset, this, &DisplayWidget::FollowRoversOnMap);
    // Sets the timer once for the state at start; the map is hidden now, so the timer stays
    // stopped.
    FollowRoversOnMap();
}

bool DisplayWidget::MapShown() const
{
    // isVisibleTo(this) asks whether the map would show were this widget shown, so the answer does
    // not depend on whether the window itself is visible.
    return m_MapWidget->isVisibleTo(this);
}

void DisplayWidget::FollowRoversOnMap()
{
    const bool rovers = MapShown() && HasRoverForMap(*m_StationPages->RoverTable().Model());
    // start() on a running QTimer restarts it, so it is called only when the timer is stopped.
    // Otherwise each change to the rover model would push the next redraw a full period away.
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
    // Made without a parent; the splitter takes them as children when they are added.
    m_LeftDisplayWidget = new QWidget();
    m_RightDisplayWidget = new QWidget();
    CreateMainSplitter();
    CreateChildWidgets();
}

void DisplayWidget::CreateMainSplitter()
{
    m_MainSplitter = new QSplitter(Qt::Horizontal, this);
    m_MainSplitter->setHandleWidth(1);
    m_MainSplitter->addWidget(m_LeftDisplayWidget);
    m_MainSplitter->addWidget(m_RightDisplayWidget);
    NewGridLayout(this)->addWidget(m_MainSplitter);
    // 1 : 9 of the width the widget has at this point; SetSplitterRatio shows the arithmetic.
    SetSplitterRatio(m_MainSplitter, 1, 9, width());
}

void DisplayWidget::CreateChildWidgets()
{
    CreateLeftDisplayWidget();
    CreateRightDisplayWidget();
}

void DisplayWidget::CreateLeftDisplayWidget()
{
    // shown picks both the layout shape and whether button and caption start visible.
    struct Entry { QPushButton** button; QLabel** label; const char* caption; bool shown; };
    const Entry entries[] = {
        {&m_BaseStationBtn, &m_BaseStationLabel, QT_TR_NOOP("数据服务"), true},
        {&m_MoveStationBtn, &m_MoveStationLabel, QT_TR_NOOP("用户"), true},
        {&m_MapBtn, &m_MapLabel, QT_TR_NOOP("地图"), true},
        {&m_UpdServerBtn, &m_UpdServerLabel, QT_TR_NOOP("UPD服务"), false},
        {&m_PPPRAStationBtn, &m_PPPRAStationLabel, QT_TR_NOOP("PPP-RTK站点"), false},
        {&m_PPPRAUserBtn, &m_PPPRAUserLabel, QT_TR_NOOP("PPP-RTK用户"), false},
    };
    // One box per entry, stacked from the top in entry order.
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
    // Top alignment keeps the entries together at the top, however tall the column is.
    column->setAlignment(Qt::AlignTop);
    column->setSpacing(15);
    column->setContentsMargins(30, 30, 30, 30);
}

void DisplayWidget::CreateRightDisplayWidget()
{
    m_PageAndLogWidget = new QWidget();
    m_DetailArea = new QWidget();
    // Pages and logs on the left, the detail area on the right, sized 7 : 2 from the right
    // widget's current width.
    m_RightSplitter = new QSplitter(Qt::Horizontal, m_RightDisplayWidget);
    m_RightSplitter->addWidget(m_PageAndLogWidget);
    m_RightSplitter->addWidget(m_DetailArea);
    m_RightSplitter->setHandleWidth(1);
    SetSplitterRatio(m_RightSplitter, 7, 2, m_RightDisplayWidget->width());
    // The page area comes before the detail panels, since the UPD page's panel needs the table
    // that CreatePageAndLogArea builds.
    CreatePageAndLogArea();
    CreateDetailPanels();
    NewGridLayout(m_RightDisplayWidget)->addWidget(m_RightSplitter);
    // All pages but m_QueryWidget start hidden, as do the detail area and the UPD log tabs. The
    // constructor's first ShowPage then hides m_QueryWidget, because it hides every page but the
    // one it shows.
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
    // The page area over the logs, 5 : 2 of the current height.
    SetSplitterRatio(m_PageLogSplitter, 5, 2, m_PageAndLogWidget->height());
    CreatePages();
    CreateLogTabs();
    NewGridLayout(m_PageAndLogWidget)->addWidget(m_PageLogSplitter);
}

void DisplayWidget::CreatePages()
{
    // All six pages are children of m_PageArea; each Create step below fills one of them.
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
    // One page per grid row in column 0. ShowPage keeps only one page visible, and a layout gives
    // hidden widgets no room, so the visible page fills the area.
    QGridLayout* pages = NewGridLayout(m_PageArea);
    int row = 0;
    for (QWidget* page : {m_StationWidget, m_QueryWidget, static_cast<QWidget*>(m_MapWidget), m_UPDServerWidget,
                          m_PPPRAStationWidget, m_PPPRAUserWidget}) {
        pages->addWidget(page, row++, 0);
    }
}

void DisplayWidget::CreateStationTabWidget()
{
    m_StationPages->BuildTabWidget(m_StationWidget);
    CreateBaseMoveStationTables();
}

void DisplayWidget::CreateBaseMoveStationTables()
{
    m_StationPages->BuildTables(this);
}

void DisplayWidget::CreateUserPage()
{
    m_UserPage->BuildPage(m_QueryWidget, this);
}

void DisplayWidget::CreateLogTabs()
{
    // Two log widgets share the bottom grid, the single log pane in row 0 and the tab widget in
    // row 1; ShowPage shows at most one of them.
    m_LogPane = new QWidget(m_RLBottomWidget);
    m_UPDLBTabWidget = new QTabWidget(m_RLBottomWidget);
    // Tabs at the bottom edge of the log area.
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
    // AddTextEditInfo writes this pane through its writer, newest line at the top.
    m_LogWriter = new LogPaneWriter(m_LogTextEdit);
    OpaqueViewport::Keep(m_LogTextEdit, kLogPaneCorner);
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
    OpaqueViewport::Keep(m_SystemLogTextEdit, kLogPaneCorner);
    OpaqueViewport::Keep(m_UpdLogTextEdit, kLogPaneCorner);
    NewGridLayout(systemTab)->addWidget(m_SystemLogTextEdit);
    NewGridLayout(updTab)->addWidget(m_UpdLogTextEdit);
    // Tab 0 receives the same stamped lines as the log pane; tab 1 receives the UPD text from
    // AddUpdTextEditInfo.
    m_UPDLBTabWidget->addTab(systemTab, tr("系统Log"));
    m_UPDLBTabWidget->addTab(updTab, tr("计算Log"));
}

void DisplayWidget::CreateDetailPanels()
{
    // Four holders, one per kind of detail; the base and rover panels share the station holder.
    m_StationDetailHolder = new QWidget(m_DetailArea);
    m_UserDetailHolder = new QWidget(m_DetailArea);
    m_UpdDetailHolder = new QWidget(m_DetailArea);
    m_PPPRADetailHolder = new QWidget(m_DetailArea);
    CreateStationDetailPanels();
    CreateUserDetailPanel();
    CreateUpdClientDetailPanel();
    CreatePPPRAStationDetailPanel();
    QGridLayout* detail = NewGridLayout(m_DetailArea);
    // All four in cell 0,0, stacked, so a later holder lies above an earlier one. This is why
    // ShowPage leaves only one holder visible.
    for (QWidget* holder : {m_StationDetailHolder, m_UserDetailHolder, m_UpdDetailHolder,
                            m_PPPRADetailHolder}) {
        detail->addWidget(holder, 0, 0);
    }
}

void DisplayWidget::CreateStationDetailPanels()
{
    m_StationPages->BuildDetailPanels(m_StationDetailHolder, this);
}

void DisplayWidget::CreateUserDetailPanel()
{
    m_UserPage->BuildDetailPanel(m_UserDetailHolder, this);
}

void DisplayWidget::InitContextMenus()
{
    // Runs after InitWidget, since each menu is added to the view of a table that must exist.
    m_StationPages->BuildContextMenus();
    m_UserPage->BuildContextMenu();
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
    m_StationPages->TabWidget()->setObjectName("StationTabWidget");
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
    m_StationPages->BaseDetail().View()->setObjectName("BaseDetailTable");
    m_StationPages->RoverDetail().View()->setObjectName("RoverDetailTable");
    m_UpdPage->Detail().View()->setObjectName("UpdDetailTable");
    m_PPPRADetailHolder->setObjectName("PPPRADetailHolder");
    m_StationPages->BaseQueryButton()->setObjectName("BaseQueryBtn");
    m_StationPages->RoverQueryButton()->setObjectName("RoverQueryBtn");
    m_UserPage->QueryButton()->setObjectName("UserQueryBtn");
    m_StationPages->BaseMountPointEdit()->setObjectName("BaseMountPointEdit");
    m_StationPages->RoverMountPointEdit()->setObjectName("RoverMountPointEdit");
    m_StationPages->RoverUserNameEdit()->setObjectName("RoverUserNameEdit");
    m_UserPage->TypeCombo()->setObjectName("UserTypeCombo");
    m_UserPage->AccountEdit()->setObjectName("UserAccountEdit");
    m_UserPage->DetailView()->setObjectName("UserDetailTable");
}

void DisplayWidget::InitConnections()
{
    // SIGNAL and SLOT strings are resolved at run time. A misspelled or changed signature gives
    // only a run-time warning and no connection, so each must match the declared one exactly.
    const BaseRoverPages& stations = *m_StationPages;
    QObject* const baseView = stations.BaseTable().View();
    QObject* const roverView = stations.RoverTable().View();
    QObject* const userView = m_UserPage->Table().View();
    connect(m_BaseStationBtn, SIGNAL(clicked()), this, SLOT(BaseStationBtnClickedSlot()));
    connect(m_MoveStationBtn, SIGNAL(clicked()), this, SLOT(MoveStationBtnClickedSlot()));
    connect(m_MapBtn, SIGNAL(clicked()), this, SLOT(MapBtnClickedSlot()));
    connect(stations.TabWidget(), SIGNAL(currentChanged(int)), this, SLOT(TabChangedSlot(int)));
    // The base and rover panels follow their table's pick, which follows the selection
    // however it moved (StationPick), not clicks alone.
    connect(m_UpdPage->Table().View(), SIGNAL(clicked(const QModelIndex&)), this,
            SLOT(SetAddUpdStationInfo(const QModelIndex&)));
    connect(m_PPPRAPages->StationTable().View(), SIGNAL(clicked(const QModelIndex&)), this,
            SLOT(SetAddPPPRAStationInfo(const QModelIndex&)));
    connect(m_UserPage->QueryButton(), SIGNAL(clicked()), this, SLOT(SendQueryUserSignalSlot()));
    // Action to signal: these triggers are re-emitted as this widget's own signals, with no check
    // here.
    connect(m_UserPage->ModifyAction(), SIGNAL(triggered()), this, SIGNAL(ModifyUserInfoSignal()));
    connect(m_UserPage->DeleteAction(), SIGNAL(triggered()), this, SIGNAL(DeleteUserInfoSignal()));
    connect(m_UserPage->AddAction(), SIGNAL(triggered()), this, SIGNAL(AddUserInfoSignal()));
    connect(stations.StopBaseAction(), SIGNAL(triggered()), this, SLOT(SendStopBaseStationSlot()));
    connect(stations.RemoveBaseAction(), SIGNAL(triggered()), this, SLOT(SendRemoveBaseStationSlot()));
    connect(stations.AddToBlacklistAction(), SIGNAL(triggered()), this, SLOT(SendAddToBlacklistSlot()));
    connect(stations.AddToWhitelistAction(), SIGNAL(triggered()), this, SLOT(SendAddToWhitelistSlot()));
    connect(stations.StopRoverAction(), SIGNAL(triggered()), this, SLOT(SendStopRoverStationSlot()));
    connect(m_UpdPage->AddAction(), SIGNAL(triggered()), this, SIGNAL(AddUpdClientInfoSignal()));
    connect(m_UpdPage->ModifyAction(), SIGNAL(triggered()), this, SIGNAL(ModifyCLientInfoSignal()));
    // Delete goes through a slot, which first asks for a current row and a confirmation.
    connect(m_UpdPage->DeleteAction(), SIGNAL(triggered()), this, SLOT(EmitDeleteUpdClientInfoSlot()));
    connect(m_UpdPage->ConnectAllAction(), SIGNAL(triggered()), this, SLOT(EmitConnectUpdClientSlot()));
    connect(m_UpdPage->ConnectAction(), SIGNAL(triggered()), this, SLOT(EmitConnectOneUpdClientSlot()));
    connect(m_UpdPage->StopAction(), SIGNAL(triggered()), this, SLOT(EmitStopUpdClientConnectSlot()));
    connect(stations.BaseQueryButton(), SIGNAL(clicked()), this, SLOT(SetBaseStationQuery()));
    connect(stations.RoverQueryButton(), SIGNAL(clicked()), this, SLOT(SetMoveStationQuery()));
    connect(stations.BrowseRoverAction(), SIGNAL(triggered()), this, SLOT(ScanMoveStationByACName()));
    connect(baseView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(BaseActionSetingSlot(bool, QModelIndex)));
    // A slot may take fewer arguments than its signal: the rover and user slots drop the index,
    // while the base slot keeps it.
    connect(roverView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(RoverActionSetingSlot(bool)));
    connect(userView, SIGNAL(IsPressValidArea(bool, QModelIndex)), this, SLOT(QueryActionSetingSlot(bool)));
    connect(m_MapWidget, SIGNAL(StartDrawStation()), this, SLOT(ShowMapSite()));
    // The rovers too, so a map made ready has them at once and not a second later.
    connect(m_MapWidget, SIGNAL(StartDrawStation()), this, SLOT(ShowRealInfoOnWindow()));
    connect(stations.BaseTable().PrevButton(), SIGNAL(clicked()), this, SLOT(BasePrevBtnClickedSlot()));
    connect(stations.BaseTable().NextButton(), SIGNAL(clicked()), this, SLOT(BaseNextBtnClickedSlot()));
    connect(stations.RoverTable().PrevButton(), SIGNAL(clicked()), this, SLOT(MovePrevBtnClickedSlot()));
    connect(stations.RoverTable().NextButton(), SIGNAL(clicked()), this, SLOT(MoveNextBtnClickedSlot()));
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
    // The timer's ticks redraw the rovers; FollowRoversOnMap alone starts and stops it.
    connect(&m_DisplayTimer, SIGNAL(timeout()), this, SLOT(ShowRealInfoOnWindow()));
    // Unlike the other tables' paging buttons, these also send the query for the new page.
    connect(m_UserPage->Table().PrevButton(), SIGNAL(clicked()), this, SLOT(UserPrevBtnClickedSlot()));
    connect(m_UserPage->Table().NextButton(), SIGNAL(clicked()), this, SLOT(UserNextBtnClickedSlot()));
}

void DisplayWidget::SetSplitterRatio(QSplitter* splitter, int a, int b, int total)
{
    // Integer unit. A total of 1005 over 1 : 9 gives a unit of 100 and sizes of 100 and 900; the 5
    // px left over are not in the sizes passed. A total below a + b gives two sizes of 0.
    const int unit = total / (a + b);
    splitter->setSizes({a * unit, b * unit});
}

void DisplayWidget::SetButtonIcon(QPushButton* button, QString path)
{
    // A 50 px icon in a fixed 60 px button.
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
    // The cached second and its text. The text is rebuilt only when the second changes, so twenty
    // messages in one second format the time once.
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
    // Each line is stamped, ended with a newline, and put at the top of both the log pane and the
    // system log tab, newest first.
    const QString line = LogLineStamp() + ": " + str + "\n";
    m_LogWriter->InsertAtTop(line);
    m_SystemLogWriter->InsertAtTop(line);
}

void DisplayWidget::AddUpdTextEditInfo(QString str)
{
    // UPD text goes in as given, with no stamp, no newline and no file log.
    m_UpdLogWriter->InsertAtTop(str);
}

void DisplayWidget::InsertStationRecord(QString)
{
    // The name goes unused; StationStore().SelectAll() runs for any record.
    StationStore().SelectAll();
}

void DisplayWidget::RemoveStationRecord(QString name)
{
    StationStore().RemoveByName(name);
}

// ---- Login state --------------------------------------------------------------

void DisplayWidget::SetOperationsEnabled(bool enabled)
{
    // Login state for the base, rover and user pages only; the UPD and PPP-RTK pages are left as
    // they are.
    const BaseRoverPages& stations = *m_StationPages;
    for (QAction* action : {stations.StopBaseAction(), stations.BrowseRoverAction(), stations.StopRoverAction(),
                            m_UserPage->ModifyAction(), m_UserPage->DeleteAction(), m_UserPage->AddAction()}) {
        // Actions are both disabled and hidden, so the context menus lose those entries while
        // logged out.
        action->setEnabled(enabled);
        action->setVisible(enabled);
    }
    // The three navigation buttons shown at start and the three query buttons.
    for (QPushButton* button : {m_BaseStationBtn, m_MoveStationBtn, m_MapBtn, stations.BaseQueryButton(),
                                stations.RoverQueryButton(), m_UserPage->QueryButton()})
        button->setEnabled(enabled);
    for (PagedTable* table : {&stations.BaseTable(), &stations.RoverTable(), &m_UserPage->Table()}) {
        table->PrevButton()->setEnabled(enabled);
        table->NextButton()->setEnabled(enabled);
        // Rows 0 to KYV_STATION_PAGE_SIZE - 1, one page's worth, are hidden when disabled and
        // shown again when enabled; rows past a page are not touched.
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
    // Width of the tables that share 7/9 of the right side: 900 px gives 700.
    const int area = width * 7 / 9;
    // Numerator and the column count the width is shared by, before hidden columns.
    const struct { PagedTable* table; int numerator; int columns; } shares[] = {
        {&m_StationPages->BaseTable(), area, 15}, {&m_StationPages->RoverTable(), area, 20},
        {&m_UserPage->Table(), width, 11},    {&m_UpdPage->Table(), area, 21},
        {&m_PPPRAPages->StationTable(), area, 14}, {&m_PPPRAPages->UserTable(), width, 5},
    };
    for (const auto& share : shares) {
        QHeaderView* header = share.table->View()->horizontalHeader();
        const int divisor = share.columns - header->hiddenSectionCount();
        if (divisor > 0)  // more hidden columns than shares leave the default alone
            header->setDefaultSectionSize(share.numerator / divisor);
    }
    // The base table's columns stay draggable after the defaults change.
    m_StationPages->BaseTable().View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* pppra = m_PPPRAPages->StationTable().View()->horizontalHeader();
    // The PPP-RTK address and GPS-time columns get 1.6 times the default and the satellite column
    // 2.5 times, truncated: a 60 px default gives 96, 96 and 150.
    const int d = pppra->defaultSectionSize();
    pppra->resizeSection(PPPRA_COL_ADDRESS, static_cast<int>(d * 1.6));
    pppra->resizeSection(PPPRA_COL_GPS_TIME, static_cast<int>(d * 1.6));
    pppra->resizeSection(PPPRA_COL_SATELLITES, static_cast<int>(d * 2.5));
    // The three detail tables stretch their columns across the detail area.
    for (QTableView* detail : {m_StationPages->BaseDetail().View(), m_StationPages->RoverDetail().View(),
                               m_UpdPage->Detail().View()})
        detail->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Re-texts the display after the main window installed or removed the English translator.
// Cell texts stay until the next fill; the five station tables' paging bars go back to page 1.
void DisplayWidget::SwitchLanguage(QString language)
{
    // The rover speed header takes a flag that is true only for the language name "chinese"; every
    // other name counts as false.
    m_StationPages->RetextRoverSpeedHeader(language == QLatin1String("chinese"));

    // tr returns the English text while the translator is installed, else the source text.
    m_BaseStationLabel->setText(tr("基站"));
    m_MoveStationLabel->setText(tr("用户"));
    m_MapLabel->setText(tr("地图"));
    m_PPPRAStationLabel->setText(tr("PPP-RTK站点"));
    m_PPPRAUserLabel->setText(tr("PPP-RTK用户"));
    m_UpdServerLabel->setText(tr("UPD服务"));

    m_StationPages->RetextBasePage();
    m_StationPages->RetextRoverPage();
    m_StationPages->RetextTabs();
    m_UserPage->RetextSearchBar();

    m_StationPages->RetextContextMenus();
    m_UserPage->RetextContextMenu();

    m_StationPages->RetextDetailPanels();
    m_StationPages->RetextHeaders();
    m_UserPage->RetextHeaders();

    m_PPPRAPages->RetextStationPage();
    m_PPPRAPages->RetextUserPage();

    m_UpdPage->RetextHeaders();
    m_PPPRAPages->RetextStationDetailPanel();
    // Only the UPD page's paging bar is re-texted here.
    m_UpdPage->RetextPagingBar();
    m_UpdPage->RetextDetailPanel();

    m_UpdPage->RetextContextMenu();
    m_PPPRAPages->RetextStationContextMenu();

    m_MapWidget->RetranslateUi();
}

// ---- Formatting -----------------------------------------------------------------

QString DisplayWidget::FormatDuration(int seconds)
{
    // These three forward to the shared row-text helpers, for callers that reach them through this
    // widget.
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
    // Each getter reads the page number from its paged table.
    return m_StationPages->BaseTable().CurrentPage();
}

int DisplayWidget::GetRoverStationCurrentPage()
{
    return m_StationPages->RoverTable().CurrentPage();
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
    return m_StationPages->BaseQueryMountPoint();
}

QString DisplayWidget::GetRoverQueryMountPoint()
{
    return m_StationPages->RoverQueryMountPoint();
}

QString DisplayWidget::GetRoverQueryUserName()
{
    return m_StationPages->RoverQueryUserName();
}

int DisplayWidget::GetQueryUserTypeIndex()
{
    // The type of the last changed query, which can differ from what the selector now shows.
    return m_UserPage->QueryTypeIndex();
}

void DisplayWidget::BasePrevBtnClickedSlot()
{
    // Prev and Next only move the table's page; no request is sent from these slots.
    m_StationPages->BaseTable().Prev();
}

void DisplayWidget::BaseNextBtnClickedSlot()
{
    m_StationPages->BaseTable().Next();
}

void DisplayWidget::MovePrevBtnClickedSlot()
{
    m_StationPages->RoverTable().Prev();
}

void DisplayWidget::MoveNextBtnClickedSlot()
{
    m_StationPages->RoverTable().Next();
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
    // Prev comes first, so PageRequest reads the new page number.
    m_UserPage->Table().Prev();
    SendQueryUserSignalSlot();
}

void DisplayWidget::UserNextBtnClickedSlot()
{
    m_UserPage->Table().Next();
    SendQueryUserSignalSlot();
}

void DisplayWidget::CreateEmptyItems(QStandardItemModel* model, int rows, int columns)
{
    // These three forward to PagedTable's helpers of the same names.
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
    m_StationPages->BaseTable().Clear();
}

void DisplayWidget::ClearRoverStationTable()
{
    m_StationPages->RoverTable().Clear();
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
    // Clearing also runs the user page's after-clear hook, which sets the columns for the chosen
    // type.
    m_UserPage->Table().Clear();
}

// ---- Fills ------------------------------------------------------------------------

void DisplayWidget::SetBaseStationInfo(StationInfoMsg::BaseStationInfoResponse* answer, int sessionId)
{
    // The answer belongs to the table of answers: the page reads it during this call only.
    // A queued name leaves the queue whether or not the map page is shown to draw it.
    const QVector<BaseRoverPages::OnlineStation> online = m_StationPages->FillBase(*answer, sessionId);
    // A hidden map draws nothing now; MapBtnClickedSlot draws the sites from the tables when the
    // map is shown.
    if (!MapShown())
        return;
    // batch lives until the function returns, around each draw call of this fill.
    MapScriptBatch batch;
    for (const BaseRoverPages::OnlineStation& base : online)
        m_MapWidget->DrawBaseStation(base.name.c_str(), base.b, base.l, base.h, 0);
}

void DisplayWidget::SetRoverStationInfo(StationInfoMsg::RoverStationInfoResponse* answer, int sessionId)
{
    const QVector<BaseRoverPages::OnlineStation> online = m_StationPages->FillRover(*answer, sessionId);
    if (!MapShown())
        return;
    MapScriptBatch batch;
    for (const BaseRoverPages::OnlineStation& rover : online)
        m_MapWidget->DrawMoveStation(rover.name.c_str(), rover.b, rover.l, rover.h);
}

void DisplayWidget::SetPPPRAUserInfo(PPPRAInfoMsg::PPPRAUserInfoResponse* answer, int sessionId)
{
    // The PPP-RTK fills draw nothing on the map here.
    m_PPPRAPages->FillUsers(*answer, sessionId);
}

void DisplayWidget::SetPageUserInfo(UserOpMsg::PageOfUserInfoResponse* page, int sessionId)
{
    m_UserPage->FillPage(*page, sessionId);
}

void DisplayWidget::SetUserInfo(UserOpMsg::UserInfo info)
{
    m_UserPage->SetUserInfo(info);
}

void DisplayWidget::RemoveUserRow(int userId)
{
    m_UserPage->RemoveUserRow(userId);
}

bool DisplayWidget::FindRowByColumnValue(QStandardItemModel* model, int column, int value, int* row)
{
    // Same inverted result: true when the value is absent.
    return UserPage::FindRowByColumnValue(model, column, value, row);
}

bool DisplayWidget::GetDeleteUserInfo(UserOpMsg::UserOpRequest* request)
{
    // False without a selected row, and no box is shown.
    return m_UserPage->SelectedDeletion(this, request);
}

bool DisplayWidget::GetModifyUserInfo(UserOpMsg::UserInfo* info)
{
    return m_UserPage->SelectedUserInfo(this, info);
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
    const Detail details[] = {{m_StationPages->BaseDetail().View(), m_StationDetailHolder},
                              {m_StationPages->RoverDetail().View(), m_StationDetailHolder},
                              {m_UpdPage->Detail().View(), m_UpdDetailHolder},
                              {m_PPPRADetailHolder, m_PPPRADetailHolder}};
    QWidget* const logs[] = {m_LogPane, m_UPDLBTabWidget};
    // A visible page returns at once, with the detail and log areas unchanged. The base and rover
    // entries share m_StationWidget, so moving between them changes the tab, and TabChangedSlot
    // switches the detail panel.
    if (page->isVisibleTo(this))
        return;
    for (QWidget* other : pages) {
        if (other != page)
            other->hide();
    }
    page->show();
    // The map passes no log widget, so the whole bottom area hides.
    m_RLBottomWidget->setVisible(logWidget != nullptr);
    for (QWidget* log : logs)
        log->setVisible(log == logWidget);
    m_DetailArea->setVisible(detailWidget != nullptr);
    if (detailWidget != nullptr) {
        QWidget* holder = nullptr;
        // Example for the rover entry: the rover view shows, the base view hides and the station
        // holder is picked, so the UPD and PPP-RTK holders hide. The PPP-RTK holder is both its
        // own widget and its own holder.
        for (const Detail& detail : details) {
            detail.widget->setVisible(detail.widget == detailWidget);
            if (detail.widget == detailWidget)
                holder = detail.holder;
        }
        for (const Detail& detail : details)
            detail.holder->setVisible(detail.holder == holder);
    }
    // A page switch may show or hide the map, so the timer follows.
    FollowRoversOnMap();
}

void DisplayWidget::MarkEntry(QPushButton* entry)
{
    // The skins draw the checked entry as marked. A click toggles a checkable entry
    // and setCheckable(false) drops the check without a repaint, so both states are
    // set here and a changed button is repainted.
    for (QPushButton* button : {m_BaseStationBtn, m_MoveStationBtn, m_MapBtn}) {
        const bool marked = button == entry;
        // A button already in the wanted state is neither set nor repainted.
        if (button->isCheckable() == marked && button->isChecked() == marked)
            continue;
        button->setCheckable(marked);
        button->setChecked(marked);
        button->update();
    }
}

void DisplayWidget::BaseStationBtnClickedSlot()
{
    ShowPage(m_StationWidget, m_StationPages->BaseDetail().View(), m_LogPane);
    // Changing the tab emits currentChanged, which TabChangedSlot turns into the detail panel of
    // that tab.
    if (m_StationPages->TabWidget()->currentIndex() != 0)
        m_StationPages->TabWidget()->setCurrentIndex(0);
    MarkEntry(m_BaseStationBtn);
}

void DisplayWidget::MoveStationBtnClickedSlot()
{
    ShowPage(m_StationWidget, m_StationPages->RoverDetail().View(), m_LogPane);
    if (m_StationPages->TabWidget()->currentIndex() != 1)
        m_StationPages->TabWidget()->setCurrentIndex(1);
    MarkEntry(m_MoveStationBtn);
}

void DisplayWidget::QueryActionTriggredSlot()
{
    // The user page has no detail panel, so the detail area hides.
    ShowPage(m_QueryWidget, nullptr, m_LogPane);
}

void DisplayWidget::UpdServerClickedSlot()
{
    ShowPage(m_UPDServerWidget, m_UpdPage->Detail().View(), m_UPDLBTabWidget);
    // After ShowPage the page is visible, so FillHeld writes what arrived while it was hidden.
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
    // The tab's index chooses which station detail panel shows.
    m_StationPages->ShowDetailOfTab(index);
}

// ---- Context menus ------------------------------------------------------------------

void DisplayWidget::BaseActionSetingSlot(bool flag, QModelIndex idx)
{
    // The base page gets only whether the role is non-zero; the rover and user slots below ignore
    // presses while it is 0.
    m_StationPages->EnableBaseByPress(flag, idx, m_LoginUserRole != 0);
}

void DisplayWidget::RoverActionSetingSlot(bool flag)
{
    if (m_LoginUserRole == 0)
        return;
    m_StationPages->EnableRoverByPress(flag);
}

void DisplayWidget::QueryActionSetingSlot(bool flag)
{
    if (m_LoginUserRole == 0)
        return;
    m_UserPage->EnableByPress(flag);
}

// ---- Stations coming online and going offline ---------------------------------------

void DisplayWidget::DeviceLoginLogoutSlot(QString strName, int stationType, int status)
{
    // Only types 0 (base) and 1 (rover) are handled; any other type is ignored.
    if (stationType != 0 && stationType != 1)
        return;
    if (status == 0) {
        // Online: the name is queued for the next fill of its table, which returns it among the
        // stations to draw.
        m_StationPages->QueueOnlineName(stationType, strName);
        return;
    }
    // Any status other than 0 and 1 is ignored.
    if (status != 1)
        return;
    // A station that went offline before a fill drew it is not drawn by a later fill.
    m_StationPages->DropOnlineName(stationType, strName);
    if (MapShown()) {
        // A hidden map loses every marker when it is shown: nothing to delete there now.
        const std::string name = strName.toStdString();
        // Type 0 removes a base marker, type 1 a rover marker.
        if (stationType == 0)
            m_MapWidget->DeleteBaseStation(name.c_str());
        else
            m_MapWidget->DeleteMoveStation(name.c_str());
    }
}

// ---- Map ----------------------------------------------------------------------------------

void DisplayWidget::MapBtnClickedSlot()
{
    // ShowPage first, so MapShown is true for the draws below. Old markers are cleared, then the
    // sites and the rovers are drawn again from the tables.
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
    MarkEntry(m_MapBtn);
}

void DisplayWidget::SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE showType)
{
    // Takes effect at the next ShowMapSite.
    m_MapSiteShowType = showType;
}

void DisplayWidget::MapSetParGetSlot(double longitude, double latitude)
{
    m_MapLongitude = longitude;
    m_MapLatitude = latitude;
    // The centre is both stored and passed to the map at once.
    m_MapWidget->SetMapCenter(longitude, latitude);
}

void DisplayWidget::ShowMapSite()
{
    if (!MapShown())
        return;
    // PPP-RTK and UPD sites come from their own tables; any other type, the caster's included,
    // draws the base stations.
    if (m_MapSiteShowType == KYV_MAP_SHOW_SITE_PPPRA)
        ShowPPPRAStationOnMap();
    else if (m_MapSiteShowType == KYV_MAP_SHOW_SITE_UPD)
        ShowUpdStationOnMap();
    else
        ShowBaseStationOnMap();
}

void DisplayWidget::ShowBaseStationOnMap()
{
    DrawMapStations(*m_MapWidget, BaseStationsForMap(*m_StationPages->BaseTable().Model()));
}

void DisplayWidget::ShowRoverStationOnMap()
{
    DrawMapStations(*m_MapWidget, RoverStationsForMap(*m_StationPages->RoverTable().Model()));
}

void DisplayWidget::ShowRealInfoOnWindow()
{
    // Called by the timer and when the map is ready: rovers only, and only on a shown map.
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
    // The global qualifier calls the free function of the same name rather than this member.
    return ::ParseDegreeMinuteSecond(text);
}

// ---- Page actions -----------------------------------------------------------------------

void DisplayWidget::SetBaseStationQuery()
{
    m_StationPages->SetBaseQuery();
}

void DisplayWidget::SetMoveStationQuery()
{
    m_StationPages->SetRoverQuery();
}

void DisplayWidget::ScanMoveStationByACName()
{
    std::string name;
    // Without a selected base name nothing happens.
    if (!GetSelectedBaseStationName(name))
        return;
    // The rover search takes the base name and the query is set, then the rover page opens on tab
    // 1.
    m_StationPages->SetRoverSearch(QString::fromStdString(name));
    SetMoveStationQuery();
    MoveStationBtnClickedSlot();
}

bool DisplayWidget::GetSelectedBaseStationName(std::string& name)
{
    return m_StationPages->SelectedBaseName(this, name);
}

void DisplayWidget::SetAddBaseStationInfo(const QModelIndex& index)
{
    // The pick object moves to the row, and its panel follows.
    m_StationPages->BasePick().PickRow(index.row());
}

void DisplayWidget::ClearBaseStationDetail()
{
    m_StationPages->BasePick().Drop();
}

void DisplayWidget::SetAddMoveStationInfo(const QModelIndex& index)
{
    m_StationPages->RoverPick().PickRow(index.row());
}

void DisplayWidget::ClearRoverStationDetail()
{
    m_StationPages->RoverPick().Drop();
}

void DisplayWidget::SendQueryUserSignalSlot()
{
    // PageRequest may clear the table and return to page 1 when the filter changed.
    emit QueryPageUserSignal(m_UserPage->PageRequest());
}

void DisplayWidget::SendStopBaseStationSlot()
{
    StationInfoMsg::BaseStationInfoRequest request;
    // Nothing is sent without a picked base row.
    if (!m_StationPages->PickedBaseRequest(&request))
        return;
    emit StopBaseStationSignal(request);
    // Each base action is followed by a request for the base page.
    emit GetPageOfBaseStationInfoSignal();
}

void DisplayWidget::SendRemoveBaseStationSlot()
{
    StationInfoMsg::BaseStationInfoRequest request;
    if (!m_StationPages->PickedBaseRequest(&request))
        return;
    emit RemoveBaseStationSignal(request);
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
    StationInfoMsg::RoverStationInfoRequest request;
    // The rover stop asks for no page afterwards.
    if (m_StationPages->PickedRoverRequest(&request))
        emit StopRoverStationSignal(request);
}

// ---- UPD client, PPP-RTK station and PPP-RTK user pages: doorways to their units -------------

void DisplayWidget::CreateUpdClientPage()
{
    // Table only; its detail panel is built later, in CreateUpdClientDetailPanel.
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
    // A shown page reads the answer at once; a hidden one keeps a copy.
    if (m_UPDServerWidget->isVisibleTo(this))
        m_UpdPage->Fill(*answer, sessionId);
    else
        SetUpdClientInfo(std::make_shared<const UpdClientInfoMsg::ClientInfoResponse>(*answer), sessionId);
}

void DisplayWidget::SetUpdClientInfo(std::shared_ptr<const UpdClientInfoMsg::ClientInfoResponse> answer,
                                     int sessionId)
{
    // Visibility is tested again, since this overload can also be called directly.
    if (m_UPDServerWidget->isVisibleTo(this))
        m_UpdPage->Fill(*answer, sessionId);
    else
        m_UpdPage->Hold(std::move(answer), sessionId);
}

void DisplayWidget::SetAddUpdStationInfo(const QModelIndex& index)
{
    // The row whose station the detail panel follows from now on.
    m_UpdPage->FollowRow(index.row());
}

bool DisplayWidget::GetModifyUpdClientInfo(UpdClientInfoMsg::ClientInfo* info)
{
    return m_UpdPage->SelectedClientInfo(this, info);
}

void DisplayWidget::EmitConnectUpdClientSlot()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    // Emits only when the page has a current row, as do the connect-one and stop slots.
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
    // Without a current row no box is shown and nothing is emitted.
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
    // Connect-all needs no row: the request comes from PPPRAPages alone.
    emit PPPRAConnectAllStationSignal(PPPRAPages::ConnectAllRequest());
}

void DisplayWidget::PPPRAConnectOneStationActionSlot()
{
    PPPRAInfoMsg::PPPRAStationRequest request;
    // Connect, stop and delete of one PPP-RTK station each need a current station row; without one
    // nothing is emitted.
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
