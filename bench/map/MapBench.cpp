// The map page's costs: one paint of the site map with 1,000 base stations and
// 1,000 rovers, 1,000 script texts, and (once) the time until the Leaflet page
// holds 1,000 base stations. Runs headless; as root the web engine needs no sandbox.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEnginePage>

#include "GoogleMapView.h"
#include "HeadlessWebEngine.h"
#include "MapScript.h"
#include "SiteWidget.h"

namespace {

QByteArray StationName(const char* prefix, int i)
{
    return QByteArray(prefix) + QByteArray::number(i);
}

void BM_SiteMapPaint(benchmark::State& state)
{
    SiteWidget map;
    map.InitUi();
    map.resize(1600, 900);
    for (int i = 0; i < 1000; ++i) {
        // Spread over the world view so every station is drawn.
        map.AddBaseStation(StationName("B", i).constData(), -80 + (i % 130), -170 + (i * 7) % 400, 0);
        map.AddMoveStation(StationName("R", i).constData(), -75 + (i % 120), -160 + (i * 11) % 390, 0);
    }
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        map.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SiteMapPaint)->Unit(benchmark::kMillisecond);

void BM_ScriptTexts(benchmark::State& state)
{
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QString::fromUtf8("基站\"%1\\").arg(i);
    for (auto _ : state) {
        for (int i = 0; i < names.size(); ++i)
            benchmark::DoNotOptimize(BaiduDrawBaseStationScript(names[i], 31.21 + i * 1e-4, 121.5, 15.2, 0));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_ScriptTexts)->Unit(benchmark::kMicrosecond);

// Once: from the first of 1,000 draw calls until the page reports 1,000 markers.
void BM_LeafletPageHolds1000Bases(benchmark::State& state)
{
    GoogleMapView view;
    view.resize(1200, 800);
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    view.LoadMapPage();
    QElapsedTimer deadline;
    deadline.start();
    while (!loaded && deadline.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!loaded) {
        state.SkipWithError("the page did not load");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            view.DrawBaseStation(StationName("B", i).constData(), 20 + (i % 30) * 0.5, 100 + (i / 30) * 0.5, 10);
        int markers = 0;
        while (markers < 1000 && deadline.elapsed() < 120000) {
            bool answered = false;
            view.page()->runJavaScript("baseMarkers.length", [&](const QVariant& value) {
                markers = value.toInt();
                answered = true;
            });
            while (!answered)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (markers < 1000)
            state.SkipWithError("the page did not take 1,000 stations");
    }
}
BENCHMARK(BM_LeafletPageHolds1000Bases)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareHeadlessWebEngine();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
