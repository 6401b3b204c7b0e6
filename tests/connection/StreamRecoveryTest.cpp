// How the receive path recovers from a stream that breaks off inside a frame:
// a connection that ends in the middle of one, and a header whose body never
// comes. Both run against the test peer on loopback with short timings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "KYVGProtoDecoding.h"
#include "ProtoClient.h"
#include "support/RowName.h"
#include "support/TestPeer.h"
#include "support/WaitUntil.h"

namespace {

using Clock = std::chrono::steady_clock;
using OrvaneTest::TestPeer;

// The buffer is sized to the payload plus KYV_FRAME_OVERHEAD, and then cut down to the length
// PackFrameToBuffer reports. A nonzero return fails the calling test through EXPECT_EQ, but the
// string is still returned.
std::string Pack(int kind, int sessionId, const google::protobuf::Message& message) {
    std::string out(message.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
    int length = 0;
    EXPECT_EQ(PackFrameToBuffer(kind, sessionId, &message, &out[0], static_cast<int>(out.size()), &length), 0);
    out.resize(static_cast<size_t>(length));
    return out;
}

// A UPD log line (kind 2010) that names itself.
std::string LogLine(const std::string& text) {
    UpdClientInfoMsg::UpdLogInfoNotify notice;
    // Events shows this text after "log ", cut at its first '.', so a line must be told apart by
    // what comes before any dot.
    notice.set_log_info(text);
    return Pack(2010, -1, notice);
}

std::string Heartbeat(int n) {
    ServiceOpMsg::ServiceStatusMsg status;
    status.set_status(1);
    // Shown by OnNotice as "hb n"; the test peer counts them by n.
    status.set_heart_beat(n);
    return Pack(2011, -1, status);
}

// A base-station page answer of about the size that was cut in the field (2,223 bytes).
std::string LargeAnswer(int sessionId) {
    StationInfoMsg::BaseStationInfoResponse page;
    page.set_ack_status(20);
    // Eighteen rows with a 100-plus-byte access point each make the answer larger than 2,200
    // bytes, which the cut test asserts before cutting it.
    for (int i = 0; i < 18; ++i) {
        StationInfoMsg::BaseStationInfo* row = page.add_base_station_info();
        row->set_id(static_cast<uint32_t>(i + 1));
        row->set_access_point("MOUNT" + std::to_string(i) + std::string(99, 'p'));
        row->set_diff_format("RTCM32");
        row->set_online_status(1);
    }
    page.set_total_count(18);
    return Pack(1004, sessionId, page);
}

// Every callback, in order, as a short text: "login 12", "hb 3", "log f0", "1004 9999".
struct Events {
    // Guards seen and at, which stay in step by index; the client's callbacks add from its own
    // threads while the test thread waits and reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;
    std::vector<Clock::time_point> at;

    void Add(std::string text) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(std::move(text));
        at.push_back(Clock::now());
        changed.notify_all();
    }
    static void OnResponse(KYV::KYVProtoMsg* m, void* user) {
        // A login answer (kind 1001) reads "login <id>", any other answer "<kind> <id>".
        std::string text = m->GetMsgKind() == 1001 ? "login " + std::to_string(m->session_id)
                                                   : std::to_string(m->GetMsgKind()) + " " + std::to_string(m->session_id);
        static_cast<Events*>(user)->Add(text);
    }
    static void OnNotice(KYV::KYVProtoMsg* m, void* user) {
        std::string text = "notice " + std::to_string(m->GetMsgKind());
        // The payload's type decides the text: a status message becomes "hb n", a log notice "log
        // <text before '.'>", anything else keeps "notice <kind>".
        if (auto* status = dynamic_cast<ServiceOpMsg::ServiceStatusMsg*>(m->payload))
            text = "hb " + std::to_string(status->heart_beat());
        else if (auto* line = dynamic_cast<UpdClientInfoMsg::UpdLogInfoNotify*>(m->payload))
            text = "log " + line->log_info().substr(0, line->log_info().find('.'));
        static_cast<Events*>(user)->Add(text);
    }
    // Waits for an event with that text; its time, or nothing.
    bool WaitFor(const std::string& text, int ms, Clock::time_point* when = nullptr) {
        std::unique_lock<std::mutex> lock(mutex);
        size_t found = 0;
        // The predicate rescans from the start at each wake, so an event that came before the call
        // also counts; found then indexes the first match and gives its time, and is read only
        // when the wait succeeded.
        bool ok = changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (found = 0; found < seen.size(); ++found)
                if (seen[found] == text) return true;
            return false;
        });
        if (ok && when) *when = at[found];
        return ok;
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    // Called after login so that later comparisons of Seen start from an empty list.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        seen.clear();
        at.clear();
    }
};

class StreamRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test listens on a different loopback address at the same port 8097, counting up
        // from 100.
        static int next = 100;
        ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(next++), 8097));
    }
    void TearDown() override { ProtoClient_Destroy(&handle); }
    void Create(int stalledFrameMs = DFW::DFW_STALLED_FRAME_MS) {
        ProtoClientOptions options;
        // Short connect and login waits keep each test quick; stalledFrameMs is the time a begun
        // frame may wait for its remaining bytes.
        options.rrfw.client.connectWaitMs = 20;
        options.rrfw.client.loginPollMs = 5;
        options.stalledFrameMs = stalledFrameMs;
        handle = ProtoClient_CreateWithOptions(options);
        ASSERT_NE(handle, nullptr);
        ProtoClient_SetResponseCallback(handle, &Events::OnResponse, &events);
        ProtoClient_SetNotifyCallback(handle, &Events::OnNotice, &events);
    }
    int Login() { return ProtoClient_Login(handle, peer.Address().c_str(), 8097, "operator", "secret"); }
    DFW::DecodeFramework* Framework() { return ProtoClient_GetFramework(handle); }
    // Logs in and waits for the answer; afterwards the events start empty.
    void LoggedIn() {
        int id = Login();
        ASSERT_TRUE(events.WaitFor("login " + std::to_string(id), OrvaneTest::kSlowWorkMs));
        events.Clear();
    }
    // Sends bytes and waits until the client has received them.
    void Deliver(const std::string& bytes) {
        // Waiting for ReceivedBytes to grow by the whole push means the client has taken in every
        // byte on return, not that it has decoded or delivered them.
        uint64_t before = Framework()->ReceivedBytes();
        ASSERT_TRUE(peer.PushBytes(bytes));
        ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return Framework()->ReceivedBytes() >= before + bytes.size(); }));
    }
    int Status() {
        // Stays -1 if GetStatus writes nothing; the cut test waits for 0 after the peer closes.
        int status = -1;
        ProtoClient_GetStatus(handle, &status, nullptr);
        return status;
    }

    TestPeer peer;
    Events events;
    ProtoClientHandle* handle = nullptr;
};

// ---- a connection that ends inside a frame ----

struct CutCase {
    const char* name;
    // -1 stands for all bytes but the last, worked out once the answer's size is known.
    int keep;  // bytes of the large answer sent before the cut; 0: between two frames
};

// The three ways the second login comes about: the peer closes the connection, the peer closes
// while heartbeats follow on the new one, or the client logs in again over the old one.
enum class Relogin { PeerClosed, PeerClosedWithHeartbeats, ByTheClient };

const CutCase kCuts[] = {
    {"InsideTheSync", 2},
    {"InsideTheHeader", 15},
    {"InsideThePayload", 29 + 700},
    {"OneByteBeforeTheEnd", -1},
    {"BetweenTwoFrames", 0},
};

class CutConnectionTest : public StreamRecoveryTest,
                          public ::testing::WithParamInterface<std::tuple<CutCase, Relogin>> {};

// The second connection's bytes must be read from a frame start: the login answer comes within 800
// ms, each heartbeat comes once in order, and only the cut frame's keep bytes are discarded with
// no frame abandoned by the stall timer.
TEST_P(CutConnectionTest, NewConnectionIsReadFromItsFirstByte) {
    const CutCase cut = std::get<0>(GetParam());
    const Relogin relogin = std::get<1>(GetParam());
    Create();  // the shipped stall time: only the cut itself may free the stream
    LoggedIn();

    std::string large = LargeAnswer(9999);
    ASSERT_GT(large.size(), 2200u);
    // For a 2,223-byte answer, keep -1 becomes 2,222.
    int keep = cut.keep < 0 ? static_cast<int>(large.size()) - 1 : cut.keep;
    Deliver(LogLine("old0") + large.substr(0, static_cast<size_t>(keep)));
    ASSERT_TRUE(events.WaitFor("log old0", OrvaneTest::kSlowWorkMs))
        << "complete frames of the old connection are still delivered";

    std::atomic<bool> beating{relogin == Relogin::PeerClosedWithHeartbeats};
    std::atomic<int> beats{0};
    std::thread heart;
    int id;
    if (relogin == Relogin::ByTheClient) {
        id = Login();  // the large answer is still in flight
    } else {
        peer.CloseClient(false);
        ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return Status() == 0; }));
        id = Login();
    }
    auto loginSent = Clock::now();
    ASSERT_TRUE(peer.WaitForConnections(2, OrvaneTest::kSlowWorkMs));
    if (beating) {
        heart = std::thread([&] {
            while (beating.load()) {
                // beats counts only pushes that succeeded, so the expected heartbeats are exactly
                // hb 1 through hb beats.
                if (peer.PushBytes(Heartbeat(beats.load() + 1))) ++beats;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    Clock::time_point answered;
    bool gotLogin = events.WaitFor("login " + std::to_string(id), 3000, &answered);
    if (beating) {
        // A few heartbeats more, then every one of them must be there.
        int until = beats.load() + 3;
        OrvaneTest::WaitUntil([&] { return beats.load() >= until; });
        beating = false;
        heart.join();
        ASSERT_TRUE(events.WaitFor("hb " + std::to_string(beats.load()), OrvaneTest::kSlowWorkMs));
    }
    ASSERT_TRUE(gotLogin);
    EXPECT_LT(answered - loginSent, std::chrono::milliseconds(800));

    std::vector<std::string> expected{"log old0", "login " + std::to_string(id)};
    std::vector<std::string> seen = events.Seen();
    // Heartbeats may come before the login answer (the peer sends them from
    // its accept on); each must come once, in order.
    std::vector<std::string> withoutBeats;
    std::vector<std::string> beatsSeen;
    // rfind with position 0 tests whether the event starts with "hb ".
    for (const std::string& e : seen) (e.rfind("hb ", 0) == 0 ? beatsSeen : withoutBeats).push_back(e);
    EXPECT_EQ(withoutBeats, expected);
    std::vector<std::string> allBeats;
    for (int i = 1; i <= beats.load(); ++i) allBeats.push_back("hb " + std::to_string(i));
    EXPECT_EQ(beatsSeen, allBeats);
    EXPECT_EQ(Framework()->DiscardedBytes(), static_cast<uint64_t>(keep)) << "the cut frame's bytes, no more";
    EXPECT_EQ(Framework()->AbandonedFrames(), 0);
}

std::string CutName(const ::testing::TestParamInfo<std::tuple<CutCase, Relogin>>& info) {
    // Indexed by the enum's value, so this list must keep the order of Relogin.
    static const char* const how[] = {"PeerClosed", "PeerClosedWithHeartbeats", "ClientRelogin"};
    return std::string(std::get<0>(info.param).name) + "_" + how[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutConnectionTest,
                         ::testing::Combine(::testing::ValuesIn(kCuts),
                                            ::testing::Values(Relogin::PeerClosed, Relogin::PeerClosedWithHeartbeats,
                                                              Relogin::ByTheClient)),
                         CutName);

// ---- a header whose body never comes ----

const int kStallMs = 300;

// A header that checks, declaring 19,967 payload bytes (a 20,000-byte frame,
// the most the decode window holds), and the first 10 of them.
std::string StalledHeader() {
    // The header declares 19,967 payload bytes for kind 1004 and session 77, but only 10 of them
    // follow, so the frame never completes.
    std::string header(KYV_FRAME_HEADER_LENGTH, '\0');
    BuildFrameHeader(&header[0], 1004, 77, 19967);
    return header + std::string(10, '\x11');
}

// The good log frames land inside the body the stalled header declared; once kStallMs has passed,
// the header is given up (AbandonedFrames 1), and all five frames come out in order within
// kStallMs + 1000 ms of the start.
TEST_F(StreamRecoveryTest, StalledHeaderFollowedByGoodFramesIsGivenUpAfterTheSetting) {
    Create(kStallMs);
    LoggedIn();
    auto start = Clock::now();
    Deliver(StalledHeader());
    for (int i = 0; i < 5; ++i) {
        Deliver(LogLine("g" + std::to_string(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Clock::time_point last;
    ASSERT_TRUE(events.WaitFor("log g4", kStallMs + 2000, &last));
    EXPECT_LT(last - start, std::chrono::milliseconds(kStallMs + 1000));
    EXPECT_EQ(events.Seen(), (std::vector<std::string>{"log g0", "log g1", "log g2", "log g3", "log g4"}));
    EXPECT_EQ(Framework()->AbandonedFrames(), 1);
    // The stream goes on as usual.
    Deliver(LogLine("g5"));
    EXPECT_TRUE(events.WaitFor("log g5", OrvaneTest::kSlowWorkMs));
}

// With no bytes after the good frame, only the deadline can release it, so it comes no sooner than
// kStallMs after the start.
TEST_F(StreamRecoveryTest, StalledHeaderHoldingOneGoodFrameThenSilenceReleasesItAfterTheSetting) {
    Create(kStallMs);
    LoggedIn();
    auto start = Clock::now();
    Deliver(StalledHeader() + LogLine("inside"));
    Clock::time_point got;
    ASSERT_TRUE(events.WaitFor("log inside", kStallMs + 2000, &got)) << "nothing more arrives: the deadline acts";
    EXPECT_GE(got - start, std::chrono::milliseconds(kStallMs));
    EXPECT_EQ(events.Seen(), std::vector<std::string>{"log inside"});
    EXPECT_EQ(Framework()->AbandonedFrames(), 1);
}

// Unlike the case with a frame inside, a header with only its 10 bytes is expected to leave
// AbandonedFrames at 0 after three stall periods.
TEST_F(StreamRecoveryTest, StalledHeaderThenSilenceDeliversNothing) {
    Create(kStallMs);
    LoggedIn();
    Deliver(StalledHeader());
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kStallMs));
    EXPECT_TRUE(events.Seen().empty());
    EXPECT_EQ(Framework()->AbandonedFrames(), 0);
}

struct SlowFrameCase {
    // Each row keeps a frame that is still coming in from being given up, however slowly or
    // unevenly its bytes arrive.
    const char* name;
    int pieces;      // sent evenly over the time below
    int overMs;
    int pauseAfter;  // a pause of pauseMs after this piece (-1: none)
    int pauseMs;
};

class SlowFrameTest : public StreamRecoveryTest, public ::testing::WithParamInterface<SlowFrameCase> {};

TEST_P(SlowFrameTest, FrameTricklingInIsDeliveredWhole) {
    const SlowFrameCase c = GetParam();
    Create(kStallMs);
    LoggedIn();
    // The text is "slow." followed by 18,940 bytes of 'x', so the frame falls between 18,900 and
    // 19,100 bytes as asserted, and Events shows it as "log slow".
    std::string text = "slow." + std::string(19000 - 60, 'x');
    std::string frame = LogLine(text);
    ASSERT_GT(frame.size(), 18900u);
    ASSERT_LT(frame.size(), 19100u);
    // Pieces are rounded up, for example 40 pieces of a 19,000-byte frame are 475 bytes each; the
    // break stops an empty last slice when rounding uses up the frame early.
    size_t piece = (frame.size() + c.pieces - 1) / c.pieces;
    for (int i = 0; i < c.pieces; ++i) {
        size_t from = static_cast<size_t>(i) * piece;
        if (from >= frame.size()) break;
        Deliver(frame.substr(from, piece));
        // Row one sleeps 1200 / 40 = 30 ms after each piece, 1,200 ms in all; row two sleeps 40 /
        // 4 = 10 ms after each piece and 600 ms more after piece 1, twice the stall setting in one
        // gap.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.overMs / c.pieces));
        if (i == c.pauseAfter) std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
    }
    ASSERT_TRUE(events.WaitFor("log slow", OrvaneTest::kSlowWorkMs));
    EXPECT_EQ(events.Seen(), std::vector<std::string>{"log slow"});
    EXPECT_EQ(Framework()->AbandonedFrames(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pacing, SlowFrameTest,
                         ::testing::Values(SlowFrameCase{"InPiecesOverFourTimesTheSetting", 40, 4 * kStallMs, -1, 0},
                                           SlowFrameCase{"WithAPauseOfTwiceTheSetting", 4, 40, 1, 2 * kStallMs}),
                         OrvaneTest::RowName<SlowFrameCase>);

}  // namespace
