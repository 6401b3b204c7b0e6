#pragma once
// The strip under the title bar: a menu bar with six menus over a row of three
// tool buttons. It has no logic of its own: every action and button emits one
// of its signals, which the main window and the station display receive.

#include <QString>
#include <QWidget>

#include "KYVDefines.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;

class MenuToolBarWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MenuToolBarWidget(QWidget* parent);
    ~MenuToolBarWidget() override;

    // Re-texts menus, actions, tool tips and object names through whichever
    // translator is installed; the argument selects nothing.
    void SwitchLanguage(QString language);
    // Switch off / on the actions that need a logged-in user.
    void DisableLoginActions();
    void EnableLoginActions();

signals:
    void RemoteLoginSignal();
    void ShowLocalLoginDlgSignal();
    void ShowRemoteLoginDlgSignal();
    void ShowLoginOutDlgSignal();
    void ShowCasterConfigDlgSignal();
    void ShowRestartServerDlgSignal();
    void ShowUserRegisterDlgSignal();
    void ShowStationBWListDlgSignal();
    void ShowUserModifyDlgSignal();
    void ShowUserDeleteDlgSignal();
    void ShowAboutSoftDlgSignal();
    void QueryActionTriggeredSignal(bool checked);
    void QueryActionTriggeredSignal();
    void StationManageActionTriggeredSignal(bool checked);
    void StationManageActionTriggeredSignal();
    void MapActionTriggeredSignal(KYV_MAP_TYPE mapType);
    void ShowMapSetSignal();
    void SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_TYPE languageType);
    void MTBWStopBaseStationSignal();
    void MTBWStopRoverStationSignal();
    void ToolBarDeleteUserInfoSignal();
    void ToolBarModifyUserInfoSignal();
    void ShowPPPRALoginDlgSignal();
    void ShowPPPRALogoutDlgSignal();
    void ShowMapSiteSignal(KYV_MAP_SHOW_SITE_TYPE siteType);
    void ShowUpdAlgorithmConfigDialogSignal();
    void ShowRestartUpdServerSignal();
    void ShowWarningSetDialogSignal();

public slots:
    void SwitchChineseSlot();
    void SwitchEnglishSlot();
    void GoogleMapActionTriggeredSlot();
    void BaiduMapActionTriggeredSlot();
    void SiteMapActionTriggeredSlot();
    void ShowCasterSiteTriggeredSlot();
    void ShowPPPRASiteTriggeredSlot();
    void ShowUpdSiteTriggeredSlot();

private:
    void InitUi();
    void InitMenuBar();
    void SetIcons();
    void InitToolButtons();
    // Menu titles, action texts and tool tips through the installed translator.
    void SetTexts();
    void InitLayout();
    void SetObjectNames();
    void ConnectSignals();
    void SetLoginActionsEnabled(bool enabled);

    QMenuBar* m_MainMenuBar = nullptr;

    QMenu* m_StartMenu = nullptr;
    QMenu* m_StationMenu = nullptr;
    QMenu* m_UserMenu = nullptr;
    QMenu* m_MapMenu = nullptr;
    QMenu* m_ToolsMenu = nullptr;
    QMenu* m_AboutMenu = nullptr;
    // Created without a parent; deleted by the destructor.
    QMenu* m_LanguageMenu = nullptr;

    QAction* m_LoginAction = nullptr;
    QAction* m_LogoutAction = nullptr;
    QAction* m_ConfigServiceAction = nullptr;
    QAction* m_RestartServiceAction = nullptr;
    // The alarm settings are switched off in this build: never created.
    QAction* m_WarningSetAction = nullptr;
    QAction* m_StationManageAction = nullptr;
    QAction* m_StationBWListAction = nullptr;
    QAction* m_StopBaseAction = nullptr;
    QAction* m_StopRoverAction = nullptr;
    QAction* m_UserRegisterAction = nullptr;
    QAction* m_UserQueryAction = nullptr;
    QAction* m_UserModifyAction = nullptr;
    QAction* m_UserDeleteAction = nullptr;
    QAction* m_BaiduMapAction = nullptr;
    QAction* m_GoogleMapAction = nullptr;
    QAction* m_SiteMapAction = nullptr;
    QAction* m_MapSetAction = nullptr;
    QAction* m_ChineseAction = nullptr;
    QAction* m_EnglishAction = nullptr;
    QAction* m_AboutSoftAction = nullptr;

    QToolButton* m_StopBaseStationBtn = nullptr;
    QToolButton* m_StopMoveStationBtn = nullptr;
    QToolButton* m_QueryUserInfoBtn = nullptr;
};
