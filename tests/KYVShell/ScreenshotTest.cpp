// Start-up under a real X server (xvfb, 1920x1080): the window grabbed from the
// screen in Chinese and in English is not blank, and the status area shows the
// not-logged-in label and hides the logged-in one.
#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QMouseEvent>
#include <QSet>

#include "KYVShell.h"
#include "LogoWidget.h"
#include "MenuToolBarWidget.h"
#include "support/WaitUntil.h"

namespace {

int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

QString ShotFolder()
{
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

} // namespace

class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void grabsInBothLanguages_data();
    void grabsInBothLanguages();
    void maximiseButtonToggles();
    void pressOnFrameResizesWindow();

private:
    QImage Grab();
    KYVShell* m_Window = nullptr;
    // The menu bar as last grabbed, to see the next language reach the screen.
    QImage m_LastMenuBar;
};

void ScreenshotTest::initTestCase()
{
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs an X server: run under xvfb-run");
    QFile::remove(QCoreApplication::applicationDirPath() + "/KYVShellConfig.json");
    QApplication::setFont(QFont("Times New Roman"));
    QApplication::setQuitOnLastWindowClosed(false);
    KYVShell::SetStartupPauseMs(0);
    m_Window = new KYVShell();
    QVERIFY(QTest::qWaitForWindowExposed(m_Window));
}

void ScreenshotTest::cleanupTestCase()
{
    delete m_Window;
}

QImage ScreenshotTest::Grab()
{
    // What the X server shows for the window right now.
    return m_Window->screen()->grabWindow(m_Window->winId()).toImage();
}

void ScreenshotTest::grabsInBothLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<QString>("file");
    QTest::newRow("chinese") << int(KYV_VERSION_LANGUAGE_CHINESE) << QString::fromUtf8("开始")
                             << "orvane_chinese.png";
    QTest::newRow("english") << int(KYV_VERSION_LANGUAGE_ENGLISH) << "Start" << "orvane_english.png";
}

void ScreenshotTest::grabsInBothLanguages()
{
    QFETCH(int, language);
    QFETCH(QString, menuTitle);
    QFETCH(QString, file);
    auto* menu = m_Window->findChild<MenuToolBarWidget*>();
    QVERIFY(QMetaObject::invokeMethod(menu, "SwitchKYVLanguageSignal",
                                      Q_ARG(KYV_VERSION_LANGUAGE_TYPE,
                                            static_cast<KYV_VERSION_LANGUAGE_TYPE>(language))));
    QCOMPARE(m_Window->findChild<QMenuBar*>("MainMenuBar")->actions().first()->text(), menuTitle);

    // The window fills the 1920x1080 screen (no task bar under xvfb).
    QCOMPARE(m_Window->geometry(), m_Window->screen()->availableGeometry());
    // Paint now and grab until the new texts have reached the X server: the
    // menu bar must differ from the one of the previous language.
    auto* bar = m_Window->findChild<QMenuBar*>("MainMenuBar");
    const QRect barArea(bar->mapTo(m_Window, QPoint(0, 0)), bar->size());
    QImage shot;
    QTRY_VERIFY2_WITH_TIMEOUT((m_Window->repaint(), shot = Grab(),
                               DistinctColours(shot) > 20 && shot.copy(barArea) != m_LastMenuBar),
                              "the grabbed window is blank or still shows the other language", OrvaneTest::kSlowWorkMs);
    m_LastMenuBar = shot.copy(barArea);
    shot.save(QDir(ShotFolder()).filePath(file));
    QCOMPARE(shot.size(), m_Window->size() * m_Window->devicePixelRatioF());

    auto* notLogged = m_Window->findChild<QLabel*>("NotLoginStatusLabel");
    auto* logged = m_Window->findChild<QLabel*>("LoginStatusLabel");
    QVERIFY(notLogged->isVisible());
    QVERIFY(!logged->isVisible());
    QCOMPARE(notLogged->toolTip(), QString::fromUtf8("未登录"));
    // The label's icon is on screen: its area is not one flat colour.
    const QRect area(notLogged->mapTo(m_Window, QPoint(0, 0)), notLogged->size());
    QVERIFY(shot.rect().contains(area));
    QVERIFY2(DistinctColours(shot.copy(area)) > 2, "the not-logged-in icon is not drawn");
}

void ScreenshotTest::maximiseButtonToggles()
{
    const QRect desktop = m_Window->screen()->availableGeometry();
    auto* logo = m_Window->findChild<LogoWidget*>();
    QVERIFY(QMetaObject::invokeMethod(logo, "ShowMax"));
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->size(), QSize(1300, 750), OrvaneTest::kSlowWorkMs);
    QVERIFY(QMetaObject::invokeMethod(logo, "ShowMax"));
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->geometry(), desktop, OrvaneTest::kSlowWorkMs);
}

void ScreenshotTest::pressOnFrameResizesWindow()
{
    // Without a window manager the platform refuses a system resize, so the
    // window follows the mouse itself while the button is held.
    const QRect start = m_Window->geometry();
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = (type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, m_Window->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_Window, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(1, 200), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(41, 200), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(41, 200), Qt::NoButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->geometry().left(), start.left() + 40, OrvaneTest::kSlowWorkMs);
    QCOMPARE(m_Window->geometry().right(), start.right());

    const QRect afterLeft = m_Window->geometry();
    const QPoint corner(afterLeft.width() - 2, afterLeft.height() - 2);
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    send(QEvent::MouseMove, corner - QPoint(100, 50), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, corner - QPoint(100, 50), Qt::NoButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_Window->size(), afterLeft.size() - QSize(100, 50), OrvaneTest::kSlowWorkMs);
    QCOMPARE(m_Window->geometry().topLeft(), afterLeft.topLeft());

    // A move after the release changes nothing.
    const QRect released = m_Window->geometry();
    send(QEvent::MouseMove, QPoint(300, 300), Qt::NoButton);
    QCOMPARE(m_Window->geometry(), released);
}

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
