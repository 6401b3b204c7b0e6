#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KYVGProtoDecoding.h"
#include "ProtoClient.h"
#include "support/LogCapture.h"
#include "support/TestPeer.h"
#include "support/WaitUntil.h"

// Sanitizers bring their own allocator: glibc's heap figures and the
// resident size then say nothing about the client's frees.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_PLAIN_ALLOCATOR 0
#else
#define ORVANE_PLAIN_ALLOCATOR 1
#endif

namespace {

using OrvaneTest::PeerFrame;
using OrvaneTest::TestPeer;

// What reached the two callbacks, in order.
struct Calls {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> responses;  // kind, session id
    std::vector<int> notices;                    // kind
    int responseRows = -1;

    static void OnResponse(KYV::KYVProtoMsg* m, void* user) {
        Calls* self = static_cast<Calls*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->responses.emplace_back(m->GetMsgKind(), m->session_id);
        if (auto* page = dynamic_cast<StationInfoMsg::BaseStationInfoResponse*>(m->payload))
            self->responseRows = page->base_station_info_size();
        self->changed.notify_all();
    }
    static void OnNotice(KYV::KYVProtoMsg* m, void* user) {
        Calls* self = static_cast<Calls*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->notices.push_back(m->GetMsgKind());
        self->changed.notify_all();
    }
    bool WaitResponses(size_t n, int ms = OrvaneTest::kSlowWorkMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return responses.size() >= n; });
    }
    bool WaitNotices(size_t n, int ms = OrvaneTest::kSlowWorkMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return notices.size() >= n; });
    }
    size_t CountNotices(int kind) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count(notices.begin(), notices.end(), kind));
    }
    bool WaitNoticeOfKind(int kind, size_t n, int ms = OrvaneTest::kSlowWorkMs) {
        return OrvaneTest::WaitUntil([&] { return CountNotices(kind) >= n; }, ms);
    }
};

// Records the pauses between login attempts; optionally holds the manager in
// its first pause until released.
struct Sleeper {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> pauses;
    bool hold = false;
    bool released = false;

    std::function<bool(int)> Fn() {
        return [this](int ms) {
            std::unique_lock<std::mutex> lock(mutex);
            pauses.push_back(ms);
            changed.notify_all();
            if (hold) changed.wait(lock, [&] { return released; });
            return true;
        };
    }
    bool WaitPauses(size_t n, int ms = OrvaneTest::kSlowWorkMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pauses.size() >= n; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

ProtoClientOptions ShortTimings(Sleeper* sleeper = nullptr) {
    ProtoClientOptions options;
    options.rrfw.client.connectWaitMs = 20;
    options.rrfw.client.loginPollMs = 5;
    if (sleeper) options.rrfw.sleeper = sleeper->Fn();
    return options;
}

// Waits until the manager reports status (GetStatusAndError).
bool WaitStatus(ProtoClientHandle* handle, int wanted, int* error = nullptr, int ms = OrvaneTest::kSlowWorkMs) {
    int status = -1;
    int err = 0;
    bool reached = OrvaneTest::WaitUntil(
        [&] {
            ProtoClient_GetStatus(handle, &status, &err);
            return status == wanted;
        },
        ms);
    if (reached && error) *error = err;
    return reached;
}

// Destroys a handle when the test body ends, an early return of a failed
// assertion included: first the sleeper is released (a held manager would keep
// the destroy waiting), then the handle goes while the sleeper it calls lives.
struct HandleGuard {
    ProtoClientHandle*& handle;
    Sleeper& sleeper;
    ~HandleGuard() {
        sleeper.Release();
        ProtoClient_Destroy(&handle);
    }
};

StationInfoMsg::PageOfBaseStationInfoRequest Page(int start) {
    StationInfoMsg::PageOfBaseStationInfoRequest request;
    request.set_start_index(start);
    request.set_page_count(18);
    return request;
}

class ProtoClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int next = 20;
        ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(next++), 8097));
    }
    void TearDown() override {
        sleeper.Release();
        ProtoClient_Destroy(&handle);
    }
    void Create(const ProtoClientOptions& options) {
        handle = ProtoClient_CreateWithOptions(options);
        ASSERT_NE(handle, nullptr);
        ProtoClient_SetResponseCallback(handle, &Calls::OnResponse, &calls);
        ProtoClient_SetNotifyCallback(handle, &Calls::OnNotice, &calls);
    }
    int Login() { return ProtoClient_Login(handle, peer.Address().c_str(), 8097, "operator", "secret"); }

    TestPeer peer;
    Calls calls;
    Sleeper sleeper;  // outlives the handle, which TearDown destroys
    // A clock a case may give the table of answers: its sweeper reads it until
    // TearDown destroys the handle, after the case's own locals are gone.
    std::atomic<int64_t> tableNowMs{1000000};
    ProtoClientHandle* handle = nullptr;
};

TEST_F(ProtoClientTest, LoginGoesFirstAndSendsQueuedDuringItFollowInOrder) {
    Create(ShortTimings());
    int login = Login();
    auto p1 = Page(0), p2 = Page(18);
    int s1 = ProtoClient_GetPageOfBaseStation(handle, &p1);
    int s2 = ProtoClient_GetPageOfBaseStation(handle, &p2);
    int s3 = ProtoClient_GetServerVersion(handle, &p1);
    EXPECT_EQ(s1, login + 1);
    EXPECT_EQ(s2, login + 2);
    ASSERT_TRUE(peer.WaitForFrames(4, OrvaneTest::kSlowWorkMs));
    std::vector<PeerFrame> frames = peer.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].kind, 1);
    EXPECT_EQ(frames[0].sessionId, login);
    LoginMsg::LoginRequest request;
    ASSERT_TRUE(request.ParseFromString(frames[0].payload));
    EXPECT_EQ(request.login_name(), "operator");
    EXPECT_EQ(request.port(), 8097u);
    EXPECT_EQ(frames[1].sessionId, s1);
    EXPECT_EQ(frames[2].sessionId, s2);
    EXPECT_EQ(frames[3].sessionId, s3);
    EXPECT_EQ(frames[3].kind, 21);
    ASSERT_TRUE(calls.WaitResponses(4));
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.responses[0], std::make_pair(1001, login));
}

TEST_F(ProtoClientTest, AnswerReachesTheResponseCallbackThenItsStoredCopyIsIndependent) {
    peer.SetPageRows(3);
    Create(ShortTimings());
    Login();
    auto page = Page(0);
    int id = ProtoClient_GetPageOfBaseStation(handle, &page);
    ASSERT_TRUE(calls.WaitResponses(2));
    {
        std::lock_guard<std::mutex> lock(calls.mutex);
        EXPECT_EQ(calls.responses[1], std::make_pair(1004, id));
        EXPECT_EQ(calls.responseRows, 3);
        EXPECT_TRUE(calls.notices.empty());
    }
    // Stored after the callback ran, on the decode thread: poll like the window does.
    Tavrel::LogRoot* found = nullptr;
    OrvaneTest::WaitUntil([&] { return (found = ProtoClient_FindSession(handle, id)) != nullptr; }, 5000);
    ASSERT_NE(found, nullptr);
    auto* copy = static_cast<KYV::KYVProtoMsg*>(found);
    EXPECT_EQ(copy->GetMsgKind(), 1004);
    auto* answer = dynamic_cast<StationInfoMsg::BaseStationInfoResponse*>(copy->payload);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->base_station_info_size(), 3);
    answer->clear_base_station_info();
    delete found;
    Tavrel::LogRoot* again = ProtoClient_FindSession(handle, id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<StationInfoMsg::BaseStationInfoResponse*>(static_cast<KYV::KYVProtoMsg*>(again)->payload)
                  ->base_station_info_size(),
              3);
    delete again;
}

TEST_F(ProtoClientTest, NoticeReachesOnlyTheNoticeCallbackAndAnEchoedRequestNoCallback) {
    Create(ShortTimings());
    Login();
    ASSERT_TRUE(calls.WaitResponses(1));
    StationInfoMsg::PageOfBaseStationInfoRequest echoed = Page(0);
    ASSERT_TRUE(peer.PushFrame(4, 777, echoed));  // a request kind sent back
    ServiceOpMsg::ServiceStatusMsg status;
    status.set_heart_beat(1);
    ASSERT_TRUE(peer.PushNotice(2011, status));
    ASSERT_TRUE(calls.WaitNotices(1));
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.notices, std::vector<int>{2011});
    EXPECT_EQ(calls.responses.size(), 1u) << "only the login answer";
    EXPECT_EQ(ProtoClient_FindSession(handle, 777), nullptr);
    EXPECT_EQ(ProtoClient_FindSession(handle, -1), nullptr);
}

TEST_F(ProtoClientTest, StatusNoticesFlowUntilThePeerStopsThemAndNoneComeAfter) {
    Create(ShortTimings());
    Login();
    peer.StartStatusNotices(5);
    ASSERT_TRUE(calls.WaitNotices(5));
    peer.StopStatusNotices();
    // A marker notice after the stop: every status notice sent before it has
    // arrived once it has. Then a stretch of twenty periods, and a second marker.
    UpdClientInfoMsg::UpdLogInfoNotify marker;
    ASSERT_TRUE(peer.PushNotice(2010, marker));
    ASSERT_TRUE(calls.WaitNoticeOfKind(2010, 1));
    const size_t statusAtStop = calls.CountNotices(2011);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(peer.PushNotice(2010, marker));
    ASSERT_TRUE(calls.WaitNoticeOfKind(2010, 2));
    EXPECT_EQ(calls.CountNotices(2011), statusAtStop);
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.notices.back(), 2010);
    EXPECT_EQ(calls.notices[calls.notices.size() - 2], 2010) << "nothing between the two markers";
}

// The manager's log of a login that finds nobody, and of a login whose
// connection the server then closes.
struct ManagerLogCase {
    const char* name;
    bool listening;
    std::vector<std::string> lines;  // "%IP%" stands for the address dialled
};

void PrintTo(const ManagerLogCase& c, std::ostream* out) { *out << c.name; }

class ManagerLogTest : public ::testing::TestWithParam<ManagerLogCase> {};

TEST_P(ManagerLogTest, LoginAttemptsCloseAndLogoutAreLogged) {
    static int next = 80;
    TestPeer peer;
    std::string ip = TestPeer::LoopbackAddress(next++);
    if (GetParam().listening) {
        ASSERT_TRUE(peer.Start(ip, 8097));
    }
    Sleeper sleeper;
    ProtoClientHandle* handle = ProtoClient_CreateWithOptions(ShortTimings(&sleeper));
    HandleGuard guard{handle, sleeper};
    OrvaneTest::LogCapture log;
    ASSERT_TRUE(log.Ok());
    ProtoClient_Login(handle, ip.c_str(), 8097, "operator", "secret");
    if (GetParam().listening) {
        ASSERT_TRUE(WaitStatus(handle, 2));
        ASSERT_TRUE(peer.WaitForKind(1, OrvaneTest::kSlowWorkMs));
        peer.CloseClient(false);
    }
    std::vector<std::string> expected;
    for (std::string line : GetParam().lines) {
        size_t at = line.find("%IP%");
        if (at != std::string::npos) line.replace(at, 4, ip);
        expected.push_back(line);
    }
    std::vector<std::string> got;
    OrvaneTest::WaitUntil(
        [&] {
            got = log.Texts("RRFW::RRFWClientMgr::");
            return got.size() >= expected.size();
        },
        OrvaneTest::kSlowWorkMs);
    // The loop and the connection thread each log in their own order; between
    // them only the close's push comes before the logout it causes.
    auto only = [](const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
        return kept;
    };
    for (const char* thread : {"RRFW::RRFWClientMgr::Loop:", "RRFW::RRFWClientMgr::NCClosedEvent:"})
        EXPECT_EQ(only(got, thread), only(expected, thread));
    EXPECT_EQ(got.size(), expected.size());
    auto at = [&](const char* text) {
        return std::find_if(got.begin(), got.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(at("push logout event") <= at("loginout"));
}

const char* const kLoopLog = "RRFW::RRFWClientMgr::Loop:";

INSTANTIATE_TEST_SUITE_P(
    Logins, ManagerLogTest,
    ::testing::Values(
        ManagerLogCase{"NobodyListens",
                       false,
                       {
                           std::string(kLoopLog) + "Client login start 0, ip=%IP%, port = 8097",
                           std::string(kLoopLog) + "send login msg fail, ip=%IP%, port=8097",
                           std::string(kLoopLog) + "send login msg again, , ip=%IP%, port=8097",
                           std::string(kLoopLog) + "Client login start 1, ip=%IP%, port = 8097",
                           std::string(kLoopLog) + "send login msg fail, ip=%IP%, port=8097",
                           std::string(kLoopLog) + "send login msg again, , ip=%IP%, port=8097",
                           std::string(kLoopLog) + "Client login start 2, ip=%IP%, port = 8097",
                           std::string(kLoopLog) + "send login msg fail, ip=%IP%, port=8097",
                           std::string(kLoopLog) + "send login msg again, , ip=%IP%, port=8097",
                           std::string(kLoopLog) + "Client login start 3, ip=%IP%, port = 8097",
                           std::string(kLoopLog) + "send login msg fail, ip=%IP%, port=8097",
                       }},
        ManagerLogCase{"ServerClosesAfterLogin",
                       true,
                       {
                           std::string(kLoopLog) + "Client login start 0, ip=%IP%, port = 8097",
                           std::string(kLoopLog) + "send login msg ok, ip=%IP%, port=8097",
                           "RRFW::RRFWClientMgr::NCClosedEvent:start",
                           "RRFW::RRFWClientMgr::NCClosedEvent:push logout event, status = 2",
                           "RRFW::RRFWClientMgr::NCClosedEvent:end",
                           std::string(kLoopLog) + "loginout ip=%IP%, port = 8097",
                       }}),
    [](const ::testing::TestParamInfo<ManagerLogCase>& info) { return info.param.name; });

// GetStatusAndError by the event at the front of the queue, and the status
// that a close event logs. The manager is not started, so what is pushed stays.
TEST(RRFWClientMgrStatusTest, TheFrontEventGivesTheStatusAndTheCloseEventLogsIt) {
    enum Push { LOGIN, LOGOUT, SEND };
    struct Case {
        const char* name;
        std::vector<Push> queued;
        int status;
    };
    const Case cases[] = {
        {"nothing queued, never logged in", {}, 0},
        {"a login at the front", {LOGIN, SEND}, 1},
        {"a logout at the front", {LOGOUT, LOGIN}, 5},
        {"a send at the front", {SEND, LOGOUT}, 2},
    };
    const char frame[] = "frame";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RRFW::RRFWClientMgr manager;
        for (Push p : c.queued) {
            if (p == LOGIN) manager.PushLogin("127.0.0.1", 8097, frame, sizeof(frame));
            if (p == LOGOUT) manager.PushLogout();
            if (p == SEND) manager.PushSend(frame, sizeof(frame));
        }
        int status = -1;
        int error = -1;
        manager.GetStatusAndError(&status, &error);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(error, 0);
        OrvaneTest::LogCapture log;
        ASSERT_TRUE(log.Ok());
        manager.NCClosedEvent("127.0.0.1", 8097);
        EXPECT_EQ(log.Texts("RRFW::RRFWClientMgr::NCClosedEvent:"),
                  (std::vector<std::string>{
                      "RRFW::RRFWClientMgr::NCClosedEvent:start",
                      "RRFW::RRFWClientMgr::NCClosedEvent:push logout event, status = " + std::to_string(c.status),
                      "RRFW::RRFWClientMgr::NCClosedEvent:end"}));
        EXPECT_EQ(manager.QueuedEvents(), c.queued.size() + 1);
    }
}

TEST_F(ProtoClientTest, PeerCloseOrResetLogsOutAndLaterSendsAreHarmless) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        ProtoClient_Destroy(&handle);
        Create(ShortTimings());
        Login();
        ASSERT_TRUE(WaitStatus(handle, 2));
        ASSERT_TRUE(peer.WaitForKind(1, OrvaneTest::kSlowWorkMs));
        peer.CloseClient(reset);
        ASSERT_TRUE(WaitStatus(handle, 0)) << "a closed connection becomes a logout";
        auto page = Page(0);
        for (int i = 0; i < 5; ++i) EXPECT_GT(ProtoClient_GetPageOfBaseStation(handle, &page), 0);
        EXPECT_TRUE(WaitStatus(handle, 0));
        peer.ClearFrames();
    }
}

TEST_F(ProtoClientTest, LoginAfterACloseIsNotLoggedOutByTheStaleClose) {
    Create(ShortTimings());
    Login();
    ASSERT_TRUE(WaitStatus(handle, 2));
    peer.CloseClient(false);
    Login();  // the window's relogin, racing the close event
    ASSERT_TRUE(peer.WaitForConnections(2, OrvaneTest::kSlowWorkMs));
    ASSERT_TRUE(WaitStatus(handle, 2));
    auto page = Page(0);
    int id = ProtoClient_GetPageOfBaseStation(handle, &page);
    PeerFrame got;
    ASSERT_TRUE(peer.WaitForKind(4, OrvaneTest::kSlowWorkMs, &got));
    EXPECT_EQ(got.sessionId, id);
    EXPECT_TRUE(peer.HasClient());
}

// Resident memory of this process, in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// A server that floods the client with large answers: the table stops at its
// cap (what passes it reaches no callback and is not stored, and one line says
// so), the sweep gives the memory back, and answers arrive again afterwards.
TEST_F(ProtoClientTest, AFloodOfLargeAnswersStopsAtTheCapAndTheSweepGivesTheMemoryBack) {
    std::atomic<int64_t>& now = tableNowMs;
    ProtoClientOptions options = ShortTimings();
    options.table.clockMs = [this] { return tableNowMs.load(); };
    options.table.tickMs = 1;  // sweeps whenever the clock says so
    options.table.maxBytes = 80u * 1024 * 1024;
    Create(options);
    OrvaneTest::LogCapture log;
    ASSERT_TRUE(log.Ok());
    // 9,900 empty rows: a 19.8 KB payload that decodes to more than 1 MB.
    StationInfoMsg::BaseStationInfoResponse flood;
    for (int i = 0; i < 9900; ++i) flood.add_base_station_info();
    SessionTable* table = ProtoClient_GetRRFW(handle)->table;
    const size_t heapAtStart = HeapInUse();
    const size_t residentAtStart = ResidentBytes();
    EXPECT_EQ(table->StoredBytes(), 0u);

    Login();
    ASSERT_TRUE(calls.WaitResponses(1));
    const int sent = 80;
    const int firstId = 900000;
    for (int i = 0; i < sent; ++i) ASSERT_TRUE(peer.PushFrame(1004, firstId + i, flood));
    const auto counted = [&] {
        std::lock_guard<std::mutex> lock(calls.mutex);
        return calls.responses.size() - 1 + table->RefusedAnswers();
    };
    // A chunk the decode framework dropped for want of room (a decode thread
    // starved for seconds) takes answers with it that are never counted: the
    // wait ends there, and the row says so instead of running out of time.
    const DFW::DecodeFramework* framework = ProtoClient_GetFramework(handle);
    const bool settled = OrvaneTest::WaitUntil(
        [&] { return counted() == static_cast<size_t>(sent) || framework->DroppedChunks() > 0; }, 60000);
    ASSERT_EQ(framework->DroppedChunks(), 0)
        << "received chunks dropped by the decode framework; " << counted() << " of " << sent << " answers counted";
    ASSERT_TRUE(settled) << counted() << " of " << sent << " answers counted";
    std::vector<int> delivered;
    {
        std::lock_guard<std::mutex> lock(calls.mutex);
        for (size_t i = 1; i < calls.responses.size(); ++i) delivered.push_back(calls.responses[i].second);
    }
    ASSERT_GT(delivered.size(), 2u);
    ASSERT_LT(delivered.size(), static_cast<size_t>(sent) / 2);
    for (size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], firstId + static_cast<int>(i));
    EXPECT_EQ(table->EntryCount(), 1 + delivered.size()) << "the login answer and what was delivered";
    EXPECT_LE(table->StoredBytes(), options.table.maxBytes);
    for (int id : {firstId + static_cast<int>(delivered.size()), firstId + sent - 1})
        EXPECT_EQ(ProtoClient_FindSession(handle, id), nullptr) << id;
    EXPECT_EQ(log.Texts("SessionTable::Reserve:").size(), 1u) << "one line for the whole burst";
    const size_t heapAfterBurst = HeapInUse();
    const size_t residentAfterBurst = ResidentBytes();

    now += 60000;
    // The bytes count until the answers are freed, just after they leave the table.
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return table->EntryCount() == 0 && table->StoredBytes() == 0; }));
#if ORVANE_PLAIN_ALLOCATOR
    const size_t margin = 2u * 1024 * 1024;
    EXPECT_GT(heapAfterBurst, heapAtStart + 5 * margin) << "the burst must have held memory";
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return HeapInUse() <= heapAtStart + margin; }))
        << "in use " << HeapInUse() << ", at start " << heapAtStart;
    // The resident size follows only once the freed pages go back to the system.
    EXPECT_TRUE(OrvaneTest::WaitUntil(
        [&] { return ResidentBytes() + (residentAfterBurst - residentAtStart) / 2 <= residentAfterBurst; }))
        << "resident " << ResidentBytes() << ", after the burst " << residentAfterBurst << ", at start "
        << residentAtStart;
#else
    (void)heapAtStart;
    (void)heapAfterBurst;
    (void)residentAtStart;
    (void)residentAfterBurst;
#endif

    peer.SetPageRows(3);
    auto page = Page(0);
    const int id = ProtoClient_GetPageOfBaseStation(handle, &page);
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(calls.mutex);
        return calls.responses.back().second == id;
    }));
    Tavrel::LogRoot* stored = nullptr;
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return (stored = ProtoClient_FindSession(handle, id)) != nullptr; }));
    delete stored;
}

// The answers to the login and the logout sent are kept whatever the table
// holds: a flood of pages must not turn a good login into a time-out of the
// window's poll.
TEST_F(ProtoClientTest, LoginAndLogoutAnswersAreStoredInAFullTable) {
    ProtoClientOptions options = ShortTimings();
    options.table.maxAnswers = 2;
    Create(options);
    peer.SetPageRows(1);
    Login();
    auto page = Page(0);
    ProtoClient_GetPageOfBaseStation(handle, &page);
    ProtoClient_GetPageOfBaseStation(handle, &page);
    const int refused = ProtoClient_GetPageOfBaseStation(handle, &page);
    const int logout = ProtoClient_Logout(handle, peer.Address().c_str(), 8097, "operator", "secret");
    SessionTable* table = ProtoClient_GetRRFW(handle)->table;
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return table->EntryCount() == 3 && table->RefusedAnswers() == 2; }));
    Tavrel::LogRoot* answer = ProtoClient_FindSession(handle, logout);
    ASSERT_NE(answer, nullptr);
    delete answer;
    EXPECT_EQ(ProtoClient_FindSession(handle, refused), nullptr);
    std::lock_guard<std::mutex> lock(calls.mutex);
    for (const auto& response : calls.responses) EXPECT_NE(response.second, refused);
}

// Login answers that nobody asked for count like any answer: a server that
// floods them fills the table only to its caps, while the answers to the
// logout and the login the client sends meanwhile still pass the full table.
// A second answer with an answered id is unasked again.
TEST_F(ProtoClientTest, AFloodOfUnaskedLoginAnswersStopsAtTheCapsWhileSentOnesAreAnswered) {
    ProtoClientOptions options = ShortTimings();
    options.table.maxAnswers = 64;
    options.table.maxBytes = 8 * 1024;
    Create(options);
    SessionTable* table = ProtoClient_GetRRFW(handle)->table;
    Login();
    ASSERT_TRUE(calls.WaitResponses(1));
    LoginMsg::LoginResponse unasked;
    unasked.set_ack_status(20);
    unasked.set_login_name("flood");
    const int sent = 3000;
    for (int i = 0; i < sent; ++i) ASSERT_TRUE(peer.PushFrame(1001, 600000 + i, unasked));
    ASSERT_TRUE(OrvaneTest::WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(calls.mutex);
            return calls.responses.size() - 1 + table->RefusedAnswers() == static_cast<size_t>(sent);
        },
        30000));
    EXPECT_GT(table->RefusedAnswers(), static_cast<unsigned>(sent) * 9 / 10);
    EXPECT_LE(table->StoredBytes(), options.table.maxBytes);
    EXPECT_LE(table->LiveAnswers(), options.table.maxAnswers);

    const int logout = ProtoClient_Logout(handle, peer.Address().c_str(), 8097, "operator", "secret");
    Tavrel::LogRoot* answer = nullptr;
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return (answer = ProtoClient_FindSession(handle, logout)) != nullptr; }));
    delete answer;
    const unsigned refused = table->RefusedAnswers();
    ASSERT_TRUE(peer.PushFrame(1001, logout, unasked));
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return table->RefusedAnswers() == refused + 1; }));

    const int login = Login();
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(calls.mutex);
        return calls.responses.back() == std::make_pair(1001, login);
    }));
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return (answer = ProtoClient_FindSession(handle, login)) != nullptr; }));
    delete answer;
}

// Voluntary context switches of one thread of this process: each one is a
// sleep of that thread that something ended.
long VoluntarySwitches(long threadId) {
    std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

// An idle manager sleeps until there is work, whether it never logged in or
// is logged in with the server's notices flowing past it. Shipped timings.
class IdleManagerTest : public ::testing::TestWithParam<bool> {};

TEST_P(IdleManagerTest, SleepsThroughTwoSecondsWithoutWork) {
    const bool loggedIn = GetParam();
    TestPeer peer;
    ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(loggedIn ? 90 : 91), 8097));
    Calls calls;
    ProtoClientHandle* handle = ProtoClient_Create();
    Sleeper unused;
    HandleGuard guard{handle, unused};
    ProtoClient_SetResponseCallback(handle, &Calls::OnResponse, &calls);
    ProtoClient_SetNotifyCallback(handle, &Calls::OnNotice, &calls);
    RRFW::RRFWClientMgr* manager = ProtoClient_GetRRFW(handle)->manager;
    if (loggedIn) {
        ProtoClient_Login(handle, peer.Address().c_str(), 8097, "operator", "secret");
        ASSERT_TRUE(calls.WaitResponses(1));
        peer.StartStatusNotices(50);
        ASSERT_TRUE(calls.WaitNotices(3));
    }
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return manager->LoopThreadId() != 0 && manager->QueuedEvents() == 0; }));
    const long thread = manager->LoopThreadId();
    const long switchesBefore = VoluntarySwitches(thread);
    const uint64_t wakesBefore = manager->LoopWakeups();
    ASSERT_GE(switchesBefore, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the stretch measured
    EXPECT_LE(VoluntarySwitches(thread) - switchesBefore, 3);
    EXPECT_LE(manager->LoopWakeups() - wakesBefore, 1u) << "a push just before may leave one wake-up";
    if (loggedIn) {
        EXPECT_GT(calls.CountNotices(2011), 10u) << "the notices went on meanwhile";
    }
}

INSTANTIATE_TEST_SUITE_P(States, IdleManagerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "LoggedInWithNotices" : "NeverLoggedIn";
                         });

// Sends pushed by four threads at random moments over about a second and a
// half: every one goes out, each thread's in the order it pushed them, and
// the manager wakes no more often than it was woken (no wake-up lost, none
// without cause).
TEST_F(ProtoClientTest, SendsPushedFromSeveralThreadsAtRandomMomentsAllGoOutInEachThreadsOrder) {
    peer.SetAnswerOthers(false);
    Create(ShortTimings());  // the idle fallback as shipped
    Login();
    ASSERT_TRUE(peer.WaitForKind(1, OrvaneTest::kSlowWorkMs));
    RRFW::RRFWClientMgr* manager = ProtoClient_GetRRFW(handle)->manager;
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return manager->QueuedEvents() == 0; }));
    const uint64_t wakesBefore = manager->LoopWakeups();
    const int threads = 4;
    const int perThread = 50;
    std::vector<std::vector<int>> ids(threads);
    std::vector<std::thread> pushers;
    for (int t = 0; t < threads; ++t)
        pushers.emplace_back([&, t] {
            std::mt19937 random(7919u * static_cast<unsigned>(t + 1));
            StationInfoMsg::BaseStationInfoRequest request;
            for (int i = 0; i < perThread; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
                request.set_reserve_status(i);
                ids[t].push_back(ProtoClient_StopBaseStation(handle, &request));
            }
        });
    for (std::thread& pusher : pushers) pusher.join();
    ASSERT_TRUE(peer.WaitForFrames(1 + threads * perThread, 20000));
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return manager->QueuedEvents() == 0; }));
    const uint64_t wakes = manager->LoopWakeups() - wakesBefore;

    std::vector<PeerFrame> frames = peer.Frames();
    ASSERT_EQ(frames.size(), static_cast<size_t>(1 + threads * perThread));
    std::map<int, size_t> position;  // session id -> where it went out
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].kind, 7);
        EXPECT_TRUE(position.emplace(frames[i].sessionId, i).second) << "sent twice: " << frames[i].sessionId;
    }
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(ids[t].size(), static_cast<size_t>(perThread));
        for (int i = 0; i < perThread; ++i) {
            ASSERT_EQ(position.count(ids[t][i]), 1u) << "never sent: " << ids[t][i];
            if (i > 0) {
                EXPECT_LT(position[ids[t][i - 1]], position[ids[t][i]]);
            }
        }
    }
    EXPECT_LE(wakes, static_cast<uint64_t>(threads * perThread) + 2);
}

struct RetryCase {
    const char* name;
    bool listening;  // a server that never accepts, else nothing listens
    int error;       // GetStatusAndError's error: connection code + 1
};

class LoginRetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(LoginRetryTest, FourAttemptsWithPausesOfTwoFourAndEightSeconds) {
    static int next = 40;
    std::string ip = TestPeer::LoopbackAddress(next++);
    OrvaneTest::NonAcceptingServer server;
    if (GetParam().listening) {
        ASSERT_TRUE(server.Start(ip, 8097));
    }
    Sleeper sleeper;
    ProtoClientHandle* handle = ProtoClient_CreateWithOptions(ShortTimings(&sleeper));
    HandleGuard guard{handle, sleeper};
    ProtoClient_Login(handle, ip.c_str(), 8097, "operator", "secret");
    int error = 0;
    ASSERT_TRUE(sleeper.WaitPauses(3));
    EXPECT_TRUE(WaitStatus(handle, 4, &error));
    EXPECT_EQ(error, GetParam().error);
    {
        std::lock_guard<std::mutex> lock(sleeper.mutex);
        EXPECT_EQ(sleeper.pauses, (std::vector<int>{2000, 4000, 8000}));
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, LoginRetryTest,
                         ::testing::Values(RetryCase{"Refused", false, 9 + 1}, RetryCase{"NeverAccepts", true, 5 + 1}),
                         [](const ::testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

TEST_F(ProtoClientTest, LogoutIsASendWhoseAnswerTheCallerFindsByItsId) {
    Create(ShortTimings());
    Login();
    int id = ProtoClient_Logout(handle, peer.Address().c_str(), 8097, "operator", "secret");
    PeerFrame got;
    ASSERT_TRUE(peer.WaitForKind(2, OrvaneTest::kSlowWorkMs, &got));
    EXPECT_EQ(got.sessionId, id);
    Tavrel::LogRoot* answer = nullptr;  // within the window's 500 polls of 10 ms
    OrvaneTest::WaitUntil([&] { return (answer = ProtoClient_FindSession(handle, id)) != nullptr; }, 5000);
    ASSERT_NE(answer, nullptr);
    auto* response = dynamic_cast<LoginMsg::LoginResponse*>(static_cast<KYV::KYVProtoMsg*>(answer)->payload);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->ack_status(), 30);
    delete answer;
    EXPECT_TRUE(peer.HasClient()) << "a logout request does not stop the connection";
}

TEST(ProtoClientLoginTest, AnAddressThatIsNotNumericGetsOneAttemptOnly) {
    Sleeper sleeper;
    ProtoClientHandle* handle = ProtoClient_CreateWithOptions(ShortTimings(&sleeper));
    HandleGuard guard{handle, sleeper};
    ProtoClient_Login(handle, "localhost", 8097, "operator", "secret");
    RRFW::RRFWClientMgr* manager = ProtoClient_GetRRFW(handle)->manager;
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return manager->QueuedEvents() == 0; }));
    std::lock_guard<std::mutex> lock(sleeper.mutex);
    EXPECT_TRUE(sleeper.pauses.empty());
}

TEST_F(ProtoClientTest, QueueKeepsOneWaitingLoginAndCapsWaitingSends) {
    sleeper.hold = true;
    ProtoClientOptions options = ShortTimings(&sleeper);
    options.rrfw.maxQueuedSends = 50;
    Create(options);
    std::string nowhere = TestPeer::LoopbackAddress(60);
    ProtoClient_Login(handle, nowhere.c_str(), 8097, "operator", "secret");
    ASSERT_TRUE(sleeper.WaitPauses(1));  // first attempt failed; the manager is pausing
    RRFW::RRFWClientMgr* manager = ProtoClient_GetRRFW(handle)->manager;
    int lastLogin = 0;
    for (int i = 0; i < 5; ++i) lastLogin = Login();
    EXPECT_EQ(manager->QueuedEvents(), 2u) << "the login under way and one waiting login";
    auto page = Page(0);
    std::vector<int> ids;
    for (int i = 0; i < 60; ++i) ids.push_back(ProtoClient_GetPageOfBaseStation(handle, &page));
    EXPECT_EQ(manager->QueuedEvents(), 2u + 50u);
    sleeper.Release();
    // The login under way now dials the peer (its address was changed), then
    // the waiting login with the newest frame, then the 50 newest sends.
    ASSERT_TRUE(peer.WaitForFrames(52, OrvaneTest::kSlowWorkMs));
    std::vector<PeerFrame> frames = peer.Frames();
    ASSERT_EQ(frames.size(), 52u);
    EXPECT_EQ(frames[0].kind, 1);
    EXPECT_EQ(frames[1].kind, 1);
    EXPECT_EQ(frames[1].sessionId, lastLogin);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(frames[2 + i].sessionId, ids[10 + i]);
}

TEST(ProtoClientSenderTest, NullHandleGivesMinusOneForEverySender) {
    StationInfoMsg::PageOfBaseStationInfoRequest m;
    using Sender = int (*)(ProtoClientHandle*, const google::protobuf::Message*);
    const Sender senders[] = {
        ProtoClient_SendCommonMsg, ProtoClient_GetPageOfBaseStation, ProtoClient_GetPageOfRoverStation,
        ProtoClient_StopBaseStation, ProtoClient_RemoveBaseStation, ProtoClient_StopRoverStation,
        ProtoClient_AddToBaseStationBlacklist, ProtoClient_RegisterUser, ProtoClient_QueryUser,
        ProtoClient_ModifyUserInfo, ProtoClient_DeleteUserInfo, ProtoClient_QueryPageUser,
        ProtoClient_GetServiceConfig, ProtoClient_ConfigService, ProtoClient_RestartService,
        ProtoClient_GetServerVersion, ProtoClient_GetPageOfUpdClientInfo, ProtoClient_ConnectUpdClient,
        ProtoClient_ConnectOneUpdClient, ProtoClient_StopUpdClientConnect, ProtoClient_DeleteUpdClientInfo,
        ProtoClient_RegisterUpdClientInfo, ProtoClient_ModifyUpdClientInfo, ProtoClient_GetUpdCalculatePara,
        ProtoClient_SaveUpdCalculatePara, ProtoClient_RestartUpdServer, ProtoClient_GetPageOfPPPRAStation,
        ProtoClient_GetPageOfPPPRAUserInfo, ProtoClient_PPPRAConnectAllStation, ProtoClient_PPPRAConnectOneStation,
        ProtoClient_PPPRAStationRequest37, ProtoClient_PPPRAStopOneStation, ProtoClient_PPPRAAddStationInfo,
        ProtoClient_PPPRAStationRequest40, ProtoClient_PPPRADeleteOneStation, ProtoClient_GetWarnConfig,
        ProtoClient_WarnConfig,
    };
    for (Sender s : senders) EXPECT_EQ(s(nullptr, &m), -1);
    EXPECT_EQ(ProtoClient_Login(nullptr, "127.0.0.1", 8097, "u", "p"), -1);
    EXPECT_EQ(ProtoClient_Logout(nullptr, "127.0.0.1", 8097, "u", "p"), -1);
    EXPECT_EQ(ProtoClient_QueryBaseStations(nullptr, 1), -1);
    EXPECT_EQ(ProtoClient_QueryRoverStations(nullptr, 1), -1);
    EXPECT_EQ(ProtoClient_FindSession(nullptr, 1), nullptr);
    EXPECT_FALSE(ProtoClient_AddSession(nullptr, nullptr));
    ProtoClient_SetResponseCallback(nullptr, nullptr, nullptr);
    ProtoClientHandle* none = nullptr;
    ProtoClient_Destroy(&none);
    ProtoClient_Destroy(nullptr);
}

TEST(ProtoClientSenderTest, IdsAreConsecutiveAndAnOversizedRequestUsesOneUp) {
    ProtoClientHandle* handle = ProtoClient_Create();
    StationInfoMsg::PageOfBaseStationInfoRequest small;
    StationInfoMsg::PageOfBaseStationInfoRequest big;
    big.set_base_name(std::string(2100, 'n'));
    int a = ProtoClient_GetPageOfBaseStation(handle, &small);
    int b = ProtoClient_GetPageOfRoverStation(handle, &small);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(ProtoClient_GetPageOfBaseStation(handle, &big), -1);
    EXPECT_EQ(ProtoClient_GetPageOfBaseStation(handle, &small), b + 2);
    EXPECT_EQ(ProtoClient_GetPageOfBaseStation(handle, nullptr), -1);
    ProtoClient_Destroy(&handle);
    EXPECT_EQ(handle, nullptr);
}

TEST(ProtoClientCallbackTest, TheLastSetterDecidesTheSharedUserPointer) {
    ProtoClientHandle* handle = ProtoClient_Create();
    Calls first, second;
    ProtoClient_SetResponseCallback(handle, &Calls::OnResponse, &first);
    ProtoClient_SetNotifyCallback(handle, &Calls::OnNotice, &second);
    KYV::KYVProtoMsg message;
    message.msg_kind = 1004;
    message.session_id = 3;
    ProtoClient_CallResponseCallback(handle, &message);
    EXPECT_TRUE(first.responses.empty());
    EXPECT_EQ(second.responses.size(), 1u);
    ProtoClient_Destroy(&handle);
}

// Destroy at the awkward moments, again and again: no hang, no leak (ASan),
// no race (TSan). With the shipped timings a destroy must still be quick,
// since pauses and connect waits end at once.
TEST(ProtoClientDestroyTest, DestroyWhileLoggingInConnectedOrClosingNeverHangs) {
    TestPeer peer;
    ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(70), 8097));
    OrvaneTest::NonAcceptingServer stuck;
    std::string stuckIp = TestPeer::LoopbackAddress(71);
    ASSERT_TRUE(stuck.Start(stuckIp, 8097));
    std::string refusedIp = TestPeer::LoopbackAddress(72);
    peer.StartStatusNotices(1);
    for (int round = 0; round < 30; ++round) {
        int scenario = round % 5;
        ProtoClientHandle* handle = ProtoClient_Create();  // shipped timings
        Calls calls;
        ProtoClient_SetResponseCallback(handle, &Calls::OnResponse, &calls);
        ProtoClient_SetNotifyCallback(handle, &Calls::OnNotice, &calls);
        auto page = Page(0);
        switch (scenario) {
        case 0:  // connecting to a server that never accepts
            ProtoClient_Login(handle, stuckIp.c_str(), 8097, "u", "p");
            break;
        case 1:  // pausing between refused attempts
            ProtoClient_Login(handle, refusedIp.c_str(), 8097, "u", "p");
            break;
        case 2:  // connected, answers and notices flowing
            ProtoClient_Login(handle, peer.Address().c_str(), 8097, "u", "p");
            for (int i = 0; i < 20; ++i) ProtoClient_GetPageOfBaseStation(handle, &page);
            calls.WaitNotices(3, 2000);
            break;
        case 3:  // the peer closing at the same moment
            ProtoClient_Login(handle, peer.Address().c_str(), 8097, "u", "p");
            calls.WaitResponses(1, 2000);
            peer.CloseClient(round % 2 == 0);
            break;
        case 4:  // at once
            ProtoClient_Login(handle, peer.Address().c_str(), 8097, "u", "p");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
        auto start = std::chrono::steady_clock::now();
        ProtoClient_Destroy(&handle);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500))
            << "scenario " << scenario;
    }
}

}  // namespace

// What the exit handler of the test below works with: a live handle and what
// its decode thread has dispatched.
namespace ExitDispatch {

ProtoClientHandle* g_Handle = nullptr;
std::atomic<int> g_Responses{0};

void CountResponse(KYV::KYVProtoMsg*, void*) { g_Responses.fetch_add(1); }

KYV::KYVProtoMsg* Rows(int sessionId) {
    std::unique_ptr<StationInfoMsg::BaseStationInfoResponse> page(new StationInfoMsg::BaseStationInfoResponse());
    page->add_base_station_info()->set_access_point("exit");
    auto* message = new KYV::KYVProtoMsg();
    message->msg_kind = 1004;
    message->session_id = sessionId;
    message->payload_length = static_cast<int32_t>(page->ByteSizeLong());
    message->payload = page.release();
    return message;
}

bool Stored(int sessionId) {
    std::unique_ptr<Tavrel::LogRoot> found(ProtoClient_FindSession(g_Handle, sessionId));
    return found != nullptr;
}

// Runs after the destructors of every static that the first dispatch made:
// one answer dispatched here on the exiting thread, one by the decode thread.
void DispatchWhileExiting() {
    ProtoClient_Dispatch(Rows(2), g_Handle);
    StationInfoMsg::BaseStationInfoResponse page;
    page.add_base_station_info()->set_access_point("exit");
    char frame[KYV_FRAME_MAX_LENGTH];
    int length = 0;
    if (!Stored(2) || PackFrame(1004, 3, &page, frame, &length) != 0) _exit(3);
    ProtoClient_GetFramework(g_Handle)->PushData(frame, length);
    if (!OrvaneTest::WaitUntil([] { return g_Responses.load() == 3 && Stored(3); })) _exit(4);
}

}  // namespace ExitDispatch

// Qt ends the process with exit() when its display goes away: the window is not
// destroyed, the connection threads run on, and the exit handlers run meanwhile.
// Nothing a dispatch uses may be freed by them (ASan reports a use after free
// otherwise; its report ends the child with another code).
TEST(ProtoClientExitTest, DispatchesDuringExitFindWhatTheyUseIntact) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no static made yet
    EXPECT_EXIT(
        {
            std::atexit(ExitDispatch::DispatchWhileExiting);  // before the first dispatch
            ExitDispatch::g_Handle = ProtoClient_Create();
            ProtoClient_SetResponseCallback(ExitDispatch::g_Handle, &ExitDispatch::CountResponse, nullptr);
            ProtoClient_Dispatch(ExitDispatch::Rows(1), ExitDispatch::g_Handle);
            std::exit(ExitDispatch::Stored(1) ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
