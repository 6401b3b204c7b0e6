#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PlatformClock.h"
#include "RRFWClient.h"
#include "TcpClientConnection.h"
#include "support/LogCapture.h"
#include "support/TestPeer.h"
#include "support/WaitUntil.h"

namespace {

using RRFW::TcpClientConfig;
using RRFW::TcpClientConnection;

struct Owner : RRFW::ITcpInoutput {
    std::mutex mutex;
    std::condition_variable changed;
    std::string data;
    int closed = 0;
    void InputData(const char* d, int n, int64_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        data.append(d, static_cast<size_t>(n));
        changed.notify_all();
    }
    void ClosedEvent() override {
        std::lock_guard<std::mutex> lock(mutex);
        ++closed;
        changed.notify_all();
    }
    bool WaitClosed(int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return closed > 0; });
    }
    bool WaitData(size_t n, int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return data.size() >= n; });
    }
};

TcpClientConfig Config(const std::string& ip, int port, RRFW::ITcpInoutput* owner) {
    TcpClientConfig c;
    std::memset(&c, 0, sizeof(c));
    std::strncpy(c.ip, ip.c_str(), sizeof(c.ip) - 1);
    c.port = port;
    c.timeout = 3;
    c.owner = owner;
    c.connect_wait_ms = 20;
    c.connect_waits = 10;
    return c;
}

// Waits until the connection thread has settled in a state other than connecting.
int SettledState(TcpClientConnection& c, int ms = OrvaneTest::kSlowWorkMs) {
    OrvaneTest::WaitUntil([&] { return c.GetState() != RRFW::TCP_STATE_CONNECTING; }, ms);
    return c.GetState();
}

// Waits until the connection reaches a state (the close event comes before
// the thread's last state change).
bool WaitState(TcpClientConnection& c, int wanted, int ms = OrvaneTest::kSlowWorkMs) {
    return OrvaneTest::WaitUntil([&] { return c.GetState() == wanted; }, ms);
}

TEST(TcpClientConnectionInitTest, ChecksPortAddressAndTimeout) {
    struct Case {
        const char* name;
        const char* ip;
        int port;
        int timeout;
        int expected;
    };
    const Case cases[] = {
        {"port 0", "127.0.0.1", 0, 3, RRFW::TCP_ERR_PORT},
        {"port 65533", "127.0.0.1", 65533, 3, RRFW::TCP_ERR_PORT},
        {"port 65532 passes", "127.0.0.1", 65532, 3, RRFW::TCP_OK},
        {"empty ip", "", 8097, 3, RRFW::TCP_ERR_IP},
        {"host names are not resolved", "localhost", 8097, 3, RRFW::TCP_ERR_IP},
        {"timeout below one second", "127.0.0.1", 8097, 0, RRFW::TCP_ERR_TIMEOUT_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpClientConnection connection;
        TcpClientConfig config = Config(c.ip, c.port, nullptr);
        config.timeout = c.timeout;
        EXPECT_EQ(connection.Init(config), c.expected);
        EXPECT_EQ(connection.GetErrorCode(), c.expected);
    }
}

TEST(TcpClientConnectionTest, SecondInitAndSecondStartAreRefusedWhileRunning) {
    OrvaneTest::NonAcceptingServer server;
    std::string ip = OrvaneTest::TestPeer::LoopbackAddress(1);
    ASSERT_TRUE(server.Start(ip, 8097));
    TcpClientConnection connection;
    TcpClientConfig config = Config(ip, 8097, nullptr);
    ASSERT_EQ(connection.Init(config), 0);
    ASSERT_TRUE(connection.Start());
    EXPECT_FALSE(connection.Start());
    EXPECT_EQ(connection.Init(config), RRFW::TCP_ERR_RUNNING);
}

TEST(TcpClientConnectionTest, RefusedLoopbackConnectFailsAtOnceOnThisPlatform) {
    TcpClientConnection connection;
    TcpClientConfig config = Config(OrvaneTest::TestPeer::LoopbackAddress(2), 8097, nullptr);
    // One long wait: a busy machine may deliver the loopback reset late, and
    // only a reset that comes after the last wait is reported as a time-out.
    config.connect_wait_ms = 2000;
    config.connect_waits = 1;
    ASSERT_EQ(connection.Init(config), 0);
    ASSERT_TRUE(connection.Start());
    EXPECT_EQ(SettledState(connection), RRFW::TCP_STATE_CONNECT_FAILED);
    // Linux refuses at the connect call (8), usually before the first wait
    // (9), or during the wait when the reset comes late (7). Windows reports
    // 5 after a one-second wait; here 5 would be a refusal taken for silence.
    const int code = connection.GetErrorCode();
    EXPECT_TRUE(code == RRFW::TCP_ERR_NOT_BLOCK || code == RRFW::TCP_ERR_INNER_2 || code == RRFW::TCP_ERR_REFUSED)
        << "code " << code;
    EXPECT_EQ(connection.SendMsg("x", 1), -1);
}

TEST(TcpClientConnectionTest, ServerThatNeverAcceptsTimesOutAfterTheWaits) {
    OrvaneTest::NonAcceptingServer server;
    std::string ip = OrvaneTest::TestPeer::LoopbackAddress(3);
    ASSERT_TRUE(server.Start(ip, 8097));
    TcpClientConnection connection;
    ASSERT_EQ(connection.Init(Config(ip, 8097, nullptr)), 0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(connection.Start());
    EXPECT_EQ(SettledState(connection), RRFW::TCP_STATE_CONNECT_FAILED);
    EXPECT_EQ(connection.GetErrorCode(), RRFW::TCP_ERR_CONNECT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * 20 - 5));
}

TEST(TcpClientConnectionTest, StopEndsAConnectWaitAtOnce) {
    OrvaneTest::NonAcceptingServer server;
    std::string ip = OrvaneTest::TestPeer::LoopbackAddress(4);
    ASSERT_TRUE(server.Start(ip, 8097));
    auto connection = std::make_unique<TcpClientConnection>();
    TcpClientConfig config = Config(ip, 8097, nullptr);
    // One wait far longer than the bound below: a Stop that does not end the
    // wait shows as 10 s, a stalled thread only as a few hundred ms.
    config.connect_wait_ms = 10000;
    config.connect_waits = 1;
    ASSERT_EQ(connection->Init(config), 0);
    ASSERT_TRUE(connection->Start());
    auto start = std::chrono::steady_clock::now();
    connection->Stop();
    connection.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 3000);
}

class ConnectedTest : public ::testing::TestWithParam<bool> {};

TEST_P(ConnectedTest, PeerCloseOrResetRaisesTheCloseEventOnceAndSendingAfterIsHarmless) {
    const bool reset = GetParam();
    OrvaneTest::TestPeer peer;
    ASSERT_TRUE(peer.Start(OrvaneTest::TestPeer::LoopbackAddress(reset ? 6 : 5), 8097));
    Owner owner;
    TcpClientConnection connection;
    ASSERT_EQ(connection.Init(Config(peer.Address(), 8097, &owner)), 0);
    ASSERT_TRUE(connection.Start());
    ASSERT_EQ(SettledState(connection), RRFW::TCP_STATE_CONNECTED);
    ASSERT_TRUE(peer.WaitForConnections(1, OrvaneTest::kSlowWorkMs));
    ASSERT_TRUE(peer.PushBytes("hello"));
    ASSERT_TRUE(owner.WaitData(5, OrvaneTest::kSlowWorkMs));
    peer.CloseClient(reset);
    ASSERT_TRUE(owner.WaitClosed(OrvaneTest::kSlowWorkMs));
    EXPECT_TRUE(WaitState(connection, RRFW::TCP_STATE_IDLE));
    EXPECT_EQ(connection.GetErrorCode(), RRFW::TCP_ERR_CLOSED);
    // The socket is gone on the other side: no SIGPIPE, just a failed send.
    for (int i = 0; i < 3; ++i) connection.SendMsg("late", 4);
    std::lock_guard<std::mutex> lock(owner.mutex);
    EXPECT_EQ(owner.closed, 1);
}

INSTANTIATE_TEST_SUITE_P(CloseKinds, ConnectedTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Reset" : "Close"; });

TEST(TcpClientConnectionTest, ConnectionBeingStoppedRaisesNoCloseEvent) {
    OrvaneTest::TestPeer peer;
    ASSERT_TRUE(peer.Start(OrvaneTest::TestPeer::LoopbackAddress(7), 8097));
    Owner owner;
    {
        TcpClientConnection connection;
        ASSERT_EQ(connection.Init(Config(peer.Address(), 8097, &owner)), 0);
        ASSERT_TRUE(connection.Start());
        ASSERT_EQ(SettledState(connection), RRFW::TCP_STATE_CONNECTED);
        connection.Stop();
        peer.CloseClient(false);
    }
    EXPECT_EQ(owner.closed, 0);
}

TEST(TcpClientConnectionTest, SendPutsTheWholeBufferOnTheWire) {
    OrvaneTest::TestPeer peer;
    ASSERT_TRUE(peer.Start(OrvaneTest::TestPeer::LoopbackAddress(8), 8097));
    TcpClientConnection connection;
    ASSERT_EQ(connection.Init(Config(peer.Address(), 8097, nullptr)), 0);
    ASSERT_TRUE(connection.Start());
    ASSERT_EQ(SettledState(connection), RRFW::TCP_STATE_CONNECTED);
    EXPECT_EQ(connection.SendMsg(nullptr, 4), -1);
    EXPECT_EQ(connection.SendMsg("x", 0), -1);
    // A large buffer goes out whole, across many partial sends.
    std::string big(4 * 1024 * 1024, 'q');
    EXPECT_EQ(connection.SendMsg(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
}

// Holds the connection thread in its first InputData until released, as a
// stopped process would: what the peer sends meanwhile waits in the socket.
struct HeldOwner : RRFW::ITcpInoutput {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    std::vector<std::pair<std::string, int64_t>> chunks;  // bytes, received at
    void InputData(const char* d, int n, int64_t receivedMs) override {
        std::unique_lock<std::mutex> lock(mutex);
        chunks.emplace_back(std::string(d, static_cast<size_t>(n)), receivedMs);
        holding = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::milliseconds(OrvaneTest::kSlowWorkMs), [this] { return released; });
    }
    void ClosedEvent() override {}
    bool WaitHolding() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(OrvaneTest::kSlowWorkMs), [this] { return holding; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool WaitBytes(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(OrvaneTest::kSlowWorkMs), [&] {
            size_t total = 0;
            for (const auto& chunk : chunks) total += chunk.first.size();
            return total >= n;
        });
    }
};

// Bytes read long after they came carry the time they reached this host
// (the kernel's receive stamp), not the time the thread read them.
TEST(TcpClientConnectionTest, BytesReadLateCarryTheirArrival) {
    OrvaneTest::TestPeer peer;
    ASSERT_TRUE(peer.Start(OrvaneTest::TestPeer::LoopbackAddress(10), 8097));
    HeldOwner owner;
    TcpClientConnection connection;
    ASSERT_EQ(connection.Init(Config(peer.Address(), 8097, &owner)), 0);
    ASSERT_TRUE(connection.Start());
    ASSERT_EQ(SettledState(connection), RRFW::TCP_STATE_CONNECTED);
    ASSERT_TRUE(peer.WaitForConnections(1, OrvaneTest::kSlowWorkMs));
    ASSERT_TRUE(peer.PushBytes("first"));
    ASSERT_TRUE(owner.WaitHolding());
    const int64_t before = MonotonicMs();
    ASSERT_TRUE(peer.PushBytes("late"));
    const int64_t after = MonotonicMs();
    // The reading stays held a while after the bytes came: twice the bound
    // below, which leaves room for a stalled thread.
    constexpr int kHeldMs = 1500;
    while (MonotonicMs() - after < kHeldMs) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int64_t released = MonotonicMs();
    owner.Release();
    ASSERT_TRUE(owner.WaitBytes(9));
    std::lock_guard<std::mutex> lock(owner.mutex);
    ASSERT_EQ(owner.chunks.size(), 2u);
    EXPECT_EQ(owner.chunks[1].first, "late");
    const int64_t receivedMs = owner.chunks[1].second;
    // Rounded to the millisecond on two clocks. A busy machine may deliver
    // loopback bytes after the send returned, and a stall between the two
    // clock readings that turn the stamp into monotonic time makes it later.
    EXPECT_GE(receivedMs, before - 2);
    EXPECT_LT(receivedMs, after + kHeldMs / 2);
    EXPECT_LT(receivedMs, released);
}

// What a client reports to its manager.
struct Sink : RRFW::IRRFWClientEvent {
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> closed;  // ip, port
    void NCClosedEvent(const char* ip, int port) override {
        std::lock_guard<std::mutex> lock(mutex);
        closed.emplace_back(ip, port);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return closed.size();
    }
};

TEST(RRFWClientTest, TheCloseEventCarriesTheAddressAndPortOfInit) {
    OrvaneTest::TestPeer peer;
    ASSERT_TRUE(peer.Start(OrvaneTest::TestPeer::LoopbackAddress(9), 8097));
    Sink sink;
    RRFW::RRFWClient client;
    RRFW::RRFWClientTimings timings;
    timings.connectWaitMs = 20;
    timings.loginPollMs = 5;
    client.SetTimings(timings);
    client.SetEventSink(&sink);
    ASSERT_EQ(client.Init(peer.Address().c_str(), 8097), 0);
    CommonDataChain* frame = CommonDataChain_New();
    ASSERT_EQ(CommonDataChain_Fill(frame, "login", 5), 0);
    EXPECT_EQ(client.Login(frame), 0);
    CommonDataChain_Free(frame);
    ASSERT_TRUE(peer.WaitForConnections(1, OrvaneTest::kSlowWorkMs));
    peer.CloseClient(false);
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return sink.Count() > 0; }));
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_EQ(sink.closed, (std::vector<std::pair<std::string, int>>{{peer.Address(), 8097}}));
}

TEST(RRFWClientTest, SendDataOnAClientNeverInitialisedSendsAndLogsNothing) {
    OrvaneTest::LogCapture log;
    ASSERT_TRUE(log.Ok());
    const size_t linesBefore = log.Lines().size();
    {
        RRFW::RRFWClient client;
        CommonDataChain* chain = CommonDataChain_New();  // one empty node: a client that
        client.SendData(chain);                          // walked it would log "buffer len <=0"
        client.SendData(nullptr);
        CommonDataChain_Free(chain);
        EXPECT_EQ(log.Lines().size(), linesBefore);
    }
    // Its destructor logs its start and end, nothing more.
    EXPECT_EQ(log.Texts("RRFW::"), (std::vector<std::string>{"RRFW::RRFWClient::~RRFWClient:start",
                                                             "RRFW::RRFWClient::~RRFWClient:end"}));
}

}  // namespace
