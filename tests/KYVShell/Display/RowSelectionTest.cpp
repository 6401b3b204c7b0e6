// The single-row check before a request: the count of selected indexes against a page's
// limit, and the row it hands back (checked without a box, as deleting a user is).
#include <QtTest>

#include <QStandardItemModel>
#include <QTableView>

#include <limits>

#include "RowSelection.h"

class RowSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void faultOfCount_data();
    void faultOfCount();
    void selectedRow_data();
    void selectedRow();
};

Q_DECLARE_METATYPE(SelectionFault)

void RowSelectionTest::faultOfCount_data()
{
    QTest::addColumn<int>("indexes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<SelectionFault>("fault");
    QTest::newRow("nothing") << 0 << 16 << SelectionFault::Nothing;
    QTest::newRow("one index") << 1 << 16 << SelectionFault::None;
    QTest::newRow("one base row") << 15 << 16 << SelectionFault::None;
    QTest::newRow("at the limit") << 16 << 16 << SelectionFault::None;
    QTest::newRow("one above the limit") << 17 << 16 << SelectionFault::Many;
    QTest::newRow("two user rows") << 22 << 11 << SelectionFault::Many;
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
    QTest::newRow("nothing selected") << QList<int>() << 3 << -1;
    QTest::newRow("one row") << QList<int>{2} << 3 << 2;
    QTest::newRow("two rows over the limit") << QList<int>{1, 2} << 3 << -1;
    QTest::newRow("two rows without a limit: the first") << QList<int>{1, 2} << std::numeric_limits<int>::max() << 1;
}

void RowSelectionTest::selectedRow()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, limit);
    QFETCH(int, expected);
    QStandardItemModel model(4, 3);
    QTableView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::MultiSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row : rows)
        view.selectRow(row);
    const SelectionCheck quiet = {limit, QMessageBox::NoIcon, nullptr, nullptr, nullptr, QMessageBox::NoButton};
    QCOMPARE(SelectedRow(nullptr, view, quiet), expected);
}

QTEST_MAIN(RowSelectionTest)
#include "RowSelectionTest.moc"
