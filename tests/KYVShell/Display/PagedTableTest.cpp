// The paged-table unit: paging arithmetic, the fill cursor and the clearing policies,
// on one real table of 18 rows.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include "KYVQTableView.h"
#include "PagedTable.h"
#include "StyledItemDelegate.h"
#include "support/LogCapture.h"

namespace {

// Every test table has 18 rows of 3 columns, so the rows checked below run from 0 to 17.
constexpr int kRows = 18;
constexpr int kColumns = 3;

PagedTable::Layout TestLayout(PagedTable::ClearPolicy policy)
{
    // The "Test" name prefixes the object names other slots look up, such as TestTableView and
    // TestTotalLabel. kRows is passed twice, and the tests rely on both a start of 18 hidden rows
    // and 18 entries to a page (a total of 37 reads as 3 pages).
    return {"Test", kRows, kColumns, kRows, "总数:", policy};
}

// The texts of one fill: entry k of session s reads "s<s>e<k>" in column 0.
QVector<QStringList> Entries(int sessionId, int count)
{
    // Entries(5, 2) yields {"s5e0", "b", "c"} and {"s5e1", "b", "c"}. Only column 0 tells entries
    // apart, and the fixed "c" is what refillReTextsTheSameItems reads back at row 17.
    QVector<QStringList> rows;
    for (int k = 0; k < count; ++k)
        rows.append({QString("s%1e%2").arg(sessionId).arg(k), "b", "c"});
    return rows;
}

// Each model row as the operator sees it: its column-0 text, or "#" when hidden.
QStringList Shown(const PagedTable& table)
{
    QStringList shown;
    for (int row = 0; row < table.Model()->rowCount(); ++row) {
        const QStandardItem* item = table.Model()->item(row, 0);
        // A hidden row reads "#" whatever its text, and an empty shown row reads "". "?" marks a
        // shown row with no item in column 0, so none of the three cases can be mistaken for
        // another.
        shown.append(table.View()->isRowHidden(row) ? QString("#") : (item ? item->text() : QString("?")));
    }
    return shown;
}

// Expands runs into a flat list: Expect({{"s6e%1", 2}, {"#", 2}}) gives s6e0, s6e1, #, #. The
// counter restarts at 0 for each run, as each fill numbers its own entries from e0.
QStringList Expect(std::initializer_list<std::pair<QString, int>> runs)
{
    QStringList out;
    for (const auto& run : runs) {
        for (int i = 0; i < run.second; ++i)
            out.append(run.first.contains("%1") ? run.first.arg(i) : run.first);
    }
    return out;
}

} // namespace

// Each slot builds its own table on a fresh page widget, so no state carries over from one slot to
// the next.
class PagedTableTest : public QObject
{
    Q_OBJECT

private slots:
    void pagerAfterFill_data();
    void pagerAfterFill();
    void fill_data();
    void fill();
    void fillReportsTheFirstRowItWrote_data();
    void fillReportsTheFirstRowItWrote();
    void refillReTextsTheSameItems();
    void shortRowsLeaveTheOtherColumnsEmpty_data();
    void shortRowsLeaveTheOtherColumnsEmpty();
    void unchangedRefillRaisesNoChange();
    void pagingBarFollowsTheFill();
    void prevAndNextMoveOnlyTheLabel();
    void clearHookRunsOnEveryClearing();
    void createdRowsStopAtTheBoundWithOneLogLinePerAnswer();
    void viewIsSetUpAsEveryDisplayTable();
};

void PagedTableTest::pagerAfterFill_data()
{
    // total is the count a fill reports, size the rows per page, and current the page the label
    // shows before the fill. The last four columns are what PagerAfterFill should give back.
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    // Zero stations still make one page, with both buttons off.
    QTest::newRow("no station still shows one page") << 0 << 18 << 1 << 1 << 1 << false << false;
    QTest::newRow("18 stations fit one page") << 18 << 18 << 1 << 1 << 1 << false << false;
    QTest::newRow("19 stations need a second page") << 19 << 18 << 1 << 2 << 1 << false << true;
    QTest::newRow("37 stations need three pages") << 37 << 18 << 2 << 3 << 2 << true << true;
    QTest::newRow("UPD: 50 clients fit one page") << 50 << 50 << 1 << 1 << 1 << false << false;
    QTest::newRow("UPD: 51 clients need two pages") << 51 << 50 << 1 << 2 << 1 << false << true;
    // 36 over 18 is 2 pages, so page 3 is lowered to 2; Prev stays on and Next goes off.
    QTest::newRow("page 3 of 3 shrinks to 2 pages") << 36 << 18 << 3 << 2 << 2 << true << false;
    // Prev is judged on the page before it was lowered: page 2 had a page before it, so Prev stays
    // on although only one page is left.
    QTest::newRow("page 2 of 2 drops to one page, Prev stays") << 18 << 18 << 2 << 1 << 1 << true << false;
    // -18 counts as 0 stations: one page, neither button.
    QTest::newRow("a negative total counts as none") << -18 << 18 << 1 << 1 << 1 << false << false;
    QTest::newRow("a negative total lowers page 2 to 1") << -18 << 18 << 2 << 1 << 1 << true << false;
    // A current page of 0 is neither raised nor lowered, and Next is still on because there are 3
    // pages.
    QTest::newRow("a page label that is no number stays 0") << 37 << 18 << 0 << 3 << 0 << false << true;
}

void PagedTableTest::pagerAfterFill()
{
    QFETCH(int, total);
    QFETCH(int, size);
    QFETCH(int, current);
    // PagerAfterFill is a free function of three ints, so the arithmetic is checked here with no
    // table or widgets.
    const PagerState state = PagerAfterFill(total, size, current);
    QTEST(state.pages, "pages");
    QTEST(state.current, "shown");
    QTEST(state.prevEnabled, "prev");
    QTEST(state.nextEnabled, "next");
}

void PagedTableTest::fill_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QList<int>>("fills");  // session id, entry count, session id, entry count, ...
    QTest::addColumn<QStringList>("shown");

    // A fill with the same session id as the last one continues below the rows already written: 10
    // rows, then 8, reach row 17 exactly.
    QTest::newRow("one session id twice: 10 + 8 entries fill rows 0-17")
        << int(PagedTable::HideRows) << QList<int>{5, 10, 5, 8}
        << Expect({{"s5e%1", 10}}) + Expect({{"s5e%1", 8}});
    // HideRows: the 15 rows the new fill doesn't write are hidden rather than shown empty.
    QTest::newRow("a new id clears first and writes from row 0")
        << int(PagedTable::HideRows) << QList<int>{5, 10, 6, 3} << Expect({{"s6e%1", 3}, {"#", 15}});
    QTest::newRow("19 entries into 18 rows drop the last")
        << int(PagedTable::HideRows) << QList<int>{5, 19} << Expect({{"s5e%1", 18}});
    // The first 15 rows fill up, then 3 of the next 8 entries fill rows 15 to 17 and 5 are
    // dropped. The third fill of 2 finds no row left and drops both.
    QTest::newRow("entries beyond the last row over two answers are dropped")
        << int(PagedTable::HideRows) << QList<int>{5, 15, 5, 8, 5, 2}
        << Expect({{"s5e%1", 15}}) + Expect({{"s5e%1", 3}});
    QTest::newRow("no entry on a new id hides every row")
        << int(PagedTable::HideRows) << QList<int>{5, 4, 6, 0} << Expect({{"#", 18}});
    // KeepRows: rows 3 to 9, written by the first fill, stay shown with their text cleared. Rows
    // 10 to 17 were never written and stay hidden as they started.
    QTest::newRow("KeepRows: fewer entries leave empty rows shown")
        << int(PagedTable::KeepRows) << QList<int>{5, 10, 6, 3} << Expect({{"s6e%1", 3}, {"", 7}, {"#", 8}});
    // RemoveRows: the model shrinks to the 3 written rows.
    QTest::newRow("RemoveRows: the table holds exactly the rows written")
        << int(PagedTable::RemoveRows) << QList<int>{5, 10, 6, 3} << Expect({{"s6e%1", 3}});
    // RemoveRows: the second fill of 5 adds rows 15 to 19, past the 18 the table started with.
    QTest::newRow("RemoveRows: rows beyond the page are created")
        << int(PagedTable::RemoveRows) << QList<int>{5, 15, 5, 5} << Expect({{"s5e%1", 15}, {"s5e%1", 5}});
}

void PagedTableTest::fill()
{
    QFETCH(int, policy);
    QFETCH(QList<int>, fills);
    QWidget page;
    PagedTable table(TestLayout(PagedTable::ClearPolicy(policy)), &page, &page);
    // Before any fill every row is hidden.
    QCOMPARE(Shown(table), Expect({{"#", kRows}}));
    // Walks the list in pairs; a trailing odd entry is ignored.
    for (int i = 0; i + 1 < fills.size(); i += 2)
        table.Fill(fills[i], Entries(fills[i], fills[i + 1]), 100);
    QTEST(Shown(table), "shown");
}

// Fills as in fill(): session id and entry count pairs; each fill's returned row.
void PagedTableTest::fillReportsTheFirstRowItWrote_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QList<int>>("fills");
    QTest::addColumn<QList<int>>("firsts");
    QTest::newRow("a new id writes from row 0")
        << int(PagedTable::HideRows) << QList<int>{5, 4, 6, 3} << QList<int>{0, 0};
    // Fills of 4 and then 3 start at rows 0 and 4. An empty fill returns 7 and leaves the cursor
    // there, so the next fill also starts at 7.
    QTest::newRow("the same id writes below the rows written")
        << int(PagedTable::HideRows) << QList<int>{5, 4, 5, 3, 5, 0, 5, 2} << QList<int>{0, 4, 7, 7};
    // KeepRows: the second fill writes only rows 15 to 17, but the cursor moves by all 5 entries,
    // so the third fill reports 20.
    QTest::newRow("rows beyond the model count too")
        << int(PagedTable::KeepRows) << QList<int>{5, 15, 5, 5, 5, 1} << QList<int>{0, 15, 20};
    // RemoveRows: 1200 entries leave 1000 rows, yet the next fill of the same id reports 1200. A
    // new id goes back to 0.
    QTest::newRow("RemoveRows: rows dropped for the bound count too")
        << int(PagedTable::RemoveRows) << QList<int>{5, 1200, 5, 10, 6, 2} << QList<int>{0, 1200, 0};
}

void PagedTableTest::fillReportsTheFirstRowItWrote()
{
    QFETCH(int, policy);
    QFETCH(QList<int>, fills);
    QWidget page;
    PagedTable table(TestLayout(PagedTable::ClearPolicy(policy)), &page, &page);
    QList<int> firsts;
    for (int i = 0; i + 1 < fills.size(); i += 2)
        firsts.append(table.Fill(fills[i], Entries(fills[i], fills[i + 1]), 100));
    QTEST(firsts, "firsts");
}

void PagedTableTest::refillReTextsTheSameItems()
{
    QWidget page;
    PagedTable table(TestLayout(PagedTable::HideRows), &page, &page);
    QVector<QStandardItem*> items;
    // Records all 54 item pointers before any fill, to show that refills reuse them.
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            items.append(table.Model()->item(row, column));
    }
    QSignalSpy inserted(table.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(table.Model(), &QAbstractItemModel::rowsRemoved);
    table.Fill(1, Entries(1, 18), 18);
    table.Fill(2, Entries(2, 7), 7);
    table.Fill(3, Entries(3, 18), 18);
    // No row is inserted or removed across a full, a short and a full fill: HideRows only changes
    // texts and hiding.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    QVector<QStandardItem*> after;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            after.append(table.Model()->item(row, column));
    }
    QCOMPARE(after, items);
    // Row 17, column 2 holds the third fill's text, so the row hidden by the short fill was
    // written again.
    QCOMPARE(table.Model()->item(17, 2)->text(), QString("c"));
    // The centred alignment set on the items survives the refills, which replace only text.
    QCOMPARE(table.Model()->item(0, 0)->textAlignment(), Qt::Alignment(Qt::AlignCenter));
}

void PagedTableTest::shortRowsLeaveTheOtherColumnsEmpty_data()
{
    QTest::addColumn<int>("policy");
    QTest::newRow("HideRows") << int(PagedTable::HideRows);
    QTest::newRow("KeepRows") << int(PagedTable::KeepRows);
}

void PagedTableTest::shortRowsLeaveTheOtherColumnsEmpty()
{
    QFETCH(int, policy);
    QWidget page;
    PagedTable table(TestLayout(PagedTable::ClearPolicy(policy)), &page, &page);
    table.Fill(1, Entries(1, 5), 5);
    // Rows of one and two texts: the columns they don't reach are emptied, not left holding the
    // first fill's "b" and "c".
    table.Fill(2, QVector<QStringList>{{"x"}, {"y", "z"}}, 2);
    // Row 2 lies beyond the second fill and has all three texts cleared under both policies.
    const QStringList expected[] = {{"x", "", ""}, {"y", "z", ""}, {"", "", ""}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < kColumns; ++column)
            QCOMPARE(table.Model()->item(row, column)->text(), expected[row][column]);
    }
}

void PagedTableTest::unchangedRefillRaisesNoChange()
{
    // A page refilled with the values it shows changes no cell: nothing to lay out
    // or repaint again.
    QWidget page;
    PagedTable table(TestLayout(PagedTable::HideRows), &page, &page);
    QVector<QStringList> rows = Entries(1, 7);
    table.Fill(1, rows, 7);
    QSignalSpy changed(table.Model(), &QAbstractItemModel::dataChanged);
    // The new id clears and rewrites, yet no cell's text differs, so no dataChanged is raised.
    table.Fill(2, rows, 7);
    QCOMPARE(changed.count(), 0);
    rows[3][1] = "changed";
    table.Fill(3, rows, 7);
    // One changed cell gives exactly one dataChanged.
    QCOMPARE(changed.count(), 1);
    // The column-0 texts are still those of session 1, because rows was built once; rows 7 to 17
    // stay hidden.
    QCOMPARE(Shown(table), Expect({{"s1e%1", 7}, {"#", 11}}));
}

void PagedTableTest::pagingBarFollowsTheFill()
{
    QWidget page;
    PagedTable table(TestLayout(PagedTable::HideRows), &page, &page);
    auto* total = page.findChild<QLabel*>("TestTotalLabel");
    auto* pages = page.findChild<QLabel*>("TestPageCountLabel");
    auto* current = page.findChild<QLabel*>("TestCurrentPageLabel");
    auto* prev = page.findChild<QPushButton*>("TestPrevBtn");
    auto* next = page.findChild<QPushButton*>("TestNextBtn");
    QVERIFY(total && pages && current && prev && next);
    // Before any fill: total 0, one page, page 1, both buttons off.
    QCOMPARE(QStringList({total->text(), pages->text(), current->text()}), QStringList({"0", "1", "1"}));
    QVERIFY(!prev->isEnabled() && !next->isEnabled());

    // Only 18 entries are written, but the total of 37 sets the pager: 3 pages, with Next on.
    table.Fill(1, Entries(1, 18), 37);
    QCOMPARE(QStringList({total->text(), pages->text(), current->text()}), QStringList({"37", "3", "1"}));
    QVERIFY(!prev->isEnabled() && next->isEnabled());

    // On page 3 of 3 the total shrinks to two pages: the label is lowered, the buttons
    // are judged on page 3, and the next request asks for page 2.
    table.Next();
    table.Next();
    QCOMPARE(table.CurrentPage(), 3);
    table.Fill(2, Entries(2, 1), 36);
    QCOMPARE(QStringList({total->text(), pages->text(), current->text()}), QStringList({"36", "2", "2"}));
    QVERIFY(prev->isEnabled() && !next->isEnabled());
    QCOMPARE(table.CurrentPage(), 2);

    // A negative total shows as 0 with one page, and the page label returns to 1.
    table.Fill(3, Entries(3, 0), -18);
    QCOMPARE(QStringList({total->text(), pages->text(), current->text()}), QStringList({"0", "1", "1"}));

    table.Fill(4, Entries(4, 0), 37);
    // ResetPaging returns the labels to their first state, although the last fill reported 37.
    table.ResetPaging();
    QCOMPARE(QStringList({total->text(), pages->text(), current->text()}), QStringList({"0", "1", "1"}));
}

void PagedTableTest::prevAndNextMoveOnlyTheLabel()
{
    QWidget page;
    PagedTable table(TestLayout(PagedTable::HideRows), &page, &page);
    table.Fill(1, Entries(1, 18), 37);
    // Prev and Next only change the page number, clamped to 1 and the page count.
    table.Prev();
    QCOMPARE(table.CurrentPage(), 1);  // Prev on page 1 stays
    table.Next();
    table.Next();
    table.Next();
    QCOMPARE(table.CurrentPage(), 3);  // Next on the last page stays
    table.Prev();
    QCOMPARE(table.CurrentPage(), 2);
    // The rows of page 1 stay until the next answer replaces them.
    QCOMPARE(table.Model()->item(0, 0)->text(), QString("s1e0"));
}

void PagedTableTest::clearHookRunsOnEveryClearing()
{
    QWidget page;
    PagedTable table(TestLayout(PagedTable::RemoveRows), &page, &page);
    int calls = 0;
    // The hook counts clearings.
    table.SetAfterClear([&] { ++calls; });
    // The first fill clears even on a new table, since its id is new. The second fill, with the
    // same id, continues without clearing.
    table.Fill(1, Entries(1, 3), 3);
    table.Fill(1, Entries(1, 3), 6);
    QCOMPARE(calls, 1);
    table.Clear();
    // An explicit Clear runs the hook too and, under RemoveRows, leaves no row.
    QCOMPARE(calls, 2);
    QCOMPARE(table.Model()->rowCount(), 0);
}

void PagedTableTest::createdRowsStopAtTheBoundWithOneLogLinePerAnswer()
{
    OrvaneTest::LogCapture log;
    QVERIFY(log.Ok());
    QWidget page;
    PagedTable table(TestLayout(PagedTable::RemoveRows), &page, &page);
    // A normal page and its continuation append in order, and log nothing.
    table.Fill(1, Entries(1, 20), 40);
    // Session 1 again: although its texts read s2, this fill continues at row 20, because only the
    // id decides.
    table.Fill(1, Entries(2, 20), 40);
    QCOMPARE(Shown(table), Expect({{"s1e%1", 20}, {"s2e%1", 20}}));
    QVERIFY(log.Texts("PagedTable::").empty());

    // An answer beyond the bound and a continuation of it: one line each.
    const int bound = 1000;
    // A new id clears the 40 rows. The 1500 entries stop at 1000 rows, and the single log line
    // names the 500 dropped.
    table.Fill(3, Entries(3, bound + 500), 9000);
    // The continuation finds no room: all 10 entries are dropped, with a second line, making two.
    table.Fill(3, Entries(4, 10), 9000);
    QCOMPARE(table.Model()->rowCount(), bound);
    QCOMPARE(table.Model()->item(bound - 1, 0)->text(), QString("s3e%1").arg(bound - 1));
    const std::vector<std::string> fills = log.Texts("PagedTable::Fill:");
    QCOMPARE(fills.size(), size_t(2));
    QVERIFY(fills[0].find(" 500 row") != std::string::npos);

    // Rows added one by one stop there too, with one line for the run of them.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!table.AppendCreatedRow({new QStandardItem("x"), new QStandardItem("y")}));
    QCOMPARE(table.Model()->rowCount(), bound);
    QCOMPARE(log.Texts("PagedTable::AppendCreatedRow:").size(), size_t(1));
    table.Clear();
    // After Clear there is room again, and a row of one item is accepted.
    QVERIFY(table.AppendCreatedRow({new QStandardItem("x")}));
    QCOMPARE(Shown(table), QStringList({"x"}));
}

void PagedTableTest::viewIsSetUpAsEveryDisplayTable()
{
    QWidget page;
    PagedTable table(TestLayout(PagedTable::HideRows), &page, &page);
    KYVQTableView* view = table.View();
    // The view's object name comes from the layout's "Test" prefix.
    QCOMPARE(view->objectName(), QString("TestTableView"));
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(view->horizontalHeader()->stretchLastSection());
    QVERIFY(!view->horizontalHeader()->highlightSections());
    QVERIFY(view->verticalHeader()->isHidden());
    // The delegate must be a StyledItemDelegate whose parent is the view.
    auto* delegate = dynamic_cast<StyledItemDelegate*>(view->itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->parent(), view);
}

QTEST_MAIN(PagedTableTest)
#include "PagedTableTest.moc"
