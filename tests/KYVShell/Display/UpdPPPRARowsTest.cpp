// The cell texts of the UPD client, PPP-RTK station and PPP-RTK user tables.
#include <QtTest>

#include <limits>

#include "StationRows.h"
#include "support/StationMessages.h"
#include "support/UpdClientMessages.h"

// Checks the row builders that turn protobuf answers into the string rows of the UPD client,
// PPP-RTK station and PPP-RTK user tables, with no window or peer. UpdClientRows can also hand
// back the unrounded numbers behind its position columns, and the station rows format their
// numbers the way printf does. Data-driven slots go case by case through the login-protocol round
// trip, the solve-state texts, the satellite list, the printf columns and the online-time text;
// Station, Satellites and SetNumberColumn build their inputs. The metatype declaration here lets a
// station message travel as a QTest data column.
Q_DECLARE_METATYPE(PPPRAInfoMsg::PPPRAStationInfo)

namespace {

// Builds a station with every column set, so the expected row in pppraStationRowTexts reads
// straight off these values: fix rate 97.5 gives 97.50% and ratio 3.14159 gives 3.14.
PPPRAInfoMsg::PPPRAStationInfo Station()
{
    PPPRAInfoMsg::PPPRAStationInfo station;
    station.set_station_id(12);
    station.set_station_name("武汉");
    station.set_station_ip("192.168.1.5");
    station.set_station_port(6000);
    OrvaneTest::SetGpsTime(station.mutable_gps_time(), 2021, 3, 5, 8, 7, 9);
    station.set_is_online(true);
    station.set_slove_state(2);
    station.set_ssr_state(1);
    station.set_ssr_dlay(4);
    station.set_upd_state(0);
    station.set_upd_dlay(6);
    station.set_fix_precentage(97.5);
    station.set_ratio(3.14159);
    station.set_sat_fixed_num(3);
    station.set_sat_used_num(5);
    for (int prn : {3, 7, 45})
        station.add_prn_fixed_sat(prn);
    for (int prn : {3, 7, 12, 45, 60})
        station.add_prn_used_sat(prn);
    station.set_pdop(1.005);
    station.mutable_station_neu()->set_n(0.0125);
    station.mutable_station_neu()->set_e(-1.5);
    station.mutable_station_neu()->set_u(2);
    station.mutable_station_v_xyz()->set_x(-2853445.3404);
    station.mutable_station_v_xyz()->set_y(4667464.957);
    station.mutable_station_v_xyz()->set_z(3268291.0491);
    station.mutable_station_m_xyz()->set_x(0.001);
    station.mutable_station_m_xyz()->set_y(0.002);
    station.mutable_station_m_xyz()->set_z(0.0035);
    station.mutable_client_blh()->set_b(31.2345678);
    station.mutable_client_blh()->set_l(121.4567891);
    station.mutable_client_blh()->set_h(15.25);
    return station;
}

// Puts value into the field behind a printf-formatted column (7, 8, 11 to 20).
void SetNumberColumn(PPPRAInfoMsg::PPPRAStationInfo& station, int column, double value)
{
    switch (column) {
    case 7: station.set_fix_precentage(value); break;
    case 8: station.set_ratio(value); break;
    case 11: station.set_pdop(value); break;
    case 12: station.mutable_station_neu()->set_n(value); break;
    case 13: station.mutable_station_neu()->set_e(value); break;
    case 14: station.mutable_station_neu()->set_u(value); break;
    case 15: station.mutable_station_v_xyz()->set_x(value); break;
    case 16: station.mutable_station_v_xyz()->set_y(value); break;
    case 17: station.mutable_station_v_xyz()->set_z(value); break;
    case 18: station.mutable_station_m_xyz()->set_x(value); break;
    case 19: station.mutable_station_m_xyz()->set_y(value); break;
    case 20: station.mutable_station_m_xyz()->set_z(value); break;
    // QFAIL returns from this helper only, but QTest still marks the calling test as failed.
    default: QFAIL("not a number column");
    }
}

// A count of -2 means the list's own length; any other value, -1 included, is stored as given, so
// counts that disagree with the lists can be tested.
PPPRAInfoMsg::PPPRAStationInfo Satellites(std::initializer_list<int> fixed, std::initializer_list<int> used,
                                          int fixedCount = -2, int usedCount = -2)
{
    PPPRAInfoMsg::PPPRAStationInfo station;
    for (int prn : fixed)
        station.add_prn_fixed_sat(prn);
    for (int prn : used)
        station.add_prn_used_sat(prn);
    station.set_sat_fixed_num(fixedCount == -2 ? static_cast<int>(fixed.size()) : fixedCount);
    station.set_sat_used_num(usedCount == -2 ? static_cast<int>(used.size()) : usedCount);
    return station;
}

} // namespace

class UpdPPPRARowsTest : public QObject
{
    Q_OBJECT

private slots:
    void updClientRowTextsAndNumbers();
    void updLoginProtocol_data();
    void updLoginProtocol();
    void pppraStationRowTexts();
    void pppraStationState_data();
    void pppraStationState();
    void pppraDelaysWithoutState();
    void pppraSatellites_data();
    void pppraSatellites();
    void hugeNumbersStayWhole();
    void pppraNumbersAsPrintf_data();
    void pppraNumbersAsPrintf();
    void pppraUserRows_data();
    void pppraUserRows();
};

void UpdPPPRARowsTest::updClientRowTextsAndNumbers()
{
    QVector<UpdClientNumbers> numbers;
    // The same ECEF point as in the page tests; the second argument collects the unrounded values
    // behind columns 10 to 18, at indices 0 to 8.
    const TableRows rows = UpdClientRows(OrvaneTest::OneUpdClient(-2853445.340, 4667464.957, 3268291.049, 1), &numbers);
    QCOMPARE(rows.size(), 1);
    // Numbers show with six significant digits and switch to exponent form, so 1234567 shows as
    // 1.23457e+06 and 1e300 shows as 1e+300.
    const QStringList expected = {"7", "上海站", "RTCM3", "TCP", "10.0.0.8", "2101", "SHAO", "512", "1", "u1",
                                  "31.025", "121.439", "36.317", "1.23457e-05", "1.23457e+06", "-2.5",
                                  "0.123457", "0", "1e+300", "pw", "TRM59800.00"};
    QCOMPARE(rows.first(), expected);
    // The numbers keep what the six digits drop.
    QCOMPARE(numbers.size(), 1);
    QVERIFY(qAbs(numbers[0][0] - 31.025034513) < 1e-8);
    QVERIFY(qAbs(numbers[0][1] - 121.439446506) < 1e-8);
    QVERIFY(qAbs(numbers[0][2] - 36.317) < 1e-3);
    QCOMPARE(numbers[0][3], 0.000012345678);
    QCOMPARE(numbers[0][4], 1234567.0);
    QCOMPARE(numbers[0][6], 0.1234567);
    QCOMPARE(numbers[0][8], 1e300);
    // The one-argument form gives the same texts.
    QCOMPARE(UpdClientRows(OrvaneTest::OneUpdClient(-2853445.340, 4667464.957, 3268291.049, 1)), rows);

    // An absent position reads as zeros: the earth's centre.
    UpdClientInfoMsg::ClientInfoResponse bare;
    bare.add_client_info();
    const QStringList row = UpdClientRows(bare).first();
    // At the centre, latitude and longitude are 0 and the height is -6.37814e+06, about minus the
    // equatorial radius of 6378137 m.
    QCOMPARE(row.mid(10, 9), (QStringList{"0", "0", "-6.37814e+06", "0", "0", "0", "0", "0", "0"}));
    // Protocol 0 reads NTRIP, and an unset online flag reads 0.
    QCOMPARE(row.at(UPD_COL_LOGIN_PROTOCOL), QString("NTRIP"));
    QCOMPARE(row.at(UPD_COL_ONLINE), QString("0"));
}

void UpdPPPRARowsTest::updLoginProtocol_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("back");
    // Text maps back to 0 for NTRIP and 1 for TCP, so any nonzero protocol comes back as 1.
    QTest::newRow("0 is NTRIP") << 0 << "NTRIP" << 0;
    QTest::newRow("1 is TCP") << 1 << "TCP" << 1;
    QTest::newRow("7 is TCP too and goes back as 1") << 7 << "TCP" << 1;
    QTest::newRow("-1 is TCP too") << -1 << "TCP" << 1;
}

void UpdPPPRARowsTest::updLoginProtocol()
{
    QFETCH(int, protocol);
    QFETCH(QString, text);
    QFETCH(int, back);
    QCOMPARE(UpdLoginProtocolText(protocol), text);
    QCOMPARE(UpdLoginProtocolFromText(text), back);
    // An emptied row, or any other text, gives 0.
    QCOMPARE(UpdLoginProtocolFromText(QString()), 0);
    QCOMPARE(UpdLoginProtocolFromText("tcp"), 0);
}

void UpdPPPRARowsTest::pppraStationRowTexts()
{
    PPPRAInfoMsg::PPPRAStationInfoResponse answer;
    *answer.add_client_info() = Station();
    const TableRows rows = PPPRAStationRows(answer);
    QCOMPARE(rows.size(), 1);
    // IP and port are joined with " : ", the GPS time is unpadded, and column 9 is the fixed count
    // over the used count; dN 0.0125 and X -2853445.3404 print with three decimals.
    const QStringList expected = {"12", "武汉", "192.168.1.5 : 6000", "2021-3-5 8:7:9", "固定", "4", "999",
                                  "97.50%", "3.14", "3/5", "G3 G7 C45 +G12 C60 ", "1.00", "0.013", "-1.500",
                                  "2.000", "-2853445.340", "4667464.957", "3268291.049", "0.001", "0.002",
                                  "0.004", "121.457", "31.2346", "15.25"};
    QCOMPARE(rows.first(), expected);
}

void UpdPPPRARowsTest::pppraStationState_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("single point") << true << 0 << "单点";
    QTest::newRow("float") << true << 1 << "浮动";
    QTest::newRow("fixed") << true << 2 << "固定";
    // Only states 0, 1 and 2 have texts when the station is online, and offline overrides any
    // state.
    QTest::newRow("5 has no text") << true << 5 << "";
    QTest::newRow("-1 has no text") << true << -1 << "";
    QTest::newRow("offline whatever the state") << false << 2 << "断开";
}

void UpdPPPRARowsTest::pppraStationState()
{
    QFETCH(bool, online);
    QFETCH(int, state);
    QTEST(PPPRAStationStateText(online, state), "text");
}

void UpdPPPRARowsTest::pppraDelaysWithoutState()
{
    PPPRAInfoMsg::PPPRAStationInfoResponse answer;
    PPPRAInfoMsg::PPPRAStationInfo* station = answer.add_client_info();
    // A delay prints only when its state is nonzero: SSR delay 3 with no state gives 999, and UPD
    // state 2 with delay 0 gives 0.
    station->set_ssr_dlay(3);
    station->set_upd_state(2);
    station->set_upd_dlay(0);
    const QStringList row = PPPRAStationRows(answer).first();
    QCOMPARE(row.at(5), QString("999"));
    QCOMPARE(row.at(6), QString("0"));
    // An unset GPS time prints as zeros.
    QCOMPARE(row.at(3), QString("0-0-0 0:0:0"));
    // An unset online flag reads as offline.
    QCOMPARE(row.at(PPPRA_COL_STATE), QString("断开"));
}

void UpdPPPRARowsTest::pppraSatellites_data()
{
    QTest::addColumn<PPPRAInfoMsg::PPPRAStationInfo>("station");
    QTest::addColumn<QString>("text");
    // The text lists the fixed PRNs, then "+", then the used PRNs that are not fixed; PRNs up to
    // 32 take G and 41 to 75 take C, and the "+" is written even when both lists are empty.
    QTest::newRow("fixed, then used and not fixed") << Satellites({3, 7, 45}, {3, 7, 12, 45, 60})
                                                    << "G3 G7 C45 +G12 C60 ";
    QTest::newRow("nothing fixed") << Satellites({}, {3, 41}) << "+G3 C41 ";
    QTest::newRow("33 to 40 and above 75 are left out")
        << Satellites({33, 40, 76}, {0, 32, 33, 41, 75, 76}) << "+G32 C41 C75 ";
    QTest::newRow("nothing at all") << Satellites({}, {}) << "+";
    QTest::newRow("low 8 bits: 256 + 5 is G5, 300 is 44") << Satellites({261}, {300}) << "G5 +C44 ";
    QTest::newRow("low 8 bits read signed: 200 is -56") << Satellites({}, {200}) << "+";
    QTest::newRow("counts below the field read only that many") << Satellites({1, 2}, {3, 4, 5}, 1, 2)
                                                                << "G1 +G3 G4 ";
    QTest::newRow("a count of 40 with 3 entries reads 3") << Satellites({}, {1, 2, 3}, 0, 40) << "+G1 G2 G3 ";
    QTest::newRow("a negative count reads none") << Satellites({4}, {5}, -1, -3) << "+";
}

void UpdPPPRARowsTest::pppraSatellites()
{
    QFETCH(PPPRAInfoMsg::PPPRAStationInfo, station);
    QTEST(PPPRASatelliteText(station), "text");
}

void UpdPPPRARowsTest::hugeNumbersStayWhole()
{
    // 40 used PRNs: the list stops at 32.
    PPPRAInfoMsg::PPPRAStationInfo station = Satellites({}, {});
    for (int i = 0; i < 40; ++i)
        station.add_prn_used_sat(1 + i % 32);
    station.set_sat_used_num(40);
    // Satellites({}, {}) leaves the fixed count at 0; the used count of 40 stops at 32 entries,
    // all of them G numbers from 1 to 32.
    QCOMPARE(PPPRASatelliteText(station).count('G'), 32);

    station.set_ratio(1e300);
    station.mutable_station_m_xyz()->set_z(-std::numeric_limits<double>::max());
    PPPRAInfoMsg::PPPRAStationInfoResponse answer;
    *answer.add_client_info() = station;
    const QStringList row = PPPRAStationRows(answer).first();
    // 1e300 with two decimals prints all 301 integer digits and then ".00".
    QCOMPARE(row.at(8).size(), 301 + 3);
    QVERIFY(row.at(8).endsWith(".00"));
    // -DBL_MAX with three decimals prints a sign, 309 digits and ".000".
    QCOMPARE(row.at(20).size(), 309 + 1 + 4);
}

// Every printf column once at least, each with a value on which Qt's own rounding or its
// dropped sign of zero would differ from printf.
void UpdPPPRARowsTest::pppraNumbersAsPrintf_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("7 fix rate 97.125") << 7 << 97.125 << "97.12%";
    QTest::newRow("7 fix rate -0.0") << 7 << -0.0 << "-0.00%";
    QTest::newRow("8 ratio 0.125") << 8 << 0.125 << "0.12";
    QTest::newRow("11 PDOP 2.625") << 11 << 2.625 << "2.62";
    QTest::newRow("12 dN 0.0625") << 12 << 0.0625 << "0.062";
    QTest::newRow("13 dE -0.0") << 13 << -0.0 << "-0.000";
    QTest::newRow("14 dU -0.3125") << 14 << -0.3125 << "-0.312";
    QTest::newRow("15 X 0.8125") << 15 << 0.8125 << "0.812";
    QTest::newRow("16 Y 4.0625") << 16 << 4.0625 << "4.062";
    // 1e30 has no exact binary value, so printf writes the digits of the stored double.
    QTest::newRow("17 Z 1e30") << 17 << 1e30 << "1000000000000000019884624838656.000";
    QTest::newRow("18 mX 0.5625") << 18 << 0.5625 << "0.562";
    QTest::newRow("19 mY -0.0") << 19 << -0.0 << "-0.000";
    QTest::newRow("20 mZ 15.0625") << 20 << 15.0625 << "15.062";
}

void UpdPPPRARowsTest::pppraNumbersAsPrintf()
{
    QFETCH(int, column);
    QFETCH(double, value);
    PPPRAInfoMsg::PPPRAStationInfoResponse answer;
    SetNumberColumn(*answer.add_client_info(), column, value);
    // Each case sets one field on an otherwise empty station and reads only that column.
    QTEST(PPPRAStationRows(answer).first().at(column), "text");
}

void UpdPPPRARowsTest::pppraUserRows_data()
{
    QTest::addColumn<qint64>("online");
    QTest::addColumn<QString>("text");
    QTest::newRow("an hour, a minute, 40 s") << qint64(3700) << "1时1分40秒";
    QTest::newRow("59 s") << qint64(59) << "59秒";
    // Printing starts at the largest nonzero unit and then writes every smaller unit, so 90000 =
    // 86400 + 3600 still ends in 0 minutes 0 seconds, while 59 prints only seconds.
    QTest::newRow("a day and an hour") << qint64(90000) << "1天1时0分0秒";
    QTest::newRow("2^32 + 5 keeps the low 32 bits") << qint64(4294967301LL) << "5秒";
}

void UpdPPPRARowsTest::pppraUserRows()
{
    QFETCH(qint64, online);
    PPPRAInfoMsg::PPPRAUserInfoResponse answer;
    PPPRAInfoMsg::PPPRAUserInfo* user = answer.add_user_info();
    user->set_user_id(3);
    user->set_user_name("user1");
    user->set_ip("10.1.1.1");
    user->set_port(9000);
    user->set_online_time(online);
    user->set_station_id(12);
    user->set_station_name("武汉");
    const TableRows rows = PPPRAUserRows(answer);
    QCOMPARE(rows.size(), 1);
    QFETCH(QString, text);
    // The user id and station id are not shown; the row is name, IP, port, online time and station
    // name.
    QCOMPARE(rows.first(), (QStringList{"user1", "10.1.1.1", "9000", text, "武汉"}));
}

QTEST_GUILESS_MAIN(UpdPPPRARowsTest)
#include "UpdPPPRARowsTest.moc"
