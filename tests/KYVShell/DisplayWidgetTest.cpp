// The station display's frame: log panes, paging readers, login switches, the
// first page shown, navigation, column widths, context menus and their enabling.
#include <QtTest>

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTranslator>
#include <QWheelEvent>

#include "DisplayWidget.h"
#include "KYVQTableView.h"
#include "StationRows.h"
#include "StyledItemDelegate.h"
#include "TableColumns.h"
#include "support/LogPaneModel.h"
#include "support/DisplayAnswers.h"
#include "support/StationMessages.h"
#include "support/WaitUntil.h"

namespace {

// Counts the paint events a widget gets from its construction on.
class PaintCounter : public QObject
{
public:
    // The filter is installed on construction, so paints already queued before it still count if
    // they arrive later; callers flush pending events first when only later paints should count.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    // Raised once for each paint event the filter sees, and read directly by the case.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets every event, paints included, go on to the widget, so counting
        // never changes what the widget draws.
        return false;
    }
};

// Finds a paged table through its page label, since the label and the table share a parent page
// widget. Yields null when no label with that prefix exists, so callers check the result before
// use.
QTableView* TableOf(DisplayWidget& display, const QString& prefix)
{
    auto* label = display.findChild<QLabel*>(prefix + "CurrentPageLabel");
    return label ? label->parentWidget()->findChild<QTableView*>() : nullptr;
}

QStringList Lines(QTextEdit* edit)
{
    // Each message ends with a line break, so the list ends with an empty string after the last
    // line; the text lines start at index 0, newest first.
    return edit->toPlainText().split('\n');
}

KYVQTableView* ViewOf(DisplayWidget& display, const QString& prefix)
{
    // Looks the view up by its object name, the prefix followed by "TableView", and yields null
    // when no such child exists.
    return display.findChild<KYVQTableView*>(prefix + "TableView");
}

// Keeps the texts in the order the view lists its actions, which is the order its context menu
// shows them.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts.append(action->text());
    return texts;
}

// "1" for each action that is enabled, "0" for each that is not.
QString EnabledFlags(const QList<QAction*>& actions)
{
    // One character per action, in list order, so a data row can state a whole menu as one string
    // such as "11011".
    QString flags;
    for (const QAction* action : actions)
        flags += action->isEnabled() ? '1' : '0';
    return flags;
}

// Global because a Qt message handler is a plain function and cannot capture state; it is cleared
// before each use.
QStringList g_Warnings;

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Only warnings are kept; debug, info and critical messages are dropped.
    if (type == QtWarningMsg)
        g_Warnings.append(message);
}

// The six context-menu entries that the login switches enable and disable; the other menu entries
// keep the state they were built with.
const char* const kSwitchedEntries[] = {"停止基站", "浏览移动站", "停止移动站", "修改", "删除", "添加"};

// True only on an exact text match with one of the six entries, each decoded from UTF-8 before
// comparing.
bool IsSwitched(const QAction* action)
{
    for (const char* text : kSwitchedEntries) {
        if (action->text() == QString::fromUtf8(text))
            return true;
    }
    return false;
}

// A page answer of the base or rover table with entries entries (empty ones) and that total.
void FillPage(DisplayWidget& display, const QString& prefix, int entries, int total, int sessionId)
{
    // Any prefix other than "Base" builds a rover answer.
    if (prefix == "Base") {
        StationInfoMsg::BaseStationInfoResponse answer;
        // Ids run from 1 to entries and every other field keeps its default, so the rows differ
        // only in id.
        for (int i = 0; i < entries; ++i)
            answer.add_base_station_info()->set_id(static_cast<uint32_t>(i + 1));
        // The total may exceed the entries sent; it alone sets the page count, e.g. 18 entries
        // with a total of 54 give three pages of 18.
        answer.set_total_count(total);
        // Hands the answer to the display under the given session id through the support helper.
        OrvaneTest::FillBases(display, answer, sessionId);
    } else {
        StationInfoMsg::RoverStationInfoResponse answer;
        for (int i = 0; i < entries; ++i)
            answer.add_rover_station_info()->set_id(static_cast<uint32_t>(i + 1));
        answer.set_total_count(total);
        OrvaneTest::FillRovers(display, answer, sessionId);
    }
}

// One rover whose every shown field differs from the others.
StationInfoMsg::RoverStationInfo DistinctRover()
{
    // Values chosen so each cell shows its formatting: 2048 appears as "2048B/S", 1536 as
    // "1.500KB" (1536 / 1024), 3661 seconds as one hour, one minute and one second (3600 + 60 +
    // 1), and speed 10 as "36.0 km/h" (10 × 3.6).
    StationInfoMsg::RoverStationInfo rover;
    rover.set_rover_station_name("r1");
    rover.set_access_point("MP01");
    rover.set_station_name("JD01");
    rover.set_send_speed(2048);
    rover.set_cumulative_data(1536);
    rover.set_online_time("2024-05-01 08:00:00");
    rover.set_cumulative_time(3661);
    // Status 4 is the code that the English translation shows as a fixed solution.
    rover.set_gps_status(4);
    rover.set_used_sat_num(17);
    rover.set_diff_time(1.5);
    // Decimal degrees turn into degrees and minutes in the table: 30.5 gives 30°30', 120.25 gives
    // 120°15', 30.75 gives 30°45', 120.5 gives 120°30'; heights print with six decimals.
    rover.mutable_base_station_blh()->set_b(30.5);
    rover.mutable_base_station_blh()->set_l(120.25);
    rover.mutable_base_station_blh()->set_h(12.5);
    rover.mutable_rover_station_blh()->set_b(30.75);
    rover.mutable_rover_station_blh()->set_l(120.5);
    rover.mutable_rover_station_blh()->set_h(13.25);
    rover.set_offline_time("2024-05-01 09:00:00");
    rover.set_ip("10.0.0.7");
    rover.set_port(2101);
    // The refill's moved rover keeps this id, while the other rover there gets id 7.
    rover.set_id(42);
    OrvaneTest::SetGpsTime(rover.mutable_gps_time(), 2018, 3, 5, 8, 7, 12.5);
    rover.set_speed(10);
    return rover;
}

// Reads every cell of the row through the display role; an empty cell gives an empty string, so
// the list length equals the column count.
QStringList RowTexts(const QStandardItemModel* model, int row)
{
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Reads one column top to bottom; used for the detail panel's value column.
QStringList ColumnTexts(const QStandardItemModel* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

// Each private slot is one Qt Test case; a slot with the _data suffix builds the rows its namesake
// runs once each, and QFETCH and QTEST read that row's columns by name.
class DisplayWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void firstMessageHasTimeAndLineBreak();
    void messagesGoOnTopAndPanesAreTrimmed();
    void messageTextIsNeverAFormat();
    void messageWithItsOwnLineBreakTakesTwoLines();
    void updPaneTakesTextUnchanged();
    void longRunKeepsPaneTextsAndNoUndoHistory_data();
    void longRunKeepsPaneTextsAndNoUndoHistory();
    void currentPageReaders_data();
    void currentPageReaders();
    void loginSwitchesOperations();
    void startsOnBaseStationPage();
    void clearingBaseTableHidesRows();
    void navigation_data();
    void navigation();
    void markedEntryIsThePageShown_data();
    void markedEntryIsThePageShown();
    void unmarkedEntryIsRepainted();
    void operationSwitchesTouchOnlyTheirSixEntries();
    void buildersSetHeadersHiddenColumnsAndDetailLabels();
    void adjustColumnWidths_data();
    void adjustColumnWidths();
    void menusListTheirEntriesInOrder();
    void everyTableIsSetUpAlike();
    void baseEntriesFollowPressAndRole_data();
    void baseEntriesFollowPressAndRole();
    void roverAndUserEntriesFollowPressAndRole_data();
    void roverAndUserEntriesFollowPressAndRole();
    void pagingButtonsMoveTheirTable();
    void constructionMakesEveryConnection();
    void englishTranslationCarriesMenuAndStateTexts();
    void visibleDetailTableIsOnTop_data();
    void visibleDetailTableIsOnTop();
    void wheelScrollsRoverDetailInShortWindow();
    void roverAnswerFillsEveryCellAndTheDetailPanel();
    void pagingAfterTheTotalDrops_data();
    void pagingAfterTheTotalDrops();
    void hiddenUpdPageWritesWhatItKeptWhenShown();
};

void DisplayWidgetTest::firstMessageHasTimeAndLineBreak()
{
    // Each case builds its own display, so its panes start empty.
    DisplayWidget display;
    display.AddTextEditInfo("abc");
    // A message goes to both the plain pane and the system pane.
    for (const char* name : {"LogTextEdit", "SystemLogTextEdit"}) {
        auto* edit = display.findChild<QTextEdit*>(name);
        QVERIFY(edit);
        QVERIFY(edit->isReadOnly());
        // Two blocks: the stamped line and the empty block after its trailing line break.
        QCOMPARE(edit->document()->blockCount(), 2);
        // The stamp is the date and the time to the second, then a colon and a space, then the
        // text unchanged; the trailing line break ends the line.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: abc\n$")
                    .match(edit->toPlainText()).hasMatch());
    }
}

void DisplayWidgetTest::messagesGoOnTopAndPanesAreTrimmed()
{
    DisplayWidget display;
    auto* edit = display.findChild<QTextEdit*>("LogTextEdit");
    auto* system = display.findChild<QTextEdit*>("SystemLogTextEdit");
    // A hundred messages stay below the trimming point, giving 100 lines plus the trailing empty
    // block.
    for (int i = 1; i <= 100; ++i)
        display.AddTextEditInfo(QString("m%1").arg(i));
    QCOMPARE(edit->document()->blockCount(), 101);
    // Newest on top: m100 is first and m1 sits at index 99.
    QVERIFY(Lines(edit).first().endsWith(": m100"));
    QVERIFY(Lines(edit).at(99).endsWith(": m1"));

    // The 101st message first drops the 80 oldest lines, then goes on top.
    display.AddTextEditInfo("m101");
    // The system pane is trimmed the same way although only the plain pane was checked above.
    for (QTextEdit* pane : {edit, system}) {
        // 100 lines minus the 80 dropped leave 20 (m81 to m100); m101 on top makes 21, and the
        // trailing empty block makes 22.
        QCOMPARE(pane->document()->blockCount(), 22);
        const QStringList lines = Lines(pane);
        QVERIFY(lines.first().endsWith(": m101"));
        QVERIFY(lines.at(20).endsWith(": m81"));
        // The empty block after the last line break.
        QCOMPARE(lines.at(21), QString());
    }
}

void DisplayWidgetTest::messageTextIsNeverAFormat()
{
    DisplayWidget display;
    // Percent signs and printf-like sequences must come out literally in both panes and in the log
    // file.
    display.AddTextEditInfo("100% %d %s %n");
    for (const char* name : {"LogTextEdit", "SystemLogTextEdit"})
        QVERIFY(display.findChild<QTextEdit*>(name)->toPlainText().endsWith(": 100% %d %s %n\n"));
    // The display opened the log file in the working folder; the text is written unchanged.
    QFile log(QString("KYVShell_%1.log").arg(QDate::currentDate().toString("yyyy-MM-dd")));
    // The file is read whole; earlier cases and runs append to it, so only its newest line is
    // checked.
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // With a trailing line break the last element is empty, so the newest entry sits at size − 2.
    QVERIFY(lines.size() >= 2);
    // In the file the text follows an "[info]" level tag rather than the panes' stamp form.
    QVERIFY2(lines.at(lines.size() - 2).endsWith("[info] 100% %d %s %n"), lines.at(lines.size() - 2).constData());
}

void DisplayWidgetTest::messageWithItsOwnLineBreakTakesTwoLines()
{
    DisplayWidget display;
    // An embedded break splits the message into separate blocks, and only the first line carries
    // the stamp.
    display.AddTextEditInfo("first\nsecond");
    for (const char* name : {"LogTextEdit", "SystemLogTextEdit"}) {
        auto* edit = display.findChild<QTextEdit*>(name);
        // Three blocks: the stamped "first", the bare "second" and the trailing empty block.
        QCOMPARE(edit->document()->blockCount(), 3);
        QVERIFY(Lines(edit).at(0).endsWith(": first"));
        QCOMPARE(Lines(edit).at(1), QString("second"));
    }
}

void DisplayWidgetTest::updPaneTakesTextUnchanged()
{
    DisplayWidget display;
    auto* upd = display.findChild<QTextEdit*>("UpdLogTextEdit");
    // UPD entries go on top with no stamp and no added line break, so "b" after "a" reads "ba".
    display.AddUpdTextEditInfo("a");
    display.AddUpdTextEditInfo("b");
    QCOMPARE(upd->toPlainText(), QString("ba"));
    // The plain pane is not touched.
    QCOMPARE(display.findChild<QTextEdit*>("LogTextEdit")->toPlainText(), QString());
}

void DisplayWidgetTest::longRunKeepsPaneTextsAndNoUndoHistory_data()
{
    // Each row runs the whole 10000-message stream once.
    QTest::addColumn<bool>("shown");
    QTest::newRow("never shown") << false;
    // Shown panes take the messages of a moment in one edit; the page changes hide
    // and show each pane in turn, with event-loop turns in between.
    QTest::newRow("shown, pages switched") << true;
}

void DisplayWidgetTest::longRunKeepsPaneTextsAndNoUndoHistory()
{
    QFETCH(bool, shown);
    DisplayWidget display;
    auto* plain = display.findChild<QTextEdit*>("LogTextEdit");
    auto* system = display.findChild<QTextEdit*>("SystemLogTextEdit");
    auto* upd = display.findChild<QTextEdit*>("UpdLogTextEdit");
    auto* tabs = display.findChild<QTabWidget*>("UPDLBTabWidget");
    if (shown) {
        // A real window, so the panes lay out and paint while the text grows.
        display.resize(1200, 800);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
    }
    // The expected texts are built by the support model from the same inserts; the plain one uses
    // "T: " where the display writes a time stamp.
    QString plainModel;
    QString updModel;
    // Two-line messages and computation entries without a line break shift
    // where the trimming falls.
    for (int i = 1; i <= 10000; ++i) {
        // Every 1000th message changes page: even thousands show the base page, odd thousands the
        // UPD page, and the UPD log tab goes to index 1 on multiples of 3000, otherwise to 0.
        if (shown && i % 1000 == 0) {
            if (i % 2000 == 0)
                display.BaseStationBtnClickedSlot();
            else
                display.UpdServerClickedSlot();
            tabs->setCurrentIndex(i % 3000 == 0 ? 1 : 0);
        }
        // Every 97th message lets queued layout and paint events run in the middle of the stream.
        if (shown && i % 97 == 0)
            QCoreApplication::processEvents();
        // Every 7th message holds its own line break and so adds a second line.
        const QString message = i % 7 == 0 ? QString("m%1\nmore").arg(i) : QString("m%1").arg(i);
        display.AddTextEditInfo(message);
        LogPaneModelInsert(plainModel, "T: " + message + "\n");
        // Every 3rd UPD entry has no line break, so it joins the line that was on top.
        const QString entry = i % 3 == 0 ? QString("u%1").arg(i) : QString("u%1\n").arg(i);
        display.AddUpdTextEditInfo(entry);
        LogPaneModelInsert(updModel, entry);
    }
    // Matches a stamp at the start of the text or after a break; the capture keeps that break when
    // the stamp is replaced by "T: ".
    const QRegularExpression stamp("(^|\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: ");
    for (QTextEdit* pane : {plain, system})
        QCOMPARE(pane->toPlainText().replace(stamp, "\\1T: "), plainModel);
    QCOMPARE(upd->toPlainText(), updModel);
    for (QTextEdit* pane : {plain, system, upd}) {
        // Neither inserting nor trimming may leave undo steps in any of the three panes.
        QVERIFY(!pane->document()->isUndoAvailable());
        QCOMPARE(pane->document()->availableUndoSteps(), 0);
    }
}

void DisplayWidgetTest::currentPageReaders_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    // Three rows per paged table: a number, text that is not a number, and empty text.
    for (const char* prefix : {"Base", "Rover", "Upd", "PPPRAStation", "PPPRAUser"}) {
        QTest::addRow("%s page 3", prefix) << prefix << "3" << 3;
        QTest::addRow("%s not a number reads 0", prefix) << prefix << "x1" << 0;
        QTest::addRow("%s empty reads 0", prefix) << prefix << "" << 0;
    }
}

void DisplayWidgetTest::currentPageReaders()
{
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(int, page);
    DisplayWidget display;
    // Readers keyed by prefix, so one row checks its own table and then all the others.
    const QMap<QString, std::function<int()>> readers = {
        {"Base", [&] { return display.GetBaseStationCurrentPage(); }},
        {"Rover", [&] { return display.GetRoverStationCurrentPage(); }},
        {"Upd", [&] { return display.GetUpdClientCurrentPage(); }},
        {"PPPRAStation", [&] { return display.GetPPPRAStationCurrentPage(); }},
        {"PPPRAUser", [&] { return display.GetPPPRAUserCurrentPage(); }},
    };
    auto* label = display.findChild<QLabel*>(prefix + "CurrentPageLabel");
    QVERIFY(label);
    // Every table starts on page 1.
    QCOMPARE(readers[prefix](), 1);
    // The label is set directly, since the reader takes its page from the label text.
    label->setText(text);
    QCOMPARE(readers[prefix](), page);
    // The other tables keep their own page.
    for (auto it = readers.begin(); it != readers.end(); ++it) {
        if (it.key() != prefix)
            QCOMPARE(it.value()(), 1);
    }
}

void DisplayWidgetTest::loginSwitchesOperations()
{
    DisplayWidget display;
    // Checks the three navigation buttons, all 18 rows of the base, rover and user tables, and
    // every button on each of those tables' pages against one expected state.
    auto check = [&](bool enabled) {
        for (const char* name : {"BaseStationBtn", "MoveStationBtn", "MapBtn"})
            QCOMPARE(display.findChild<QPushButton*>(name)->isEnabled(), enabled);
        for (const char* prefix : {"Base", "Rover", "User"}) {
            QTableView* view = TableOf(display, prefix);
            QVERIFY(view);
            for (int row = 0; row < 18; ++row)
                QCOMPARE(view->isRowHidden(row), !enabled);
            QWidget* page = view->parentWidget();
            for (QPushButton* button : page->findChildren<QPushButton*>())
                QCOMPARE(button->isEnabled(), enabled);
        }
    };
    // Disable, enable, disable: each switch must fully undo the previous one, not just differ from
    // the state after construction.
    display.DisableOperations();
    check(false);
    display.EnableOperations();
    check(true);
    display.DisableOperations();
    check(false);

    // The role starts at 0 and then holds what was set.
    QCOMPARE(display.GetLoginUserRole(), 0);
    display.SetLoginUserRole(1);
    QCOMPARE(display.GetLoginUserRole(), 1);
}

void DisplayWidgetTest::startsOnBaseStationPage()
{
    DisplayWidget display;
    // isVisibleTo judges visibility relative to the display, so the check works without showing
    // the window.
    auto visible = [&](const char* name) { return display.findChild<QWidget*>(name)->isVisibleTo(&display); };
    QVERIFY(visible("StationWidget"));
    QVERIFY(visible("RLBottomWidget"));
    QVERIFY(!visible("QueryWidget"));
    QVERIFY(!visible("UPDServerWidget"));
    QVERIFY(!visible("UPDLBTabWidget"));
    QVERIFY(!display.findChild<QWidget*>("UpdServerBtn")->isVisibleTo(&display));
    // The caster user query starts with an empty mount point and type index 0.
    QCOMPARE(display.GetBaseQueryMountPoint(), QString());
    QCOMPARE(display.GetQueryUserTypeIndex(), 0);

    // The query action replaces the station page, and the data entry brings it back.
    display.QueryActionTriggredSlot();
    QVERIFY(visible("QueryWidget"));
    QVERIFY(!visible("StationWidget"));
    display.BaseStationBtnClickedSlot();
    QVERIFY(visible("StationWidget"));
    QVERIFY(!visible("QueryWidget"));
}

void DisplayWidgetTest::clearingBaseTableHidesRows()
{
    DisplayWidget display;
    // Rows are shown first, so their hiding below comes from the clear alone.
    display.EnableOperations();
    QTableView* view = TableOf(display, "Base");
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    // The base table holds 18 rows of 15 columns from construction on.
    QCOMPARE(model->rowCount(), 18);
    QCOMPARE(model->columnCount(), 15);
    // A known text in one cell shows that clearing empties cells and does not only hide rows.
    model->item(2, 3)->setText("MP01");
    display.ClearBaseStationTable();
    QCOMPARE(model->item(2, 3)->text(), QString());
    for (int row = 0; row < 18; ++row)
        QVERIFY(view->isRowHidden(row));
    // The rover table is cleared on its own.
    QVERIFY(!TableOf(display, "Rover")->isRowHidden(0));
}

void DisplayWidgetTest::navigation_data()
{
    QTest::addColumn<QString>("before");  // a slot run first, or "tab1": the rover tab chosen
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("detail");  // empty: no detail area
    QTest::addColumn<QString>("log");     // empty: no log area
    QTest::addColumn<QString>("marked");  // the one checkable and checked entry of the three shown

    // The start row runs no slot at all and checks the state right after construction.
    QTest::newRow("start: base tab and base details") << "" << "" << "StationWidget" << 0 << "BaseDetailTable"
                                                    << "LogPane" << "BaseStationBtn";
    QTest::newRow("users entry opens the rover tab") << "" << "MoveStationBtnClickedSlot" << "StationWidget" << 1
                                                     << "RoverDetailTable" << "LogPane" << "MoveStationBtn";
    QTest::newRow("data entry on the rover tab goes back to the base tab")
        << "MoveStationBtnClickedSlot" << "BaseStationBtnClickedSlot" << "StationWidget" << 0 << "BaseDetailTable"
        << "LogPane" << "BaseStationBtn";
    QTest::newRow("users entry from the caster user page") << "QueryActionTriggredSlot" << "MoveStationBtnClickedSlot"
                                                           << "StationWidget" << 1 << "RoverDetailTable" << "LogPane"
                                                           << "MoveStationBtn";
    // Choosing the tab switches the details but leaves the data entry marked.
    QTest::newRow("choosing the rover tab switches the details") << "" << "tab1" << "StationWidget" << 1
                                                                 << "RoverDetailTable" << "LogPane" << "BaseStationBtn";
    QTest::newRow("caster users: no detail area, marks kept") << "" << "QueryActionTriggredSlot" << "QueryWidget" << 0
                                                             << "" << "LogPane" << "BaseStationBtn";
    QTest::newRow("UPD clients: the log tabs instead of the plain pane")
        << "" << "UpdServerClickedSlot" << "UPDServerWidget" << 0 << "UpdDetailTable" << "UPDLBTabWidget"
        << "BaseStationBtn";
    QTest::newRow("PPP-RTK stations") << "" << "PPPRAStationClickedSlot" << "PPPRAStationWidget" << 0
                                      << "PPPRADetailHolder" << "LogPane" << "BaseStationBtn";
    QTest::newRow("PPP-RTK users: no detail area") << "" << "PPPRAUserClickedSlot" << "PPPRAUserWidget" << 0 << ""
                                                   << "LogPane" << "BaseStationBtn";
    QTest::newRow("back from the UPD page the plain pane returns")
        << "UpdServerClickedSlot" << "BaseStationBtnClickedSlot" << "StationWidget" << 0 << "BaseDetailTable"
        << "LogPane" << "BaseStationBtn";
    // The tab index and the marked entry stay as the rover step left them while the page changes.
    QTest::newRow("from the rover tab to PPP-RTK stations") << "MoveStationBtnClickedSlot" << "PPPRAStationClickedSlot"
                                                           << "PPPRAStationWidget" << 1 << "PPPRADetailHolder"
                                                           << "LogPane" << "MoveStationBtn";
}

void DisplayWidgetTest::navigation()
{
    QFETCH(QString, before);
    QFETCH(QString, slot);
    QFETCH(QString, page);
    QFETCH(QString, detail);
    QFETCH(QString, log);
    QFETCH(QString, marked);
    DisplayWidget display;
    auto* tabs = display.findChild<QTabWidget*>("StationTabWidget");
    // Runs the before step, then the slot step; an empty step is skipped, and invokeMethod returns
    // false, failing the case, when the display has no invokable member by that name.
    for (const QString& step : {before, slot}) {
        if (step == "tab1")
            tabs->setCurrentIndex(1);
        else if (!step.isEmpty())
            QVERIFY(QMetaObject::invokeMethod(&display, step.toLatin1().constData()));
    }
    // A missing widget counts as not visible, so a name absent from the display passes wherever
    // none is expected.
    auto visible = [&](const QString& name) {
        auto* widget = display.findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(&display);
    };
    // Of the six pages only the one the row names is visible.
    for (const char* name : {"StationWidget", "QueryWidget", "MapWidget", "UPDServerWidget", "PPPRAStationWidget",
                             "PPPRAUserWidget"})
        QCOMPARE(visible(name), page == name);
    QTEST(tabs->currentIndex(), "tab");
    QCOMPARE(visible("DetailArea"), !detail.isEmpty());
    // Detail tables are checked only when the area shows; inside it only the named one is visible.
    if (!detail.isEmpty()) {
        for (const char* name : {"BaseDetailTable", "RoverDetailTable", "UpdDetailTable", "PPPRADetailHolder"})
            QCOMPARE(visible(name), detail == name);
    }
    // The bottom widget shows whenever a log area is expected, and LogPane and UPDLBTabWidget each
    // show only in the rows that name them.
    QCOMPARE(visible("RLBottomWidget"), !log.isEmpty());
    QCOMPARE(visible("LogPane"), log == "LogPane");
    QCOMPARE(visible("UPDLBTabWidget"), log == "UPDLBTabWidget");
    // Only the marked button is checkable, and it is also checked; the other two are neither.
    for (const char* name : {"BaseStationBtn", "MoveStationBtn", "MapBtn"}) {
        QCOMPARE(display.findChild<QPushButton*>(name)->isCheckable(), marked == name);
        QCOMPARE(display.findChild<QPushButton*>(name)->isChecked(), marked == name);
    }
}

void DisplayWidgetTest::markedEntryIsThePageShown_data()
{
    // A button's object name is a click on that entry; "station" and "map" are the
    // main window's menu actions, which reach the slots below.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("marked");

    // A click on an entry already marked keeps it marked rather than toggling it off, as the
    // repeated rows below require.
    QTest::newRow("start") << QStringList() << "StationWidget" << "BaseStationBtn";
    QTest::newRow("users entry once") << QStringList({"MoveStationBtn"}) << "StationWidget" << "MoveStationBtn";
    QTest::newRow("users entry twice") << QStringList({"MoveStationBtn", "MoveStationBtn"}) << "StationWidget"
                                       << "MoveStationBtn";
    QTest::newRow("users entry three times") << QStringList({"MoveStationBtn", "MoveStationBtn", "MoveStationBtn"})
                                             << "StationWidget" << "MoveStationBtn";
    QTest::newRow("data entry twice") << QStringList({"BaseStationBtn", "BaseStationBtn"}) << "StationWidget"
                                      << "BaseStationBtn";
    QTest::newRow("users entry twice, then the data entry")
        << QStringList({"MoveStationBtn", "MoveStationBtn", "BaseStationBtn"}) << "StationWidget" << "BaseStationBtn";
    QTest::newRow("map entry") << QStringList({"MapBtn"}) << "MapWidget" << "MapBtn";
    QTest::newRow("map entry twice, then the users entry") << QStringList({"MapBtn", "MapBtn", "MoveStationBtn"})
                                                           << "StationWidget" << "MoveStationBtn";
    // The menu actions call the display's slots directly instead of clicking the buttons.
    QTest::newRow("menu's station action after the map entry twice") << QStringList({"MapBtn", "MapBtn", "station"})
                                                                     << "StationWidget" << "BaseStationBtn";
    QTest::newRow("menu's map action after the users entry twice")
        << QStringList({"MoveStationBtn", "MoveStationBtn", "map"}) << "MapWidget" << "MapBtn";
    QTest::newRow("menu's map action, then the map entry") << QStringList({"map", "MapBtn"}) << "MapWidget"
                                                           << "MapBtn";
}

void DisplayWidgetTest::markedEntryIsThePageShown()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, page);
    QFETCH(QString, marked);
    DisplayWidget display;
    // Shown, so mouse clicks reach the buttons and isVisible below reflects the real window.
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    // "station" and "map" call the slots; any other step is a button object name clicked with the
    // left button.
    for (const QString& step : steps) {
        if (step == "station")
            display.BaseStationBtnClickedSlot();
        else if (step == "map")
            display.MapMenuTriggeredSlot(KYV_MAP_TYPE_BAIDU);
        else
            QTest::mouseClick(display.findChild<QPushButton*>(step), Qt::LeftButton);
    }
    QVERIFY(display.findChild<QWidget*>(page)->isVisible());
    for (const char* name : {"BaseStationBtn", "MoveStationBtn", "MapBtn"})
        QCOMPARE(display.findChild<QPushButton*>(name)->isChecked(), marked == name);
}

// Qt drops the check of a button made uncheckable without repainting it, so the
// skin would go on drawing it as marked. The menu's station action, unlike a
// click, takes no focus that would repaint it anyway.
void DisplayWidgetTest::unmarkedEntryIsRepainted()
{
    DisplayWidget display;
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    auto* rover = display.findChild<QPushButton*>("MoveStationBtn");
    // Two clicks leave the rover entry checked, so the switch below has a check to drop.
    QTest::mouseClick(rover, Qt::LeftButton);
    QTest::mouseClick(rover, Qt::LeftButton);
    QVERIFY(rover->isChecked());
    // Flushes the paints queued by the clicks, so the counter sees only later ones.
    QCoreApplication::processEvents();
    PaintCounter paints(rover);
    // A direct slot call, which brings no focus change that would repaint the button on its own.
    display.BaseStationBtnClickedSlot();
    QVERIFY(!rover->isChecked());
    // Waits up to the shared slow-work limit for at least one paint of the unchecked button.
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, OrvaneTest::kSlowWorkMs);
}

void DisplayWidgetTest::operationSwitchesTouchOnlyTheirSixEntries()
{
    DisplayWidget display;
    QList<QAction*> all;
    // Gathers the context-menu actions of the five tables that have menus.
    for (const char* prefix : {"Base", "Rover", "User", "Upd", "PPPRAStation"})
        all += ViewOf(display, prefix)->actions();
    // 5 + 1 + 3 + 6 + 5 = 20 actions, matching the menu lists checked elsewhere; the PPP-RTK user
    // table has none.
    QCOMPARE(all.size(), 20);
    // The six that the switches touch, apart from the fourteen others.
    QSet<QAction*> switched;
    for (QAction* action : all) {
        if (IsSwitched(action))
            switched.insert(action);
    }
    // Exact text matches pick out six actions across all menus, one per listed text.
    QCOMPARE(switched.size(), 6);
    // Off, on, off: the six follow each call, while the fourteen others must be enabled and
    // visible in every state.
    for (bool on : {false, true, false}) {
        on ? display.EnableOperations() : display.DisableOperations();
        for (QAction* action : all) {
            const bool expected = switched.contains(action) ? on : true;
            QVERIFY2(action->isEnabled() == expected, qPrintable(action->text()));
            QVERIFY2(action->isVisible() == expected, qPrintable(action->text()));
        }
    }
}

void DisplayWidgetTest::buildersSetHeadersHiddenColumnsAndDetailLabels()
{
    DisplayWidget display;
    // Header text of a column as the model reports it for the horizontal orientation.
    auto header = [&](const char* prefix, int column) {
        return ViewOf(display, prefix)->model()->headerData(column, Qt::Horizontal).toString();
    };
    // Hidden column indices in ascending order, so the comparison checks the exact set.
    auto hidden = [&](const char* prefix) {
        QList<int> columns;
        QTableView* view = ViewOf(display, prefix);
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                columns.append(column);
        }
        return columns;
    };
    QCOMPARE(header("Base", 3), QString::fromUtf8("数据累计发送量"));
    QCOMPARE(header("Base", 14), QString("ID"));
    // Base columns 6 to 14 are hidden, leaving 0 to 5 shown.
    QCOMPARE(hidden("Base"), QList<int>({6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // The rover headers as the builder first sets them.
    QCOMPARE(header("Rover", 4), QString::fromUtf8("数据量"));
    QCOMPARE(header("Rover", 8), QString::fromUtf8("卫星数"));
    QCOMPARE(header("Rover", 21), QString::fromUtf8("基站距离"));
    QCOMPARE(header("Rover", 22), QString::fromUtf8("移动站速度"));
    // Rover columns 10 to 20 are hidden; 21 and 22 stay shown.
    QCOMPARE(hidden("Rover"), QList<int>({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    QCOMPARE(ViewOf(display, "Rover")->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(header("User", 0), QString::fromUtf8("用户角色"));
    QCOMPARE(header("User", 10), QString::fromUtf8("有效时间"));
    // User columns 0 and 9 are hidden.
    QCOMPARE(hidden("User"), QList<int>({0, 9}));
    QCOMPARE(ViewOf(display, "User")->model()->rowCount(), 18);

    // One checked row per entry: the panel, its row count, its hidden rows, and one row with the
    // label it carries.
    struct Panel { const char* name; int rows; QList<int> hiddenRows; int row; const char* label; };
    const Panel panels[] = {
        {"BaseDetailTable", 9, {6}, 0, "挂载点"},
        {"BaseDetailTable", 9, {6}, 8, "端口"},
        {"RoverDetailTable", 15, {6, 8}, 12, "GPS时间"},
        {"RoverDetailTable", 15, {6, 8}, 14, "和基站距离"},
    };
    for (const Panel& panel : panels) {
        auto* view = display.findChild<QTableView*>(panel.name);
        QVERIFY(view);
        const QAbstractItemModel* model = view->model();
        QCOMPARE(model->rowCount(), panel.rows);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("属性"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("值"));
        QCOMPARE(model->index(panel.row, 0).data().toString(), QString::fromUtf8(panel.label));
        // The value cells come with the first fill.
        QVERIFY(!model->index(panel.row, 1).data().isValid());
        // Every row other than the listed ones must be shown.
        for (int row = 0; row < panel.rows; ++row)
            QCOMPARE(view->isRowHidden(row), panel.hiddenRows.contains(row));
    }
    // The user detail table is built without rows and its holder stays hidden.
    auto* users = display.findChild<QTableView*>("UserDetailTable");
    QVERIFY(users);
    QCOMPARE(users->model()->rowCount(), 0);
    QVERIFY(users->parentWidget()->isHidden());
}

void DisplayWidgetTest::adjustColumnWidths_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<int>("width");
    // A right pane of 900 px: A = 700. The base, rover and user builders hide 9, 11 and 2
    // columns themselves.
    QTest::newRow("base stations as built, 9 hidden") << "Base" << 0 << 116;
    QTest::newRow("rovers as built share by 20, 11 hidden") << "Rover" << 0 << 77;
    QTest::newRow("caster users as built share the whole pane, 2 hidden") << "User" << 0 << 100;
    QTest::newRow("UPD clients, 12 hidden") << "Upd" << 12 << 77;
    QTest::newRow("PPP-RTK stations share by 14, 3 hidden") << "PPPRAStation" << 3 << 63;
    QTest::newRow("PPP-RTK users share the whole pane") << "PPPRAUser" << 0 << 180;
}

void DisplayWidgetTest::adjustColumnWidths()
{
    QFETCH(QString, prefix);
    QFETCH(int, hidden);
    DisplayWidget display;
    // The display's direct splitter child; its widget 1 is the right pane that the widths are
    // shared from.
    auto* mainSplitter = display.findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(mainSplitter);
    // Resizing the pane without showing the window fixes the width that the adjustment reads.
    mainSplitter->widget(1)->resize(900, 600);
    QHeaderView* header = ViewOf(display, prefix)->horizontalHeader();
    // Hide from the last columns, away from the PPP-RTK columns that get widths of their own.
    for (int i = 0; i < hidden; ++i)
        header->hideSection(header->count() - 1 - i);
    display.AdjustColumnWidths();
    // The default section size is the share each shown column gets.
    QTEST(header->defaultSectionSize(), "width");
    // PPP-RTK station columns 2 and 3 get 100 and column 10 gets 157, apart from the default.
    if (prefix == "PPPRAStation") {
        QCOMPARE(header->sectionSize(2), 100);
        QCOMPARE(header->sectionSize(3), 100);
        QCOMPARE(header->sectionSize(10), 157);
    }
    // Base column 0 stays user-resizable after the adjustment.
    QCOMPARE(ViewOf(display, "Base")->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // An empty two-column model gives each detail header sections to read; the view is set back to
    // no model so the stack model is not left attached.
    QStandardItemModel attributes(0, 2);
    for (const char* name : {"BaseDetailTable", "RoverDetailTable", "UpdDetailTable"}) {
        auto* detail = display.findChild<QTableView*>(name);
        detail->setModel(&attributes);
        QCOMPARE(detail->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        detail->setModel(nullptr);
    }
}

void DisplayWidgetTest::menusListTheirEntriesInOrder()
{
    DisplayWidget display;
    // Decodes each literal as UTF-8 so the list compares with the action texts.
    auto utf8 = [](std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* text : texts)
            list.append(QString::fromUtf8(text));
        return list;
    };
    QCOMPARE(Texts(ViewOf(display, "Base")->actions()), utf8({"停止基站", "删除基站", "加入白名单", "加入黑名单", "浏览移动站"}));
    QCOMPARE(Texts(ViewOf(display, "Rover")->actions()), utf8({"停止移动站"}));
    QCOMPARE(Texts(ViewOf(display, "User")->actions()), utf8({"修改", "删除", "添加"}));
    QCOMPARE(Texts(ViewOf(display, "Upd")->actions()),
             utf8({"添加站点", "修改站点", "删除站点", "停止站点", "连接站点", "连接所有站点"}));
    QCOMPARE(Texts(ViewOf(display, "PPPRAStation")->actions()),
             utf8({"添加站点", "删除站点", "停止站点", "连接站点", "连接所有站点"}));
    // The PPP-RTK user table has no menu actions.
    QVERIFY(ViewOf(display, "PPPRAUser")->actions().isEmpty());
    // Each table with entries shows its own action list as its context menu.
    for (const char* prefix : {"Base", "Rover", "User", "Upd", "PPPRAStation"})
        QCOMPARE(ViewOf(display, prefix)->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The list entries belong to the base detail table.
    const QList<QAction*> base = ViewOf(display, "Base")->actions();
    // Entries 2 and 3 are owned by the base detail table and entry 0 by the base view, though all
    // five are listed on the view.
    QCOMPARE(base[2]->parent(), display.findChild<QTableView*>("BaseDetailTable"));
    QCOMPARE(base[3]->parent(), display.findChild<QTableView*>("BaseDetailTable"));
    QCOMPARE(base[0]->parent(), ViewOf(display, "Base"));
    // The rover entry is built disabled.
    QVERIFY(!ViewOf(display, "Rover")->actions().first()->isEnabled());
}

void DisplayWidgetTest::everyTableIsSetUpAlike()
{
    DisplayWidget display;
    QList<QTableView*> views;
    // Six paged tables plus three detail tables, nine views in all.
    for (const char* prefix : {"Base", "Rover", "User", "Upd", "PPPRAStation", "PPPRAUser"})
        views.append(ViewOf(display, prefix));
    for (const char* name : {"BaseDetailTable", "RoverDetailTable", "UpdDetailTable"})
        views.append(display.findChild<QTableView*>(name));
    for (QTableView* view : views) {
        QVERIFY(view);
        // Every view is read-only, selects one item at a time and uses the custom delegate; a
        // failure names the view.
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY2(dynamic_cast<StyledItemDelegate*>(view->itemDelegate()), qPrintable(view->objectName()));
    }
}

void DisplayWidgetTest::baseEntriesFollowPressAndRole_data()
{
    QTest::addColumn<bool>("operationsOn");  // state before the press: after a super user's login, or not
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("state");      // column 4 of the pressed row
    QTest::addColumn<bool>("onCell");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("enabled");    // stop, remove, white list, black list, browse

    // The flags follow the menu order: stop, remove, white list, black list, browse.
    QTest::newRow("super, online: stop and black list") << true << 1 << "在线" << true << true << "11011";
    QTest::newRow("super, offline: no stop, no white list") << true << 1 << "下线" << true << true << "01011";
    // With a disabled state the stop entry keeps what the login switch left it: on after
    // EnableOperations, off after DisableOperations.
    QTest::newRow("super, disabled: white list, stop kept on") << true << 1 << "禁用" << true << true << "11101";
    QTest::newRow("super, disabled: white list, stop kept off") << false << 1 << "禁用" << true << true << "01101";
    // For a common user every entry but stop is enabled.
    QTest::newRow("common user: remove and browse only") << false << 0 << "在线" << true << true << "01111";
    // A hidden action also reports itself disabled.
    QTest::newRow("super, empty space hides every entry") << true << 1 << "在线" << false << false << "00000";
    QTest::newRow("common user, empty space hides every entry") << false << 0 << "在线" << false << false << "00000";
}

void DisplayWidgetTest::baseEntriesFollowPressAndRole()
{
    QFETCH(bool, operationsOn);
    QFETCH(int, role);
    QFETCH(QString, state);
    QFETCH(bool, onCell);
    DisplayWidget display;
    // Operations state first, then the role; the press then sets the entries.
    operationsOn ? display.EnableOperations() : display.DisableOperations();
    display.SetLoginUserRole(role);
    KYVQTableView* view = ViewOf(display, "Base");
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    // Column 4 of the pressed row holds the state the entries depend on.
    model->item(0, 4)->setText(state);
    // A row is selected beforehand, so clearing on an empty-space press can be seen.
    view->selectRow(0);
    const QModelIndex index = onCell ? model->index(0, 1) : QModelIndex();
    // Emitted as the view's own press signal, with the pressed index or an invalid one for empty
    // space.
    emit view->IsPressValidArea(onCell, index);
    const QList<QAction*> entries = view->actions();
    for (QAction* entry : entries)
        QTEST(entry->isVisible(), "visible");
    QTEST(EnabledFlags(entries), "enabled");
    // The selection survives a press on a cell and is cleared by a press on empty space.
    QCOMPARE(view->selectionModel()->hasSelection(), onCell);
}

void DisplayWidgetTest::roverAndUserEntriesFollowPressAndRole_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("onCell");
    QTest::addColumn<QString>("enabled");  // the table's entries in menu order
    QTest::addColumn<bool>("selected");    // the selection after the press
    // Before the press: operations on (all entries enabled, the rover entry too).
    QTest::newRow("rover, super, cell") << "Rover" << 1 << true << "1" << true;
    QTest::newRow("rover, super, empty space") << "Rover" << 1 << false << "0" << false;
    // For a common user the press changes nothing: the entry stays enabled and the selection
    // stays.
    QTest::newRow("rover, common user: untouched") << "Rover" << 0 << false << "1" << true;
    QTest::newRow("users, super, cell") << "User" << 1 << true << "111" << true;
    // Empty space for a super user leaves only Add enabled and drops the selection.
    QTest::newRow("users, super, empty space keeps Add") << "User" << 1 << false << "001" << false;
    QTest::newRow("users, common user: untouched") << "User" << 0 << false << "111" << true;
}

void DisplayWidgetTest::roverAndUserEntriesFollowPressAndRole()
{
    QFETCH(QString, prefix);
    QFETCH(int, role);
    QFETCH(bool, onCell);
    DisplayWidget display;
    // All entries start enabled, the rover entry included.
    display.EnableOperations();
    display.SetLoginUserRole(role);
    KYVQTableView* view = ViewOf(display, prefix);
    view->selectRow(0);
    QVERIFY(view->selectionModel()->hasSelection());
    // A cell press reports index (0, 0); an empty-space press an invalid index.
    emit view->IsPressValidArea(onCell, onCell ? view->model()->index(0, 0) : QModelIndex());
    QTEST(EnabledFlags(view->actions()), "enabled");
    QTEST(view->selectionModel()->hasSelection(), "selected");
}

void DisplayWidgetTest::pagingButtonsMoveTheirTable()
{
    DisplayWidget display;
    display.EnableOperations();
    StationInfoMsg::BaseStationInfoResponse base;
    // With 18 rows a page, 37 entries need three pages: 18 + 18 + 1.
    base.set_total_count(37);
    display.SetBaseStationInfo(&base, 1);
    UpdClientInfoMsg::ClientInfoResponse upd;
    upd.set_total_count(101);
    display.SetUpdClientInfo(&upd, 1);
    QCOMPARE(display.findChild<QLabel*>("BasePageCountLabel")->text(), QString("3"));
    QCOMPARE(display.findChild<QLabel*>("UpdPageCountLabel")->text(), QString("3"));
    // One click moves the base table to page 2, two clicks move the UPD table to page 3, and the
    // rover table stays on 1.
    QTest::mouseClick(display.findChild<QPushButton*>("BaseNextBtn"), Qt::LeftButton);
    QTest::mouseClick(display.findChild<QPushButton*>("UpdNextBtn"), Qt::LeftButton);
    QTest::mouseClick(display.findChild<QPushButton*>("UpdNextBtn"), Qt::LeftButton);
    QCOMPARE(display.GetBaseStationCurrentPage(), 2);
    QCOMPARE(display.GetUpdClientCurrentPage(), 3);
    QCOMPARE(display.GetRoverStationCurrentPage(), 1);
    // The buttons follow the next answer, which the refresh asks for page 2.
    display.SetBaseStationInfo(&base, 2);
    QTest::mouseClick(display.findChild<QPushButton*>("BasePrevBtn"), Qt::LeftButton);
    QCOMPARE(display.GetBaseStationCurrentPage(), 1);
    // The PPP-RTK paging buttons are connected to nothing.
    PPPRAInfoMsg::PPPRAStationInfoResponse stations;
    // A total of 40 enables Next, yet the click leaves the page at 1.
    stations.set_total_count(40);
    display.SetPPPRAStationInfo(&stations, 1);
    auto* next = display.findChild<QPushButton*>("PPPRAStationNextBtn");
    QVERIFY(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(display.GetPPPRAStationCurrentPage(), 1);
}

void DisplayWidgetTest::constructionMakesEveryConnection()
{
    // Installs a recorder, builds and destroys a display inside the inner scope, then restores the
    // previous handler; Qt reports a connection it cannot make with a warning naming
    // QObject::connect.
    g_Warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
    {
        DisplayWidget display;
    }
    qInstallMessageHandler(previous);
    QCOMPARE(g_Warnings.filter("QObject::connect"), QStringList());
}

void DisplayWidgetTest::englishTranslationCarriesMenuAndStateTexts()
{
    QTranslator english;
    // The compiled translation must sit beside the test executable.
    QVERIFY(english.load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
    // Installed before the display is built, so texts set at construction are translated.
    QVERIFY(QCoreApplication::installTranslator(&english));
    {
        DisplayWidget display;
        QCOMPARE(Texts(ViewOf(display, "Upd")->actions()),
                 QStringList({"Add", "Modify", "Delete", "Stop ", "Connect", "Connect all"}));
        QCOMPARE(Texts(ViewOf(display, "Base")->actions()),
                 QStringList({"Stop base", "Remove base", "Add to white list", "Add to black list", "Browse Rover"}));
        // 45 seconds is written with the seconds suffix and no space.
        QCOMPARE(display.FormatDuration(45), QString("45sec"));
        QCOMPARE(display.GetSolutionStatusText(4), QString("Fixed Solution"));
        QCOMPARE(OnlineStatusText(1), QString("Online"));
        // State 1 is translated while state 2 keeps its untranslated text.
        QCOMPARE(OnlineStatusText(2), QString::fromUtf8("禁用"));
    }
    // Removed so later cases see untranslated texts again.
    QCoreApplication::removeTranslator(&english);
}

void DisplayWidgetTest::visibleDetailTableIsOnTop_data()
{
    QTest::addColumn<QStringList>("steps");  // slots run in turn, or "tab1": the rover tab chosen
    QTest::addColumn<QString>("table");
    QTest::newRow("base") << QStringList() << "BaseDetailTable";
    QTest::newRow("rover") << QStringList({"MoveStationBtnClickedSlot"}) << "RoverDetailTable";
    QTest::newRow("rover tab chosen") << QStringList({"tab1"}) << "RoverDetailTable";
    QTest::newRow("UPD") << QStringList({"UpdServerClickedSlot"}) << "UpdDetailTable";
    QTest::newRow("PPP-RTK stations") << QStringList({"PPPRAStationClickedSlot"}) << "PPPRADetailTable";
    QTest::newRow("base after UPD") << QStringList({"UpdServerClickedSlot", "BaseStationBtnClickedSlot"})
                                    << "BaseDetailTable";
    QTest::newRow("rover after PPP-RTK stations")
        << QStringList({"PPPRAStationClickedSlot", "MoveStationBtnClickedSlot"}) << "RoverDetailTable";
    QTest::newRow("UPD after the caster users") << QStringList({"QueryActionTriggredSlot", "UpdServerClickedSlot"})
                                                << "UpdDetailTable";
}

void DisplayWidgetTest::visibleDetailTableIsOnTop()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, table);
    DisplayWidget display;
    // A real window, so childAt finds the widget actually on top at a point.
    display.resize(1200, 800);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    for (const QString& step : steps) {
        if (step == "tab1")
            display.findChild<QTabWidget*>("StationTabWidget")->setCurrentIndex(1);
        else
            QVERIFY(QMetaObject::invokeMethod(&display, step.toLatin1().constData()));
    }
    auto* view = display.findChild<QTableView*>(table);
    QVERIFY(view && view->isVisible());
    // What a press or the wheel at the table's centre reaches.
    QWidget* hit = display.childAt(view->mapTo(&display, view->rect().center()));
    // Either the view or one of its children, such as its viewport, must be hit; a failure names
    // the class that was hit.
    QVERIFY2(hit == view || view->isAncestorOf(hit), qPrintable(hit ? hit->metaObject()->className() : "nothing"));
}

void DisplayWidgetTest::wheelScrollsRoverDetailInShortWindow()
{
    DisplayWidget display;
    // Only 250 px tall, so the rover detail rows need more room than the table gets and a scroll
    // bar appears.
    display.resize(1000, 250);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.MoveStationBtnClickedSlot();
    auto* view = display.findChild<QTableView*>("RoverDetailTable");
    // Waits for the layout to give the vertical bar a range.
    QTRY_VERIFY_WITH_TIMEOUT(view->verticalScrollBar()->maximum() > 0, OrvaneTest::kSlowWorkMs);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    // Sent as the window sends a wheel turn: to the widget under the pointer, whose
    // parents get it when it declines.
    const QPoint at = view->mapTo(&display, view->rect().center());
    QWidget* target = display.childAt(at);
    QVERIFY(target);
    const QPoint local = target->mapFrom(&display, at);
    // An angle delta of (0, −120) is one notch of a standard wheel turned toward the user, which
    // scrolls down; no pixel delta, buttons or modifiers, and not inverted.
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    QVERIFY(view->verticalScrollBar()->value() > 0);
}

void DisplayWidgetTest::roverAnswerFillsEveryCellAndTheDetailPanel()
{
    DisplayWidget display;
    StationInfoMsg::RoverStationInfoResponse answer;
    *answer.add_rover_station_info() = DistinctRover();
    answer.set_total_count(1);
    OrvaneTest::FillRovers(display, answer, 1);
    auto* model = qobject_cast<QStandardItemModel*>(ViewOf(display, "Rover")->model());
    // The degree sign, written as its UTF-8 bytes.
    const QString deg = QString::fromUtf8("\xC2\xB0");
    // One expected text per column, 23 in all, in column order; the derived ones follow the values
    // noted in DistinctRover.
    const QStringList cells = {
        "r1", "MP01", "JD01", "2048B/S", "1.500KB", "2024-05-01 08:00:00", QString::fromUtf8("1时1分1秒"),
        QString::fromUtf8("固定解"), "17", "1.5", "30" + deg + "30'0.000000\"", "120" + deg + "15'0.000000\"",
        "12.500000", "30" + deg + "45'0.000000\"", "120" + deg + "30'0.000000\"", "13.250000",
        "2024-05-01 09:00:00", "10.0.0.7", "2101", "42", "2018-3-5 8:7:12.5", "36.7 Km", "36.0 km/h",
    };
    QCOMPARE(RowTexts(model, 0), cells);

    // The detail panel's rows take these columns, row 0 first.
    const int detailColumns[] = {1, 10, 11, 12, 13, 14, 15, 5, 16, 17, 18, 7, 20, 8, 21};
    auto detailOf = [&](const QStringList& row) {
        QStringList values;
        for (int column : detailColumns)
            values << row[column];
        return values;
    };
    // The panel follows the row picked, as a click or the arrow keys select it.
    ViewOf(display, "Rover")->selectRow(0);
    auto* detail = qobject_cast<QStandardItemModel*>(display.findChild<QTableView*>("RoverDetailTable")->model());
    // The panel must show the same formatted texts as the table cells.
    QCOMPARE(ColumnTexts(detail, 1), detailOf(cells));

    // A refill under a new session id, the rover now second and changed: the panel
    // follows it; another rover in its old row does not take the panel.
    StationInfoMsg::RoverStationInfoResponse refill;
    StationInfoMsg::RoverStationInfo other = DistinctRover();
    // Row 0 of the refill gets a new id and access point.
    other.set_id(7);
    other.set_access_point("MP07");
    *refill.add_rover_station_info() = other;
    // The earlier rover with id 42 kept but a new port and satellite count, so its values differ
    // from before.
    StationInfoMsg::RoverStationInfo moved = DistinctRover();
    moved.set_port(2102);
    moved.set_used_sat_num(9);
    *refill.add_rover_station_info() = moved;
    refill.set_total_count(2);
    // Session 2, unlike the first fill.
    OrvaneTest::FillRovers(display, refill, 2);
    const QStringList movedCells = RowTexts(model, 1);
    // Row 1 holds the moved rover, port 2102.
    QCOMPARE(movedCells[18], QString("2102"));
    // The panel now shows row 1's values instead of row 0's.
    QCOMPARE(ColumnTexts(detail, 1), detailOf(movedCells));
}

void DisplayWidgetTest::pagingAfterTheTotalDrops_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("page");      // the page shown before the total drops (of three)
    QTest::addColumn<int>("total");     // the total the next answer reports
    QTest::addColumn<int>("lowered");   // the current page then
    QTest::addColumn<bool>("prev");
    QTest::addColumn<int>("afterPrev"); // the current page after a click on Prev
    for (const char* prefix : {"Base", "Rover"}) {
        // A total of 54 gives three pages of 18; 18 leaves one page, so page 3 becomes 1; 36
        // leaves two, so page 3 becomes 2; 0 still leaves page 1.
        QTest::addRow("%s: page 3 of 3 drops to one page", prefix) << prefix << 3 << 18 << 1 << true << 1;
        QTest::addRow("%s: page 3 of 3 drops to two pages", prefix) << prefix << 3 << 36 << 2 << true << 1;
        QTest::addRow("%s: page 2 of 3 drops to none", prefix) << prefix << 2 << 0 << 1 << true << 1;
        // From page 1 Prev was already off and stays off.
        QTest::addRow("%s: page 1 of 3 drops to one page", prefix) << prefix << 1 << 18 << 1 << false << 1;
    }
}

void DisplayWidgetTest::pagingAfterTheTotalDrops()
{
    QFETCH(QString, prefix);
    QFETCH(int, page);
    QFETCH(int, total);
    QFETCH(int, lowered);
    QFETCH(int, afterPrev);
    DisplayWidget display;
    // Opens the rover tab before paging its table.
    if (prefix == "Rover")
        display.MoveStationBtnClickedSlot();
    auto* prevBtn = display.findChild<QPushButton*>(prefix + "PrevBtn");
    auto* nextBtn = display.findChild<QPushButton*>(prefix + "NextBtn");
    auto* current = display.findChild<QLabel*>(prefix + "CurrentPageLabel");
    // 18 rows of a total of 54: three pages.
    FillPage(display, prefix, 18, 54, 1);
    // page − 1 clicks on Next reach the page the row starts on.
    for (int i = 1; i < page; ++i)
        QTest::mouseClick(nextBtn, Qt::LeftButton);
    QCOMPARE(current->text(), QString::number(page));
    // The refresh asks for that page; the answer's total no longer reaches it.
    FillPage(display, prefix, std::min(total, 18), total, 2);
    QCOMPARE(current->text(), QString::number(lowered));
    // Prev follows the page shown before the drop: enabled from page 2 or 3, disabled from page 1.
    QTEST(prevBtn->isEnabled(), "prev");
    // Next is off, since the current page is the last one left.
    QVERIFY(!nextBtn->isEnabled());
    // A click on Next leaves the page where it is.
    QTest::mouseClick(nextBtn, Qt::LeftButton);
    QCOMPARE(current->text(), QString::number(lowered));
    // Prev goes to page 1 or stays there.
    QTest::mouseClick(prevBtn, Qt::LeftButton);
    QCOMPARE(current->text(), QString::number(afterPrev));
}

namespace {

// A UPD page answer: one online client per id, each at its own position moved by shift.
UpdClientInfoMsg::ClientInfoResponse UpdPage(const QVector<int>& ids, int total, double shift)
{
    // The total is independent of the ids sent; shift moves every client's b and velocity b, and
    // the id moves its l, so a new shift changes every position.
    UpdClientInfoMsg::ClientInfoResponse answer;
    for (int id : ids) {
        UpdClientInfoMsg::ClientInfo* client = answer.add_client_info();
        client->set_client_id(id);
        client->set_client_name(QString("U%1").arg(id).toStdString());
        client->set_user_name(QString("user%1").arg(id).toStdString());
        client->set_is_online(true);
        client->mutable_client_blh()->set_b(-2853445.340 + shift);
        client->mutable_client_blh()->set_l(4667464.957 + id);
        client->mutable_client_blh()->set_h(3268291.049);
        client->mutable_client_vblh()->set_b(0.000012345678 * id + shift);
    }
    answer.set_total_count(total);
    return answer;
}

// Everything of the UPD page the operator sees or a command reads: every cell with its
// full value, the rows shown, the detail values, the paging bar.
QStringList UpdPageState(DisplayWidget& display)
{
    // Reads the UPD table model, whose rows the state lists one per line.
    auto* model = qobject_cast<QStandardItemModel*>(ViewOf(display, "Upd")->model());
    QStringList state;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells = RowTexts(model, row);
        // The nine columns from UPD_COL_B also carry a full value besides their shown text, so a
        // change in either one shows in the state.
        for (int column = UPD_COL_B; column < UPD_COL_B + 9; ++column)
            cells << model->item(row, column)->data(kUpdFullValueRole).toString();
        // Each row line starts with its shown or hidden mark, then the cells joined by "|".
        state << (ViewOf(display, "Upd")->isRowHidden(row) ? "hidden " : "shown ") + cells.join('|');
    }
    auto* detail = qobject_cast<QStandardItemModel*>(display.findChild<QTableView*>("UpdDetailTable")->model());
    // The detail value column as one line, after all the row lines.
    state << "detail " + ColumnTexts(detail, 1).join('|');
    // The last five entries: total, page count and current page labels, then Prev and Next as 1 or
    // 0.
    for (const char* label : {"UpdTotalLabel", "UpdPageCountLabel", "UpdCurrentPageLabel"})
        state << display.findChild<QLabel*>(label)->text();
    for (const char* button : {"UpdPrevBtn", "UpdNextBtn"})
        state << QString::number(display.findChild<QPushButton*>(button)->isEnabled());
    return state;
}

} // namespace

void DisplayWidgetTest::hiddenUpdPageWritesWhatItKeptWhenShown()
{
    // Two displays take the same answers; the operator follows station 7 on page 2 of
    // both. One keeps the UPD page shown, the other shows the base page meanwhile and
    // the UPD page at the end: it writes nothing while hidden, then agrees on everything.
    DisplayWidget shown;
    DisplayWidget hidden;
    // Feeds one answer to both displays under the same session id, shown first, each from its own
    // copy.
    const auto both = [&](const UpdClientInfoMsg::ClientInfoResponse& answer, int sessionId) {
        for (DisplayWidget* display : {&shown, &hidden}) {
            UpdClientInfoMsg::ClientInfoResponse copy(answer);
            display->SetUpdClientInfo(&copy, sessionId);
        }
    };
    // Both start with operations on and the UPD page shown.
    for (DisplayWidget* display : {&shown, &hidden}) {
        display->EnableOperations();
        display->UpdServerClickedSlot();
    }
    // Session 1: ids 3, 7 and 9 on a page of a total of 120.
    both(UpdPage({3, 7, 9}, 120, 0), 1);
    for (DisplayWidget* display : {&shown, &hidden}) {
        // Next asks for page 2, and a click on row 1, station 7, picks it for the detail panel.
        QTest::mouseClick(display->findChild<QPushButton*>("UpdNextBtn"), Qt::LeftButton);
        emit ViewOf(*display, "Upd")->clicked(ViewOf(*display, "Upd")->model()->index(1, 0));
    }
    // Only the hidden display leaves the UPD page.
    hidden.BaseStationBtnClickedSlot();
    // The snapshot the hidden rows and detail must still match later.
    const QStringList before = UpdPageState(hidden);

    // A long page, then station 7 moved on a page that the next answer replaces without
    // it, then a page of one session in two answers whose total leaves one page.
    both(UpdPage({1, 2, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15}, 120, 1), 2);
    // Station 7 moved by a shift of 2500 under session 3.
    both(UpdPage({7, 4}, 120, 2500), 3);
    both(UpdPage({5}, 120, 3), 4);
    both(UpdPage({6, 8}, 30, 3), 4);  // on page 2 of 1: Prev stays enabled until the next answer
    const QStringList kept = UpdPageState(hidden);
    // Everything before the last five entries, rows and detail line, still equals the snapshot.
    QCOMPARE(kept.mid(0, before.size() - 5), before.mid(0, before.size() - 5));  // rows and detail wait
    // The five bar entries equal the shown display's at once.
    QCOMPARE(kept.mid(kept.size() - 5), UpdPageState(shown).mid(kept.size() - 5));  // the bar does not
    // The total of 30 leaves one page, so the current page is 1.
    QCOMPARE(hidden.GetUpdClientCurrentPage(), 1);

    // Showing the UPD page again writes what the hidden display kept.
    hidden.UpdServerClickedSlot();
    QCOMPARE(UpdPageState(hidden), UpdPageState(shown));
    // The answers did what they are there for: twelve rows shown, the last two emptied,
    // the panel on station 7 as the replaced answer moved it.
    const QStringList state = UpdPageState(shown);
    // The detail line sits at index 50 after one line per row, so the table holds 50 rows; index
    // 11, the twelfth row, is shown and index 12 hidden.
    QVERIFY(state[11].startsWith("shown |") && state[12].startsWith("hidden "));
    const QString detail = state[50];
    // The panel is on user7, with values that differ from the snapshot's.
    QVERIFY(detail.startsWith("detail user7|") && detail != before[50]);
    // Shown, it writes each answer at once again.
    both(UpdPage({9}, 30, 4), 5);
    QCOMPARE(UpdPageState(hidden), UpdPageState(shown));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in
// declaration order.
QTEST_MAIN(DisplayWidgetTest)
#include "DisplayWidgetTest.moc"
