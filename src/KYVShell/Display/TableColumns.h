#pragma once

// The columns of the display's tables and the item-data roles beside their cells: the row
// builders write by these, the pages, detail panels, requests and map walk read by them.

#include <QCoreApplication>
#include <QString>
#include <Qt>

// Every text of the display's tables passes through this one translation context.
inline QString DisplayText(const char* source)
{
    return QCoreApplication::translate("DisplayWidget", source);
}

enum BaseStationColumn {
    BASE_COL_NAME = 0,  // the mount point
    BASE_COL_DIFF_FORMAT = 1,
    BASE_COL_RATE = 2,
    BASE_COL_DATA = 3,
    BASE_COL_STATE = 4,
    BASE_COL_DURATION = 5,
    BASE_COL_B = 6,
    BASE_COL_L = 7,
    BASE_COL_H = 8,
    BASE_COL_ROVER_COUNT = 9,
    BASE_COL_ONLINE_TIME = 10,
    BASE_COL_OFFLINE_TIME = 11,
    BASE_COL_IP = 12,
    BASE_COL_PORT = 13,
    BASE_COL_ID = 14,
    BASE_COLUMNS = 15
};

enum RoverStationColumn {
    ROVER_COL_NAME = 0,
    ROVER_COL_MOUNT_POINT = 1,
    ROVER_COL_BASE_NAME = 2,
    ROVER_COL_RATE = 3,
    ROVER_COL_DATA = 4,
    ROVER_COL_ONLINE_TIME = 5,
    ROVER_COL_DURATION = 6,
    ROVER_COL_SOLUTION = 7,
    ROVER_COL_SATELLITES = 8,
    ROVER_COL_DIFF_AGE = 9,
    ROVER_COL_BASE_B = 10,
    ROVER_COL_BASE_L = 11,
    ROVER_COL_BASE_H = 12,
    ROVER_COL_B = 13,
    ROVER_COL_L = 14,
    ROVER_COL_H = 15,
    ROVER_COL_OFFLINE_TIME = 16,
    ROVER_COL_IP = 17,
    ROVER_COL_PORT = 18,
    ROVER_COL_ID = 19,
    ROVER_COL_GPS_TIME = 20,
    ROVER_COL_DISTANCE = 21,
    ROVER_COL_SPEED = 22,
    ROVER_COLUMNS = 23
};

enum UserColumn {
    USER_COL_ROLE = 0,
    USER_COL_NAME = 1,
    USER_COL_PASSWORD = 2,
    USER_COL_REGISTER_TIME = 3,
    USER_COL_CONTACT_PERSON = 4,
    USER_COL_CONTACT_PHONE = 5,
    USER_COL_MAIL = 6,
    USER_COL_QQ = 7,
    USER_COL_COMPANY = 8,
    USER_COL_ID = 9,
    USER_COL_EXPIRY = 10,
    USER_COLUMNS = 11
};

enum UpdClientColumn {
    UPD_COL_ID = 0,
    UPD_COL_NAME = 1,
    UPD_COL_DATA_TYPE = 2,
    UPD_COL_LOGIN_PROTOCOL = 3,
    UPD_COL_IP = 4,
    UPD_COL_PORT = 5,
    UPD_COL_SOURCE_LIST = 6,
    UPD_COL_ACCEPT = 7,
    UPD_COL_ONLINE = 8,
    UPD_COL_USER_NAME = 9,
    UPD_COL_B = 10,  // first of the nine number columns (UpdClientNumbers)
    UPD_COL_L = 11,
    UPD_COL_H = 12,
    UPD_COL_DU = 18,  // last of the nine number columns
    UPD_COL_PASSWORD = 19,
    UPD_COL_ANTENNA = 20,
    UPD_COLUMNS = 21
};

enum PPPRAStationColumn {
    PPPRA_COL_ID = 0,
    PPPRA_COL_NAME = 1,
    PPPRA_COL_ADDRESS = 2,  // "ip : port"
    PPPRA_COL_GPS_TIME = 3,
    PPPRA_COL_STATE = 4,
    PPPRA_COL_SSR_DELAY = 5,
    PPPRA_COL_UPD_DELAY = 6,
    PPPRA_COL_FIX_RATE = 7,
    PPPRA_COL_RATIO = 8,
    PPPRA_COL_SATELLITE_COUNTS = 9,  // "fixed/used"
    PPPRA_COL_SATELLITES = 10,
    PPPRA_COL_PDOP = 11,
    PPPRA_COL_DN = 12,
    PPPRA_COL_DE = 13,
    PPPRA_COL_DU = 14,
    PPPRA_COL_VX = 15,
    PPPRA_COL_VY = 16,
    PPPRA_COL_VZ = 17,
    PPPRA_COL_MX = 18,
    PPPRA_COL_MY = 19,
    PPPRA_COL_MZ = 20,
    PPPRA_COL_LONGITUDE = 21,
    PPPRA_COL_LATITUDE = 22,
    PPPRA_COL_HEIGHT = 23,
    PPPRA_COLUMNS = 24
};

enum PPPRAUserColumn {
    PPPRA_USER_COL_NAME = 0,
    PPPRA_USER_COL_IP = 1,
    PPPRA_USER_COL_PORT = 2,
    PPPRA_USER_COL_DURATION = 3,
    PPPRA_USER_COL_STATION = 4,
    PPPRA_USER_COLUMNS = 5
};

static_assert(UPD_COL_DU - UPD_COL_B + 1 == 9, "nine UPD number columns");

// Beside the user cells: the role (USER_COL_ROLE), the password (USER_COL_PASSWORD) and
// the expiry as received (USER_COL_EXPIRY); the cells show a role text, a mask and a
// placeholder.
constexpr int kUserReceivedRole = Qt::UserRole + 1;
// Beside each UPD number cell (UPD_COL_B to UPD_COL_DU): the received value at full
// precision; the cell shows six digits. Another model than the users', so the same value.
constexpr int kUpdFullValueRole = Qt::UserRole + 1;
