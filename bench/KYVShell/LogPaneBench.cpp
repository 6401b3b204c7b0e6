// GUI-thread time per log-pane message: the display is shown on the offscreen
// platform with the plain pane visible and the two tabbed panes hidden, as on
// every page but the UPD client page. Each message is followed by one turn of
// the event loop, so repaints and deferred work are counted with it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "DisplayWidget.h"

namespace {

DisplayWidget* g_Display = nullptr;

void BM_AddTextEditInfo(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        g_Display->AddTextEditInfo(QStringLiteral("用户 admin 登录成功 notice %1").arg(++n));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddTextEditInfo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AddUpdTextEditInfo(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        g_Display->AddUpdTextEditInfo(QStringLiteral("upd epoch %1 done\n").arg(++n));
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddUpdTextEditInfo)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The display opens its log file in the working folder: keep it out of the caller's.
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    DisplayWidget display;
    display.resize(1600, 900);
    display.show();
    QCoreApplication::processEvents();
    g_Display = &display;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_Display = nullptr;
    return 0;
}
