// The menu and tool bar: what each action and button emits, which of them the
// login state switches, and the English texts after a language switch.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include "MenuToolBarWidget.h"
#include "Skin.h"

namespace {

// Builds each Chinese text from its UTF-8 bytes, so the table rows and the widget's texts are
// decoded the same way before they are compared.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Collects three levels in order: each menu title of the bar, the entries of its menu, and the
// entries of any submenu such as the language one. Nothing deeper is visited. Every action of the
// bar is taken to carry a menu.
QList<QAction*> AllActions(QMenuBar* bar)
{
    QList<QAction*> result;
    for (QAction* menuAction : bar->actions()) {
        result << menuAction;
        for (QAction* action : menuAction->menu()->actions()) {
            result << action;
            if (action->menu() != nullptr) {
                result << action->menu()->actions();
            }
        }
    }
    return result;
}

// Finds an action (or a menu's action) by its current text.
QAction* ActionNamed(QMenuBar* bar, const QString& text)
{
    // The first match in AllActions order wins. Matching is on the current, translated text, so
    // the same lookup needs the Chinese or the English text depending on which translator is
    // installed.
    for (QAction* action : AllActions(bar)) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Every signal of the widget, spied on at once, so a test sees that exactly
// one signal fired.
class SignalRecorder
{
public:
    // Only the signals declared by the object's own class are spied on, since the loop starts at
    // methodOffset; QObject's and QWidget's signals are left out. The "2" prefix gives the
    // signature the form SIGNAL() produces, which QSignalSpy expects. Emissions made before
    // construction are not counted.
    explicit SignalRecorder(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal) {
                m_spies.emplace_back(method.methodSignature(), new QSignalSpy(object, "2" + method.methodSignature()));
            }
        }
    }
    // The spies were created with new and are owned by the recorder, so they are deleted here.
    ~SignalRecorder()
    {
        for (auto& entry : m_spies) {
            delete entry.second;
        }
    }
    // "signature" of each emission, with an int argument appended as "=N".
    QStringList Emitted() const
    {
        // Lists the emissions grouped by signal in declaration order, and in emission order within
        // one signal. Only the first argument is shown, read as an int: for example, the Google
        // map entry gives "MapActionTriggeredSignal(KYV_MAP_TYPE)=1".
        QStringList result;
        for (const auto& entry : m_spies) {
            for (const QList<QVariant>& arguments : *entry.second) {
                QString text = QString::fromLatin1(entry.first);
                if (!arguments.isEmpty()) {
                    text += "=" + QString::number(*static_cast<const int*>(arguments.at(0).constData()));
                }
                result << text;
            }
        }
        return result;
    }

private:
    // Pairs each signal signature with its spy; the recorder deletes the spies.
    std::vector<std::pair<QByteArray, QSignalSpy*>> m_spies;
};

} // namespace

class MenuToolBarWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menusInScreenOrder();
    void actionEmits_data();
    void actionEmits();
    void toolButtonEmits_data();
    void toolButtonEmits();
    void unreachedSlotsEmitSiteType();
    void loginActionsFollowLoginState();
    void everyActionHasItsIcon();
    void englishTextsAfterSwitch();

private:
    QWidget* m_window = nullptr;
    MenuToolBarWidget* m_menu = nullptr;
    QMenuBar* m_bar = nullptr;
};

// QSignalSpy can only record arguments whose types are registered, so the three enum types carried
// by the widget's signals are registered once before any test.
void MenuToolBarWidgetTest::initTestCase()
{
    qRegisterMetaType<KYV_MAP_TYPE>("KYV_MAP_TYPE");
    qRegisterMetaType<KYV_MAP_SHOW_SITE_TYPE>("KYV_MAP_SHOW_SITE_TYPE");
    qRegisterMetaType<KYV_VERSION_LANGUAGE_TYPE>("KYV_VERSION_LANGUAGE_TYPE");
}

// Runs before every test function and every data row, so each one starts from a new widget whose
// login actions are in their initial state.
void MenuToolBarWidgetTest::init()
{
    m_window = new QWidget;
    m_menu = new MenuToolBarWidget(m_window);
    m_bar = m_menu->findChild<QMenuBar*>("MainMenuBar");
    QVERIFY(m_bar != nullptr);
    m_window->show();
}

// Deleting the window also deletes the widget and its menu bar, which are its children. The
// pointers are cleared so none is left dangling.
void MenuToolBarWidgetTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_menu = nullptr;
    m_bar = nullptr;
}

// The order of the bar's actions is the left-to-right order of the menus. Index 0 is the start
// menu and index 4 the tools menu, whose only entry is the language submenu.
void MenuToolBarWidgetTest::menusInScreenOrder()
{
    QStringList titles;
    for (QAction* action : m_bar->actions()) {
        titles << action->text();
    }
    QCOMPARE(titles, QStringList({U("开始"), U("站点"), U("用户管理"), U("地图"), U("工具"), U("关于")}));

    QStringList start;
    for (QAction* action : m_bar->actions().at(0)->menu()->actions()) {
        start << action->text();
    }
    QCOMPARE(start, QStringList({U("登录"), U("退出登录"), U("配置服务"), U("重启服务")}));

    QMenu* tools = m_bar->actions().at(4)->menu();
    QCOMPARE(tools->actions().size(), 1);
    QMenu* language = tools->actions().at(0)->menu();
    QVERIFY(language != nullptr);
    QCOMPARE(language->title(), U("语言"));
    QCOMPARE(language->actions().at(0)->text(), U("中文"));
    QCOMPARE(language->actions().at(1)->text(), QString("English"));
    QCOMPARE(m_menu->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

// Each row names an entry by its Chinese text (English is the language entry's own text) and gives
// the single emission expected, in the recorder's form. The map entries carry 0, 1 and 2, and the
// language entries 0 and 1.
void MenuToolBarWidgetTest::actionEmits_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("signal");
    QTest::newRow("login") << U("登录") << "RemoteLoginSignal()";
    QTest::newRow("logout") << U("退出登录") << "ShowLoginOutDlgSignal()";
    QTest::newRow("configure service") << U("配置服务") << "ShowCasterConfigDlgSignal()";
    QTest::newRow("restart service") << U("重启服务") << "ShowRestartServerDlgSignal()";
    QTest::newRow("station manage") << U("站点管理") << "StationManageActionTriggeredSignal()";
    QTest::newRow("black and white lists") << U("站点黑白名单管理") << "ShowStationBWListDlgSignal()";
    QTest::newRow("stop base") << U("停止基站") << "MTBWStopBaseStationSignal()";
    QTest::newRow("stop rover") << U("停止移动站") << "MTBWStopRoverStationSignal()";
    QTest::newRow("register") << U("注册") << "ShowUserRegisterDlgSignal()";
    QTest::newRow("query") << U("查询") << "QueryActionTriggeredSignal()";
    QTest::newRow("modify") << U("修改") << "ToolBarModifyUserInfoSignal()";
    QTest::newRow("delete") << U("删除") << "ToolBarDeleteUserInfoSignal()";
    QTest::newRow("Baidu map is 0") << U("百度地图") << "MapActionTriggeredSignal(KYV_MAP_TYPE)=0";
    QTest::newRow("Google map is 1") << U("Google地图") << "MapActionTriggeredSignal(KYV_MAP_TYPE)=1";
    QTest::newRow("station map is 2") << U("站点地图") << "MapActionTriggeredSignal(KYV_MAP_TYPE)=2";
    QTest::newRow("map settings") << U("地图设置") << "ShowMapSetSignal()";
    QTest::newRow("Chinese is 0") << U("中文") << "SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_TYPE)=0";
    QTest::newRow("English is 1") << QString("English") << "SwitchKYVLanguageSignal(KYV_VERSION_LANGUAGE_TYPE)=1";
    QTest::newRow("about") << U("关于软件") << "ShowAboutSoftDlgSignal()";
}

// Login actions are enabled first because a disabled action does nothing when triggered. The
// recorder is made afterwards, so only the triggers are counted, and a one-item list means exactly
// one signal of the widget fired.
void MenuToolBarWidgetTest::actionEmits()
{
    QFETCH(QString, action);
    QFETCH(QString, signal);
    m_menu->EnableLoginActions();
    QAction* found = ActionNamed(m_bar, action);
    QVERIFY2(found != nullptr, qPrintable(action));
    SignalRecorder recorder(m_menu);
    found->trigger();
    QCOMPARE(recorder.Emitted(), QStringList{signal});
    // Choosing the same entry again emits again (English while English is active).
    found->trigger();
    QCOMPARE(recorder.Emitted(), QStringList({signal, signal}));
}

// An empty list means the click emits nothing, because a disabled button swallows it. The query
// button emits whether or not the login actions are enabled.
void MenuToolBarWidgetTest::toolButtonEmits_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QStringList>("signals");
    QTest::newRow("stop base") << "StopBaseStationBtn" << true << QStringList{"MTBWStopBaseStationSignal()"};
    QTest::newRow("stop rover") << "StopMoveStationBtn" << true << QStringList{"MTBWStopRoverStationSignal()"};
    QTest::newRow("query user") << "QueryUserInfoBtn" << true << QStringList{"QueryActionTriggeredSignal()"};
    QTest::newRow("query user before any login") << "QueryUserInfoBtn" << false
                                                 << QStringList{"QueryActionTriggeredSignal()"};
    QTest::newRow("stop base before login: disabled") << "StopBaseStationBtn" << false << QStringList();
}

// Both the button and its icon must be 30 by 30 pixels.
void MenuToolBarWidgetTest::toolButtonEmits()
{
    QFETCH(QString, button);
    QFETCH(bool, loggedIn);
    if (loggedIn) {
        m_menu->EnableLoginActions();
    } else {
        m_menu->DisableLoginActions();
    }
    auto* toolButton = m_menu->findChild<QToolButton*>(button);
    QVERIFY(toolButton != nullptr);
    QCOMPARE(toolButton->size(), QSize(30, 30));
    QCOMPARE(toolButton->iconSize(), QSize(30, 30));
    SignalRecorder recorder(m_menu);
    QTest::mouseClick(toolButton, Qt::LeftButton);
    QTEST(recorder.Emitted(), "signals");
}

// The three site slots are called directly. Each emits the same signal, with the site types 0, 1
// and 2 in call order.
void MenuToolBarWidgetTest::unreachedSlotsEmitSiteType()
{
    SignalRecorder recorder(m_menu);
    m_menu->ShowCasterSiteTriggeredSlot();
    m_menu->ShowPPPRASiteTriggeredSlot();
    m_menu->ShowUpdSiteTriggeredSlot();
    QCOMPARE(recorder.Emitted(), QStringList({"ShowMapSiteSignal(KYV_MAP_SHOW_SITE_TYPE)=0",
                                              "ShowMapSiteSignal(KYV_MAP_SHOW_SITE_TYPE)=1",
                                              "ShowMapSiteSignal(KYV_MAP_SHOW_SITE_TYPE)=2"}));
}

// The sequence false, true, false checks that enabling, and then disabling again, switches exactly
// the listed entries and buttons. The language submenu and the query button stay enabled
// throughout, although the query menu entry is switched.
void MenuToolBarWidgetTest::loginActionsFollowLoginState()
{
    const QStringList switched = {U("配置服务"), U("重启服务"), U("停止基站"), U("停止移动站"), U("注册"),
                                  U("修改"), U("删除"), U("站点管理"), U("站点黑白名单管理"), U("查询"),
                                  U("百度地图"), U("Google地图"), U("站点地图"), U("地图设置")};
    const QStringList alwaysOn = {U("登录"), U("退出登录"), U("关于软件"), U("中文"), QString("English")};
    auto* stopBase = m_menu->findChild<QToolButton*>("StopBaseStationBtn");
    auto* stopRover = m_menu->findChild<QToolButton*>("StopMoveStationBtn");
    auto* query = m_menu->findChild<QToolButton*>("QueryUserInfoBtn");

    for (bool loggedIn : {false, true, false}) {
        if (loggedIn) {
            m_menu->EnableLoginActions();
        } else {
            m_menu->DisableLoginActions();
        }
        for (const QString& text : switched) {
            QAction* action = ActionNamed(m_bar, text);
            QVERIFY2(action != nullptr, qPrintable(text));
            QVERIFY2(action->isEnabled() == loggedIn, qPrintable(text));
        }
        for (const QString& text : alwaysOn) {
            QAction* action = ActionNamed(m_bar, text);
            QVERIFY2(action != nullptr && action->isEnabled(), qPrintable(text));
        }
        QVERIFY(ActionNamed(m_bar, U("语言"))->isEnabled());
        QCOMPARE(stopBase->isEnabled(), loggedIn);
        QCOMPARE(stopRover->isEnabled(), loggedIn);
        QVERIFY(query->isEnabled());
    }
}

// The menu titles of the bar and the map settings entry must have no icon. Every other entry needs
// one that also yields a 16 by 16 pixmap, so the image behind it must load. Only tool buttons that
// are direct children are checked, at 30 by 30.
void MenuToolBarWidgetTest::everyActionHasItsIcon()
{
    for (QAction* action : AllActions(m_bar)) {
        const bool menuTitle = m_bar->actions().contains(action);
        const bool iconless = action->text() == U("地图设置");
        if (menuTitle || iconless) {
            QVERIFY2(action->icon().isNull(), qPrintable(action->text()));
        } else {
            QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
            QVERIFY2(!action->icon().pixmap(16, 16).isNull(), qPrintable(action->text()));
        }
    }
    for (QToolButton* button : m_menu->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        QVERIFY2(!button->icon().pixmap(30, 30).isNull(), qPrintable(button->objectName()));
    }
}

// The texts come from the installed translator. Here "chinese" with the English translator
// installed yields English texts, and further down "english" with the translator removed yields
// the Chinese ones.
void MenuToolBarWidgetTest::englishTextsAfterSwitch()
{
    QTranslator english;
    // Loading the English translation file from beside the test executable must succeed, or the
    // checks that follow would compare against untranslated texts.
    QVERIFY(english.load(EnglishTranslationPath(QCoreApplication::applicationDirPath())));
    QVERIFY(QCoreApplication::installTranslator(&english));
    m_menu->SwitchLanguage("chinese");

    QStringList titles;
    for (QAction* action : m_bar->actions()) {
        titles << action->text();
    }
    QCOMPARE(titles, QStringList({"Start", "Station", "User manage", "Map", "Tools", "About"}));
    const QStringList expected = {"Login", "Logout", "Configurate service", "Restart Service", "Station manage",
                                  "Stop base", "Stop rover", "Register", "Query", "Modify", "Delete", "Baidu Map",
                                  "Google Map", "Station Map", "Language", "Chinese", "English", "About software",
                                  "Station Black/White Lists", "Map Settings"};
    // Each English entry must exist somewhere in the menus; their positions are checked by the
    // Chinese test above.
    for (const QString& text : expected) {
        QVERIFY2(ActionNamed(m_bar, text) != nullptr, qPrintable(text));
    }
    QCOMPARE(m_menu->findChild<QToolButton*>("StopBaseStationBtn")->toolTip(), QString("Stop base"));
    QCOMPARE(m_menu->findChild<QToolButton*>("StopMoveStationBtn")->toolTip(), QString("Stop rover"));
    // The query button's tooltip is "Query User", unlike the menu entry's "Query".
    QCOMPARE(m_menu->findChild<QToolButton*>("QueryUserInfoBtn")->toolTip(), QString("Query User"));
    // The skins still find the widgets by name.
    for (const char* name : {"StopBaseStationBtn", "StopMoveStationBtn", "QueryUserInfoBtn"}) {
        QVERIFY2(m_menu->findChild<QToolButton*>(name) != nullptr, name);
    }
    QVERIFY(m_menu->findChild<QMenuBar*>("MainMenuBar") != nullptr);

    // Removing the translator and switching again must bring back the Chinese texts, so a language
    // switch works in both directions.
    QCoreApplication::removeTranslator(&english);
    m_menu->SwitchLanguage("english");
    QCOMPARE(m_bar->actions().at(0)->text(), U("开始"));
    QVERIFY(ActionNamed(m_bar, U("退出登录")) != nullptr);
}

QTEST_MAIN(MenuToolBarWidgetTest)
#include "MenuToolBarWidgetTest.moc"
