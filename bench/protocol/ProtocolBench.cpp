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
#include "support/MixedStream.h"

namespace {

// Fixed seed 7, so every run and every CRC variant hashes the same bytes; each byte keeps the low
// 8 bits of one 32-bit mt19937 draw.
std::vector<unsigned char> RandomBytes(size_t n)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

// Gives every CRC benchmark the same three sizes (64 bytes, 2 KiB and 1 MiB), so their rows can be
// compared size by size.
void CrcArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(64)->Arg(2 * 1024)->Arg(1024 * 1024);
}

void BM_Crc32_Bytewise(benchmark::State& state)
{
    const auto data = RandomBytes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(KYVCrc::UpdateBytewise(0, data.data(), data.size()));
    // Throughput is iterations times buffer length; for example, 1,000 iterations over 2,048 bytes
    // report 2,048,000 bytes.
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
    // Skips before any data is built, so machines without the instruction still run the other
    // variants.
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

void BM_DecodeFrame_BaseStationPage18(benchmark::State& state)
{
    // The frame is packed once, outside the timed loop, so only decoding is measured.
    const std::string frame = OrvaneBench::PackToString(1004, 17, OrvaneBench::FullBasePage());
    for (auto _ : state) {
        // DecodeFrame hands back a new message through msg; deleting it every iteration keeps the
        // heap from growing across the run.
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
    // The payload has no frame around it, so the gap to the benchmark above is what DecodeFrame
    // spends beyond the protobuf parse.
    const std::string payload = OrvaneBench::FullBasePage().SerializeAsString();
    for (auto _ : state) {
        // Built inside the loop so every parse starts from an empty message.
        StationInfoMsg::BaseStationInfoResponse page;
        benchmark::DoNotOptimize(page.ParseFromArray(payload.data(), static_cast<int>(payload.size())));
    }
}
BENCHMARK(BM_ParseOnly_BaseStationPage18);


void BM_ParseFrameCallback_MixedStream1MB(benchmark::State& state)
{
    size_t frames = 0;
    // MixedStream reports through frames how many frames it appended, which the check below
    // compares against.
    const std::string stream = OrvaneBench::MixedStream(1024 * 1024, &frames);
    for (auto _ : state) {
        size_t at = 0;
        size_t decoded = 0;
        for (;;) {
            // The decode thread presents at most 20000 bytes at a time.
            const int window = static_cast<int>(std::min<size_t>(20000, stream.size() - at));
            KYV::KYVProtoMsg* msg = nullptr;
            int consumed = 0;
            // A true return means a message was produced; whether or not it was, at advances by
            // consumed.
            if (ParseFrameCallback(stream.data() + at, window, &msg, &consumed)) {
                ++decoded;
                delete msg;
            }
            // The pass ends only when the callback consumes nothing.
            if (consumed <= 0)
                break;
            at += static_cast<size_t>(consumed);
        }
        // Any frame lost, for example one next to the noise, flags the whole run as an error.
        if (decoded != frames)
            state.SkipWithError("not every frame decoded");
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    // The iteration-invariant rate multiplies frames by iterations and divides by elapsed time,
    // giving frames per second.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseFrameCallback_MixedStream1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
