// GUI-thread time per log-pane message: the display is shown on the offscreen
// platform with the plain pane visible and the two tabbed panes hidden, as on
// every page but the UPD client page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include "DisplayWidget.h"

namespace {

DisplayWidget* g_Display = nullptr;

// Argument 1: with the event-loop turn (the figure that counts); 0: the slot alone.
void BM_AddTextEditInfo(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        g_Display->AddTextEditInfo(QStringLiteral("用户 admin 登录成功 notice %1").arg(++n));
        if (state.range(0))
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddTextEditInfo)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// GUI-thread CPU time of one second of the event loop with a 20 ms timer that
// adds a message on each tick when withMessages (50 a second, each in its own
// turn, as notices arrive), or does nothing.
double OneSecondMs(bool withMessages, int* n)
{
    const double before = ThreadCpuMs();
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(20);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks > 50) {
            loop.quit();
            return;
        }
        if (withMessages)
            g_Display->AddTextEditInfo(QStringLiteral("用户 admin 登录成功 notice %1").arg(++*n));
    });
    timer.start();
    loop.exec();
    return ThreadCpuMs() - before;
}

// The goal's figure: the GUI thread's CPU time per message at 50 messages a
// second, repaints included, less that of a second without messages (the
// display's own timers).
void BM_FiftyPerSecond(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const double idle = OneSecondMs(false, &n);
        const double busy = OneSecondMs(true, &n);
        state.SetIterationTime(std::max(0.0, busy - idle) / 1e3 / 50);
    }
}
BENCHMARK(BM_FiftyPerSecond)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
