// Which table rows go on the map, with which position and status, and the
// degree texts read back.
#include <QtTest>

#include <QStandardItemModel>

#include "Geodesy.h"
#include "MapStations.h"
#include "StationRows.h"

// Needed so that QVector<MapStation> can serve as a QTest data column.
Q_DECLARE_METATYPE(QVector<MapStation>)

namespace {

// A sparse row: cells keyed by column index. Columns that are not listed keep an empty text.
struct Row
{
    QMap<int, QString> cells;
};

// Every cell gets an empty item first, so item(r, c) is never null while filling. Filled rows go
// to the first rows in order, so filled must not have more rows than rows, and its keys must stay
// below columns.
std::unique_ptr<QStandardItemModel> Model(int rows, int columns, const QVector<Row>& filled)
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem());
    }
    for (int r = 0; r < filled.size(); ++r) {
        for (auto it = filled[r].cells.cbegin(); it != filled[r].cells.cend(); ++it)
            model->item(r, it.key())->setText(it.value());
    }
    return model;
}

QString Dms(double degrees)
{
    char buffer[64];
    FormatDegreeToDms(degrees, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

// name | b | l | h | status, one station a line, for readable comparisons.
QStringList Texts(const QVector<MapStation>& stations)
{
    QStringList texts;
    for (const MapStation& s : stations) {
        // For example: "base JD01|31.210000|121.500000|15.20|0". A NaN coordinate or height prints
        // as "nan".
        texts << QString("%1 %2|%3|%4|%5|%6")
                     .arg(s.kind == MapStation::Rover ? "rover" : "base", s.name)
                     .arg(s.b, 0, 'f', 6)
                     .arg(s.l, 0, 'f', 6)
                     .arg(s.h, 0, 'f', 2)
                     .arg(s.status);
    }
    return texts;
}

// A base row puts the name in column 0, the state in 4, and b, l and h in 6, 7 and 8. The default
// texts parse to 31.21 and 121.5, the same as the first two parse rows.
Row Base(const QString& name, const QString& state, const QString& b = "31°12'36.000000\"",
         const QString& l = "121°30'0.000000\"", const QString& h = "15.2")
{
    return {{{0, name}, {4, state}, {6, b}, {7, l}, {8, h}}};
}

} // namespace

class MapStationsTest : public QObject
{
    Q_OBJECT

private slots:
    void parseDegreeMinuteSecond_data();
    void parseDegreeMinuteSecond();
    void parseReadsBackFormattedDegrees();
    void walks_data();
    void walks();
};

// Minutes and seconds add to the size of the degrees, for example 31 + 12/60 + 36/3600 = 31.21. A
// minus sign on the degrees applies to the whole value, even on 0 degrees, so -0°30' is -0.5. Text
// without any number reads as 0.
void MapStationsTest::parseDegreeMinuteSecond_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("degrees");

    QTest::newRow("31°12'36\"") << QString::fromUtf8("31°12'36.000000\"") << 31.21;
    QTest::newRow("121°30'") << QString::fromUtf8("121°30'0.000000\"") << 121.5;
    QTest::newRow("-0°30': the sign of the degrees") << QString::fromUtf8("-0°30'0.000000\"") << -0.5;
    QTest::newRow("-121°30'") << QString::fromUtf8("-121°30'0.000000\"") << -121.5;
    QTest::newRow("0°30'") << QString::fromUtf8("0°30'0.000000\"") << 0.5;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("degrees alone") << QString::fromUtf8("12°") << 12.0;
}

void MapStationsTest::parseDegreeMinuteSecond()
{
    QFETCH(QString, text);
    QFETCH(double, degrees);
    QVERIFY2(qAbs(ParseDegreeMinuteSecond(text) - degrees) < 1e-12,
             qPrintable(QString::number(ParseDegreeMinuteSecond(text), 'g', 17)));
}

void MapStationsTest::parseReadsBackFormattedDegrees()
{
    // The values include small negatives whose degrees part is 0, and 179.9999999, where rounding
    // the seconds may carry into the next degree.
    for (double degrees : {0.0, 31.21, 121.5, -0.5, -0.0001, -121.987654321, 179.9999999, -89.5, 45.000001}) {
        const double back = ParseDegreeMinuteSecond(Dms(degrees));
        // Seconds with six decimals: within a few 1e-10 degrees, or a carry into the next degree.
        QVERIFY2(qAbs(back - degrees) < 1e-6, qPrintable(Dms(degrees) + " " + QString::number(back, 'g', 17)));
    }
}

void MapStationsTest::walks_data()
{
    QTest::addColumn<QVector<MapStation>>("stations");
    QTest::addColumn<QStringList>("expected");

    // The "EN" row's state is the literal "Online" rather than this text, and it is still kept.
    const QString online = OnlineStatusText(1);
    const QString longName = QString::fromUtf8("很长的站名") .repeated(8);  // 120 bytes of UTF-8
    {
        // Tracing the walk: JD01 is kept. OFF and DIS are skipped for their states. EN is kept
        // with its unreadable l and h as nan. The 40-character name is kept whole. The nameless
        // row that is not online is passed over, and the nameless online row ends the walk, so
        // AFTER never shows.
        auto model = Model(18, 15, {Base("JD01", online), Base("OFF", OnlineStatusText(0)),
                                    Base("DIS", OnlineStatusText(2)), Base("EN", "Online", "-0°30'0.000000\"", "x", "abc"),
                                    Base(longName, online), Base("", OnlineStatusText(0)), Base("", online),
                                    Base("AFTER", online)});
        // A cell without a number reads as NaN, which the map does not draw.
        QTest::newRow("base: online rows up to an online row without a name")
            << BaseStationsForMap(*model)
            << QStringList{"base JD01|31.210000|121.500000|15.20|0", "base EN|-0.500000|nan|nan|0",
                           "base " + longName + "|31.210000|121.500000|15.20|0"};
    }
    {
        // A table with no online row yields no base stations.
        auto model = Model(18, 15, {});
        QTest::newRow("base: empty table") << BaseStationsForMap(*model) << QStringList();
    }
    {
        // Rover rows put the name in column 0, and b, l and h in 13, 14 and 15. R2 has no
        // coordinates and is still listed, as nan. The third row has no name, so the walk stops
        // there and R4 is never reached. Rovers always get status 0 here.
        auto model = Model(18, 23, {{{{0, "R1"}, {13, "31°12'36.000000\""}, {14, "-121°30'0.000000\""}, {15, "7"}}},
                                    {{{0, "R2"}}}, {{{13, "1°0'0\""}}}, {{{0, "R4"}}}});
        QTest::newRow("rover: every row up to the first without a name")
            << RoverStationsForMap(*model)
            << QStringList{"rover R1|31.210000|-121.500000|7.00|0", "rover R2|nan|nan|nan|0"};
    }
    {
        // The name is in column 1 and the state in column 4. Longitude is in column 21 and
        // latitude in column 22, so b reads 31.25 and l reads 121.5. The expected list traces the
        // states to statuses: P1 gets 4, P2 and P3 get 3, P4 and P5 get 2. The sixth row, without
        // a name, stops the walk before P7.
        const auto pppra = [](const QString& name, const QString& state) {
            return Row{{{1, name}, {4, state}, {21, "121.5"}, {22, "31.25"}, {23, "3.5"}}};
        };
        auto model = Model(18, 24, {pppra("P1", "固定"), pppra("P2", "单点"), pppra("P3", "浮动"), pppra("P4", "断开"),
                                    pppra("P5", "固定解"), pppra("", "固定"), pppra("P7", "固定")});
        QTest::newRow("PPP-RTK: status by state, up to the first row without a name")
            << PPPRAStationsForMap(*model)
            << QStringList{"base P1|31.250000|121.500000|3.50|4", "base P2|31.250000|121.500000|3.50|3",
                           "base P3|31.250000|121.500000|3.50|3", "base P4|31.250000|121.500000|3.50|2",
                           "base P5|31.250000|121.500000|3.50|2"};
    }
    {
        // The name is in column 1 and the online number in column 8, with b, l and h in 10, 11 and
        // 12. U0 ("0") and U2 ("abc") are skipped, while U3 ("-3") is kept, so any number other
        // than zero counts as online. The nameless row with "0" is passed over, and the nameless
        // row with "2" ends the walk before U6.
        const auto upd = [](const QString& name, const QString& online) {
            return Row{{{1, name}, {8, online}, {10, "31.5"}, {11, "120.25"}, {12, "10"}}};
        };
        auto model = Model(50, 21, {upd("U0", "0"), upd("U1", "1"), upd("U2", "abc"), upd("U3", "-3"), upd("", "0"),
                                    upd("", "2"), upd("U6", "1")});
        QTest::newRow("UPD: online rows with status 4, up to an online row without a name")
            << UpdStationsForMap(*model)
            << QStringList{"base U1|31.500000|120.250000|10.00|4", "base U3|31.500000|120.250000|10.00|4"};
    }
}

void MapStationsTest::walks()
{
    QFETCH(QVector<MapStation>, stations);
    QFETCH(QStringList, expected);
    QCOMPARE(Texts(stations), expected);
}

QTEST_MAIN(MapStationsTest)
#include "MapStationsTest.moc"
