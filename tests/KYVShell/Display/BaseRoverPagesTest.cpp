// The base and rover pages unit: the names of stations that came online, which a fill
// hands back to be drawn once it carries them, and the one pick of each table, which the
// highlight, the detail panel and the requests share; on pages built without the window.
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <QtTest>

#include "BaseRoverPages.h"
#include "DetailPanel.h"
#include "KYVQTableView.h"
#include "PagedTable.h"
#include "RowSelection.h"
#include "TableColumns.h"
#include "support/MessageBoxRecorder.h"

namespace {

using Online = QVector<BaseRoverPages::OnlineStation>;

// Builds a base answer with ids 1 to n, where station i is at (30+i, 120+i, 10+i). So "JD02", at
// index 1, sits at (31, 121, 11), the position checked in the first case.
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
        // When b is 0, the position field is never set, which is how a rover without a position is
        // built.
        if (b != 0) {
            rover->mutable_rover_station_blh()->set_b(b);
            rover->mutable_rover_station_blh()->set_l(121);
            rover->mutable_rover_station_blh()->set_h(5);
        }
    }
    return answer;
}

// Reads out the station names a fill hands back, in the order given, for comparison with a
// QStringList.
QStringList Names(const Online& online)
{
    QStringList names;
    for (const BaseRoverPages::OnlineStation& station : online)
        names.append(QString::fromStdString(station.name));
    return names;
}

// A station as a step names it: "name/id" (a base), "name/id@mount point" (a rover). The
// whole token is also its IP cell, so the highlight and the panel show which one they hold.
struct Station
{
    // The token exactly as the step wrote it; it is also written as the station's IP.
    QString token;
    std::string name;
    uint32_t id;
    std::string mountPoint;
};

// Splits a token into its parts. "r/0@M1" gives name r, id 0 and mount point M1. A base token such
// as "A/1" has no '@', so its mount point is empty. "A/4294967295" gives the largest uint32 id.
Station ParseStation(const QString& token)
{
    const QString name = token.section('/', 0, 0);
    const QString rest = token.section('/', 1);
    return {token, name.toStdString(), rest.section('@', 0, 0).toUInt(), rest.section('@', 1).toStdString()};
}

// Rebuilds a token from the first entry of the request, so it can be compared with the expected
// string in the data table.
QString Token(const StationInfoMsg::BaseStationInfoRequest& request)
{
    const StationInfoMsg::BaseStationInfo& base = request.base_station_info(0);
    return QString("%1/%2").arg(QString::fromStdString(base.access_point())).arg(base.id());
}

// The rover form adds the mount point after '@', matching the format ParseStation reads.
QString Token(const StationInfoMsg::RoverStationInfoRequest& request)
{
    const StationInfoMsg::RoverStationInfo& rover = request.rover_station_info(0);
    return QString("%1/%2@%3")
        .arg(QString::fromStdString(rover.rover_station_name()))
        .arg(rover.id())
        .arg(QString::fromStdString(rover.access_point()));
}

}  // namespace

// Each case gets pages built fresh by init, with no main window around them.
class BaseRoverPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void baseDrawnOnceByTheFillThatCarriesIt();
    void roverWaitsForAPosition();
    void queueKeepsTheNewestNames();
    void oneStationPicked_data();
    void oneStationPicked();

private:
    // "fill <session id>: <stations>", "pick <row>" (the selection moved there), "drop",
    // "tab <index>".
    void Step(bool rover, const QString& step);

    // Parent of the widgets the pages are built on.
    QWidget* m_Owner = nullptr;
    // Created without a parent, so cleanup has to delete it on its own.
    BaseRoverPages* m_Pages = nullptr;
};

void BaseRoverPagesTest::init()
{
    m_Owner = new QWidget();
    auto* stationPage = new QWidget(m_Owner);
    auto* holder = new QWidget(m_Owner);
    // The four Build calls are made in the same order in every case.
    m_Pages = new BaseRoverPages();
    m_Pages->BuildTabWidget(stationPage);
    m_Pages->BuildTables(m_Owner);
    m_Pages->BuildDetailPanels(holder, m_Owner);
    m_Pages->BuildContextMenus();
}

void BaseRoverPagesTest::cleanup()
{
    // Pages are deleted before the owner, the reverse of how init created them.
    delete m_Pages;
    delete m_Owner;
}

void BaseRoverPagesTest::baseDrawnOnceByTheFillThatCarriesIt()
{
    // Station type 0 queues base names; type 2 matches no table, and a type 1 name waits only for
    // rovers. That leaves two names in the base queue.
    m_Pages->QueueOnlineName(0, "JD02");
    m_Pages->QueueOnlineName(0, "GONE");
    m_Pages->QueueOnlineName(2, "JD01");  // no such station type
    m_Pages->QueueOnlineName(1, "JD01");  // a rover of that name is not a base
    QCOMPARE(m_Pages->QueuedNameCount(0), 2);

    // The fill carries JD01 and JD02, and only the queued JD02 comes back, at (31, 121, 11). GONE
    // was not in the fill, so it stays queued and the count drops from 2 to 1.
    const Online first = m_Pages->FillBase(BaseAnswer({"JD01", "JD02"}), 1);
    QCOMPARE(Names(first), QStringList{"JD02"});
    QCOMPARE(first[0].b, 31.0);
    QCOMPARE(first[0].l, 121.0);
    QCOMPARE(first[0].h, 11.0);
    QCOMPARE(m_Pages->QueuedNameCount(0), 1);

    // The next refresh carries it again: it is drawn already.
    QVERIFY(m_Pages->FillBase(BaseAnswer({"JD01", "JD02"}), 2).isEmpty());
    // The rover queue still holds its JD01, untouched by any base fill.
    QCOMPARE(m_Pages->QueuedNameCount(1), 1);
}

void BaseRoverPagesTest::roverWaitsForAPosition()
{
    m_Pages->QueueOnlineName(1, "r1");
    // A rover without a position is not handed back; its name stays queued for a later fill.
    QVERIFY(m_Pages->FillRover(RoverAnswer({"r1"}, 0), 1).isEmpty());
    QCOMPARE(m_Pages->QueuedNameCount(1), 1);

    // r0 was never queued, so only r1 comes back now that it has a position, and the rover queue
    // empties.
    const Online placed = m_Pages->FillRover(RoverAnswer({"r0", "r1"}, 31.5), 1);
    QCOMPARE(Names(placed), QStringList{"r1"});
    QCOMPARE(placed[0].b, 31.5);
    QCOMPARE(m_Pages->QueuedNameCount(1), 0);
}

void BaseRoverPagesTest::queueKeepsTheNewestNames()
{
    // One more name than the limit is queued, so the count stops at the limit and one name has to
    // go.
    const int limit = BaseRoverPages::kOnlineNameQueueLimit;
    for (int i = 0; i <= limit; ++i)
        m_Pages->QueueOnlineName(0, QString("n%1").arg(i));
    QCOMPARE(m_Pages->QueuedNameCount(0), limit);
    // The oldest name went; the one after it is still waiting.
    QVERIFY(m_Pages->FillBase(BaseAnswer({"n0"}), 1).isEmpty());
    // A second fill hands back n1, proving it is still queued and that only n0 was dropped.
    QCOMPARE(Names(m_Pages->FillBase(BaseAnswer({"n1"}), 2)), QStringList{"n1"});
}

void BaseRoverPagesTest::Step(bool rover, const QString& step)
{
    const QString verb = step.section(' ', 0, 0);
    PagedTable& table = rover ? m_Pages->RoverTable() : m_Pages->BaseTable();
    if (verb == "fill") {
        // In "fill 1: A/1 B/2" the second word is "1:"; removing the colon gives session 1.
        // Everything after the second word is the list of tokens.
        const int session = step.section(' ', 1, 1).remove(':').toInt();
        const QStringList tokens = step.section(' ', 2).split(' ', QString::SkipEmptyParts);
        StationInfoMsg::BaseStationInfoResponse bases;
        StationInfoMsg::RoverStationInfoResponse rovers;
        for (const QString& token : tokens) {
            const Station station = ParseStation(token);
            if (rover) {
                StationInfoMsg::RoverStationInfo* entry = rovers.add_rover_station_info();
                entry->set_rover_station_name(station.name);
                entry->set_id(station.id);
                entry->set_access_point(station.mountPoint);
                // The whole token goes into the IP field, so the highlight and the panel show
                // which station they hold.
                entry->set_ip(token.toStdString());
            } else {
                StationInfoMsg::BaseStationInfo* entry = bases.add_base_station_info();
                entry->set_access_point(station.name);
                entry->set_id(station.id);
                entry->set_ip(token.toStdString());
            }
        }
        // Every fill reports a total of 99, whatever number of stations it actually carries.
        bases.set_total_count(99);
        rovers.set_total_count(99);
        if (rover)
            m_Pages->FillRover(rovers, session);
        else
            m_Pages->FillBase(bases, session);
    } else if (verb == "pick") {
        // As the arrow keys or a click move it: through the selection model.
        QTableView* view = table.View();
        // Moves the current index to column 0 of the row, clearing and selecting the whole row,
        // the same path a click or an arrow key takes.
        view->selectionModel()->setCurrentIndex(view->model()->index(step.section(' ', 1).toInt(), 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (verb == "drop") {
        (rover ? m_Pages->RoverPick() : m_Pages->BasePick()).Drop();
    } else if (verb == "tab") {
        // In the data, tab 0 is the base page and tab 1 the rover page.
        m_Pages->TabWidget()->setCurrentIndex(step.section(' ', 1).toInt());
    } else {
        // QFAIL only leaves Step, which is why oneStationPicked checks currentTestFailed after
        // each step.
        QFAIL(qPrintable("no such step: " + step));
    }
}

void BaseRoverPagesTest::oneStationPicked_data()
{
    QTest::addColumn<bool>("rover");
    QTest::addColumn<QStringList>("steps");
    // The stations (their tokens) the highlight, the panel and a stop request name; empty: none.
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("request");
    // Two fills with the same session build one page in two parts, A B and then C D. Picking row 3
    // then selects D/4.
    const QStringList twoParts = {"fill 1: A/1 B/2", "fill 1: C/3 D/4", "pick 3"};
    QTest::newRow("a refresh keeps the pick on its station")
        << false << QStringList{"fill 1: A/1 B/2", "pick 1", "fill 2: A/1 B/2"} << "B/2" << "B/2" << "B/2";
    QTest::newRow("the station changed rows: the pick moves with it")
        << false << QStringList{"fill 1: A/1 B/2", "pick 1", "fill 2: B/2 A/1"} << "B/2" << "B/2" << "B/2";
    // Both stations have id 0, so only their names tell them apart after the swap.
    QTest::newRow("two stations of id 0 swapped: the pick moves with its station")
        << false << QStringList{"fill 1: PEER04/0 PEER07/0", "pick 0", "fill 2: PEER07/0 PEER04/0"} << "PEER04/0"
        << "PEER04/0" << "PEER04/0";
    QTest::newRow("another station in the picked row: the pick goes, the panel empties")
        << false << QStringList{"fill 1: A/1 B/2", "pick 0", "fill 2: B/2"} << "" << "" << "";
    // C/3 is missing from the refresh. Nothing is highlighted and no request is built, but the
    // panel still shows C/3.
    QTest::newRow("the station off the page: the pick waits, unseen and not acted on")
        << false << QStringList{"fill 1: A/1 B/2 C/3", "pick 2", "fill 2: A/1 B/2"} << "" << "C/3" << "";
    QTest::newRow("the station off the page: the pick goes when the next page begins")
        << false << QStringList{"fill 1: A/1 B/2 C/3", "pick 2", "fill 2: A/1 B/2", "fill 3: A/1 B/2"} << "" << ""
        << "";
    QTest::newRow("a pick in the second part of a page is kept across refreshes")
        << false
        << twoParts + QStringList{"fill 2: A/1 B/2", "fill 2: C/3 D/4", "fill 3: A/1 B/2", "fill 3: C/3 D/4"}
        << "D/4" << "D/4" << "D/4";
    QTest::newRow("between the parts of a page the pick waits")
        << false << twoParts + QStringList{"fill 2: A/1 B/2"} << "" << "D/4" << "";
    QTest::newRow("a second part with another station in the picked row: the pick goes")
        << false << twoParts + QStringList{"fill 2: A/1 B/2", "fill 2: C/3 E/5"} << "" << "" << "";
    QTest::newRow("the station moved into the first part: the pick moves with it")
        << false << twoParts + QStringList{"fill 2: D/4 A/1", "fill 2: B/2 C/3"} << "D/4" << "D/4" << "D/4";
    QTest::newRow("a page whose second part never came: the pick goes when the next page begins")
        << false << twoParts + QStringList{"fill 2: A/1 B/2", "fill 3: A/1 B/2 C/3 D/4"} << "" << "" << "";
    // The id 4294967295 is stored in a uint32; the row's name calls it -1.
    QTest::newRow("a dropped pick: a station whose id reads -1 does not fill the panel")
        << false << QStringList{"fill 1: A/4294967295", "pick 0", "drop", "fill 2: A/4294967295"} << "" << ""
        << "";
    // Tab 1 shows the rover page. The base highlight and panel stay, but no stop request is built.
    QTest::newRow("the rover tab shown: the base pick stays, but acts on nothing")
        << false << QStringList{"fill 1: A/1", "pick 0", "tab 1"} << "A/1" << "A/1" << "";
    // Name and id are equal here, so only the mount point tells the two rovers apart.
    QTest::newRow("rover: one id and name on two mount points, swapped: the pick moves with its station")
        << true << QStringList{"tab 1", "fill 1: r/0@M1 r/0@M2", "pick 0", "fill 2: r/0@M2 r/0@M1"} << "r/0@M1"
        << "r/0@M1" << "r/0@M1";
    QTest::newRow("rover: two rovers of id 0 swapped: the pick moves with its station")
        << true << QStringList{"tab 1", "fill 1: r1/0@M r2/0@M", "pick 1", "fill 2: r2/0@M r1/0@M"} << "r2/0@M"
        << "r2/0@M" << "r2/0@M";
    QTest::newRow("rover: a pick in the second part of a page is kept across refreshes")
        << true
        << QStringList{"tab 1",          "fill 1: a/1@M b/2@M", "fill 1: c/3@M d/4@M", "pick 2",
                       "fill 2: a/1@M b/2@M", "fill 2: c/3@M d/4@M"}
        << "c/3@M" << "c/3@M" << "c/3@M";
    QTest::newRow("rover: the base tab shown: the rover pick stays, but acts on nothing")
        << true << QStringList{"tab 1", "fill 1: r/1@M", "pick 0", "tab 0"} << "r/1@M" << "r/1@M" << "";
}

// Steps on one table, then what its highlight, its panel and its stop request name (and, on
// the base page, the list actions).
void BaseRoverPagesTest::oneStationPicked()
{
    QFETCH(bool, rover);
    QFETCH(QStringList, steps);
    // Stops at the first failing step, because QFAIL inside Step does not end this test function.
    for (const QString& step : steps) {
        Step(rover, step);
        if (QTest::currentTestFailed())
            return;
    }
    const PagedTable& table = rover ? m_Pages->RoverTable() : m_Pages->BaseTable();
    const int ipColumn = rover ? ROVER_COL_IP : BASE_COL_IP;
    // PickedRow gives a negative value when no row is picked, and the highlight is then read as
    // empty.
    const int highlighted = PickedRow(*table.View());
    QTEST(highlighted >= 0 ? table.Model()->item(highlighted, ipColumn)->text() : QString(), "highlighted");
    const DetailPanel& panel = rover ? m_Pages->RoverDetail() : m_Pages->BaseDetail();
    // The panel's IP value sits in column 1, row 7 on the base page and row 9 on the rover page. A
    // missing item counts as empty.
    const QStandardItem* ip = panel.Model()->item(rover ? 9 : 7, 1);
    QTEST(ip ? ip->text() : QString(), "panel");
    QString request;
    if (rover) {
        StationInfoMsg::RoverStationInfoRequest stop;
        // With no pick to act on this returns false, and the expected request stays empty.
        if (m_Pages->PickedRoverRequest(&stop))
            request = Token(stop);
    } else {
        StationInfoMsg::BaseStationInfoRequest stop;
        if (m_Pages->PickedBaseRequest(&stop))
            request = Token(stop);
    }
    QTEST(request, "request");
    if (rover)
        return;
    // The white and black list actions and browse read the same pick; without one, a box.
    MessageBoxRecorder boxes;
    std::string name;
    const bool named = m_Pages->SelectedBaseName(nullptr, name);
    // A name is found exactly when a stop request was built, and it is the request token's part
    // before '/'. With no request, both sides are empty, and exactly one box was raised.
    QCOMPARE(named, !request.isEmpty());
    QCOMPARE(QString::fromStdString(name), request.section('/', 0, 0));
    QCOMPARE(boxes.Boxes().size(), named ? 0 : 1);
}

QTEST_MAIN(BaseRoverPagesTest)
#include "BaseRoverPagesTest.moc"
