// The client as it ships, with its map menu driven after a delay, so that the soak run
// can measure the client with the map page shown (the shipped client shows it only when
// an operator picks it). Bench only:
//
//   soak_client [--map-after SECONDS] [--painted-map-after SECONDS]
//
// --map-after picks the default map type (the Baidu map) from the map menu, as an
// operator would; --painted-map-after picks the painted site map. Each pick prints one
// line on standard output: which item, and whether the map page is visible after it.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CrashHandler.h"
#include "KYVShell.h"

namespace {

// Triggers the map menu's item with that text (untranslated, as the menu is built) and
// reports what the window shows afterwards.
void PickMapItem(QWidget* window, const char* text)
{
    const QString wanted = QCoreApplication::translate("MenuToolBarWidget", text);
    QAction* item = nullptr;
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == wanted)
            item = action;
    }
    if (!item) {
        std::printf("soak_client: no map menu item %s\n", text);
        std::fflush(stdout);
        return;
    }
    item->trigger();
    bool shown = false;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (std::strcmp(widget->metaObject()->className(), "MapWidget") == 0)
            shown = widget->isVisible();
    }
    std::printf("soak_client: map menu item %s picked (enabled %d), map page %s\n", text, item->isEnabled(),
                shown ? "shown" : "NOT shown");
    std::fflush(stdout);
}

int Seconds(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 && value < 1000000 ? int(value) : -1;
}

}  // namespace

int main(int argc, char* argv[])
{
    InstallCrashHandling();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int mapAfter = -1;
    int paintedAfter = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--map-after") == 0)
            mapAfter = Seconds(argv[i + 1]);
        else if (std::strcmp(argv[i], "--painted-map-after") == 0)
            paintedAfter = Seconds(argv[i + 1]);
    }
    QApplication app(argc, argv);
    app.setFont(QFont("Times New Roman"));
    KYVShell window;
    if (mapAfter >= 0)
        QTimer::singleShot(mapAfter * 1000, &window, [&window] { PickMapItem(&window, "百度地图"); });
    if (paintedAfter >= 0)
        QTimer::singleShot(paintedAfter * 1000, &window, [&window] { PickMapItem(&window, "站点地图"); });
    return app.exec();
}
