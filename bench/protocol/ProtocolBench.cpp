// Protocol codec speed: the CRC routines against zlib, decoding a full
// base-station page, and the decode loop over a mixed 1 MB stream.
//   build/bin/protocol_bench

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KYVCrc32.h"
#include "KYVGProtoDecoding.h"

namespace {

std::vector<unsigned char> RandomBytes(size_t n)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

void CrcArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(64)->Arg(2 * 1024)->Arg(1024 * 1024);
}

void BM_Crc32_Bytewise(benchmark::State& state)
{
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(KYVCrc::UpdateBytewise(0, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32_Bytewise)->Apply(CrcArgs);

void BM_Crc32_Sliced(benchmark::State& state)
{
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(KYVCrc::UpdateSliced(0, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32_Sliced)->Apply(CrcArgs);

void BM_Crc32_Clmul(benchmark::State& state)
{
    if (!KYVCrc::ClmulAvailable()) {
        state.SkipWithError("no PCLMULQDQ on this processor");
        return;
    }
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(KYVCrc::UpdateClmul(0, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32_Clmul)->Apply(CrcArgs);

// What the codec calls.
void BM_Crc32(benchmark::State& state)
{
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(data.data(), static_cast<int>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Apply(CrcArgs);

// zlib's crc32 on the same buffers (turned into the protocol's variant).
void BM_ZlibCrc32(benchmark::State& state)
{
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(~crc32(0xFFFFFFFFul, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Apply(CrcArgs);

// A full page of 18 base stations with every field the server fills.
StationInfoMsg::BaseStationInfoResponse FullBasePage()
{
    StationInfoMsg::BaseStationInfoResponse page;
    page.set_ack_status(20);
    page.set_total_count(123);
    for (int i = 0; i < 18; ++i) {
        auto* s = page.add_base_station_info();
        s->set_id(1000 + i);
        s->set_access_point("MOUNT" + std::to_string(i));
        s->set_diff_format("RTCM32");
        s->set_user_name("base" + std::to_string(i));
        s->set_recv_speed(1200 + i);
        s->set_cumulative_data(123456789ull * (i + 1));
        s->set_online_status(1);
        s->set_cumulative_time(86400 + i);
        s->mutable_base_station_blh()->set_b(30.123456 + i * 0.01);
        s->mutable_base_station_blh()->set_l(114.654321 + i * 0.01);
        s->mutable_base_station_blh()->set_h(25.5 + i);
        s->set_rover_station_num(i);
        s->set_online_time("2026-12-13 08:00:00");
        s->set_offline_time("2026-12-12 23:59:59");
        s->set_ip("192.168.1." + std::to_string(10 + i));
        s->set_port(2101);
    }
    return page;
}

std::string PackToString(int kind, int session_id, const google::protobuf::Message& msg)
{
    std::string buf(msg.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
    int length = 0;
    PackFrameToBuffer(kind, session_id, &msg, &buf[0], static_cast<int>(buf.size()), &length);
    buf.resize(length);
    return buf;
}

void BM_DecodeFrame_BaseStationPage18(benchmark::State& state)
{
    const std::string frame = PackToString(1004, 17, FullBasePage());
    for (auto _ : state) {
        KYV::KYVProtoMsg* msg = nullptr;
        int length = 0;
        benchmark::DoNotOptimize(DecodeFrame(frame.data(), static_cast<int>(frame.size()), &msg, &length));
        delete msg;
    }
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.SetLabel(std::to_string(frame.size()) + "-byte frame");
}
BENCHMARK(BM_DecodeFrame_BaseStationPage18);

// The protobuf parse alone, for comparison with the whole DecodeFrame above.
void BM_ParseOnly_BaseStationPage18(benchmark::State& state)
{
    const std::string payload = FullBasePage().SerializeAsString();
    for (auto _ : state) {
        StationInfoMsg::BaseStationInfoResponse page;
        benchmark::DoNotOptimize(page.ParseFromArray(payload.data(), static_cast<int>(payload.size())));
    }
}
BENCHMARK(BM_ParseOnly_BaseStationPage18);


// About 1 MB of what a control server sends: station and rover pages, UPD
// pages, heartbeats, log lines and answers, with a little line noise.
std::string MixedStream(size_t* frames)
{
    std::vector<std::string> kinds;
    kinds.push_back(PackToString(1004, 1, FullBasePage()));
    StationInfoMsg::RoverStationInfoResponse rovers;
    for (int i = 0; i < 18; ++i) {
        auto* r = rovers.add_rover_station_info();
        r->set_id(i);
        r->set_rover_station_name("rover" + std::to_string(i));
        r->set_access_point("MOUNT1");
        r->mutable_rover_station_blh()->set_b(30.2);
        r->mutable_rover_station_blh()->set_l(114.2);
        r->mutable_gps_time()->set_year(2026);
        r->set_gps_status(4);
        r->set_speed(1.5);
    }
    rovers.set_total_count(18);
    kinds.push_back(PackToString(1006, 2, rovers));
    ServiceOpMsg::ServiceStatusMsg heartbeat;
    heartbeat.set_status(1);
    kinds.push_back(PackToString(2011, -1, heartbeat));
    UpdClientInfoMsg::UpdLogInfoNotify log;
    log.set_log_info("2026-12-13 08:00:01 epoch solved, 23 satellites, ratio 3.2");
    kinds.push_back(PackToString(2010, -1, log));
    UpdClientInfoMsg::ClientInfoResponse upd;
    for (int i = 0; i < 20; ++i) {
        auto* c = upd.add_client_info();
        c->set_client_id(i);
        c->set_client_name("upd" + std::to_string(i));
        c->set_data_type("BASE");
        c->set_client_ip("10.0.0.1");
        c->set_client_port(5000 + i);
        c->mutable_client_blh()->set_b(-2148000.5);
        c->set_is_online(true);
    }
    kinds.push_back(PackToString(1023, 3, upd));
    LoginMsg::LoginResponse login;
    login.set_ack_status(20);
    login.set_login_name("operator");
    kinds.push_back(PackToString(1001, 4, login));

    std::string stream;
    size_t n = 0;
    while (stream.size() < 1024 * 1024) {
        const std::string& f = kinds[n % kinds.size()];
        if (n % 50 == 49)
            stream += "\r\nnoise";
        stream += f;
        ++n;
    }
    *frames = n;
    return stream;
}

void BM_ParseFrameCallback_MixedStream1MB(benchmark::State& state)
{
    size_t frames = 0;
    const std::string stream = MixedStream(&frames);
    for (auto _ : state) {
        size_t at = 0;
        size_t decoded = 0;
        for (;;) {
            // The decode thread presents at most 20000 bytes at a time.
            const int window = static_cast<int>(std::min<size_t>(20000, stream.size() - at));
            KYV::KYVProtoMsg* msg = nullptr;
            int consumed = 0;
            if (ParseFrameCallback(stream.data() + at, window, &msg, &consumed)) {
                ++decoded;
                delete msg;
            }
            if (consumed <= 0)
                break;
            at += static_cast<size_t>(consumed);
        }
        if (decoded != frames)
            state.SkipWithError("not every frame decoded");
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseFrameCallback_MixedStream1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
