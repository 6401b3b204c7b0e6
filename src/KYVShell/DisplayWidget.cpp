#include "DisplayWidget.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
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

#include "Log.h"

namespace {

constexpr int kLogMaxBlocks = 100;
constexpr int kLogTrimBlocks = 80;
constexpr int kDisplayTimerMs = 1000;

QGridLayout* NewGridLayout(QWidget* owner)
{
    auto* layout = new QGridLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void CreateEmptyItems(QStandardItemModel* model, int rows, int columns)
{
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QStandardItem();
            item->setTextAlignment(Qt::AlignCenter);
            model->setItem(row, column, item);
        }
    }
}

void ClearAndHideRows(QTableView* view, QStandardItemModel* model)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (QStandardItem* item = model->item(row, column))
                item->setText(QString());
        }
        view->setRowHidden(row, true);
    }
}

} // namespace

DisplayWidget::DisplayWidget(QWidget* parent)
    : QWidget(parent)
{
    InitWidget();
    InitContextActions();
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
    column->setAlignment(Qt::AlignTop);
    column->setSpacing(15);
    column->setContentsMargins(30, 30, 30, 30);
    for (const Entry& entry : entries) {
        *entry.button = new QPushButton(m_LeftDisplayWidget);
        *entry.label = new QLabel(tr(entry.caption), m_LeftDisplayWidget);
        (*entry.label)->setAlignment(Qt::AlignCenter);
        auto* box = new QVBoxLayout();
        box->setSpacing(8);
        box->setAlignment(Qt::AlignCenter);
        box->addWidget(*entry.button, 0, Qt::AlignCenter);
        box->addWidget(*entry.label, 0, Qt::AlignCenter);
        column->addLayout(box);
        if (!entry.shown) {
            (*entry.button)->hide();
            (*entry.label)->hide();
        }
    }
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
    m_MapPage->hide();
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

void DisplayWidget::BuildPagedTable(PagedTable& table, QWidget* page, const QString& namePrefix,
                                    int rows, int columns, const QString& totalCaption,
                                    bool withQuery)
{
    table.page = page;
    table.model = new QStandardItemModel(rows, columns, this);
    CreateEmptyItems(table.model, rows, columns);
    table.view = new QTableView(page);
    table.view->setModel(table.model);
    table.view->verticalHeader()->hide();

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    if (withQuery) {
        auto* queryBar = new QHBoxLayout();
        queryBar->setContentsMargins(5, 5, 5, 5);
        queryBar->addStretch(1);
        table.queryButton = new QPushButton(tr("查询"), page);
        queryBar->addWidget(table.queryButton);
        layout->addLayout(queryBar);
    }
    layout->addWidget(table.view, 1);

    // Paging bar: total, page count and current page on the left, Prev and Next on the right.
    auto* bar = new QGridLayout();
    bar->setContentsMargins(5, 0, 5, 0);
    auto* counts = new QHBoxLayout();
    counts->setSpacing(50);
    auto addPair = [&](QLabel*& caption, QLabel*& value, const QString& captionText,
                       const QString& valueText, const char* valueName) {
        auto* pair = new QHBoxLayout();
        pair->setSpacing(5);
        caption = new QLabel(captionText, page);
        value = new QLabel(valueText, page);
        value->setObjectName(namePrefix + valueName);
        pair->addWidget(caption);
        pair->addWidget(value);
        counts->addLayout(pair);
    };
    addPair(table.totalCaption, table.totalLabel, totalCaption, "0", "TotalLabel");
    addPair(table.pageCountCaption, table.pageCountLabel, tr("总页数:"), "1", "PageCountLabel");
    addPair(table.currentCaption, table.currentPageLabel, tr("当前页数:"), "1", "CurrentPageLabel");
    bar->addLayout(counts, 0, 0, Qt::AlignLeft);
    auto* paging = new QHBoxLayout();
    paging->setSpacing(15);
    table.prevButton = new QPushButton(tr("上一页"), page);
    table.nextButton = new QPushButton(tr("下一页"), page);
    table.prevButton->setEnabled(false);
    table.nextButton->setEnabled(false);
    paging->addWidget(table.prevButton);
    paging->addWidget(table.nextButton);
    bar->addLayout(paging, 0, 1, Qt::AlignRight);
    layout->addLayout(bar);
}

void DisplayWidget::CreatePages()
{
    m_StationWidget = new QWidget(m_PageArea);
    m_QueryWidget = new QWidget(m_PageArea);
    // The map widget with its three views arrives with the map page.
    m_MapPage = new QWidget(m_PageArea);
    m_UPDServerWidget = new QWidget(m_PageArea);
    m_PPPRAStationWidget = new QWidget(m_PageArea);
    m_PPPRAUserWidget = new QWidget(m_PageArea);
    CreateStationTabWidget();
    BuildPagedTable(m_UserTable, m_QueryWidget, "User", KYV_STATION_PAGE_SIZE, 11, tr("账号总数:"), true);
    BuildPagedTable(m_UpdTable, m_UPDServerWidget, "Upd", KYV_UPD_PAGE_SIZE, 21, tr("服务总数:"), false);
    BuildPagedTable(m_PPPRAStationTable, m_PPPRAStationWidget, "PPPRAStation", KYV_STATION_PAGE_SIZE, 24,
                    tr("站点总数:"), false);
    BuildPagedTable(m_PPPRAUserTable, m_PPPRAUserWidget, "PPPRAUser", KYV_STATION_PAGE_SIZE, 5,
                    tr("站点总数:"), false);
    QGridLayout* pages = NewGridLayout(m_PageArea);
    int row = 0;
    for (QWidget* page : {m_StationWidget, m_QueryWidget, m_MapPage, m_UPDServerWidget,
                          m_PPPRAStationWidget, m_PPPRAUserWidget}) {
        pages->addWidget(page, row++, 0);
    }
}

void DisplayWidget::CreateStationTabWidget()
{
    m_StationTabWidget = new QTabWidget(m_StationWidget);
    m_StationTabWidget->setTabPosition(QTabWidget::South);
    auto* basePage = new QWidget();
    auto* roverPage = new QWidget();
    BuildPagedTable(m_BaseTable, basePage, "Base", KYV_STATION_PAGE_SIZE, 15, tr("基站总数:"), true);
    BuildPagedTable(m_RoverTable, roverPage, "Rover", KYV_STATION_PAGE_SIZE, 23, tr("移动站总数:"), true);
    m_StationTabWidget->addTab(basePage, tr("基站"));
    m_StationTabWidget->addTab(roverPage, tr("移动站"));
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
    m_UserDetailHolder->hide();
    QGridLayout* detail = NewGridLayout(m_DetailArea);
    for (QWidget* holder : {m_StationDetailHolder, m_UserDetailHolder, m_UpdDetailHolder,
                            m_PPPRADetailHolder}) {
        detail->addWidget(holder, 0, 0);
    }
}

void DisplayWidget::InitContextActions()
{
    // The context menus that carry these arrive with the tables' behaviour;
    // the actions exist now so that logging in and out can switch them.
    m_StopBaseStationAction = new QAction(tr("停止基站"), this);
    m_BrowseRoverAction = new QAction(tr("浏览移动站"), this);
    m_StopRoverStationAction = new QAction(tr("停止移动站"), this);
    m_ModifyUserAction = new QAction(tr("修改"), this);
    m_DeleteUserAction = new QAction(tr("删除"), this);
    m_AddUserAction = new QAction(tr("添加"), this);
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
    m_LogTextEdit->setObjectName("LogTextEdit");
    m_SystemLogTextEdit->setObjectName("SystemLogTextEdit");
    m_UpdLogTextEdit->setObjectName("UpdLogTextEdit");
}

void DisplayWidget::InitConnections()
{
    connect(m_BaseStationBtn, SIGNAL(clicked()), this, SLOT(BaseStationBtnClickedSlot()));
    connect(m_MoveStationBtn, SIGNAL(clicked()), this, SLOT(MoveStationBtnClickedSlot()));
    connect(m_MapBtn, SIGNAL(clicked()), this, SLOT(MapBtnClickedSlot()));
    connect(m_UpdServerBtn, SIGNAL(clicked()), this, SLOT(UpdServerClickedSlot()));
    connect(m_PPPRAStationBtn, SIGNAL(clicked()), this, SLOT(PPPRAStationClickedSlot()));
    connect(m_PPPRAUserBtn, SIGNAL(clicked()), this, SLOT(PPPRAUserClickedSlot()));
    connect(m_StationTabWidget, SIGNAL(currentChanged(int)), this, SLOT(TabChangedSlot(int)));
    connect(&m_DisplayTimer, SIGNAL(timeout()), this, SLOT(ShowRealInfoOnWindow()));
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

// ---- Log panes -------------------------------------------------------------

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
    // Filled by the display issue.
}

void DisplayWidget::RemoveStationRecord(QString)
{
    // Filled by the display issue.
}

// ---- Login state -----------------------------------------------------------

void DisplayWidget::SetOperationsEnabled(bool enabled)
{
    for (QAction* action : {m_StopBaseStationAction, m_BrowseRoverAction, m_StopRoverStationAction,
                            m_ModifyUserAction, m_DeleteUserAction, m_AddUserAction}) {
        action->setEnabled(enabled);
        action->setVisible(enabled);
    }
    for (QPushButton* button : {m_BaseStationBtn, m_MoveStationBtn, m_MapBtn})
        button->setEnabled(enabled);
    for (PagedTable* table : {&m_BaseTable, &m_RoverTable, &m_UserTable}) {
        table->queryButton->setEnabled(enabled);
        table->prevButton->setEnabled(enabled);
        table->nextButton->setEnabled(enabled);
        for (int row = 0; row < KYV_STATION_PAGE_SIZE; ++row)
            table->view->setRowHidden(row, !enabled);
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
    // Filled by the display issue.
}

void DisplayWidget::SwitchLanguage(QString)
{
    // Filled by the display issue.
}

// ---- Paging readers --------------------------------------------------------

int DisplayWidget::ReadPageLabel(const QLabel* label)
{
    // A text that is not a decimal number reads as 0.
    return label->text().toInt(nullptr, 10);
}

int DisplayWidget::GetBaseStationCurrentPage()
{
    return ReadPageLabel(m_BaseTable.currentPageLabel);
}

int DisplayWidget::GetRoverStationCurrentPage()
{
    return ReadPageLabel(m_RoverTable.currentPageLabel);
}

int DisplayWidget::GetUpdClientCurrentPage()
{
    return ReadPageLabel(m_UpdTable.currentPageLabel);
}

int DisplayWidget::GetPPPRAStationCurrentPage()
{
    return ReadPageLabel(m_PPPRAStationTable.currentPageLabel);
}

int DisplayWidget::GetPPPRAUserCurrentPage()
{
    return ReadPageLabel(m_PPPRAUserTable.currentPageLabel);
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

// ---- Navigation ------------------------------------------------------------

void DisplayWidget::BaseStationBtnClickedSlot()
{
    if (!m_StationWidget->isVisibleTo(this)) {
        for (QWidget* w : {m_StationWidget, m_RLBottomWidget, m_LogPane, m_DetailArea,
                           static_cast<QWidget*>(m_BaseDetailTable)})
            w->show();
        for (QWidget* w : {m_QueryWidget, m_MapPage, m_UPDServerWidget, m_PPPRAStationWidget,
                           m_PPPRAUserWidget, static_cast<QWidget*>(m_UPDLBTabWidget),
                           static_cast<QWidget*>(m_RoverDetailTable),
                           static_cast<QWidget*>(m_UpdDetailTable), m_PPPRADetailHolder})
            w->hide();
    }
    if (m_StationTabWidget->currentIndex() != 0)
        m_StationTabWidget->setCurrentIndex(0);
    m_BaseStationBtn->setCheckable(true);
    m_MoveStationBtn->setCheckable(false);
    m_MapBtn->setCheckable(false);
}

void DisplayWidget::MoveStationBtnClickedSlot()
{
    if (!m_StationWidget->isVisibleTo(this)) {
        for (QWidget* w : {m_StationWidget, m_RLBottomWidget, m_LogPane, m_DetailArea,
                           static_cast<QWidget*>(m_RoverDetailTable)})
            w->show();
        for (QWidget* w : {m_QueryWidget, m_MapPage, m_UPDServerWidget, m_PPPRAStationWidget,
                           m_PPPRAUserWidget, static_cast<QWidget*>(m_UPDLBTabWidget),
                           static_cast<QWidget*>(m_BaseDetailTable),
                           static_cast<QWidget*>(m_UpdDetailTable), m_PPPRADetailHolder})
            w->hide();
    }
    if (m_StationTabWidget->currentIndex() != 1)
        m_StationTabWidget->setCurrentIndex(1);
    m_BaseStationBtn->setCheckable(false);
    m_MoveStationBtn->setCheckable(true);
    m_MapBtn->setCheckable(false);
}

void DisplayWidget::QueryActionTriggredSlot()
{
    if (m_QueryWidget->isVisibleTo(this))
        return;
    for (QWidget* w : {m_QueryWidget, m_RLBottomWidget, m_LogPane})
        w->show();
    for (QWidget* w : {m_StationWidget, m_MapPage, m_UPDServerWidget, m_PPPRAStationWidget,
                       m_PPPRAUserWidget, m_DetailArea, static_cast<QWidget*>(m_UPDLBTabWidget)})
        w->hide();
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

void DisplayWidget::UpdServerClickedSlot()
{
    if (m_UPDServerWidget->isVisibleTo(this))
        return;
    for (QWidget* w : {m_UPDServerWidget, m_RLBottomWidget, static_cast<QWidget*>(m_UPDLBTabWidget),
                       m_DetailArea, static_cast<QWidget*>(m_UpdDetailTable)})
        w->show();
    for (QWidget* w : {m_StationWidget, m_QueryWidget, m_MapPage, m_PPPRAStationWidget,
                       m_PPPRAUserWidget, m_LogPane, static_cast<QWidget*>(m_BaseDetailTable),
                       static_cast<QWidget*>(m_RoverDetailTable), m_PPPRADetailHolder})
        w->hide();
}

void DisplayWidget::PPPRAStationClickedSlot()
{
    if (m_PPPRAStationWidget->isVisibleTo(this))
        return;
    for (QWidget* w : {m_PPPRAStationWidget, m_RLBottomWidget, m_LogPane, m_DetailArea,
                       m_PPPRADetailHolder})
        w->show();
    for (QWidget* w : {m_StationWidget, m_QueryWidget, m_MapPage, m_UPDServerWidget,
                       m_PPPRAUserWidget, static_cast<QWidget*>(m_UPDLBTabWidget),
                       static_cast<QWidget*>(m_BaseDetailTable),
                       static_cast<QWidget*>(m_RoverDetailTable),
                       static_cast<QWidget*>(m_UpdDetailTable)})
        w->hide();
}

void DisplayWidget::PPPRAUserClickedSlot()
{
    if (m_PPPRAUserWidget->isVisibleTo(this))
        return;
    for (QWidget* w : {m_PPPRAUserWidget, m_RLBottomWidget, m_LogPane})
        w->show();
    for (QWidget* w : {m_StationWidget, m_QueryWidget, m_MapPage, m_UPDServerWidget,
                       m_PPPRAStationWidget, m_DetailArea, static_cast<QWidget*>(m_UPDLBTabWidget)})
        w->hide();
}

void DisplayWidget::MapBtnClickedSlot()
{
    // Filled by the map issue.
}

void DisplayWidget::MapMenuTriggeredSlot(KYV_MAP_TYPE)
{
    // Filled by the map issue.
}

void DisplayWidget::SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE type)
{
    m_MapSiteShowType = type;
}

void DisplayWidget::MapSetParGetSlot(double longitude, double latitude)
{
    // Handing the centre on to the map arrives with the map page.
    m_MapLongitude = longitude;
    m_MapLatitude = latitude;
}

void DisplayWidget::DeviceLoginLogoutSlot(QString, int, int)
{
    // Filled by the display issue.
}

void DisplayWidget::ShowRealInfoOnWindow()
{
    // Filled by the map issue: draws the rovers on the map once a second.
}

// ---- Table fills and row actions (filled by the display issue) -------------

void DisplayWidget::SetBaseStationInfo(StationInfoMsg::BaseStationInfoResponse*, int) {}
void DisplayWidget::SetRoverStationInfo(StationInfoMsg::RoverStationInfoResponse*, int) {}
void DisplayWidget::SetUpdClientInfo(UpdClientInfoMsg::ClientInfoResponse*, int) {}
void DisplayWidget::SetPPPRAStationInfo(PPPRAInfoMsg::PPPRAStationInfoResponse*, int) {}
void DisplayWidget::SetPPPRAUserInfo(PPPRAInfoMsg::PPPRAUserInfoResponse*, int) {}
void DisplayWidget::SetPageUserInfo(UserOpMsg::PageOfUserInfoResponse*, int) {}
void DisplayWidget::SetUserInfo(UserOpMsg::UserInfo) {}
void DisplayWidget::RemoveUserRow(int) {}

void DisplayWidget::ClearUserTable()
{
    // Filled by the display issue.
}

void DisplayWidget::ClearBaseStationTable()
{
    ClearAndHideRows(m_BaseTable.view, m_BaseTable.model);
}

void DisplayWidget::ClearRoverStationTable()
{
    ClearAndHideRows(m_RoverTable.view, m_RoverTable.model);
}

bool DisplayWidget::GetDeleteUserInfo(UserOpMsg::UserOpRequest*)
{
    // Filled by the display issue.
    return false;
}

bool DisplayWidget::GetModifyUserInfo(UserOpMsg::UserInfo*)
{
    // Filled by the display issue.
    return false;
}

bool DisplayWidget::GetModifyUpdClientInfo(UpdClientInfoMsg::ClientInfo*)
{
    // Filled by the display issue.
    return false;
}

void DisplayWidget::SendStopBaseStationSlot() {}
void DisplayWidget::SendRemoveBaseStationSlot() {}
void DisplayWidget::SendStopRoverStationSlot() {}
void DisplayWidget::SendQueryUserSignalSlot() {}
void DisplayWidget::SetBaseStationQuery() {}
void DisplayWidget::SetMoveStationQuery() {}
void DisplayWidget::ShowUpdStationOnMap() {}
