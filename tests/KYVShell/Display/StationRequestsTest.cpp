// The request messages built from the cells of one table row: rows written by the row
// builders read back into the messages they came from, emptied rows give empty fields,
// and what a cell does not show (password, role, expiry, full-precision numbers) comes
// from beside it.
#include <QtTest>

#include <QStandardItemModel>

#include <limits>
#include <memory>

#include "StationRequests.h"
#include "StationRows.h"
#include "TableColumns.h"
#include "support/UpdClientMessages.h"

// Registers the message types with the meta-type system so that QTest::addColumn and QFETCH can
// carry them as QVariant test data.
Q_DECLARE_METATYPE(StationInfoMsg::BaseStationInfoRequest)
Q_DECLARE_METATYPE(StationInfoMsg::RoverStationInfoRequest)
Q_DECLARE_METATYPE(UserOpMsg::UserInfo)
Q_DECLARE_METATYPE(UpdClientInfoMsg::ClientInfo)
Q_DECLARE_METATYPE(UpdClientInfoMsg::ClientInfoRequest)
Q_DECLARE_METATYPE(PPPRAInfoMsg::PPPRAStationRequest)

namespace {

// Item data beside a cell: column, role, value.
struct Beside { int column; int role; QVariant value; };
using BesideList = QVector<Beside>;

} // namespace

// Declared outside the anonymous namespace that defines Beside, because Q_DECLARE_METATYPE
// specialises a template and must appear at global scope. The data functions need it to use a list
// of item data as a column.
Q_DECLARE_METATYPE(BesideList)

namespace {

// A table of one blank row above the row under test, so a request that reads row 0 fails.
// An empty list of cells leaves the row without items, as an unfilled page has.
std::unique_ptr<QStandardItemModel> Table(int columns, const QStringList& cells, const BesideList& beside = {})
{
    // Two rows: the row under test is row 1, and row 0 stays blank. A request builder that reads
    // the wrong row then gets empty fields, and its message no longer matches the expected one.
    auto model = std::make_unique<QStandardItemModel>(2, columns);
    for (int column = 0; column < cells.size(); ++column)
        model->setItem(1, column, new QStandardItem(cells[column]));
    // item(1, column) exists only where a cell was set above, so every Beside entry needs a cell
    // in its column. The cases that pass an empty cell list also pass an empty Beside list.
    for (const Beside& entry : beside)
        model->item(1, entry.column)->setData(entry.value, entry.role);
    return model;
}

template <typename Message>
void CompareMessages(const Message& actual, const Message& expected)
{
    // The text comparison runs first, so a mismatch prints both messages readably. The byte
    // comparison then checks that the encoded forms agree as well. A failed QCOMPARE returns only
    // from this helper, so any later checks in the calling test still run.
    QCOMPARE(QString::fromStdString(actual.ShortDebugString()), QString::fromStdString(expected.ShortDebugString()));
    QVERIFY(actual.SerializeAsString() == expected.SerializeAsString());
}

// The expected base request carries only reserve_status 0 and one entry holding the name and id.
// Everything else in the row is expected to be left out.
StationInfoMsg::BaseStationInfoRequest BaseRequest(const std::string& name, uint32_t id)
{
    StationInfoMsg::BaseStationInfoRequest request;
    request.set_reserve_status(0);
    StationInfoMsg::BaseStationInfo* base = request.add_base_station_info();
    base->set_access_point(name);
    base->set_id(id);
    return request;
}

// Sets online status, port and rover count as well as name and id. The test therefore also checks
// that these shown-only fields stay out of the request.
QStringList BaseCells(const std::string& name, uint32_t id)
{
    StationInfoMsg::BaseStationInfoResponse answer;
    StationInfoMsg::BaseStationInfo* base = answer.add_base_station_info();
    base->set_access_point(name);
    base->set_id(id);
    base->set_online_status(1);
    base->set_port(2101);
    base->set_rover_station_num(3);
    // An answer with one station yields one row, and first() takes its cells.
    return BaseStationRows(answer).first();
}

// The expected rover request holds the rover name, mount point and id, with reserve_status 0.
StationInfoMsg::RoverStationInfoRequest RoverRequest(const std::string& name, const std::string& mount,
                                                      uint32_t id)
{
    StationInfoMsg::RoverStationInfoRequest request;
    request.set_reserve_status(0);
    StationInfoMsg::RoverStationInfo* rover = request.add_rover_station_info();
    rover->set_rover_station_name(name);
    rover->set_access_point(mount);
    rover->set_id(id);
    return request;
}

// The base name "BASE9", the port and the satellite count are filled in here but are absent from
// RoverRequest, so the test checks that they are dropped.
QStringList RoverCells(const std::string& name, const std::string& mount, uint32_t id)
{
    StationInfoMsg::RoverStationInfoResponse answer;
    StationInfoMsg::RoverStationInfo* rover = answer.add_rover_station_info();
    rover->set_rover_station_name(name);
    rover->set_access_point(mount);
    rover->set_station_name("BASE9");
    rover->set_id(id);
    rover->set_port(2101);
    rover->set_used_sat_num(12);
    return RoverStationRows(answer).first();
}

// Fills every field of an account. Each expected message built from it then shows which fields the
// row builders must write and read back from the cells.
UserOpMsg::UserInfo Account(UserOpMsg::USER_ROLE role, const std::string& password, const std::string& expiry)
{
    UserOpMsg::UserInfo user;
    user.set_user_name("alice");
    user.set_user_password(password);
    user.set_register_time("2024/03/05 14:07:09");
    user.set_contact_person("王五");
    user.set_contact_phone("13800000000");
    user.set_mail("a@example.org");
    user.set_qq("12345");
    user.set_company("测绘院");
    user.set_id(42);
    user.set_expiredate_time(expiry);
    user.set_user_role(role);
    return user;
}

// The cells of an account as the fill writes them, with its received values beside them.
BesideList Received(const UserOpMsg::UserInfo& user)
{
    // Role, password and expiry go onto their own columns under kUserReceivedRole. The role is
    // stored as an int and the other two as strings, because the cells do not show these values as
    // sent.
    return {{USER_COL_ROLE, kUserReceivedRole, static_cast<int>(user.user_role())},
            {USER_COL_PASSWORD, kUserReceivedRole, QString::fromStdString(user.user_password())},
            {USER_COL_EXPIRY, kUserReceivedRole, QString::fromStdString(user.expiredate_time())}};
}

// Takes the account by value and returns a copy with the type set. The type comes from the caller
// of UserRowInfo, not from the row.
UserOpMsg::UserInfo WithType(UserOpMsg::UserInfo user, UserOpMsg::USER_TYPE type)
{
    user.set_user_type(type);
    return user;
}

// Earth-centred in the answer; the page shows and sends latitude, longitude, height.
UpdClientInfoMsg::ClientInfoResponse OneClient()
{
    // One client with three Earth-centred coordinates and a TCP login.
    return OrvaneTest::OneUpdClient(-2850000.123456789, 4650000.987654321, 3290000.5,
                                    UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_TCP);
}

// The client the modify dialog gets back from a row: the answer's fields, with the nine
// numbers given (the received values, or what the six-digit cells read as).
UpdClientInfoMsg::ClientInfo ClientOf(const UpdClientInfoMsg::ClientInfoResponse& answer,
                                      const UpdClientNumbers& numbers)
{
    // The expected client has client_accept 0 and is_online false, whatever the answer held. Its
    // nine numbers go in this order: indices 0 to 2 for blh, 3 to 5 for vblh, 6 to 8 for dneu n,
    // e, u.
    UpdClientInfoMsg::ClientInfo client = answer.client_info(0);
    client.set_client_accept(0);
    client.set_is_online(false);
    client.mutable_client_blh()->set_b(numbers[0]);
    client.mutable_client_blh()->set_l(numbers[1]);
    client.mutable_client_blh()->set_h(numbers[2]);
    client.mutable_client_vblh()->set_b(numbers[3]);
    client.mutable_client_vblh()->set_l(numbers[4]);
    client.mutable_client_vblh()->set_h(numbers[5]);
    client.mutable_client_dneu()->set_n(numbers[6]);
    client.mutable_client_dneu()->set_e(numbers[7]);
    client.mutable_client_dneu()->set_u(numbers[8]);
    return client;
}

} // namespace

class StationRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    void baseStation_data();
    void baseStation();
    void roverStation_data();
    void roverStation();
    void userToModify_data();
    void userToModify();
    void userToDelete_data();
    void userToDelete();
    void updClientToModify_data();
    void updClientToModify();
    void namedStations_data();
    void namedStations();
};

void StationRequestsTest::baseStation_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<StationInfoMsg::BaseStationInfoRequest>("expected");
    QTest::newRow("row as filled") << BaseCells("RTCM32", 17) << BaseRequest("RTCM32", 17);
    // The fill writes the id as a signed number; it goes back as the same 32 bits.
    QTest::newRow("id above the signed range")
        << BaseCells("上海", std::numeric_limits<uint32_t>::max()) << BaseRequest("上海", 4294967295u);
    // An emptied row still gives one entry, with an empty name and id 0, rather than a request
    // with no entries.
    QTest::newRow("emptied row") << QStringList() << BaseRequest("", 0);
}

void StationRequestsTest::baseStation()
{
    QFETCH(QStringList, cells);
    QFETCH(StationInfoMsg::BaseStationInfoRequest, expected);
    const auto table = Table(BASE_COLUMNS, cells);
    CompareMessages(BaseStationRowRequest(*table, 1), expected);
    // The name read from the row must equal the access point written into the request, including
    // in the emptied case, where both are empty.
    QCOMPARE(BaseStationRowName(*table, 1), QString::fromStdString(expected.base_station_info(0).access_point()));
}

void StationRequestsTest::roverStation_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<StationInfoMsg::RoverStationInfoRequest>("expected");
    QTest::newRow("row as filled") << RoverCells("rover1", "RTCM32", 88) << RoverRequest("rover1", "RTCM32", 88);
    QTest::newRow("emptied row") << QStringList() << RoverRequest("", "", 0);
}

void StationRequestsTest::roverStation()
{
    QFETCH(QStringList, cells);
    QFETCH(StationInfoMsg::RoverStationInfoRequest, expected);
    CompareMessages(RoverStationRowRequest(*Table(ROVER_COLUMNS, cells), 1), expected);
}

void StationRequestsTest::userToModify_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<BesideList>("beside");
    QTest::addColumn<int>("type");
    QTest::addColumn<UserOpMsg::UserInfo>("expected");

    const UserOpMsg::UserInfo super = Account(UserOpMsg::USER_ROLE_SUPER, "s3cret", "2030/1/1 00:00:00");
    QTest::newRow("super user: role, password and expiry from beside the cells")
        << UserRowTexts(super) << Received(super) << int(UserOpMsg::USER_TYPE_ADMINISTRATOR)
        << WithType(super, UserOpMsg::USER_TYPE_ADMINISTRATOR);
    // The expiry cell shows a placeholder for an account not yet activated.
    const UserOpMsg::UserInfo inactive = Account(UserOpMsg::USER_ROLE_COMMON, "pw", "");
    QTest::newRow("common user not yet activated")
        << UserRowTexts(inactive) << Received(inactive) << int(UserOpMsg::USER_TYPE_ROVER_STATION)
        << WithType(inactive, UserOpMsg::USER_TYPE_ROVER_STATION);
    // An empty received password must reach the request as an empty password.
    const UserOpMsg::UserInfo noPassword = Account(UserOpMsg::USER_ROLE_COMMON, "", "2025/6/30 00:00:00");
    QTest::newRow("no password") << UserRowTexts(noPassword) << Received(noPassword)
                                 << int(UserOpMsg::USER_TYPE_BASE_STATION)
                                 << WithType(noPassword, UserOpMsg::USER_TYPE_BASE_STATION);
    // Without the received values the masked and translated cells are never sent.
    UserOpMsg::UserInfo cellsOnly = Account(UserOpMsg::USER_ROLE_COMMON, "", "");
    // The cells come from a super user with a password, but the expected message has the common
    // role and an empty password and expiry. Those three fields come only from beside the cells.
    // Name, contact and the other fields still come from the cells.
    QTest::newRow("cells without received values")
        << UserRowTexts(Account(UserOpMsg::USER_ROLE_SUPER, "s3cret", "")) << BesideList()
        << int(UserOpMsg::USER_TYPE_BASE_STATION) << WithType(cellsOnly, UserOpMsg::USER_TYPE_BASE_STATION);
    // Only the role is given beside the cells, and 7 matches no role, so the account is read as
    // common. The password and expiry stay empty because nothing is beside them.
    QTest::newRow("an unknown role is a common user")
        << UserRowTexts(super) << BesideList{{USER_COL_ROLE, kUserReceivedRole, 7}}
        << int(UserOpMsg::USER_TYPE_ADMINISTRATOR)
        << WithType(Account(UserOpMsg::USER_ROLE_COMMON, "", ""), UserOpMsg::USER_TYPE_ADMINISTRATOR);
    // With no cells and nothing beside them, only the type passed in is set.
    UserOpMsg::UserInfo empty;
    empty.set_user_type(UserOpMsg::USER_TYPE_ROVER_STATION);
    QTest::newRow("emptied row") << QStringList() << BesideList() << int(UserOpMsg::USER_TYPE_ROVER_STATION)
                                 << empty;
}

void StationRequestsTest::userToModify()
{
    QFETCH(QStringList, cells);
    QFETCH(BesideList, beside);
    QFETCH(int, type);
    QFETCH(UserOpMsg::UserInfo, expected);
    const auto table = Table(USER_COLUMNS, cells, beside);
    CompareMessages(UserRowInfo(*table, 1, static_cast<UserOpMsg::USER_TYPE>(type)), expected);
}

void StationRequestsTest::userToDelete_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<UserOpMsg::UserInfo>("expected");
    // A delete request holds only the type, id and name, even though the row came from an account
    // with a password, role and expiry.
    UserOpMsg::UserInfo alice;
    alice.set_user_type(UserOpMsg::USER_TYPE_ROVER_STATION);
    alice.set_id(42);
    alice.set_user_name("alice");
    QTest::newRow("row as filled")
        << UserRowTexts(Account(UserOpMsg::USER_ROLE_SUPER, "pw", "2030/1/1 00:00:00")) << alice;
    UserOpMsg::UserInfo empty;
    empty.set_user_type(UserOpMsg::USER_TYPE_ROVER_STATION);
    QTest::newRow("emptied row") << QStringList() << empty;
}

void StationRequestsTest::userToDelete()
{
    QFETCH(QStringList, cells);
    QFETCH(UserOpMsg::UserInfo, expected);
    const auto table = Table(USER_COLUMNS, cells);
    // Both rows are deleted as rover-station users, so both expected messages carry that type.
    CompareMessages(UserRowToDelete(*table, 1, UserOpMsg::USER_TYPE_ROVER_STATION), expected);
}

void StationRequestsTest::updClientToModify_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<BesideList>("beside");
    QTest::addColumn<UpdClientInfoMsg::ClientInfo>("expected");

    // UpdClientRows also fills one set of nine full-precision numbers per row, and numbers[0]
    // belongs to the single row.
    QVector<UpdClientNumbers> numbers;
    const UpdClientInfoMsg::ClientInfoResponse answer = OneClient();
    const QStringList cells = UpdClientRows(answer, &numbers).first();
    BesideList full;
    // The nine numeric columns are taken as consecutive from UPD_COL_B. Each one gets its full
    // value under kUpdFullValueRole.
    for (int k = 0; k < int(numbers[0].size()); ++k)
        full.append({UPD_COL_B + k, kUpdFullValueRole, numbers[0][k]});
    QTest::newRow("full-precision values beside the cells") << cells << full << ClientOf(answer, numbers[0]);

    UpdClientNumbers shown;
    // Reads back what the six-digit cells show for the case where nothing is kept beside them.
    for (int k = 0; k < int(shown.size()); ++k)
        shown[k] = cells[UPD_COL_B + k].toDouble();
    // Makes sure the displayed text loses precision, so the two cases really differ and the first
    // one proves that the values beside the cells are used.
    QVERIFY(shown != numbers[0]);
    QTest::newRow("six-digit cells where no value is kept") << cells << BesideList() << ClientOf(answer, shown);

    UpdClientInfoMsg::ClientInfoResponse ntrip = answer;
    ntrip.mutable_client_info(0)->set_client_login_protocol(UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_NTRIP);
    // Changing only the login protocol leaves the nine numbers as they were, and the expected
    // client differs only in the protocol.
    QTest::newRow("NTRIP login") << UpdClientRows(ntrip).first() << full << ClientOf(ntrip, numbers[0]);

    UpdClientInfoMsg::ClientInfo empty;
    // The three mutable calls create empty sub-messages. For an emptied row, the request is
    // expected to carry blh, vblh and dneu as present but zero.
    empty.mutable_client_blh();
    empty.mutable_client_vblh();
    empty.mutable_client_dneu();
    QTest::newRow("emptied row") << QStringList() << BesideList() << empty;
}

void StationRequestsTest::updClientToModify()
{
    QFETCH(QStringList, cells);
    QFETCH(BesideList, beside);
    QFETCH(UpdClientInfoMsg::ClientInfo, expected);
    CompareMessages(UpdClientRowInfo(*Table(UPD_COLUMNS, cells, beside), 1), expected);
}

// The UPD client and PPP-RTK station requests name the row's station by id and name.
void StationRequestsTest::namedStations_data()
{
    QTest::addColumn<QStringList>("updCells");
    QTest::addColumn<QStringList>("pppraCells");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    PPPRAInfoMsg::PPPRAStationInfoResponse stations;
    PPPRAInfoMsg::PPPRAStationInfo* station = stations.add_client_info();
    station->set_station_id(7);
    station->set_station_name("上海站");
    QTest::newRow("rows as filled") << UpdClientRows(OneClient()).first() << PPPRAStationRows(stations).first()
                                    << 7 << QString::fromUtf8("上海站");
    // Emptied rows must give id 0 and an empty name in both requests.
    QTest::newRow("emptied rows") << QStringList() << QStringList() << 0 << QString();
}

void StationRequestsTest::namedStations()
{
    QFETCH(QStringList, updCells);
    QFETCH(QStringList, pppraCells);
    QFETCH(int, id);
    QFETCH(QString, name);

    UpdClientInfoMsg::ClientInfoRequest upd;
    UpdClientInfoMsg::ClientInfo* client = upd.add_client_info();
    // Both the UPD and the PPP-RTK requests must hold exactly one entry with the same id and name,
    // built from the expected values.
    client->set_client_id(id);
    client->set_client_name(name.toStdString());
    CompareMessages(UpdClientRowRequest(*Table(UPD_COLUMNS, updCells), 1), upd);

    PPPRAInfoMsg::PPPRAStationRequest pppra;
    PPPRAInfoMsg::PPPRAStationInfo* station = pppra.add_client_info();
    station->set_station_id(id);
    station->set_station_name(name.toStdString());
    CompareMessages(PPPRAStationRowRequest(*Table(PPPRA_COLUMNS, pppraCells), 1), pppra);
}


// QTEST_MAIN supplies main() and runs every private slot, pairing each one with its _data
// function. The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(StationRequestsTest)
#include "StationRequestsTest.moc"
