// A table whose skin gives it one opaque background fills its viewport itself: the same pixels as the frame's background showing through, and a changed
// cell repaints the viewport alone, not the widgets beneath it, also after a change
// of skin.
#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include "OpaqueViewport.h"

namespace {

QString SkinText(const QString& file)
{
    QFile skin(QStringLiteral(ORVANE_SOURCE_DIR "/resources/") + file);
    return skin.open(QIODevice::ReadOnly) ? QString::fromUtf8(skin.readAll()) : QString();
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A window with a page beneath a table, as the display nests them.
struct Window
{
    explicit Window(bool kept)
    {
        window.setObjectName(QStringLiteral("KYVShellClass"));
        page = new QWidget(&window);
        page->setObjectName(QStringLiteral("StationWidget"));
        (new QVBoxLayout(&window))->addWidget(page);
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
        // Only one of two windows has the focus: neither table takes it, so that neither
        // draws a focus frame.
        area->setFocusPolicy(Qt::NoFocus);
        (new QVBoxLayout(page))->addWidget(area);
        if (kept)
            OpaqueViewport::Keep(area);
        window.resize(520, 320);
    }

    QWidget window;
    QWidget* page = nullptr;
    QAbstractScrollArea* area = nullptr;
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
    void changedCellRepaintsTheViewportAlone_data();
    void changedCellRepaintsTheViewportAlone();
};

void OpaqueViewportTest::samePixels_data()
{
    QTest::addColumn<QString>("skin");
    for (const char* skin : {"default.qss", "default_black.qss", "default_blue.qss"})
        QTest::newRow(skin) << skin;
}

void OpaqueViewportTest::samePixels()
{
    QFETCH(QString, skin);
    const QString styleSheet = SkinText(skin);
    QVERIFY(!styleSheet.isEmpty());
    qApp->setStyleSheet(styleSheet);
    Window plain(false);
    Window kept(true);
    plain.window.show();
    kept.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&kept.window));
    QVERIFY(kept.area->viewport()->autoFillBackground());
    QCOMPARE(kept.window.grab().toImage(), plain.window.grab().toImage());
}

void OpaqueViewportTest::changedCellRepaintsTheViewportAlone_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("secondSkin");
    QTest::addColumn<bool>("beneathPainted");
    QTest::newRow("kept") << true << "default.qss" << false;
    QTest::newRow("kept, skin changed") << true << "default_black.qss" << false;
    QTest::newRow("kept, see-through skin") << true << "QTableView { background: transparent; }" << true;
    QTest::newRow("not kept") << false << "default.qss" << true;
}

void OpaqueViewportTest::changedCellRepaintsTheViewportAlone()
{
    QFETCH(bool, kept);
    QFETCH(QString, secondSkin);
    qApp->setStyleSheet(SkinText(QStringLiteral("default.qss")));
    Window window(kept);
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    qApp->setStyleSheet(secondSkin.endsWith(QLatin1String(".qss")) ? SkinText(secondSkin) : secondSkin);
    QApplication::processEvents();
    PaintCounter beneath(window.page);
    PaintCounter viewport(window.area->viewport());
    window.model.item(2, 1)->setText(QStringLiteral("changed"));
    QTRY_VERIFY(viewport.count > 0);
    QTEST(beneath.count > 0, "beneathPainted");
}

QTEST_MAIN(OpaqueViewportTest)
#include "OpaqueViewportTest.moc"
