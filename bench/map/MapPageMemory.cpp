// The Baidu map page's memory under the display timer's calls: loads the page (without
// its Maps API, as offline, or with the loopback stand-in of the tests), sends rounds of
// rover draws as the display timer does, and prints the page process's memory every so
// many calls. A long run tells whether the page keeps something for every call.
//
//   map_page_memory [--calls N] [--every N] [--rovers N] [--moving] [--batched] [--stub FILE]
//                   [--script TEXT] [--interval MS] [--no-gc]
//
// The draws go through the view as the display's do. --moving gives every round new
// positions (new script texts); without it the rovers stand still, as in the soak.
// --batched sends each round's draws as one run, as the display's timer does.
// --stub serves that file as the Maps API on loopback. --script runs that text in the
// page instead, past the view. --interval waits that long between rounds (the display
// timer's is 1000 ms); --no-gc reads without collecting. Put
// QTWEBENGINE_CHROMIUM_FLAGS="--js-flags=--expose-gc" in the environment to collect
// the page's garbage before every reading.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>

#include <cstdio>
#include <cstring>
#include <memory>

#include "BaiduMapView.h"
#include "HeadlessWebEngine.h"
#include "LoopbackHttpServer.h"
#include "MapServiceConfig.h"
#include "WebMapBackend.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

QVariant Js(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    WaitFor([&] { return done; }, 60000);
    return result;
}

long SmapsKb(qint64 pid, const char* field)
{
    QFile file(QString("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessWebEngine();
    QApplication app(argc, argv);

    long calls = 100000;
    long every = 10000;
    int rovers = 18;
    bool moving = false;
    QString stubFile;
    QString script;
    int interval = 0;
    bool noGc = false;
    bool batched = false;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--calls") && value)
            calls = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--every") && value)
            every = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--rovers") && value)
            rovers = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--moving"))
            moving = true;
        else if (!std::strcmp(argv[i], "--stub") && value)
            stubFile = argv[++i];
        else if (!std::strcmp(argv[i], "--script") && value)
            script = argv[++i];
        else if (!std::strcmp(argv[i], "--interval") && value)
            interval = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-gc"))
            noGc = true;
        else if (!std::strcmp(argv[i], "--batched"))
            batched = true;
    }

    QByteArray stub;
    if (!stubFile.isEmpty()) {
        QFile file(stubFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "map_page_memory: cannot read %s\n", qPrintable(stubFile));
            return 2;
        }
        stub = file.readAll();
    }
    LoopbackHttpServer api([&stub](const QString&) { return LoopbackHttpServer::Reply{"application/javascript", stub}; });
    QFile config(MapServiceConfigPath());
    if (!stub.isEmpty() && config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        config.write(QJsonDocument(QJsonObject{{"baidu_script_url", api.Base() + "/api"}, {"baidu_key", "k"}}).toJson());
        config.close();
    } else if (stub.isEmpty()) {
        QFile::remove(MapServiceConfigPath());
    }

    BaiduMapView view;
    view.resize(1200, 800);
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    view.LoadMapPage();
    if (!WaitFor([&] { return loaded; }, 60000)) {
        std::fprintf(stderr, "map_page_memory: the page did not load\n");
        return 1;
    }
    QWebEnginePage* page = view.page();
    const qint64 pid = page->renderProcessPid();
    const bool gc = !noGc && Js(page, "typeof gc === 'function'").toBool();
    std::printf("# renderer %lld, api %s, %s rovers %d%s, gc %s\n", pid, stub.isEmpty() ? "none" : "stub",
                moving ? "moving" : "still", rovers, batched ? " batched" : "", gc ? "yes" : "no");
    std::printf("# calls seconds private_dirty_kb pss_kb js_used_kb stations\n");
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    QVector<QByteArray> names;
    for (int r = 0; r < rovers; ++r)
        names << QByteArray("rover") + QByteArray::number(r + 1);
    long sent = 0;
    for (long round = 0; sent < calls; ++round) {
        std::unique_ptr<MapScriptBatch> batch(batched ? new MapScriptBatch() : nullptr);
        for (int r = 0; r < rovers && sent < calls; ++r, ++sent) {
            if (!script.isEmpty()) {
                page->runJavaScript(script);
                continue;
            }
            const double drift = moving ? (round % 1000) * 1e-4 : 0;
            view.DrawMoveStation(names[r].constData(), 31.24 + r * 0.01 + drift, 121.48 + r * 0.01, 10);
        }
        batch.reset();
        if (sent % every < rovers || sent >= calls) {
            if (gc)
                Js(page, "gc(); gc();");
            const QVariant used = Js(page, "performance.memory ? performance.memory.usedJSHeapSize : -1");
            const QVariant stations = Js(page, "typeof roverStations === 'undefined' ? -1 : roverStations.length");
            std::printf("%ld %.1f %ld %ld %lld %d\n", sent, clock.elapsed() / 1000.0, SmapsKb(pid, "Private_Dirty"),
                        SmapsKb(pid, "Pss"), used.toLongLong() / 1024, stations.toInt());
            std::fflush(stdout);
        } else {
            Js(page, "0");  // one round at a time, as the timer's second apart
        }
        if (interval > 0) {
            QElapsedTimer pause;
            pause.start();
            WaitFor([&] { return pause.elapsed() >= interval; }, interval + 1000);
        }
    }
    QFile::remove(MapServiceConfigPath());
    return 0;
}
