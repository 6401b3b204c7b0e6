#pragma once

#include <memory>
#include <string>

#include <QModelIndex>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "KYVDefines.h"
#include "KYVStationQueryInfo.h"
#include "PPPRAInfoMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

class BaseRoverPages;
class LogPaneWriter;
class MapWidget;
class QLabel;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTextEdit;
class PPPRAPages;
class UpdClientPage;
class UserPage;

// The central display of the main window: navigation on the left, the paged
// tables, the map page and the log panes on the right. Its members are doorways:
// each page family is a unit of Display/ (BaseRoverPages, UserPage, UpdClientPage,
// PPPRAPages) that owns its widgets; the map is drawn here, from what the pages hand back.
class DisplayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DisplayWidget(QWidget* parent = nullptr);
    ~DisplayWidget() override;

    void SwitchLanguage(QString language);
    void DisableOperations();
    void EnableOperations();
    void AdjustColumnWidths();
    void SetLoginUserRole(int role);
    int GetLoginUserRole();
    // The map centre last handed over by MapSetParGetSlot: x longitude, y latitude.
    QPointF MapCenter() const { return QPointF(m_MapLongitude, m_MapLatitude); }

    // Fills: the answer is read during the call only (the table of answers owns it).
    void SetBaseStationInfo(StationInfoMsg::BaseStationInfoResponse* answer, int sessionId);
    void SetRoverStationInfo(StationInfoMsg::RoverStationInfoResponse* answer, int sessionId);
    // The UPD client page is written while it is shown; while hidden it keeps the answers
    // (shared, or copied from a plain pointer) and writes them when shown or drawn on the map.
    void SetUpdClientInfo(UpdClientInfoMsg::ClientInfoResponse* answer, int sessionId);
    void SetUpdClientInfo(std::shared_ptr<const UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId);
    void SetPPPRAStationInfo(PPPRAInfoMsg::PPPRAStationInfoResponse* answer, int sessionId);
    void SetPPPRAUserInfo(PPPRAInfoMsg::PPPRAUserInfoResponse* answer, int sessionId);
    void SetPageUserInfo(UserOpMsg::PageOfUserInfoResponse* page, int sessionId);
    void SetUserInfo(UserOpMsg::UserInfo info);
    void RemoveUserRow(int userId);
    void ClearUserTable();
    void ClearBaseStationTable();
    void ClearRoverStationTable();
    void ClearUpdClientTable();
    void ClearPPPRAStationTable();
    void ClearPPPRAUserTable();

    int GetBaseStationCurrentPage();
    int GetRoverStationCurrentPage();
    int GetUpdClientCurrentPage();
    int GetPPPRAStationCurrentPage();
    int GetPPPRAUserCurrentPage();
    QString GetBaseQueryMountPoint();
    QString GetRoverQueryMountPoint();
    QString GetRoverQueryUserName();
    int GetQueryUserTypeIndex();
    bool GetDeleteUserInfo(UserOpMsg::UserOpRequest* request);
    bool GetModifyUserInfo(UserOpMsg::UserInfo* info);
    bool GetModifyUpdClientInfo(UpdClientInfoMsg::ClientInfo* info);
    bool GetSelectedBaseStationName(std::string& name);
    // Row search of the user table: true when no row holds the value (the out row is then
    // the row count).
    bool FindRowByColumnValue(QStandardItemModel* model, int column, int value, int* row);
    // Drop the table's pick: its selection and current index go and its detail panel
    // empties, so that no row looks picked, no fill brings the station back into the panel
    // and no action acts on a row picked before.
    void ClearBaseStationDetail();
    void ClearRoverStationDetail();

    QString FormatDuration(int seconds);
    QString FormatDataSize(double bytes);
    QString GetSolutionStatusText(int state);
    double ParseDegreeMinuteSecond(QString text);

    void SetSplitterRatio(QSplitter* splitter, int a, int b, int total);
    void SetButtonIcon(QPushButton* button, QString path);
    void InitTableView(QTableView* view);

signals:
    void ModifyUserInfoSignal();
    void DeleteUserInfoSignal();
    void AddUserInfoSignal();
    void QueryUserSignal(UserOpMsg::UserOpRequest request);
    void QueryPageUserSignal(UserOpMsg::PageOfUserInfoRequest request);
    void StopBaseStationSignal(StationInfoMsg::BaseStationInfoRequest request);
    void RemoveBaseStationSignal(StationInfoMsg::BaseStationInfoRequest request);
    void SendAddToBlacklistSignal(QString station);
    void SendAddToWhitelistSignal(QString station);
    void StopRoverStationSignal(StationInfoMsg::RoverStationInfoRequest request);
    void StationQueryInfoSignal(KYVStationQueryInfo queryInfo);
    void AddUpdClientInfoSignal();
    void ModifyCLientInfoSignal();
    void DeleteUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void StopUpdClientConnectSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void ConnectUpdClientSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void ConnectOneUpdClientSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void ShowPPPRAAddStationDialogSignal();
    void PPPRAConnectAllStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAConnectOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAStopOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRADeleteOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void GetPageOfBaseStationInfoSignal();
    void GetPageOfRoverStationInfoSignal();
    void GetPageOfUpdClientInfoSingal();
    void GetPageOfPPPRABaseStationInfoSignal();
    void GetPageOfPPPRAUserInfoSignal();

public slots:
    void BaseStationBtnClickedSlot();
    void MoveStationBtnClickedSlot();
    void MapMenuTriggeredSlot(KYV_MAP_TYPE type);
    void MapBtnClickedSlot();
    void QueryActionTriggredSlot();
    void TabChangedSlot(int index);
    void SetBaseStationQuery();
    void SetMoveStationQuery();
    void ScanMoveStationByACName();
    // Pick the index's row, if it shows, as a click would; its detail panel follows.
    void SetAddBaseStationInfo(const QModelIndex& index);
    void SetAddMoveStationInfo(const QModelIndex& index);
    void SetAddUpdStationInfo(const QModelIndex& index);
    void SetAddPPPRAStationInfo(const QModelIndex& index);
    void InsertStationRecord(QString name);
    void RemoveStationRecord(QString name);
    void AddTextEditInfo(QString str);
    void AddUpdTextEditInfo(QString str);
    void ShowMapSite();
    void ShowBaseStationOnMap();
    void ShowRoverStationOnMap();
    void ShowRealInfoOnWindow();
    void ShowPPPRAStationOnMap();
    void ShowUpdStationOnMap();
    void BaseActionSetingSlot(bool flag, QModelIndex idx);
    void RoverActionSetingSlot(bool flag);
    void QueryActionSetingSlot(bool flag);
    void SendQueryUserSignalSlot();
    // Stop and remove act on the picked base or rover row only, and only while its page is
    // shown (tool bar, station menu and context menus alike); otherwise they send nothing.
    void SendStopBaseStationSlot();
    void SendRemoveBaseStationSlot();
    void SendAddToWhitelistSlot();
    void SendAddToBlacklistSlot();
    void SendStopRoverStationSlot();
    void BasePrevBtnClickedSlot();
    void BaseNextBtnClickedSlot();
    void MovePrevBtnClickedSlot();
    void MoveNextBtnClickedSlot();
    void UpdClientPrevBtnClickedSlot();
    void UpdClientNextBtnClickedSlot();
    void UpdServerClickedSlot();
    void PPPRAStationClickedSlot();
    void PPPRAUserClickedSlot();
    void MapSetParGetSlot(double longitude, double latitude);
    void EmitStopUpdClientConnectSlot();
    void EmitConnectUpdClientSlot();
    void EmitConnectOneUpdClientSlot();
    void EmitDeleteUpdClientInfoSlot();
    void PPPRAConnectAllStationActionSlot();
    void PPPRAConnectOneStationActionSlot();
    void PPPRAStopOneStationActionSlot();
    void PPPRADeleteOneStationActionSlot();
    void SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE showType);
    void DeviceLoginLogoutSlot(QString strName, int stationType, int status);
    void UserPrevBtnClickedSlot();
    void UserNextBtnClickedSlot();

private:
    void InitWidget();
    void CreateMainSplitter();
    void CreateChildWidgets();
    void CreateLeftDisplayWidget();
    void CreateRightDisplayWidget();
    void CreatePageAndLogArea();
    void CreateDetailPanels();
    void CreatePages();
    void CreateLogTabs();
    void CreateStationTabWidget();
    void CreateBaseMoveStationTables();
    void CreateStationDetailPanels();
    void CreateUserPage();
    void CreateUserDetailPanel();
    void CreateUpdClientPage();
    void CreateUpdClientDetailPanel();
    void CreatePPPRAStationPage();
    void CreatePPPRAStationDetailPanel();
    void CreatePPPRAUserPage();
    void InitLogTextEdit();
    void InitUpdLogTabWidget();
    void InitContextMenus();
    void InitObjectNames();
    void InitConnections();
    // The display timer runs while the map page is shown and there are rovers to draw.
    void FollowRoversOnMap();
    // Whether the navigation shows the map page. A hidden map page is sent nothing: every
    // way of showing it clears or reloads the map and draws the stations at once.
    bool MapShown() const;

    void CreateEmptyItems(QStandardItemModel* model, int rows, int columns);
    void ClearAndHideRows(QTableView* view, QStandardItemModel* model, int rows, int columns);
    void ClearItems(QTableView* view, QStandardItemModel* model, int rows, int columns);

    void ShowPage(QWidget* page, QWidget* detailWidget, QWidget* logWidget);
    void MarkEntry(QPushButton* entry);
    void SetOperationsEnabled(bool enabled);

    // Navigation column and its six entries.
    QWidget* m_LeftDisplayWidget = nullptr;
    QWidget* m_RightDisplayWidget = nullptr;
    QSplitter* m_MainSplitter = nullptr;
    QPushButton* m_BaseStationBtn = nullptr;
    QPushButton* m_MoveStationBtn = nullptr;
    QPushButton* m_MapBtn = nullptr;
    QPushButton* m_UpdServerBtn = nullptr;
    QPushButton* m_PPPRAStationBtn = nullptr;
    QPushButton* m_PPPRAUserBtn = nullptr;
    QLabel* m_BaseStationLabel = nullptr;
    QLabel* m_MoveStationLabel = nullptr;
    QLabel* m_MapLabel = nullptr;
    QLabel* m_UpdServerLabel = nullptr;
    QLabel* m_PPPRAStationLabel = nullptr;
    QLabel* m_PPPRAUserLabel = nullptr;

    // Right pane: pages above the log area, detail area beside them.
    QSplitter* m_RightSplitter = nullptr;
    QWidget* m_PageAndLogWidget = nullptr;
    QSplitter* m_PageLogSplitter = nullptr;
    QWidget* m_PageArea = nullptr;
    QWidget* m_DetailArea = nullptr;
    QWidget* m_StationWidget = nullptr;
    QWidget* m_QueryWidget = nullptr;
    MapWidget* m_MapWidget = nullptr;
    QWidget* m_UPDServerWidget = nullptr;
    QWidget* m_PPPRAStationWidget = nullptr;
    QWidget* m_PPPRAUserWidget = nullptr;

    // The pages, each a unit of its own. The base and rover pages: the tab widget, their
    // tables, search bars, detail panels, menus, query filters and the names of stations
    // that came online.
    std::unique_ptr<BaseRoverPages> m_StationPages;
    // The UPD client page: its table, detail panel and context menu.
    std::unique_ptr<UpdClientPage> m_UpdPage;
    // The PPP-RTK station and user pages: their tables, search rows, detail panel and menu.
    std::unique_ptr<PPPRAPages> m_PPPRAPages;
    // The caster user page: its table, search bar, detail panel, menu and query state.
    std::unique_ptr<UserPage> m_UserPage;

    QWidget* m_StationDetailHolder = nullptr;
    QWidget* m_UserDetailHolder = nullptr;
    QWidget* m_UpdDetailHolder = nullptr;
    QWidget* m_PPPRADetailHolder = nullptr;

    // Log area: the plain pane, or the system/computation tabs on the UPD page.
    QWidget* m_RLBottomWidget = nullptr;
    QWidget* m_LogPane = nullptr;
    QTextEdit* m_LogTextEdit = nullptr;
    QTabWidget* m_UPDLBTabWidget = nullptr;
    QTextEdit* m_SystemLogTextEdit = nullptr;
    QTextEdit* m_UpdLogTextEdit = nullptr;
    // What writes into each of the three panes (their children).
    LogPaneWriter* m_LogWriter = nullptr;
    LogPaneWriter* m_SystemLogWriter = nullptr;
    LogPaneWriter* m_UpdLogWriter = nullptr;

    int m_LoginUserRole = 0;
    KYV_MAP_SHOW_SITE_TYPE m_MapSiteShowType = KYV_MAP_SHOW_SITE_CASTER;
    double m_MapLongitude = 0.0;
    double m_MapLatitude = 0.0;
    QTimer m_DisplayTimer;
};
