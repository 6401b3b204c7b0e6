// The texts of the station tables: durations, data sizes, rates, solution and online states.
#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

#include "StationRows.h"

namespace {

// Translates just the seconds pattern, as the English file does.
class SecondsTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "DisplayWidget" && QString::fromUtf8(source) == QString::fromUtf8("%1秒"))
            return QStringLiteral("%1sec");
        return QString();
    }
};

} // namespace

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
};

void StationRowsTest::duration_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString("0秒");
    QTest::newRow("under a minute") << 45 << QString("45秒");
    QTest::newRow("one minute stays in seconds") << 60 << QString("60秒");
    QTest::newRow("a minute and a second") << 61 << QString("1分1秒");
    QTest::newRow("one hour stays in minutes") << 3600 << QString("60分0秒");
    QTest::newRow("an hour and a second") << 3601 << QString("1时0分1秒");
    QTest::newRow("an hour, a minute, a second") << 3661 << QString("1时1分1秒");
    QTest::newRow("one day stays in hours") << 86400 << QString("24时0分0秒");
    QTest::newRow("a day and a second") << 86401 << QString("1天0时0分1秒");
    QTest::newRow("a day, an hour, a minute, a second") << 90061 << QString("1天1时1分1秒");
    // A field value of 2^31 + 5 arrives as a negative int and is printed unsigned.
    QTest::newRow("2^31 + 5 as int") << static_cast<int>(2147483653u) << QString("2147483653秒");
}

void StationRowsTest::duration()
{
    QFETCH(int, seconds);
    QTEST(DurationText(seconds), "text");
}

void StationRowsTest::durationUnderEnglish()
{
    SecondsTranslator english;
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCOMPARE(DurationText(45), QString("45sec"));
    QCOMPARE(DurationText(61), QString("1分1秒"));  // no English text for the longer forms
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(DurationText(45), QString("45秒"));
}

void StationRowsTest::dataSize_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0 << QString("0B");
    QTest::newRow("just under a kilobyte") << 1023.0 << QString("1023B");
    QTest::newRow("exactly a kilobyte") << 1024.0 << QString("1.000KB");
    QTest::newRow("a kilobyte and a half") << 1536.0 << QString("1.500KB");
    QTest::newRow("just under a megabyte") << 1048575.0 << QString("1023.999KB");
    QTest::newRow("exactly a megabyte") << 1048576.0 << QString("1.000M");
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
    const QString unknown = QString("未知状态");
    QTest::newRow("0 inactive") << 0 << QString("无效状态");
    QTest::newRow("1 single point") << 1 << QString("单点解");
    QTest::newRow("2 float") << 2 << QString("浮动解");
    QTest::newRow("3 unknown") << 3 << unknown;
    QTest::newRow("4 fixed") << 4 << QString("固定解");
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
    QTest::newRow("3 counts as offline") << 3 << QString("下线");
}

void StationRowsTest::onlineStatus()
{
    QFETCH(int, status);
    QTEST(OnlineStatusText(status), "text");
}

void StationRowsTest::rowFunctionsMakeOneRowPerEntry()
{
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

QTEST_GUILESS_MAIN(StationRowsTest)
#include "StationRowsTest.moc"
