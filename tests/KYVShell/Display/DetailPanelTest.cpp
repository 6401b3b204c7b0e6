// The detail panel beside a station table: following a row, finding the station again
// after a fill, and clearing, on a small table of four rows.
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "DetailPanel.h"

namespace {

constexpr int kIdColumn = 0;
constexpr int kTableRows = 4;

// Row r holds id r + 1 (row 2 none) and the values "a<r>", "b<r>".
void FillTable(QStandardItemModel& table)
{
    for (int row = 0; row < kTableRows; ++row) {
        table.setItem(row, kIdColumn, new QStandardItem(row == 2 ? QString() : QString::number(row + 1)));
        table.setItem(row, 1, new QStandardItem(QString("a%1").arg(row)));
        table.setItem(row, 2, new QStandardItem(QString("b%1").arg(row)));
    }
}

// A fill as a page does it: entry i goes to row first + i with id ids[i] and values
// "f<i>a", "f<i>b"; rows beyond the table are dropped.
void RewriteTable(QStandardItemModel& table, int first, const QList<int>& ids)
{
    for (int i = 0; i < ids.size() && first + i < table.rowCount(); ++i) {
        table.item(first + i, kIdColumn)->setText(QString::number(ids[i]));
        table.item(first + i, 1)->setText(QString("f%1a").arg(i));
        table.item(first + i, 2)->setText(QString("f%1b").arg(i));
    }
}

// The value column as shown, "-" where no value cell exists.
QStringList Values(const DetailPanel& panel)
{
    QStringList values;
    for (int row = 0; row < panel.Model()->rowCount(); ++row) {
        const QStandardItem* value = panel.Model()->item(row, 1);
        values.append(value ? value->text() : QString("-"));
    }
    return values;
}

}  // namespace

class DetailPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void DetailPanelTest::steps_data()
{
    QTest::addColumn<QList<int>>("follow");   // table rows clicked, in order
    QTest::addColumn<int>("fillFirst");       // first row of a fill after them, -1 for none
    QTest::addColumn<QList<int>>("fillIds");  // the station ids that fill wrote
    QTest::addColumn<bool>("clear");          // cleared at the end
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("selected");  // the station id followed, empty: none
    QTest::newRow("nothing followed") << QList<int>{} << -1 << QList<int>{} << false
                                      << QStringList{"-", "-", "-"} << "";
    QTest::newRow("follow a row") << QList<int>{1} << -1 << QList<int>{} << false
                                  << QStringList{"a1", "b1", "-"} << "2";
    QTest::newRow("a row without id shows its cells and keeps the id")
        << QList<int>{3, 2} << -1 << QList<int>{} << false << QStringList{"a2", "b2", "-"} << "4";
    QTest::newRow("a fill that keeps the selected id, moved to another row")
        << QList<int>{0} << 2 << QList<int>{9, 1} << false << QStringList{"f1a", "f1b", "-"} << "1";
    QTest::newRow("a fill that keeps the selected id in a continuation")
        << QList<int>{3} << 3 << QList<int>{4} << false << QStringList{"f0a", "f0b", "-"} << "4";
    QTest::newRow("a fill that loses the selected id leaves the values")
        << QList<int>{0} << 0 << QList<int>{7, 8} << false << QStringList{"a0", "b0", "-"} << "1";
    QTest::newRow("the selected id beyond the table's rows is not followed")
        << QList<int>{0} << 3 << QList<int>{5, 1} << false << QStringList{"a0", "b0", "-"} << "1";
    QTest::newRow("a fill with nothing followed shows nothing")
        << QList<int>{} << 0 << QList<int>{1, 2} << false << QStringList{"-", "-", "-"} << "";
    QTest::newRow("clear empties the values and forgets the station")
        << QList<int>{1} << -1 << QList<int>{} << true << QStringList{"", "", "-"} << "";
    QTest::newRow("after clearing a fill of the old station shows nothing")
        << QList<int>{1} << 0 << QList<int>{2} << true << QStringList{"", "", "-"} << "";
    // An id cell of 4294967295 reads -1: a station like any other, not "no station".
    QTest::newRow("after clearing a fill of a station with id -1 shows nothing")
        << QList<int>{1} << 0 << QList<int>{-1} << true << QStringList{"", "", "-"} << "";
}

void DetailPanelTest::steps()
{
    QFETCH(QList<int>, follow);
    QFETCH(int, fillFirst);
    QFETCH(QList<int>, fillIds);
    QFETCH(bool, clear);
    QStandardItemModel table(kTableRows, 3);
    FillTable(table);
    QWidget holder;
    DetailPanel panel(&table, kIdColumn, {{"A", 1}, {"B", 2}, {"N", -1}}, &holder, &holder);
    QCOMPARE(panel.View()->model(), panel.Model());
    for (int row = 0; row < 3; ++row)
        QCOMPARE(panel.Model()->item(row, 0)->text(), QString("ABN").mid(row, 1));

    for (int row : follow)
        panel.Follow(row);
    if (clear)
        panel.Clear();
    if (fillFirst >= 0) {
        RewriteTable(table, fillFirst, fillIds);
        panel.AfterFill(fillFirst, QVector<int>::fromList(fillIds));
    }
    QTEST(Values(panel), "values");
    const std::optional<int> selected = panel.SelectedStationId();
    QTEST(selected ? QString::number(*selected) : QString(), "selected");
}

QTEST_MAIN(DetailPanelTest)
#include "DetailPanelTest.moc"
