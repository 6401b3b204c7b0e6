// The UPD client page's refresh: one fill of a 50-row page from a decoded answer (the
// geodetic conversion of every row included), with its heap allocations, as the page
// does every second; and the conversion of one point. Runs headless (offscreen).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <string>

#include <QApplication>

#include "DisplayWidget.h"
#include "Geodesy.h"
#include "UpdClientInfoMsg.pb.h"

namespace {

std::atomic<long long> g_Allocations{0};

} // namespace

// Counts every heap allocation of the program: Qt's containers take malloc directly, the
// rest comes through operator new, which glibc's libstdc++ serves with malloc too. The fill
// benchmark reads the count around its loop.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace {

UpdClientInfoMsg::ClientInfoResponse FiftyClients()
{
    UpdClientInfoMsg::ClientInfoResponse answer;
    for (int i = 0; i < 50; ++i) {
        UpdClientInfoMsg::ClientInfo* client = answer.add_client_info();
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
        // Stations around Shanghai, a few kilometres apart.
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
    answer.set_total_count(50);
    return answer;
}

void BM_UpdClientFill(benchmark::State& state)
{
    DisplayWidget display;
    UpdClientInfoMsg::ClientInfoResponse answer = FiftyClients();
    int sessionId = 0;
    // Every refresh brings a new session id: the table is cleared and written again.
    display.SetUpdClientInfo(&answer, ++sessionId);
    const long long before = g_Allocations.load();
    for (auto _ : state)
        display.SetUpdClientInfo(&answer, ++sessionId);
    const long long allocations = g_Allocations.load() - before;
    state.counters["allocs/fill"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdClientFill)->Unit(benchmark::kMicrosecond);

void BM_XYZToBLH(benchmark::State& state)
{
    const EcefPosition points[] = {
        {-2853445.340, 4667464.957, 3268291.049},
        {-2175000.0, -4380000.0, 4080000.0},
        {4000000.0, -500000.0, -4900000.0},
        {3816209.60, 3737108.55, 3485109.57},
    };
    size_t i = 0;
    for (auto _ : state) {
        GeodeticPosition blh = XYZToBLH(points[i++ % 4]);
        benchmark::DoNotOptimize(blh);
    }
}
BENCHMARK(BM_XYZToBLH);

// The worst case the round cap allows: a point whose iteration never settles.
void BM_XYZToBLHNonConverging(benchmark::State& state)
{
    for (auto _ : state) {
        GeodeticPosition blh = XYZToBLH(EcefPosition(30000, 1, 30000));
        benchmark::DoNotOptimize(blh);
    }
}
BENCHMARK(BM_XYZToBLHNonConverging);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
