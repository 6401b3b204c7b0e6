// The script texts the views run in the web map pages.
#include <QtTest>

#include "MapScript.h"

// Checks the JavaScript call texts as plain strings, so no application or web engine is needed.
// Each _data function pairs a built script with the exact text expected.
class MapScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data();
    void scripts();
    void hostileNames_data();
    void hostileNames();
};

void MapScriptTest::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    const QString jd = "JD01";
    // Numbers come out with eight decimals. The Baidu base call ends in the status and then 20000,
    // which does not depend on the arguments here.
    QTest::newRow("baidu base JD01") << BaiduDrawBaseStationScript(jd, 31.21, 121.5, 15.2, 0)
        << "draw_base_station(\"JD01\",31.21000000,121.50000000,15.20000000,0,20000)";
    QTest::newRow("baidu base status 4, negative") << BaiduDrawBaseStationScript(jd, -0.5, -121.5, -3, 4)
        << "draw_base_station(\"JD01\",-0.50000000,-121.50000000,-3.00000000,4,20000)";
    // The Leaflet base call adds 0.20 before 20000; the page test reads these back as the circle's
    // fill opacity and radius.
    QTest::newRow("google base JD01") << GoogleDrawBaseStationScript(jd, 31.21, 121.5, 15.2)
        << "draw_base_station(\"JD01\",31.21000000,121.50000000,15.20000000,0,0.20,20000)";
    QTest::newRow("baidu rover") << BaiduDrawMoveStationScript("R7", 31.21, 121.5, 15.2)
        << "draw_move_station(\"R7\",31.21000000,121.50000000,15.20000000,0)";
    // The Leaflet rover call takes latitude and longitude before the name, has no height, and ends
    // in 0.
    QTest::newRow("google rover: position first, no height") << GoogleDrawMoveStationScript("R7", 31.21, 121.5)
        << "draw_move_station(31.21000000,121.50000000,\"R7\",0)";
    QTest::newRow("delete base") << DeleteBaseStationScript(jd) << "delete_base_station(\"JD01\")";
    QTest::newRow("delete rover") << DeleteMoveStationScript("R7") << "delete_move_station(\"R7\")";
    QTest::newRow("centre: latitude first") << SetMapCenterScript(31.2, 121.4)
        << "set_map_center(31.20000000,121.40000000)";
    QTest::newRow("clear") << ClearStationsScript() << "clear_stations()";
    QTest::newRow("clear bases") << ClearBaseStationsScript() << "clear_baseStations()";
    QTest::newRow("clear rovers") << ClearRoverStationsScript() << "clear_roverStations()";
    QTest::newRow("chinese name unchanged") << DeleteBaseStationScript(QString::fromUtf8("南京基站01"))
        << QString::fromUtf8("delete_base_station(\"南京基站01\")");
    QTest::newRow("empty name") << DeleteMoveStationScript(QString()) << "delete_move_station(\"\")";
    // Scripts sent as one run: one as it is; more each in a block of its own, in order.
    const QString rethrow = "\n} catch (e) { setTimeout(function () { throw e; }, 0); }\n";
    // A single script is passed through unwrapped.
    QTest::newRow("one joined script") << JoinMapScripts({"clear_stations()"}) << "clear_stations()";
    QTest::newRow("joined scripts") << JoinMapScripts({"a()", "b() // ends in a comment", "c()"})
        << "try {\na()" + rethrow + "try {\nb() // ends in a comment" + rethrow + "try {\nc()" + rethrow;
}

void MapScriptTest::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(script, expected);
}

void MapScriptTest::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("literal");

    // Quote and backslash are escaped, and so are control characters and U+2028/U+2029, which
    // older JavaScript treats as line ends inside a string.
    QTest::newRow("quote") << "a\"b" << "\"a\\\"b\"";
    QTest::newRow("backslash") << "a\\b" << "\"a\\\\b\"";
    QTest::newRow("quote ends call") << "x\");alert(1);//" << "\"x\\\");alert(1);//\"";
    QTest::newRow("line break") << "a\nb\r\tc" << "\"a\\nb\\r\\tc\"";
    QTest::newRow("other control") << QString("a") + QChar(0x01) + QChar(0x7f) << "\"a\\u0001\\u007f\"";
    QTest::newRow("line separators") << QString("a") + QChar(0x2028) + QChar(0x2029) << "\"a\\u2028\\u2029\"";
    // Placeholders, script tags and markup pass through unchanged, since only JavaScript string
    // escaping applies.
    QTest::newRow("placeholder stays") << "%2%1" << "\"%2%1\"";
    QTest::newRow("script end tag") << "</script>" << "\"</script>\"";
    QTest::newRow("html") << "<img src=x onerror=alert(1)>" << "\"<img src=x onerror=alert(1)>\"";
}

void MapScriptTest::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, literal);
    QCOMPARE(MapScriptStringLiteral(name), literal);
    // The name sits whole in the call, and numbers after it are not touched by
    // anything in the name.
    QCOMPARE(BaiduDrawBaseStationScript(name, 1, 2, 3, 0),
             "draw_base_station(" + literal + ",1.00000000,2.00000000,3.00000000,0,20000)");
    QCOMPARE(GoogleDrawMoveStationScript(name, 1, 2), "draw_move_station(1.00000000,2.00000000," + literal + ",0)");
}

QTEST_APPLESS_MAIN(MapScriptTest)
#include "MapScriptTest.moc"
