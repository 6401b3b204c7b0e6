// Who draws on the map and when, through the display: page loads, the map
// button and menu, the display timer, offline notices and the walks of each
// station set. The web views are stand-ins whose scripts a sink keeps; the
// painted map is the real one.
#include <QtTest>

#include <cmath>
#include <limits>

#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "BaiduMapView.h"
#include "DisplayWidget.h"
#include "GoogleMapView.h"
#include "KYVDefines.h"
#include "MapWidget.h"
#include "PlatformClock.h"
#include "SiteWidget.h"
#include "StationRows.h"
#include "WebMapBackend.h"
#include "support/DisplayAnswers.h"
#include "support/LogCapture.h"

class StandInMapView : public QWidget
{
    Q_OBJECT

public:
    explicit StandInMapView(KYV_MAP_TYPE type)
        : type(type)
    {
    }
    // Picks the "google: " or "baidu: " prefix each kept call gets.
    const KYV_MAP_TYPE type;

signals:
    void loadFinished(bool ok);
};

// Keeps every load and script as "baidu: text" or "google: text".
class SinkBackend : public WebMapBackend
{
public:
    QWidget* CreateView(KYV_MAP_TYPE type) override { return new StandInMapView(type); }
    // A load is kept as "load " and the URL's file name only, such as "baidu: load baiduMap.html".
    void LoadPage(QWidget* view, const QUrl& url) override { Keep(view, "load " + url.fileName()); }
    void RunScript(QWidget* view, const QString& script) override { Keep(view, script); }

    // Returns the calls kept so far and empties the list, so each check sees only what came after
    // the previous take.
    QStringList TakeCalls() { return std::exchange(calls, QStringList()); }
    QStringList calls;

private:
    void Keep(QWidget* view, const QString& text)
    {
        const auto* standIn = qobject_cast<StandInMapView*>(view);
        calls << QString(standIn && standIn->type == KYV_MAP_TYPE_GOOGLE ? "google: " : "baidu: ") + text;
    }
};

namespace {

// Script for the base row set in init: 31°12'36" is 31 + 12/60 + 36/3600 = 31.21°, then 121.5° and
// height 15.2, with status 0 for caster rows.
const char kBaseDraw[] = "draw_base_station(\"JD01\",31.21000000,121.50000000,15.20000000,0,20000)";
// Script for the rover row set in init: 31°, 121°, height 4.
const char kRoverDraw[] = "draw_move_station(\"R1\",31.00000000,121.00000000,4.00000000,0)";

// Finds the table named prefix + "TableView"; null when that view is missing or its model is not a
// QStandardItemModel.
QStandardItemModel* ModelOf(DisplayWidget& display, const QString& prefix)
{
    auto* view = display.findChild<QTableView*>(prefix + "TableView");
    return view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
}

// Only sets the text of items already there; the cells must exist, since model->item gives null
// for a cell never filled.
void SetCells(QStandardItemModel* model, int row, const QMap<int, QString>& cells)
{
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        model->item(row, it.key())->setText(it.value());
}

// Plays a successful load on the view the display currently holds for the type; any type but
// Google means the Baidu view.
void LoadFinished(KYV_MAP_TYPE type)
{
    emit static_cast<StandInMapView*>(type == KYV_MAP_TYPE_GOOGLE ? GoogleMapGetWidget() : BaiduMapGetWidget())
        ->loadFinished(true);
}

// One fill of the base (stationType 0) or rover (1) table by a fill step: "" leaves the
// station Q1 off the page, "0" shows it at an all-zero position, "p" at a position.
// Another station comes before it on the page either way.
void FillWithQ1(DisplayWidget& display, int stationType, const QString& step, int sessionId)
{
    // Only "p" writes a position; for "0" the mutable BLH is made but left at its zero defaults.
    auto place = [&](StationInfoMsg::BLH* blh) {
        if (step == "p") {
            blh->set_b(31.5);
            blh->set_l(121.25);
            blh->set_h(8);
        }
    };
    if (stationType == 0) {
        StationInfoMsg::BaseStationInfoResponse answer;
        // Q0 is on the page every time, so the tests can check that a fill draws no station that
        // was never queued.
        answer.add_base_station_info()->set_access_point("Q0");
        if (!step.isEmpty()) {
            StationInfoMsg::BaseStationInfo* base = answer.add_base_station_info();
            base->set_access_point("Q1");
            place(base->mutable_base_station_blh());
        }
        // The session id is passed through so a test can give each fill a new one.
        OrvaneTest::FillBases(display, answer, sessionId);
    } else {
        StationInfoMsg::RoverStationInfoResponse answer;
        answer.add_rover_station_info()->set_rover_station_name("Q0");
        if (!step.isEmpty()) {
            StationInfoMsg::RoverStationInfo* rover = answer.add_rover_station_info();
            rover->set_rover_station_name("Q1");
            place(rover->mutable_rover_station_blh());
        }
        OrvaneTest::FillRovers(display, answer, sessionId);
    }
}

} // namespace

class MapDrawingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void loadDrawsAndCentres();
    void mapButtonClearsAndDraws();
    void menuReloadsWebMaps();
    void paintedMapIsDrawnAtOnce();
    void displayTimerDrawsRovers();
    void hiddenMapIsSentNothingAndDrawnWhenShown();
    void offlineNoticesDelete_data();
    void offlineNoticesDelete();
    void stationSets_data();
    void stationSets();
    void secondDisplayGetsItsOwnViews();
    void onlineQueueDropsTheOldestBeyondItsBound_data();
    void onlineQueueDropsTheOldestBeyondItsBound();
    void nonFinitePositionsAreNotDrawn_data();
    void nonFinitePositionsAreNotDrawn();
    void queuedStationsDrawnByTheirFill_data();
    void queuedStationsDrawnByTheirFill();
    void unshowablePositionsAreNotDrawn_data();
    void unshowablePositionsAreNotDrawn();
    void notDrawnLinesAtMostOnceASecond();

private:
    // Shows the map page (cleared and drawn) and forgets those calls.
    void ShowMap()
    {
        // Switching to the map page clears and draws it; those calls are dropped so the test
        // starts from an empty sink.
        m_Display->MapBtnClickedSlot();
        m_Sink.TakeCalls();
    }
    QMap<QString, SitePosition> SiteBases() const
    {
        // Reads the base positions the painted map keeps, straight from the SiteWidget the display
        // made.
        return static_cast<SiteWidget*>(SiteMapGetWidget())->m_BaseStations;
    }
    QMap<QString, SitePosition> SiteRovers() const
    {
        return static_cast<SiteWidget*>(SiteMapGetWidget())->m_MoveStations;
    }

    // Declared before m_Display, so it outlives every display the tests make and destroy.
    SinkBackend m_Sink;
    // Remade in init for each test, so views, tables and queues never carry over from one test to
    // another.
    std::unique_ptr<DisplayWidget> m_Display;
};

void MapDrawingTest::initTestCase()
{
    // Installed before any DisplayWidget exists, since constructing one already loads the Baidu
    // page through the backend.
    SetWebMapBackend(&m_Sink);
}

void MapDrawingTest::cleanupTestCase()
{
    // Uninstalled once every test has run and every display is gone.
    SetWebMapBackend(nullptr);
}

void MapDrawingTest::init()
{
    m_Display = std::make_unique<DisplayWidget>();
    // Base row 0: name JD01, online status in column 4, latitude and longitude as
    // degree-minute-second text in columns 6 and 7, height in 8; kBaseDraw is what this row draws.
    SetCells(ModelOf(*m_Display, "Base"), 0,
             {{0, "JD01"}, {4, OnlineStatusText(1)}, {6, "31°12'36.000000\""}, {7, "121°30'0.000000\""}, {8, "15.2"}});
    // Rover row 0: name R1, latitude, longitude and height in columns 13, 14 and 15; kRoverDraw is
    // what it draws.
    SetCells(ModelOf(*m_Display, "Rover"), 0,
             {{0, "R1"}, {13, "31°0'0.000000\""}, {14, "121°0'0.000000\""}, {15, "4"}});
}

void MapDrawingTest::cleanup()
{
    // The display goes first, so any calls made while it is destroyed are cleared with the rest.
    m_Display.reset();
    m_Sink.calls.clear();
}

void MapDrawingTest::loadDrawsAndCentres()
{
    // Construction loads the Baidu page and draws nothing until it has loaded.
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: load baiduMap.html"}));
    // The map is shown before the page has loaded, so showing it draws nothing yet.
    ShowMap();
    // A centre never set is not applied; the stations and the rovers are drawn.
    LoadFinished(KYV_MAP_TYPE_BAIDU);
    // The load finishing draws bases then rovers, with no set_map_center since no centre was set.
    QCOMPARE(m_Sink.TakeCalls(), QStringList({QString("baidu: ") + kBaseDraw, QString("baidu: ") + kRoverDraw}));

    // The slot takes longitude then latitude (121.4, 31.2), while set_map_center is given latitude
    // first.
    m_Display->MapSetParGetSlot(121.4, 31.2);
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: set_map_center(31.20000000,121.40000000)"}));
    // A failed load is drawn on all the same.
    emit static_cast<StandInMapView*>(BaiduMapGetWidget())->loadFinished(false);
    // Now that a centre is set, a page load applies it again before the stations are drawn.
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: set_map_center(31.20000000,121.40000000)",
                                              QString("baidu: ") + kBaseDraw, QString("baidu: ") + kRoverDraw}));
}

void MapDrawingTest::mapButtonClearsAndDraws()
{
    // Drops the page load made by construction.
    m_Sink.TakeCalls();
    auto* mapWidget = m_Display->findChild<MapWidget*>();
    // The map page starts hidden.
    QVERIFY(!mapWidget->isVisibleTo(m_Display.get()));
    // Two rounds: clicking the button while the map is already shown still clears and draws it
    // again.
    for (int round = 0; round < 2; ++round) {
        m_Display->MapBtnClickedSlot();
        QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: clear_stations()", QString("baidu: ") + kBaseDraw,
                                                  QString("baidu: ") + kRoverDraw}));
        QVERIFY(mapWidget->isVisibleTo(m_Display.get()));
        // The map page hides the station page and the bottom widget, checks MapBtn and leaves the
        // base-station button not checkable.
        QVERIFY(!m_Display->findChild<QWidget*>("StationWidget")->isVisibleTo(m_Display.get()));
        QVERIFY(!m_Display->findChild<QWidget*>("RLBottomWidget")->isVisibleTo(m_Display.get()));
        QVERIFY(m_Display->findChild<QPushButton*>("MapBtn")->isChecked());
        QVERIFY(!m_Display->findChild<QPushButton*>("BaseStationBtn")->isCheckable());
    }
}

void MapDrawingTest::menuReloadsWebMaps()
{
    // A centre set before the Google page exists is kept and applied when that page finishes
    // loading.
    m_Display->MapSetParGetSlot(119.5, 32.5);
    m_Sink.TakeCalls();
    // Choosing Google again reloads its page each round.
    for (int round = 0; round < 2; ++round) {
        m_Display->MapMenuTriggeredSlot(KYV_MAP_TYPE_GOOGLE);
        QCOMPARE(m_Sink.TakeCalls(), QStringList({"google: load googleMap.html"}));
        QVERIFY(GoogleMapGetWidget()->isVisibleTo(m_Display.get()));
        QVERIFY(!BaiduMapGetWidget()->isVisibleTo(m_Display.get()));
        LoadFinished(KYV_MAP_TYPE_GOOGLE);
        // Google's scripts take their arguments in other orders than Baidu's: the base draw has an
        // extra 0.20, and the rover draw puts the name after the coordinates.
        QCOMPARE(m_Sink.TakeCalls(),
                 QStringList({"google: set_map_center(32.50000000,119.50000000)",
                              "google: draw_base_station(\"JD01\",31.21000000,121.50000000,15.20000000,0,0.20,20000)",
                              "google: draw_move_station(31.00000000,121.00000000,\"R1\",0)"}));
    }
    // ShowRealInfoOnWindow draws the rovers only, on the map now shown.
    m_Display->ShowRealInfoOnWindow();
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"google: draw_move_station(31.00000000,121.00000000,\"R1\",0)"}));
    // The menu marks the map entry.
    QVERIFY(m_Display->findChild<QPushButton*>("MapBtn")->isChecked());
    QVERIFY(!m_Display->findChild<QPushButton*>("BaseStationBtn")->isCheckable());
}

void MapDrawingTest::paintedMapIsDrawnAtOnce()
{
    // A stale marker, to show that choosing the painted map clears it before drawing.
    SiteMapDrawBaseStation("OLD", 1, 2, 3);
    m_Sink.TakeCalls();
    m_Display->MapMenuTriggeredSlot(KYV_MAP_TYPE_SITE);
    // Cleared, then drawn before the slot returns; no web map is touched.
    QCOMPARE(SiteBases().keys(), QStringList({"JD01"}));
    QCOMPARE(SiteBases().value("JD01").latitude, 31.21);
    QCOMPARE(SiteBases().value("JD01").longitude, 121.5);
    QVERIFY(SiteMapGetWidget()->isVisibleTo(m_Display.get()));
    QCOMPARE(SiteRovers().keys(), QStringList({"R1"}));
    // An offline notice for a rover (type 1, status 1) takes R1 off the painted map at once.
    m_Display->DeviceLoginLogoutSlot("R1", 1, 1);
    QVERIFY(SiteRovers().isEmpty());
    // A centre set now is kept for the next web map.
    m_Display->MapSetParGetSlot(121.4, 31.2);
    // With the painted map shown, the centre sends no script, but it is kept.
    QCOMPARE(m_Sink.TakeCalls(), QStringList());
    m_Display->MapMenuTriggeredSlot(KYV_MAP_TYPE_BAIDU);
    LoadFinished(KYV_MAP_TYPE_BAIDU);
    // The Baidu page loads, then on finishing takes the kept centre, the bases and the rovers.
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: load baiduMap.html", "baidu: set_map_center(31.20000000,121.40000000)",
                                              QString("baidu: ") + kBaseDraw, QString("baidu: ") + kRoverDraw}));
}

void MapDrawingTest::displayTimerDrawsRovers()
{
    m_Sink.TakeCalls();
    const QString roverDraw = QString("baidu: ") + kRoverDraw;
    // Not while another page is shown.
    QTest::qWait(1500);
    // The 1.5 s wait spans at least one tick of a once-a-second timer.
    QCOMPARE(m_Sink.TakeCalls(), QStringList());
    // With the map page shown, whether logged in or not, once a second.
    ShowMap();
    // The timer runs on real time, so the test polls for up to 3 s.
    QTRY_VERIFY_WITH_TIMEOUT(m_Sink.calls.contains(roverDraw), 3000);
    QCOMPARE(m_Sink.TakeCalls().first(), roverDraw);
    // Switching to the base-station page stops the timer's rover draws.
    m_Display->BaseStationBtnClickedSlot();
    QTest::qWait(1500);
    QCOMPARE(m_Sink.TakeCalls(), QStringList());
    ShowMap();

    // With no rover left to draw the timer rests; the next rover starts it again.
    QStandardItemModel* rovers = ModelOf(*m_Display, "Rover");
    // An empty name in the only rover row leaves no rover to draw.
    rovers->item(0, 0)->setText(QString());
    QTest::qWait(1500);
    QCOMPARE(m_Sink.TakeCalls(), QStringList());
    rovers->item(0, 0)->setText("R1");
    QTRY_VERIFY_WITH_TIMEOUT(m_Sink.calls.contains(roverDraw), 3000);
}

void MapDrawingTest::hiddenMapIsSentNothingAndDrawnWhenShown()
{
    // While another page is shown the map is sent nothing: neither the drawing of a page
    // that has loaded, nor the timer's rovers, nor queued stations, nor deletions.
    m_Sink.TakeCalls();
    // The page finishing its load while hidden draws nothing.
    LoadFinished(KYV_MAP_TYPE_BAIDU);
    m_Display->ShowRealInfoOnWindow();
    // Offline notices for R1 and JD01 would send delete calls if the map were shown.
    m_Display->DeviceLoginLogoutSlot("R1", 1, 1);
    m_Display->DeviceLoginLogoutSlot("JD01", 0, 1);
    for (int stationType : {0, 1}) {
        // An online notice (status 0) queues Q1, whose fill would draw it if the map were shown.
        m_Display->DeviceLoginLogoutSlot("Q1", stationType, 0);
        FillWithQ1(*m_Display, stationType, "p", 1);
    }
    QCOMPARE(m_Sink.TakeCalls(), QStringList());

    // Shown, the map is cleared and holds at once what the tables hold; the deleted
    // markers are gone with the clearing.
    QStandardItemModel* bases = ModelOf(*m_Display, "Base");
    // The fills replaced the rows with Q0 and Q1; row 1 (Q1) gets an online status and a position,
    // so the base walk draws Q1 but not Q0, while both rovers are drawn, Q0 at the zeros its fill
    // left.
    SetCells(bases, 1, {{4, OnlineStatusText(1)}, {6, "31°30'0.000000\""}, {7, "121°15'0.000000\""}, {8, "8"}});
    m_Display->MapBtnClickedSlot();
    QCOMPARE(m_Sink.TakeCalls(),
             QStringList({"baidu: clear_stations()",
                          "baidu: draw_base_station(\"Q1\",31.50000000,121.25000000,8.00000000,0,20000)",
                          "baidu: draw_move_station(\"Q0\",0.00000000,0.00000000,0.00000000,0)",
                          "baidu: draw_move_station(\"Q1\",31.50000000,121.25000000,8.00000000,0)"}));
    // The queued names went with the fills that wrote them, as with the map shown.
    for (int stationType : {0, 1})
        FillWithQ1(*m_Display, stationType, "p", 2);
    // The session-2 fills draw nothing: the queued names were used up by the session-1 fills
    // though the map was hidden.
    QCOMPARE(m_Sink.TakeCalls(), QStringList());

    // An offline notice while the map is hidden voids the station's queued name all the same.
    m_Display->BaseStationBtnClickedSlot();
    // Per type, status 0 queues Q1 again and the status 1 right after voids it.
    for (int stationType : {0, 1}) {
        m_Display->DeviceLoginLogoutSlot("Q1", stationType, 0);
        m_Display->DeviceLoginLogoutSlot("Q1", stationType, 1);
    }
    // Showing the map again draws the tables; ShowMap drops those calls.
    ShowMap();
    for (int stationType : {0, 1})
        FillWithQ1(*m_Display, stationType, "p", 3);
    // The session-3 fills draw nothing, since the offline notices voided the queued names.
    QCOMPARE(m_Sink.TakeCalls(), QStringList());
}

void MapDrawingTest::offlineNoticesDelete_data()
{
    QTest::addColumn<int>("stationType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("calls");

    // The name, with its non-ASCII characters and space, goes into the script as written.
    QTest::newRow("base offline") << 0 << 1 << QStringList({"baidu: delete_base_station(\"南京 01\")"});
    QTest::newRow("rover offline") << 1 << 1 << QStringList({"baidu: delete_move_station(\"南京 01\")"});
    // Status 0 is an online notice, which only queues the station for its next fill.
    QTest::newRow("base online: queued, nothing drawn") << 0 << 0 << QStringList();
    // Station types other than 0 and 1, and statuses other than 0 and 1, send nothing.
    QTest::newRow("other station type") << 2 << 1 << QStringList();
    QTest::newRow("other status") << 0 << 2 << QStringList();
}

void MapDrawingTest::offlineNoticesDelete()
{
    QFETCH(int, stationType);
    QFETCH(int, status);
    QFETCH(QStringList, calls);
    ShowMap();
    m_Display->DeviceLoginLogoutSlot(QString::fromUtf8("南京 01"), stationType, status);
    QCOMPARE(m_Sink.TakeCalls(), calls);
}

void MapDrawingTest::stationSets_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QStringList>("calls");

    // Set 0 draws the online rows of the base table with status 0: only JD01 from init.
    QTest::newRow("caster: online base rows, status 0") << 0 << QStringList({QString("baidu: ") + kBaseDraw});
    // The PPP-RTK state text decides the status: P1's "固定" gives 4, P2's "断开" gives 2; columns 21,
    // 22 and 23 are read as longitude, latitude and height.
    QTest::newRow("PPP-RTK: state decides the status")
        << 1 << QStringList({"baidu: draw_base_station(\"P1\",31.25000000,121.50000000,3.50000000,4,20000)",
                             "baidu: draw_base_station(\"P2\",31.25000000,121.50000000,3.50000000,2,20000)"});
    // Only the UPD row with "1" in column 8 is drawn, with status 4; columns 10, 11 and 12 are
    // latitude, longitude and height.
    QTest::newRow("UPD: online rows, status 4")
        << 2 << QStringList({"baidu: draw_base_station(\"U2\",30.00000000,120.00000000,9.00000000,4,20000)"});
    // Set 3 is no set the display knows, and it draws as caster does.
    QTest::newRow("any other set: caster") << 3 << QStringList({QString("baidu: ") + kBaseDraw});
}

void MapDrawingTest::stationSets()
{
    QFETCH(int, set);
    QFETCH(QStringList, calls);

    QStandardItemModel* pppra = ModelOf(*m_Display, "PPPRAStation");
    SetCells(pppra, 0, {{1, "P1"}, {4, "固定"}, {21, "121.5"}, {22, "31.25"}, {23, "3.5"}});
    SetCells(pppra, 1, {{1, "P2"}, {4, "断开"}, {21, "121.5"}, {22, "31.25"}, {23, "3.5"}});
    QStandardItemModel* upd = ModelOf(*m_Display, "Upd");
    SetCells(upd, 0, {{1, "U1"}, {8, "0"}, {10, "31"}, {11, "121"}, {12, "1"}});
    SetCells(upd, 1, {{1, "U2"}, {8, "1"}, {10, "30"}, {11, "120"}, {12, "9"}});

    // Casting the int lets row 3 pass a value outside the named sets.
    m_Display->SetMapSiteShowTypeSlot(static_cast<KYV_MAP_SHOW_SITE_TYPE>(set));
    ShowMap();
    // The rovers are drawn whatever the set.
    LoadFinished(KYV_MAP_TYPE_BAIDU);
    // The load finishing draws the set's bases then the rovers, with no clear.
    QCOMPARE(m_Sink.TakeCalls(), calls + QStringList(QString("baidu: ") + kRoverDraw));
    // The map button clears first, then draws the same as the load.
    m_Display->MapBtnClickedSlot();
    QCOMPARE(m_Sink.TakeCalls(),
             QStringList({"baidu: clear_stations()"}) + calls + QStringList(QString("baidu: ") + kRoverDraw));
}

void MapDrawingTest::secondDisplayGetsItsOwnViews()
{
    // QPointer turns null when the widget is deleted, which shows the views die with the display.
    QPointer<QWidget> baidu = BaiduMapGetWidget();
    QPointer<QWidget> site = SiteMapGetWidget();
    m_Display.reset();
    QVERIFY(baidu.isNull() && site.isNull());
    QVERIFY(!BaiduMapGetWidget() && !GoogleMapGetWidget() && !SiteMapGetWidget());
    // With no view, a draw sends nothing; the one call taken is the page load from the display
    // init made.
    BaiduMapDrawBaseStation("A", 1, 2, 3, 0);  // no view: nothing
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: load baiduMap.html"}));

    m_Display = std::make_unique<DisplayWidget>();
    QVERIFY(BaiduMapGetWidget() && GoogleMapGetWidget() && SiteMapGetWidget());
    QCOMPARE(BaiduMapGetWidget()->parentWidget(), m_Display->findChild<MapWidget*>());
    // The new display loads its own Baidu page.
    QCOMPARE(m_Sink.TakeCalls(), QStringList({"baidu: load baiduMap.html"}));
}

void MapDrawingTest::onlineQueueDropsTheOldestBeyondItsBound_data()
{
    QTest::addColumn<int>("stationType");
    QTest::newRow("base stations") << 0;
    QTest::newRow("rovers") << 1;
}

void MapDrawingTest::onlineQueueDropsTheOldestBeyondItsBound()
{
    QFETCH(int, stationType);
    ShowMap();
    // 10001 online notices, N0 to N10000; only N1 and N10000 are drawn below, so the queue keeps
    // the newest 10000 names and has dropped N0.
    for (int i = 0; i <= 10000; ++i)
        m_Display->DeviceLoginLogoutSlot(QString("N%1").arg(i), stationType, 0);
    m_Sink.TakeCalls();
    // A page holding the first name, the oldest one kept and the newest one.
    const char* const names[] = {"N0", "N1", "N10000"};
    const auto place = [](StationInfoMsg::BLH* blh) {
        blh->set_b(31);
        blh->set_l(121);
        blh->set_h(5);
    };
    StationInfoMsg::BaseStationInfoResponse bases;
    StationInfoMsg::RoverStationInfoResponse rovers;
    for (const char* name : names) {
        StationInfoMsg::BaseStationInfo* base = bases.add_base_station_info();
        base->set_access_point(name);
        place(base->mutable_base_station_blh());
        StationInfoMsg::RoverStationInfo* rover = rovers.add_rover_station_info();
        rover->set_rover_station_name(name);
        place(rover->mutable_rover_station_blh());
    }
    // Filled straight through the display with session id 7, not through FillBases.
    if (stationType == 0)
        m_Display->SetBaseStationInfo(&bases, 7);
    else
        m_Display->SetRoverStationInfo(&rovers, 7);
    const QString drawn = stationType == 0 ? "draw_base_station" : "draw_move_station";
    // Only draws of the station type under test are counted; other calls the fill makes are
    // filtered out.
    const QStringList draws = m_Sink.TakeCalls().filter(drawn);
    QCOMPARE(draws.size(), 2);
    // Draws follow the page order, N1 before N10000.
    QVERIFY2(draws[0].contains("\"N1\"") && draws[1].contains("\"N10000\""), qPrintable(draws.join('\n')));
}

void MapDrawingTest::nonFinitePositionsAreNotDrawn_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("mapType");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("h");
    QTest::newRow("Baidu, latitude NaN") << int(KYV_MAP_TYPE_BAIDU) << nan << 121.0 << 5.0;
    QTest::newRow("Baidu, every coordinate NaN") << int(KYV_MAP_TYPE_BAIDU) << nan << nan << nan;
    QTest::newRow("Google, longitude infinite") << int(KYV_MAP_TYPE_GOOGLE) << 31.0 << inf << 5.0;
    QTest::newRow("painted map, height minus infinite") << int(KYV_MAP_TYPE_SITE) << 31.0 << 121.0 << -inf;
    QTest::newRow("painted map, latitude NaN") << int(KYV_MAP_TYPE_SITE) << nan << 121.0 << 5.0;
}

void MapDrawingTest::nonFinitePositionsAreNotDrawn()
{
    QFETCH(int, mapType);
    QFETCH(double, b);
    QFETCH(double, l);
    QFETCH(double, h);
    OrvaneTest::LogCapture log;
    QVERIFY(log.Ok());
    auto* map = m_Display->findChild<MapWidget*>();
    // The map type is set on the widget directly, without the menu.
    map->SetMapType(mapType);
    // Emptied so the checks below see only this test's draws on the painted map.
    SiteMapClearStations();
    m_Sink.TakeCalls();

    // Four refused draws at the same moment give one log line, since such lines are written at
    // most once a second.
    for (int round = 0; round < 2; ++round) {
        map->DrawBaseStation("BAD", b, l, h, 0);
        map->DrawMoveStation("BAD", b, l, h);
    }
    QCOMPARE(m_Sink.TakeCalls(), QStringList());
    QVERIFY(!SiteBases().contains("BAD") && !SiteRovers().contains("BAD"));
    QCOMPARE(log.Texts("MapWidget::Draw").size(), size_t(1));

    // A refused position leaves later draws working: finite positions are still drawn.
    map->DrawBaseStation("GOOD", 31, 121, 5, 0);
    map->DrawMoveStation("GOOD", 31, 121, 5);
    if (mapType == KYV_MAP_TYPE_SITE)
        QVERIFY(SiteBases().contains("GOOD") && SiteRovers().contains("GOOD"));
    else
        QCOMPARE(m_Sink.TakeCalls().size(), 2);
}

void MapDrawingTest::queuedStationsDrawnByTheirFill_data()
{
    QTest::addColumn<int>("stationType");
    QTest::addColumn<QString>("notices");   // notices for Q1 before the fills: + online, - offline
    QTest::addColumn<QStringList>("fills"); // see FillWithQ1
    QTest::addColumn<QList<int>>("draws");  // draws of Q1 by each fill

    // Trace "+" with fills p, p, p: the first fill holding Q1 draws it and uses up its queued
    // name, so the later fills draw nothing.
    QTest::newRow("base: drawn by the next fill once") << 0 << "+" << QStringList({"p", "p", "p"})
                                                       << QList<int>({1, 0, 0});
    QTest::newRow("base: drawn at an all-zero position too") << 0 << "+" << QStringList({"0", "0"})
                                                             << QList<int>({1, 0});
    // Q1 off the first page stays queued, and the second fill, which holds it, draws it.
    QTest::newRow("base: off the page stays queued") << 0 << "+" << QStringList({"", "p", "p"})
                                                     << QList<int>({0, 1, 0});
    // Each online notice queues one entry, so two fills draw Q1 once each.
    QTest::newRow("base queued twice: two fills draw it") << 0 << "++" << QStringList({"p", "p", "p"})
                                                          << QList<int>({1, 1, 0});
    QTest::newRow("base never queued: never drawn") << 0 << "" << QStringList({"p", "p"}) << QList<int>({0, 0});
    QTest::newRow("base offline before the fill: never drawn") << 0 << "+-" << QStringList({"p", "p"})
                                                               << QList<int>({0, 0});
    // One offline notice voids both queued entries.
    QTest::newRow("base queued twice, then offline: never drawn") << 0 << "++-" << QStringList({"p", "p"})
                                                                  << QList<int>({0, 0});
    // The offline voids the first entry; the online after it queues Q1 afresh.
    QTest::newRow("base offline, then online again: drawn once") << 0 << "+-+" << QStringList({"p", "p"})
                                                                 << QList<int>({1, 0});
    // Unlike a base, a rover at the all-zero position is not drawn and stays queued until a fill
    // gives it a position.
    QTest::newRow("rover: drawn once its position is set") << 1 << "+" << QStringList({"0", "p", "p"})
                                                           << QList<int>({0, 1, 0});
    QTest::newRow("rover: off the page stays queued") << 1 << "+" << QStringList({"", "p", "p"})
                                                      << QList<int>({0, 1, 0});
    QTest::newRow("rover never queued: never drawn") << 1 << "" << QStringList({"p", "p"}) << QList<int>({0, 0});
    QTest::newRow("rover offline before the fill: never drawn") << 1 << "+-" << QStringList({"p", "p"})
                                                                << QList<int>({0, 0});
}

void MapDrawingTest::queuedStationsDrawnByTheirFill()
{
    QFETCH(int, stationType);
    QFETCH(QString, notices);
    QFETCH(QStringList, fills);
    QFETCH(QList<int>, draws);
    ShowMap();
    for (const QChar notice : notices)
        m_Display->DeviceLoginLogoutSlot("Q1", stationType, notice == '+' ? 0 : 1);
    m_Sink.TakeCalls();
    const QString draw = stationType == 0
        ? "baidu: draw_base_station(\"Q1\",%1,%2,%3,0,20000)"
        : "baidu: draw_move_station(\"Q1\",%1,%2,%3,0)";
    for (int i = 0; i < fills.size(); ++i) {
        // A new session id, as every refresh brings.
        FillWithQ1(*m_Display, stationType, fills[i], i + 1);
        // Each fill must draw Q1 exactly draws[i] times at its position and nothing else;
        // QVector(n, value) holds n copies of the call.
        const QString at = fills[i] == "p" ? draw.arg("31.50000000", "121.25000000", "8.00000000")
                                           : draw.arg("0.00000000", "0.00000000", "0.00000000");
        // Nothing else is drawn: Q0 was never queued.
        QCOMPARE(m_Sink.TakeCalls(), QStringList(QVector<QString>(draws[i], at).toList()));
    }
}

void MapDrawingTest::unshowablePositionsAreNotDrawn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mapType");
    QTest::addColumn<bool>("inB");  // the value is the latitude, else the longitude
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("drawn");

    const double inf = std::numeric_limits<double>::infinity();
    // Whether the value is drawn as a latitude (B) and as a longitude (L): the globe's
    // edges are, a millionth of a degree beyond them not.
    const struct
    {
        const char* name;
        double value;
        // Whether the value is shown as a latitude, where ±90 are the edges.
        bool drawnAsB;
        // Whether the value is shown as a longitude, where ±180 are the edges.
        bool drawnAsL;
    } values[] = {{"NaN", std::numeric_limits<double>::quiet_NaN(), false, false},
                  {"+inf", inf, false, false},
                  {"-inf", -inf, false, false},
                  {"+1e308", 1e308, false, false},
                  {"-1e308", -1e308, false, false},
                  {"-1e9", -1e9, false, false},
                  {"a real 0", 0.0, true, true},
                  {"+90", 90.0, true, true},
                  {"-90", -90.0, true, true},
                  {"+90.000001", 90.000001, false, true},
                  {"-90.000001", -90.000001, false, true},
                  {"+180", 180.0, false, true},
                  {"-180", -180.0, false, true},
                  {"+180.000001", 180.000001, false, false},
                  {"-180.000001", -180.000001, false, false}};
    const struct
    {
        const char* name;
        int type;
    } maps[] = {{"Baidu", KYV_MAP_TYPE_BAIDU}, {"Google", KYV_MAP_TYPE_GOOGLE}, {"painted", KYV_MAP_TYPE_SITE}};
    // 4 kinds × 3 maps × 2 coordinates × 15 values make 360 rows.
    for (const char* kind : {"base", "rover", "UPD", "PPP-RTK"}) {
        for (const auto& map : maps) {
            for (bool inB : {true, false}) {
                for (const auto& v : values) {
                    QTest::addRow("%s, %s map, %s %s", kind, map.name, inB ? "B" : "L", v.name)
                        << QString(kind) << map.type << inB << v.value << (inB ? v.drawnAsB : v.drawnAsL);
                }
            }
        }
    }
}

// Each kind is filled through its page with the value in B or in L (the other coordinate
// and the height real), then drawn every way it can be: the fill of a station queued as
// online, the map page shown (the station set's walk) and the display timer's rovers.
void MapDrawingTest::unshowablePositionsAreNotDrawn()
{
    QFETCH(QString, kind);
    QFETCH(int, mapType);
    QFETCH(bool, inB);
    QFETCH(double, value);
    QFETCH(bool, drawn);
    OrvaneTest::LogCapture log;
    QVERIFY(log.Ok());
    // Only one coordinate carries the value under test; the other is 31.5 or 121.25, and the
    // height is 8.
    const double b = inB ? value : 31.5;
    const double l = inB ? 121.25 : value;

    auto fillBase = [&] {
        StationInfoMsg::BaseStationInfoResponse answer;
        StationInfoMsg::BaseStationInfo* base = answer.add_base_station_info();
        base->set_access_point("BAD");
        // Online status 1, the status init writes as OnlineStatusText(1) for the online base JD01.
        base->set_online_status(1);
        base->mutable_base_station_blh()->set_b(b);
        base->mutable_base_station_blh()->set_l(l);
        base->mutable_base_station_blh()->set_h(8);
        OrvaneTest::FillBases(*m_Display, answer, 1);
    };
    auto fillRover = [&] {
        StationInfoMsg::RoverStationInfoResponse answer;
        StationInfoMsg::RoverStationInfo* rover = answer.add_rover_station_info();
        rover->set_rover_station_name("BAD");
        rover->mutable_rover_station_blh()->set_b(b);
        rover->mutable_rover_station_blh()->set_l(l);
        rover->mutable_rover_station_blh()->set_h(8);
        OrvaneTest::FillRovers(*m_Display, answer, 1);
    };
    if (kind == "base" || kind == "rover") {
        // An online notice (status 0) queues BAD, so its fill below tries to draw it.
        m_Display->DeviceLoginLogoutSlot("BAD", kind == "base" ? 0 : 1, 0);
    } else if (kind == "UPD") {
        // The page turns the earth-centred X, Y, Z of its answers into B and L, which
        // then lie within the globe or are NaN: the value goes into the cell, written
        // whole (the page's six digits would round the values a millionth beyond the
        // globe onto its edge), and the map's walk reads it from there.
        m_Display->UpdServerClickedSlot();
        // The client's BLH fields carry the earth-centred X, Y and Z the page converts.
        UpdClientInfoMsg::ClientInfoResponse answer;
        UpdClientInfoMsg::ClientInfo* client = answer.add_client_info();
        client->set_client_name("BAD");
        client->set_is_online(true);
        client->mutable_client_blh()->set_b(-2853445.340);
        client->mutable_client_blh()->set_l(4667464.957);
        client->mutable_client_blh()->set_h(3268291.049);
        m_Display->SetUpdClientInfo(&answer, 1);
        // 'g' with 17 digits writes the double so it reads back as the same value, so 90.000001
        // stays beyond the edge.
        ModelOf(*m_Display, "Upd")->item(0, inB ? UPD_COL_B : UPD_COL_L)->setText(QString::number(value, 'g', 17));
        // The UPD set, so the map's walk draws from the UPD table.
        m_Display->SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_UPD);
    } else {
        PPPRAInfoMsg::PPPRAStationInfoResponse answer;
        PPPRAInfoMsg::PPPRAStationInfo* station = answer.add_client_info();
        station->set_station_name("BAD");
        station->set_is_online(true);
        station->mutable_client_blh()->set_b(b);
        station->mutable_client_blh()->set_l(l);
        station->mutable_client_blh()->set_h(8);
        // The answer's b and l are given as well, though the cell is overwritten below.
        m_Display->SetPPPRAStationInfo(&answer, 1);
        // The map's walk reads the cell, which shows six digits: written whole, as on
        // the UPD page above.
        ModelOf(*m_Display, "PPPRAStation")
            ->item(0, inB ? PPPRA_COL_LATITUDE : PPPRA_COL_LONGITUDE)
            ->setText(QString::number(value, 'g', 17));
        // The PPP-RTK set, so the map's walk draws from that table.
        m_Display->SetMapSiteShowTypeSlot(KYV_MAP_SHOW_SITE_PPPRA);
    }
    // Drops the calls made while filling.
    m_Sink.TakeCalls();

    // Choosing the map through the menu: the painted map draws at once, the web maps load their
    // page.
    m_Display->MapMenuTriggeredSlot(static_cast<KYV_MAP_TYPE>(mapType));
    SiteMapClearStations();  // the painted map was drawn at once; its draws are counted below
    // A web map draws through the walk once its page has loaded.
    if (mapType != KYV_MAP_TYPE_SITE)
        LoadFinished(static_cast<KYV_MAP_TYPE>(mapType));
    // For base and rover, the fill draws the queued BAD when its position can be shown.
    if (kind == "base")
        fillBase();
    else if (kind == "rover")
        fillRover();
    // The painted map's count is taken before the map button, since the button clears the map.
    int siteDraws = SiteBases().contains("BAD") + SiteRovers().contains("BAD");
    // The button walks the set again, and ShowRealInfoOnWindow draws the rovers.
    m_Display->MapBtnClickedSlot();
    m_Display->ShowRealInfoOnWindow();
    siteDraws += SiteBases().contains("BAD") + SiteRovers().contains("BAD");

    // Only draws naming BAD count; the calls for the other stations are filtered out.
    const QStringList webDraws = m_Sink.TakeCalls().filter("draw_").filter("\"BAD\"");
    const int draws = mapType == KYV_MAP_TYPE_SITE ? siteDraws : webDraws.size();
    const size_t lines = log.Texts("MapWidget::Draw").size();
    // Whatever the route, a position that can be shown logs nothing, and a refused one logs
    // exactly one line under "MapWidget::Draw".
    if (drawn) {
        QVERIFY2(draws > 0, qPrintable(webDraws.join('\n')));
        QCOMPARE(lines, size_t(0));
    } else {
        QVERIFY2(draws == 0, qPrintable(webDraws.join('\n')));
        QCOMPARE(lines, size_t(1));
    }
}

namespace {

// Time in ms that FakeClock returns; the test sets it before each draw.
int64_t g_FakeMs = 0;
int64_t FakeClock()
{
    return g_FakeMs;
}

} // namespace

void MapDrawingTest::notDrawnLinesAtMostOnceASecond()
{
    OrvaneTest::LogCapture log;
    QVERIFY(log.Ok());
    g_FakeMs = 5000;
    // From here the line limit reads FakeClock instead of the platform's monotonic clock.
    SetMonotonicClockForTest(FakeClock);
    auto* map = m_Display->findChild<MapWidget*>();
    const struct
    {
        int64_t atMs;
        size_t lines;
    } steps[] = {{5000, 1}, {5000, 1}, {5999, 1}, {6000, 2}, {6500, 2}, {7000, 3}, {9000, 4}};
    for (const auto& step : steps) {
        g_FakeMs = step.atMs;
        // Latitude 91 is beyond the globe, so every call is refused and asks for a line.
        map->DrawBaseStation("BAD", 91, 0, 0, 0);
        QCOMPARE(log.Texts("MapWidget::Draw").size(), step.lines);
    }
    // Puts the real clock back for the tests that follow.
    SetMonotonicClockForTest(nullptr);
}

QTEST_MAIN(MapDrawingTest)
#include "MapDrawingTest.moc"
