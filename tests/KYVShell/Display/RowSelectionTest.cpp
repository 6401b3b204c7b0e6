// The single-row check before a request: the count of selected indexes against a page's
// limit, and the row it hands back (checked without a box, as deleting a user is).
#include <QtTest>

#include <QStandardItemModel>
#include <QTableView>

#include <limits>

#include "RowSelection.h"

namespace {

// Four rows, of which several may be selected at once.
struct MultiRowTable
{
    // MultiSelection with SelectRows makes each selectRow add a row instead of replacing the
    // selection, so two rows can be selected at once.
    MultiRowTable()
    {
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::MultiSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // Three columns: one selected row is 3 indexes, and two rows are 6.
    QStandardItemModel model{4, 3};
    QTableView view;
};

} // namespace

class RowSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void faultOfCount_data();
    void faultOfCount();
    void selectedRow_data();
    void selectedRow();
    void pickedRow_data();
    void pickedRow();
};

// Lets SelectionFault values go through addColumn and QFETCH.
Q_DECLARE_METATYPE(SelectionFault)

void RowSelectionTest::faultOfCount_data()
{
    QTest::addColumn<int>("indexes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<SelectionFault>("fault");
    // The limit counts indexes, not rows: 16 passes, 17 is Many, and 0 is Nothing.
    QTest::newRow("nothing") << 0 << 16 << SelectionFault::Nothing;
    QTest::newRow("one index") << 1 << 16 << SelectionFault::None;
    QTest::newRow("one base row") << 15 << 16 << SelectionFault::None;
    QTest::newRow("at the limit") << 16 << 16 << SelectionFault::None;
    QTest::newRow("one above the limit") << 17 << 16 << SelectionFault::Many;
    QTest::newRow("two user rows") << 22 << 11 << SelectionFault::Many;
    // With INT_MAX as the limit, even 1000 indexes pass.
    QTest::newRow("no limit") << 1000 << std::numeric_limits<int>::max() << SelectionFault::None;
}

void RowSelectionTest::faultOfCount()
{
    QFETCH(int, indexes);
    QFETCH(int, limit);
    QFETCH(SelectionFault, fault);
    QCOMPARE(SelectionFaultOf(indexes, limit), fault);
}

void RowSelectionTest::selectedRow_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");
    // With a limit of 3, one row of 3 indexes passes; two rows make 6 and give -1.
    QTest::newRow("nothing selected") << QList<int>() << 3 << -1;
    QTest::newRow("one row") << QList<int>{2} << 3 << 2;
    QTest::newRow("two rows over the limit") << QList<int>{1, 2} << 3 << -1;
    // Without a limit, two rows return the first of them, row 1.
    QTest::newRow("two rows without a limit: the first") << QList<int>{1, 2} << std::numeric_limits<int>::max() << 1;
}

void RowSelectionTest::selectedRow()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, limit);
    QFETCH(int, expected);
    MultiRowTable table;
    QTableView& view = table.view;
    for (int row : rows)
        view.selectRow(row);
    // Only the limit varies here; the icon, the three pointers and the button are left empty, and
    // SelectedRow gets no parent widget.
    const SelectionCheck quiet = {limit, QMessageBox::NoIcon, nullptr, nullptr, nullptr, QMessageBox::NoButton};
    QCOMPARE(SelectedRow(nullptr, view, quiet), expected);
}

void RowSelectionTest::pickedRow_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("current");  // -1: none set
    QTest::addColumn<int>("hidden");   // -1: every row shows
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing selected") << QList<int>() << -1 << -1 << -1;
    QTest::newRow("a current index alone is no pick") << QList<int>() << 2 << -1 << -1;
    QTest::newRow("one row") << QList<int>{2} << 2 << -1 << 2;
    QTest::newRow("one row, the current index elsewhere") << QList<int>{2} << 1 << -1 << 2;
    QTest::newRow("two rows") << QList<int>{1, 2} << 2 << -1 << -1;
    QTest::newRow("a hidden row") << QList<int>{2} << 2 << 2 << -1;
}

// The row stop and remove act on: one selected row that shows, whatever the current index.
// ClearSelection then leaves neither a pick nor a current index.
void RowSelectionTest::pickedRow()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, current);
    QFETCH(int, hidden);
    QFETCH(int, expected);
    MultiRowTable table;
    QTableView& view = table.view;
    QStandardItemModel& model = table.model;
    if (current >= 0)
        view.selectionModel()->setCurrentIndex(model.index(current, 0), QItemSelectionModel::NoUpdate);
    for (int row : rows)
        view.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (hidden >= 0)
        view.setRowHidden(hidden, true);
    QCOMPARE(PickedRow(view), expected);
    // Whatever the case, ClearSelection must leave no selection and no valid current index.
    ClearSelection(&view);
    QCOMPARE(PickedRow(view), -1);
    QVERIFY(!view.selectionModel()->hasSelection());
    QVERIFY(!view.currentIndex().isValid());
}

QTEST_MAIN(RowSelectionTest)
#include "RowSelectionTest.moc"
