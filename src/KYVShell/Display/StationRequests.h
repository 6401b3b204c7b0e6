#pragma once

// Pure functions: the request messages built from the cells of one row of a display table
// (columns and item-data roles as TableColumns.h gives them). They read the model only;
// a missing cell reads as empty text, and empty number cells as 0.

#include <QString>

#include "PPPRAInfoMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

class QAbstractItemModel;

// The base station of a row, to stop or remove: its mount point and id, reserve status 0.
StationInfoMsg::BaseStationInfoRequest BaseStationRowRequest(const QAbstractItemModel& table, int row);
// The mount point of a base station row.
QString BaseStationRowName(const QAbstractItemModel& table, int row);
// The rover of a row, to stop: its name, mount point and id, reserve status 0.
StationInfoMsg::RoverStationInfoRequest RoverStationRowRequest(const QAbstractItemModel& table, int row);

// The account of a user row for the modify dialog, of the chosen user type. The password,
// role and expiry come from beside the cells (kUserReceivedRole): the cells show a mask, a
// translated role and a placeholder; a role other than super user is a common user.
UserOpMsg::UserInfo UserRowInfo(const QAbstractItemModel& table, int row, UserOpMsg::USER_TYPE type);
// The account of a user row to delete: its type, id and name.
UserOpMsg::UserInfo UserRowToDelete(const QAbstractItemModel& table, int row, UserOpMsg::USER_TYPE type);

// The UPD client of a row for the modify dialog. The nine numbers are the received values
// beside the cells (kUpdFullValueRole), or the six-digit cell texts where none is kept.
UpdClientInfoMsg::ClientInfo UpdClientRowInfo(const QAbstractItemModel& table, int row);
// A request naming the UPD client of a row: its id and name (an emptied row: 0 and "").
UpdClientInfoMsg::ClientInfoRequest UpdClientRowRequest(const QAbstractItemModel& table, int row);
// A request naming the PPP-RTK station of a row: its id and name.
PPPRAInfoMsg::PPPRAStationRequest PPPRAStationRowRequest(const QAbstractItemModel& table, int row);
