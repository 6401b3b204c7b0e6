#pragma once
// Small value types that travel in the client's signals between the menu, the
// main window and the station display.

#include <QMetaType>

// Rows of one page: the window asks the server for this many and the display's
// tables hold this many rows. Both must agree.
constexpr int KYV_STATION_PAGE_SIZE = 18;  // base, rover, user, PPP-RTK pages
constexpr int KYV_UPD_PAGE_SIZE = 50;      // UPD client page

// Which map the map page shows.
enum KYV_MAP_TYPE
{
    KYV_MAP_TYPE_BAIDU = 0,   // Baidu web map
    KYV_MAP_TYPE_GOOGLE = 1,  // Google-tile web map
    KYV_MAP_TYPE_SITE = 2     // map painted by the client
};

// Which station set the map draws.
enum KYV_MAP_SHOW_SITE_TYPE
{
    KYV_MAP_SHOW_SITE_CASTER = 0,
    KYV_MAP_SHOW_SITE_PPPRA = 1,
    KYV_MAP_SHOW_SITE_UPD = 2
};

// Interface language chosen from the menu.
enum KYV_VERSION_LANGUAGE_TYPE
{
    KYV_VERSION_LANGUAGE_CHINESE = 0,
    KYV_VERSION_LANGUAGE_ENGLISH = 1
};

Q_DECLARE_METATYPE(KYV_MAP_TYPE)
Q_DECLARE_METATYPE(KYV_MAP_SHOW_SITE_TYPE)
Q_DECLARE_METATYPE(KYV_VERSION_LANGUAGE_TYPE)
