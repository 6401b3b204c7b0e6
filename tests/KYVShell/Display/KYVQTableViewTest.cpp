// The display's table view reports each press before the press acts; its delegate paints
// no focus frame and otherwise the same pixels as the styled delegate, under every skin.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QtTest>

#include "KYVQTableView.h"
#include "StyledItemDelegate.h"
#include "support/PlainItemDelegate.h"
#include "support/SkinText.h"

class KYVQTableViewTest : public QObject
{
    Q_OBJECT

private slots:
    void pressIsReportedBeforeTheSelectionChanges_data();
    void pressIsReportedBeforeTheSelectionChanges();
    void delegatePaintsNoFocusFrame_data();
    void delegatePaintsNoFocusFrame();
    void delegatePaintsAsTheStyledDelegate_data();
    void delegatePaintsAsTheStyledDelegate();
    void cellNotShownAsSelectedKeepsItsHighlight();
};

namespace {

// The view's first cell painted alone, selected, with the option's state flags,
// decoration and alignment (the rest from the view).
QImage PaintSelectedCell(const QStyledItemDelegate& delegate, const QTableView& view, const QStyleOptionViewItem& given)
{
    // A fixed 160 × 30 white image, so the results of two delegates can be compared pixel for
    // pixel.
    QImage image(160, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option(given);
    // The given state is saved first because initFrom overwrites the option's state, rect and
    // palette from the view. The rect is then set to the whole image, and the saved flags are
    // added to enabled, active and selected.
    const QStyle::State state = given.state;
    option.initFrom(&view);
    option.rect = image.rect();
    option.state = state | QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
    QPainter painter(&image);
    delegate.paint(&painter, option, view.model()->index(0, 0));
    return image;
}

}  // namespace

void KYVQTableViewTest::pressIsReportedBeforeTheSelectionChanges_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onCell");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rowAfter");  // selected row after the press, -1 none
    // Both buttons are pressed, once on a cell and once on empty space below the last row.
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
    // reportedRow starts at -2 so a missing report cannot pass as the -1 of an invalid index.
    // selectedWhenReported starts true so only a report seen with an empty selection clears it.
    int reportedRow = -2;
    bool selectedWhenReported = true;
    connect(&view, &KYVQTableView::IsPressValidArea, this, [&](bool valid, QModelIndex index) {
        ++reports;
        reportedValid = valid;
        reportedRow = index.row();
        // The view starts with nothing selected, so an empty selection here means the signal came
        // before the press changed the selection.
        selectedWhenReported = view.selectionModel()->hasSelection();
    });
    // The off-cell point is 40 px below the bottom of the last row, inside the 300 px view, where
    // no cell lies, so the report carries row -1 and valid false.
    const QPoint at = onCell ? view.visualRect(model.index(1, 1)).center()
                             : QPoint(10, view.visualRect(model.index(2, 0)).bottom() + 40);
    QTest::mousePress(view.viewport(), Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE(reports, 1);
    QTEST(reportedValid, "valid");
    QCOMPARE(reportedRow, onCell ? 1 : -1);
    QVERIFY(!selectedWhenReported);
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    // By now the press has acted: either button selects row 1 when it lands on a cell, and a press
    // on empty space leaves nothing selected.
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
    // Either delegate is parented to the view, which deletes it.
    QStyledItemDelegate* delegate = ours ? new StyledItemDelegate(&view) : new QStyledItemDelegate(&view);
    auto paint = [&](bool focused) {
        QStyleOptionViewItem option;
        if (focused)
            option.state |= QStyle::State_HasFocus;
        return PaintSelectedCell(*delegate, view, option);
    };
    // The same cell is painted with and without State_HasFocus; the two images differ only if the
    // delegate draws something for focus.
    QTEST(paint(true) != paint(false), "focusShows");
}

void KYVQTableViewTest::delegatePaintsAsTheStyledDelegate_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no skin") << QString() << true;
    QTest::newRow("gray") << "default.qss" << true;
    QTest::newRow("black") << "default_black.qss" << true;
    QTest::newRow("blue") << "default_blue.qss" << true;
    QTest::newRow("gray, disabled") << "default.qss" << false;
}

// Cells of every kind the pages show (Latin, Chinese, empty, centred, too long for the
// column, two lines, a selected row, alternate rows) against the styled delegate.
void KYVQTableViewTest::delegatePaintsAsTheStyledDelegate()
{
    QFETCH(QString, skin);
    QFETCH(bool, enabled);
    // An empty sheet for a named skin fails here, so the comparison never runs unstyled by
    // mistake.
    const QString styleSheet = skin.isEmpty() ? QString() : SkinText(skin);
    QVERIFY(skin.isEmpty() || !styleSheet.isEmpty());
    // The sheet is set for the whole application and cleared at the end, so later tests start
    // unstyled.
    qApp->setStyleSheet(styleSheet);
    const QStringList texts = {QStringLiteral("12345.67 KB"), QStringLiteral("基站一号"), QString(),
                               QStringLiteral("RTCM3.2 (1004,1012,1033) 这一格放不下的很长的文字"),
                               QStringLiteral("two\nlines"), QStringLiteral("00:12:34")};
    QStandardItemModel model(4, texts.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QStandardItem(texts[column]);
            if (row == 2)
                item->setTextAlignment(Qt::AlignCenter);
            model.setItem(row, column, item);
        }
    }
    // Each grab builds its own view over the shared model with the same settings, differing only
    // in the delegate, so any pixel difference comes from the delegate. Row 1 is selected, row 2
    // is centred and alternate rows are coloured.
    auto grab = [&](bool ours) {
        KYVQTableView view;
        view.setModel(&model);
        view.setAlternatingRowColors(true);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setItemDelegate(ours ? static_cast<QStyledItemDelegate*>(new StyledItemDelegate(&view))
                                  : new PlainItemDelegate(&view));
        view.resize(640, 200);
        // The disabled row paints the whole view with the disabled palette.
        view.setEnabled(enabled);
        view.selectRow(1);
        return view.grab().toImage();
    };
    const QImage plain = grab(false);
    QCOMPARE(grab(true), plain);
    qApp->setStyleSheet(QString());
}

// A view that highlights only the text of a selected cell needs the text's size: there
// the style is still given it.
void KYVQTableViewTest::cellNotShownAsSelectedKeepsItsHighlight()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("cell")));
    KYVQTableView view;
    view.setModel(&model);
    QStyleOptionViewItem option;
    // With showDecorationSelected false and centred text, the highlight covers only the text's
    // area, so the style needs the text to place it; both delegates must then paint the same
    // image.
    option.showDecorationSelected = false;
    option.displayAlignment = Qt::AlignCenter;
    // The temporary delegates live until the end of the full expression, which covers both paints
    // and the comparison.
    QCOMPARE(PaintSelectedCell(StyledItemDelegate(), view, option), PaintSelectedCell(PlainItemDelegate(), view, option));
}

QTEST_MAIN(KYVQTableViewTest)
#include "KYVQTableViewTest.moc"
