#pragma once

#include <QAction>
#include <QtGlobal>

#include "TableColumns.h"

// The entries the UPD client menu and the PPP-RTK station menu share, in the order of the
// PPP-RTK station menu: source texts of the display's translation context.
enum StationMenuEntry { MENU_ADD = 0, MENU_DELETE, MENU_STOP, MENU_CONNECT, MENU_CONNECT_ALL, MENU_ENTRIES };

inline const char* const kStationMenuTexts[MENU_ENTRIES] = {
    QT_TRANSLATE_NOOP("DisplayWidget", "添加站点"), QT_TRANSLATE_NOOP("DisplayWidget", "删除站点"),
    QT_TRANSLATE_NOOP("DisplayWidget", "停止站点"), QT_TRANSLATE_NOOP("DisplayWidget", "连接站点"),
    QT_TRANSLATE_NOOP("DisplayWidget", "连接所有站点"),
};

// Re-texts a menu's shared entries, given in the order above, in the current language.
inline void RetextStationMenu(QAction* const (&entries)[MENU_ENTRIES])
{
    for (int i = 0; i < MENU_ENTRIES; ++i)
        entries[i]->setText(DisplayText(kStationMenuTexts[i]));
}
