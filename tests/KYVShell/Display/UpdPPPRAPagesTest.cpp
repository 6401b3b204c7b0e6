// The UPD client, PPP-RTK station and PPP-RTK user pages: their builders, and their
// fills and commands against the test peer over loopback (the control server for the UPD
// page, a second peer logged in as the PPP-RA service for the PPP-RTK pages).
#include <QtTest>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <vector>

#include "DisplayWidget.h"
#include "Geodesy.h"
#include "KYVShell.h"
#include "PPPRAInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UpdStationModifyDialog.h"
#include "support/MessageBoxRecorder.h"
#include "support/PeerMessages.h"
#include "support/StationMessages.h"
#include "support/TestPeer.h"
#include "support/WindowFixture.h"

using OrvaneTest::CountKind;
using OrvaneTest::FramesOfKind;
using OrvaneTest::PeerFrame;
using OrvaneTest::TestPeer;
using OrvaneTest::kWaitMs;

namespace {

// Drives the UPD client page, the PPP-RTK station page and the PPP-RTK user page of a logged-in
// KYVShell window against TestPeer fixtures, and checks a standalone DisplayWidget's table
// builders. For each test, init makes a fresh main peer and StartWindow logs the window into it.
// The page is then shown through the display's clicked slot so its rows get written, and QTRY_*
// waits until the peer's page fixture appears in the cells. Click, Cell, Model and MenuEntry find
// and drive the tables by object name, and LogInToPPPRA points the window at a second peer before
// any PPP-RTK fill or command can reach it. Commands are checked by reading the frames each peer
// received, kind by kind, against serialized protobuf requests.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a UPD client from x, y, z; the page tests pass ECEF metres and expect latitude, longitude
// and height in the cells, so kShanghai shows 31.025, 121.439 and 36.317. The VBLH and DNEU values
// carry more digits than the six significant ones a cell shows, so a check that finds them exact
// proves they came from stored numbers and not from cell text. protocol is cast as given, which
// lets tests pass 7 and see it shown as TCP.
UpdClientInfoMsg::ClientInfo Client(int id, const char* name, double x, double y, double z, int protocol = 0)
{
    UpdClientInfoMsg::ClientInfo client;
    client.set_client_id(id);
    client.set_client_name(name);
    client.set_data_type("RTCM3");
    client.set_client_login_protocol(static_cast<UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL>(protocol));
    client.set_client_ip("10.0.0.8");
    client.set_client_port(2101);
    client.set_source_list("SHAO");
    client.set_is_online(true);
    client.set_user_name(std::string("user") + name);
    client.set_user_pwd("pw");
    client.set_antenna_name("TRM59800.00");
    client.mutable_client_blh()->set_b(x);
    client.mutable_client_blh()->set_l(y);
    client.mutable_client_blh()->set_h(z);
    client.mutable_client_vblh()->set_b(0.123456789);
    client.mutable_client_vblh()->set_l(-9.87654321);
    client.mutable_client_vblh()->set_h(1234.56789);
    client.mutable_client_dneu()->set_n(0.00123456789);
    client.mutable_client_dneu()->set_e(1e-7);
    client.mutable_client_dneu()->set_u(98765.4321);
    return client;
}

const double kShanghai[] = {-2853445.340, 4667464.957, 3268291.049};

// Gives a PPP-RTK station with a fixed GPS time and height, and a longitude of 121.4567891 plus
// id, so the panel value tells which station is shown: id 11 shows 132.457 and id 12 shows
// 133.457. ssr_state and upd_state are left unset, so both delay cells read 999.
PPPRAInfoMsg::PPPRAStationInfo Station(int id, const char* name, bool online, int state)
{
    PPPRAInfoMsg::PPPRAStationInfo station;
    station.set_station_id(id);
    station.set_station_name(name);
    station.set_station_ip("192.168.1.5");
    station.set_station_port(6000);
    station.set_is_online(online);
    station.set_slove_state(state);
    OrvaneTest::SetGpsTime(station.mutable_gps_time(), 2021, 3, 5, 8, 7, 9);
    station.mutable_client_blh()->set_b(31.2345678);
    station.mutable_client_blh()->set_l(121.4567891 + id);
    station.mutable_client_blh()->set_h(15.25);
    return station;
}

// Makes count users named pu0, pu1 and so on, each with port 9000 plus its index; the default 3700
// s is shown as 1 h 1 min 40 s.
std::vector<PPPRAInfoMsg::PPPRAUserInfo> PPPRAUsers(int count, long long onlineTime = 3700)
{
    std::vector<PPPRAInfoMsg::PPPRAUserInfo> users;
    for (int i = 0; i < count; ++i) {
        PPPRAInfoMsg::PPPRAUserInfo user;
        user.set_user_name("pu" + std::to_string(i));
        user.set_ip("10.1.1.1");
        user.set_port(9000 + i);
        user.set_online_time(onlineTime);
        user.set_station_name("武汉");
        users.push_back(user);
    }
    return users;
}

// Finds a table's context-menu action by its visible text, or returns nullptr when no action has
// that text.
QAction* MenuEntry(QTableView* view, const char* text)
{
    for (QAction* action : view->actions()) {
        if (action->text() == U(text))
            return action;
    }
    return nullptr;
}

} // namespace

// Every test slot runs between init and cleanup, so each one gets a new main peer and a new window
// and display.
class UpdPPPRAPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildersSetHeadersColumnsAndWidths();
    void updPageFillsFromThePeer();
    void updDetailFollowsTheClickedStation();
    void updModifyHandOverKeepsFullValues();
    void updModifyThroughTheWindowSendsFullValues();
    void updCommandsReachThePeer();
    void pppraStationPageFillsAndCommandsAfterLogin();
    void pppraUserPageFills();

private:
    void StartWindow();
    // Label, View, Model and Cell search everything under the window, so they only work after
    // StartWindow; Cell gives an empty string for a row the fill has emptied.
    QLabel* Label(const char* name) const { return m_Window->findChild<QLabel*>(name); }
    QTableView* View(const char* name) const { return m_Window->findChild<QTableView*>(name); }
    QStandardItemModel* Model(const char* name) const
    {
        return qobject_cast<QStandardItemModel*>(View(name)->model());
    }
    QString Cell(const char* view, int row, int column) const
    {
        return Model(view)->index(row, column).data().toString();
    }
    void Click(const char* view, int row);
    void LogInToPPPRA(TestPeer& pppra);

    // The control server the window logs into; init recreates it so each test has its own fixtures
    // and frame log.
    std::unique_ptr<TestPeer> m_Peer;
    // Set by StartWindow and handed back to CloseLoggedInWindow by cleanup.
    KYVShell* m_Window = nullptr;
    DisplayWidget* m_Display = nullptr;
};

void UpdPPPRAPagesTest::initTestCase()
{
    // No startup pause, and closing a window in cleanup must not quit the application while later
    // tests still have to run.
    KYVShell::SetStartupPauseMs(0);
    QApplication::setQuitOnLastWindowClosed(false);
}

void UpdPPPRAPagesTest::init()
{
    // Set before the window exists so that the window started later waits on short timings and
    // never logs in again by itself.
    KYVShell::SetTimings(OrvaneTest::WithoutRelogin(OrvaneTest::ShortTimings()));
    m_Peer.reset(new TestPeer());
    m_Peer->SetLoginAnswer(20, 1);
}

void UpdPPPRAPagesTest::cleanup()
{
    OrvaneTest::CloseLoggedInWindow(m_Peer, m_Window, m_Display);
}

void UpdPPPRAPagesTest::StartWindow()
{
    OrvaneTest::StartLoggedInWindow(*m_Peer, m_Window, m_Display);
}

// A click on the row's first cell, on the page shown for it.
void UpdPPPRAPagesTest::Click(const char* view, int row)
{
    QTableView* table = View(view);
    // A hidden view gives no usable cell rectangle, so the page must be shown before a click.
    QVERIFY(table->isVisible());
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QVERIFY(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The click must make the row current, because the modify handover and the menu commands act
    // on the current row and do nothing without one.
    QCOMPARE(table->currentIndex().row(), row);
}

void UpdPPPRAPagesTest::LogInToPPPRA(TestPeer& pppra)
{
    MessageBoxRecorder boxes;
    // Logs in to pppra through the window's slot; success must be reported by exactly one message
    // box with the success text, which the recorder catches instead of showing it.
    m_Window->PPPRALoginSlot(QString::fromStdString(pppra.Address()), pppra.Port(), "puser", "ppw");
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().text, U("登录成功"));
}

void UpdPPPRAPagesTest::buildersSetHeadersColumnsAndWidths()
{
    // A display built on its own, with no window or peer, shows what the builders leave before any
    // fill.
    DisplayWidget display;
    auto* mainSplitter = display.findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly);
    // The splitter's right pane gets a fixed 900 px before the widths are computed; every expected
    // pixel count below depends on it.
    mainSplitter->widget(1)->resize(900, 600);
    display.AdjustColumnWidths();

    auto* upd = display.findChild<QTableView*>("UpdTableView");
    auto* stations = display.findChild<QTableView*>("PPPRAStationTableView");
    auto* users = display.findChild<QTableView*>("PPPRAUserTableView");
    // A right pane of 900 px: the builders' own hidden columns set the shares.
    QCOMPARE(upd->horizontalHeader()->defaultSectionSize(), 77);
    QCOMPARE(stations->horizontalHeader()->defaultSectionSize(), 63);
    // Columns 2, 3 and 10 (IP:Port, GPS Time and the satellite list) get their own widths; the
    // other columns share the default size.
    QCOMPARE(stations->horizontalHeader()->sectionSize(2), 100);
    QCOMPARE(stations->horizontalHeader()->sectionSize(3), 100);
    QCOMPARE(stations->horizontalHeader()->sectionSize(10), 157);
    QCOMPARE(users->horizontalHeader()->defaultSectionSize(), 180);

    auto headers = [](QTableView* view) {
        QStringList texts;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            texts << view->model()->headerData(column, Qt::Horizontal).toString();
        return texts;
    };
    // Collects the columns the builder hid, in order.
    auto hidden = [](QTableView* view) {
        QList<int> columns;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                columns << column;
        }
        return columns;
    };
    QCOMPARE(headers(upd), (QStringList{U("站点编号"), U("站点名称"), U("数据模式"), U("登录类型"), "ip", U("端口号"),
                                         U("源列表"), U("接受速度"), U("是否在线"), U("用户名"), U("站点 B"),
                                         U("站点 L"), U("站点 H"), U("站点 VB"), U("站点 VL"), U("站点 VH"),
                                         U("站点 DN"), U("站点 DE"), U("站点 DU"), U("密码"), U("天线名称")}));
    // Columns 9 to 20 are hidden on the UPD table; the detail table lists columns 9 to 18 instead,
    // one per row.
    QCOMPARE(hidden(upd), (QList<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // The builder makes all 50 rows up front and hides each one until a fill writes it.
    QCOMPARE(upd->model()->rowCount(), 50);
    QVERIFY(upd->isRowHidden(0) && upd->isRowHidden(49));
    QCOMPARE(headers(stations).mid(0, 5), (QStringList{U("站点编号"), U("站点名称"), "IP:Port", "GPS Time", U("状态")}));
    QCOMPARE(headers(stations).mid(9), (QStringList{U("固定/使用卫星数"), U("固定+未固定卫星"), "PDOP", "dN", "dE", "dU",
                                                     "X", "Y", "Z", "mX", "mY", "mZ", U("经度"), U("纬度"), U("高度")}));
    // Only longitude, latitude and height, columns 21 to 23, are hidden on the station table; the
    // PPP-RTK detail table shows them.
    QCOMPARE(hidden(stations), (QList<int>{21, 22, 23}));
    QCOMPARE(headers(users), (QStringList{U("用户名"), "IP", U("端口号"), U("在线时长"), U("站点名")}));
    QVERIFY(hidden(users).isEmpty());

    auto column = [](QTableView* view, int index) {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, index).data().toString();
        return texts;
    };
    auto* updDetail = display.findChild<QTableView*>("UpdDetailTable");
    // Both detail tables carry their labels in column 0 from the start, and column 1 holds the
    // values.
    QCOMPARE(column(updDetail, 0), (QStringList{U("用户名"), U("站点 B"), U("站点 L"), U("站点 H"), U("站点 VB"),
                                                 U("站点 VL"), U("站点 VH"), U("站点 DN"), U("站点 DE"), U("站点 DU")}));
    QCOMPARE(updDetail->model()->headerData(1, Qt::Horizontal).toString(), U("值"));
    auto* pppraDetail = display.findChild<QTableView*>("PPPRADetailTable");
    QCOMPARE(column(pppraDetail, 0), (QStringList{U("经度"), U("纬度"), U("高度"), U("用户数")}));
    // No value items before a row is shown.
    QVERIFY(!qobject_cast<QStandardItemModel*>(pppraDetail->model())->item(0, 1));
    QVERIFY(!qobject_cast<QStandardItemModel*>(updDetail->model())->item(0, 1));

    // The user page's query button sits nowhere and is never shown; the display deletes it.
    auto* query = display.findChild<QPushButton*>("PPPRAUserQueryBtn");
    QVERIFY(!query);
    // The name edits stay, though the user page's query button is gone.
    QVERIFY(display.findChild<QLineEdit*>("PPPRAUserNameEdit"));
    QVERIFY(display.findChild<QLineEdit*>("PPPRAStationNameEdit"));
}

void UpdPPPRAPagesTest::updPageFillsFromThePeer()
{
    std::vector<UpdClientInfoMsg::ClientInfo> clients = {
        Client(1, "SH01", kShanghai[0], kShanghai[1], kShanghai[2], 1),
        Client(2, "SH02", 6378137.0, 0, 0, 7),
        Client(3, "SH03", 6378137.0, 0, 0, 0),
    };
    // A page of three clients with a total of 53; 53 over the table's 50 rows is consistent with
    // the 2 pages the count label shows.
    m_Peer->SetPageFixture(22, clients, 53);
    StartWindow();
    m_Display->UpdServerClickedSlot();  // a hidden page writes its rows when shown

    QTRY_COMPARE_WITH_TIMEOUT(Label("UpdTotalLabel")->text(), QString("53"), kWaitMs);
    QCOMPARE(Label("UpdPageCountLabel")->text(), QString("2"));
    QCOMPARE(Cell("UpdTableView", 0, 0), QString("1"));
    // Columns 10 to 12 hold the ECEF fixture converted to degrees and metres and rounded to six
    // significant digits.
    QCOMPARE(Cell("UpdTableView", 0, 10), QString("31.025"));
    QCOMPARE(Cell("UpdTableView", 0, 11), QString("121.439"));
    QCOMPARE(Cell("UpdTableView", 0, 12), QString("36.317"));
    QCOMPARE(Cell("UpdTableView", 0, 3), QString("TCP"));
    // Protocol 7 shows as TCP just like 1; only 0 shows as NTRIP.
    QCOMPARE(Cell("UpdTableView", 1, 3), QString("TCP"));
    QCOMPARE(Cell("UpdTableView", 2, 3), QString("NTRIP"));
    QCOMPARE(Cell("UpdTableView", 0, 8), QString("1"));
    QCOMPARE(Cell("UpdTableView", 0, 19), QString("pw"));
    QTableView* view = View("UpdTableView");
    for (int row = 0; row < 3; ++row)
        QVERIFY(!view->isRowHidden(row));
    // Rows past the page stay hidden.
    QVERIFY(view->isRowHidden(3));
    // Kept to prove that the refill re-texts this same item and does not replace it.
    QStandardItem* first = Model("UpdTableView")->item(0, 0);

    // A shorter page empties the rows below it and leaves them shown; the same items are re-texted.
    clients.resize(1);
    clients[0].set_client_name("SH01b");
    m_Peer->SetPageFixture(22, clients, 1);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 1, 0), QString(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 0, 1), QString("SH01b"), kWaitMs);
    QCOMPARE(Model("UpdTableView")->item(0, 0), first);
    QVERIFY(!view->isRowHidden(1));
    QVERIFY(!view->isRowHidden(2));
    // Every column of an emptied row is blank, position columns too, not zero.
    QCOMPARE(Cell("UpdTableView", 2, 10), QString());
    QVERIFY(view->isRowHidden(3));
}

void UpdPPPRAPagesTest::updDetailFollowsTheClickedStation()
{
    std::vector<UpdClientInfoMsg::ClientInfo> clients = {
        Client(1, "SH01", kShanghai[0], kShanghai[1], kShanghai[2]),
        Client(2, "SH02", 6378137.0, 0, 0),
    };
    m_Peer->SetPageFixture(22, clients);
    StartWindow();
    m_Display->UpdServerClickedSlot();  // a hidden page writes its rows when shown
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 1, 0), QString("2"), kWaitMs);
    Click("UpdTableView", 1);
    QCOMPARE(Cell("UpdDetailTable", 0, 1), QString("userSH02"));
    // Station 2 sits at 6378137, 0, 0, on the equator at the prime meridian, so B shows 0; VB and
    // DU show six significant digits of 0.123456789 and 98765.4321.
    QCOMPARE(Cell("UpdDetailTable", 1, 1), QString("0"));
    QCOMPARE(Cell("UpdDetailTable", 4, 1), QString("0.123457"));
    QCOMPARE(Cell("UpdDetailTable", 9, 1), QString("98765.4"));

    // Station 2 moves to row 0 with a new position: the panel follows it.
    clients = {Client(2, "SH02", kShanghai[0], kShanghai[1], kShanghai[2]),
               Client(1, "SH01", 6378137.0, 0, 0)};
    m_Peer->SetPageFixture(22, clients);
    // Row 1 now holds SH01 with B 0, so reading 31.025 shows the panel was refreshed from station
    // 2 and not from the clicked row.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdDetailTable", 1, 1), QString("31.025"), kWaitMs);
    QCOMPARE(Cell("UpdDetailTable", 0, 1), QString("userSH02"));

    // Without station 2 the panel keeps its last values.
    clients = {Client(3, "SH03", 6378137.0, 0, 0)};
    m_Peer->SetPageFixture(22, clients);
    // Waiting until the table shows station 3 makes sure the refill happened before the panel is
    // checked.
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 0, 0), QString("3"), kWaitMs);
    QCOMPARE(Cell("UpdDetailTable", 1, 1), QString("31.025"));
}

void UpdPPPRAPagesTest::updModifyHandOverKeepsFullValues()
{
    std::vector<UpdClientInfoMsg::ClientInfo> clients = {
        Client(5, "SH05", kShanghai[0], kShanghai[1], kShanghai[2], 7),
        Client(6, "SH06", 6378137.0, 0, 0),
    };
    m_Peer->SetPageFixture(22, clients);
    StartWindow();
    m_Display->UpdServerClickedSlot();  // a hidden page writes its rows when shown
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 1, 0), QString("6"), kWaitMs);

    MessageBoxRecorder boxes;
    UpdClientInfoMsg::ClientInfo none;
    // With no current row the call returns false and raises a single prompt asking for a
    // selection.
    QVERIFY(!m_Display->GetModifyUpdClientInfo(&none));
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().title, U("提示"));
    QCOMPARE(boxes.Boxes().first().text, U("请选择要修改的用户！！！"));

    Click("UpdTableView", 0);
    UpdClientInfoMsg::ClientInfo info;
    QVERIFY(m_Display->GetModifyUpdClientInfo(&info));
    // A valid selection raises no further box.
    QCOMPARE(boxes.Boxes().size(), 1);
    // The cell shows 121.439; the dialog receives the received position to the last bit.
    const GeodeticPosition blh = XYZToBLH(EcefPosition(kShanghai[0], kShanghai[1], kShanghai[2]));
    // Compared exactly with the conversion of the same ECEF input, so the value must come from the
    // stored number and not from the six-digit cell.
    QCOMPARE(info.client_blh().b(), RadToDeg(blh.b));
    QCOMPARE(info.client_blh().l(), RadToDeg(blh.l));
    QCOMPARE(info.client_blh().h(), blh.h);
    // Also pins the longitude near 121.439446506, so a conversion that is wrong but consistent
    // with itself still fails.
    QVERIFY(qAbs(info.client_blh().l() - 121.439446506) < 1e-8);
    QCOMPARE(info.client_vblh().b(), 0.123456789);
    QCOMPARE(info.client_vblh().l(), -9.87654321);
    QCOMPARE(info.client_vblh().h(), 1234.56789);
    QCOMPARE(info.client_dneu().n(), 0.00123456789);
    QCOMPARE(info.client_dneu().e(), 1e-7);
    QCOMPARE(info.client_dneu().u(), 98765.4321);
    QCOMPARE(info.client_id(), 5);
    QCOMPARE(info.client_name(), std::string("SH05"));
    QCOMPARE(int(info.client_login_protocol()), 1);  // shown as "TCP"
    QCOMPARE(info.data_type(), std::string("RTCM3"));
    QCOMPARE(info.client_ip(), std::string("10.0.0.8"));
    QCOMPARE(info.client_port(), 2101);
    QCOMPARE(info.user_name(), std::string("userSH05"));
    QVERIFY(info.user_pwd() == "pw");
    QCOMPARE(info.source_list(), std::string("SHAO"));
    QCOMPARE(info.antenna_name(), std::string("TRM59800.00"));
    // client_accept and is_online are not handed over: they read 0 and false, though the fixture
    // set the client online.
    QCOMPARE(info.client_accept(), 0);
    QVERIFY(!info.is_online());

    // The row emptied by a shorter page gives zeros and protocol 0, not the old values.
    Click("UpdTableView", 1);
    // Row 1 was made current before the shorter page emptied it, so the handover reads an empty
    // row.
    clients.resize(1);
    m_Peer->SetPageFixture(22, clients);
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 1, 0), QString(), kWaitMs);
    UpdClientInfoMsg::ClientInfo emptied;
    QVERIFY(m_Display->GetModifyUpdClientInfo(&emptied));
    QCOMPARE(emptied.client_id(), 0);
    QCOMPARE(int(emptied.client_login_protocol()), 0);
    // The three position messages are present even when every value in them is zero.
    QVERIFY(emptied.has_client_blh() && emptied.has_client_vblh() && emptied.has_client_dneu());
    QCOMPARE(emptied.client_blh().h(), 0.0);
    QCOMPARE(emptied.client_dneu().u(), 0.0);
}

void UpdPPPRAPagesTest::updModifyThroughTheWindowSendsFullValues()
{
    m_Peer->SetPageFixture(22, std::vector<UpdClientInfoMsg::ClientInfo>{
                                   Client(5, "SH05", kShanghai[0], kShanghai[1], kShanghai[2], 1)});
    StartWindow();
    m_Display->UpdServerClickedSlot();  // a hidden page writes its rows when shown
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 0, 0), QString("5"), kWaitMs);
    Click("UpdTableView", 0);
    // The modify entry on the table's context menu opens the station dialog as a child of the
    // window.
    QAction* modify = MenuEntry(View("UpdTableView"), "修改站点");
    QVERIFY(modify && modify->isEnabled());
    modify->trigger();
    auto* dialog = m_Window->findChild<UpdStationModifyDialog*>();
    QVERIFY(dialog && dialog->isVisible());

    // The cells show six digits; the form and the request carry the received values.
    const GeodeticPosition blh = XYZToBLH(EcefPosition(kShanghai[0], kShanghai[1], kShanghai[2]));
    const double values[9] = {RadToDeg(blh.b), RadToDeg(blh.l), blh.h,        0.123456789, -9.87654321,
                              1234.56789,      0.00123456789,   1e-7,         98765.4321};
    const char* const fields[9] = {"m_stationBEdit",  "m_stationLEdit",  "m_stationHEdit",
                                   "m_stationVBEdit", "m_stationVLEdit", "m_stationVHEdit",
                                   "m_stationDNEdit", "m_stationDEEdit", "m_stationDUEdit"};
    for (int i = 0; i < 9; ++i) {
        const QString text = dialog->findChild<QLineEdit*>(fields[i])->text();
        QVERIFY2(text.toDouble() == values[i], qPrintable(QString(fields[i]) + " shows " + text));
    }
    // The cell still shows six digits while the form holds the full value.
    QCOMPARE(Cell("UpdTableView", 0, 11), QString("121.439"));

    // Cleared so that only frames sent after the modify button are looked at.
    m_Peer->ClearFrames();
    dialog->findChild<QPushButton*>("m_ModifyButton")->click();
    PeerFrame frame;
    // Frame kind 28 must carry a ClientInfoRequest holding exactly the one edited client.
    QVERIFY(m_Peer->WaitForKind(28, kWaitMs, &frame));
    UpdClientInfoMsg::ClientInfoRequest request;
    QVERIFY(request.ParseFromString(frame.payload));
    QCOMPARE(request.client_info_size(), 1);
    const UpdClientInfoMsg::ClientInfo& sent = request.client_info(0);
    QCOMPARE(sent.client_id(), 5);
    QCOMPARE(sent.client_name(), std::string("SH05"));
    const double sentValues[9] = {sent.client_blh().b(),  sent.client_blh().l(),  sent.client_blh().h(),
                                  sent.client_vblh().b(), sent.client_vblh().l(), sent.client_vblh().h(),
                                  sent.client_dneu().n(), sent.client_dneu().e(), sent.client_dneu().u()};
    for (int i = 0; i < 9; ++i)
        QVERIFY2(sentValues[i] == values[i], qPrintable(QString("%1 sent as %2").arg(fields[i]).arg(sentValues[i], 0, 'g', 17)));
    // One click sends exactly one request.
    QCOMPARE(CountKind(*m_Peer, 28), 1);
    dialog->close();
}

void UpdPPPRAPagesTest::updCommandsReachThePeer()
{
    m_Peer->SetPageFixture(22, std::vector<UpdClientInfoMsg::ClientInfo>{
                                   Client(1, "SH01", 6378137.0, 0, 0), Client(9, "上海九", 6378137.0, 0, 0)});
    StartWindow();
    m_Display->UpdServerClickedSlot();  // a hidden page writes its rows when shown
    QTRY_COMPARE_WITH_TIMEOUT(Cell("UpdTableView", 1, 0), QString("9"), kWaitMs);
    QTableView* view = View("UpdTableView");
    const char* const entries[] = {"连接所有站点", "连接站点", "停止站点", "删除站点"};

    // No current row: nothing is sent and nothing is asked.
    MessageBoxRecorder boxes(QMessageBox::No);
    for (const char* entry : entries)
        MenuEntry(view, entry)->trigger();
    // Even the connect-all entry does nothing without a current row.
    QVERIFY(boxes.Boxes().isEmpty());

    Click("UpdTableView", 1);
    // Declined: the question is asked, nothing is sent.
    MenuEntry(view, "删除站点")->trigger();
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().title, QString("question"));
    QCOMPARE(boxes.Boxes().first().text, U("确定删除此用户 ! ! !"));
    // With Yes the four entries run once more; the second box is delete asking again, and this
    // time it goes through.
    boxes.SetAnswer(QMessageBox::Yes);
    for (const char* entry : entries)
        MenuEntry(view, entry)->trigger();
    QCOMPARE(boxes.Boxes().size(), 2);

    // Each request carries only the current client's id and name, with every other field left
    // default, which the serialized comparison checks byte for byte.
    UpdClientInfoMsg::ClientInfoRequest expected;
    UpdClientInfoMsg::ClientInfo* client = expected.add_client_info();
    client->set_client_id(9);
    client->set_client_name("上海九");
    // Kinds 23 to 26 are waited for in turn, and each must have arrived exactly once, so the
    // declined delete sent nothing.
    for (int kind : {23, 24, 25, 26}) {
        QVERIFY2(m_Peer->WaitForKind(kind, kWaitMs), qPrintable(QString::number(kind)));
        const std::vector<PeerFrame> frames = FramesOfKind(*m_Peer, kind);
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(frames.front().payload, expected.SerializeAsString());
    }
}

void UpdPPPRAPagesTest::pppraStationPageFillsAndCommandsAfterLogin()
{
    TestPeer pppra;
    // A second peer on the next address plays the PPP-RA service; its port is read back through
    // Port() at login.
    QVERIFY(pppra.Start(OrvaneTest::NextAddress(), 0));
    // Station 11 is solved fixed, with SSR state 1 and delay 4: its SSR delay cell shows 4, while
    // the unset UPD state shows 999. Fixed PRNs 3, 7, 45 and used 3, 7, 12 give "G3 G7 C45 +G12 ",
    // since a used count of 40 with three entries reads just those three.
    PPPRAInfoMsg::PPPRAStationInfo fixed = Station(11, "武汉", true, 2);
    fixed.set_ssr_state(1);
    fixed.set_ssr_dlay(4);
    fixed.set_sat_fixed_num(3);
    fixed.set_sat_used_num(40);
    for (int prn : {3, 7, 45})
        fixed.add_prn_fixed_sat(prn);
    for (int prn : {3, 7, 12})
        fixed.add_prn_used_sat(prn);
    // Stations 12 to 14 cover state 5 (no text), an offline station (the disconnected text) and
    // state 0 (single point).
    pppra.SetPageFixture(32, std::vector<PPPRAInfoMsg::PPPRAStationInfo>{
                                 fixed, Station(12, "WH02", true, 5), Station(13, "WH03", false, 2),
                                 Station(14, "WH04", true, 0)});
    StartWindow();
    m_Display->PPPRAStationClickedSlot();
    QTableView* view = View("PPPRAStationTableView");

    // Not logged in to the PPP-RA service: its commands go nowhere.
    m_Display->PPPRAConnectAllStationActionSlot();
    // Waiting until the main peer has seen more than one frame of kind 4 lets time pass, so a
    // command sent wrongly to the service peer would have arrived before the check below.
    QTRY_VERIFY_WITH_TIMEOUT(CountKind(*m_Peer, 4) > 1, kWaitMs);
    QCOMPARE(pppra.FrameCount(), size_t(0));
    // Nothing is filled before login either.
    QVERIFY(view->isRowHidden(0));

    LogInToPPPRA(pppra);
    QTRY_COMPARE_WITH_TIMEOUT(Label("PPPRAStationTotalLabel")->text(), QString("4"), kWaitMs);
    QCOMPARE(Cell("PPPRAStationTableView", 0, 4), U("固定"));
    QCOMPARE(Cell("PPPRAStationTableView", 1, 4), QString());
    QCOMPARE(Cell("PPPRAStationTableView", 2, 4), U("断开"));
    QCOMPARE(Cell("PPPRAStationTableView", 3, 4), U("单点"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 5), QString("4"));
    QCOMPARE(Cell("PPPRAStationTableView", 1, 5), QString("999"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 6), QString("999"));
    // The GPS time is written without zero padding.
    QCOMPARE(Cell("PPPRAStationTableView", 0, 3), QString("2021-3-5 8:7:9"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 2), QString("192.168.1.5 : 6000"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 9), QString("3/40"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 10), QString("G3 G7 C45 +G12 "));
    // The hidden columns still hold the values at six significant digits: 121.4567891 + 11 shows
    // as 132.457.
    QCOMPARE(Cell("PPPRAStationTableView", 0, 21), QString("132.457"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 22), QString("31.2346"));
    QCOMPARE(Cell("PPPRAStationTableView", 0, 23), QString("15.25"));
    QVERIFY(!view->isRowHidden(3));
    // Rows from 4 on stay hidden after a page of four.
    QVERIFY(view->isRowHidden(4));

    Click("PPPRAStationTableView", 1);
    QCOMPARE(Cell("PPPRADetailTable", 0, 1), QString("133.457"));
    QCOMPARE(Cell("PPPRADetailTable", 1, 1), QString("31.2346"));
    QCOMPARE(Cell("PPPRADetailTable", 2, 1), QString("15.25"));
    // The user-count row gets no value item from this click.
    QVERIFY(!Model("PPPRADetailTable")->item(3, 1));

    // The commands of the menu, each once, byte for byte.
    for (const char* entry : {"连接所有站点", "连接站点", "停止站点", "删除站点"})
        MenuEntry(view, entry)->trigger();
    // Connect-all carries one empty station entry; the other three carry only the current row's id
    // and name.
    PPPRAInfoMsg::PPPRAStationRequest all;
    all.add_client_info();
    PPPRAInfoMsg::PPPRAStationRequest one;
    one.add_client_info()->set_station_id(12);
    one.mutable_client_info(0)->set_station_name("WH02");
    const struct { int kind; const PPPRAInfoMsg::PPPRAStationRequest& request; } sent[] = {
        {35, all}, {36, one}, {38, one}, {41, one}};
    for (const auto& s : sent) {
        QVERIFY2(pppra.WaitForKind(s.kind, kWaitMs), qPrintable(QString::number(s.kind)));
        const std::vector<PeerFrame> frames = FramesOfKind(pppra, s.kind);
        QCOMPARE(int(frames.size()), 1);
        QCOMPARE(frames.front().payload, s.request.SerializeAsString());
        // None of these commands reach the main peer.
        QCOMPARE(CountKind(*m_Peer, s.kind), 0);
    }

    // Station 12 moves to row 0: the panel follows it.
    PPPRAInfoMsg::PPPRAStationInfo moved = Station(12, "WH02", true, 1);
    moved.mutable_client_blh()->set_h(-7.5);
    pppra.SetPageFixture(32, std::vector<PPPRAInfoMsg::PPPRAStationInfo>{moved});
    QTRY_COMPARE_WITH_TIMEOUT(Cell("PPPRADetailTable", 2, 1), QString("-7.5"), kWaitMs);
    // Unlike the UPD table, this table hides the rows past a shorter page again.
    QVERIFY(view->isRowHidden(1));
}

void UpdPPPRAPagesTest::pppraUserPageFills()
{
    TestPeer pppra;
    QVERIFY(pppra.Start(OrvaneTest::NextAddress(), 0));
    pppra.SetPageFixture(33, PPPRAUsers(10));
    StartWindow();
    // Login comes first here, so the page fills from the service peer as soon as it is shown.
    LogInToPPPRA(pppra);
    m_Display->PPPRAUserClickedSlot();
    QTableView* view = View("PPPRAUserTableView");
    QTRY_COMPARE_WITH_TIMEOUT(Label("PPPRAUserTotalLabel")->text(), QString("10"), kWaitMs);
    QVERIFY(!view->isRowHidden(9));
    // 3700 s is 3600 + 60 + 40.
    QCOMPARE(Cell("PPPRAUserTableView", 0, 3), U("1时1分40秒"));

    // 3 users after 10: exactly 3 rows; a total of 40 makes 3 pages, but Next does nothing.
    std::vector<PPPRAInfoMsg::PPPRAUserInfo> three = PPPRAUsers(3, 4294967301LL);
    pppra.SetPageFixture(33, three, 40);
    // 40 users at the 18 per page that the requests ask for gives 3 pages.
    QTRY_COMPARE_WITH_TIMEOUT(Label("PPPRAUserPageCountLabel")->text(), QString("3"), kWaitMs);
    QCOMPARE(Cell("PPPRAUserTableView", 2, 0), QString("pu2"));
    QCOMPARE(Cell("PPPRAUserTableView", 2, 3), U("5秒"));
    QCOMPARE(Cell("PPPRAUserTableView", 2, 2), QString("9002"));
    QCOMPARE(Cell("PPPRAUserTableView", 2, 4), U("武汉"));
    QVERIFY(!view->isRowHidden(2));
    // Only three rows stay shown, because rows past a shorter page are hidden again.
    QVERIFY(view->isRowHidden(3));
    auto* next = m_Window->findChild<QPushButton*>("PPPRAUserNextBtn");
    QVERIFY(next->isEnabled());
    next->click();
    const int clicked = OrvaneTest::SessionMark();
    // The current page stays at 1 after Next.
    QCOMPARE(Label("PPPRAUserCurrentPageLabel")->text(), QString("1"));
    // A request sent after the click is among those checked.
    QTRY_VERIFY_WITH_TIMEOUT(OrvaneTest::FindFrameAfter(pppra, 33, clicked), kWaitMs);
    // Every user-page request, whether sent before or after Next, asks for 18 entries from index
    // 0.
    for (const PeerFrame& frame : FramesOfKind(pppra, 33)) {
        PPPRAInfoMsg::PPPRApageofUserInfoRequest request;
        QVERIFY(request.ParseFromString(frame.payload));
        QCOMPARE(request.start_index(), 0);
        QCOMPARE(request.page_count(), 18);
    }
}

QTEST_MAIN(UpdPPPRAPagesTest)
#include "UpdPPPRAPagesTest.moc"
