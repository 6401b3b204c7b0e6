#include "KYVShell.h"

#include <QApplication>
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

#include "AboutSoftDialog.h"
#include "CasterConfigDialog.h"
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
#include "ProcessMsg.h"
#include "ProtoClient.h"
#include "RemoteLoginDialog.h"
#include "RestartServerDialog.h"
#include "RestartUpdServerDialog.h"
#include "ShellConfig.h"
#include "Skin.h"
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

QRect AvailableDesktop()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1300, 750);
}

} // namespace

void KYVShell::SetStartupPauseMs(int milliseconds)
{
    g_StartupPauseMs = milliseconds;
}

KYVShell::KYVShell(QWidget* parent)
    : QWidget(parent)
{
    InitUi();
    InitLayout();
    SetObjectNames();
    LoadQssFileSlot(0);
    LoadConfig();
    InitTranslator();
    // "chinese" whatever is configured: the installed translator decides the texts.
    SwitchLanguage("chinese");
    InitConnections();
    CreateConnectionHandles();
    m_DistinguishStationRequest = new DistinguishStationRequest();
    show();
    m_DisplayWidget->AdjustColumnWidths();
    DisableLoginActions();
    // The automatic login (when configured) arrives with the login code.
    if (g_StartupPauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(g_StartupPauseMs));
}

KYVShell::~KYVShell()
{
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
    ui.setupUi(this);
    // The skins paint the window's background by its object name.
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    setMouseTracking(true);
    setMaximumSize(AvailableDesktop().size());
    setWindowIcon(QIcon(":/Resources/logo.PNG"));
    m_NormalGeometry = geometry();
    m_RTInfoTimer = new QTimer(this);

    m_LogoWidget = new LogoWidget(this);
    m_MenuToolBarWidget = new MenuToolBarWidget(this);
    // Opens the client log file.
    m_DisplayWidget = new DisplayWidget(this);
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

    resize(1300, 750);
    ShowMaxSlot();
}

void KYVShell::InitStatusWidget()
{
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

void KYVShell::SetObjectNames()
{
    m_StatusWidget->setObjectName("StatusWidget");
    m_LoginStatusLabel->setObjectName("LoginStatusLabel");
    m_NotLoginStatusLabel->setObjectName("NotLoginStatusLabel");
}

QString KYVShell::GetAppDir()
{
    return QString::fromStdString(GetExecutableDir());
}

void KYVShell::LoadConfig()
{
    m_ConfigPath = QString::fromStdString(GetShellConfigPath());
    // Sets the port to 8097, then reads what the file holds; a missing or
    // broken file leaves the defaults (no automatic login).
    LoadShellConfigFile(m_ConfigPath.toStdString().c_str(), &g_ShellConfig);
    m_ServerPort = g_ShellConfig.port;
    m_User = QString::fromUtf8(g_ShellConfig.username);
    m_Password = QString::fromUtf8(g_ShellConfig.password);
    m_Longitude = g_ShellConfig.longitude;
    m_Latitude = g_ShellConfig.latitude;
    m_MapSetDialog = new MapSetDialog(this, m_Longitude, m_Latitude);
    m_ServerIp = QString::fromUtf8(g_ShellConfig.login_ip);
    m_Language = QString::fromUtf8(g_ShellConfig.language).toLower();
    m_PPPRAPort = g_ShellConfig.pppra_port;
    m_PPPRALoginDialog->SetPort(m_PPPRAPort);
    m_PPPRAIp = QString::fromUtf8(g_ShellConfig.pppra_ip);
    m_PPPRALoginDialog->SetIp(m_PPPRAIp);
}

void KYVShell::InitConnections()
{
    connect(m_LogoWidget, SIGNAL(ShowMax()), this, SLOT(ShowMaxSlot()));
    connect(m_LogoWidget, SIGNAL(ShowMin()), this, SLOT(showMinimized()));
    connect(m_LogoWidget, SIGNAL(CloseWidget()), this, SLOT(close_app_slot()));
    connect(m_LogoWidget, SIGNAL(ChangeSkinSignal(int)), this, SLOT(LoadQssFileSlot(int)));
    connect(m_MapSetDialog, SIGNAL(MapSetSignal(double,double)), this, SLOT(MapSetReactSlot(double,double)));
    connect(this, SIGNAL(SendMapSetParSignal(double,double)), m_DisplayWidget, SLOT(MapSetParGetSlot(double,double)));
    emit SendMapSetParSignal(m_Longitude, m_Latitude);
    connect(m_MenuToolBarWidget, SIGNAL(SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_TYPE)),
            this, SLOT(SwitchKYVLanguageSlot(KYV_VERSION_LANGUAGE_TYPE)));
    // The other rows, the metatype registrations and the request wiring arrive
    // with the login and request code.
}

// ---- Connections to the servers --------------------------------------------

void KYVShell::CreateConnectionHandles()
{
    // Made after the wiring, so no decode-thread signal can arrive while it is made.
    m_ProtoClientHandle = ProtoClient_Create();
    ProtoClient_SetResponseCallback(m_ProtoClientHandle, ProcessResponseMsg, this);
    ProtoClient_SetNotifyCallback(m_ProtoClientHandle, ProcessNotifyMsg, this);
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
    m_EnglishTranslator->load(EnglishTranslationPath(GetAppDir()));
    m_EmptyTranslator = new QTranslator();
    m_EmptyTranslator->load(QString());
    if (m_Language == "english") {
        const bool installed = QCoreApplication::installTranslator(m_EnglishTranslator);
        m_AboutSoftDialog->ShowLanguageLogo(installed);
    } else {
        m_AboutSoftDialog->ShowLanguageLogo(false);
    }
}

void KYVShell::SetStatusToolTips(QString language)
{
    if (language == "chinese") {
        m_LoginStatusLabel->setToolTip(tr("已登录"));
        m_NotLoginStatusLabel->setToolTip(tr("未登录"));
    }
}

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
    if (!QCoreApplication::instance())
        return;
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
    g_WindowMaximised = !g_WindowMaximised;
}

void KYVShell::close_app_slot()
{
    // Fixed texts, deliberately not translated.
    const bool english = (m_Language == "english");
    QMessageBox box(QMessageBox::Information,
                    english ? QString("Close") : QString::fromUtf8("退出"),
                    english ? QString("Will Close?") : QString::fromUtf8("是否退出主程序?"),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    if (box.exec() == QMessageBox::Ok)
        close();
}

int KYVShell::FrameCodeAt(const QPoint& pos) const
{
    if (childAt(pos))
        return FRAME_HIT_NONE;
    return FrameHitTest(pos, size());
}

void KYVShell::mousePressEvent(QMouseEvent* event)
{
    const int code = (event->button() == Qt::LeftButton) ? FrameCodeAt(event->pos()) : FRAME_HIT_NONE;
    if (code == FRAME_HIT_NONE) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow* window = windowHandle();
    if (window && window->startSystemResize(FrameHitEdges(code))) {
        event->accept();
        return;
    }
    // The platform refused: resize by hand while the button is held.
    m_ResizeCode = code;
    m_ResizePressGlobal = event->globalPos();
    m_ResizeStartGeometry = geometry();
    event->accept();
}

void KYVShell::mouseMoveEvent(QMouseEvent* event)
{
    if (m_ResizeCode == FRAME_HIT_NONE || !(event->buttons() & Qt::LeftButton)) {
        setCursor(FrameHitCursor(FrameCodeAt(event->pos())));
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPos() - m_ResizePressGlobal;
    const Qt::Edges edges = FrameHitEdges(m_ResizeCode);
    QRect target = m_ResizeStartGeometry;
    if (edges & Qt::LeftEdge)
        target.setLeft(qMin(target.left() + delta.x(), target.right() + 1 - minimumWidth()));
    if (edges & Qt::RightEdge)
        target.setRight(target.right() + delta.x());
    if (edges & Qt::TopEdge)
        target.setTop(qMin(target.top() + delta.y(), target.bottom() + 1 - minimumHeight()));
    if (edges & Qt::BottomEdge)
        target.setBottom(target.bottom() + delta.y());
    setGeometry(target);
    event->accept();
}

void KYVShell::mouseReleaseEvent(QMouseEvent* event)
{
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

// ---- Slots filled by the login, request and handler code -------------------

void KYVShell::ShowLocalLoginDlgSlot() {}
void KYVShell::ShowRemoteLoginDlgSlot() {}
void KYVShell::ShowLoginOutDlgSlot() {}
void KYVShell::ShowCasterConfigDlgSlot() {}
void KYVShell::ShowWarningSetDlgSlot() {}
void KYVShell::MapSetSetSlot() {}
void KYVShell::MapSetReactSlot(double, double) {}
void KYVShell::ShowRestartServerDlgSlot() {}
void KYVShell::ShowUserRegisterDlgSlot() {}
void KYVShell::ShowUserModifyDlgSlot() {}
void KYVShell::ShowUserDeleteDlgSlot() {}
void KYVShell::ShowAboutSoftDlgSlot() {}
void KYVShell::ShowUpdAlgorithmConfigDlg() {}
void KYVShell::ShowUpdStationModifyDlg() {}
void KYVShell::ShowRestartUpdServerDlgSlot() {}
void KYVShell::ShowStationBWListDlgSlot() {}
void KYVShell::SetBaseStationInfoSlot(StationInfoMsg::BaseStationInfoResponse*, int) {}
void KYVShell::SetRoverStationInfoSlot(StationInfoMsg::RoverStationInfoResponse*, int) {}
void KYVShell::SetUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoResponse*, int) {}
void KYVShell::SetUpdCalculateInfoSlot(UpdClientInfoMsg::GetUpdCalculateParaResponse*) {}
void KYVShell::ModifyUserInfoSlot() {}
void KYVShell::DeleteUserInfoSlot() {}
void KYVShell::RegisterUserSlot(UserOpMsg::UserOpRequest) {}
void KYVShell::QueryUserSlot(UserOpMsg::UserOpRequest) {}
void KYVShell::QueryPageUserSlot(UserOpMsg::PageOfUserInfoRequest) {}
void KYVShell::ModifyUserInfoSlot(UserOpMsg::UserOpRequest) {}
void KYVShell::SetPageUserInfoSlot(UserOpMsg::PageOfUserInfoResponse*, int) {}
void KYVShell::ConfigServiceSlot(ServiceOpMsg::ConfigServiceRequest) {}
void KYVShell::WarnConfigSlot(ServiceOpMsg::WarnConfigRequest) {}
void KYVShell::RestartServiceSlot() {}
void KYVShell::RestartUpdServerSlot() {}
void KYVShell::StopBaseStationSlot(StationInfoMsg::BaseStationInfoRequest) {}
void KYVShell::RemoveBaseStationSlot(StationInfoMsg::BaseStationInfoRequest) {}
void KYVShell::AddToBaseStationBlacklistSlot(QString) {}
void KYVShell::AddToBaseStationWhitelistSlot(QString) {}
void KYVShell::StopRoverStationSlot(StationInfoMsg::RoverStationInfoRequest) {}
void KYVShell::SetUserInfoSlot(UserOpMsg::UserInfo) {}
void KYVShell::ClearDisplayWidgetQueryTableViewSlot() {}
void KYVShell::DeleteUserInfoRespSlot(int) {}
void KYVShell::CommonMsgRequestSlot(CommonMsg::MessageBody) {}
void KYVShell::AddUpdClientInfoSlot() {}
void KYVShell::DeleteUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest) {}
void KYVShell::ConnectUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest) {}
void KYVShell::ConnectOneUpdClientSlot(UpdClientInfoMsg::ClientInfoRequest) {}
void KYVShell::StopUpdClientConnectSlot(UpdClientInfoMsg::ClientInfoRequest) {}
void KYVShell::RegisterUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest) {}
void KYVShell::ModifyUpdClientInfoSlot(UpdClientInfoMsg::ClientInfoRequest) {}
void KYVShell::StationQueryInfoSlot(KYVStationQueryInfo) {}
void KYVShell::ClearDisplayWidgetBaseTableViewSlot() {}
void KYVShell::ClearDisplayWidgetRoverTableViewSlot() {}
void KYVShell::AddDisplayWidgetTextEditInfoSlot(QString) {}
void KYVShell::AddDisplayWidgetUpdTextEditInfoSlot(QString) {}
void KYVShell::SetCtrlCenterVersionSlot(QString) {}
void KYVShell::SetKYVShellVersionSlot() {}
void KYVShell::LoginInSlot(QString, int, QString, QString) {}
void KYVShell::LoginSlot(QString, int, QString, QString) {}
void KYVShell::LoginOutSlot() {}
void KYVShell::RTInfoTimeOutSlot() {}
void KYVShell::GetPageOfBaseStationInfoSlot() {}
void KYVShell::GetPageOfRoverStationInfoSlot() {}
void KYVShell::GetPageOfUpdClientInfoSlot() {}
void KYVShell::GetPageOfPPPRABaseStationInfoSlot() {}
void KYVShell::GetPageOfPPPRAUserInfoSlot() {}
void KYVShell::showPPPRALoginDlgSlot() {}
void KYVShell::showPPPRALogoutDlgSlot() {}
void KYVShell::PPPRALoginSlot(QString, int, QString, QString) {}
void KYVShell::PPPRALogOutSlot() {}
void KYVShell::SetPPPRAStationInfoSlot(PPPRAInfoMsg::PPPRAStationInfoResponse*, int) {}
void KYVShell::SetPPPRAUserInfoSlot(PPPRAInfoMsg::PPPRAUserInfoResponse*, int) {}
void KYVShell::ShowPPPRAAddStationDialgSlot() {}
void KYVShell::PPPRAAddStationInfoSlot(PPPRAInfoMsg::PPPRAStationRequest) {}
void KYVShell::PPPRAConnectAllStationSlot(PPPRAInfoMsg::PPPRAStationRequest) {}
void KYVShell::PPPRAConnectOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest) {}
void KYVShell::PPPRAStopOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest) {}
void KYVShell::PPPRADeleteOneStationSlot(PPPRAInfoMsg::PPPRAStationRequest) {}
void KYVShell::SendUpdSaveCalculateConfigSlot(UpdClientInfoMsg::SaveUpdCalculateParaRequest) {}
void KYVShell::UpdateBWListSuccessSlot() {}
void KYVShell::RemoteLoginSlot() {}
void KYVShell::RemoteLoginInSlot(QString, int, QString, QString) {}
void KYVShell::RemoteReloginSlot() {}
void KYVShell::RemoteLoginResultSlot(int, int) {}
void KYVShell::ReceivedServerStatusHeartSlot() {}
