// The station display's frame: log panes, paging readers, login switches and
// the first page shown.
#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>

#include "DisplayWidget.h"

namespace {

QTableView* TableOf(DisplayWidget& display, const QString& prefix)
{
    auto* label = display.findChild<QLabel*>(prefix + "CurrentPageLabel");
    return label ? label->parentWidget()->findChild<QTableView*>() : nullptr;
}

QStringList Lines(QTextEdit* edit)
{
    return edit->toPlainText().split('\n');
}

} // namespace

class DisplayWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void firstMessageHasTimeAndLineBreak();
    void messagesGoOnTopAndPanesAreTrimmed();
    void messageTextIsNeverAFormat();
    void updPaneTakesTextUnchanged();
    void currentPageReaders_data();
    void currentPageReaders();
    void loginSwitchesOperations();
    void startsOnBaseStationPage();
    void clearingBaseTableHidesRows();
};

void DisplayWidgetTest::firstMessageHasTimeAndLineBreak()
{
    DisplayWidget display;
    display.AddTextEditInfo("abc");
    for (const char* name : {"LogTextEdit", "SystemLogTextEdit"}) {
        auto* edit = display.findChild<QTextEdit*>(name);
        QVERIFY(edit);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->document()->blockCount(), 2);
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: abc\n$")
                    .match(edit->toPlainText()).hasMatch());
    }
}

void DisplayWidgetTest::messagesGoOnTopAndPanesAreTrimmed()
{
    DisplayWidget display;
    auto* edit = display.findChild<QTextEdit*>("LogTextEdit");
    auto* system = display.findChild<QTextEdit*>("SystemLogTextEdit");
    for (int i = 1; i <= 100; ++i)
        display.AddTextEditInfo(QString("m%1").arg(i));
    QCOMPARE(edit->document()->blockCount(), 101);
    QVERIFY(Lines(edit).first().endsWith(": m100"));
    QVERIFY(Lines(edit).at(99).endsWith(": m1"));

    // The 101st message first drops the 80 oldest lines, then goes on top.
    display.AddTextEditInfo("m101");
    for (QTextEdit* pane : {edit, system}) {
        QCOMPARE(pane->document()->blockCount(), 22);
        const QStringList lines = Lines(pane);
        QVERIFY(lines.first().endsWith(": m101"));
        QVERIFY(lines.at(20).endsWith(": m81"));
        QCOMPARE(lines.at(21), QString());
    }
}

void DisplayWidgetTest::messageTextIsNeverAFormat()
{
    DisplayWidget display;
    display.AddTextEditInfo("100% %d %s %n");
    QVERIFY(display.findChild<QTextEdit*>("LogTextEdit")->toPlainText().endsWith(": 100% %d %s %n\n"));
}

void DisplayWidgetTest::updPaneTakesTextUnchanged()
{
    DisplayWidget display;
    auto* upd = display.findChild<QTextEdit*>("UpdLogTextEdit");
    display.AddUpdTextEditInfo("a");
    display.AddUpdTextEditInfo("b");
    QCOMPARE(upd->toPlainText(), QString("ba"));
    // The plain pane is not touched.
    QCOMPARE(display.findChild<QTextEdit*>("LogTextEdit")->toPlainText(), QString());
}

void DisplayWidgetTest::currentPageReaders_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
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
    const QMap<QString, std::function<int()>> readers = {
        {"Base", [&] { return display.GetBaseStationCurrentPage(); }},
        {"Rover", [&] { return display.GetRoverStationCurrentPage(); }},
        {"Upd", [&] { return display.GetUpdClientCurrentPage(); }},
        {"PPPRAStation", [&] { return display.GetPPPRAStationCurrentPage(); }},
        {"PPPRAUser", [&] { return display.GetPPPRAUserCurrentPage(); }},
    };
    auto* label = display.findChild<QLabel*>(prefix + "CurrentPageLabel");
    QVERIFY(label);
    QCOMPARE(readers[prefix](), 1);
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
    display.DisableOperations();
    check(false);
    display.EnableOperations();
    check(true);
    display.DisableOperations();
    check(false);

    QCOMPARE(display.GetLoginUserRole(), 0);
    display.SetLoginUserRole(1);
    QCOMPARE(display.GetLoginUserRole(), 1);
}

void DisplayWidgetTest::startsOnBaseStationPage()
{
    DisplayWidget display;
    auto visible = [&](const char* name) { return display.findChild<QWidget*>(name)->isVisibleTo(&display); };
    QVERIFY(visible("StationWidget"));
    QVERIFY(visible("RLBottomWidget"));
    QVERIFY(!visible("QueryWidget"));
    QVERIFY(!visible("UPDServerWidget"));
    QVERIFY(!visible("UPDLBTabWidget"));
    QVERIFY(!display.findChild<QWidget*>("UpdServerBtn")->isVisibleTo(&display));
    QCOMPARE(display.GetBaseQueryMountPoint(), QString());
    QCOMPARE(display.GetQueryUserTypeIndex(), 0);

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
    display.EnableOperations();
    QTableView* view = TableOf(display, "Base");
    auto* model = qobject_cast<QStandardItemModel*>(view->model());
    QCOMPARE(model->rowCount(), 18);
    QCOMPARE(model->columnCount(), 15);
    model->item(2, 3)->setText("MP01");
    display.ClearBaseStationTable();
    QCOMPARE(model->item(2, 3)->text(), QString());
    for (int row = 0; row < 18; ++row)
        QVERIFY(view->isRowHidden(row));
    // The rover table is cleared on its own.
    QVERIFY(!TableOf(display, "Rover")->isRowHidden(0));
}

QTEST_MAIN(DisplayWidgetTest)
#include "DisplayWidgetTest.moc"
