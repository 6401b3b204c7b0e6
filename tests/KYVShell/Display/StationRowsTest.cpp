// The texts of the station tables: durations, data sizes, rates, solution and online states.
#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

#include <cstdio>

#include "StationRows.h"
#include "support/StationMessages.h"

namespace {

// One entry built by a test row, serialised so that it travels through QtTest's data.
template <typename Entry, typename Build>
QByteArray EntryBytes(Build build)
{
    Entry entry;
    build(entry);
    // Test data columns here hold QByteArray, a type QtTest already handles; each test function
    // parses the bytes back with ParseFromArray into the single entry of a fresh response.
    const std::string bytes = entry.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

// The text printf writes with six decimals for the double nearest 1e30, as the printfTexts row
// "1e30 by %0.6lf" checks directly; the negative height rows put a minus sign in front of it.
const char kBigHeight[] = "1000000000000000019884624838656.000000";

// Translates just the seconds pattern, as the English file does.
class SecondsTranslator : public QTranslator
{
public:
    // Nothing is loaded into this translator, so isEmpty is overridden to report it as holding
    // translations.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Only the seconds pattern in the DisplayWidget context gets an English text. Every other
        // lookup returns a null QString, which Qt takes as no translation, so the source text is
        // used instead.
        if (QByteArray(context) == "DisplayWidget" && QString::fromUtf8(source) == QString::fromUtf8("%1秒"))
            return QStringLiteral("%1sec");
        return QString();
    }
};

} // namespace

// Each *_data slot fills a table of inputs and expected texts. Its partner slot fetches one row at
// a time and compares the output of the matching StationRows function.
class StationRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void duration_data();
    void duration();
    void durationUnderEnglish();
    void dataSize_data();
    void dataSize();
    void rate_data();
    void rate();
    void solutionStatus_data();
    void solutionStatus();
    void onlineStatus_data();
    void onlineStatus();
    void rowFunctionsMakeOneRowPerEntry();
    void baseCells_data();
    void baseCells();
    void roverCells_data();
    void roverCells();
    void userCells_data();
    void userCells();
    void printfTexts_data();
    void printfTexts();
};

void StationRowsTest::duration_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // A larger unit appears only once the count goes past it: 60 stays "60秒" while 61 becomes 1
    // minute 1 second. In the same way 3600 stays in minutes and 86400 stays in hours.
    QTest::newRow("none") << 0 << QString("0秒");
    QTest::newRow("under a minute") << 45 << QString("45秒");
    QTest::newRow("one minute stays in seconds") << 60 << QString("60秒");
    QTest::newRow("a minute and a second") << 61 << QString("1分1秒");
    QTest::newRow("one hour stays in minutes") << 3600 << QString("60分0秒");
    QTest::newRow("an hour and a second") << 3601 << QString("1时0分1秒");
    QTest::newRow("an hour, a minute, a second") << 3661 << QString("1时1分1秒");
    QTest::newRow("one day stays in hours") << 86400 << QString("24时0分0秒");
    QTest::newRow("a day and a second") << 86401 << QString("1天0时0分1秒");
    // 90061 = 86400 + 3600 + 60 + 1, one of each unit.
    QTest::newRow("a day, an hour, a minute, a second") << 90061 << QString("1天1时1分1秒");
    // A field value of 2^31 + 5 arrives as a negative int and is printed unsigned.
    QTest::newRow("2^31 + 5 as int") << static_cast<int>(2147483653u) << QString("2147483653秒");
}

void StationRowsTest::duration()
{
    QFETCH(int, seconds);
    // QTEST compares the result with the "text" column of the current row.
    QTEST(DurationText(seconds), "text");
}

void StationRowsTest::durationUnderEnglish()
{
    SecondsTranslator english;
    // installTranslator returns true once the translator is in place; the expected "45sec" shows
    // that DurationText looks its seconds pattern up in the DisplayWidget context.
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCOMPARE(DurationText(45), QString("45sec"));
    QCOMPARE(DurationText(61), QString("1分1秒"));  // no English text for the longer forms
    // With the translator removed, the same call falls back to the source text, so later tests see
    // the untranslated forms.
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(DurationText(45), QString("45秒"));
}

void StationRowsTest::dataSize_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0 << QString("0B");
    // Below 1024 the byte count is printed whole with "B". From 1024 it is divided by 1024 and
    // shown with three decimals and "KB", for example 1536 / 1024 = 1.5, giving "1.500KB".
    QTest::newRow("just under a kilobyte") << 1023.0 << QString("1023B");
    QTest::newRow("exactly a kilobyte") << 1024.0 << QString("1.000KB");
    QTest::newRow("a kilobyte and a half") << 1536.0 << QString("1.500KB");
    // 1048575 / 1024 = 1023.999023, which is cut to three decimals and still shown in KB; 1048576
    // is the first value shown in M.
    QTest::newRow("just under a megabyte") << 1048575.0 << QString("1023.999KB");
    QTest::newRow("exactly a megabyte") << 1048576.0 << QString("1.000M");
    // The double literal rounds to 2^64, and 2^64 / 2^20 = 2^44 = 17592186044416.
    QTest::newRow("2^64 bytes") << 18446744073709551615.0 << QString("17592186044416.000M");
}

void StationRowsTest::dataSize()
{
    QFETCH(double, bytes);
    QTEST(DataSizeText(bytes), "text");
}

void StationRowsTest::rate_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The rate is the int printed in decimal with "B/S". 2^31 does not fit an int, so the cast
    // gives -2147483648 and that sign is kept in the text.
    QTest::newRow("a rate") << 1234 << QString("1234B/S");
    QTest::newRow("none") << 0 << QString("0B/S");
    QTest::newRow("2^31 prints negative") << static_cast<int>(2147483648u) << QString("-2147483648B/S");
}

void StationRowsTest::rate()
{
    QFETCH(int, value);
    QTEST(RateText(value), "text");
}

void StationRowsTest::solutionStatus_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    // Any code not listed in the table, here 3, 6 and -1, gives the same unknown text.
    const QString unknown = QString("未知状态");
    QTest::newRow("0 inactive") << 0 << QString("无效状态");
    QTest::newRow("1 single point") << 1 << QString("单点解");
    QTest::newRow("2 float") << 2 << QString("浮动解");
    QTest::newRow("3 unknown") << 3 << unknown;
    QTest::newRow("4 fixed") << 4 << QString("固定解");
    // Codes 2 and 5 share one float text.
    QTest::newRow("5 float again") << 5 << QString("浮动解");
    QTest::newRow("6 unknown") << 6 << unknown;
    QTest::newRow("21 PPP-RTK float") << 21 << QString("PPPRTK浮动");
    QTest::newRow("22 PPP-RTK fixed") << 22 << QString("PPPRTK固定");
    QTest::newRow("-1 unknown") << -1 << unknown;
}

void StationRowsTest::solutionStatus()
{
    QFETCH(int, state);
    QTEST(SolutionStatusText(state), "text");
}

void StationRowsTest::onlineStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 offline") << 0 << QString("下线");
    QTest::newRow("1 online") << 1 << QString("在线");
    QTest::newRow("2 disabled") << 2 << QString("禁用");
    // Any status other than 1 and 2 reads as offline, as 3 does here.
    QTest::newRow("3 counts as offline") << 3 << QString("下线");
}

void StationRowsTest::onlineStatus()
{
    QFETCH(int, status);
    QTEST(OnlineStatusText(status), "text");
}

void StationRowsTest::rowFunctionsMakeOneRowPerEntry()
{
    // Each response type gives one row per repeated entry, default-constructed entries included;
    // an empty response gives no rows.
    StationInfoMsg::BaseStationInfoResponse base;
    base.add_base_station_info();
    base.add_base_station_info();
    QCOMPARE(BaseStationRows(base).size(), 2);
    StationInfoMsg::RoverStationInfoResponse rover;
    QCOMPARE(RoverStationRows(rover).size(), 0);
    UpdClientInfoMsg::ClientInfoResponse upd;
    upd.add_client_info();
    QCOMPARE(UpdClientRows(upd).size(), 1);
    PPPRAInfoMsg::PPPRAStationInfoResponse stations;
    stations.add_client_info();
    QCOMPARE(PPPRAStationRows(stations).size(), 1);
    PPPRAInfoMsg::PPPRAUserInfoResponse users;
    users.add_user_info();
    QCOMPARE(PPPRAUserRows(users).size(), 1);
    UserOpMsg::PageOfUserInfoResponse accounts;
    accounts.add_user_info();
    QCOMPARE(UserRows(accounts).size(), 1);
}

using Base = StationInfoMsg::BaseStationInfo;
using Rover = StationInfoMsg::RoverStationInfo;
using User = UserOpMsg::UserInfo;

void StationRowsTest::baseCells_data()
{
    // Each row sets one field on an otherwise empty entry and names the single column where that
    // field's text should appear.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("mount point as received") << EntryBytes<Base>([](Base& b) { b.set_access_point("挂载点01"); })
                                             << 0 << QString("挂载点01");
    QTest::newRow("rate") << EntryBytes<Base>([](Base& b) { b.set_recv_speed(1234); }) << 2 << QString("1234B/S");
    // 2147483653 is above INT_MAX and comes out as its 32-bit signed wrap: 2147483653 − 4294967296
    // = −2147483643.
    QTest::newRow("rate of 2^31 + 5 prints negative")
        << EntryBytes<Base>([](Base& b) { b.set_recv_speed(2147483653u); }) << 2 << QString("-2147483643B/S");
    QTest::newRow("1536 bytes") << EntryBytes<Base>([](Base& b) { b.set_cumulative_data(1536); }) << 3
                                << QString("1.500KB");
    QTest::newRow("500 bytes") << EntryBytes<Base>([](Base& b) { b.set_cumulative_data(500); }) << 3
                               << QString("500B");
    QTest::newRow("state 1 online") << EntryBytes<Base>([](Base& b) { b.set_online_status(1); }) << 4
                                    << QString("在线");
    QTest::newRow("state 3 offline like 0") << EntryBytes<Base>([](Base& b) { b.set_online_status(3); }) << 4
                                            << QString("下线");
    QTest::newRow("time online") << EntryBytes<Base>([](Base& b) { b.set_cumulative_time(61); }) << 5
                                 << QString("1分1秒");
    // -0.5 has a whole-degree part of 0, yet the minus stays in front of it. 0.5 × 60 gives 30
    // minutes and 0 seconds, and the seconds are printed with six decimals.
    QTest::newRow("latitude -0.5")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_b(-0.5); }) << 6
        << QString::fromUtf8("-0\xC2\xB0" "30'0.000000\"");
    // 0.123456 × 60 = 7.40736, so the minutes are 07, padded to two digits. The rest, 0.40736 × 60
    // = 24.4416, gives the seconds, printed with six decimals.
    QTest::newRow("longitude 121.123456")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_l(121.123456); }) << 7
        << QString::fromUtf8("121\xC2\xB0" "07'24.441600\"");
    // Heights use six decimals, the same text PrintfText gives with "%0.6lf" in the printf rows
    // below.
    QTest::newRow("height six decimals")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_h(15.25); }) << 8 << QString("15.250000");
    QTest::newRow("height of 1e30 intact")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_h(1e30); }) << 8 << QString(kBigHeight);
    // 15.0078125 is exact in binary and falls halfway at the sixth decimal, so the even digit 2 is
    // kept.
    QTest::newRow("height tie rounds to even as printf does")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_h(15.0078125); }) << 8
        << QString("15.007812");
    QTest::newRow("height -0.0 keeps its sign")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_h(-0.0); }) << 8 << QString("-0.000000");
    QTest::newRow("height of -1e30 intact")
        << EntryBytes<Base>([](Base& b) { b.mutable_base_station_blh()->set_h(-1e30); }) << 8
        << QString("-") + kBigHeight;
    QTest::newRow("rover count") << EntryBytes<Base>([](Base& b) { b.set_rover_station_num(7); }) << 9 << QString("7");
    QTest::newRow("port") << EntryBytes<Base>([](Base& b) { b.set_port(2101); }) << 13 << QString("2101");
    QTest::newRow("id") << EntryBytes<Base>([](Base& b) { b.set_id(42); }) << 14 << QString("42");
}

void StationRowsTest::baseCells()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, column);
    StationInfoMsg::BaseStationInfoResponse answer;
    // The entry becomes the response's only element, so a failed parse fails the row before any
    // text is compared.
    QVERIFY(answer.add_base_station_info()->ParseFromArray(entry.constData(), entry.size()));
    const TableRows rows = BaseStationRows(answer);
    QCOMPARE(rows.size(), 1);
    // Every base row has 15 cells, so every column used above, up to 14, exists.
    QCOMPARE(rows[0].size(), 15);
    QTEST(rows[0][column], "text");
}

void StationRowsTest::roverCells_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("user name") << EntryBytes<Rover>([](Rover& r) { r.set_rover_station_name("r1"); }) << 0
                               << QString("r1");
    QTest::newRow("base name") << EntryBytes<Rover>([](Rover& r) { r.set_station_name("JD01"); }) << 2
                               << QString("JD01");
    QTest::newRow("fixed solution") << EntryBytes<Rover>([](Rover& r) { r.set_gps_status(4); }) << 7
                                    << QString("固定解");
    QTest::newRow("state 3 unknown") << EntryBytes<Rover>([](Rover& r) { r.set_gps_status(3); }) << 7
                                     << QString("未知状态");
    QTest::newRow("satellites") << EntryBytes<Rover>([](Rover& r) { r.set_used_sat_num(12); }) << 8 << QString("12");
    // 1.2345678 is shown with six significant digits, rounding up at the last one to give 1.23457.
    QTest::newRow("delay, 6 digits") << EntryBytes<Rover>([](Rover& r) { r.set_diff_time(1.2345678); }) << 9
                                     << QString("1.23457");
    QTest::newRow("rover height of 1e30 intact")
        << EntryBytes<Rover>([](Rover& r) { r.mutable_rover_station_blh()->set_h(1e30); }) << 15 << QString(kBigHeight);
    QTest::newRow("base height of 1e30 intact")
        << EntryBytes<Rover>([](Rover& r) { r.mutable_base_station_blh()->set_h(1e30); }) << 12 << QString(kBigHeight);
    QTest::newRow("base height tie as printf")
        << EntryBytes<Rover>([](Rover& r) { r.mutable_base_station_blh()->set_h(15.0078125); }) << 12
        << QString("15.007812");
    QTest::newRow("rover height -0.0 keeps its sign")
        << EntryBytes<Rover>([](Rover& r) { r.mutable_rover_station_blh()->set_h(-0.0); }) << 15
        << QString("-0.000000");
    QTest::newRow("id") << EntryBytes<Rover>([](Rover& r) { r.set_id(9); }) << 19 << QString("9");
    // Date and time parts are written without leading zeros, and the seconds keep their fraction.
    QTest::newRow("GPS time without leading zeros") << EntryBytes<Rover>([](Rover& r) {
        OrvaneTest::SetGpsTime(r.mutable_gps_time(), 2018, 3, 5, 8, 7, 12.5);
    }) << 20 << QString("2018-3-5 8:7:12.5");
    // With no positions set, both ends share the same default coordinates and the distance is 0.0.
    QTest::newRow("positions not set: 0.0 Km") << EntryBytes<Rover>([](Rover&) {}) << 21 << QString("0.0 Km");
    // The distance is computed from the base and rover positions rather than read from the
    // received distance field, and it is shown with one decimal and "Km".
    QTest::newRow("(30, 120) to (30, 121): 96.4 Km") << EntryBytes<Rover>([](Rover& r) {
        r.mutable_base_station_blh()->set_b(30); r.mutable_base_station_blh()->set_l(120);
        r.mutable_rover_station_blh()->set_b(30); r.mutable_rover_station_blh()->set_l(121);
    }) << 21 << QString("96.4 Km");
    // Unclamped, the cosine comes out as 1.0000000000000002 here and the text as "nan Km".
    QTest::newRow("equal positions at 31.8: 0.0 Km") << EntryBytes<Rover>([](Rover& r) {
        r.mutable_base_station_blh()->set_b(31.8); r.mutable_base_station_blh()->set_l(121.5);
        r.mutable_rover_station_blh()->set_b(31.8); r.mutable_rover_station_blh()->set_l(121.5);
    }) << 21 << QString("0.0 Km");
    // Setting the distance field to 5000 leaves the cell unchanged; with no positions set it stays
    // 0.0 Km.
    QTest::newRow("received distance is not shown") << EntryBytes<Rover>([](Rover& r) { r.set_distance(5000); })
                                                    << 21 << QString("0.0 Km");
    // The speed is multiplied by 3.6, so 10 × 3.6 = 36.0, and it is shown with one decimal and
    // "km/h".
    QTest::newRow("10 m/s") << EntryBytes<Rover>([](Rover& r) { r.set_speed(10); }) << 22 << QString("36.0 km/h");
    QTest::newRow("standing") << EntryBytes<Rover>([](Rover&) {}) << 22 << QString("0.0 km/h");
}

void StationRowsTest::roverCells()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, column);
    StationInfoMsg::RoverStationInfoResponse answer;
    QVERIFY(answer.add_rover_station_info()->ParseFromArray(entry.constData(), entry.size()));
    const TableRows rows = RoverStationRows(answer);
    QCOMPARE(rows.size(), 1);
    // Every rover row has 23 cells, covering columns 0 to 22 used above.
    QCOMPARE(rows[0].size(), 23);
    QTEST(rows[0][column], "text");
}

void StationRowsTest::userCells_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    // Any role other than the super role, the default included, reads as the common user.
    QTest::newRow("super user") << EntryBytes<User>([](User& u) { u.set_user_role(UserOpMsg::USER_ROLE_SUPER); })
                                << 0 << QString("超级用户");
    QTest::newRow("common user") << EntryBytes<User>([](User&) {}) << 0 << QString("普通用户");
    // Any nonempty password is masked with six asterisks whatever its length, while an empty one
    // leaves the cell empty.
    QTest::newRow("password masked") << EntryBytes<User>([](User& u) { u.set_user_password("pw-1"); }) << 2
                                     << QString("******");
    QTest::newRow("no password, no mask") << EntryBytes<User>([](User&) {}) << 2 << QString();
    QTest::newRow("registered") << EntryBytes<User>([](User& u) { u.set_register_time("2024/03/05 14:07:09"); })
                                << 3 << QString("2024/03/05 14:07:09");
    QTest::newRow("company") << EntryBytes<User>([](User& u) { u.set_company("测绘院"); }) << 8 << QString("测绘院");
    QTest::newRow("id") << EntryBytes<User>([](User& u) { u.set_id(77); }) << 9 << QString("77");
    // Column 10 shows the not-activated text when no expiry is set; otherwise it shows the expiry
    // text exactly as received.
    QTest::newRow("not activated") << EntryBytes<User>([](User&) {}) << 10 << QString("未激活");
    QTest::newRow("expiry as received") << EntryBytes<User>([](User& u) { u.set_expiredate_time("2025/6/30 00:00:00"); })
                                        << 10 << QString("2025/6/30 00:00:00");
}

void StationRowsTest::userCells()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, column);
    UserOpMsg::PageOfUserInfoResponse answer;
    QVERIFY(answer.add_user_info()->ParseFromArray(entry.constData(), entry.size()));
    const TableRows rows = UserRows(answer);
    QCOMPARE(rows.size(), 1);
    // Every user row has 11 cells, covering columns 0 to 10.
    QCOMPARE(rows[0].size(), 11);
    QTEST(rows[0][column], "text");
}

// Each expected text is what glibc's printf writes: ties on an exactly representable value
// round to the even digit, and a negative zero keeps its sign.
void StationRowsTest::printfTexts_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 0.125, 97.125 and 2.625 are exact doubles lying halfway at two decimals, so the even digit 2
    // is kept in each.
    QTest::newRow("0.125 by %0.2f") << QByteArray("%0.2f") << 0.125 << QString("0.12");
    QTest::newRow("97.125 by %0.2f") << QByteArray("%0.2f") << 97.125 << QString("97.12");
    QTest::newRow("2.625 by %0.2f") << QByteArray("%0.2f") << 2.625 << QString("2.62");
    QTest::newRow("0.0625 by %0.3f") << QByteArray("%0.3f") << 0.0625 << QString("0.062");
    QTest::newRow("-0.3125 by %0.3f") << QByteArray("%0.3f") << -0.3125 << QString("-0.312");
    QTest::newRow("15.0078125 by %0.6lf") << QByteArray("%0.6lf") << 15.0078125 << QString("15.007812");
    // 1.0005 has no exact double, and the stored value lies just below the half, so it rounds down
    // to 1.000 and is not a tie.
    QTest::newRow("1.0005 by %0.3f is not a tie") << QByteArray("%0.3f") << 1.0005 << QString("1.000");
    QTest::newRow("-0.0 by %0.2f") << QByteArray("%0.2f") << -0.0 << QString("-0.00");
    QTest::newRow("-0.0 by %0.3f") << QByteArray("%0.3f") << -0.0 << QString("-0.000");
    QTest::newRow("-0.0 by %0.6lf") << QByteArray("%0.6lf") << -0.0 << QString("-0.000000");
    // -0.001 rounds to zero at two decimals, and the minus sign stays.
    QTest::newRow("-0.001 by %0.2f rounds to -0.00") << QByteArray("%0.2f") << -0.001 << QString("-0.00");
    QTest::newRow("1e30 by %0.6lf") << QByteArray("%0.6lf") << 1e30 << QString(kBigHeight);
    QTest::newRow("-1e30 by %0.3f") << QByteArray("%0.3f") << -1e30
                                    << QString("-1000000000000000019884624838656.000");
    // The expected text comes from snprintf at run time. 1e300 prints 301 integer digits plus
    // ".00", which fits the 400-byte buffer.
    QTest::newRow("1e300 by %0.2f: 301 digits") << QByteArray("%0.2f") << 1e300
                                                << QString::fromLatin1([] {
                                                       char text[400];
                                                       std::snprintf(text, sizeof(text), "%0.2f", 1e300);
                                                       return QByteArray(text);
                                                   }());
}

void StationRowsTest::printfTexts()
{
    QFETCH(QByteArray, format);
    QFETCH(double, value);
    // The format reaches PrintfText as a C string, and each row pairs a format with the value it
    // prints.
    QTEST(PrintfText(format.constData(), value), "text");
}

QTEST_GUILESS_MAIN(StationRowsTest)
#include "StationRowsTest.moc"
