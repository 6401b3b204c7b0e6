// Stream decode against protobuf's parse alone, over the same mixed stream of
// what a control server sends (1 MB and 10 MB):
//   BM_ParseAlone:    each frame's payload parsed into a fresh message of its
//                     type (new, parse, delete): the floor.
//   BM_ParseAloneOnArena: the same on a fresh arena of protobuf's defaults
//                     (the decoder parses onto an arena of its own).
//   BM_PlainLoop:     ParseFrameCallback over the stream in 20000-byte windows
//                     (sync search, both CRCs, parse, unknown-field drop,
//                     decoded message).
//   BM_DecodeStep:    the decode thread's step on the caller's thread, fed in
//                     chunks of one socket receive.
//   BM_ThreadedLayer: a real connection over loopback: the connection thread
//                     reads and appends, the decode thread decodes and calls
//                     back (wall time from the first byte sent to the last
//                     frame's callback, taken on the decode thread: the
//                     benchmark's own wake-up after it is not counted), and
//                     the decode thread's CPU time per run (decode_cpu_ms).
// Compare bytes_per_second of one run; scripts/bench_decode.sh prints the
// ratios.
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <google/protobuf/message.h>

#include "DecodeFramework.h"
#include "KYVGProtoDecoding.h"
#include "ProtoClient.h"
#include "RRFWClient.h"
#include "support/MixedStream.h"

namespace {

struct Stream {
    std::string bytes;
    size_t frames = 0;
    // Per frame: a message of its payload type, the payload and its length.
    struct Payload {
        const google::protobuf::Message* prototype;
        size_t offset;
        int length;
    };
    std::vector<Payload> payloads;
    std::vector<std::unique_ptr<KYV::KYVProtoMsg>> prototypes;
};

const Stream& StreamOf(size_t megabytes) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<Stream>> made(16);
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<Stream>& s = made[megabytes];
    if (s) return *s;
    s.reset(new Stream);
    s->bytes = OrvaneBench::MixedStream(megabytes * 1024 * 1024, &s->frames);
    // Walk the stream once with the decoder to find each payload and its type.
    size_t at = 0;
    for (;;) {
        const int window = static_cast<int>(std::min<size_t>(20000, s->bytes.size() - at));
        KYV::KYVProtoMsg* msg = nullptr;
        int consumed = 0;
        if (ParseFrameCallback(s->bytes.data() + at, window, &msg, &consumed)) {
            const char* frame = s->bytes.data() + at + FindFrameSync(s->bytes.data() + at, window);
            s->payloads.push_back({msg->payload, static_cast<size_t>(frame - s->bytes.data()) + KYV_FRAME_HEADER_LENGTH,
                                   static_cast<int>(ReadFrameU32(frame + 8))});
            s->prototypes.emplace_back(msg);
        }
        if (consumed <= 0) break;
        at += static_cast<size_t>(consumed);
    }
    return *s;
}

void Finish(benchmark::State& state, const Stream& s, size_t decoded) {
    if (decoded != s.frames) state.SkipWithError("not every frame decoded");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes.size()));
    state.counters["frames"] = static_cast<double>(s.frames);
}

// Each payload parsed into a fresh message of its type, on the heap or on a
// fresh arena.
void ParseEach(benchmark::State& state, bool onArena) {
    const Stream& s = StreamOf(static_cast<size_t>(state.range(0)));
    size_t decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        for (const Stream::Payload& p : s.payloads) {
            const char* bytes = s.bytes.data() + p.offset;
            if (onArena) {
                google::protobuf::Arena arena;
                if (p.prototype->New(&arena)->ParseFromArray(bytes, p.length)) ++decoded;
            } else {
                std::unique_ptr<google::protobuf::Message> m(p.prototype->New());
                if (m->ParseFromArray(bytes, p.length)) ++decoded;
            }
        }
    }
    Finish(state, s, decoded);
}

void BM_ParseAlone(benchmark::State& state) { ParseEach(state, false); }

void BM_ParseAloneOnArena(benchmark::State& state) { ParseEach(state, true); }

void BM_PlainLoop(benchmark::State& state) {
    const Stream& s = StreamOf(static_cast<size_t>(state.range(0)));
    size_t decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        size_t at = 0;
        for (;;) {
            const int window = static_cast<int>(std::min<size_t>(20000, s.bytes.size() - at));
            KYV::KYVProtoMsg* msg = nullptr;
            int consumed = 0;
            if (ParseFrameCallback(s.bytes.data() + at, window, &msg, &consumed)) {
                ++decoded;
                delete msg;
            }
            if (consumed <= 0) break;
            at += static_cast<size_t>(consumed);
        }
    }
    Finish(state, s, decoded);
}

std::atomic<size_t> g_Dispatched{0};
void CountAndDelete(KYV::KYVProtoMsg* message, void*) {
    g_Dispatched.fetch_add(1, std::memory_order_relaxed);
    delete message;
}

void BM_DecodeStep(benchmark::State& state) {
    const Stream& s = StreamOf(static_cast<size_t>(state.range(0)));
    DFW::DecodeFramework framework;  // no decode thread: the steps run here
    framework.InitWith(&ParseFrameCallback, &CountAndDelete, nullptr);
    const size_t chunk = RRFW::TCP_RECEIVE_SIZE;
    size_t decoded = 0;
    for (auto _ : state) {
        g_Dispatched = 0;
        for (size_t at = 0; at < s.bytes.size(); at += chunk) {
            framework.PushData(s.bytes.data() + at, static_cast<int>(std::min(chunk, s.bytes.size() - at)));
            while (framework.DecodeStep() > 0) {
            }
        }
        decoded = g_Dispatched.load();
    }
    Finish(state, s, decoded);
}

// The server end of the threaded run: a loopback listener that accepts one
// client and sends the stream on demand.
struct Sender {
    int listenFd = -1;
    int clientFd = -1;
    int port = 0;

    bool Listen() {
        listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listenFd, 1) != 0 || getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port = ntohs(address.sin_port);
        return port <= 65532;  // the client refuses higher ports
    }
    bool Accept() {
        clientFd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        return clientFd >= 0;
    }
    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = send(clientFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    ~Sender() {
        if (clientFd >= 0) close(clientFd);
        if (listenFd >= 0) close(listenFd);
    }
};

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Counts the frames the decode thread hands over; notes the decode thread's
// CPU time from the first frame's callback to the last one's and the time of
// the last, and wakes the waiting sender only when the whole stream is
// through, so the count costs no wake-up per frame.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<size_t> count{0};
    std::atomic<size_t> first{0};
    std::atomic<size_t> target{0};
    // Decode thread only until the wake-up, then read under the mutex.
    double firstCpuNs = 0;
    double decodeCpuNs = 0;
    std::chrono::steady_clock::time_point last;
    static void Dispatch(KYV::KYVProtoMsg* message, void* user) {
        delete message;
        Arrivals* self = static_cast<Arrivals*>(user);
        const size_t n = self->count.fetch_add(1) + 1;
        if (n == self->first.load()) self->firstCpuNs = ThreadCpuNs();
        if (n == self->target.load()) {
            const auto now = std::chrono::steady_clock::now();
            const double cpuNs = ThreadCpuNs();
            std::lock_guard<std::mutex> lock(self->mutex);
            self->decodeCpuNs += cpuNs - self->firstCpuNs;
            self->last = now;
            self->changed.notify_all();
        }
    }
};

void OnData(const char* data, int length, int64_t receivedMs, void* framework) {
    ProtoClient_OnReceive(data, length, static_cast<DFW::DecodeFramework*>(framework), receivedMs);
}

void BM_ThreadedLayer(benchmark::State& state) {
    const Stream& s = StreamOf(static_cast<size_t>(state.range(0)));
    Sender sender;
    if (!sender.Listen()) {
        state.SkipWithError("no loopback listener");
        return;
    }
    Arrivals arrivals;
    DFW::DecodeFramework* framework = DFW::DecodeFramework_Create();
    framework->InitWith(&ParseFrameCallback, &Arrivals::Dispatch, &arrivals);
    std::unique_ptr<RRFW::RRFWClient> client(new RRFW::RRFWClient);
    client->SetDataCallback(&OnData, framework);
    std::thread accepter([&] { sender.Accept(); });
    CommonDataChain* hello = CommonDataChain_New();
    CommonDataChain_Fill(hello, "hello", 5);
    bool connected = client->Init("127.0.0.1", sender.port) == 0 && client->Login(hello) == 0;
    CommonDataChain_Free(hello);
    accepter.join();
    if (!connected || sender.clientFd < 0) {
        state.SkipWithError("no loopback connection");
    } else {
        size_t decoded = 0;
        for (auto _ : state) {
            size_t before = arrivals.count.load();
            arrivals.first = before + 1;
            arrivals.target = before + s.frames;
            const auto start = std::chrono::steady_clock::now();
            if (!sender.Send(s.bytes)) {
                state.SkipWithError("send failed");
                break;
            }
            std::unique_lock<std::mutex> lock(arrivals.mutex);
            if (!arrivals.changed.wait_for(lock, std::chrono::seconds(60),
                                           [&] { return arrivals.count.load() >= before + s.frames; })) {
                state.SkipWithError("frames lost");
                break;
            }
            decoded = arrivals.count.load() - before;
            state.SetIterationTime(std::chrono::duration<double>(arrivals.last - start).count());
        }
        Finish(state, s, decoded);
        std::lock_guard<std::mutex> lock(arrivals.mutex);
        state.counters["decode_cpu_ms"] = arrivals.decodeCpuNs / 1e6 / static_cast<double>(state.iterations());
    }
    client.reset();  // joins the connection thread, which feeds the framework
    DFW::DecodeFramework_Destroy(&framework);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_ParseAlone)->Apply(Sizes);
BENCHMARK(BM_ParseAloneOnArena)->Apply(Sizes);
BENCHMARK(BM_PlainLoop)->Apply(Sizes);
BENCHMARK(BM_DecodeStep)->Apply(Sizes);
BENCHMARK(BM_ThreadedLayer)->Apply(Sizes)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
