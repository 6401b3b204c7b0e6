// The two web map pages in the web engine, offline: the Leaflet page against a
// tile server on loopback, the Baidu page against a stub of the Maps API on
// loopback, and both without their services. State is read back from the page.
#include <QtTest>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>

#include <memory>

#include "BaiduMapView.h"
#include "DisplayWidget.h"
#include "GoogleMapView.h"
#include "LoopbackHttpServer.h"
#include "MapScript.h"
#include "MapServiceConfig.h"
#include "WebMapBackend.h"
#include "support/DisplayAnswers.h"
#include "support/WaitUntil.h"

namespace {

constexpr int kWaitMs = 20000;

const QString kHostileName = QString::fromUtf8("<img src=x onerror=\"window.pwned=1\">\"'\\%2 站\n");

void WriteConfig(const QJsonObject& object)
{
    QFile file(MapServiceConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson());
}

void RemoveConfig()
{
    QFile::remove(MapServiceConfigPath());
}

// Loads the view's page and waits until the engine ends the load: empty when
// the page loaded, else what went wrong.
QString LoadFailure(QWebEngineView* view, const std::function<void()>& load)
{
    QSignalSpy ended(view, SIGNAL(loadFinished(bool)));
    load();
    if (ended.isEmpty() && !ended.wait(OrvaneTest::kPageLoadMs))
        return QString("no load ended within %1 s").arg(OrvaneTest::kPageLoadMs / 1000);
    if (!ended.first().first().toBool())
        return "the page reported a failed load";
    return QString();
}

// Fails the case with what LoadFailure found.
#define VERIFY_LOADED(failure)                         \
    do {                                               \
        const QString why = (failure);                 \
        QVERIFY2(why.isEmpty(), qPrintable(why));      \
    } while (false)

// Runs the script after everything sent before and returns its value. The answer
// lands in shared state: one that comes after the wait gave up must not write
// into this function's finished frame.
QVariant Js(QWebEngineView* view, const QString& script)
{
    struct Answer {
        bool done = false;
        QVariant value;
    };
    const auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, kWaitMs))
        qWarning("no answer from the page to: %s", qPrintable(script.left(120)));
    return answer->value;
}

QJsonArray JsArray(QWebEngineView* view, const QString& expression)
{
    return QJsonDocument::fromJson(Js(view, "JSON.stringify(" + expression + ")").toString().toUtf8()).array();
}

QByteArray StubSource()
{
    QFile file(QStringLiteral(MAP_TEST_DIR "/baidu_api_stub.js"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Baidu page in a view, against the stub of the Maps API served on loopback at
// that path with that key. The view reads the settings when it is made.
// From now on the page's window.reached lists the draw and delete calls that reach
// its functions, as "function name".
void RecordStationCalls(QWebEngineView* view)
{
    Js(view, "window.reached = []; ['draw_base_station', 'draw_move_station', 'delete_move_station'].forEach("
             "function (f) { var real = window[f]; window[f] = function (name) { reached.push(f + ' ' + "
             "name); return real.apply(this, arguments); }; })");
}

// The stub of the Baidu Maps API served on loopback at that path, named with that
// key in the settings that a view reads when it is made.
class BaiduApiStub
{
public:
    explicit BaiduApiStub(const QString& path = "/api", const QString& key = "k")
        : m_Api([stub = StubSource()](const QString&) {
              return LoopbackHttpServer::Reply{"application/javascript", stub};
          })
    {
        WriteConfig({{"baidu_script_url", m_Api.Base() + path}, {"baidu_key", key}});
    }

    QStringList Paths() const { return m_Api.Paths(); }

private:
    LoopbackHttpServer m_Api;
};

// The Baidu page in a view of its own, against the stub.
class StubbedBaiduPage
{
public:
    explicit StubbedBaiduPage(const QString& path = "/api", const QString& key = "k")
        : m_Api(path, key)
    {
        m_View = std::make_unique<BaiduMapView>();
        m_View->resize(800, 600);
    }

    BaiduMapView& View() { return *m_View; }
    QString Load() { return LoadFailure(m_View.get(), [this] { m_View->LoadMapPage(); }); }
    QStringList Paths() const { return m_Api.Paths(); }

private:
    BaiduApiStub m_Api;
    std::unique_ptr<BaiduMapView> m_View;
};

const char* const kInterface[] = {"draw_base_station", "draw_move_station", "delete_base_station",
                                  "delete_move_station", "set_map_center", "clear_stations"};

} // namespace

class MapPageTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void leafletPageDrawsOverConfiguredTiles();
    void baiduPageKeepsAndReplacesMarkers();
    void baiduPageSwitchesAndClear();
    void unchangedDrawsStayInTheClient();
    void baseComesBackAfterThePagesClear();
    void batchedScriptsRunInOrderAtItsEnd();
    void unconfiguredPagesStayHarmless_data();
    void unconfiguredPagesStayHarmless();
};

void MapPageTest::cleanup()
{
    RemoveConfig();
}

void MapPageTest::leafletPageDrawsOverConfiguredTiles()
{
    LoopbackHttpServer tiles([png = LoopbackHttpServer::Png(256)](const QString&) {
        return LoopbackHttpServer::Reply{"image/png", png};
    });
    WriteConfig({{"tile_url_template", tiles.Base() + "/tiles/{z}/{x}/{y}.png"},
                 {"tile_attribution", "Tiles <b>&</b> co"}});
    GoogleMapView view;
    view.resize(800, 600);
    view.show();
    VERIFY_LOADED(LoadFailure(&view, [&] { view.LoadMapPage(); }));

    // Tiles come from the template around the initial centre at zoom 8.
    QTRY_VERIFY_WITH_TIMEOUT(!tiles.Paths().filter(QRegularExpression("^/tiles/8/\\d+/\\d+\\.png$")).isEmpty(), kWaitMs);
    const QString attribution = Js(&view, "document.querySelector('.leaflet-control-attribution').innerHTML").toString();
    QVERIFY2(attribution.contains("<b style=\"color:#40a9ff\">GoogleMap</b>"), qPrintable(attribution));
    QVERIFY2(attribution.contains("Tiles &lt;b&gt;&amp;&lt;/b&gt; co"), qPrintable(attribution));
    QCOMPARE(Js(&view, "document.getElementById('notice').hidden").toBool(), true);

    // A base is a marker and a circle. Drawn again, the station's own are replaced,
    // here moved, so one delete takes it off the map.
    const QString onMap = "[baseMarkers.length, baseCircles.length, "
                          "document.querySelectorAll('.leaflet-marker-icon').length, "
                          "document.querySelectorAll('path.leaflet-interactive').length]";
    view.DrawBaseStation("JD01", 31.0, 121.0, 15.2);
    view.DrawBaseStation("JD02", 31.5, 121.5, 3);
    view.DrawBaseStation("JD01", 31.21, 121.5, 15.2);
    QCOMPARE(Js(&view, onMap).toList(), QVariantList({2, 2, 2, 2}));
    QCOMPARE(Js(&view, "baseCircles[1].stationName + ' ' + baseCircles[1].getLatLng().lat + ' ' + "
                       "baseCircles[1].options.fillOpacity + ' ' + baseCircles[1].getRadius()").toString(),
             QString("JD01 31.21 0.2 20000"));
    QCOMPARE(Js(&view, "Array.from(baseMarkers[1].getPopup().getContent().childNodes).map(function (n) { "
                       "return n.nodeName === 'BR' ? '\\n' : n.data; }).join('')").toString(),
             QString("Name: JD01\nLat: 31.21\nLng: 121.5\nHeight: 15.2"));
    view.DeleteBaseStation("JD01");
    QCOMPARE(Js(&view, onMap).toList(), QVariantList({1, 1, 1, 1}));
    QCOMPARE(Js(&view, "baseMarkers[0].stationName + ' ' + baseCircles[0].stationName").toString(),
             QString("JD02 JD02"));

    // A rover keeps its first position.
    view.DrawMoveStation("R1", 31.0, 121.0, 5);
    view.DrawMoveStation("R1", 32.0, 122.0, 5);
    QCOMPARE(Js(&view, "[roverMarkers.length, roverTitles.length, roverMarkers[0].getLatLng().lat]").toList(),
             QVariantList({1, 1, 31}));
    view.DeleteMoveStation("R1");
    QCOMPARE(Js(&view, "roverMarkers.length + roverTitles.length").toInt(), 0);

    // A hostile name arrives whole, shown as text, and makes no element.
    const QByteArray hostile = kHostileName.toUtf8();
    view.DrawMoveStation(hostile.constData(), 31.0, 121.0, 5);
    view.DrawBaseStation(hostile.constData(), 31.0, 121.0, 5);
    QCOMPARE(Js(&view, "roverTitles[0].getElement().textContent").toString(), kHostileName);
    QCOMPARE(Js(&view, "roverMarkers[0].stationName").toString(), kHostileName);
    QCOMPARE(Js(&view, "baseMarkers[1].getPopup().getContent().firstChild.data").toString(), "Name: " + kHostileName);
    Js(&view, "baseMarkers[1].openPopup()");
    QCOMPARE(Js(&view, "document.querySelectorAll('img[src=\"x\"]').length + ' ' + typeof window.pwned").toString(),
             QString("0 undefined"));

    view.SetMapCenter(30.5, 120.25);
    // Leaflet keeps the centre to whole pixels.
    QCOMPARE(Js(&view, "[map.getCenter().lat.toFixed(2), map.getCenter().lng.toFixed(2), map.getZoom()]").toList(),
             QVariantList({"30.50", "120.25", 8}));
    view.ClearStations();
    QCOMPARE(Js(&view, "baseMarkers.length + baseCircles.length + roverMarkers.length + roverTitles.length + "
                       "document.querySelectorAll('.leaflet-marker-icon, path.leaflet-interactive').length").toInt(),
             0);
}

void MapPageTest::baiduPageKeepsAndReplacesMarkers()
{
    QVERIFY(!StubSource().isEmpty());
    StubbedBaiduPage page("/api?v=2.0", "K&Y");
    BaiduMapView& view = page.View();
    VERIFY_LOADED(page.Load());
    QVERIFY(view.isVisible());  // loading shows the Baidu view
    QCOMPARE(page.Paths(), QStringList({"/api?v=2.0&ak=K%26Y"}));
    QCOMPARE(Js(&view, "BMapStub.centerZoom.concat([BMapStub.minZoom, BMapStub.scrollWheel])").toList(),
             QVariantList({121.4, 31.18, 10, 3, true}));

    const QString overlays = "BMapStub.overlays.map(function (o) { return [o.kind, o.icon ? o.icon.url : "
                             "(o.options.fillColor + ' ' + o.radius), o.visible]; })";
    // Icons and circles by status; a base is a marker and a circle.
    view.DrawBaseStation("S0", 31.2, 121.5, 0, 0);
    view.DrawBaseStation("S1", 31.3, 121.5, 0, 1);
    view.DrawBaseStation("S2", 31.4, 121.5, 0, 2);
    view.DrawBaseStation("S4", 31.5, 121.5, 0, 4);
    view.DrawMoveStation("R1", 31.6, 121.5, 0);
    const QJsonArray drawn = JsArray(&view, overlays);
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        ["circle", "green 20000", true], ["marker", "base_station_fix_marker.png", true],
        ["circle", "green 20000", true], ["marker", "base_station_nodata_marker.png", true],
        ["circle", "#7F7F7F 0", true], ["marker", "base_station_offline_marker.png", true],
        ["circle", "green 20000", true], ["marker", "base_station_fix_marker.png", true],
        ["marker", "move_station_fix_marker.png", true]])").array();
    QCOMPARE(drawn, expected);

    // 5 m away with the same status: the same marker; 15 m away or another status: a new one.
    const double fiveMetres = 5 / 111319.49;
    Js(&view, "BMapStub.overlays[1].tag = 'first'");
    view.DrawBaseStation("S0", 31.2 + fiveMetres, 121.5, 0, 0);
    QCOMPARE(Js(&view, "BMapStub.overlays[1].tag + ' ' + BMapStub.overlays.length").toString(), QString("first 9"));
    view.DrawBaseStation("S0", 31.2 + 3 * fiveMetres, 121.5, 0, 0);
    QCOMPARE(Js(&view, "BMapStub.overlays.filter(function (o) { return o.tag; }).length + ' ' + "
                       "BMapStub.overlays.length").toString(),
             QString("0 9"));
    Js(&view, "baseStations[baseStations.length - 1].marker.tag = 'moved'");
    view.DrawBaseStation("S0", 31.2 + 3 * fiveMetres, 121.5, 0, 1);
    QCOMPARE(Js(&view, "BMapStub.overlays.filter(function (o) { return o.tag; }).length").toInt(), 0);
    QCOMPARE(JsArray(&view, overlays).last().toArray().at(1).toString(), QString("base_station_nodata_marker.png"));
    Js(&view, "BMapStub.overlays[8].tag = 'rover'");
    view.DrawMoveStation("R1", 31.6 + fiveMetres, 121.5, 0);
    QCOMPARE(Js(&view, "BMapStub.overlays[8].tag").toString(), QString("rover"));

    // Conversion: the centre is taken as Baidu's, a station is moved by the
    // WGS-84 -> BD-09 offset, some hundreds of metres here.
    view.SetMapCenter(31.2, 121.4);
    QCOMPARE(Js(&view, "BMapStub.panned").toList(), QVariantList({121.4, 31.2}));
    view.DrawBaseStation("C", 31.2, 121.4, 0, 0);
    const double offset = Js(&view, "distance({lat: 31.2, lng: 121.4}, baseStations[baseStations.length - 1].point)")
                              .toDouble();
    QVERIFY2(offset > 300 && offset < 1500, qPrintable(QString::number(offset)));

    // Names go into the labels as text.
    const QByteArray hostile = kHostileName.toUtf8();
    view.DrawMoveStation(hostile.constData(), 30, 120, 0);
    QCOMPARE(Js(&view, "roverStations[roverStations.length - 1].marker.getLabel().content").toString(),
             kHostileName.toHtmlEscaped().replace("'", "&#39;"));
    QCOMPARE(Js(&view, "roverStations[roverStations.length - 1].name").toString(), kHostileName);

    view.DeleteBaseStation("S1");
    view.DeleteMoveStation("R1");
    QCOMPARE(Js(&view, "[baseStations.length, roverStations.length, BMapStub.overlays.length]").toList(),
             QVariantList({4, 1, 9}));
    view.ClearBaseStations();
    QCOMPARE(Js(&view, "[baseStations.length, BMapStub.overlays.length]").toList(), QVariantList({0, 1}));
    view.DrawBaseStation("S0", 31.2, 121.5, 0, 0);
    view.ClearRoverStations();
    QCOMPARE(Js(&view, "[roverStations.length, BMapStub.overlays.length]").toList(), QVariantList({0, 2}));
    view.DrawMoveStation("R1", 31.6, 121.5, 0);
    view.ClearStations();
    QCOMPARE(Js(&view, "BMapStub.overlays.length + baseStations.length + roverStations.length").toInt(), 0);
}

void MapPageTest::baiduPageSwitchesAndClear()
{
    StubbedBaiduPage page;
    BaiduMapView& view = page.View();
    VERIFY_LOADED(page.Load());
    const QString state = "[baseStations.map(function (s) { return [s.marker.visible, s.circle.visible, "
                          "s.marker.getLabel().visible]; }), roverStations.map(function (s) { return "
                          "[s.marker.visible, s.marker.getLabel().visible]; }), "
                          "document.getElementById('baseSwitch').getAttribute('src')]";
    view.DrawBaseStation("B1", 31.2, 121.5, 0, 0);
    view.DrawMoveStation("R1", 31.3, 121.5, 0);
    // Bases off: the shown one hides, a new one is drawn hidden; back on shows both.
    Js(&view, "document.getElementById('baseSwitch').click()");
    view.DrawBaseStation("B2", 31.4, 121.5, 0, 0);
    QCOMPARE(JsArray(&view, state), QJsonDocument::fromJson(R"([[[false, true, true], [false, true, true]],
                                                                [[true, true]], "map_base_hide.png"])").array());
    Js(&view, "document.getElementById('baseSwitch').click()");
    // Circles, rovers and labels off.
    for (const char* id : {"circleSwitch", "roverSwitch", "labelSwitch"})
        Js(&view, QString("document.getElementById('%1').click()").arg(id));
    view.DrawMoveStation("R2", 31.5, 121.5, 0);
    QCOMPARE(JsArray(&view, state), QJsonDocument::fromJson(R"([[[true, false, false], [true, false, false]],
                                                                [[false, false], [false, false]], "map_base_show.png"])").array());
    QCOMPARE(Js(&view, "['circleSwitch', 'roverSwitch', 'labelSwitch', 'clearButton'].map(function (id) { "
                       "return document.getElementById(id).getAttribute('src'); }).join(' ')").toString(),
             QString("map_basecircle_hide.png map_rover_hide.png map_lable_hide.png map_clear.png"));
    // Clear: every switch back on, nothing on the map.
    Js(&view, "document.getElementById('clearButton').click()");
    QCOMPARE(Js(&view, "BMapStub.overlays.length + baseStations.length + roverStations.length").toInt(), 0);
    view.DrawBaseStation("B3", 31.2, 121.5, 0, 0);
    QCOMPARE(JsArray(&view, state), QJsonDocument::fromJson(R"([[[true, true, true]], [], "map_base_show.png"])").array());
}

// Every script run leaves garbage in the page process until its next full
// collection, so the display timer's unchanged rover draws are not sent again.
// A batch's scripts reach the page when it ends, in their order, one failing
// leaving the next to run; a page load asked for in the batch comes after them.
void MapPageTest::batchedScriptsRunInOrderAtItsEnd()
{
    StubbedBaiduPage page;
    BaiduMapView& view = page.View();
    VERIFY_LOADED(page.Load());
    RecordStationCalls(&view);
    Js(&view, "window.errors = 0; window.addEventListener('error', function () { ++errors; });");
    {
        MapScriptBatch outer;
        view.DrawMoveStation("R1", 31.6, 121.5, 0);
        {
            MapScriptBatch inner;
            view.DeleteMoveStation("R1");
        }
        RunMapScript(&view, "no_such_function()");
        view.DrawMoveStation("R2", 31.7, 121.5, 0);
        view.DrawBaseStation("B1", 31.2, 121.5, 0, 0);
        QCOMPARE(Js(&view, "reached.length").toInt(), 0);
    }
    QCOMPARE(Js(&view, "reached.join('|')").toString(),
             QString("draw_move_station R1|delete_move_station R1|draw_move_station R2|draw_base_station B1"));
    QTRY_COMPARE_WITH_TIMEOUT(Js(&view, "errors").toInt(), 1, kWaitMs);
    QCOMPARE(Js(&view, "[baseStations.length, roverStations.length]").toList(), QVariantList({1, 1}));

    // Drawn before the new document, which has nothing drawn.
    {
        MapScriptBatch batch;
        view.DrawMoveStation("R3", 31.8, 121.5, 0);
        VERIFY_LOADED(page.Load());
    }
    QCOMPARE(Js(&view, "roverStations.length").toInt(), 0);
}

void MapPageTest::unchangedDrawsStayInTheClient()
{
    StubbedBaiduPage page;
    BaiduMapView& view = page.View();
    VERIFY_LOADED(page.Load());
    RecordStationCalls(&view);
    for (int second = 0; second < 50; ++second)
        view.DrawMoveStation("R1", 31.6, 121.5, 0);
    view.DrawMoveStation("R1", 31.7, 121.5, 0);
    view.DrawMoveStation("R1", 31.7, 121.5, 0);
    view.DeleteMoveStation("R1");
    view.DrawMoveStation("R1", 31.7, 121.5, 0);
    // Base draws are few, and each goes.
    for (int i = 0; i < 2; ++i)
        view.DrawBaseStation("B1", 31.2, 121.5, 0, 0);
    view.DrawBaseStation("B1", 31.2, 121.5, 0, 2);
    view.ClearStations();
    view.DrawBaseStation("B1", 31.2, 121.5, 0, 2);
    view.DrawMoveStation("R1", 31.7, 121.5, 0);
    QCOMPARE(Js(&view, "reached.join('|')").toString(),
             QString("draw_move_station R1|draw_move_station R1|delete_move_station R1|draw_move_station R1|"
                     "draw_base_station B1|draw_base_station B1|draw_base_station B1|draw_base_station B1|"
                     "draw_move_station R1"));
    QCOMPARE(Js(&view, "[baseStations.length, roverStations.length, BMapStub.overlays.length]").toList(),
             QVariantList({1, 1, 3}));

    // A new document has nothing drawn, and a draw sent while it loads may be lost.
    const QMetaObject::Connection early = connect(&view, &QWebEngineView::loadStarted, [&] {
        view.DrawMoveStation("R1", 31.7, 121.5, 0);
    });
    VERIFY_LOADED(page.Load());
    disconnect(early);
    view.DrawMoveStation("R1", 31.7, 121.5, 0);
    QCOMPARE(Js(&view, "roverStations.map(function (s) { return s.name; }).join()").toString(), QString("R1"));
}

// The page's own clear button takes every marker away without the client's
// knowledge. A base that comes online again soon after is drawn by the next fill
// all the same: its name was queued once and is used up by that fill.
void MapPageTest::baseComesBackAfterThePagesClear()
{
    BaiduApiStub api;
    DisplayWidget display;
    display.resize(1000, 700);
    auto* view = display.findChild<BaiduMapView*>();
    QVERIFY(view);
    VERIFY_LOADED(LoadFailure(view, [&] {
        display.show();
        display.MapBtnClickedSlot();
    }));
    const QString bases = "baseStations.map(function (s) { return s.name; }).join()";

    StationInfoMsg::BaseStationInfoResponse answer;
    StationInfoMsg::BaseStationInfo* base = answer.add_base_station_info();
    base->set_access_point("PEER04");
    base->mutable_base_station_blh()->set_b(31.5);
    base->mutable_base_station_blh()->set_l(121.25);
    base->mutable_base_station_blh()->set_h(8);
    display.DeviceLoginLogoutSlot("PEER04", 0, 0);
    OrvaneTest::FillBases(display, answer, 1);
    QCOMPARE(Js(view, bases).toString(), QString("PEER04"));

    Js(view, "document.getElementById('clearButton').click()");
    QCOMPARE(Js(view, bases).toString(), QString());
    display.DeviceLoginLogoutSlot("PEER04", 0, 0);
    OrvaneTest::FillBases(display, answer, 2);
    QCOMPARE(Js(view, bases).toString(), QString("PEER04"));
}

void MapPageTest::unconfiguredPagesStayHarmless_data()
{
    QTest::addColumn<bool>("baidu");
    QTest::addColumn<QJsonObject>("config");

    QTest::newRow("Leaflet page without a file") << false << QJsonObject();
    QTest::newRow("Baidu page without a file") << true << QJsonObject();
    QTest::newRow("Baidu page with a plain http address elsewhere")
        << true << QJsonObject{{"baidu_script_url", "http://api.example.invalid/api"}, {"baidu_key", "k"}};
}

void MapPageTest::unconfiguredPagesStayHarmless()
{
    QFETCH(bool, baidu);
    QFETCH(QJsonObject, config);

    if (!config.isEmpty())
        WriteConfig(config);
    std::unique_ptr<QWebEngineView> view;
    if (baidu)
        view = std::make_unique<BaiduMapView>();
    else
        view = std::make_unique<GoogleMapView>();
    view->resize(600, 400);
    VERIFY_LOADED(LoadFailure(view.get(), [&] {
        if (baidu)
            static_cast<BaiduMapView*>(view.get())->LoadMapPage();
        else
            static_cast<GoogleMapView*>(view.get())->LoadMapPage();
    }));
    QCOMPARE(Js(view.get(), "Object.keys(window.KYVMapConfig).length").toInt(), 0);
    QStringList calls;
    for (const char* name : kInterface)
        calls << QString("typeof %1 === 'function'").arg(name);
    QVERIFY(Js(view.get(), calls.join(" && ")).toBool());
    const QString draws = baidu ? BaiduDrawBaseStationScript("A", 31, 121, 0, 0) + "; " + BaiduDrawMoveStationScript("B", 31, 121, 0)
                                : GoogleDrawBaseStationScript("A", 31, 121, 0) + "; " + GoogleDrawMoveStationScript("B", 31, 121);
    const QString everyCall = "try { " + draws + "; " + DeleteBaseStationScript("A")
                              + "; " + DeleteMoveStationScript("B") + "; " + SetMapCenterScript(31, 121) + "; "
                              + ClearStationsScript() + "; 'ok' } catch (e) { String(e) }";
    QCOMPARE(Js(view.get(), everyCall).toString(), QString("ok"));
    QVERIFY(Js(view.get(), "!document.getElementById('notice').hidden && "
                           "document.getElementById('notice').textContent.length > 0").toBool());
    if (!baidu) {
        // Leaflet is local: markers are drawn on the empty background.
        Js(view.get(), GoogleDrawBaseStationScript("A", 31, 121, 0));
        QCOMPARE(Js(view.get(), "document.querySelectorAll('.leaflet-marker-icon').length").toInt(), 1);
    }
}

QTEST_MAIN(MapPageTest)
#include "MapPageTest.moc"
