// GUI-thread time per log-pane message. The display is shown on the offscreen
// platform with the client's start-up skin, on the base-station page: the plain
// pane visible, the two tabbed panes hidden, as on every page but the UPD client
// page. Before each run the UPD client page with both its log tabs has been shown
// once, so the hidden panes have been laid out before, as after an operator's visit.
//
// The figure that counts is BM_MessagesPerSecond: messages from a timer at a steady
// rate, each in an event-loop turn of its own as notices arrive, for a few seconds;
// the GUI thread's CPU time, repaints included, less that of as many seconds without
// messages, per message. Way 0 is the display's own; way 1 is the previous way of
// writing a message (each laid out at once in every pane, repaints of a shown pane
// held), kept here to give the ratio in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <unistd.h>

#include "DisplayWidget.h"
#include "Log.h"
#include "Skin.h"

namespace {

DisplayWidget* g_Display = nullptr;
int g_Messages = 0;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs the event loop for ms milliseconds.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShowUpdPageOnce()
{
    auto* tabs = g_Display->findChild<QTabWidget*>("UPDLBTabWidget");
    QMetaObject::invokeMethod(g_Display, "UpdServerClickedSlot");
    tabs->setCurrentIndex(1);
    Spin(50);
    tabs->setCurrentIndex(0);
    Spin(50);
    QMetaObject::invokeMethod(g_Display, "BaseStationBtnClickedSlot");
    Spin(300);
}

// ---- The previous way, for the ratio ------------------------------------------

void PreviousTrim(QTextEdit* edit)
{
    QTextDocument* document = edit->document();
    if (document->blockCount() <= 100)
        return;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousBlock);
    for (int i = 0; i < 80; ++i) {
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
    }
}

void PreviousHoldRepaints(QTextEdit* edit)
{
    if (!edit->isVisible())
        return;
    QWidget* viewport = edit->viewport();
    if (viewport->property("benchHeld").toBool()) {
        viewport->setUpdatesEnabled(false);
        return;
    }
    viewport->setProperty("benchHeld", true);
    QTimer::singleShot(200, viewport, [viewport] {
        viewport->setProperty("benchHeld", false);
        viewport->setUpdatesEnabled(true);
    });
}

void PreviousInsertAtTop(QTextEdit* edit, const QString& text)
{
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    PreviousTrim(edit);
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(text);
    cursor.endEditBlock();
    edit->verticalScrollBar()->setValue(0);
    PreviousHoldRepaints(edit);
}

void PreviousAddTextEditInfo(const QString& str)
{
    static QTextEdit* const plain = g_Display->findChild<QTextEdit*>("LogTextEdit");
    static QTextEdit* const system = g_Display->findChild<QTextEdit*>("SystemLogTextEdit");
    Log_Info("%s", str.toUtf8().constData());
    const QString line = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") + ": " + str + "\n";
    PreviousInsertAtTop(plain, line);
    PreviousInsertAtTop(system, line);
}

// ---- Benchmarks ---------------------------------------------------------------

QString Message(int n) { return QStringLiteral("用户 admin 登录成功 notice %1").arg(n); }

constexpr int kSeconds = 3;

// GUI-thread CPU time of kSeconds of the event loop with a timer that writes a
// message on each tick (rate a second) when write is set, or does nothing.
double RunMs(int rate, void (*write)(const QString&))
{
    const double before = ThreadCpuMs();
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000 / rate);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks > rate * kSeconds) {
            loop.quit();
            return;
        }
        if (write)
            write(Message(++g_Messages));
    });
    timer.start();
    loop.exec();
    return ThreadCpuMs() - before;
}

void DisplayWay(const QString& str) { g_Display->AddTextEditInfo(str); }

void BM_MessagesPerSecond(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    void (*const write)(const QString&) = state.range(1) ? PreviousAddTextEditInfo : DisplayWay;
    ShowUpdPageOnce();
    for (auto _ : state) {
        const double idle = RunMs(rate, nullptr);
        const double busy = RunMs(rate, write);
        state.SetIterationTime(std::max(0.0, busy - idle) / 1e3 / (rate * kSeconds));
    }
}
BENCHMARK(BM_MessagesPerSecond)
    ->ArgNames({"rate", "previous"})
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Argument 1: with the event-loop turn; 0: the slot alone. Back to back, so the
// display's repaint hold covers nearly every message: for comparison only. These
// run last: their hundreds of thousands of log-file lines would weigh on the
// steady-rate figures.
void BM_AddTextEditInfo(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        g_Display->AddTextEditInfo(Message(++n));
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The map page's web view: software rendering, and no sandbox when run as root.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    // The display opens its log file in the working folder: keep it out of the caller's.
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    LoadSkinStyleSheet(0);
    DisplayWidget display;
    display.resize(1600, 900);
    display.show();
    g_Display = &display;
    // Start-up work (the map page's loading among it) is not counted as idle time.
    Spin(5000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_Display = nullptr;
    return 0;
}
