/*
 * Builds request messages from one row of a display table, reading the model and never writing it.
 * Each builder fills a fresh protobuf message from that row's cells: display text read through
 * Cell, turned into std::string or an integer, and, for user and UPD rows, values kept under
 * item-data roles instead of the shown text. An index outside the model is invalid in Qt, so its
 * data reads as an invalid QVariant and becomes empty text or 0.
 */
#include "StationRequests.h"

#include <cstdint>

#include <QAbstractItemModel>
#include <QVariant>

#include "StationRows.h"
#include "TableColumns.h"

namespace {

// Uses the default display role; a cell with no data gives an empty QString.
QString Cell(const QAbstractItemModel& table, int row, int column)
{
    return table.index(row, column).data().toString();
}

std::string CellString(const QAbstractItemModel& table, int row, int column)
{
    return Cell(table, row, column).toStdString();
}

// toInt with base 10 and no ok flag turns empty or non-numeric text into 0. Text "-1" becomes
// 4294967295 after the cast to uint32_t.
uint32_t CellId(const QAbstractItemModel& table, int row, int column)
{
    return static_cast<uint32_t>(Cell(table, row, column).toInt(nullptr, 10));
}

// Reads a value stored under a role rather than the shown text; the result is invalid when nothing
// is stored there, which the UPD number lambda checks.
QVariant Received(const QAbstractItemModel& table, int row, int column, int role)
{
    return table.index(row, column).data(role);
}

} // namespace

// Always one base station entry with reserve status 0; its access point is the name column's text.
StationInfoMsg::BaseStationInfoRequest BaseStationRowRequest(const QAbstractItemModel& table, int row)
{
    StationInfoMsg::BaseStationInfoRequest request;
    request.set_reserve_status(0);
    StationInfoMsg::BaseStationInfo* base = request.add_base_station_info();
    base->set_access_point(CellString(table, row, BASE_COL_NAME));
    base->set_id(CellId(table, row, BASE_COL_ID));
    return request;
}

QString BaseStationRowName(const QAbstractItemModel& table, int row)
{
    return Cell(table, row, BASE_COL_NAME);
}

// One rover entry with reserve status 0; the name, mount point and id come from the rover columns.
StationInfoMsg::RoverStationInfoRequest RoverStationRowRequest(const QAbstractItemModel& table, int row)
{
    StationInfoMsg::RoverStationInfoRequest request;
    request.set_reserve_status(0);
    StationInfoMsg::RoverStationInfo* rover = request.add_rover_station_info();
    rover->set_rover_station_name(CellString(table, row, ROVER_COL_NAME));
    rover->set_access_point(CellString(table, row, ROVER_COL_MOUNT_POINT));
    rover->set_id(CellId(table, row, ROVER_COL_ID));
    return request;
}

UserOpMsg::UserInfo UserRowInfo(const QAbstractItemModel& table, int row, UserOpMsg::USER_TYPE type)
{
    UserOpMsg::UserInfo info;
    info.set_user_name(CellString(table, row, USER_COL_NAME));
    // The password cell shows a mask, so the real password is taken from the kUserReceivedRole
    // value; an invalid value gives an empty string.
    info.set_user_password(Received(table, row, USER_COL_PASSWORD, kUserReceivedRole).toString().toStdString());
    info.set_register_time(CellString(table, row, USER_COL_REGISTER_TIME));
    info.set_contact_person(CellString(table, row, USER_COL_CONTACT_PERSON));
    info.set_contact_phone(CellString(table, row, USER_COL_CONTACT_PHONE));
    info.set_mail(CellString(table, row, USER_COL_MAIL));
    info.set_qq(CellString(table, row, USER_COL_QQ));
    info.set_company(CellString(table, row, USER_COL_COMPANY));
    info.set_id(CellId(table, row, USER_COL_ID));
    info.set_expiredate_time(Received(table, row, USER_COL_EXPIRY, kUserReceivedRole).toString().toStdString());
    // An invalid or non-numeric role value reads as 0 through toInt, so anything not equal to
    // USER_ROLE_SUPER is sent as USER_ROLE_COMMON.
    const bool super = Received(table, row, USER_COL_ROLE, kUserReceivedRole).toInt() == UserOpMsg::USER_ROLE_SUPER;
    info.set_user_role(super ? UserOpMsg::USER_ROLE_SUPER : UserOpMsg::USER_ROLE_COMMON);
    info.set_user_type(type);
    return info;
}

// Deleting needs only type, id and name; the other fields stay at their protobuf defaults.
UserOpMsg::UserInfo UserRowToDelete(const QAbstractItemModel& table, int row, UserOpMsg::USER_TYPE type)
{
    UserOpMsg::UserInfo user;
    user.set_user_type(type);
    user.set_id(CellId(table, row, USER_COL_ID));
    user.set_user_name(CellString(table, row, USER_COL_NAME));
    return user;
}

UpdClientInfoMsg::ClientInfo UpdClientRowInfo(const QAbstractItemModel& table, int row)
{
    // The cells show six digits; the items keep the received values, which go on unchanged.
    auto number = [&table, row](int column) {
        // Prefers the value kept under kUpdFullValueRole. Without it, the cell text is parsed:
        // "30.1234" gives 30.1234, and empty or non-numeric text gives 0.
        const QVariant value = Received(table, row, column, kUpdFullValueRole);
        return value.isValid() ? value.toDouble() : Cell(table, row, column).toDouble();
    };
    UpdClientInfoMsg::ClientInfo info;
    info.set_client_id(Cell(table, row, UPD_COL_ID).toInt());
    info.set_client_name(CellString(table, row, UPD_COL_NAME));
    info.set_antenna_name(CellString(table, row, UPD_COL_ANTENNA));
    // Only the exact text "TCP" maps to TCP; any other text, including empty, maps to NTRIP.
    info.set_client_login_protocol(static_cast<UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL>(
        UpdLoginProtocolFromText(Cell(table, row, UPD_COL_LOGIN_PROTOCOL))));
    info.set_data_type(CellString(table, row, UPD_COL_DATA_TYPE));
    info.set_client_ip(CellString(table, row, UPD_COL_IP));
    info.set_client_port(Cell(table, row, UPD_COL_PORT).toInt());
    info.set_user_name(CellString(table, row, UPD_COL_USER_NAME));
    info.set_user_pwd(CellString(table, row, UPD_COL_PASSWORD));
    info.set_source_list(CellString(table, row, UPD_COL_SOURCE_LIST));
    UpdClientInfoMsg::BLH* blh = info.mutable_client_blh();
    // The nine numbers sit in consecutive columns from UPD_COL_B, the same layout UpdClientRows
    // writes with UPD_COL_B + k. The ninth is read through UPD_COL_DU.
    blh->set_b(number(UPD_COL_B));
    blh->set_l(number(UPD_COL_B + 1));
    blh->set_h(number(UPD_COL_B + 2));
    UpdClientInfoMsg::BLH* vblh = info.mutable_client_vblh();
    vblh->set_b(number(UPD_COL_B + 3));
    vblh->set_l(number(UPD_COL_B + 4));
    vblh->set_h(number(UPD_COL_B + 5));
    UpdClientInfoMsg::DNEU* dneu = info.mutable_client_dneu();
    dneu->set_n(number(UPD_COL_B + 6));
    dneu->set_e(number(UPD_COL_B + 7));
    dneu->set_u(number(UPD_COL_DU));
    return info;
}

UpdClientInfoMsg::ClientInfoRequest UpdClientRowRequest(const QAbstractItemModel& table, int row)
{
    UpdClientInfoMsg::ClientInfoRequest request;
    UpdClientInfoMsg::ClientInfo* client = request.add_client_info();
    // toInt on an empty cell gives 0, so an emptied row names client 0 with an empty name.
    client->set_client_id(Cell(table, row, UPD_COL_ID).toInt());
    client->set_client_name(CellString(table, row, UPD_COL_NAME));
    return request;
}

PPPRAInfoMsg::PPPRAStationRequest PPPRAStationRowRequest(const QAbstractItemModel& table, int row)
{
    PPPRAInfoMsg::PPPRAStationRequest request;
    PPPRAInfoMsg::PPPRAStationInfo* station = request.add_client_info();
    // The id is parsed in base 10; empty or non-numeric text becomes 0.
    station->set_station_id(Cell(table, row, PPPRA_COL_ID).toInt(nullptr, 10));
    station->set_station_name(CellString(table, row, PPPRA_COL_NAME));
    return request;
}
