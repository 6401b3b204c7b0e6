// Connection layer over loopback, at the handle level, against the test peer:
//   BM_RequestAnswerRoundTrip: a request sent through ProtoClient_* until its
//     answer reaches the response callback (median and p99 as counters).
//   BM_NoticeFlood: status notices pushed by the peer in one burst, through
//     the connection thread, the receive buffer and the decode thread to the
//     notice callback (frames per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "KYVGProtoDecoding.h"
#include "ProtoClient.h"
#include "support/TestPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    int lastSession = -1;
    long notices = 0;

    static void OnResponse(KYV::KYVProtoMsg* m, void* user) {
        Waiter* self = static_cast<Waiter*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->lastSession = m->session_id;
        self->changed.notify_all();
    }
    static void OnNotice(KYV::KYVProtoMsg*, void* user) {
        Waiter* self = static_cast<Waiter*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->notices;
        self->changed.notify_all();
    }
    bool WaitSession(int id) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return lastSession == id; });
    }
    bool WaitNotices(long n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return notices >= n; });
    }
};

// A logged-in handle talking to its own peer.
struct Session {
    OrvaneTest::TestPeer peer;
    Waiter waiter;
    ProtoClientHandle* handle = nullptr;
    bool ok = false;

    explicit Session(int index) {
        if (!peer.Start(OrvaneTest::TestPeer::LoopbackAddress(index), 8097)) return;
        handle = ProtoClient_Create();
        ProtoClient_SetResponseCallback(handle, &Waiter::OnResponse, &waiter);
        ProtoClient_SetNotifyCallback(handle, &Waiter::OnNotice, &waiter);
        int id = ProtoClient_Login(handle, peer.Address().c_str(), 8097, "bench", "bench");
        ok = waiter.WaitSession(id);
    }
    ~Session() { ProtoClient_Destroy(&handle); }
};

void BM_RequestAnswerRoundTrip(benchmark::State& state) {
    Session session(1);
    if (!session.ok) {
        state.SkipWithError("no login answer from the peer");
        return;
    }
    session.peer.SetPageRows(static_cast<int>(state.range(0)));
    StationInfoMsg::PageOfBaseStationInfoRequest request;
    request.set_page_count(18);
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = Clock::now();
        int id = ProtoClient_GetPageOfBaseStation(session.handle, &request);
        if (!session.waiter.WaitSession(id)) {
            state.SkipWithError("answer lost");
            return;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_RequestAnswerRoundTrip)->Arg(0)->Arg(18)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void BM_NoticeFlood(benchmark::State& state) {
    Session session(2);
    if (!session.ok) {
        state.SkipWithError("no login answer from the peer");
        return;
    }
    const long burst = state.range(0);
    ServiceOpMsg::ServiceStatusMsg status;
    status.set_status(1);
    status.set_heart_beat(1);
    std::string frame(64, '\0');
    int length = 0;
    PackFrameToBuffer(2011, -1, &status, &frame[0], static_cast<int>(frame.size()), &length);
    frame.resize(static_cast<size_t>(length));
    std::string bytes;
    for (long i = 0; i < burst; ++i) bytes += frame;
    long total = 0;
    for (auto _ : state) {
        long before;
        {
            std::lock_guard<std::mutex> lock(session.waiter.mutex);
            before = session.waiter.notices;
        }
        session.peer.PushBytes(bytes);
        if (!session.waiter.WaitNotices(before + burst)) {
            state.SkipWithError("notices lost");
            return;
        }
        total += burst;
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.counters["frame_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_NoticeFlood)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
