// The station display's one-second refresh, on the offscreen platform:
//   BM_BaseStationFill / BM_RoverStationFill: one 18-row page answer, decoded once,
//     written into the display under a new session id (clear, texts, paging bar,
//     detail panel of the selected station), as every refresh does.
//   BM_BaseStationRows / BM_RoverStationRows: the row texts alone.
//   BM_UpdClientFill: one 50-row UPD client page (the geodetic conversion of every row
//     included), the same way, the page shown; BM_UpdClientHidden: the page hidden.
//   BM_OnlineNamesIndexed / BM_OnlineNamesWalked: a fill's name lookups in the queue of
//     online names at its bound, indexed and walked.
//   BM_UserTableFill/N: one user-page answer of N rows written under a new session
//     id into the user table, which creates its rows; run with 100 and 1,000 rows
//     (the fill must grow linearly) and 9,000 (an answer beyond the table's bound).
//   BM_ChangedCellsPainted/D/O: an 18-row table in a shown window under the gray skin,
//     51 of its cells given new texts (three counter columns) and the window repainted,
//     as each refresh of a shown page does; D 0 the styled delegate as it comes (focus
//     frame aside), 1 the table's own delegate; O 1 the viewport kept opaque.
//   BM_XYZToBLH: one point; BM_XYZToBLHNonConverging: a point stopped by the round cap.
// Counters: heap allocations and bytes per fill (malloc, calloc and realloc, which
// operator new and Qt's containers go through).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "DisplayWidget.h"
#include "Geodesy.h"
#include "KYVQTableView.h"
#include "OnlineNameQueue.h"
#include "OpaqueViewport.h"
#include "StationRows.h"
#include "StyledItemDelegate.h"
#include "support/PlainItemDelegate.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);

namespace {

std::atomic<bool> g_Counting{false};
std::atomic<long> g_Allocations{0};
std::atomic<long> g_Bytes{0};

void Count(size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed)) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
        g_Bytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    }
}

} // namespace

extern "C" void* malloc(size_t size)
{
    Count(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    Count(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
    Count(size);
    return __libc_realloc(pointer, size);
}

namespace {

template <typename Message>
Message Decoded(const Message& built)
{
    Message message;
    message.ParseFromString(built.SerializeAsString());
    return message;
}

StationInfoMsg::BaseStationInfoResponse BasePage()
{
    StationInfoMsg::BaseStationInfoResponse page;
    for (int i = 0; i < 18; ++i) {
        StationInfoMsg::BaseStationInfo* base = page.add_base_station_info();
        base->set_id(static_cast<uint32_t>(i + 1));
        base->set_access_point("SHJD" + std::to_string(i));
        base->set_diff_format("RTCM3.2");
        base->set_recv_speed(1200 + static_cast<uint32_t>(i));
        base->set_cumulative_data(1536ull * 1024 * (i + 1));
        base->set_online_status(1);
        base->set_cumulative_time(90061 + i);
        base->mutable_base_station_blh()->set_b(31.2304 + 0.01 * i);
        base->mutable_base_station_blh()->set_l(121.4737 + 0.01 * i);
        base->mutable_base_station_blh()->set_h(12.5);
        base->set_rover_station_num(3);
        base->set_online_time("2024-03-05 08:00:00");
        base->set_offline_time("2024-03-05 20:00:00");
        base->set_ip("192.168.10.20");
        base->set_port(2101);
    }
    page.set_total_count(37);
    return Decoded(page);
}

StationInfoMsg::RoverStationInfoResponse RoverPage()
{
    StationInfoMsg::RoverStationInfoResponse page;
    for (int i = 0; i < 18; ++i) {
        StationInfoMsg::RoverStationInfo* rover = page.add_rover_station_info();
        rover->set_id(static_cast<uint32_t>(i + 1));
        rover->set_rover_station_name("rover" + std::to_string(i));
        rover->set_access_point("SHJD01");
        rover->set_station_name("SHJD01");
        rover->set_send_speed(300);
        rover->set_cumulative_data(204800);
        rover->set_online_time("2024-03-05 09:00:00");
        rover->set_cumulative_time(3661);
        rover->set_gps_status(4);
        rover->set_used_sat_num(21);
        rover->set_diff_time(1.5);
        rover->mutable_base_station_blh()->set_b(30);
        rover->mutable_base_station_blh()->set_l(120);
        rover->mutable_base_station_blh()->set_h(12.5);
        rover->mutable_rover_station_blh()->set_b(30.01 * (1 + 0.001 * i));
        rover->mutable_rover_station_blh()->set_l(121);
        rover->mutable_rover_station_blh()->set_h(10.25);
        rover->set_ip("10.0.0.8");
        rover->set_port(40000);
        StationInfoMsg::GpsTime* time = rover->mutable_gps_time();
        time->set_year(2018);
        time->set_month(3);
        time->set_day(5);
        time->set_hour(8);
        time->set_minute(7);
        time->set_second(12.5);
        rover->set_speed(10);
    }
    page.set_total_count(37);
    return Decoded(page);
}

void Report(benchmark::State& state, long allocations, long bytes)
{
    const double fills = static_cast<double>(state.iterations());
    state.counters["allocs/fill"] = static_cast<double>(allocations) / fills;
    state.counters["bytes/fill"] = static_cast<double>(bytes) / fills;
}

// Runs body once per iteration with the allocation counter on.
template <typename Body>
void Measure(benchmark::State& state, Body body)
{
    g_Allocations = 0;
    g_Bytes = 0;
    g_Counting = true;
    for (auto _ : state)
        body();
    g_Counting = false;
    Report(state, g_Allocations.load(), g_Bytes.load());
}

DisplayWidget& Display()
{
    static DisplayWidget display;
    return display;
}

void BM_BaseStationFill(benchmark::State& state)
{
    StationInfoMsg::BaseStationInfoResponse page = BasePage();
    DisplayWidget& display = Display();
    int session = 1;
    display.SetBaseStationInfo(&page, session++);
    // A selected station: its detail panel is refilled by every fill.
    const QTableView* view = display.findChild<QTableView*>("BaseTableView");
    display.SetAddBaseStationInfo(view->model()->index(5, 0));
    Measure(state, [&] { display.SetBaseStationInfo(&page, session++); });
}
BENCHMARK(BM_BaseStationFill);

void BM_RoverStationFill(benchmark::State& state)
{
    StationInfoMsg::RoverStationInfoResponse page = RoverPage();
    DisplayWidget& display = Display();
    int session = 1;
    display.SetRoverStationInfo(&page, session++);
    const QTableView* view = display.findChild<QTableView*>("RoverTableView");
    display.SetAddMoveStationInfo(view->model()->index(5, 0));
    Measure(state, [&] { display.SetRoverStationInfo(&page, session++); });
}
BENCHMARK(BM_RoverStationFill);

void BM_BaseStationRows(benchmark::State& state)
{
    const StationInfoMsg::BaseStationInfoResponse page = BasePage();
    Measure(state, [&] { benchmark::DoNotOptimize(BaseStationRows(page)); });
}
BENCHMARK(BM_BaseStationRows);

void BM_RoverStationRows(benchmark::State& state)
{
    const StationInfoMsg::RoverStationInfoResponse page = RoverPage();
    Measure(state, [&] { benchmark::DoNotOptimize(RoverStationRows(page)); });
}
BENCHMARK(BM_RoverStationRows);

UpdClientInfoMsg::ClientInfoResponse UpdPage()
{
    UpdClientInfoMsg::ClientInfoResponse page;
    for (int i = 0; i < 50; ++i) {
        UpdClientInfoMsg::ClientInfo* client = page.add_client_info();
        client->set_client_id(i + 1);
        client->set_client_name("UPD" + std::to_string(i));
        client->set_data_type("RTCM3");
        client->set_client_login_protocol(UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL_TCP);
        client->set_client_ip("10.0.0." + std::to_string(i));
        client->set_client_port(2101);
        client->set_source_list("SRC" + std::to_string(i));
        client->set_client_accept(1000 + i);
        client->set_is_online(i % 2 == 0);
        client->set_user_name("user" + std::to_string(i));
        client->set_user_pwd("pw");
        client->set_antenna_name("TRM59800.00");
        // Stations around Shanghai, a few kilometres apart, as earth-centred X, Y, Z.
        client->mutable_client_blh()->set_b(-2853445.340 + 1000.0 * i);
        client->mutable_client_blh()->set_l(4667464.957 - 700.0 * i);
        client->mutable_client_blh()->set_h(3268291.049 + 300.0 * i);
        client->mutable_client_vblh()->set_b(0.01 * i);
        client->mutable_client_vblh()->set_l(-0.02 * i);
        client->mutable_client_vblh()->set_h(0.5 * i);
        client->mutable_client_dneu()->set_n(0.001 * i);
        client->mutable_client_dneu()->set_e(0.002 * i);
        client->mutable_client_dneu()->set_u(0.003 * i);
    }
    page.set_total_count(50);
    return Decoded(page);
}

void BM_UpdClientFill(benchmark::State& state)
{
    UpdClientInfoMsg::ClientInfoResponse page = UpdPage();
    DisplayWidget& display = Display();
    display.UpdServerClickedSlot();  // a hidden page only keeps the answer
    int session = 1;
    display.SetUpdClientInfo(&page, session++);
    const QTableView* view = display.findChild<QTableView*>("UpdTableView");
    display.SetAddUpdStationInfo(view->model()->index(5, 0));
    Measure(state, [&] { display.SetUpdClientInfo(&page, session++); });
    display.BaseStationBtnClickedSlot();
}
BENCHMARK(BM_UpdClientFill);

// The same answers to the page hidden, as the shipped configuration has it, shared as the
// main window hands them over: the paging bar follows, the rows wait.
void BM_UpdClientHidden(benchmark::State& state)
{
    const auto page = std::make_shared<const UpdClientInfoMsg::ClientInfoResponse>(UpdPage());
    DisplayWidget& display = Display();
    int session = 1;
    Measure(state, [&] { display.SetUpdClientInfo(page, session++); });
}
BENCHMARK(BM_UpdClientHidden);

// The lookups of one base and one rover fill (36 names on the page, none queued) in the
// queue of online names at its bound of 10,000: the queue with its index against the
// list walked name by name as before.
QStringList Names(const char* prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString(prefix) + QString::number(i);
    return names;
}

void BM_OnlineNamesIndexed(benchmark::State& state)
{
    OnlineNameQueue queue(10000);
    for (const QString& name : Names("offpage", 10000))
        queue.Append(name);
    const QStringList page = Names("page", 36);
    Measure(state, [&] {
        for (const QString& name : page)
            benchmark::DoNotOptimize(queue.TakeFirst(name));
    });
}
BENCHMARK(BM_OnlineNamesIndexed);

void BM_OnlineNamesWalked(benchmark::State& state)
{
    const QList<QString> queue = Names("offpage", 10000);
    const QStringList page = Names("page", 36);
    Measure(state, [&] {
        for (const QString& name : page)
            benchmark::DoNotOptimize(queue.indexOf(name));
    });
}
BENCHMARK(BM_OnlineNamesWalked);

UserOpMsg::PageOfUserInfoResponse UserPage(int rows)
{
    UserOpMsg::PageOfUserInfoResponse page;
    page.set_ack_status(20);
    for (int i = 0; i < rows; ++i) {
        UserOpMsg::UserInfo* user = page.add_user_info();
        user->set_id(static_cast<uint32_t>(i + 1));
        user->set_user_name("user" + std::to_string(i));
        user->set_user_password("secret");
        user->set_register_time("2024-03-05 08:00:00");
        user->set_contact_person("Zhang San");
        user->set_contact_phone("13800000000");
        user->set_mail("user@example.com");
        user->set_expiredate_time("2025-03-05");
    }
    page.set_total_count(rows);
    return Decoded(page);
}

void BM_UserTableFill(benchmark::State& state)
{
    UserOpMsg::PageOfUserInfoResponse page = UserPage(static_cast<int>(state.range(0)));
    DisplayWidget& display = Display();
    int session = 1;
    Measure(state, [&] { display.SetPageUserInfo(&page, session++); });
}
BENCHMARK(BM_UserTableFill)->Arg(100)->Arg(1000)->Arg(9000)->Unit(benchmark::kMillisecond);

void BM_ChangedCellsPainted(benchmark::State& state)
{
    const bool ownDelegate = state.range(0) != 0;
    const bool opaque = state.range(1) != 0;
    QFile skin(QStringLiteral(ORVANE_SOURCE_DIR "/resources/default.qss"));
    if (!skin.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no skin");
        return;
    }
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    const int rows = 18;
    const int columns = 15;
    QWidget window;
    window.setObjectName(QStringLiteral("KYVShellClass"));
    window.resize(1400, 800);
    auto* page = new QWidget(&window);
    page->setObjectName(QStringLiteral("StationWidget"));
    (new QVBoxLayout(&window))->addWidget(page);
    QStandardItemModel model(rows, columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("基站%1-%2").arg(row).arg(column)));
    }
    auto* view = new KYVQTableView(page);
    (new QVBoxLayout(page))->addWidget(view);
    view->setModel(&model);
    view->setAlternatingRowColors(true);
    view->setItemDelegate(ownDelegate ? static_cast<QStyledItemDelegate*>(new StyledItemDelegate(view))
                                      : new PlainItemDelegate(view));
    if (opaque)
        OpaqueViewport::Keep(view);
    window.show();
    QApplication::processEvents();
    long counter = 1000000;
    for (auto _ : state) {
        for (int row = 0; row < 17; ++row) {
            for (int column : {5, 6, 9})
                model.item(row, column)->setText(QString::number(++counter) + QStringLiteral(" KB"));
        }
        QApplication::processEvents();
    }
    state.counters["us/cell"] = benchmark::Counter(static_cast<double>(state.iterations()) * 51,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    qApp->setStyleSheet(QString());
}
BENCHMARK(BM_ChangedCellsPainted)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_XYZToBLH(benchmark::State& state)
{
    const EcefPosition points[] = {
        {-2853445.340, 4667464.957, 3268291.049},
        {-2175000.0, -4380000.0, 4080000.0},
        {4000000.0, -500000.0, -4900000.0},
        {3816209.60, 3737108.55, 3485109.57},
    };
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(XYZToBLH(points[i++ % 4]));
}
BENCHMARK(BM_XYZToBLH);

void BM_XYZToBLHNonConverging(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(XYZToBLH(EcefPosition(30000, 1, 30000)));
}
BENCHMARK(BM_XYZToBLHNonConverging);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
