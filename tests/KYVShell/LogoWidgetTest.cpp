// The title bar: size, object names, drag, double click, window buttons, skin
// menu and its English texts.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include "LogoWidget.h"
#include "Skin.h"

namespace {

// Builds a mouse event at a title-bar position plus its global position and delivers it with
// sendEvent, which is synchronous, so the widget has handled it and any window move is visible
// when the call returns.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position is computed when the event is sent, so after a drag has moved the window
    // the same local point maps to a different screen point.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs init before each test function and each data row, and cleanup after it, so every
// case starts from a fresh 600 by 400 window with a 600 by 40 title bar.
class LogoWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void heightIsFortyAtEveryWidth();
    void objectNamesAndImages();
    void drag_data();
    void drag();
    void doubleClickEmitsShowMaxOnce();
    void windowButtonsEmitTheirSignals();
    void skinMenuEmitsSkinIndex_data();
    void skinMenuEmitsSkinIndex();
    void englishSkinNamesAfterSwitch();

private:
    // The title bar is a child of this window, so deleting the window in cleanup also deletes the
    // title bar, and both pointers are cleared together.
    QWidget* m_window = nullptr;
    LogoWidget* m_logo = nullptr;
};

void LogoWidgetTest::init()
{
    m_window = new QWidget;
    m_window->setGeometry(100, 100, 600, 400);
    m_logo = new LogoWidget(m_window);
    m_logo->setGeometry(0, 0, 600, 40);
    m_window->show();
    // The test waits until the window is exposed so that window positions and mapToGlobal refer to
    // a shown window before any events are sent.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void LogoWidgetTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_logo = nullptr;
}

void LogoWidgetTest::heightIsFortyAtEveryWidth()
{
    for (int width : {300, 1300, 1920}) {
        m_window->resize(width, 400);
        // The title bar is asked for 100 pixels of height, and the checks below expect 40, so the
        // height must come from equal minimum and maximum heights rather than from init's
        // geometry.
        m_logo->resize(width, 100);
        QCOMPARE(m_logo->height(), 40);
        QCOMPARE(m_logo->minimumHeight(), 40);
        QCOMPARE(m_logo->maximumHeight(), 40);
    }
}

void LogoWidgetTest::objectNamesAndImages()
{
    for (const char* name : {"CloseButton", "MaxButton", "MinButton", "SkinButton"}) {
        auto* button = m_logo->findChild<QPushButton*>(name);
        // The object name is the failure message, so a failure reports which button is missing.
        QVERIFY2(button != nullptr, name);
        QVERIFY2(!button->icon().isNull(), name);
    }
    QCOMPARE(m_logo->GetMaxButton()->objectName(), QString("MaxButton"));
    QCOMPARE(m_logo->findChild<QPushButton*>("CloseButton")->iconSize(), QSize(8, 8));
    QCOMPARE(m_logo->findChild<QPushButton*>("SkinButton")->iconSize(), QSize(24, 24));
    auto* logo = m_logo->findChild<QLabel*>("LogoWidgetLabel");
    QVERIFY(logo != nullptr);
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(31, 31));
    auto* title = m_logo->findChild<QLabel*>("LogoTitleLabel");
    QVERIFY(title != nullptr);
    QCOMPARE(title->text(), QString("Orvane"));
}

void LogoWidgetTest::drag_data()
{
    // The button columns are stored as int; the press turns its value back into one
    // Qt::MouseButton, and the move uses its value as a Qt::MouseButtons mask.
    QTest::addColumn<int>("pressButton");
    QTest::addColumn<int>("moveButtons");
    QTest::addColumn<bool>("releaseFirst");
    QTest::addColumn<QPoint>("expectedShift");
    QTest::newRow("left drag moves the window by the cursor's travel")
        << int(Qt::LeftButton) << int(Qt::LeftButton) << false << QPoint(50, 20);
    QTest::newRow("right drag does not move")
        << int(Qt::RightButton) << int(Qt::RightButton) << false << QPoint(0, 0);
    // The move reports left and right held together, and the expected shift is zero, so a drag
    // follows only moves with the left button alone held.
    QTest::newRow("left and right held together do not move")
        << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton) << false << QPoint(0, 0);
    QTest::newRow("move after release does not move")
        << int(Qt::LeftButton) << int(Qt::LeftButton) << true << QPoint(0, 0);
}

void LogoWidgetTest::drag()
{
    QFETCH(int, pressButton);
    QFETCH(int, moveButtons);
    QFETCH(bool, releaseFirst);
    QFETCH(QPoint, expectedShift);
    const QPoint start = m_window->pos();
    const auto button = static_cast<Qt::MouseButton>(pressButton);

    // The grabbed point is (100, 10) in title-bar coordinates.
    SendMouse(m_logo, QEvent::MouseButtonPress, QPoint(100, 10), button, button);
    if (releaseFirst) {
        SendMouse(m_logo, QEvent::MouseButtonRelease, QPoint(100, 10), button, Qt::NoButton);
    }
    // The event position is in title-bar coordinates, which travel with the
    // window: the cursor 50 right and 20 down of the press.
    SendMouse(m_logo, QEvent::MouseMove, QPoint(150, 30), Qt::NoButton, Qt::MouseButtons(moveButtons));
    // In the first row the move to (150, 30) against the press at (100, 10) gives a shift of (50,
    // 20).
    QCOMPARE(m_window->pos() - start, expectedShift);

    // A drag continues across moves: the grabbed point stays under the cursor.
    if (!expectedShift.isNull()) {
        // The window has already moved with the cursor, so (90, 5) is 10 left and 5 up of the
        // grabbed point, which adds (-10, -5) to the shift.
        SendMouse(m_logo, QEvent::MouseMove, QPoint(90, 5), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(m_window->pos() - start, expectedShift + QPoint(-10, -5));
        SendMouse(m_logo, QEvent::MouseButtonRelease, QPoint(90, 5), Qt::LeftButton, Qt::NoButton);
        // After the release this move still reports the left button held, yet the expected
        // position does not change, so the release has ended the drag.
        SendMouse(m_logo, QEvent::MouseMove, QPoint(200, 30), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(m_window->pos() - start, expectedShift + QPoint(-10, -5));
    }
}

void LogoWidgetTest::doubleClickEmitsShowMaxOnce()
{
    QSignalSpy showMax(m_logo, SIGNAL(ShowMax()));
    // One double click must give exactly one ShowMax.
    QTest::mouseDClick(m_logo, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    QCOMPARE(showMax.count(), 1);
}

void LogoWidgetTest::windowButtonsEmitTheirSignals()
{
    QSignalSpy showMin(m_logo, SIGNAL(ShowMin()));
    QSignalSpy showMax(m_logo, SIGNAL(ShowMax()));
    QSignalSpy close(m_logo, SIGNAL(CloseWidget()));
    // Each click also rechecks the other spies, so a button wired to the wrong signal fails.
    QTest::mouseClick(m_logo->findChild<QPushButton*>("MinButton"), Qt::LeftButton);
    QCOMPARE(showMin.count(), 1);
    QCOMPARE(showMax.count(), 0);
    QTest::mouseClick(m_logo->GetMaxButton(), Qt::LeftButton);
    QCOMPARE(showMax.count(), 1);
    QCOMPARE(close.count(), 0);
    QTest::mouseClick(m_logo->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    QCOMPARE(close.count(), 1);
    QCOMPARE(showMin.count(), 1);
}

void LogoWidgetTest::skinMenuEmitsSkinIndex_data()
{
    // entry is the index of the menu action and skin is the index the signal must carry; every row
    // maps an entry to the same index.
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("skin");
    QTest::newRow("gray") << 0 << 0;
    QTest::newRow("black") << 1 << 1;
    QTest::newRow("blue") << 2 << 2;
}

void LogoWidgetTest::skinMenuEmitsSkinIndex()
{
    QFETCH(int, entry);
    QMenu* menu = m_logo->findChild<QPushButton*>("SkinButton")->menu();
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().size(), 3);
    QSignalSpy changeSkin(m_logo, SIGNAL(ChangeSkinSignal(int)));
    // trigger fires the action directly, without opening the menu.
    menu->actions().at(entry)->trigger();
    QCOMPARE(changeSkin.count(), 1);
    // QTEST compares the emitted index with the current row's skin column.
    QTEST(changeSkin.at(0).at(0).toInt(), "skin");
}

void LogoWidgetTest::englishSkinNamesAfterSwitch()
{
    QMenu* menu = m_logo->findChild<QPushButton*>("SkinButton")->menu();
    QTranslator english;
    // The translation file is found relative to the test binary's directory, and the test stops if
    // it cannot be loaded.
    QVERIFY(english.load(EnglishTranslationPath(QCoreApplication::applicationDirPath())));
    QVERIFY(QCoreApplication::installTranslator(&english));
    // SwitchLanguage retranslates the menu under the installed translator, while the title stays
    // the same in English.
    m_logo->SwitchLanguage("english");
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    QCOMPARE(texts, QStringList({"Gray", "Black", "Blue"}));
    QCOMPARE(m_logo->findChild<QLabel*>("LogoTitleLabel")->text(), QString("Orvane"));

    // The translator is a local, so it is removed before it goes out of scope; after the switch
    // back the menu shows its untranslated source texts, the Chinese names.
    QCoreApplication::removeTranslator(&english);
    m_logo->SwitchLanguage("chinese");
    texts.clear();
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    QCOMPARE(texts, QStringList({QString::fromUtf8("灰"), QString::fromUtf8("黑"), QString::fromUtf8("蓝")}));
    QVERIFY(m_logo->findChild<QLabel*>("LogoTitleLabel") != nullptr);
}

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(LogoWidgetTest)
#include "LogoWidgetTest.moc"
