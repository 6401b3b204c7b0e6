#pragma once

// Value types shared by the main window, its menu and the station display.

// Which map the display shows.
enum KYV_MAP_TYPE {
    KYV_MAP_TYPE_BAIDU = 0,
    KYV_MAP_TYPE_GOOGLE = 1,
    KYV_MAP_TYPE_SITE = 2
};

// Which station set the map draws.
enum KYV_MAP_SHOW_SITE_TYPE {
    KYV_MAP_SHOW_SITE_CASTER = 0,
    KYV_MAP_SHOW_SITE_PPPRA = 1,
    KYV_MAP_SHOW_SITE_UPD = 2
};

// Interface language chosen in the menu.
enum KYV_VERSION_LANGUAGE_TYPE {
    KYV_VERSION_LANGUAGE_CHINESE = 0,
    KYV_VERSION_LANGUAGE_ENGLISH = 1
};
