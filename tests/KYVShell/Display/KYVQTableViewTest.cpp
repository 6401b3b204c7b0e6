// The display's table view reports each press before the press acts; its delegate paints
// no focus frame.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QtTest>

#include "KYVQTableView.h"
#include "StyledItemDelegate.h"

class KYVQTableViewTest : public QObject
{
    Q_OBJECT

private slots:
    void pressIsReportedBeforeTheSelectionChanges_data();
    void pressIsReportedBeforeTheSelectionChanges();
    void delegatePaintsNoFocusFrame_data();
    void delegatePaintsNoFocusFrame();
};

void KYVQTableViewTest::pressIsReportedBeforeTheSelectionChanges_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onCell");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rowAfter");  // selected row after the press, -1 none
    QTest::newRow("left press on a cell") << int(Qt::LeftButton) << true << true << 1;
    QTest::newRow("right press on a cell") << int(Qt::RightButton) << true << true << 1;
    QTest::newRow("left press below the rows") << int(Qt::LeftButton) << false << false << -1;
    QTest::newRow("right press below the rows") << int(Qt::RightButton) << false << false << -1;
}

void KYVQTableViewTest::pressIsReportedBeforeTheSelectionChanges()
{
    QFETCH(int, button);
    QFETCH(bool, onCell);
    QStandardItemModel model(3, 2);
    KYVQTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    int reports = 0;
    bool reportedValid = false;
    int reportedRow = -2;
    bool selectedWhenReported = true;
    connect(&view, &KYVQTableView::IsPressValidArea, this, [&](bool valid, QModelIndex index) {
        ++reports;
        reportedValid = valid;
        reportedRow = index.row();
        selectedWhenReported = view.selectionModel()->hasSelection();
    });
    const QPoint at = onCell ? view.visualRect(model.index(1, 1)).center()
                             : QPoint(10, view.visualRect(model.index(2, 0)).bottom() + 40);
    QTest::mousePress(view.viewport(), Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE(reports, 1);
    QTEST(reportedValid, "valid");
    QCOMPARE(reportedRow, onCell ? 1 : -1);
    QVERIFY(!selectedWhenReported);
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    QTEST(rows.isEmpty() ? -1 : rows.first().row(), "rowAfter");
}

void KYVQTableViewTest::delegatePaintsNoFocusFrame_data()
{
    QTest::addColumn<bool>("ours");
    QTest::addColumn<bool>("focusShows");
    QTest::newRow("StyledItemDelegate: focus leaves no trace") << true << false;
    QTest::newRow("plain QStyledItemDelegate draws a focus frame") << false << true;
}

void KYVQTableViewTest::delegatePaintsNoFocusFrame()
{
    QFETCH(bool, ours);
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem("cell"));
    KYVQTableView view;
    view.setModel(&model);
    QStyledItemDelegate* delegate = ours ? new StyledItemDelegate(&view) : new QStyledItemDelegate(&view);
    auto paint = [&](bool focused) {
        QImage image(120, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
        if (focused)
            option.state |= QStyle::State_HasFocus;
        QPainter painter(&image);
        delegate->paint(&painter, option, model.index(0, 0));
        return image;
    };
    QTEST(paint(true) != paint(false), "focusShows");
}

QTEST_MAIN(KYVQTableViewTest)
#include "KYVQTableViewTest.moc"
