#pragma once

#include <QList>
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

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTextEdit;

// The central display of the main window: navigation on the left, the paged
// tables, the map page and the log panes on the right.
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

    void SetBaseStationInfo(StationInfoMsg::BaseStationInfoResponse* answer, int sessionId);
    void SetRoverStationInfo(StationInfoMsg::RoverStationInfoResponse* answer, int sessionId);
    void SetUpdClientInfo(UpdClientInfoMsg::ClientInfoResponse* answer, int sessionId);
    void SetPPPRAStationInfo(PPPRAInfoMsg::PPPRAStationInfoResponse* answer, int sessionId);
    void SetPPPRAUserInfo(PPPRAInfoMsg::PPPRAUserInfoResponse* answer, int sessionId);
    void SetPageUserInfo(UserOpMsg::PageOfUserInfoResponse* page, int sessionId);
    void SetUserInfo(UserOpMsg::UserInfo info);
    void RemoveUserRow(int userId);
    void ClearUserTable();
    void ClearBaseStationTable();
    void ClearRoverStationTable();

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

    void SetSplitterRatio(QSplitter* splitter, int a, int b, int total);
    void SetButtonIcon(QPushButton* button, QString path);

signals:
    void StopBaseStationSignal(StationInfoMsg::BaseStationInfoRequest request);
    void RemoveBaseStationSignal(StationInfoMsg::BaseStationInfoRequest request);
    void StopRoverStationSignal(StationInfoMsg::RoverStationInfoRequest request);
    void GetPageOfBaseStationInfoSignal();
    void SendAddToBlacklistSignal(QString station);
    void SendAddToWhitelistSignal(QString station);
    void QueryPageUserSignal(UserOpMsg::PageOfUserInfoRequest request);
    void ModifyUserInfoSignal();
    void DeleteUserInfoSignal();
    void AddUserInfoSignal();
    void AddUpdClientInfoSignal();
    void ModifyCLientInfoSignal();
    void DeleteUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void ConnectUpdClientSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void ConnectOneUpdClientSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void StopUpdClientConnectSignal(UpdClientInfoMsg::ClientInfoRequest request);
    void ShowPPPRAAddStationDialogSignal();
    void PPPRAConnectAllStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAConnectOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAStopOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRADeleteOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest request);
    void QueryUserSignal(UserOpMsg::UserOpRequest request);
    void StationQueryInfoSignal(KYVStationQueryInfo queryInfo);
    void GetPageOfRoverStationInfoSignal();
    void GetPageOfUpdClientInfoSingal();
    void GetPageOfPPPRABaseStationInfoSignal();
    void GetPageOfPPPRAUserInfoSignal();

public slots:
    void AddTextEditInfo(QString str);
    void AddUpdTextEditInfo(QString str);
    void InsertStationRecord(QString name);
    void RemoveStationRecord(QString name);

    void BaseStationBtnClickedSlot();
    void MoveStationBtnClickedSlot();
    void QueryActionTriggredSlot();
    void TabChangedSlot(int index);
    void UpdServerClickedSlot();
    void PPPRAStationClickedSlot();
    void PPPRAUserClickedSlot();
    void MapBtnClickedSlot();
    void MapMenuTriggeredSlot(KYV_MAP_TYPE type);
    void SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE type);
    void MapSetParGetSlot(double longitude, double latitude);
    void DeviceLoginLogoutSlot(QString strName, int stationType, int status);
    void ShowRealInfoOnWindow();

    void SendStopBaseStationSlot();
    void SendRemoveBaseStationSlot();
    void SendStopRoverStationSlot();
    void SendQueryUserSignalSlot();
    void SetBaseStationQuery();
    void SetMoveStationQuery();
    void ShowUpdStationOnMap();

private:
    // One table page's widgets: the table, its query button and its paging bar.
    struct PagedTable
    {
        QWidget* page = nullptr;
        QTableView* view = nullptr;
        QStandardItemModel* model = nullptr;
        QPushButton* queryButton = nullptr;
        QPushButton* prevButton = nullptr;
        QPushButton* nextButton = nullptr;
        QLabel* totalCaption = nullptr;
        QLabel* totalLabel = nullptr;
        QLabel* pageCountCaption = nullptr;
        QLabel* pageCountLabel = nullptr;
        QLabel* currentCaption = nullptr;
        QLabel* currentPageLabel = nullptr;
    };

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
    void InitLogTextEdit();
    void InitUpdLogTabWidget();
    void InitContextActions();
    void InitObjectNames();
    void InitConnections();

    void BuildPagedTable(PagedTable& table, QWidget* page, const QString& namePrefix, int rows,
                         int columns, const QString& totalCaption, bool withQuery);
    void SetOperationsEnabled(bool enabled);
    static int ReadPageLabel(const QLabel* label);
    static void TrimTextEdit(QTextEdit* edit);
    static void InsertAtTop(QTextEdit* edit, const QString& text);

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
    QTabWidget* m_StationTabWidget = nullptr;
    QWidget* m_QueryWidget = nullptr;
    QWidget* m_MapPage = nullptr;
    QWidget* m_UPDServerWidget = nullptr;
    QWidget* m_PPPRAStationWidget = nullptr;
    QWidget* m_PPPRAUserWidget = nullptr;

    PagedTable m_BaseTable;
    PagedTable m_RoverTable;
    PagedTable m_UserTable;
    PagedTable m_UpdTable;
    PagedTable m_PPPRAStationTable;
    PagedTable m_PPPRAUserTable;

    QWidget* m_StationDetailHolder = nullptr;
    QTableView* m_BaseDetailTable = nullptr;
    QTableView* m_RoverDetailTable = nullptr;
    QWidget* m_UserDetailHolder = nullptr;
    QWidget* m_UpdDetailHolder = nullptr;
    QTableView* m_UpdDetailTable = nullptr;
    QWidget* m_PPPRADetailHolder = nullptr;

    // Log area: the plain pane, or the system/computation tabs on the UPD page.
    QWidget* m_RLBottomWidget = nullptr;
    QWidget* m_LogPane = nullptr;
    QTextEdit* m_LogTextEdit = nullptr;
    QTabWidget* m_UPDLBTabWidget = nullptr;
    QTextEdit* m_SystemLogTextEdit = nullptr;
    QTextEdit* m_UpdLogTextEdit = nullptr;

    // Context actions that need a logged-in super user.
    QAction* m_StopBaseStationAction = nullptr;
    QAction* m_BrowseRoverAction = nullptr;
    QAction* m_StopRoverStationAction = nullptr;
    QAction* m_ModifyUserAction = nullptr;
    QAction* m_DeleteUserAction = nullptr;
    QAction* m_AddUserAction = nullptr;

    int m_BaseSelectedRow = -1;
    int m_RoverSelectedRow = -1;
    int m_UpdSelectedRow = -1;
    int m_PPPRASelectedRow = -1;
    int m_LoginUserRole = 0;
    QString m_BaseQueryMountPoint;
    QString m_RoverQueryMountPoint;
    QString m_RoverQueryUserName;
    KYV_MAP_SHOW_SITE_TYPE m_MapSiteShowType = KYV_MAP_SHOW_SITE_CASTER;
    QList<QString> m_LoginBaseStationNames;
    QList<QString> m_LoginRoverStationNames;
    double m_MapLongitude = 0.0;
    double m_MapLatitude = 0.0;
    int m_QueryUserTypeIndex = 0;
    QString m_QueryUserAccount;
    QTimer m_DisplayTimer;
};
