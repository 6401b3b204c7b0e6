// A table or a text edit whose skin gives it one opaque background fills its viewport
// itself (a text edit's rounded corners left to its frame), and its scroll bar is
// marked opaque: the same pixels as the frame's background showing through, and a
// changed cell or a new line repaints the viewport and the scroll bar, not the
// widgets beneath them, also after a change of skin.
#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "OpaqueViewport.h"
#include "support/SkinText.h"
#include "support/WaitUntil.h"

namespace {

// The corners the skins' rounded text edit frames keep, as the display leaves them.
constexpr int kTextEditCorner = 2;

// Adds up the pixels a widget is asked to paint within a part of it.
class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget* widget, const QRect& part) : m_Part(part) { widget->installEventFilter(this); }
    long pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region() & m_Part)
                pixels += static_cast<long>(rect.width()) * rect.height();
        }
        return false;
    }

private:
    QRect m_Part;
};

// A window with a page beneath a table or a log pane's text edit, as the display
// nests them.
struct Window
{
    Window(bool textEdit, bool kept)
    {
        window.setObjectName(QStringLiteral("KYVShellClass"));
        page = new QWidget(&window);
        page->setObjectName(QStringLiteral("RLBottomWidget"));
        (new QVBoxLayout(&window))->addWidget(page);
        if (textEdit) {
            edit = new QTextEdit(page);
            edit->setReadOnly(true);
            for (int line = 0; line < 30; ++line)
                edit->append(QStringLiteral("2026-12-14 12:00:%1 基站 BASE%1 上线").arg(line, 2, 10, QLatin1Char('0')));
            edit->verticalScrollBar()->setValue(0);
            area = edit;
        } else {
            model.setRowCount(6);
            model.setColumnCount(4);
            for (int row = 0; row < 6; ++row) {
                for (int column = 0; column < 4; ++column)
                    model.setItem(row, column, new QStandardItem(QStringLiteral("%1 KB").arg(row * 10 + column)));
            }
            auto* view = new QTableView(page);
            view->setModel(&model);
            view->setAlternatingRowColors(true);
            area = view;
        }
        // Only one of two windows has the focus: neither area takes it, so that neither
        // draws a focus frame.
        area->setFocusPolicy(Qt::NoFocus);
        (new QVBoxLayout(page))->addWidget(area);
        if (kept)
            OpaqueViewport::Keep(area, textEdit ? kTextEditCorner : 0);
        window.resize(520, 320);
    }

    // What the window shows: a change of cell or line repainted a part of it.
    void Change()
    {
        if (edit) {
            QTextCursor top(edit->document());
            top.insertText(QStringLiteral("2026-12-14 12:01:00 新的一行\n"));
            edit->verticalScrollBar()->setValue(0);
        } else {
            model.item(2, 1)->setText(QStringLiteral("changed"));
        }
    }

    QWidget window;
    QWidget* page = nullptr;
    QAbstractScrollArea* area = nullptr;
    QTextEdit* edit = nullptr;
    QStandardItemModel model;
};

}  // namespace

class OpaqueViewportTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }
    void samePixels_data();
    void samePixels();
    void changeRepaintsTheViewport_data();
    void changeRepaintsTheViewport();
};

void OpaqueViewportTest::samePixels_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("textEdit");
    for (const char* skin : {"default.qss", "default_black.qss", "default_blue.qss"}) {
        QTest::addRow("%s table", skin) << skin << false;
        QTest::addRow("%s text edit", skin) << skin << true;
    }
}

// Both as rendered afresh and as on the screen after a change painted a part.
void OpaqueViewportTest::samePixels()
{
    QFETCH(QString, skin);
    QFETCH(bool, textEdit);
    const QString styleSheet = SkinText(skin);
    QVERIFY(!styleSheet.isEmpty());
    qApp->setStyleSheet(styleSheet);
    Window plain(textEdit, false);
    Window kept(textEdit, true);
    for (Window* window : {&plain, &kept}) {
        window->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window->window));
    }
    QVERIFY(kept.area->viewport()->autoFillBackground());
    QCOMPARE(kept.window.grab().toImage(), plain.window.grab().toImage());
    for (Window* window : {&plain, &kept})
        window->Change();
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shownKept = screen->grabWindow(kept.window.winId()).toImage();
    QCOMPARE(shownKept, screen->grabWindow(plain.window.winId()).toImage());
    QCOMPARE(shownKept, kept.window.grab().toImage());
}

void OpaqueViewportTest::changeRepaintsTheViewport_data()
{
    QTest::addColumn<bool>("textEdit");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("secondSkin");
    QTest::addColumn<long>("mostBeneath");  // pixels beneath repainted, at most
    const long corners = 4L * kTextEditCorner * kTextEditCorner;
    QTest::newRow("table kept") << false << true << "default.qss" << 0L;
    QTest::newRow("table kept, skin changed") << false << true << "default_black.qss" << 0L;
    QTest::newRow("table kept, see-through skin") << false << true << "QTableView { background: transparent; }"
                                                  << -1L;
    QTest::newRow("table not kept") << false << false << "default.qss" << -1L;
    QTest::newRow("text edit kept") << true << true << "default.qss" << corners;
    QTest::newRow("text edit kept, skin changed") << true << true << "default_blue.qss" << corners;
    QTest::newRow("text edit kept, see-through scroll bar")
        << true << true << "QScrollBar { background: transparent; } QScrollBar::handle { background: gray; }" << -1L;
    QTest::newRow("text edit not kept") << true << false << "default.qss" << -1L;
}

// Beneath the area (a new line also moves the scroll bar's handle); -1: more than
// the viewport's corners.
void OpaqueViewportTest::changeRepaintsTheViewport()
{
    QFETCH(bool, textEdit);
    QFETCH(bool, kept);
    QFETCH(QString, secondSkin);
    QFETCH(long, mostBeneath);
    qApp->setStyleSheet(SkinText(QStringLiteral("default.qss")));
    Window window(textEdit, kept);
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    qApp->setStyleSheet(secondSkin.endsWith(QLatin1String(".qss")) ? SkinText(secondSkin) : secondSkin);
    QApplication::processEvents();
    QWidget* shown = window.area->viewport();
    PaintCounter beneath(window.page, window.area->geometry());
    PaintCounter viewport(shown, shown->rect());
    window.Change();
    QTRY_VERIFY_WITH_TIMEOUT(viewport.pixels > 0, OrvaneTest::kSlowWorkMs);
    if (mostBeneath >= 0)
        QVERIFY2(beneath.pixels <= mostBeneath, qPrintable(QString::number(beneath.pixels)));
    else
        QVERIFY2(beneath.pixels > 4L * kTextEditCorner * kTextEditCorner, qPrintable(QString::number(beneath.pixels)));
}

QTEST_MAIN(OpaqueViewportTest)
#include "OpaqueViewportTest.moc"
