// The display's language switch, with the built English translation installed as the
// main window installs it; through the main window, its menu choice and its page requests.

#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTranslator>

#include <memory>

#include "DisplayWidget.h"
#include "KYVQTableView.h"
#include "KYVShell.h"
#include "StationInfoMsg.pb.h"
#include "UserOpMsg.pb.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeerMessages.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::ChooseLanguage;
using OrvaneTest::PeerFrame;
using OrvaneTest::TestPeer;

namespace {

// Object-name prefixes of the paged station tables. The tests look up each bar label and Prev/Next
// button by prefix plus suffix. "User" is left out because stationTablesGoBackToPageOne expects
// the caster user bar to keep its values across a switch.
const char* const kStationPrefixes[] = {"Base", "Rover", "Upd", "PPPRAStation", "PPPRAUser"};

// Reads the model's horizontal header of rover column 22. The data rows expect it to hold the
// speed caption, which follows the SwitchLanguage argument rather than the translator. The lookup
// assumes a view named "RoverTableView" exists.
QString RoverSpeedHeader(DisplayWidget& display)
{
    auto* view = display.findChild<KYVQTableView*>("RoverTableView");
    return view->model()->headerData(22, Qt::Horizontal).toString();
}

// Header text of one column of any named view. It is read through the view's model, so it shows
// what the model reports.
QString Header(DisplayWidget& display, const char* view, int column)
{
    return display.findChild<QTableView*>(view)->model()->headerData(column, Qt::Horizontal).toString();
}

// Text of column 0 of a detail table row. Column 0 holds the attribute names under the
// "Attribute"/"Value" headers, so the row index picks one attribute label.
QString DetailLabel(DisplayWidget& display, const char* view, int row)
{
    return display.findChild<QTableView*>(view)->model()->index(row, 0).data().toString();
}

// The labels of a search row, found beside one of its fields.
QStringList SearchLabels(DisplayWidget& display, const char* field)
{
    // findChildren searches recursively from the field's parent, so the result holds every label
    // of that row in child order. textsFollowTranslatorAndArgument expects two for the PPP-RTK
    // user row.
    QStringList texts;
    for (const QLabel* label : display.findChild<QLineEdit*>(field)->parentWidget()->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// The painted map's tool buttons.
QStringList MapToolTips(DisplayWidget& display)
{
    // The expected order is Reset, Zoom Out, Zoom In, Query Station, so this list follows the
    // order in which the buttons were created under the display.
    QStringList tips;
    for (const QPushButton* button : display.findChildren<QPushButton*>("SiteTypeButton"))
        tips.append(button->toolTip());
    return tips;
}

// The texts one switch writes, sampled from every kind: navigation captions, station tabs,
// query buttons, paging captions and buttons, context entries, and column 22.
QStringList Sample(DisplayWidget& display)
{
    // The texts go into one flat list in a fixed order. Two samples of a display compare equal
    // only when every sampled text matches. switchesRepeatAndReturn and
    // menuChoiceRetextsTheDisplayBothWays rely on this.
    QStringList texts;
    for (const QLabel* label : display.findChild<QWidget*>("LeftDisplayWidget")->findChildren<QLabel*>())
        texts.append(label->text());
    auto* tabs = display.findChild<QTabWidget*>("StationTabWidget");
    texts << tabs->tabText(0) << tabs->tabText(1);
    for (const char* name : {"BaseQueryBtn", "RoverQueryBtn", "UserQueryBtn"})
        texts.append(display.findChild<QPushButton*>(name)->text());
    // For each paged station table: the Prev and Next captions, then the unnamed caption labels of
    // its bar.
    for (const char* prefix : kStationPrefixes) {
        const QString p = QString::fromLatin1(prefix);
        texts << display.findChild<QPushButton*>(p + "PrevBtn")->text()
              << display.findChild<QPushButton*>(p + "NextBtn")->text();
        // The captions sit beside the value labels, in the same parent.
        QWidget* page = display.findChild<QLabel*>(p + "TotalLabel")->parentWidget();
        // Only direct children with an empty object name are taken. The named TotalLabel,
        // PageCountLabel and CurrentPageLabel hold numbers that a switch resets, so they are kept
        // out of the caption sample.
        for (const QLabel* label : page->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->objectName().isEmpty())
                texts.append(label->text());
        }
    }
    // Context menu entries. "User" here is the caster user table; the PPP-RTK user table's actions
    // are not sampled.
    for (const char* prefix : {"Base", "Rover", "User", "Upd", "PPPRAStation"}) {
        for (const QAction* action : display.findChild<KYVQTableView*>(QString(prefix) + "TableView")->actions())
            texts.append(action->text());
    }
    // Every combo item anywhere in the display, including the base state choices that become
    // Online, Offline and All in English.
    for (const QComboBox* combo : display.findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
    }
    for (const char* name : {"BaseTableView", "RoverTableView", "UserTableView", "UpdTableView",
                             "PPPRAStationTableView", "PPPRAUserTableView"}) {
        const QAbstractItemModel* model = display.findChild<QTableView*>(name)->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.append(model->headerData(column, Qt::Horizontal).toString());
    }
    // From each detail table, both header captions and column 0 of every row.
    for (const char* name : {"BaseDetailTable", "RoverDetailTable", "UpdDetailTable", "PPPRADetailTable"}) {
        const QAbstractItemModel* model = display.findChild<QTableView*>(name)->model();
        texts << model->headerData(0, Qt::Horizontal).toString() << model->headerData(1, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, 0).data().toString());
    }
    texts << SearchLabels(display, "PPPRAStationNameEdit") << SearchLabels(display, "PPPRAUserStationEdit");
    texts << MapToolTips(display);
    texts.append(RoverSpeedHeader(display));
    return texts;
}

} // namespace

// Drives DisplayWidget::SwitchLanguage with and without the built English translator. Some cases
// use a bare DisplayWidget; others use a KYVShell window and its language menu.
class DisplayLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textsFollowTranslatorAndArgument_data();
    void textsFollowTranslatorAndArgument();
    void stationTablesGoBackToPageOne();
    void cellsKeepTheirTexts();
    void switchesRepeatAndReturn();
    void baseTableAsksForPageOneAfterASwitch();
    void menuChoiceRetextsTheDisplayBothWays();
    void selectionBoxesInEnglish_data();
    void selectionBoxesInEnglish();
    void roleCellsInEnglish();

private:
    void InstallEnglish();
    // Loaded afresh before each case and deleted after it, so no translator carries into the next
    // case.
    QTranslator* m_English = nullptr;
    // The main window cases.
    std::unique_ptr<TestPeer> m_Peer;
    // Set only by the main-window cases. cleanup passes these pointers and m_Peer to
    // CloseLoggedInWindow.
    KYVShell* m_Window = nullptr;
    DisplayWidget* m_Display = nullptr;
};

void DisplayLanguageTest::initTestCase()
{
    // Set once for the run. Closing the last window must not quit the application, because several
    // cases open and close a main window.
    KYVShell::SetStartupPauseMs(0);
    QApplication::setQuitOnLastWindowClosed(false);
}

void DisplayLanguageTest::init()
{
    m_English = new QTranslator(this);
    // The QVERIFY here fails the case before its body runs when orvane_en.qm is not beside the
    // test binary.
    QVERIFY(m_English->load(QCoreApplication::applicationDirPath() + "/orvane_en.qm"));
}

void DisplayLanguageTest::cleanup()
{
    OrvaneTest::CloseLoggedInWindow(m_Peer, m_Window, m_Display);
    // Runs in every case, including those that never install the translator. For those,
    // removeTranslator just returns false.
    QCoreApplication::removeTranslator(m_English);
    delete m_English;
    m_English = nullptr;
}

void DisplayLanguageTest::InstallEnglish()
{
    // A failing QVERIFY returns from this helper only; the calling case carries on.
    QVERIFY(QCoreApplication::installTranslator(m_English));
}

// Six rows cross "translator installed" with the SwitchLanguage argument. All texts follow the
// translator except column 22. With "english", an empty string or "Chinese" (capital C), column 22
// reads "Rover Speed"; only "chinese" gives the Chinese caption, translated if possible.
void DisplayLanguageTest::textsFollowTranslatorAndArgument_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("navigation");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("prev");
    QTest::addColumn<QString>("pageCountCaption");
    QTest::addColumn<QStringList>("baseEntries");
    QTest::addColumn<QStringList>("pppraEntries");
    QTest::addColumn<QString>("column22");
    QTest::addColumn<QStringList>("pageTexts");
    QTest::addColumn<QStringList>("updPppraTexts");
    QTest::addColumn<QStringList>("mapTips");

    const QStringList zhNav = {"基站", "用户", "地图", "UPD服务", "PPP-RTK站点", "PPP-RTK用户"};
    // With the translator, entries 2, 5 and 6 stay Chinese because they have no English in the
    // built translation.
    const QStringList enNav = {"Base", "用户", "Map", "UPDServer", "PPP-RTK站点", "PPP-RTK用户"};
    const QStringList zhTabs = {"基站", "移动站"};
    const QStringList enTabs = {"Base", "Rover"};
    const QStringList zhBase = {"停止基站", "删除基站", "加入白名单", "加入黑名单", "浏览移动站"};
    const QStringList enBase = {"Stop base", "Remove base", "Add to white list", "Add to black list", "Browse Rover"};
    const QStringList zhPPPRA = {"添加站点", "删除站点", "停止站点", "连接站点", "连接所有站点"};
    // The trailing space in "Stop " is expected exactly as written.
    const QStringList enPPPRA = {"Add", "Delete", "Stop ", "Connect", "Connect all"};
    const QString speed = QString::fromUtf8("移动站速度");
    // Base state choices, rover header columns 4 and 8, rover detail header and row 14.
    const QStringList zhPage = {"在线", "下线", "在线和下线", "数据接收量", "使用卫星数", "属性", "值", "距离基站位置"};
    // Texts without English stay Chinese.
    const QStringList enPage = {"Online", "Offline", "All", "数据接收量", "使用卫星数", "Attribute", "Value",
                                "距离基站位置"};
    // UPD client headers 0, 4, 20 and detail rows 0, 9; PPP-RTK user headers 3, 4; PPP-RTK
    // detail header 0 and rows 0, 3; the PPP-RTK station and user search labels; PPP-RTK
    // station header 1, which keeps the text it was built with (before any translator).
    const QStringList zhUpd = {"站点编号", "ip", "天线名称", "用户名", "站点 DU", "在线时长", "站点名", "属性", "经度",
                               "用户数", "站点名称", "站点名称", "PPP-RTK用户", "站点名称"};
    // The last three entries stay Chinese: the PPP-RTK user search label has no English, and
    // PPP-RTK station header 1 keeps its build-time text.
    const QStringList enUpd = {"Station id", "Ip", "天线名称", "User name", "Station DU", "Online time",
                               "Station name", "Attribute", "Longitude", "User number", "Station name",
                               "Station name", "PPP-RTK用户", "站点名称"};
    const QStringList zhMap = {"还原", "缩小", "放大", "查询站点"};
    const QStringList enMap = {"Reset", "Zoom Out", "Zoom In", "Query Station"};

    QTest::newRow("no translator, chinese") << false << "chinese" << zhNav << zhTabs << "上一页" << "总页数:"
                                            << zhBase << zhPPPRA << speed << zhPage << zhUpd << zhMap;
    QTest::newRow("no translator, english") << false << "english" << zhNav << zhTabs << "上一页" << "总页数:"
                                            << zhBase << zhPPPRA << "Rover Speed" << zhPage << zhUpd << zhMap;
    QTest::newRow("translator, english") << true << "english" << enNav << enTabs << "Prev" << "Total pages:"
                                         << enBase << enPPPRA << "Rover Speed" << enPage << enUpd << enMap;
    // The start-up call when English is configured: the speed header is the translation of
    // "移动站速度", which has no English and so stays Chinese.
    QTest::newRow("translator, chinese") << true << "chinese" << enNav << enTabs << "Prev" << "Total pages:"
                                         << enBase << enPPPRA << speed << enPage << enUpd << enMap;
    // An empty argument behaves like "english" for the speed header.
    QTest::newRow("translator, empty") << true << "" << enNav << enTabs << "Prev" << "Total pages:" << enBase
                                       << enPPPRA << "Rover Speed" << enPage << enUpd << enMap;
    // The match is case-sensitive: "Chinese" is not "chinese", so the speed header comes out in
    // English.
    QTest::newRow("translator, other text") << true << "Chinese" << enNav << enTabs << "Prev" << "Total pages:"
                                            << enBase << enPPPRA << "Rover Speed" << enPage << enUpd << enMap;
}

void DisplayLanguageTest::textsFollowTranslatorAndArgument()
{
    QFETCH(bool, english);
    QFETCH(QString, argument);
    // The display is built before the translator is installed. Any English text seen afterwards
    // must therefore have been rewritten by SwitchLanguage, not set at construction.
    DisplayWidget display;
    if (english)
        InstallEnglish();
    display.SwitchLanguage(argument);

    QStringList navigation;
    for (const QLabel* label : display.findChild<QWidget*>("LeftDisplayWidget")->findChildren<QLabel*>())
        navigation.append(label->text());
    QTEST(navigation, "navigation");
    auto* tabs = display.findChild<QTabWidget*>("StationTabWidget");
    QTEST(QStringList({tabs->tabText(0), tabs->tabText(1)}), "tabs");
    QFETCH(QString, prev);
    // Every one of the five paged tables must show the same Prev caption.
    for (const char* prefix : kStationPrefixes)
        QCOMPARE(display.findChild<QPushButton*>(QString(prefix) + "PrevBtn")->text(), prev);
    QFETCH(QString, pageCountCaption);
    QWidget* basePage = display.findChild<QLabel*>("BaseTotalLabel")->parentWidget();
    QStringList captions;
    for (const QLabel* label : basePage->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        captions.append(label->text());
    // contains is used because the bar also holds the numeric labels. On failure, the message
    // lists every caption joined by '|'.
    QVERIFY2(captions.contains(pageCountCaption), qPrintable(captions.join('|')));
    QStringList baseEntries;
    for (const QAction* action : display.findChild<KYVQTableView*>("BaseTableView")->actions())
        baseEntries.append(action->text());
    QTEST(baseEntries, "baseEntries");
    QStringList pppraEntries;
    for (const QAction* action : display.findChild<KYVQTableView*>("PPPRAStationTableView")->actions())
        pppraEntries.append(action->text());
    QTEST(pppraEntries, "pppraEntries");
    QTEST(RoverSpeedHeader(display), "column22");
    // The base state combo is the first QComboBox found under the base bar's parent.
    const QComboBox* states = display.findChild<QLabel*>("BaseTotalLabel")->parentWidget()->findChild<QComboBox*>();
    const QAbstractItemModel* rover = display.findChild<QTableView*>("RoverTableView")->model();
    const QAbstractItemModel* detail = display.findChild<QTableView*>("RoverDetailTable")->model();
    QTEST(QStringList({states->itemText(0), states->itemText(1), states->itemText(2),
                       rover->headerData(4, Qt::Horizontal).toString(), rover->headerData(8, Qt::Horizontal).toString(),
                       detail->headerData(0, Qt::Horizontal).toString(), detail->headerData(1, Qt::Horizontal).toString(),
                       detail->index(14, 0).data().toString()}),
          "pageTexts");
    // The UPD client entry "修改站点" keeps the text it was built with (before the translator came).
    const QList<QAction*> upd = display.findChild<KYVQTableView*>("UpdTableView")->actions();
    // Entry 1 of the UPD client menu stays Chinese even with the translator and an English switch.
    QCOMPARE(upd.at(1)->text(), QString::fromUtf8("修改站点"));
    const QStringList pppraUserLabels = SearchLabels(display, "PPPRAUserStationEdit");
    // The count is checked before the labels are concatenated below, so that the expected list
    // keeps its alignment.
    QCOMPARE(pppraUserLabels.size(), 2);
    // The concatenation order must match the order of the updPppraTexts data entries exactly.
    QTEST(QStringList({Header(display, "UpdTableView", 0), Header(display, "UpdTableView", 4),
                       Header(display, "UpdTableView", 20), DetailLabel(display, "UpdDetailTable", 0),
                       DetailLabel(display, "UpdDetailTable", 9), Header(display, "PPPRAUserTableView", 3),
                       Header(display, "PPPRAUserTableView", 4), Header(display, "PPPRADetailTable", 0),
                       DetailLabel(display, "PPPRADetailTable", 0), DetailLabel(display, "PPPRADetailTable", 3)})
              << SearchLabels(display, "PPPRAStationNameEdit") << pppraUserLabels
              << Header(display, "PPPRAStationTableView", 1),
          "updPppraTexts");
    QTEST(MapToolTips(display), "mapTips");
}

void DisplayLanguageTest::stationTablesGoBackToPageOne()
{
    DisplayWidget display;
    // Writes the three bar labels directly, without any page data.
    auto setBar = [&](const QString& prefix, const char* total, const char* pages, const char* current) {
        display.findChild<QLabel*>(prefix + "TotalLabel")->setText(total);
        display.findChild<QLabel*>(prefix + "PageCountLabel")->setText(pages);
        display.findChild<QLabel*>(prefix + "CurrentPageLabel")->setText(current);
    };
    for (const char* prefix : kStationPrefixes)
        setBar(prefix, "100", "5", "3");
    // The caster user bar gets different numbers, so the check below can tell whether it was left
    // alone.
    setBar("User", "40", "4", "2");
    // The current-page getter reads the label, so it reports 3 before the switch.
    QCOMPARE(display.GetBaseStationCurrentPage(), 3);

    // No translator is installed: the bar reset happens on any switch, not only a switch to
    // English.
    display.SwitchLanguage("english");

    for (const char* prefix : kStationPrefixes) {
        const QString p = QString::fromLatin1(prefix);
        // After the switch, each station bar shows total 0, page count 1 and current page 1.
        QCOMPARE(display.findChild<QLabel*>(p + "TotalLabel")->text(), QString("0"));
        QCOMPARE(display.findChild<QLabel*>(p + "PageCountLabel")->text(), QString("1"));
        QCOMPARE(display.findChild<QLabel*>(p + "CurrentPageLabel")->text(), QString("1"));
    }
    // The page requests read these.
    QCOMPARE(display.GetBaseStationCurrentPage(), 1);
    QCOMPARE(display.GetRoverStationCurrentPage(), 1);
    QCOMPARE(display.GetUpdClientCurrentPage(), 1);
    QCOMPARE(display.GetPPPRAStationCurrentPage(), 1);
    QCOMPARE(display.GetPPPRAUserCurrentPage(), 1);
    // The caster user page keeps its bar.
    QCOMPARE(display.findChild<QLabel*>("UserTotalLabel")->text(), QString("40"));
    QCOMPARE(display.findChild<QLabel*>("UserPageCountLabel")->text(), QString("4"));
    QCOMPARE(display.findChild<QLabel*>("UserCurrentPageLabel")->text(), QString("2"));
}

void DisplayLanguageTest::cellsKeepTheirTexts()
{
    DisplayWidget display;
    // qobject_cast yields null for any other model type. QVERIFY stops the case before item() is
    // called on it.
    auto* model = qobject_cast<QStandardItemModel*>(display.findChild<KYVQTableView*>("BaseTableView")->model());
    QVERIFY(model);
    // A data cell written in Chinese must survive an English switch unchanged, because the switch
    // rewrites captions and headers, not cell contents.
    model->item(0, 4)->setText(QString::fromUtf8("在线"));
    InstallEnglish();
    display.SwitchLanguage("english");
    QCOMPARE(model->item(0, 4)->text(), QString::fromUtf8("在线"));
}

void DisplayLanguageTest::switchesRepeatAndReturn()
{
    DisplayWidget display;
    // The first switch, without a translator, records the Chinese baseline.
    display.SwitchLanguage("chinese");
    const QStringList chinese = Sample(display);

    InstallEnglish();
    display.SwitchLanguage("english");
    const QStringList english = Sample(display);
    QVERIFY(english != chinese);
    // Switching to the same language twice gives the same texts.
    display.SwitchLanguage("english");
    QCOMPARE(Sample(display), english);

    QCoreApplication::removeTranslator(m_English);
    // With the translator removed, switching back must reproduce the baseline exactly. So every
    // sampled text is rebuilt from its source text, not from the current English.
    display.SwitchLanguage("chinese");
    QCOMPARE(Sample(display), chinese);
    display.SwitchLanguage("chinese");
    QCOMPARE(Sample(display), chinese);
}

void DisplayLanguageTest::baseTableAsksForPageOneAfterASwitch()
{
    // 90 bases at 18 per page give 5 pages. Two Next clicks move from page 1 to page 3, whose
    // first row is base index 36, "B37".
    constexpr int kPageSize = 18;
    std::vector<StationInfoMsg::BaseStationInfo> bases;
    for (int i = 1; i <= 5 * kPageSize; ++i) {
        StationInfoMsg::BaseStationInfo base;
        base.set_id(static_cast<uint32_t>(i));
        base.set_access_point("B" + std::to_string(i));
        bases.push_back(base);
    }
    KYVShell::SetTimings(OrvaneTest::WithoutRelogin(OrvaneTest::ShortTimings()));
    m_Peer.reset(new TestPeer());
    m_Peer->SetLoginAnswer(20, 1);
    // The same 4 is used below to find the page request the peer receives.
    m_Peer->SetPageFixture(4, bases);
    OrvaneTest::StartLoggedInWindow(*m_Peer, m_Window, m_Display);
    auto label = [this](const char* name) { return m_Display->findChild<QLabel*>(name)->text(); };
    auto firstCell = [this] {
        const QAbstractItemModel* model = m_Display->findChild<QTableView*>("BaseTableView")->model();
        return model->index(0, 0).data().toString();
    };
    // Waits for the first fill: 90 / 18 = 5 pages.
    QTRY_COMPARE_WITH_TIMEOUT(label("BasePageCountLabel"), QString("5"), OrvaneTest::kWaitMs);
    m_Display->findChild<QPushButton*>("BaseNextBtn")->click();
    m_Display->findChild<QPushButton*>("BaseNextBtn")->click();
    // The current-page label changes on the click itself; the first cell changes only when the
    // page answer arrives, hence the QTRY below.
    QCOMPARE(label("BaseCurrentPageLabel"), QString("3"));
    QTRY_COMPARE_WITH_TIMEOUT(firstCell(), QString("B37"), OrvaneTest::kWaitMs);

    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_ENGLISH);
    // The menu switch resets the base bar to 0 / 1 / 1 before any new page arrives.
    QCOMPARE(label("BaseTotalLabel"), QString("0"));
    QCOMPARE(label("BasePageCountLabel"), QString("1"));
    QCOMPARE(label("BaseCurrentPageLabel"), QString("1"));
    // The mark is taken after the switch, so only requests sent after it can match.
    const int switchedAt = OrvaneTest::SessionMark();
    PeerFrame next;
    QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::FindFrameAfter(*m_Peer, 4, switchedAt, &next), OrvaneTest::kWaitMs);
    StationInfoMsg::PageOfBaseStationInfoRequest request;
    QVERIFY(request.ParseFromString(next.payload));
    // start_index 0 means page one; staying on page 3 would have asked for 36.
    QCOMPARE(request.start_index(), 0);
    // The fill of the first page writes the real total and page count again.
    QTRY_COMPARE_WITH_TIMEOUT(firstCell(), QString("B1"), OrvaneTest::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(label("BasePageCountLabel"), QString("5"), OrvaneTest::kWaitMs);
    QCOMPARE(label("BaseCurrentPageLabel"), QString("1"));
}

void DisplayLanguageTest::menuChoiceRetextsTheDisplayBothWays()
{
    OrvaneTest::WriteConfig(OrvaneTest::NextAddress(), false);
    // Built directly, without StartLoggedInWindow; the display is found as the window's
    // DisplayWidget child.
    m_Window = new KYVShell();
    m_Display = m_Window->findChild<DisplayWidget*>();
    QVERIFY(m_Display);
    const QStringList chinese = Sample(*m_Display);
    QCOMPARE(m_Display->findChild<QTabWidget*>("StationTabWidget")->tabText(0), QString::fromUtf8("基站"));

    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_ENGLISH);
    const QStringList english = Sample(*m_Display);
    // The switch changes texts but not the sample's shape, so both lists have the same length.
    QCOMPARE(english.size(), chinese.size());
    auto* tabs = m_Display->findChild<QTabWidget*>("StationTabWidget");
    QCOMPARE(QStringList({tabs->tabText(0), tabs->tabText(1)}), QStringList({"Base", "Rover"}));
    QCOMPARE(RoverSpeedHeader(*m_Display), QString("Rover Speed"));
    QCOMPARE(Header(*m_Display, "UpdTableView", 0), QString("Station id"));
    QCOMPARE(DetailLabel(*m_Display, "PPPRADetailTable", 0), QString("Longitude"));
    QCOMPARE(MapToolTips(*m_Display).value(0), QString("Reset"));
    QVERIFY(english != chinese);

    ChooseLanguage(m_Window, KYV_VERSION_LANGUAGE_CHINESE);
    // Choosing Chinese must undo the English translation everywhere, not only the speed header,
    // for the sample to equal the baseline.
    QCOMPARE(Sample(*m_Display), chinese);
    QCOMPARE(RoverSpeedHeader(*m_Display), QString::fromUtf8("移动站速度"));
}

// The boxes of the users, UPD and base pages, looked up where the display looks them up,
// with the built English translation installed.
void DisplayLanguageTest::selectionBoxesInEnglish_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The users and UPD pages give "Information" boxes that differ between none and two selected.
    // The base page gives an empty title and the same padded text in both cases.
    QTest::newRow("users page, none chosen") << "UserTableView" << 0 << "Information" << "Please choose one item!!!";
    QTest::newRow("users page, two chosen") << "UserTableView" << 2 << "Information"
                                            << "Please choose only one user! ";
    QTest::newRow("UPD page, none chosen") << "UpdTableView" << 0 << "Information" << "Please choose one item!!!";
    QTest::newRow("UPD page, two chosen") << "UpdTableView" << 2 << "Information"
                                          << "Please choose only one user! ";
    QTest::newRow("base page, none chosen") << "BaseTableView" << 0 << "" << "Please choose one item!    ";
    QTest::newRow("base page, two chosen") << "BaseTableView" << 2 << "" << "Please choose one item!    ";
}

void DisplayLanguageTest::selectionBoxesInEnglish()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    DisplayWidget display;
    InstallEnglish();
    display.SwitchLanguage("english");
    // Rows are selected by their column 0 index with the Rows flag, as a click on a row would
    // select them.
    QTableView* view = display.findChild<QTableView*>(table);
    for (int row = 0; row < rows; ++row) {
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The recorder is created after the switch and the selection, so it sees only the box raised
    // by the getter below.
    MessageBoxRecorder boxes;
    if (table == "UserTableView") {
        UserOpMsg::UserInfo info;
        // Each getter returns false unless exactly one row is selected; for the base page, two
        // selected rows also give false.
        QVERIFY(!display.GetModifyUserInfo(&info));
    } else if (table == "UpdTableView") {
        UpdClientInfoMsg::ClientInfo info;
        QVERIFY(!display.GetModifyUpdClientInfo(&info));
    } else {
        std::string name;
        QVERIFY(!display.GetSelectedBaseStationName(name));
    }
    // Exactly one box is expected per call.
    QCOMPARE(boxes.Boxes().size(), 1);
    QTEST(boxes.Boxes().first().title, "title");
    QTEST(boxes.Boxes().first().text, "text");
}

// Role cells are translated when they are written.
void DisplayLanguageTest::roleCellsInEnglish()
{
    DisplayWidget display;
    // The translator is installed but SwitchLanguage is never called. English role texts therefore
    // show that roles are translated while the page is filled.
    InstallEnglish();
    UserOpMsg::PageOfUserInfoResponse page;
    page.set_total_count(2);
    UserOpMsg::UserInfo* super = page.add_user_info();
    super->set_id(1);
    super->set_user_role(UserOpMsg::USER_ROLE_SUPER);
    // The second user has no role set, so the field keeps its protobuf default, which the display
    // shows as "General User".
    page.add_user_info()->set_id(2);
    display.SetPageUserInfo(&page, 1);
    const QAbstractItemModel* model = display.findChild<QTableView*>("UserTableView")->model();
    // Column 0 of the caster user table holds the role text.
    QCOMPARE(model->index(0, 0).data().toString(), QString("Super User"));
    QCOMPARE(model->index(1, 0).data().toString(), QString("General User"));
}

// Generates main, which builds the application object that the translators and widgets need, and
// runs each private slot in declaration order.
QTEST_MAIN(DisplayLanguageTest)
#include "DisplayLanguageTest.moc"
