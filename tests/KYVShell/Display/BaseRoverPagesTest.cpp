// The base and rover pages unit: the names of stations that came online, which a fill
// hands back to be drawn once it carries them, on pages built without the window.
#include <QWidget>
#include <QtTest>

#include "BaseRoverPages.h"

namespace {

using Online = QVector<BaseRoverPages::OnlineStation>;

StationInfoMsg::BaseStationInfoResponse BaseAnswer(const QStringList& names)
{
    StationInfoMsg::BaseStationInfoResponse answer;
    answer.set_total_count(names.size());
    for (int i = 0; i < names.size(); ++i) {
        StationInfoMsg::BaseStationInfo* base = answer.add_base_station_info();
        base->set_id(i + 1);
        base->set_access_point(names[i].toStdString());
        base->mutable_base_station_blh()->set_b(30 + i);
        base->mutable_base_station_blh()->set_l(120 + i);
        base->mutable_base_station_blh()->set_h(10 + i);
    }
    return answer;
}

// Rover i is at (b, 121, 5); b 0 with the other two 0 is a rover without a position.
StationInfoMsg::RoverStationInfoResponse RoverAnswer(const QStringList& names, double b)
{
    StationInfoMsg::RoverStationInfoResponse answer;
    answer.set_total_count(names.size());
    for (int i = 0; i < names.size(); ++i) {
        StationInfoMsg::RoverStationInfo* rover = answer.add_rover_station_info();
        rover->set_id(i + 1);
        rover->set_rover_station_name(names[i].toStdString());
        if (b != 0) {
            rover->mutable_rover_station_blh()->set_b(b);
            rover->mutable_rover_station_blh()->set_l(121);
            rover->mutable_rover_station_blh()->set_h(5);
        }
    }
    return answer;
}

QStringList Names(const Online& online)
{
    QStringList names;
    for (const BaseRoverPages::OnlineStation& station : online)
        names.append(QString::fromStdString(station.name));
    return names;
}

}  // namespace

class BaseRoverPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void baseDrawnOnceByTheFillThatCarriesIt();
    void roverWaitsForAPosition();
    void queueKeepsTheNewestNames();

private:
    QWidget* m_Owner = nullptr;
    BaseRoverPages* m_Pages = nullptr;
};

void BaseRoverPagesTest::init()
{
    m_Owner = new QWidget();
    auto* stationPage = new QWidget(m_Owner);
    auto* holder = new QWidget(m_Owner);
    m_Pages = new BaseRoverPages();
    m_Pages->BuildTabWidget(stationPage);
    m_Pages->BuildTables(m_Owner);
    m_Pages->BuildDetailPanels(holder, m_Owner);
    m_Pages->BuildContextMenus();
}

void BaseRoverPagesTest::cleanup()
{
    delete m_Pages;
    delete m_Owner;
}

void BaseRoverPagesTest::baseDrawnOnceByTheFillThatCarriesIt()
{
    m_Pages->QueueOnlineName(0, "JD02");
    m_Pages->QueueOnlineName(0, "GONE");
    m_Pages->QueueOnlineName(2, "JD01");  // no such station type
    m_Pages->QueueOnlineName(1, "JD01");  // a rover of that name is not a base
    QCOMPARE(m_Pages->QueuedNameCount(0), 2);

    const Online first = m_Pages->FillBase(BaseAnswer({"JD01", "JD02"}), 1);
    QCOMPARE(Names(first), QStringList{"JD02"});
    QCOMPARE(first[0].b, 31.0);
    QCOMPARE(first[0].l, 121.0);
    QCOMPARE(first[0].h, 11.0);
    QCOMPARE(m_Pages->QueuedNameCount(0), 1);

    // The next refresh carries it again: it is drawn already.
    QVERIFY(m_Pages->FillBase(BaseAnswer({"JD01", "JD02"}), 2).isEmpty());
    QCOMPARE(m_Pages->QueuedNameCount(1), 1);
}

void BaseRoverPagesTest::roverWaitsForAPosition()
{
    m_Pages->QueueOnlineName(1, "r1");
    QVERIFY(m_Pages->FillRover(RoverAnswer({"r1"}, 0), 1).isEmpty());
    QCOMPARE(m_Pages->QueuedNameCount(1), 1);

    const Online placed = m_Pages->FillRover(RoverAnswer({"r0", "r1"}, 31.5), 1);
    QCOMPARE(Names(placed), QStringList{"r1"});
    QCOMPARE(placed[0].b, 31.5);
    QCOMPARE(m_Pages->QueuedNameCount(1), 0);
}

void BaseRoverPagesTest::queueKeepsTheNewestNames()
{
    const int limit = BaseRoverPages::kOnlineNameQueueLimit;
    for (int i = 0; i <= limit; ++i)
        m_Pages->QueueOnlineName(0, QString("n%1").arg(i));
    QCOMPARE(m_Pages->QueuedNameCount(0), limit);
    // The oldest name went; the one after it is still waiting.
    QVERIFY(m_Pages->FillBase(BaseAnswer({"n0"}), 1).isEmpty());
    QCOMPARE(Names(m_Pages->FillBase(BaseAnswer({"n1"}), 2)), QStringList{"n1"});
}

QTEST_MAIN(BaseRoverPagesTest)
#include "BaseRoverPagesTest.moc"
