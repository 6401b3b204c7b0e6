// Connection layer over loopback, at the handle level, against the test peer:
//   BM_RequestAnswerRoundTrip: a request sent through ProtoClient_* until its
//     answer reaches the response callback, 5000 times on one handle (median
//     and p99 as counters; the table of answers is emptied between batches).
//   BM_NoticeFlood: status notices pushed by the peer in one burst, through
//     the connection thread, the receive buffer and the decode thread to the
//     notice callback (frames per second).
//   BM_ManagerAtRest: what the client managers cost while there is little
//     work: two handles as the window has them, neither logged in, or the
//     first logged in with three page requests and one server notice a
//     second. Counters: the managers' loop threads' CPU (% of a core) and
//     wake-ups a second, and, not logged in, the CPU of all threads of the
//     two handles (everything but the benchmark's own thread).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KYVGProtoDecoding.h"
#include "PlatformThread.h"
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
    // The handle keeps every answer, and its table takes at most
    // SESSION_TABLE_MAX_ANSWERS: past that, answers are dropped unseen. A
    // client refreshing three tables a second holds a few hundred, so the
    // answers of each batch are removed, untimed, before the next batch.
    SessionTable* table = ProtoClient_GetRRFW(session.handle)->table;
    const size_t batch = 1000;
    std::vector<int> stored;
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = Clock::now();
        int id = ProtoClient_GetPageOfBaseStation(session.handle, &request);
        if (!session.waiter.WaitSession(id)) {
            state.SkipWithError("answer lost");
            return;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        stored.push_back(id);
        if (stored.size() >= batch) {
            state.PauseTiming();
            // The answer is stored just after its callback: the newest one
            // may not be there yet and waits for the next batch.
            stored.erase(std::remove_if(stored.begin(), stored.end(), [&](int s) { return table->Remove(s); }),
                         stored.end());
            state.ResumeTiming();
        }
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

// CPU time of one thread of this process in ns, and its voluntary context
// switches (each one a sleep that something ended).
struct ThreadUse {
    double cpuNs = 0;
    double wakes = 0;
};

ThreadUse ReadThreadUse(long threadId) {
    ThreadUse use;
    const std::string task = "/proc/self/task/" + std::to_string(threadId);
    std::ifstream schedstat(task + "/schedstat");
    schedstat >> use.cpuNs;
    std::ifstream status(task + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0) use.wakes = std::stod(line.substr(key.size()));
    return use;
}

// CPU time in ns of every thread of the process but the calling one (the
// scheduler's own count: the rusage figures move in whole timer ticks).
double OtherThreadsCpuNs() {
    const long self = CurrentThreadId();
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.' || std::atol(entry->d_name) == self) continue;
        total += ReadThreadUse(std::atol(entry->d_name)).cpuNs;
    }
    closedir(tasks);
    return total;
}

void BM_ManagerAtRest(benchmark::State& state) {
    const bool loggedIn = state.range(0) != 0;
    const int seconds = 10;
    std::unique_ptr<Session> session;
    ProtoClientHandle* first = nullptr;
    if (loggedIn) {
        session.reset(new Session(3));
        if (!session->ok) {
            state.SkipWithError("no login answer from the peer");
            return;
        }
        session->peer.SetPageRows(18);
        session->peer.StartStatusNotices(1000);
        first = session->handle;
    } else {
        first = ProtoClient_Create();
    }
    ProtoClientHandle* second = ProtoClient_Create();  // the PPP-RA handle: never logged in
    std::vector<long> loops;
    for (ProtoClientHandle* h : {first, second}) {
        RRFW::RRFWClientMgr* manager = ProtoClient_GetRRFW(h)->manager;
        while (manager->LoopThreadId() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loops.push_back(manager->LoopThreadId());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // threads settle into their waits
    StationInfoMsg::PageOfBaseStationInfoRequest page;
    page.set_page_count(18);
    double cpuNs = 0;
    double wakes = 0;
    double handlesNs = 0;
    double wallNs = 0;
    for (auto _ : state) {
        std::vector<ThreadUse> before;
        for (long id : loops) before.push_back(ReadThreadUse(id));
        const double handlesBefore = OtherThreadsCpuNs();
        const auto start = Clock::now();
        for (int s = 0; s < seconds; ++s) {
            if (loggedIn)
                for (int table = 0; table < 3; ++table) ProtoClient_GetPageOfBaseStation(first, &page);
            std::this_thread::sleep_until(start + std::chrono::seconds(s + 1));
        }
        wallNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        handlesNs += OtherThreadsCpuNs() - handlesBefore;
        for (size_t i = 0; i < loops.size(); ++i) {
            ThreadUse after = ReadThreadUse(loops[i]);
            cpuNs += after.cpuNs - before[i].cpuNs;
            wakes += after.wakes - before[i].wakes;
        }
    }
    state.counters["managers_cpu_pct"] = 100.0 * cpuNs / wallNs;
    state.counters["manager_wakes_per_s"] = wakes / (wallNs / 1e9) / static_cast<double>(loops.size());
    if (!loggedIn) state.counters["handles_cpu_pct"] = 100.0 * handlesNs / wallNs;
    ProtoClient_Destroy(&second);
    if (!loggedIn) ProtoClient_Destroy(&first);
}
BENCHMARK(BM_ManagerAtRest)
    ->ArgName("logged_in")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
