/*
 * Builds and runs the client's frameless main window. It loads the shell configuration and the
 * stored password, creates the child widgets and dialogs, wires their Qt signals to its slots, and
 * opens two protocol connections: one to the caster server and one to the PPP-RA server. Operator
 * actions become requests on those connections, while work coming from other threads reaches the
 * GUI thread through the Emit methods, with page answers carried as HeldAnswer pointers. A
 * LoginSession, shared with a heartbeat watchdog thread, decides when a login timed out or a
 * relogin is due, and a refresh timer started on login asks for every displayed page. The
 * destructor joins the watchdog before it destroys the connection handles.
 */
#include "KYVShell.h"

#include "ui_KYVShell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <exception>
#include <functional>

#include "AboutSoftDialog.h"
#include "CasterConfigDialog.h"
#include "CrashHandler.h"
#include "DisplayWidget.h"
#include "DistinguishStationRequest.h"
#include "FrameHitTest.h"
#include "LocalLoginDialog.h"
#include "LoginOutDialog.h"
#include "LogoWidget.h"
#include "MapSetDialog.h"
#include "MenuToolBarWidget.h"
#include "PPPRAAddStationDialog.h"
#include "PPPRALoginDialog.h"
#include "PPPRALogoutDialog.h"
#include "PlatformClock.h"
#include "PlatformPath.h"
#include "PlatformThread.h"
#include "ProcessMsg.h"
#include "ProtoClient.h"
#include "RemoteLoginDialog.h"
#include "RestartServerDialog.h"
#include "RestartUpdServerDialog.h"
#include "Log.h"
#include "LoginMsg.pb.h"
#include "ShellConfig.h"
#include "Skin.h"
#include "StoredPassword.h"
#include "StationBWListDialog.h"
#include "UPDAlgorithmConfigDialog.h"
#include "UpdStationModifyDialog.h"
#include "UpdStationRegisterDialog.h"
#include "UserDeleteDialog.h"
#include "UserModifyDialog.h"
#include "UserRegisterDialog.h"
#include "WarningSetDialog.h"

namespace {

// Whether the window currently fills the desktop; only ShowMaxSlot uses it.
bool g_WindowMaximised = false;

// Pause at the end of construction; tests shorten it.
int g_StartupPauseMs = 1000;

// Timings of windows constructed from now on; tests shorten them.
KYVShellTimings g_Timings;

// The stored password's source in place of the keyring; tests set a fake.
CredentialSource* g_CredentialSource = nullptr;

// The results the operator reads are translated in the context "QObject".
QString Tr(const char* text)
{
    // With no translator installed, or no entry for the text, the Chinese literal comes back
    // unchanged.
    return QCoreApplication::translate("QObject", text);
}

QRect AvailableDesktop()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1300 x 750 rectangle at the origin stands in. That is the same
    // size InitUi resizes to, so setMaximumSize and maximising still get a usable size.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1300, 750);
}

} // namespace

// Read only at the end of the constructor, so it affects windows built afterwards. A value of 0 or
// less skips the pause.
void KYVShell::SetStartupPauseMs(int milliseconds)
{
    g_StartupPauseMs = milliseconds;
}

// Each constructor copies these into m_Timings, so a change does not reach a window that already
// exists. The session and the notice gate take their limits from that copy.
void KYVShell::SetTimings(const KYVShellTimings& timings)
{
    g_Timings = timings;
}

KYVShellTimings KYVShell::Timings()
{
    return g_Timings;
}

// The pointer is stored as given and not owned, so it must stay valid for any LoadConfig that runs
// while it is set. Passing nullptr brings back the keyring source that LoadConfig builds on its
// stack.
void KYVShell::SetCredentialSource(CredentialSource* source)
{
    g_CredentialSource = source;
}

// m_Session and m_NoticeGate read m_Timings in their initializers, so m_Timings must be declared
// before them in the class. The session's third limit is the watchdog's whole period, wait plus
// pause, which matches the single wait each watchdog tick makes.
KYVShell::KYVShell(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::KYVShellClass>())
    , m_Timings(g_Timings)
    , m_Session({m_Timings.heartbeatSilenceMs, m_Timings.loginTimeoutTicks,
                 m_Timings.watchdogWaitMs + m_Timings.watchdogPauseMs, m_Timings.lateTickMs})
    , m_NoticeGate(m_Timings.noticeQueueBound, m_Timings.noticeOfflineReserve, m_Timings.noticeDropLogMs)
{
    // The order of these calls matters. InitUi creates every child and dialog, and LoadConfig
    // needs the PPP-RA login dialog and makes the map dialog. InitConnections then connects the
    // map dialog, and SwitchLanguage touches all of them.
    InitUi();
    InitLayout();
    SetObjectNames();
    LoadQssFileSlot(0);
    LoadConfig();
    // Reads m_Language, so it must follow LoadConfig.
    InitTranslator();
    // "chinese" whatever is configured: the installed translator decides the texts.
    SwitchLanguage("chinese");
    InitConnections();
    CreateConnectionHandles();
    // StationQueryInfoSlot uses the filter without a null check.
    m_DistinguishStationRequest = new DistinguishStationRequest();
    show();
    m_DisplayWidget->AdjustColumnWidths();
    // Every login-dependent action starts disabled. Only ShowLoginSuccess with a nonzero role
    // enables them.
    DisableLoginActions();
    // With auto_login, the login is sent, the watchdog started and the black/white list queried
    // before the constructor returns. Without it, nothing goes to the server until the operator
    // logs in through the dialog.
    if (g_ShellConfig.auto_login) {
        // Connected to RemoteLoginSlot on this thread: the login request is queued at once.
        emit RemoteLoginSignal();
        StartWatchdog();
        m_StationBWListDialog->QueryBlackWhiteList();
    }
    // The pause blocks the GUI thread after the window is shown and any automatic login is sent,
    // so no queued answer is handled until it ends.
    if (g_StartupPauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(g_StartupPauseMs));
}

KYVShell::~KYVShell()
{
    // The watchdog is joined before the connections go: nothing it emits can
    // reach a window that is being torn down.
    StopWorkerThread(m_Watchdog);
    DestroyConnectionHandles();
    delete m_DistinguishStationRequest;
    m_DistinguishStationRequest = nullptr;
    // A translator removes itself from the application when deleted.
    delete m_EnglishTranslator;
    m_EnglishTranslator = nullptr;
    delete m_EmptyTranslator;
    m_EmptyTranslator = nullptr;
}

// ---- Construction ----------------------------------------------------------

void KYVShell::InitUi()
{
    // setupUi must come first: it builds the designer widgets into this window before the flags,
    // tracking and custom children are added.
    ui->setupUi(this);
    // The skins paint the window's background by its object name.
    setAttribute(Qt::WA_StyledBackground, true);
    // Without a system frame, the window draws its title buttons through LogoWidget and is resized
    // through the mouse handlers and FrameHitTest below.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    // Mouse tracking delivers moves with no button pressed, which mouseMoveEvent needs to change
    // the cursor as the pointer crosses the frame.
    setMouseTracking(true);
    // Caps the window at the usable desktop, the same rectangle ShowMaxSlot fills when maximising.
    setMaximumSize(AvailableDesktop().size());
    setWindowIcon(QIcon(":/Resources/logo.PNG"));
    // A first value only: ShowMaxSlot overwrites it with the 1300 x 750 geometry just before it
    // maximises at the end of this function.
    m_NormalGeometry = geometry();
    // Created stopped. ShowLoginSuccess starts it with the refresh interval, and a successful
    // caster logout stops it.
    m_RTInfoTimer = new QTimer(this);

    m_LogoWidget = new LogoWidget(this);
    m_MenuToolBarWidget = new MenuToolBarWidget(this);
    // Opens the client log file.
    m_DisplayWidget = new DisplayWidget(this);
    // Logged only after the display exists, since the display is what opens the log file.
    Log_Info("%s", CrashHandlingStateText());
    InitStatusWidget();

    m_LocalLoginDialog = new LocalLoginDialog(this);
    m_RemoteLoginDialog = new RemoteLoginDialog(this);
    m_LoginOutDialog = new LoginOutDialog(this);
    m_CasterConfigDialog = new CasterConfigDialog(this);
    m_RestartServerDialog = new RestartServerDialog(this);
    m_RestartUpdServerDialog = new RestartUpdServerDialog(this);
    m_StationBWListDialog = new StationBWListDialog(this);
    m_UserRegisterDialog = new UserRegisterDialog(this);
    m_UserModifyDialog = new UserModifyDialog(this);
    m_UserDeleteDialog = new UserDeleteDialog(this);
    m_AboutSoftDialog = new AboutSoftDialog(this);
    m_UpdStationRegisterDialog = new UpdStationRegisterDialog(this);
    m_PPPRALoginDialog = new PPPRALoginDialog(this);
    m_PPPRALogoutDialog = new PPPRALogoutDialog(this);
    m_PPPRAAddStationDialog = new PPPRAAddStationDialog(this);
    m_UPDAlgorithmConfigDialog = new UPDAlgorithmConfigDialog(this);
    m_UpdStationModifyDialog = new UpdStationModifyDialog(this);
    m_WarningSetDialog = nullptr;

    // The 1300 x 750 size becomes the restore geometry. ShowMaxSlot then maximises at once, which
    // leaves g_WindowMaximised true.
    resize(1300, 750);
    ShowMaxSlot();
}

void KYVShell::InitStatusWidget()
{
    // Two icons share the status bar, and ShowLoggedIn keeps exactly one visible. The offline icon
    // shows first because the online one is hidden at the end.
    m_StatusWidget = new QWidget(this);
    m_StatusWidget->setFixedHeight(30);
    auto* layout = new QHBoxLayout(m_StatusWidget);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 10, 0);

    m_NotLoginStatusLabel = new QLabel(m_StatusWidget);
    m_NotLoginStatusLabel->setPixmap(QPixmap(":/Resources/status_offline.png"));
    m_NotLoginStatusLabel->setToolTip(tr("未登录"));
    layout->addWidget(m_NotLoginStatusLabel, 2, Qt::AlignRight);

    m_LoginStatusLabel = new QLabel(m_StatusWidget);
    m_LoginStatusLabel->setPixmap(QPixmap(":/Resources/status_online.png"));
    m_LoginStatusLabel->setToolTip(tr("已登录"));
    layout->addWidget(m_LoginStatusLabel, 1, Qt::AlignRight);
    m_LoginStatusLabel->hide();
}

void KYVShell::InitLayout()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_LogoWidget, 0);
    layout->addWidget(m_MenuToolBarWidget, 0);
    layout->addWidget(m_DisplayWidget, 0);
    layout->addWidget(m_StatusWidget, 0);
    layout->setSpacing(0);
    // The margin is the frame the operator resizes the window by.
    layout->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
}

// Style-sheet selectors must use these names to reach the status bar and its two icons.
void KYVShell::SetObjectNames()
{
    m_StatusWidget->setObjectName("StatusWidget");
    m_LoginStatusLabel->setObjectName("LoginStatusLabel");
    m_NotLoginStatusLabel->setObjectName("NotLoginStatusLabel");
}

QString KYVShell::GetAppDir()
{
    return QString::fromStdString(GetExeDirectory());
}

void KYVShell::LoadConfig()
{
    m_ConfigPath = QString::fromStdString(GetShellConfigPath());
    // Sets the port to 8097, then reads what the file holds; a missing or
    // broken file leaves the defaults (no automatic login).
    LoadShellConfigFile(m_ConfigPath.toStdString().c_str(), &g_ShellConfig);
    // The configuration's text fields are read as UTF-8 into QStrings. These members are the
    // in-memory copy the dialogs and logins use from here on.
    m_ServerPort = g_ShellConfig.port;
    m_User = QString::fromUtf8(g_ShellConfig.username);
    m_Password = QString::fromUtf8(g_ShellConfig.password);
    m_Longitude = g_ShellConfig.longitude;
    m_Latitude = g_ShellConfig.latitude;
    // Made here, not in InitUi, because it needs the configured longitude and latitude.
    // InitConnections and SwitchLanguage both rely on it existing.
    m_MapSetDialog = new MapSetDialog(this, m_Longitude, m_Latitude);
    m_ServerIp = QString::fromUtf8(g_ShellConfig.login_ip);
    // Lowercased so that InitTranslator and the language slot, which compare with "english" and
    // "chinese", match whatever case the file used.
    m_Language = QString::fromUtf8(g_ShellConfig.language).toLower();
    m_PPPRAPort = g_ShellConfig.pppra_port;
    m_PPPRALoginDialog->SetPort(m_PPPRAPort);
    m_PPPRAIp = QString::fromUtf8(g_ShellConfig.pppra_ip);
    m_PPPRALoginDialog->SetIp(m_PPPRAIp);

    // Once, next to reading the file: the keyring's password for this user and
    // server when it holds one, else the file's. The file's record is not
    // touched, so a longer keyring password is not cut to the record's size.
    SecretServiceSource keyring;
    // The keyring source lives on this stack frame and is used only inside this call.
    CredentialSource& source = g_CredentialSource ? *g_CredentialSource : keyring;
    std::string note;
    const std::string stored = ResolveStoredPassword(g_ShellConfig.username, g_ShellConfig.login_ip,
                                                     g_ShellConfig.password, source, &note);
    // m_Password keeps the file's value, which fills the dialog's fields. m_StoredPassword, the
    // resolved one, is what the automatic login and the configured relogin send.
    m_StoredPassword = QString::fromStdString(stored);
    if (!note.empty())
        Log_Info("%s", note.c_str());
}

void KYVShell::InitConnections()
{
    // These string-based connections are checked at run time. A misspelt signature or an
    // unregistered argument type gives a debug warning rather than a compile error, and that
    // connection then does nothing.
    connect(m_LogoWidget, SIGNAL(ShowMax()), this, SLOT(ShowMaxSlot()));
    connect(m_LogoWidget, SIGNAL(ShowMin()), this, SLOT(showMinimized()));
    connect(m_LogoWidget, SIGNAL(CloseWidget()), this, SLOT(close_app_slot()));
    connect(m_LogoWidget, SIGNAL(ChangeSkinSignal(int)), this, SLOT(LoadQssFileSlot(int)));
    connect(m_MenuToolBarWidget, SIGNAL(ShowLocalLoginDlgSignal()), this, SLOT(ShowLocalLoginDlgSlot()));
    // Self-connections: when a signal is emitted from another thread, Qt's automatic connection
    // queues the slot onto the GUI thread. When emitted from the GUI thread, the slot runs at
    // once.
    connect(this, SIGNAL(RemoteLoginSignal()), this, SLOT(RemoteLoginSlot()));
    connect(this, SIGNAL(RemoteReloginSignal()), this, SLOT(RemoteReloginSlot()));
    connect(this, SIGNAL(RemoteLoginResultSignal(int, int, qint64)), this,
            SLOT(RemoteLoginResultSlot(int, int, qint64)));
    connect(m_MenuToolBarWidget, SIGNAL(RemoteLoginSignal()), this, SLOT(RemoteLoginSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowRemoteLoginDlgSignal()), this, SLOT(ShowRemoteLoginDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowLoginOutDlgSignal()), this, SLOT(ShowLoginOutDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowCasterConfigDlgSignal()), this, SLOT(ShowCasterConfigDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowRestartServerDlgSignal()), this, SLOT(ShowRestartServerDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowWarningSetDialogSignal()), this, SLOT(ShowWarningSetDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowUserRegisterDlgSignal()), this, SLOT(ShowUserRegisterDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowUserModifyDlgSignal()), this, SLOT(ShowUserModifyDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowUserDeleteDlgSignal()), this, SLOT(ShowUserDeleteDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowAboutSoftDlgSignal()), this, SLOT(ShowAboutSoftDlgSlot()));
    // Qt calls the two slots on one signal in the order they were connected: the dialog is shown,
    // then its client version is set.
    connect(m_MenuToolBarWidget, SIGNAL(ShowAboutSoftDlgSignal()), this, SLOT(SetKYVShellVersionSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowStationBWListDlgSignal()), this, SLOT(ShowStationBWListDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(StationManageActionTriggeredSignal()),
            m_DisplayWidget, SLOT(BaseStationBtnClickedSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(QueryActionTriggeredSignal()), m_DisplayWidget, SLOT(QueryActionTriggredSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(MapActionTriggeredSignal(KYV_MAP_TYPE)),
            m_DisplayWidget, SLOT(MapMenuTriggeredSlot(KYV_MAP_TYPE)));
    connect(m_MenuToolBarWidget, SIGNAL(ShowMapSetSignal()), this, SLOT(MapSetSetSlot()));
    connect(m_MapSetDialog, SIGNAL(MapSetSignal(double,double)), this, SLOT(MapSetReactSlot(double,double)));
    connect(this, SIGNAL(SendMapSetParSignal(double, double)), m_DisplayWidget, SLOT(MapSetParGetSlot(double, double)));
    // Emitted once here so the display starts with the configured longitude and latitude. Later
    // changes arrive through MapSetReactSlot.
    emit SendMapSetParSignal(m_Longitude, m_Latitude);

    connect(m_MenuToolBarWidget, SIGNAL(MTBWStopBaseStationSignal()), m_DisplayWidget, SLOT(SendStopBaseStationSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(MTBWStopRoverStationSignal()), m_DisplayWidget, SLOT(SendStopRoverStationSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ToolBarModifyUserInfoSignal()), this, SLOT(ModifyUserInfoSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ToolBarDeleteUserInfoSignal()), this, SLOT(DeleteUserInfoSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowUpdAlgorithmConfigDialogSignal()), this, SLOT(ShowUpdAlgorithmConfigDlg()));

    // Done before the connection handles exist, so no emission from another thread can carry a
    // type that is not yet registered.
    RegisterMetaTypes();

    connect(m_UserRegisterDialog, SIGNAL(RegisterUserSignal(UserOpMsg::UserOpRequest)),
            this, SLOT(RegisterUserSlot(UserOpMsg::UserOpRequest)));
    connect(m_UserRegisterDialog, SIGNAL(rejected()), m_UserRegisterDialog, SLOT(QuitRegisterDialog()));
    connect(m_UserModifyDialog, SIGNAL(ModifyUserInfoSignal(UserOpMsg::UserOpRequest)),
            this, SLOT(ModifyUserInfoSlot(UserOpMsg::UserOpRequest)));
    connect(m_CasterConfigDialog, SIGNAL(SaveConfigServiceSignal(ServiceOpMsg::ConfigServiceRequest)),
            this, SLOT(ConfigServiceSlot(ServiceOpMsg::ConfigServiceRequest)));
    connect(this, SIGNAL(SetConfigServiceSignal(ServiceOpMsg::ConfigServiceInfo)),
            m_CasterConfigDialog, SLOT(SetConfigServiceInfoSlot(ServiceOpMsg::ConfigServiceInfo)));
    // The alarm-settings dialog is not created in this build: these two (and
    // the hint below) fail, Qt says so on the debug output, and start-up goes on.
    connect(m_WarningSetDialog, SIGNAL(SaveWarnConfigSignal(ServiceOpMsg::WarnConfigRequest)),
            this, SLOT(WarnConfigSlot(ServiceOpMsg::WarnConfigRequest)));
    connect(this, SIGNAL(SetWarningConfigSignal(ServiceOpMsg::WarningConfigInfo)),
            m_WarningSetDialog, SLOT(SetWarningConfigInfoSlot(ServiceOpMsg::WarningConfigInfo)));
    connect(m_DisplayWidget, SIGNAL(QueryUserSignal(UserOpMsg::UserOpRequest)),
            this, SLOT(QueryUserSlot(UserOpMsg::UserOpRequest)));
    connect(m_DisplayWidget, SIGNAL(QueryPageUserSignal(UserOpMsg::PageOfUserInfoRequest)),
            this, SLOT(QueryPageUserSlot(UserOpMsg::PageOfUserInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(ModifyUserInfoSignal()), this, SLOT(ModifyUserInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(DeleteUserInfoSignal()), this, SLOT(DeleteUserInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(AddUserInfoSignal()), this, SLOT(ShowUserRegisterDlgSlot()));
    connect(m_DisplayWidget, SIGNAL(StationQueryInfoSignal(KYVStationQueryInfo)),
            this, SLOT(StationQueryInfoSlot(KYVStationQueryInfo)));
    connect(m_DisplayWidget, SIGNAL(StopBaseStationSignal(StationInfoMsg::BaseStationInfoRequest)),
            this, SLOT(StopBaseStationSlot(StationInfoMsg::BaseStationInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(RemoveBaseStationSignal(StationInfoMsg::BaseStationInfoRequest)),
            this, SLOT(RemoveBaseStationSlot(StationInfoMsg::BaseStationInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(SendAddToBlacklistSignal(QString)), this, SLOT(AddToBaseStationBlacklistSlot(QString)));
    connect(m_DisplayWidget, SIGNAL(SendAddToWhitelistSignal(QString)), this, SLOT(AddToBaseStationWhitelistSlot(QString)));
    connect(m_DisplayWidget, SIGNAL(StopRoverStationSignal(StationInfoMsg::RoverStationInfoRequest)),
            this, SLOT(StopRoverStationSlot(StationInfoMsg::RoverStationInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(GetPageOfBaseStationInfoSignal()), this, SLOT(GetPageOfBaseStationInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(GetPageOfRoverStationInfoSignal()), this, SLOT(GetPageOfRoverStationInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(GetPageOfUpdClientInfoSingal()), this, SLOT(GetPageOfUpdClientInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(GetPageOfPPPRABaseStationInfoSignal()), this, SLOT(GetPageOfPPPRABaseStationInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(GetPageOfPPPRAUserInfoSignal()), this, SLOT(GetPageOfPPPRAUserInfoSlot()));
    connect(m_RemoteLoginDialog, SIGNAL(RemoteLoginInSignal(QString, int, QString, QString)),
            this, SLOT(RemoteLoginInSlot(QString, int, QString, QString)));
    connect(m_LoginOutDialog, SIGNAL(LoginOutSignal()), this, SLOT(LoginOutSlot()));
    connect(m_RestartServerDialog, SIGNAL(RestartServiceSignal()), this, SLOT(RestartServiceSlot()));
    connect(m_RestartUpdServerDialog, SIGNAL(RestartUpdServerSignal()), this, SLOT(RestartUpdServerSlot()));
    connect(m_RTInfoTimer, SIGNAL(timeout()), this, SLOT(RTInfoTimeOutSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_TYPE)),
            this, SLOT(SwitchKYVLanguageSlot(KYV_VERSION_LANGUAGE_TYPE)));
    connect(this, SIGNAL(SetUserInfoSignal(UserOpMsg::UserInfo)), this, SLOT(SetUserInfoSlot(UserOpMsg::UserInfo)));
    connect(this, SIGNAL(ClearDisplayWidgetQueryTableViewSignal()), this, SLOT(ClearDisplayWidgetQueryTableViewSlot()));
    connect(this, SIGNAL(ClearDisplayWidgetBaseTableViewSignal()), this, SLOT(ClearDisplayWidgetBaseTableViewSlot()));
    connect(this, SIGNAL(ClearDisplayWidgetRoverTableViewSignal()), this, SLOT(ClearDisplayWidgetRoverTableViewSlot()));
    connect(this, SIGNAL(AddDisplayWidgetTextEditInfoSignal(QString)), this, SLOT(AddDisplayWidgetTextEditInfoSlot(QString)));
    connect(this, SIGNAL(AddDisplayWidgetUpdTextEditInfoSignal(QString)),
            this, SLOT(AddDisplayWidgetUpdTextEditInfoSlot(QString)));
    connect(this, SIGNAL(ConfigServiceHintMsgSignal(QString)), m_CasterConfigDialog, SLOT(ShowConfigServiceHintMsg(QString)));
    connect(this, SIGNAL(WarningSetHintMsgSignal(QString)), m_WarningSetDialog, SLOT(ShowWarningSetHintMsg(QString)));
    connect(this, SIGNAL(UserRegisterHintMsgSignal(bool)), m_UserRegisterDialog, SLOT(ShowUserRegisterHintMsg(bool)));
    // Both slots receive the hint: the register dialog shows the result and the display queries
    // its user table again, whichever result it was.
    connect(this, SIGNAL(UserRegisterHintMsgSignal(bool)), m_DisplayWidget, SLOT(SendQueryUserSignalSlot()));
    connect(this, SIGNAL(DeleteUserInfoRespSignal(int)), this, SLOT(DeleteUserInfoRespSlot(int)));
    connect(this, SIGNAL(SetCtrlCenterVersionSignal(QString)), this, SLOT(SetCtrlCenterVersionSlot(QString)));
    connect(this, SIGNAL(SetBaseStationInfoSignal(HeldAnswer<StationInfoMsg::BaseStationInfoResponse>, int)),
            this, SLOT(SetBaseStationInfoSlot(HeldAnswer<StationInfoMsg::BaseStationInfoResponse>, int)));
    connect(this, SIGNAL(SetRoverStationInfoSignal(HeldAnswer<StationInfoMsg::RoverStationInfoResponse>, int)),
            this, SLOT(SetRoverStationInfoSlot(HeldAnswer<StationInfoMsg::RoverStationInfoResponse>, int)));
    connect(this, SIGNAL(SetUpdClientInfoSignal(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse>, int)),
            this, SLOT(SetUpdClientInfoSlot(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse>, int)));
    connect(this, SIGNAL(SetUpdCalculateInfoSignal(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>)),
            this, SLOT(SetUpdCalculateInfoSlot(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>)));
    connect(m_DisplayWidget, SIGNAL(AddUpdClientInfoSignal()), this, SLOT(AddUpdClientInfoSlot()));
    connect(m_DisplayWidget, SIGNAL(DeleteUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest)),
            this, SLOT(DeleteUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(ConnectUpdClientSignal(UpdClientInfoMsg::ClientInfoRequest)),
            this, SLOT(ConnectUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(ConnectOneUpdClientSignal(UpdClientInfoMsg::ClientInfoRequest)),
            this, SLOT(ConnectOneUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest)));
    connect(m_DisplayWidget, SIGNAL(StopUpdClientConnectSignal(UpdClientInfoMsg::ClientInfoRequest)),
            this, SLOT(StopUpdClientConnectSlot(UpdClientInfoMsg::ClientInfoRequest)));
    connect(m_UpdStationRegisterDialog, SIGNAL(RegisterUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest)),
            this, SLOT(RegisterUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest)));
    connect(m_MenuToolBarWidget, SIGNAL(ShowPPPRALoginDlgSignal()), this, SLOT(showPPPRALoginDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowPPPRALogoutDlgSignal()), this, SLOT(showPPPRALogoutDlgSlot()));
    connect(m_MenuToolBarWidget, SIGNAL(ShowMapSiteSignal(KYV_MAP_SHOW_SITE_TYPE)),
            m_DisplayWidget, SLOT(SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_TYPE)));
    connect(m_MenuToolBarWidget, SIGNAL(ShowRestartUpdServerSignal()), this, SLOT(ShowRestartUpdServerDlgSlot()));
    connect(m_StationBWListDialog, SIGNAL(CommonMsgSignal(CommonMsg::MessageBody)),
            this, SLOT(CommonMsgRequestSlot(CommonMsg::MessageBody)));
    connect(m_PPPRALoginDialog, SIGNAL(EmitPPPRALoginSignal(QString, int, QString, QString)),
            this, SLOT(PPPRALoginSlot(QString, int, QString, QString)));
    connect(m_PPPRALogoutDialog, SIGNAL(EmitPPPRALogOutSignal()), this, SLOT(PPPRALogOutSlot()));
    connect(this, SIGNAL(SetPPPRAStationInfoSignal(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse>, int)),
            this, SLOT(SetPPPRAStationInfoSlot(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse>, int)));
    connect(this, SIGNAL(SetPPPRAUserInfoSignal(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse>, int)),
            this, SLOT(SetPPPRAUserInfoSlot(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse>, int)));
    connect(m_DisplayWidget, SIGNAL(ShowPPPRAAddStationDialogSignal()), this, SLOT(ShowPPPRAAddStationDialgSlot()));
    connect(m_PPPRAAddStationDialog, SIGNAL(PPPRAAddStationInfoSignal(PPPRAInfoMsg::PPPRAStationRequest)),
            this, SLOT(PPPRAAddStationInfoSlot(PPPRAInfoMsg::PPPRAStationRequest)));
    connect(m_DisplayWidget, SIGNAL(PPPRAConnectAllStationSignal(PPPRAInfoMsg::PPPRAStationRequest)),
            this, SLOT(PPPRAConnectAllStationSlot(PPPRAInfoMsg::PPPRAStationRequest)));
    connect(m_DisplayWidget, SIGNAL(PPPRAConnectOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest)),
            this, SLOT(PPPRAConnectOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest)));
    connect(m_DisplayWidget, SIGNAL(PPPRAStopOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest)),
            this, SLOT(PPPRAStopOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest)));
    connect(m_DisplayWidget, SIGNAL(PPPRADeleteOneStationSignal(PPPRAInfoMsg::PPPRAStationRequest)),
            this, SLOT(PPPRADeleteOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest)));
    connect(m_DisplayWidget, SIGNAL(ModifyCLientInfoSignal()), this, SLOT(ShowUpdStationModifyDlg()));
    connect(m_UPDAlgorithmConfigDialog,
            SIGNAL(SendUpdSaveCalculateConfigSingal(UpdClientInfoMsg::SaveUpdCalculateParaRequest)),
            this, SLOT(SendUpdSaveCalculateConfigSlot(UpdClientInfoMsg::SaveUpdCalculateParaRequest)));
    connect(m_UpdStationModifyDialog, SIGNAL(ModifyUpdClientInfoSignal(UpdClientInfoMsg::ClientInfoRequest)),
            this, SLOT(ModifyUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest)));
    connect(this, SIGNAL(DeviceLoginLogoutSignal(QString, int , int)),
            m_DisplayWidget, SLOT(DeviceLoginLogoutSlot(QString, int , int)));
    connect(this, SIGNAL(SetPageUserInfoSignal(HeldAnswer<UserOpMsg::PageOfUserInfoResponse>, int)),
            this, SLOT(SetPageUserInfoSlot(HeldAnswer<UserOpMsg::PageOfUserInfoResponse>, int)));
    connect(this, SIGNAL(UserItemsRefreshSignal()), m_DisplayWidget, SLOT(SendQueryUserSignalSlot()));
}

// Each argument type is registered under the exact spelling the string-based connections use. A
// queued signal whose argument name does not match a registered type is not delivered to its slot.
void KYVShell::RegisterMetaTypes()
{
    qRegisterMetaType<StationInfoMsg::BaseStationInfo>("StationInfoMsg::BaseStationInfo");
    qRegisterMetaType<StationInfoMsg::RoverStationInfo>("StationInfoMsg::RoverStationInfo");
    qRegisterMetaType<UserOpMsg::UserInfo>("UserOpMsg::UserInfo");
    qRegisterMetaType<KYVStationQueryInfo>("KYVStationQueryInfo");
    qRegisterMetaType<UserOpMsg::UserOpRequest>("UserOpMsg::UserOpRequest");
    qRegisterMetaType<ServiceOpMsg::ConfigServiceRequest>("ServiceOpMsg::ConfigServiceRequest");
    qRegisterMetaType<StationInfoMsg::BaseStationInfoRequest>("StationInfoMsg::BaseStationInfoRequest");
    qRegisterMetaType<StationInfoMsg::RoverStationInfoRequest>("StationInfoMsg::RoverStationInfoRequest");
    qRegisterMetaType<UpdClientInfoMsg::ClientInfoRequest>("UpdClientInfoMsg::ClientInfoRequest");
    qRegisterMetaType<UpdClientInfoMsg::pageofClientInfoRequest>("UpdClientInfoMsg::pageofClientInfoRequest");
    qRegisterMetaType<UpdClientInfoMsg::ClientInfoResponse>("UpdClientInfoMsg::ClientInfoResponse");
    qRegisterMetaType<UpdClientInfoMsg::GetUpdCalculateParaResponse>("UpdClientInfoMsg::GetUpdCalculateParaResponse");
    qRegisterMetaType<UpdClientInfoMsg::SaveUpdCalculateParaResponse>("UpdClientInfoMsg::SaveUpdCalculateParaResponse");
    qRegisterMetaType<UpdClientInfoMsg::GetUpdCalculateParaRequest>("UpdClientInfoMsg::GetUpdCalculateParaRequest");
    qRegisterMetaType<UpdClientInfoMsg::SaveUpdCalculateParaRequest>("UpdClientInfoMsg::SaveUpdCalculateParaRequest");
    qRegisterMetaType<PPPRAInfoMsg::PPPRAStationInfoResponse>("PPPRAInfoMsg::PPPRAStationInfoResponses");
    qRegisterMetaType<PPPRAInfoMsg::PPPRAUserInfoResponse>("PPPRAInfoMsg::PPPRAUserInfoResponse");
    qRegisterMetaType<PPPRAInfoMsg::PPPRAStationRequest>("PPPRAInfoMsg::PPPRAStationRequest");
    qRegisterMetaType<ServiceOpMsg::WarnConfigRequest>("ServiceOpMsg::WarnConfigRequest");
    qRegisterMetaType<ServiceOpMsg::WarningConfigInfo>("ServiceOpMsg::WarningConfigInfo");
    qRegisterMetaType<ServiceOpMsg::ConfigServiceInfo>("ServiceOpMsg::ConfigServiceInfo");
    qRegisterMetaType<UserOpMsg::PageOfUserInfoResponse>("UserOpMsg::PageOfUserInfoResponse");
    // Under these names the string-based connections queue the held answers;
    // without them the page and parameter answers would never reach their slots.
    qRegisterMetaType<HeldAnswer<StationInfoMsg::BaseStationInfoResponse>>("HeldAnswer<StationInfoMsg::BaseStationInfoResponse>");
    qRegisterMetaType<HeldAnswer<StationInfoMsg::RoverStationInfoResponse>>("HeldAnswer<StationInfoMsg::RoverStationInfoResponse>");
    qRegisterMetaType<HeldAnswer<UpdClientInfoMsg::ClientInfoResponse>>("HeldAnswer<UpdClientInfoMsg::ClientInfoResponse>");
    qRegisterMetaType<HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>>("HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>");
    qRegisterMetaType<HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse>>("HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse>");
    qRegisterMetaType<HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse>>("HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse>");
    qRegisterMetaType<HeldAnswer<UserOpMsg::PageOfUserInfoResponse>>("HeldAnswer<UserOpMsg::PageOfUserInfoResponse>");
}

// ---- Connections to the servers --------------------------------------------

void KYVShell::CreateConnectionHandles()
{
    // Made after the wiring, so no decode-thread signal can arrive while it is made.
    m_ProtoClientHandle = ProtoClient_Create();
    // this is the callbacks' context pointer, so both handles must be destroyed before the window
    // goes, which the destructor does.
    ProtoClient_SetResponseCallback(m_ProtoClientHandle, ProcessResponseMsg, this);
    ProtoClient_SetNotifyCallback(m_ProtoClientHandle, ProcessNotifyMsg, this);
    // The PPP-RA server has its own handle and callbacks. Its logins, logouts and pages go only
    // through this handle.
    m_PPPRAProtoClientHandle = ProtoClient_Create();
    ProtoClient_SetResponseCallback(m_PPPRAProtoClientHandle, ProcessPPPRAResponseMsg, this);
    ProtoClient_SetNotifyCallback(m_PPPRAProtoClientHandle, ProcessPPPRANotifyMsg, this);
}

void KYVShell::DestroyConnectionHandles()
{
    // Each call stops that connection's threads and nulls the pointer.
    ProtoClient_Destroy(&m_ProtoClientHandle);
    ProtoClient_Destroy(&m_PPPRAProtoClientHandle);
}

// ---- Language and skins ----------------------------------------------------

void KYVShell::InitTranslator()
{
    m_EnglishTranslator = new QTranslator();
    // If the load fails, the translator stays empty, and installing it later changes no text.
    m_EnglishTranslator->load(EnglishTranslationPath(GetAppDir()));
    m_EmptyTranslator = new QTranslator();
    // An empty name gives a translator with no translations. It is not installed in this file.
    m_EmptyTranslator->load(QString());
    // Only the exact value "english" installs the English texts. Any other configured language
    // starts in Chinese.
    if (m_Language == "english") {
        const bool installed = QCoreApplication::installTranslator(m_EnglishTranslator);
        // The logo follows whether installation succeeded, not just the setting.
        m_AboutSoftDialog->ShowLanguageLogo(installed);
    } else {
        m_AboutSoftDialog->ShowLanguageLogo(false);
    }
}

void KYVShell::SetStatusToolTips(QString language)
{
    // Only "chinese" refreshes the tips. The texts go through tr(), so they come out in whichever
    // translation is installed at that moment.
    if (language == "chinese") {
        m_LoginStatusLabel->setToolTip(tr("已登录"));
        m_NotLoginStatusLabel->setToolTip(tr("未登录"));
    }
}

// Sends one language name to every child and dialog. The remote-login fields are refilled from the
// stored login each time, which replaces anything typed into that dialog and not yet sent.
void KYVShell::SwitchLanguage(QString language)
{
    SetStatusToolTips(language);
    m_DisplayWidget->SwitchLanguage(language);
    m_MenuToolBarWidget->SwitchLanguage(language);
    m_LogoWidget->SwitchLanguage(language);
    m_LocalLoginDialog->SwitchLanguage();
    m_RemoteLoginDialog->SwitchLanguage(language);
    m_RemoteLoginDialog->FillLoginFields(m_ServerIp, m_User, m_Password, m_ServerPort);
    m_LoginOutDialog->SwitchLanguage(language);
    m_CasterConfigDialog->SwitchLanguage(language);
    m_RestartServerDialog->SwitchLanguage(language);
    m_UserRegisterDialog->SwitchLanguage(language);
    m_UserModifyDialog->SwitchLanguage(language);
    m_UserDeleteDialog->SwitchLanguage(language);
    m_AboutSoftDialog->SwitchLanguage(language);
    m_PPPRALoginDialog->SwitchLanguage(language);
    m_PPPRALogoutDialog->SwitchLanguage(language);
    m_PPPRAAddStationDialog->SwitchLanguage(language);
    m_UpdStationRegisterDialog->SwitchLanguage(language);
    m_StationBWListDialog->SwitchLanguage(language);
    m_MapSetDialog->SwitchLanguage(language);
}

void KYVShell::SwitchKYVLanguageSlot(KYV_VERSION_LANGUAGE_TYPE languageType)
{
    // Returns unchanged when no application object exists, since translators are installed on it.
    if (!QCoreApplication::instance())
        return;
    // Chinese removes the English translator rather than installing the empty one. The
    // configuration file is written only when the language actually changes; for example, choosing
    // English twice writes the file once.
    if (languageType == KYV_VERSION_LANGUAGE_CHINESE) {
        QCoreApplication::removeTranslator(m_EnglishTranslator);
        m_AboutSoftDialog->ShowLanguageLogo(false);
        SwitchLanguage("chinese");
        if (m_Language != "chinese") {
            m_Language = "chinese";
            WriteShellConfigString(m_ConfigPath.toStdString().c_str(), "language", "chinese");
        }
    } else if (languageType == KYV_VERSION_LANGUAGE_ENGLISH) {
        const bool installed = QCoreApplication::installTranslator(m_EnglishTranslator);
        m_AboutSoftDialog->ShowLanguageLogo(installed);
        SwitchLanguage("english");
        if (m_Language != "english") {
            m_Language = "english";
            WriteShellConfigString(m_ConfigPath.toStdString().c_str(), "language", "english");
        }
    }
}

void KYVShell::LoadQssFileSlot(int skinIndex)
{
    // A skin that cannot be opened leaves the current style sheet.
    LoadSkinStyleSheet(skinIndex);
}

// ---- Window frame ----------------------------------------------------------

void KYVShell::ShowMaxSlot()
{
    // Switches between the saved normal geometry and the desktop's available area.
    // g_WindowMaximised is file-wide, so every instance of the window shares one flag.
    QString iconPath;
    if (g_WindowMaximised) {
        setGeometry(m_NormalGeometry);
        iconPath = ":/Resources/sysbutton/not_max_button.png";
    } else {
        m_NormalGeometry = geometry();
        setGeometry(AvailableDesktop());
        iconPath = ":/Resources/sysbutton/max_button.png";
    }
    m_LogoWidget->SetButtonIcon(m_LogoWidget->GetMaxButton(), iconPath);
    // The flag flips after the geometry change, so the first call, from InitUi, maximises.
    g_WindowMaximised = !g_WindowMaximised;
}

void KYVShell::close_app_slot()
{
    // Fixed texts, deliberately not translated.
    const bool english = (m_Language == "english");
    // Only the "english" setting shows the English texts. Ok calls close(), and Cancel leaves the
    // window open.
    QMessageBox box(QMessageBox::Information,
                    english ? QString("Close") : QString::fromUtf8("退出"),
                    english ? QString("Will Close?") : QString::fromUtf8("是否退出主程序?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    if (box.exec() == QMessageBox::Ok)
        close();
}

int KYVShell::FrameCodeAt(const QPoint& pos) const
{
    // A point over any child widget is not frame. With layout margins of kFrameWidth, only the
    // border strip around the children is left for FrameHitTest.
    if (childAt(pos))
        return FRAME_HIT_NONE;
    return FrameHitTest(pos, size());
}

void KYVShell::mousePressEvent(QMouseEvent* event)
{
    // Only the left button can start a resize. Other buttons, and points that are not frame, go to
    // QWidget's handler.
    const int code = (event->button() == Qt::LeftButton) ? FrameCodeAt(event->pos()) : FRAME_HIT_NONE;
    if (code == FRAME_HIT_NONE) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow* window = windowHandle();
    // The platform's own resize comes first; startSystemResize returns false when the platform
    // cannot do it. When it succeeds, the platform moves the window and none of the manual resize
    // state is set.
    if (window && window->startSystemResize(FrameHitEdges(code))) {
        event->accept();
        return;
    }
    // The platform refused: resize by hand while the button is held.
    m_ResizeCode = code;
    // The press point and the starting geometry anchor every later move: each move computes its
    // target from these, not from the previous move.
    m_ResizePressGlobal = event->globalPos();
    m_ResizeStartGeometry = geometry();
    event->accept();
}

void KYVShell::mouseMoveEvent(QMouseEvent* event)
{
    // When no manual resize is running, or the left button is no longer down, the cursor just
    // follows the frame code under the pointer: the arrow off the frame, a resize shape on it.
    if (m_ResizeCode == FRAME_HIT_NONE || !(event->buttons() & Qt::LeftButton)) {
        setCursor(FrameHitCursor(FrameCodeAt(event->pos())));
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPos() - m_ResizePressGlobal;
    const Qt::Edges edges = FrameHitEdges(m_ResizeCode);
    QRect target = m_ResizeStartGeometry;
    // Left and top are clamped so the window keeps at least its minimum size. Example: left 0,
    // right 999 and minimumWidth 200, dragged right by 2000: qMin(2000, 999 + 1 - 200) gives left
    // 800, a width of 200. Right and bottom are not clamped here.
    if (edges & Qt::LeftEdge)
        target.setLeft(qMin(target.left() + delta.x(), target.right() + 1 - minimumWidth()));
    if (edges & Qt::RightEdge)
        target.setRight(target.right() + delta.x());
    if (edges & Qt::TopEdge)
        target.setTop(qMin(target.top() + delta.y(), target.bottom() + 1 - minimumHeight()));
    if (edges & Qt::BottomEdge)
        target.setBottom(target.bottom() + delta.y());
    // setGeometry sets position and size together, so dragging the left or top edge moves the
    // origin while the opposite edge stays where it was.
    setGeometry(target);
    event->accept();
}

void KYVShell::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends a manual resize, whichever button it was.
    m_ResizeCode = FRAME_HIT_NONE;
    QWidget::mouseReleaseEvent(event);
}

// ---- Login state -----------------------------------------------------------

void KYVShell::DisableLoginActions()
{
    m_MenuToolBarWidget->DisableLoginActions();
    m_DisplayWidget->DisableOperations();
}

void KYVShell::EnableLoginActions()
{
    m_MenuToolBarWidget->EnableLoginActions();
    m_DisplayWidget->EnableOperations();
}

// ---- Login, logout and the heartbeat watchdog ------------------------------

WatchdogThread::WatchdogThread() = default;
WatchdogThread::~WatchdogThread() = default;

int KYVShell::GetLoginState()
{
    return m_Session.State();
}

// Keeps exactly one of the two status icons visible.
void KYVShell::ShowLoggedIn(bool loggedIn)
{
    m_NotLoginStatusLabel->setVisible(!loggedIn);
    m_LoginStatusLabel->setVisible(loggedIn);
}

// exec() is modal and blocks this call until Ok, while Qt's nested event loop keeps running queued
// slots, including answers and notices, in the meantime.
void KYVShell::ShowInformation(const QString& text)
{
    QMessageBox box(QMessageBox::Information, Tr("提示"), text, QMessageBox::Ok, this);
    box.exec();
}

// Each key is written only when its value changed, and the in-memory copy is updated either way.
// For example, a new port with the same address writes only the port key.
void KYVShell::StoreLoginTarget(const char* ipKey, const char* portKey, QString& storedIp, int& storedPort,
                                const QString& ip, int port)
{
    const std::string path = m_ConfigPath.toStdString();
    if (ip != storedIp)
        WriteShellConfigString(path.c_str(), ipKey, ip.toUtf8().constData());
    if (port != storedPort)
        WriteShellConfigInt(path.c_str(), portKey, port);
    storedIp = ip;
    storedPort = port;
}

// Stores the target and credentials before sending, so a later relogin without a configured
// address, or a logout, uses this login's settings. The session is told after the send whether the
// operator asked for it. The session id is returned for callers that wait for the answer
// themselves.
int KYVShell::SendLogin(QString ip, int port, QString user, QString pwd, bool byOperator)
{
    StoreLoginTarget("login_ip", "port", m_ServerIp, m_ServerPort, ip, port);
    m_User = user;
    m_Password = pwd;
    const int sessionId = ProtoClient_Login(m_ProtoClientHandle, ip.toUtf8().constData(), port,
                                            user.toUtf8().constData(), pwd.toUtf8().constData());
    Log_Info("Send login request sessionID:%d.", sessionId);
    m_Session.LoginSent(byOperator);
    return sessionId;
}

void KYVShell::LoginSlot(QString ip, int port, QString user, QString pwd)
{
    // Every caller of this slot is a login the operator asked for (menu,
    // dialog, automatic login at start).
    SendLogin(ip, port, user, pwd, true);
}

// With auto_login, the configured login goes out at once with the resolved stored password.
// Otherwise the dialog is filled with the configured address, user and port, with an empty
// password, and shown.
void KYVShell::RemoteLoginSlot()
{
    if (g_ShellConfig.auto_login) {
        m_DisplayWidget->AddTextEditInfo(Tr("服务登录中..."));
        LoginSlot(QString::fromUtf8(g_ShellConfig.login_ip), g_ShellConfig.port,
                  QString::fromUtf8(g_ShellConfig.username), m_StoredPassword);
    } else {
        m_RemoteLoginDialog->FillLoginFields(QString::fromUtf8(g_ShellConfig.login_ip),
                                             QString::fromUtf8(g_ShellConfig.username), QString(),
                                             g_ShellConfig.port);
        m_RemoteLoginDialog->show();
    }
}

// A login from the dialog also starts the watchdog, which does nothing if one is already running,
// and queries the black/white list, as the automatic login in the constructor does.
void KYVShell::RemoteLoginInSlot(QString ip, int port, QString user, QString pwd)
{
    LoginSlot(ip, port, user, pwd);
    StartWatchdog();
    m_StationBWListDialog->QueryBlackWhiteList();
}

void KYVShell::RemoteReloginSlot()
{
    // The operator may have logged out since the watchdog asked, or the window
    // was busy meanwhile and the server was heard from since.
    switch (m_Session.TakeRelogin(MonotonicMs())) {
    case LoginSession::Relogin::Send:
        break;
    case LoginSession::Relogin::CancelledByLogout:
        return;
    case LoginSession::Relogin::HeartbeatInTime:
        Log_Info("KYVShell::RemoteReloginSlot:relogin dropped, a heartbeat arrived within the silence limit");
        return;
    case LoginSession::Relogin::LoginAnswered:
        Log_Info("KYVShell::RemoteReloginSlot:relogin dropped, a login sent after it was asked succeeded");
        return;
    }
    m_DisplayWidget->AddTextEditInfo(Tr("与服务断开连接，尝试登录..."));
    // With a configured address, the relogin uses the start-up settings and the resolved password.
    // byOperator false marks it as the watchdog's login, not the operator's.
    if (g_ShellConfig.login_ip[0] != '\0') {
        SendLogin(QString::fromUtf8(g_ShellConfig.login_ip), g_ShellConfig.port,
                  QString::fromUtf8(g_ShellConfig.username), m_StoredPassword, false);
    } else {
        // No address at start-up (the operator logged in through the dialog):
        // log in again with the settings of that login.
        SendLogin(m_ServerIp, m_ServerPort, m_User, m_Password, false);
    }
}

// Shared by the asynchronous and the blocking caster login: status icon, detail panels, refresh
// timer, actions by role, log line, service-configuration request and logout button all follow a
// success.
void KYVShell::ShowLoginSuccess(const QString& who, int role)
{
    ShowLoggedIn(true);
    // The server logged in to may know other stations: no detail panel shows or follows
    // a station selected before.
    m_DisplayWidget->ClearBaseStationDetail();
    m_DisplayWidget->ClearRoverStationDetail();
    // start() on a running QTimer restarts its interval, so repeated successes leave a single
    // timer.
    m_RTInfoTimer->start(m_Timings.refreshIntervalMs);
    // An account of role 0 keeps every login-dependent action disabled.
    if (role != 0) {
        EnableLoginActions();
        // The display receives 1 for any nonzero server role; for example, a server role of 2
        // reaches it as 1.
        m_DisplayWidget->SetLoginUserRole(1);
    } else {
        DisableLoginActions();
        m_DisplayWidget->SetLoginUserRole(0);
    }
    m_DisplayWidget->AddTextEditInfo(who + Tr("登录成功!"));
    ServiceOpMsg::ConfigServiceRequest request;
    // An empty request asks the caster server for its service configuration.
    ProtoClient_GetServiceConfig(m_ProtoClientHandle, &request);
    m_LoginOutDialog->SetConfirmButtonEnabled(true);
}

void KYVShell::RemoteLoginResultSlot(int status, int role, qint64 receivedMs)
{
    // Only the three known results are handled; any other status is ignored.
    if (status == LOGIN_RESULT_OK) {
        // A late answer to a login sent before a logout leaves the window logged out.
        // The watchdog counts the silence from when the answer reached this host:
        // the server was there then, and one read or handled late (the whole
        // client stopped, a busy window) says nothing of it since. An answer that
        // came off no socket counts from now. It is no heartbeat: a relogin asked
        // while it waited is not dropped for it.
        const int64_t arrivedMs = receivedMs == KYV_RECEIVED_UNKNOWN ? MonotonicMs() : receivedMs;
        if (m_Session.LoginSucceeded(arrivedMs, true))
            ShowLoginSuccess(Tr(role != 0 ? "超级用户" : "普通用户"), role);
    } else if (status == LOGIN_RESULT_FAIL) {
        m_Session.LoginFailed();
        ShowLoggedIn(false);
        m_DisplayWidget->AddTextEditInfo(Tr("登录失败!"));
    } else if (status == LOGIN_RESULT_TIMEOUT) {
        // The watchdog already set the state; a success that overtook this
        // queued time-out must not be reported as a failure. A relogin that
        // timed out leaves the window without a server until a login succeeds.
        if (m_Session.TimeoutStands()) {
            ShowLoggedIn(false);
            m_DisplayWidget->AddTextEditInfo(Tr("登录响应超时,登录失败！"));
        }
    }
}

void KYVShell::StartWatchdog()
{
    // One watchdog per window: a later login keeps the running one.
    if (m_Watchdog.thread && !m_Watchdog.thread->HasExited())
        return;
    // Reached when there is no thread or the old one has exited. Stopping it here joins and frees
    // the finished thread before a new one is made.
    StopWorkerThread(m_Watchdog);
    m_Watchdog.stopEvent.reset(new Event(true, false));
    m_Watchdog.thread.reset(new PlatformThread());
    // The lambda captures this. The join in the destructor's StopWorkerThread keeps the window
    // alive for the thread's whole run.
    if (!m_Watchdog.thread->Start([this] { HeartbeatWatchdogProc(this); })) {
        Log_Error("KYVShell::StartWatchdog:thread not started");
        // On failure both members are cleared, so the next StartWatchdog call tries again.
        m_Watchdog.thread.reset();
        m_Watchdog.stopEvent.reset();
    }
}

// Setting the stop event ends the watchdog's wait at once, so the join that follows returns within
// one tick's work. A second call finds both pointers empty and does nothing.
void StopWorkerThread(WatchdogThread& watchdog)
{
    if (watchdog.stopEvent)
        watchdog.stopEvent->Set();
    if (watchdog.thread) {
        // Always joined: the thread reads the window, which must outlive it.
        watchdog.thread->Join();
        watchdog.thread.reset();
    }
    watchdog.stopEvent.reset();
}

// Runs on the watchdog thread. Each tick asks the session what is due and passes only signals back
// to the GUI thread, without touching widgets itself.
void HeartbeatWatchdogProc(KYVShell* shell)
{
    const KYVShellTimings& timings = shell->m_Timings;
    // Bound once by reference. StopWorkerThread resets this event only after joining the thread,
    // so the reference stays valid for the whole loop.
    Event& stop = *shell->m_Watchdog.stopEvent;
    for (;;) {
        switch (shell->m_Session.Tick(MonotonicMs())) {
        case LoginSession::TickAction::ReportTimeout:
            // The role passed here is not read for LOGIN_RESULT_TIMEOUT. The unknown receive time
            // is not read on that path either.
            shell->EmitRemoteLoginResult(LOGIN_RESULT_TIMEOUT, 1, KYV_RECEIVED_UNKNOWN);
            break;
        case LoginSession::TickAction::SendRelogin:
            shell->EmitRemoteRelogin();
            break;
        case LoginSession::TickAction::None:
            break;
        }
        // The tick's wait and its pause in one wait on the stop event: the
        // same period and the same prompt stop, with one wake-up a tick.
        if (stop.Wait(timings.watchdogWaitMs + timings.watchdogPauseMs))
            return;
    }
}

// Polls the connection on the calling thread for the session's stored answer, sleeping before each
// look. With, say, 20 rounds of 100 ms, it gives up after about 2 s and returns null, which
// callers treat as a time-out. From the slots here the calling thread is the GUI thread, so no
// events are processed while it waits.
std::unique_ptr<LoginMsg::LoginResponse> KYVShell::WaitForLoginAnswer(ProtoClientHandle* handle, int sessionId)
{
    for (int round = 0; round < m_Timings.answerPollRounds; ++round) {
        QThread::msleep(static_cast<unsigned long>(m_Timings.answerPollIntervalMs));
        // The found entry is owned here and freed at the end of each round, which is why the
        // answer is copied out below.
        std::unique_ptr<Tavrel::LogRoot> found(ProtoClient_FindSession(handle, sessionId));
        if (!found)
            continue;
        auto* message = dynamic_cast<KYV::KYVProtoMsg*>(found.get());
        auto* response = message ? dynamic_cast<LoginMsg::LoginResponse*>(message->payload) : nullptr;
        // A found entry that is not a login response still ends the wait. It gives an empty
        // LoginResponse rather than null, so the caller treats it as an answer, not a time-out.
        if (!response)
            return std::unique_ptr<LoginMsg::LoginResponse>(new LoginMsg::LoginResponse());
        return std::unique_ptr<LoginMsg::LoginResponse>(new LoginMsg::LoginResponse(*response));
    }
    return nullptr;
}

// Where the caster's and the PPP-RA's synchronous logouts differ: the
// connection and its stored login, the start of the success line, the window's
// own steps on a success or a time-out, and the dialog to close.
struct KYVShell::LogoutSide
{
    ProtoClientHandle* handle;
    // The reference fields bind to the window's own members, so a LogoutSide must not outlive the
    // call it is built for.
    const QString& ip;
    int port;
    const QString& user;
    const QString& password;
    QString successPrefix;
    // loggedOut and timedOut may be empty and are then skipped. closeDialog is called without a
    // check, so it must always be set.
    std::function<void()> loggedOut;
    std::function<void()> timedOut;
    std::function<void()> closeDialog;
};

void KYVShell::RunLogout(const LogoutSide& side)
{
    // A logout goes out only with a stored address, a non-negative port, a user and a password.
    // Otherwise it returns without a message and the dialog stays open.
    if (side.ip.isEmpty() || side.port < 0 || side.user.isEmpty() || side.password.isEmpty())
        return;
    const int sessionId = ProtoClient_Logout(side.handle, side.ip.toUtf8().constData(), side.port,
                                             side.user.toUtf8().constData(), side.password.toUtf8().constData());
    std::unique_ptr<LoginMsg::LoginResponse> answer = WaitForLoginAnswer(side.handle, sessionId);
    // A time-out still closes the dialog, and runs the side's timedOut step if it has one.
    if (!answer) {
        m_DisplayWidget->AddTextEditInfo(Tr("退出登录响应超时,退出登录失败！"));
        if (side.timedOut)
            side.timedOut();
        side.closeDialog();
        return;
    }
    const QString name = QString::fromUtf8(answer->login_name().c_str());
    // A refusal shows its message but does not close the dialog.
    if (answer->ack_status() != KYV_ACK_LOGOUT_OK) {
        m_DisplayWidget->AddTextEditInfo(name + Tr("退出登录失败!"));
        ShowInformation(Tr("退出登录失败"));
        return;
    }
    if (side.loggedOut)
        side.loggedOut();
    m_DisplayWidget->AddTextEditInfo(side.successPrefix + name + Tr("退出登录成功!"));
    ShowInformation(Tr("退出登录成功"));
    side.closeDialog();
}

void KYVShell::LoginOutSlot()
{
    // Built as a temporary that lives until RunLogout returns, as the reference fields of
    // LogoutSide require. The caster side's success line has no prefix before the name.
    RunLogout({m_ProtoClientHandle, m_ServerIp, m_ServerPort, m_User, m_Password, QString(),
               [this] {
                   // The operator chose to log out: the watchdog does not undo it.
                   m_Session.LogoutSucceeded();
                   ShowLoggedIn(false);
                   m_RTInfoTimer->stop();
                   DisableLoginActions();
                   // Logged out, no station is watched: its details go, and no
                   // later fill brings them back.
                   m_DisplayWidget->ClearBaseStationDetail();
                   m_DisplayWidget->ClearRoverStationDetail();
               },
               // The refresh timer keeps running and the actions stay as they were.
               [this] { ShowLoggedIn(false); },
               [this] {
                   m_LoginOutDialog->close();
                   m_LoginOutDialog->SetConfirmButtonEnabled(false);
               }});
}

void KYVShell::PPPRALogOutSlot()
{
    // The PPP-RA side has no loggedOut or timedOut step, so the caster session, the status icons
    // and the refresh timer stay as they are, whatever the answer.
    RunLogout({m_PPPRAProtoClientHandle, m_PPPRAIp, m_PPPRAPort, m_PPPRAUser, m_PPPRAPassword, Tr("PPPRA用户  "),
               nullptr, nullptr,
               [this] {
                   m_PPPRALogoutDialog->close();
                   m_PPPRALogoutDialog->SetConfirmButtonEnabled(false);
               }});
}

// Blocking: it sends, then polls for the answer on the GUI thread. Unlike the caster login, no
// session state, watchdog or timer is involved.
void KYVShell::PPPRALoginSlot(QString ip, int port, QString user, QString pwd)
{
    // The target is stored before the answer arrives, so a failed or timed-out login still saves
    // the new address and port.
    StoreLoginTarget("pppra_ip", "pppra_port", m_PPPRAIp, m_PPPRAPort, ip, port);
    m_PPPRAUser = user;
    m_PPPRAPassword = pwd;
    const int sessionId = ProtoClient_Login(m_PPPRAProtoClientHandle, ip.toUtf8().constData(), port,
                                            user.toUtf8().constData(), pwd.toUtf8().constData());
    std::unique_ptr<LoginMsg::LoginResponse> answer = WaitForLoginAnswer(m_PPPRAProtoClientHandle, sessionId);
    if (!answer) {
        m_DisplayWidget->AddTextEditInfo(Tr("登录响应超时,登录失败！"));
        ShowInformation(Tr("登录响应超时"));
        return;
    }
    const QString name = QString::fromUtf8(answer->login_name().c_str());
    if (answer->ack_status() == KYV_ACK_OK) {
        m_DisplayWidget->AddTextEditInfo(Tr("PPPRA用户  ") + name + Tr("登录成功!"));
        m_PPPRALogoutDialog->SetConfirmButtonEnabled(true);
        ShowInformation(Tr("登录成功"));
        m_PPPRALoginDialog->close();
    } else {
        m_DisplayWidget->AddTextEditInfo(name + Tr("登录失败!"));
        ShowInformation(Tr("登录失败"));
    }
}

void KYVShell::showPPPRALoginDlgSlot()
{
    if (m_PPPRALoginDialog)
        m_PPPRALoginDialog->show();
}

void KYVShell::showPPPRALogoutDlgSlot()
{
    if (m_PPPRALogoutDialog)
        m_PPPRALogoutDialog->show();
}

// A blocking form of the caster login: success or failure is decided here from the polled answer,
// not in RemoteLoginResultSlot.
void KYVShell::LoginInSlot(QString ip, int port, QString user, QString pwd)
{
    const int sessionId = SendLogin(ip, port, user, pwd, true);
    std::unique_ptr<LoginMsg::LoginResponse> answer = WaitForLoginAnswer(m_ProtoClientHandle, sessionId);
    if (!answer) {
        m_DisplayWidget->AddTextEditInfo(Tr("登录响应超时,登录失败！"));
        m_Session.LoginFailed();
        return;
    }
    const QString name = QString::fromUtf8(answer->login_name().c_str());
    if (answer->ack_status() != KYV_ACK_OK) {
        m_DisplayWidget->AddTextEditInfo(name + Tr("登录失败!"));
        m_Session.LoginFailed();
        return;
    }
    // Unlike the asynchronous login, this one sets no heartbeat.
    if (m_Session.LoginSucceeded(MonotonicMs(), false))
        ShowLoginSuccess(name, answer->user_role());
}

// ---- Page refresh ----------------------------------------------------------

namespace {

// Pages are numbered from 1. With 18 rows, page 1 starts at 0 and page 3 at 36 (3 * 18 - 18).
int StartIndex(int page, int size)
{
    return page * size - size;
}

} // namespace

// Each tick sends five page requests, three on the caster connection and two on the PPP-RA one.
// Each uses the page its table currently shows.
void KYVShell::RTInfoTimeOutSlot()
{
    GetPageOfBaseStationInfoSlot();
    GetPageOfRoverStationInfoSlot();
    GetPageOfUpdClientInfoSlot();
    GetPageOfPPPRABaseStationInfoSlot();
    GetPageOfPPPRAUserInfoSlot();
}

// The current page and the query text are read from the display at each request, so paging or
// typing a mount point takes effect at the next refresh or explicit request.
void KYVShell::GetPageOfBaseStationInfoSlot()
{
    StationInfoMsg::PageOfBaseStationInfoRequest request;
    request.set_start_index(StartIndex(m_DisplayWidget->GetBaseStationCurrentPage(), KYV_STATION_PAGE_SIZE));
    request.set_page_count(KYV_STATION_PAGE_SIZE);
    request.set_base_name(m_DisplayWidget->GetBaseQueryMountPoint().toStdString());
    ProtoClient_GetPageOfBaseStation(m_ProtoClientHandle, &request);
}

void KYVShell::GetPageOfRoverStationInfoSlot()
{
    StationInfoMsg::PageOfRoverStationInfoRequest request;
    request.set_start_index(StartIndex(m_DisplayWidget->GetRoverStationCurrentPage(), KYV_STATION_PAGE_SIZE));
    request.set_page_count(KYV_STATION_PAGE_SIZE);
    request.set_base_name(m_DisplayWidget->GetRoverQueryMountPoint().toStdString());
    request.set_rover_name(m_DisplayWidget->GetRoverQueryUserName().toStdString());
    ProtoClient_GetPageOfRoverStation(m_ProtoClientHandle, &request);
}

void KYVShell::GetPageOfUpdClientInfoSlot()
{
    UpdClientInfoMsg::pageofClientInfoRequest request;
    // UPD pages hold 50 rows, so page 2 starts at 50.
    request.set_start_index(StartIndex(m_DisplayWidget->GetUpdClientCurrentPage(), KYV_UPD_PAGE_SIZE));
    request.set_page_count(KYV_UPD_PAGE_SIZE);
    ProtoClient_GetPageOfUpdClientInfo(m_ProtoClientHandle, &request);
}

void KYVShell::GetPageOfPPPRABaseStationInfoSlot()
{
    PPPRAInfoMsg::PPPRApageofStationInfoRequest request;
    request.set_start_index(StartIndex(m_DisplayWidget->GetPPPRAStationCurrentPage(), KYV_STATION_PAGE_SIZE));
    request.set_page_count(KYV_STATION_PAGE_SIZE);
    ProtoClient_GetPageOfPPPRAStation(m_PPPRAProtoClientHandle, &request);
}

void KYVShell::GetPageOfPPPRAUserInfoSlot()
{
    PPPRAInfoMsg::PPPRApageofUserInfoRequest request;
    request.set_start_index(StartIndex(m_DisplayWidget->GetPPPRAUserCurrentPage(), KYV_STATION_PAGE_SIZE));
    request.set_page_count(KYV_STATION_PAGE_SIZE);
    ProtoClient_GetPageOfPPPRAUserInfo(m_PPPRAProtoClientHandle, &request);
}

// ---- Request slots ---------------------------------------------------------

void KYVShell::CommonMsgRequestSlot(CommonMsg::MessageBody req)
{
    // Catches std::exception so that a failure while sending is printed instead of leaving a Qt
    // slot by an exception.
    try {
        ProtoClient_SendCommonMsg(m_ProtoClientHandle, &req);
    } catch (const std::exception& e) {
        std::printf("curl exception %s.\n", e.what());
    }
}

void KYVShell::StopBaseStationSlot(StationInfoMsg::BaseStationInfoRequest req)
{
    ProtoClient_StopBaseStation(m_ProtoClientHandle, &req);
}

void KYVShell::RemoveBaseStationSlot(StationInfoMsg::BaseStationInfoRequest req)
{
    ProtoClient_RemoveBaseStation(m_ProtoClientHandle, &req);
}

void KYVShell::StopRoverStationSlot(StationInfoMsg::RoverStationInfoRequest req)
{
    ProtoClient_StopRoverStation(m_ProtoClientHandle, &req);
}

void KYVShell::RegisterUserSlot(UserOpMsg::UserOpRequest req)
{
    ProtoClient_RegisterUser(m_ProtoClientHandle, &req);
}

void KYVShell::QueryUserSlot(UserOpMsg::UserOpRequest req)
{
    ProtoClient_QueryUser(m_ProtoClientHandle, &req);
}

void KYVShell::ModifyUserInfoSlot(UserOpMsg::UserOpRequest req)
{
    ProtoClient_ModifyUserInfo(m_ProtoClientHandle, &req);
}

void KYVShell::DeleteUserInfoSlot()
{
    UserOpMsg::UserOpRequest request;
    // Returns when the display has no user to delete. The request goes out only when the confirm
    // dialog's exec() returns nonzero, which QDialog gives for Accepted.
    if (!m_DisplayWidget->GetDeleteUserInfo(&request))
        return;
    if (m_UserDeleteDialog->exec() != 0)
        ProtoClient_DeleteUserInfo(m_ProtoClientHandle, &request);
}

void KYVShell::QueryPageUserSlot(UserOpMsg::PageOfUserInfoRequest req)
{
    ProtoClient_QueryPageUser(m_ProtoClientHandle, &req);
}

void KYVShell::ConfigServiceSlot(ServiceOpMsg::ConfigServiceRequest req)
{
    ProtoClient_ConfigService(m_ProtoClientHandle, &req);
    // Saving the configuration always restarts the service.
    RestartServiceSlot();
}

void KYVShell::RestartServiceSlot()
{
    // After sending the restart, the window shows itself logged out, disables the actions and
    // opens the login dialog for a new login.
    m_DisplayWidget->AddTextEditInfo(Tr("重启服务中..."));
    ServiceOpMsg::ConfigServiceRequest request;
    ProtoClient_RestartService(m_ProtoClientHandle, &request);
    ShowLoggedIn(false);
    m_RestartServerDialog->close();
    DisableLoginActions();
    m_RemoteLoginDialog->show();
}

void KYVShell::ShowAboutSoftDlgSlot()
{
    ServiceOpMsg::ConfigServiceRequest request;
    // The version request goes out before the dialog is shown; the server version is filled in
    // when the answer arrives.
    ProtoClient_GetServerVersion(m_ProtoClientHandle, &request);
    m_AboutSoftDialog->show();
}

void KYVShell::ConnectUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest req)
{
    ProtoClient_ConnectUpdClient(m_ProtoClientHandle, &req);
}

void KYVShell::ConnectOneUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest req)
{
    ProtoClient_ConnectOneUpdClient(m_ProtoClientHandle, &req);
}

void KYVShell::StopUpdClientConnectSlot(UpdClientInfoMsg::ClientInfoRequest req)
{
    ProtoClient_StopUpdClientConnect(m_ProtoClientHandle, &req);
}

void KYVShell::DeleteUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest req)
{
    ProtoClient_DeleteUpdClientInfo(m_ProtoClientHandle, &req);
}

void KYVShell::RegisterUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest req)
{
    ProtoClient_RegisterUpdClientInfo(m_ProtoClientHandle, &req);
}

void KYVShell::ModifyUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest req)
{
    ProtoClient_ModifyUpdClientInfo(m_ProtoClientHandle, &req);
}

void KYVShell::ShowUpdAlgorithmConfigDlg()
{
    UpdClientInfoMsg::GetUpdCalculateParaRequest request;
    // The parameters are requested before the dialog is shown and are filled in by
    // SetUpdCalculateInfoSlot when their answer arrives.
    ProtoClient_GetUpdCalculatePara(m_ProtoClientHandle, &request);
    m_UPDAlgorithmConfigDialog->show();
}

void KYVShell::SendUpdSaveCalculateConfigSlot(UpdClientInfoMsg::SaveUpdCalculateParaRequest req)
{
    ProtoClient_SaveUpdCalculatePara(m_ProtoClientHandle, &req);
}

void KYVShell::RestartUpdServerSlot()
{
    UpdClientInfoMsg::ClientInfoRequest request;
    ProtoClient_RestartUpdServer(m_ProtoClientHandle, &request);
    // Only the status icon changes here; the actions and the refresh timer are left as they were.
    ShowLoggedIn(false);
}

void KYVShell::PPPRAConnectAllStationSlot(PPPRAInfoMsg::PPPRAStationRequest request)
{
    ProtoClient_PPPRAConnectAllStation(m_PPPRAProtoClientHandle, &request);
}

void KYVShell::PPPRAConnectOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest request)
{
    ProtoClient_PPPRAConnectOneStation(m_PPPRAProtoClientHandle, &request);
}

void KYVShell::PPPRAStopOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest request)
{
    ProtoClient_PPPRAStopOneStation(m_PPPRAProtoClientHandle, &request);
}

void KYVShell::PPPRAAddStationInfoSlot(PPPRAInfoMsg::PPPRAStationRequest request)
{
    ProtoClient_PPPRAAddStationInfo(m_PPPRAProtoClientHandle, &request);
}

void KYVShell::PPPRADeleteOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest request)
{
    ProtoClient_PPPRADeleteOneStation(m_PPPRAProtoClientHandle, &request);
}

void KYVShell::WarnConfigSlot(ServiceOpMsg::WarnConfigRequest req)
{
    ProtoClient_WarnConfig(m_ProtoClientHandle, &req);
}

// ---- Dialog slots ----------------------------------------------------------

void KYVShell::ShowLocalLoginDlgSlot() {}
void KYVShell::ShowRemoteLoginDlgSlot() {}

void KYVShell::ShowLoginOutDlgSlot()
{
    m_LoginOutDialog->show();
}

void KYVShell::ShowCasterConfigDlgSlot()
{
    m_CasterConfigDialog->show();
}

void KYVShell::ShowRestartServerDlgSlot()
{
    m_RestartServerDialog->show();
}

void KYVShell::ShowStationBWListDlgSlot()
{
    m_StationBWListDialog->QueryBlackWhiteList();
    QThread::msleep(50);
    m_StationBWListDialog->show();
}

void KYVShell::ShowUserRegisterDlgSlot()
{
    // The register dialog's user type and role box follow the type selected in the display's user
    // query.
    const int index = m_DisplayWidget->GetQueryUserTypeIndex();
    m_UserRegisterDialog->SetUserTypeIndex(index);
    m_UserRegisterDialog->DisplayRoleCombox(index);
    m_UserRegisterDialog->show();
}

// The overload with no argument only opens the dialog, and only when the display has a user
// selected to modify. The overload taking a request is the one that sends the change.
void KYVShell::ModifyUserInfoSlot()
{
    UserOpMsg::UserInfo userInfo;
    if (m_DisplayWidget->GetModifyUserInfo(&userInfo)) {
        m_UserModifyDialog->SetUserInfo(userInfo);
        m_UserModifyDialog->show();
    }
}

void KYVShell::ShowUpdStationModifyDlg()
{
    UpdClientInfoMsg::ClientInfo clientInfo;
    if (m_DisplayWidget->GetModifyUpdClientInfo(&clientInfo)) {
        m_UpdStationModifyDialog->SetUpdClientInfo(clientInfo);
        m_UpdStationModifyDialog->show();
    }
}

void KYVShell::AddUpdClientInfoSlot()
{
    m_UpdStationRegisterDialog->show();
}

void KYVShell::ShowPPPRAAddStationDialgSlot()
{
    m_PPPRAAddStationDialog->show();
}

void KYVShell::MapSetSetSlot()
{
    m_MapSetDialog->show();
}

void KYVShell::ShowUserModifyDlgSlot()
{
    m_UserModifyDialog->show();
}

void KYVShell::ShowUserDeleteDlgSlot()
{
    m_UserDeleteDialog->show();
}

void KYVShell::ShowRestartUpdServerDlgSlot()
{
    m_RestartUpdServerDialog->show();
}

// While no alarm-settings dialog exists, this does nothing.
void KYVShell::ShowWarningSetDlgSlot()
{
    if (m_WarningSetDialog)
        m_WarningSetDialog->show();
}

// ---- Answer slots (GUI thread; the answer is read at once and not kept, but for the
// UPD client page, which keeps its answers while it is hidden) -----

void KYVShell::SetBaseStationInfoSlot(HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int sessionId)
{
    // The display reads the answer during this call, and the HeldAnswer parameter keeps the
    // decoded message alive until the slot returns.
    m_DisplayWidget->SetBaseStationInfo(answer.get(), sessionId);
}

void KYVShell::SetRoverStationInfoSlot(HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int sessionId)
{
    m_DisplayWidget->SetRoverStationInfo(answer.get(), sessionId);
}

void KYVShell::SetUpdClientInfoSlot(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId)
{
    // The held pointer is moved into the display, which keeps it, so the decoded message outlives
    // this slot.
    m_DisplayWidget->SetUpdClientInfo(std::move(answer), sessionId);
}

void KYVShell::SetPPPRAStationInfoSlot(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse> answer, int sessionId)
{
    m_DisplayWidget->SetPPPRAStationInfo(answer.get(), sessionId);
}

void KYVShell::SetPPPRAUserInfoSlot(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse> answer, int sessionId)
{
    m_DisplayWidget->SetPPPRAUserInfo(answer.get(), sessionId);
}

void KYVShell::SetPageUserInfoSlot(HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int sessionId)
{
    m_DisplayWidget->SetPageUserInfo(page.get(), sessionId);
}

void KYVShell::SetUpdCalculateInfoSlot(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse> answer)
{
    m_UPDAlgorithmConfigDialog->SetUpdCalculateInfo(answer.get());
}

void KYVShell::SetUserInfoSlot(UserOpMsg::UserInfo userInfo)
{
    m_DisplayWidget->SetUserInfo(userInfo);
}

void KYVShell::DeleteUserInfoRespSlot(int userId)
{
    m_DisplayWidget->RemoveUserRow(userId);
}

void KYVShell::ClearDisplayWidgetQueryTableViewSlot()
{
    m_DisplayWidget->ClearUserTable();
}

// Reached from the notice that a base station went offline by itself: the tables and
// the details beside them are emptied until the next refresh (which refills the tables
// only; a station must be clicked again to be shown in detail).
void KYVShell::ClearDisplayWidgetBaseTableViewSlot()
{
    m_DisplayWidget->ClearBaseStationTable();
    m_DisplayWidget->ClearBaseStationDetail();
}

void KYVShell::ClearDisplayWidgetRoverTableViewSlot()
{
    m_DisplayWidget->ClearRoverStationTable();
    m_DisplayWidget->ClearRoverStationDetail();
}

void KYVShell::AddDisplayWidgetTextEditInfoSlot(QString text)
{
    m_DisplayWidget->AddTextEditInfo(text);
}

void KYVShell::AddDisplayWidgetUpdTextEditInfoSlot(QString str)
{
    m_DisplayWidget->AddUpdTextEditInfo(str);
}

void KYVShell::SetCtrlCenterVersionSlot(QString ctrlCenterVersion)
{
    m_AboutSoftDialog->SetServerVersion(ctrlCenterVersion);
}

void KYVShell::SetKYVShellVersionSlot()
{
    // The client version is a fixed text, set again each time the about dialog is requested.
    m_AboutSoftDialog->SetClientVersion("V1.2.5");
}

void KYVShell::UpdateBWListSuccessSlot()
{
    ShowListsUpdatedBox(this);
}

namespace {

void RemoveRowsNamed(QStandardItemModel* model, const QString& station)
{
    // Walks from the last row down, so removing a row does not shift the rows still to be visited.
    // Every row whose column-0 text matches goes; for example, matches at rows 1 and 4 are both
    // removed.
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        QStandardItem* item = model->item(row, 0);
        if (item && item->text() == station)
            model->removeRow(row);
    }
}

} // namespace

// A station moves from one list to the other. Its whitelist rows are removed from the model, it is
// appended to the blacklist model and stored through the dialog, and then both lists are queried
// again.
void KYVShell::AddToBaseStationBlacklistSlot(QString station)
{
    RemoveRowsNamed(m_StationBWListDialog->m_WhiteListModel, station);
    m_StationBWListDialog->m_BlackListModel->appendRow(new QStandardItem(station));
    m_StationBWListDialog->InsertToBlackList(station.toUtf8().toStdString());
    m_StationBWListDialog->QueryBlackWhiteList();
}

// The mirror of the blacklist slot: blacklist rows for the station are removed, it is appended to
// and stored in the whitelist, and both lists are queried again.
void KYVShell::AddToBaseStationWhitelistSlot(QString station)
{
    RemoveRowsNamed(m_StationBWListDialog->m_BlackListModel, station);
    m_StationBWListDialog->m_WhiteListModel->appendRow(new QStandardItem(station));
    m_StationBWListDialog->InsertToWhiteList(station.toUtf8().toStdString());
    m_StationBWListDialog->QueryBlackWhiteList();
}

// A rover query sets the three rover fields, and a base query sets the two base fields. The other
// side's filter keeps its last values.
void KYVShell::StationQueryInfoSlot(KYVStationQueryInfo queryInfo)
{
    if (queryInfo.roverQuery) {
        m_DistinguishStationRequest->SetRoverAccessPoint(queryInfo.accessPoint);
        m_DistinguishStationRequest->SetRoverStationName(queryInfo.roverName);
        m_DistinguishStationRequest->SetMSRequestType(queryInfo.roverQueryType);
    } else {
        m_DistinguishStationRequest->SetBaseAccessPoint(queryInfo.accessPoint);
        m_DistinguishStationRequest->SetBSRequestType(queryInfo.baseQueryType);
    }
}

void KYVShell::MapSetReactSlot(double longitude, double latitude)
{
    // Memory, the display and then the configuration file are updated in that order, each
    // coordinate under its own key.
    m_Longitude = longitude;
    m_Latitude = latitude;
    emit SendMapSetParSignal(longitude, latitude);
    const std::string path = m_ConfigPath.toStdString();
    WriteShellConfigDouble(path.c_str(), "longitude", longitude);
    WriteShellConfigDouble(path.c_str(), "latitude", latitude);
}

// ---- Emitters (any thread) -------------------------------------------------

void KYVShell::EmitAddDisplayWidgetTextEditInfo(QString text) { emit AddDisplayWidgetTextEditInfoSignal(text); }
// Each Emit method only emits. Called from another thread, the self-connections in InitConnections
// queue the slot onto the GUI thread.
void KYVShell::EmitAddDisplayWidgetUpdTextEditInfo(QString text) { emit AddDisplayWidgetUpdTextEditInfoSignal(text); }
void KYVShell::EmitClearDisplayWidgetBaseTableView() { emit ClearDisplayWidgetBaseTableViewSignal(); }
void KYVShell::EmitClearDisplayWidgetRoverTableView() { emit ClearDisplayWidgetRoverTableViewSignal(); }
// Moving the held pointer avoids an extra reference count here; a queued connection stores its own
// copy of the argument until the slot runs.
void KYVShell::EmitSetBaseStationInfo(HeldAnswer<StationInfoMsg::BaseStationInfoResponse> answer, int sessionId)
{
    emit SetBaseStationInfoSignal(std::move(answer), sessionId);
}
void KYVShell::EmitSetRoverStationInfo(HeldAnswer<StationInfoMsg::RoverStationInfoResponse> answer, int sessionId)
{
    emit SetRoverStationInfoSignal(std::move(answer), sessionId);
}
void KYVShell::EmitSetUpdClientInfo(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse> answer, int sessionId)
{
    emit SetUpdClientInfoSignal(std::move(answer), sessionId);
}
void KYVShell::EmitSetUpdCalculateInfo(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse> answer)
{
    emit SetUpdCalculateInfoSignal(std::move(answer));
}
void KYVShell::EmitSetPageUserInfo(HeldAnswer<UserOpMsg::PageOfUserInfoResponse> page, int sessionId)
{
    emit SetPageUserInfoSignal(std::move(page), sessionId);
}
void KYVShell::EmitSetPPPRAStationInfo(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse> answer, int sessionId)
{
    emit SetPPPRAStationInfoSignal(std::move(answer), sessionId);
}
void KYVShell::EmitSetPPPRAUserInfo(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse> answer, int sessionId)
{
    emit SetPPPRAUserInfoSignal(std::move(answer), sessionId);
}
void KYVShell::EmitSetUserInfo(UserOpMsg::UserInfo userInfo) { emit SetUserInfoSignal(userInfo); }
void KYVShell::EmitDeleteUserInfoResp(int userId) { emit DeleteUserInfoRespSignal(userId); }
void KYVShell::EmitSetConfigService(ServiceOpMsg::ConfigServiceInfo info) { emit SetConfigServiceSignal(info); }
void KYVShell::EmitSetWarningConfig(ServiceOpMsg::WarningConfigInfo info) { emit SetWarningConfigSignal(info); }
void KYVShell::EmitConfigServiceHintMsg(QString text) { emit ConfigServiceHintMsgSignal(text); }
void KYVShell::EmitWarningSetHintMsg(QString text) { emit WarningSetHintMsgSignal(text); }
void KYVShell::EmitUserRegisterHintMsg(bool ok) { emit UserRegisterHintMsgSignal(ok); }
void KYVShell::EmitUserItemsRefresh() { emit UserItemsRefreshSignal(); }
void KYVShell::EmitSetCtrlCenterVersion(QString version) { emit SetCtrlCenterVersionSignal(version); }
void KYVShell::EmitDeviceLoginLogout(QString name, int stationType, int status)
{
    emit DeviceLoginLogoutSignal(name, stationType, status);
}
// receivedMs may be KYV_RECEIVED_UNKNOWN, which RemoteLoginResultSlot replaces with the time at
// which it runs.
void KYVShell::EmitRemoteLoginResult(int status, int role, int64_t receivedMs)
{
    emit RemoteLoginResultSignal(status, role, receivedMs);
}
void KYVShell::EmitRemoteRelogin() { emit RemoteReloginSignal(); }

// The session takes its own lock, and the decode thread that calls this is
// joined before the session goes (DestroyConnectionHandles in the destructor).
void KYVShell::HeartbeatReceived(int64_t receivedMs)
{
    // An unknown arrival time is stamped with the current monotonic time, so it counts as a
    // heartbeat heard just now.
    m_Session.Heartbeat(receivedMs == KYV_RECEIVED_UNKNOWN ? MonotonicMs() : receivedMs);
}

// The flag and the current monotonic time go to the gate. The gate was built with a queue bound,
// an offline reserve and a drop-log interval from this window's timings.
bool KYVShell::AdmitNotice(bool automaticOffline) { return m_NoticeGate.Admit(automaticOffline, MonotonicMs()); }

void KYVShell::NoticeQueued()
{
    // Behind the notice's own signals in the GUI thread's queue.
    QMetaObject::invokeMethod(this, [this] { m_NoticeGate.Delivered(MonotonicMs()); }, Qt::QueuedConnection);
}

int KYVShell::NoticesWaiting() { return m_NoticeGate.Waiting(); }

// The three calls below reach GUI objects: they are posted to the GUI thread,
// behind the signals the same handler emitted before them.

void KYVShell::EmitUpdSaveConfigFlag(QString text)
{
    // The dialog pointer and the text are captured by value, so the lambda reads none of this
    // window's members when it runs. With the dialog as the context object, Qt skips the call if
    // the dialog is destroyed first.
    UPDAlgorithmConfigDialog* dialog = m_UPDAlgorithmConfigDialog;
    QMetaObject::invokeMethod(dialog, [dialog, text] { dialog->ProcessSaveConfigFlag(text); }, Qt::QueuedConnection);
}

void KYVShell::RefreshUsersAfterModify(bool ok)
{
    // On the GUI thread, the modify dialog's table is reset first, then the display queries its
    // users again.
    QMetaObject::invokeMethod(this, [this, ok] {
        m_UserModifyDialog->ResetUserInfoTable(ok);
        m_DisplayWidget->QueryActionTriggredSlot();
    }, Qt::QueuedConnection);
}

void KYVShell::SetBlackWhiteListQueued(QJsonObject msgData)
{
    StationBWListDialog* dialog = m_StationBWListDialog;
    // msgData is captured by copy into the queued lambda, so the call uses its own copy of the
    // object.
    QMetaObject::invokeMethod(dialog, [dialog, msgData] { dialog->SetBlackWhiteList(msgData); }, Qt::QueuedConnection);
}
