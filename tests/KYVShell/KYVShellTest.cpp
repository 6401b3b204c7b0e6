// The main window: start-up state, language and skin switching, the close
// confirmation and resizing from the frame. The test program runs from its own
// folder, so the configuration file beside it is private to it.
#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

#include "KYVShell.h"
#include "LogoWidget.h"
#include "MenuToolBarWidget.h"
#include "support/ConfigFile.h"
#include "support/MessageBoxRecorder.h"
#include "support/WindowFixture.h"

using OrvaneTest::ChooseLanguage;
using OrvaneTest::ConfigInode;
using OrvaneTest::ConfigPath;

namespace {

// Writes a complete shell_config JSON in which only the language varies. The file is truncated, so
// earlier content never survives. A failed QVERIFY here returns from this helper only.
void WriteConfig(const QString& language)
{
    QFile file(ConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString text = QString(
        "{\n\t\"shell_config\":\t{\n\t\t\"port\":\t8097,\n\t\t\"login_ip\":\t\"127.0.0.1\",\n"
        "\t\t\"language\":\t\"%1\",\n\t\t\"pppra_port\":\t8098,\n\t\t\"pppra_ip\":\t\"127.0.0.1\",\n"
        "\t\t\"username\":\t\"admin\",\n\t\t\"longitude\":\t121.5,\n\t\t\"latitude\":\t31.25,\n"
        "\t\t\"auto_login\":\tfalse\n\t}\n}\n").arg(language);
    file.write(text.toUtf8());
}

// Returns an empty string when the file cannot be opened or when shell_config or language is
// missing. Tests use it to see what the window stored.
QString ConfiguredLanguage()
{
    QFile file(ConfigPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object().value("shell_config").toObject();
    return config.value("language").toString();
}

// Returns the text of the first menu-bar action, which tells the tests which translation is active
// ("开始" or "Start"). Returns empty if the bar is missing or has no actions.
QString FirstMenuTitle(KYVShell* window)
{
    auto* bar = window->findChild<QMenuBar*>("MainMenuBar");
    if (!bar || bar->actions().isEmpty())
        return QString();
    return bar->actions().first()->text();
}

// pos is in target coordinates, and the global position is derived from it. Moves carry no
// triggering button, while press and release report the left button. buttons is the held state, so
// it is NoButton on release. sendEvent delivers synchronously, so the geometry can be checked
// straight after.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const QPoint global = target->mapToGlobal(pos);
    const Qt::MouseButton button = (type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class KYVShellTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsLoggedOutWithStatusArea();
    void englishConfiguredAnyCaseInstallsTranslatorAtStart();
    void languageSwitchWritesOnceAndRetextsMenus();
    void missingTranslationKeepsChineseButStoresChoice();
    void skinSwitching_data();
    void skinSwitching();
    void closeConfirmation_data();
    void closeConfirmation();
    void pressOutsideFrameDoesNotResize();
    void translationCarriesWindowTexts_data();
    void translationCarriesWindowTexts();
    void onlyTheAlarmDialogConnectionsWarn();

private:
    // Each test creates its own window here, and cleanup deletes it.
    KYVShell* m_Window = nullptr;
};

void KYVShellTest::initTestCase()
{
    // Called once before any window is built, so every constructor in these tests runs with a zero
    // start-up pause.
    KYVShell::SetStartupPauseMs(0);
    // Keeps a window that closeConfirmation closes from triggering the application's quit while
    // later tests still need to run.
    QApplication::setQuitOnLastWindowClosed(false);
}

void KYVShellTest::init()
{
    // Every test starts without a config file unless it writes one with WriteConfig.
    QFile::remove(ConfigPath());
}

void KYVShellTest::cleanup()
{
    delete m_Window;
    m_Window = nullptr;
    QFile::remove(ConfigPath());
    // Skin changes set the application-wide style sheet. Clearing it stops one test's skin from
    // carrying into the next; skinSwitching relies on the default gray being set afresh.
    qApp->setStyleSheet(QString());
}

void KYVShellTest::startsLoggedOutWithStatusArea()
{
    m_Window = new KYVShell();
    QCOMPARE(m_Window->objectName(), QString("KYVShellClass"));
    QVERIFY(m_Window->isVisible());
    QVERIFY(m_Window->testAttribute(Qt::WA_StyledBackground));
    QVERIFY(m_Window->windowFlags() & Qt::FramelessWindowHint);
    // The window is expected to fill the primary screen's available area, not the full screen.
    QCOMPARE(m_Window->geometry(), QGuiApplication::primaryScreen()->availableGeometry());

    auto* status = m_Window->findChild<QWidget*>("StatusWidget");
    auto* notLogged = m_Window->findChild<QLabel*>("NotLoginStatusLabel");
    auto* logged = m_Window->findChild<QLabel*>("LoginStatusLabel");
    QVERIFY(status && notLogged && logged);
    QCOMPARE(status->height(), 30);
    QVERIFY(notLogged->isVisible());
    QVERIFY(!logged->isVisible());
    QCOMPARE(notLogged->toolTip(), QString::fromUtf8("未登录"));
    QCOMPARE(logged->toolTip(), QString::fromUtf8("已登录"));

    // Nothing that needs a login is reachable yet.
    auto* baseButton = m_Window->findChild<QPushButton*>("BaseStationBtn");
    QVERIFY(baseButton);
    QVERIFY(!baseButton->isEnabled());
    QCOMPARE(FirstMenuTitle(m_Window), QString::fromUtf8("开始"));
    // The menu's login-dependent entries are off too; login itself stays on.
    auto* bar = m_Window->findChild<QMenuBar*>("MainMenuBar");
    QAction* start = bar->actions().first();
    QVERIFY(start->menu());
    const QList<QAction*> entries = start->menu()->actions();
    // At least four entries are required so that at(3) below is in range. Entry 1 is not checked.
    QVERIFY(entries.size() >= 4);
    QVERIFY(entries.at(0)->isEnabled());
    QVERIFY(!entries.at(2)->isEnabled());
    QVERIFY(!entries.at(3)->isEnabled());
}

void KYVShellTest::englishConfiguredAnyCaseInstallsTranslatorAtStart()
{
    // The capitalised "English" tests that the language comparison ignores case.
    WriteConfig("English");
    m_Window = new KYVShell();
    QCOMPARE(FirstMenuTitle(m_Window), QString("Start"));
    // The start-up switch passes "chinese", which re-texts the status tool tips
    // through the installed translator.
    QCOMPARE(m_Window->findChild<QLabel*>("NotLoginStatusLabel")->toolTip(), QString("Not logined"));
    // Reading does not rewrite the stored value.
    QCOMPARE(ConfiguredLanguage(), QString("English"));
}

void KYVShellTest::languageSwitchWritesOnceAndRetextsMenus()
{
    WriteConfig("chinese");
    m_Window = new KYVShell();
    QCOMPARE(FirstMenuTitle(m_Window), QString::fromUtf8("开始"));

    // Writes are detected by a change in the config file's inode. A repeated choice of the same
    // language must leave the inode equal, which shows nothing was written.
    const ino_t beforeEnglish = ConfigInode();
    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_ENGLISH);
    QCOMPARE(FirstMenuTitle(m_Window), QString("Start"));
    // The stored value is lower case whatever case was read at start-up.
    QCOMPARE(ConfiguredLanguage(), QString("english"));
    const ino_t afterEnglish = ConfigInode();
    QVERIFY(afterEnglish != beforeEnglish);

    // English again: translator installed again, nothing written.
    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_ENGLISH);
    QCOMPARE(FirstMenuTitle(m_Window), QString("Start"));
    QCOMPARE(ConfigInode(), afterEnglish);

    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_CHINESE);
    QCOMPARE(FirstMenuTitle(m_Window), QString::fromUtf8("开始"));
    QCOMPARE(ConfiguredLanguage(), QString("chinese"));
    const ino_t afterChinese = ConfigInode();
    QVERIFY(afterChinese != afterEnglish);

    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_CHINESE);
    QCOMPARE(ConfigInode(), afterChinese);

}

void KYVShellTest::missingTranslationKeepsChineseButStoresChoice()
{
    // The English translation file is moved aside so that installing it fails.
    const QString qm = QCoreApplication::applicationDirPath() + "/orvane_en.qm";
    const QString aside = qm + ".aside";
    QVERIFY(QFile::rename(qm, aside));
    WriteConfig("chinese");
    m_Window = new KYVShell();
    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_ENGLISH);
    const QString title = FirstMenuTitle(m_Window);
    const QString stored = ConfiguredLanguage();
    // The file is renamed back before any QCOMPARE. A failing comparison returns at once and would
    // otherwise leave the file missing for translationCarriesWindowTexts.
    QVERIFY(QFile::rename(aside, qm));
    QCOMPARE(title, QString::fromUtf8("开始"));
    // The choice is still saved even though the interface stayed Chinese.
    QCOMPARE(stored, QString("english"));
}

void KYVShellTest::skinSwitching_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("background");
    QTest::newRow("0 gray") << 0 << "#D6DBE9";
    QTest::newRow("1 black") << 1 << "#444851";
    QTest::newRow("2 blue") << 2 << "#117EBF";
    // Indices outside 0–2, on either side, fall back to the same gray that the window applies at
    // start-up.
    QTest::newRow("7 falls back to gray") << 7 << "#D6DBE9";
    QTest::newRow("-1 falls back to gray") << -1 << "#D6DBE9";
}

void KYVShellTest::skinSwitching()
{
    QFETCH(int, skin);
    QFETCH(QString, background);
    m_Window = new KYVShell();
    // The start-up skin is already gray, so the "0 gray" row's later check passes even before any
    // switch.
    QVERIFY(qApp->styleSheet().contains("#D6DBE9"));
    auto* logo = m_Window->findChild<LogoWidget*>();
    QVERIFY(logo);
    // Emits the logo's signal by name. invokeMethod returns false if no such signal exists, so a
    // renamed signal fails here instead of silently doing nothing.
    QVERIFY(QMetaObject::invokeMethod(logo, "ChangeSkinSignal", Q_ARG(int, skin)));
    QVERIFY(qApp->styleSheet().contains(background));
    // The window's own selector must still be present after the switch.
    QVERIFY(qApp->styleSheet().contains("KYVShellClass"));
}

void KYVShellTest::closeConfirmation_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closed");
    QTest::newRow("chinese, cancel keeps the window")
        << "chinese" << int(QMessageBox::Cancel) << QString::fromUtf8("退出")
        << QString::fromUtf8("是否退出主程序?") << false;
    QTest::newRow("chinese, ok closes") << "chinese" << int(QMessageBox::Ok)
                                        << QString::fromUtf8("退出")
                                        << QString::fromUtf8("是否退出主程序?") << true;
    QTest::newRow("english, cancel keeps the window")
        << "english" << int(QMessageBox::Cancel) << "Close" << "Will Close?" << false;
    QTest::newRow("english, ok closes") << "english" << int(QMessageBox::Ok) << "Close"
                                        << "Will Close?" << true;
    // A language the window does not recognise falls back to the Chinese title and text.
    QTest::newRow("unknown language asks in Chinese")
        << "french" << int(QMessageBox::Ok) << QString::fromUtf8("退出")
        << QString::fromUtf8("是否退出主程序?") << true;
}

void KYVShellTest::closeConfirmation()
{
    QFETCH(QString, language);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, closed);
    WriteConfig(language);
    m_Window = new KYVShell();
    auto* logo = m_Window->findChild<LogoWidget*>();
    QVERIFY(logo);

    // The recorder answers each message box with the given button and records its title, text and
    // icon.
    MessageBoxRecorder recorder(static_cast<QMessageBox::StandardButton>(answer));
    // Exactly one Information box is expected, in the configured language. Visibility afterwards
    // shows whether the answer closed the window.
    QVERIFY(QMetaObject::invokeMethod(logo, "CloseWidget"));
    QCOMPARE(recorder.Boxes().size(), 1);
    QCOMPARE(recorder.Boxes().first().title, title);
    QCOMPARE(recorder.Boxes().first().text, text);
    QCOMPARE(recorder.Boxes().first().icon, QMessageBox::Information);
    QCOMPARE(m_Window->isVisible(), !closed);
}

void KYVShellTest::pressOutsideFrameDoesNotResize()
{
    // The offscreen screen (800x600) is smaller than the window's minimum, so
    // only what must not resize is checked here; the resize itself is checked
    // on the 1920x1080 screen of the screenshot test.
    m_Window = new KYVShell();
    const QRect start = m_Window->geometry();
    // One press lands on the outermost column, x 0, and the other well inside the window. Each is
    // dragged 40 px up and left and then released, and the geometry must be unchanged after each
    // one.
    for (QPoint press : {QPoint(0, 100), QPoint(100, 100)}) {
        SendMouse(m_Window, QEvent::MouseButtonPress, press, Qt::LeftButton);
        SendMouse(m_Window, QEvent::MouseMove, press + QPoint(-40, -40), Qt::LeftButton);
        SendMouse(m_Window, QEvent::MouseButtonRelease, press + QPoint(-40, -40), Qt::NoButton);
        QCOMPARE(m_Window->geometry(), start);
    }
}

void KYVShellTest::translationCarriesWindowTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");
    QTest::newRow("status not logged in") << "KYVShell" << QString::fromUtf8("未登录") << "Not logined";
    QTest::newRow("status logged in") << "KYVShell" << QString::fromUtf8("已登录") << "Logined";
    QTest::newRow("logout question") << "LoginOutDialog" << QString::fromUtf8("是否退出登录？")
                                     << "Are you sure to logout?";
    QTest::newRow("password label") << "RemoteLoginDialog" << QString::fromUtf8("密码：  ") << "Password:";
    QTest::newRow("paging") << "DisplayWidget" << QString::fromUtf8("当前页数:") << "Current page:";
    QTest::newRow("about title") << "AboutSoftDialog" << QString::fromUtf8("关于软件") << "About Software";
    // translate() returns a null string when the file holds no English for the source, so this row
    // expects QString().
    QTest::newRow("no English given stays Chinese") << "DisplayWidget" << QString::fromUtf8("用户") << QString();
}

void KYVShellTest::translationCarriesWindowTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);
    QTranslator translator;
    // The .qm file is loaded directly, without a window, so these rows test the file's contents
    // alone.
    QVERIFY(translator.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    QCOMPARE(translator.translate(context.toUtf8().constData(), source.toUtf8().constData()), english);
}

namespace {

// A message handler is a plain function pointer and cannot capture state, so the collected
// warnings live in this global.
QStringList g_ConnectWarnings;

void RecordConnectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only connect warnings are kept. Every other message is dropped while this handler is
    // installed.
    if (type == QtWarningMsg && message.startsWith("QObject::connect"))
        g_ConnectWarnings.append(message);
}

} // namespace

void KYVShellTest::onlyTheAlarmDialogConnectionsWarn()
{
    // The alarm-settings dialog is not built, so its three connections fail; every other
    // connection, the display's among them, must be made.
    g_ConnectWarnings.clear();
    // The handler covers only the constructor and is restored right after, so later output goes to
    // the previous handler.
    QtMessageHandler previous = qInstallMessageHandler(RecordConnectWarning);
    m_Window = new KYVShell();
    qInstallMessageHandler(previous);
    QCOMPARE(g_ConnectWarnings.size(), 3);
    for (const QString& warning : g_ConnectWarnings)
        QVERIFY2(warning.contains("(nullptr)::") && warning.contains("Warn"), qPrintable(warning));
}

// A full QApplication is needed here, unlike the GUI-less frame test, because the tests build
// widgets.
QTEST_MAIN(KYVShellTest)
#include "KYVShellTest.moc"
