/*
 * Builds a strip of six menus above a row of three tool buttons and turns each user action into a
 * signal of the widget. The constructor runs a fixed order: InitUi creates the menus, actions,
 * icons, buttons and first texts, and only after that may InitLayout, SetObjectNames and
 * ConnectSignals use those pointers. Menu actions and buttons are forwarded signal to signal. The
 * map and language actions are the exception: they pass through slots that add an enum argument.
 * SwitchLanguage reruns the text setters, and SetLoginActionsEnabled switches the login-dependent
 * actions as one group.
 */
#include "MenuToolBarWidget.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

// The order matters: every later step dereferences members that InitUi assigns, so moving any of
// them first would use null pointers.
MenuToolBarWidget::MenuToolBarWidget(QWidget* parent)
    : QWidget(parent)
{
    InitUi();
    InitLayout();
    SetObjectNames();
    ConnectSignals();
}

// Deleting here runs before the QWidget base destructor deletes the child menu bar, so the Tools
// menu that lists this submenu still exists at that moment.
MenuToolBarWidget::~MenuToolBarWidget()
{
    // The only object without a Qt parent.
    delete m_LanguageMenu;
    m_LanguageMenu = nullptr;
}

// InitMenuBar and InitToolButtons must run before SetIcons and SetTexts, which set icons, texts
// and tool tips on the objects those two create. The fixed vertical policy keeps the strip at its
// hinted height while its width follows the window.
void MenuToolBarWidget::InitUi()
{
    InitMenuBar();
    SetIcons();
    InitToolButtons();
    SetTexts();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MenuToolBarWidget::InitMenuBar()
{
    // Texts come from SetTexts, which the language switch calls again.
    m_MainMenuBar = new QMenuBar(this);

    m_StartMenu = new QMenu(m_MainMenuBar);
    // Each action is created with an empty text and owned by its menu; its place in the menu
    // follows the order of these calls.
    m_LoginAction = m_StartMenu->addAction(QString());
    m_LogoutAction = m_StartMenu->addAction(QString());
    m_ConfigServiceAction = m_StartMenu->addAction(QString());
    m_RestartServiceAction = m_StartMenu->addAction(QString());

    m_StationMenu = new QMenu(m_MainMenuBar);
    m_StationManageAction = m_StationMenu->addAction(QString());
    m_StationBWListAction = m_StationMenu->addAction(QString());
    m_StopBaseAction = m_StationMenu->addAction(QString());
    m_StopRoverAction = m_StationMenu->addAction(QString());

    m_UserMenu = new QMenu(m_MainMenuBar);
    m_UserRegisterAction = m_UserMenu->addAction(QString());
    m_UserQueryAction = m_UserMenu->addAction(QString());
    m_UserModifyAction = m_UserMenu->addAction(QString());
    m_UserDeleteAction = m_UserMenu->addAction(QString());

    m_MapMenu = new QMenu(m_MainMenuBar);
    m_BaiduMapAction = m_MapMenu->addAction(QString());
    m_GoogleMapAction = m_MapMenu->addAction(QString());
    m_SiteMapAction = m_MapMenu->addAction(QString());
    m_MapSetAction = m_MapMenu->addAction(QString());

    m_ToolsMenu = new QMenu(m_MainMenuBar);
    // It is nested inside Tools rather than placed on the bar, so the bar shows six menus and the
    // two language actions sit one level down.
    m_LanguageMenu = new QMenu();
    m_ChineseAction = m_LanguageMenu->addAction(QString());
    m_EnglishAction = m_LanguageMenu->addAction(QString());
    m_ToolsMenu->addMenu(m_LanguageMenu);

    m_AboutMenu = new QMenu(m_MainMenuBar);
    m_AboutSoftAction = m_AboutMenu->addAction(QString());

    // The bar shows the menus from left to right in this order.
    m_MainMenuBar->addMenu(m_StartMenu);
    m_MainMenuBar->addMenu(m_StationMenu);
    m_MainMenuBar->addMenu(m_UserMenu);
    m_MainMenuBar->addMenu(m_MapMenu);
    m_MainMenuBar->addMenu(m_ToolsMenu);
    m_MainMenuBar->addMenu(m_AboutMenu);
}

void MenuToolBarWidget::SetIcons()
{
    m_LoginAction->setIcon(QIcon(":/Resources/MenuPng/RouteLogin.png"));
    m_LogoutAction->setIcon(QIcon(":/Resources/MenuPng/LogOff.png"));
    m_ConfigServiceAction->setIcon(QIcon(":/Resources/MenuPng/Config.png"));
    m_RestartServiceAction->setIcon(QIcon(":/Resources/MenuPng/Restart.png"));
    m_StationManageAction->setIcon(QIcon(":/Resources/MenuPng/SiteManage.png"));
    // Station management and its black and white list share one image.
    m_StationBWListAction->setIcon(QIcon(":/Resources/MenuPng/SiteManage.png"));
    m_StopBaseAction->setIcon(QIcon(":/Resources/MenuPng/SiteStopBase.png"));
    m_StopRoverAction->setIcon(QIcon(":/Resources/MenuPng/SiteStopRover.png"));
    m_UserRegisterAction->setIcon(QIcon(":/Resources/MenuPng/UserRegister.png"));
    m_UserQueryAction->setIcon(QIcon(":/Resources/MenuPng/UserQuery.png"));
    m_UserModifyAction->setIcon(QIcon(":/Resources/MenuPng/UserModify.png"));
    m_UserDeleteAction->setIcon(QIcon(":/Resources/MenuPng/UserDelete.png"));
    m_BaiduMapAction->setIcon(QIcon(":/Resources/MenuPng/BaiduMap.png"));
    m_GoogleMapAction->setIcon(QIcon(":/Resources/MenuPng/GoogleMap.png"));
    m_SiteMapAction->setIcon(QIcon(":/Resources/MenuPng/SiteMap.png"));
    m_LanguageMenu->setIcon(QIcon(":/Resources/MenuPng/Language.png"));
    m_ChineseAction->setIcon(QIcon(":/Resources/MenuPng/Chinese.png"));
    m_EnglishAction->setIcon(QIcon(":/Resources/MenuPng/English.png"));
    m_AboutSoftAction->setIcon(QIcon(":/Resources/MenuPng/About.png"));
}

void MenuToolBarWidget::InitToolButtons()
{
    // Pairs the address of a button member with its icon, so the loop can create every button the
    // same way and store it back into its member.
    struct ButtonSpec
    {
        QToolButton** button;
        const char* icon;
    };
    const ButtonSpec specs[] = {
        {&m_StopBaseStationBtn, ":/Resources/MenuPng/StopBase.png"},
        {&m_StopMoveStationBtn, ":/Resources/MenuPng/StopRover.png"},
        {&m_QueryUserInfoBtn, ":/Resources/MenuPng/SearchUser.png"},
    };
    for (const ButtonSpec& spec : specs) {
        auto* button = new QToolButton(this);
        button->setIcon(QIcon(spec.icon));
        button->setIconSize(QSize(30, 30));
        // The icon size equals the fixed button size, so each icon fills its 30 by 30 button.
        button->setFixedSize(30, 30);
        *spec.button = button;
    }
}

void MenuToolBarWidget::InitLayout()
{
    // Created without a parent; the grid's addLayout below takes it in.
    auto* buttonLayout = new QHBoxLayout;
    buttonLayout->addWidget(m_StopBaseStationBtn, 0);
    buttonLayout->addWidget(m_StopMoveStationBtn, 0);
    buttonLayout->addWidget(m_QueryUserInfoBtn, 0);
    buttonLayout->setSpacing(20);
    // A 5 pixel left margin indents the buttons, and zero stretch keeps each button at its fixed
    // size.
    buttonLayout->setContentsMargins(5, 0, 0, 0);

    auto* gridLayout = new QGridLayout(this);
    gridLayout->addWidget(m_MainMenuBar, 0, 0);
    // Aligned left and top, the button row keeps its natural width instead of spreading across the
    // grid cell.
    gridLayout->addLayout(buttonLayout, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    gridLayout->setSpacing(0);
    // Only a 5 pixel bottom margin separates the strip from what lies below it.
    gridLayout->setContentsMargins(0, 0, 0, 5);
}

void MenuToolBarWidget::SetObjectNames()
{
    // The skins select on these names; the translation maps each to itself.
    m_MainMenuBar->setObjectName(tr("MainMenuBar"));
    m_StopBaseStationBtn->setObjectName(tr("StopBaseStationBtn"));
    m_StopMoveStationBtn->setObjectName(tr("StopMoveStationBtn"));
    m_QueryUserInfoBtn->setObjectName(tr("QueryUserInfoBtn"));
}

// These are string-based connections, checked only at run time: a misspelt signature fails when
// connect runs, not at compile time. triggered() and clicked() carry no argument here, so the
// parameterless overloads of the widget's signals are the ones bound.
void MenuToolBarWidget::ConnectSignals()
{
    connect(m_LoginAction, SIGNAL(triggered()), this, SIGNAL(RemoteLoginSignal()));
    connect(m_LogoutAction, SIGNAL(triggered()), this, SIGNAL(ShowLoginOutDlgSignal()));
    connect(m_ConfigServiceAction, SIGNAL(triggered()), this, SIGNAL(ShowCasterConfigDlgSignal()));
    connect(m_RestartServiceAction, SIGNAL(triggered()), this, SIGNAL(ShowRestartServerDlgSignal()));

    connect(m_StationManageAction, SIGNAL(triggered()), this, SIGNAL(StationManageActionTriggeredSignal()));
    connect(m_StationBWListAction, SIGNAL(triggered()), this, SIGNAL(ShowStationBWListDlgSignal()));
    connect(m_StopBaseAction, SIGNAL(triggered()), this, SIGNAL(MTBWStopBaseStationSignal()));
    connect(m_StopRoverAction, SIGNAL(triggered()), this, SIGNAL(MTBWStopRoverStationSignal()));

    connect(m_UserRegisterAction, SIGNAL(triggered()), this, SIGNAL(ShowUserRegisterDlgSignal()));
    connect(m_UserQueryAction, SIGNAL(triggered()), this, SIGNAL(QueryActionTriggeredSignal()));
    connect(m_UserModifyAction, SIGNAL(triggered()), this, SIGNAL(ToolBarModifyUserInfoSignal()));
    connect(m_UserDeleteAction, SIGNAL(triggered()), this, SIGNAL(ToolBarDeleteUserInfoSignal()));

    // The three map actions go through slots because the target signal needs a map type that
    // triggered() does not carry.
    connect(m_BaiduMapAction, SIGNAL(triggered()), this, SLOT(BaiduMapActionTriggeredSlot()));
    connect(m_GoogleMapAction, SIGNAL(triggered()), this, SLOT(GoogleMapActionTriggeredSlot()));
    connect(m_SiteMapAction, SIGNAL(triggered()), this, SLOT(SiteMapActionTriggeredSlot()));
    connect(m_MapSetAction, SIGNAL(triggered()), this, SIGNAL(ShowMapSetSignal()));

    // The language actions only emit SwitchKYVLanguageSignal; the texts change only when
    // SwitchLanguage is called.
    connect(m_ChineseAction, SIGNAL(triggered()), this, SLOT(SwitchChineseSlot()));
    connect(m_EnglishAction, SIGNAL(triggered()), this, SLOT(SwitchEnglishSlot()));

    connect(m_AboutSoftAction, SIGNAL(triggered()), this, SIGNAL(ShowAboutSoftDlgSignal()));

    // The buttons repeat three menu entries and emit the same signals as the stop base, stop rover
    // and user query actions.
    connect(m_StopBaseStationBtn, SIGNAL(clicked()), this, SIGNAL(MTBWStopBaseStationSignal()));
    connect(m_StopMoveStationBtn, SIGNAL(clicked()), this, SIGNAL(MTBWStopRoverStationSignal()));
    connect(m_QueryUserInfoBtn, SIGNAL(clicked()), this, SIGNAL(QueryActionTriggeredSignal()));
}

void MenuToolBarWidget::SwitchLanguage(QString language)
{
    Q_UNUSED(language);
    // Icons, layout and connections stay as built; only texts and object names are set again.
    SetTexts();
    SetObjectNames();
}

void MenuToolBarWidget::SetTexts()
{
    // The Chinese texts are the source strings that tr looks up, so a translation file must use
    // them unchanged as keys.
    m_StartMenu->setTitle(tr("开始"));
    m_StationMenu->setTitle(tr("站点"));
    m_UserMenu->setTitle(tr("用户管理"));
    m_MapMenu->setTitle(tr("地图"));
    m_ToolsMenu->setTitle(tr("工具"));
    m_AboutMenu->setTitle(tr("关于"));
    m_LanguageMenu->setTitle(tr("语言"));

    m_LoginAction->setText(tr("登录"));
    m_LogoutAction->setText(tr("退出登录"));
    m_ConfigServiceAction->setText(tr("配置服务"));
    m_RestartServiceAction->setText(tr("重启服务"));
    m_StationManageAction->setText(tr("站点管理"));
    m_StationBWListAction->setText(tr("站点黑白名单管理"));
    m_StopBaseAction->setText(tr("停止基站"));
    m_StopRoverAction->setText(tr("停止移动站"));
    m_UserRegisterAction->setText(tr("注册"));
    m_UserQueryAction->setText(tr("查询"));
    m_UserModifyAction->setText(tr("修改"));
    m_UserDeleteAction->setText(tr("删除"));
    m_BaiduMapAction->setText(tr("百度地图"));
    m_GoogleMapAction->setText(tr("Google地图"));
    m_SiteMapAction->setText(tr("站点地图"));
    m_MapSetAction->setText(tr("地图设置"));
    m_ChineseAction->setText(tr("中文"));
    m_EnglishAction->setText(tr("English"));
    m_AboutSoftAction->setText(tr("关于软件"));

    // The stop tool tips reuse the stop actions' source texts, so one translation serves both.
    m_StopBaseStationBtn->setToolTip(tr("停止基站"));
    m_StopMoveStationBtn->setToolTip(tr("停止移动站"));
    m_QueryUserInfoBtn->setToolTip(tr("查询用户"));
}

void MenuToolBarWidget::SetLoginActionsEnabled(bool enabled)
{
    // Login, logout, the language menu, About and the query button stay
    // enabled whatever the login state.
    m_ConfigServiceAction->setEnabled(enabled);
    m_RestartServiceAction->setEnabled(enabled);
    // InitMenuBar never assigns this member, so it is checked before use.
    if (m_WarningSetAction != nullptr) {
        m_WarningSetAction->setEnabled(enabled);
    }
    m_StopBaseStationBtn->setEnabled(enabled);
    m_StopMoveStationBtn->setEnabled(enabled);
    m_StopBaseAction->setEnabled(enabled);
    m_StopRoverAction->setEnabled(enabled);
    m_UserRegisterAction->setEnabled(enabled);
    m_UserModifyAction->setEnabled(enabled);
    m_UserDeleteAction->setEnabled(enabled);
    m_StationManageAction->setEnabled(enabled);
    m_StationBWListAction->setEnabled(enabled);
    // Disabling the query action still leaves QueryActionTriggeredSignal reachable through the
    // query button while logged out.
    m_UserQueryAction->setEnabled(enabled);
    m_BaiduMapAction->setEnabled(enabled);
    m_GoogleMapAction->setEnabled(enabled);
    m_SiteMapAction->setEnabled(enabled);
    m_MapSetAction->setEnabled(enabled);
}

// Both wrappers share SetLoginActionsEnabled, so the two states always touch the same set of
// objects.
void MenuToolBarWidget::DisableLoginActions()
{
    SetLoginActionsEnabled(false);
}

void MenuToolBarWidget::EnableLoginActions()
{
    SetLoginActionsEnabled(true);
}

void MenuToolBarWidget::SwitchChineseSlot()
{
    // This slot only emits; this widget does not change its own texts here.
    emit SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_CHINESE);
}

void MenuToolBarWidget::SwitchEnglishSlot()
{
    emit SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_ENGLISH);
}

// The map slots differ only in the KYV_MAP_TYPE value they emit.
void MenuToolBarWidget::GoogleMapActionTriggeredSlot()
{
    emit MapActionTriggeredSignal(KYV_MAP_TYPE_GOOGLE);
}

void MenuToolBarWidget::BaiduMapActionTriggeredSlot()
{
    emit MapActionTriggeredSignal(KYV_MAP_TYPE_BAIDU);
}

void MenuToolBarWidget::SiteMapActionTriggeredSlot()
{
    emit MapActionTriggeredSignal(KYV_MAP_TYPE_SITE);
}

// Like the map slots, each of these three emits one site type and does nothing else.
void MenuToolBarWidget::ShowCasterSiteTriggeredSlot()
{
    emit ShowMapSiteSignal(KYV_MAP_SHOW_SITE_CASTER);
}

void MenuToolBarWidget::ShowPPPRASiteTriggeredSlot()
{
    emit ShowMapSiteSignal(KYV_MAP_SHOW_SITE_PPPRA);
}

void MenuToolBarWidget::ShowUpdSiteTriggeredSlot()
{
    emit ShowMapSiteSignal(KYV_MAP_SHOW_SITE_UPD);
}
