#pragma once

#include <cstdint>
#include <memory>

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include "CommonMsg.pb.h"
#include "KYVDefines.h"
#include "KYVStationQueryInfo.h"
#include "PPPRAInfoMsg.pb.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"
#include "KYVAckStatus.h"
#include "LoginSession.h"
#include "HeldAnswer.h"
#include "NoticeQueueGate.h"

class AboutSoftDialog;
class CasterConfigDialog;
class DisplayWidget;
class DistinguishStationRequest;
class LocalLoginDialog;
class LoginOutDialog;
class LogoWidget;
class MapSetDialog;
class MenuToolBarWidget;
class PPPRAAddStationDialog;
class PPPRALoginDialog;
class PPPRALogoutDialog;
class QLabel;
class QTimer;
class QTranslator;
class RemoteLoginDialog;
class RestartServerDialog;
class RestartUpdServerDialog;
class StationBWListDialog;
class UPDAlgorithmConfigDialog;
class UpdStationModifyDialog;
class UpdStationRegisterDialog;
class UserDeleteDialog;
class UserModifyDialog;
class UserRegisterDialog;
class WarningSetDialog;
class CredentialSource;
class Event;
class PlatformThread;
namespace Ui { class KYVShellClass; }

class KYVShell;
struct ProtoClientHandle;
namespace LoginMsg {
class LoginResponse;
}

// Status values of RemoteLoginResultSlot: the login answer's success, and the
// window's own failure and time-out.
enum {
    LOGIN_RESULT_OK = KYV_ACK_OK,
    LOGIN_RESULT_FAIL = 24,
    LOGIN_RESULT_TIMEOUT = 25
};

// Timings of the login watchdog, the page refresh and the synchronous answer
// polls, and the bound of the notices waiting for the window. The defaults are
// the shipped ones; tests shorten them.
struct KYVShellTimings
{
    int heartbeatSilenceMs = 30000; // a heartbeat older than this asks for a relogin
    int watchdogWaitMs = 500;       // a tick lasts this long...
    int watchdogPauseMs = 50;       // ...plus this pause, in one wait on the stop event
    int loginTimeoutTicks = 40;     // a login waiting beyond this many ticks has timed out
    int lateTickMs = 5000;          // a tick later than its period by more than this judges no silence
    int refreshIntervalMs = 1000;   // the page refresh timer
    int answerPollRounds = 500;     // logout and PPP-RA login/logout: look-ups...
    int answerPollIntervalMs = 10;  // ...this far apart
    int noticeQueueBound = KYV_NOTICE_QUEUE_BOUND;  // notices waiting for the GUI thread
    int noticeOfflineReserve = KYV_NOTICE_QUEUE_OFFLINE_RESERVE;  // automatic offlines beyond that bound
    int noticeDropLogMs = KYV_NOTICE_DROP_LOG_MS;   // at most one line of dropped notices in this time
};

// The heartbeat watchdog: its stop event and its thread, both null while none runs.
struct WatchdogThread
{
    std::unique_ptr<Event> stopEvent;
    std::unique_ptr<PlatformThread> thread;
    WatchdogThread();
    ~WatchdogThread();
};

void StopWorkerThread(WatchdogThread& watchdog);
void HeartbeatWatchdogProc(KYVShell* shell);

// The frameless main window: title bar, menu and tool bar, station display,
// status area, every management dialog, and the two server connections.
class KYVShell : public QWidget
{
    Q_OBJECT

public:
    explicit KYVShell(QWidget* parent = nullptr);
    ~KYVShell() override;

    void DisableLoginActions();
    void EnableLoginActions();
    static QString GetAppDir();
    // The pause at the end of construction (1000 ms); tests shorten it.
    static void SetStartupPauseMs(int milliseconds);
    // Timings for windows constructed afterwards; tests shorten them.
    static void SetTimings(const KYVShellTimings& timings);
    static KYVShellTimings Timings();
    // Where windows constructed afterwards look the stored password up; null
    // (the default) is the desktop keyring. The source must outlive those windows.
    static void SetCredentialSource(CredentialSource* source);

    void StartWatchdog();
    int GetLoginState();

    // Emitters of the server-message handlers (decode threads) and the watchdog:
    // each emits one signal, which the window's connections queue to the GUI thread.
    void EmitAddDisplayWidgetTextEditInfo(QString text);
    void EmitAddDisplayWidgetUpdTextEditInfo(QString text);
    void EmitClearDisplayWidgetBaseTableView();
    void EmitClearDisplayWidgetRoverTableView();
    void EmitSetBaseStationInfo(HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int sessionId);
    void EmitSetRoverStationInfo(HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int sessionId);
    void EmitSetUpdClientInfo(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId);
    void EmitSetUpdCalculateInfo(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse> answer);
    void EmitSetPageUserInfo(HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int sessionId);
    void EmitSetPPPRAStationInfo(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse> answer, int sessionId);
    void EmitSetPPPRAUserInfo(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse> answer, int sessionId);
    void EmitSetUserInfo(UserOpMsg::UserInfo userInfo);
    void EmitDeleteUserInfoResp(int userId);
    void EmitSetConfigService(ServiceOpMsg::ConfigServiceInfo info);
    void EmitSetWarningConfig(ServiceOpMsg::WarningConfigInfo info);
    void EmitConfigServiceHintMsg(QString text);
    void EmitWarningSetHintMsg(QString text);
    void EmitUserRegisterHintMsg(bool ok);
    void EmitUserItemsRefresh();
    void EmitSetCtrlCenterVersion(QString version);
    void EmitDeviceLoginLogout(QString name, int stationType, int status);
    // receivedMs: when the login answer reached this host (its received_ms);
    // KYV_RECEIVED_UNKNOWN for the watchdog's time-out and answers from no socket.
    void EmitRemoteLoginResult(int status, int role, int64_t receivedMs);
    void EmitRemoteRelogin();
    // The heartbeat notice's handler (decode thread): the server's heartbeat
    // counts from receivedMs, when it reached this host (now when that is
    // KYV_RECEIVED_UNKNOWN). Nothing is queued for the GUI thread.
    void HeartbeatReceived(int64_t receivedMs);
    // The notice handlers (decode thread): whether a notice may queue its
    // signals (an automatic offline has room beyond the others' bound), and,
    // after it has emitted them, that it did; the GUI thread counts it off
    // behind them.
    bool AdmitNotice(bool automaticOffline);
    void NoticeQueued();
    // Notices admitted whose signals the GUI thread has not yet handled.
    int NoticesWaiting();
    // Calls into GUI objects: callable from any thread, they run queued on the GUI thread.
    void EmitUpdSaveConfigFlag(QString text);
    void RefreshUsersAfterModify(bool ok);
    void SetBlackWhiteListQueued(QJsonObject msgData);

signals:
    void SetUserInfoSignal(UserOpMsg::UserInfo userInfo);
    void DeleteUserInfoRespSignal(int userId);
    void ClearDisplayWidgetQueryTableViewSignal();
    void ClearDisplayWidgetBaseTableViewSignal();
    void ClearDisplayWidgetRoverTableViewSignal();
    void AddDisplayWidgetTextEditInfoSignal(QString text);
    void AddDisplayWidgetUpdTextEditInfoSignal(QString text);
    void ConfigServiceHintMsgSignal(QString text);
    void SendMapSetParSignal(double longitude, double latitude);
    void WarningSetHintMsgSignal(QString text);
    void UserRegisterHintMsgSignal(bool ok);
    void SetCtrlCenterVersionSignal(QString version);
    void SetBaseStationInfoSignal(HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int sessionId);
    void SetRoverStationInfoSignal(HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int sessionId);
    void SetUpdClientInfoSignal(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId);
    void SetPPPRAStationInfoSignal(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse> answer, int sessionId);
    void SetPPPRAUserInfoSignal(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse> answer, int sessionId);
    void SetUpdCalculateInfoSignal(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse> answer);
    void UpdateBWListSuccessSignal();
    void SetConfigServiceSignal(ServiceOpMsg::ConfigServiceInfo info);
    void SetWarningConfigSignal(ServiceOpMsg::WarningConfigInfo info);
    void DeviceLoginLogoutSignal(QString strName, int stationType, int status);
    void RemoteLoginSignal();
    void RemoteReloginSignal();
    void RemoteLoginResultSignal(int status, int role, qint64 receivedMs);
    void SetPageUserInfoSignal(HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int sessionId);
    void UserItemsRefreshSignal();

public slots:
    void ShowMaxSlot();
    void ShowLocalLoginDlgSlot();
    void ShowRemoteLoginDlgSlot();
    void ShowLoginOutDlgSlot();
    void ShowCasterConfigDlgSlot();
    void ShowWarningSetDlgSlot();
    void MapSetSetSlot();
    void MapSetReactSlot(double longitude, double latitude);
    void ShowRestartServerDlgSlot();
    void ShowUserRegisterDlgSlot();
    void ShowUserModifyDlgSlot();
    void ShowUserDeleteDlgSlot();
    void ShowAboutSoftDlgSlot();
    void ShowUpdAlgorithmConfigDlg();
    void ShowUpdStationModifyDlg();
    void ShowRestartUpdServerDlgSlot();
    void ShowStationBWListDlgSlot();
    void SetBaseStationInfoSlot(HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int sessionId);
    void SetRoverStationInfoSlot(HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int sessionId);
    void SetUpdClientInfoSlot(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId);
    void SetUpdCalculateInfoSlot(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse> answer);
    void ModifyUserInfoSlot();
    void DeleteUserInfoSlot();
    void RegisterUserSlot(UserOpMsg::UserOpRequest req);
    void QueryUserSlot(UserOpMsg::UserOpRequest req);
    void QueryPageUserSlot(UserOpMsg::PageOfUserInfoRequest req);
    void ModifyUserInfoSlot(UserOpMsg::UserOpRequest req);
    void SetPageUserInfoSlot(HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int sessionId);
    void ConfigServiceSlot(ServiceOpMsg::ConfigServiceRequest req);
    void WarnConfigSlot(ServiceOpMsg::WarnConfigRequest req);
    void RestartServiceSlot();
    void RestartUpdServerSlot();
    void StopBaseStationSlot(StationInfoMsg::BaseStationInfoRequest req);
    void RemoveBaseStationSlot(StationInfoMsg::BaseStationInfoRequest req);
    void AddToBaseStationBlacklistSlot(QString station);
    void AddToBaseStationWhitelistSlot(QString station);
    void StopRoverStationSlot(StationInfoMsg::RoverStationInfoRequest req);
    void SetUserInfoSlot(UserOpMsg::UserInfo userInfo);
    void ClearDisplayWidgetQueryTableViewSlot();
    void DeleteUserInfoRespSlot(int userId);
    void CommonMsgRequestSlot(CommonMsg::MessageBody req);
    void SwitchKYVLanguageSlot(KYV_VERSION_LANGUAGE_TYPE languageType);
    void AddUpdClientInfoSlot();
    void DeleteUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest req);
    void ConnectUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest req);
    void ConnectOneUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest req);
    void StopUpdClientConnectSlot(UpdClientInfoMsg::ClientInfoRequest req);
    void RegisterUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest req);
    void ModifyUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest req);
    void StationQueryInfoSlot(KYVStationQueryInfo queryInfo);
    void ClearDisplayWidgetBaseTableViewSlot();
    void ClearDisplayWidgetRoverTableViewSlot();
    void AddDisplayWidgetTextEditInfoSlot(QString text);
    void AddDisplayWidgetUpdTextEditInfoSlot(QString str);
    void SetCtrlCenterVersionSlot(QString ctrlCenterVersion);
    void SetKYVShellVersionSlot();
    void LoadQssFileSlot(int skinIndex);
    void LoginInSlot(QString ip, int port, QString user, QString pwd);
    void LoginSlot(QString ip, int port, QString user, QString pwd);
    void LoginOutSlot();
    void RTInfoTimeOutSlot();
    void GetPageOfBaseStationInfoSlot();
    void GetPageOfRoverStationInfoSlot();
    void GetPageOfUpdClientInfoSlot();
    void GetPageOfPPPRABaseStationInfoSlot();
    void GetPageOfPPPRAUserInfoSlot();
    void close_app_slot();
    void showPPPRALoginDlgSlot();
    void showPPPRALogoutDlgSlot();
    void PPPRALoginSlot(QString ip, int port, QString user, QString pwd);
    void PPPRALogOutSlot();
    void SetPPPRAStationInfoSlot(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse> answer, int sessionId);
    void SetPPPRAUserInfoSlot(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse> answer, int sessionId);
    void ShowPPPRAAddStationDialgSlot();
    void PPPRAAddStationInfoSlot(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAConnectAllStationSlot(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAConnectOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRAStopOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest request);
    void PPPRADeleteOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest request);
    void SendUpdSaveCalculateConfigSlot(UpdClientInfoMsg::SaveUpdCalculateParaRequest req);
    void UpdateBWListSuccessSlot();
    void RemoteLoginSlot();
    void RemoteLoginInSlot(QString ip, int port, QString user, QString pwd);
    void RemoteReloginSlot();
    void RemoteLoginResultSlot(int status, int role, qint64 receivedMs);

protected:
    // Resizing from the 3-pixel frame: a press there starts a system resize,
    // or a manual one where the platform refuses.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void InitUi();
    void InitStatusWidget();
    void InitLayout();
    void SetObjectNames();
    void LoadConfig();
    void InitTranslator();
    void SwitchLanguage(QString language);
    void SetStatusToolTips(QString language);
    void InitConnections();
    void CreateConnectionHandles();
    void DestroyConnectionHandles();
    void RegisterMetaTypes();
    // Writes a changed address or port back to the configuration file under
    // its keys, then keeps both in the members.
    void StoreLoginTarget(const char* ipKey, const char* portKey, QString& storedIp, int& storedPort,
                          const QString& ip, int port);
    // Sends the login request (the session waits for its answer); returns the session id.
    int SendLogin(QString ip, int port, QString user, QString pwd, bool byOperator);
    // The steps of a successful caster login; who leads the log line.
    void ShowLoginSuccess(const QString& who, int role);
    struct LogoutSide;
    // The synchronous logout, on the caster or the PPP-RA connection.
    void RunLogout(const LogoutSide& side);
    void ShowLoggedIn(bool loggedIn);
    void ShowInformation(const QString& text);
    // Polls the table of answers for the login-type answer of sessionId; null when none came.
    std::unique_ptr<LoginMsg::LoginResponse> WaitForLoginAnswer(ProtoClientHandle* handle, int sessionId);

    friend void HeartbeatWatchdogProc(KYVShell* shell);
    int FrameCodeAt(const QPoint& pos) const;

    std::unique_ptr<Ui::KYVShellClass> ui;
    StationBWListDialog* m_StationBWListDialog = nullptr;
    LogoWidget* m_LogoWidget = nullptr;
    MenuToolBarWidget* m_MenuToolBarWidget = nullptr;
    DisplayWidget* m_DisplayWidget = nullptr;
    QWidget* m_StatusWidget = nullptr;
    QLabel* m_LoginStatusLabel = nullptr;
    QLabel* m_NotLoginStatusLabel = nullptr;
    QRect m_NormalGeometry;

    LocalLoginDialog* m_LocalLoginDialog = nullptr;
    RemoteLoginDialog* m_RemoteLoginDialog = nullptr;
    LoginOutDialog* m_LoginOutDialog = nullptr;
    CasterConfigDialog* m_CasterConfigDialog = nullptr;
    RestartServerDialog* m_RestartServerDialog = nullptr;
    RestartUpdServerDialog* m_RestartUpdServerDialog = nullptr;
    UserRegisterDialog* m_UserRegisterDialog = nullptr;
    UserModifyDialog* m_UserModifyDialog = nullptr;
    UserDeleteDialog* m_UserDeleteDialog = nullptr;
    AboutSoftDialog* m_AboutSoftDialog = nullptr;
    UpdStationRegisterDialog* m_UpdStationRegisterDialog = nullptr;
    PPPRALoginDialog* m_PPPRALoginDialog = nullptr;
    PPPRALogoutDialog* m_PPPRALogoutDialog = nullptr;
    PPPRAAddStationDialog* m_PPPRAAddStationDialog = nullptr;
    UPDAlgorithmConfigDialog* m_UPDAlgorithmConfigDialog = nullptr;
    UpdStationModifyDialog* m_UpdStationModifyDialog = nullptr;
    // Null: the alarm settings are switched off in this build.
    WarningSetDialog* m_WarningSetDialog = nullptr;
    MapSetDialog* m_MapSetDialog = nullptr;

    QTimer* m_RTInfoTimer = nullptr;
    QTranslator* m_EnglishTranslator = nullptr;
    QTranslator* m_EmptyTranslator = nullptr;
    ProtoClientHandle* m_ProtoClientHandle = nullptr;
    ProtoClientHandle* m_PPPRAProtoClientHandle = nullptr;
    DistinguishStationRequest* m_DistinguishStationRequest = nullptr;

    QString m_ConfigPath;
    QString m_ServerIp;
    int m_ServerPort = 0;
    QString m_Language;
    QString m_User;
    QString m_Password;
    int m_PPPRAPort = 0;
    QString m_PPPRAIp;
    QString m_PPPRAUser;
    QString m_PPPRAPassword;
    double m_Longitude = 0.0;
    double m_Latitude = 0.0;
    // The password of the automatic login and the relogin: the keyring's entry
    // when there is one, else the file's value (read once at start-up).
    QString m_StoredPassword;

    const KYVShellTimings m_Timings;
    WatchdogThread m_Watchdog;
    // The login state, the last heartbeat and the relogin rules; the watchdog ticks it.
    LoginSession m_Session;
    NoticeQueueGate m_NoticeGate;

    // Manual resize, used where the platform refuses a system resize.
    int m_ResizeCode = 0;
    QPoint m_ResizePressGlobal;
    QRect m_ResizeStartGeometry;
};
