// The test peer's scripted answers and page fixtures, driven over a plain socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "KYVFrameCodec.h"
#include "KYVGProtoDecoding.h"
#include "KYVMsgKind.h"
#include "support/TestPeer.h"
#include "support/TestPeerSample.h"
#include "support/WaitUntil.h"

namespace {

using OrvaneTest::SampleData;
using OrvaneTest::TestPeer;

// A bare client: sends one frame, reads one whole frame back.
class RawClient {
public:
    // Closes the socket only when one is held; Close sets the descriptor to -1, so a test that has
    // already closed it is not closed twice here.
    ~RawClient() {
        if (m_Fd >= 0) close(m_Fd);
    }
    // Opens a TCP socket and connects to the peer's address and port, returning false if either
    // step fails. The descriptor is kept even when connect fails, so the destructor still closes
    // it.
    bool Connect(const TestPeer& peer) {
        m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(peer.Port()));
        inet_pton(AF_INET, peer.Address().c_str(), &sa.sin_addr);
        return m_Fd >= 0 && connect(m_Fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    bool Send(int kind, int sessionId, const google::protobuf::Message& message) {
        // The buffer is sized to the message plus the codec's fixed overhead. PackFrameToBuffer
        // reports the bytes it really used through length, and only that many are sent.
        std::string frame(message.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
        int length = 0;
        if (PackFrameToBuffer(kind, sessionId, &message, &frame[0], static_cast<int>(frame.size()), &length) != 0)
            return false;
        // MSG_NOSIGNAL makes a send on a connection the peer has closed return an error instead of
        // raising SIGPIPE in the test process. A send that writes only part of the frame also
        // counts as failure.
        return send(m_Fd, frame.data(), static_cast<size_t>(length), MSG_NOSIGNAL) == length;
    }
    // Header fields and payload of the next frame; false on a long silence.
    bool Receive(int* kind, int* sessionId, std::string* payload) {
        std::string header;
        // The header is read on its own first, because its payload_length says how many more bytes
        // belong to this frame.
        if (!Read(KYV_FRAME_HEADER_LENGTH, &header)) return false;
        KYVFrameHeader h;
        // Copies the header bytes into the struct exactly as they arrived; no byte-order
        // conversion happens here.
        std::memcpy(&h, header.data(), sizeof(h));
        std::string rest;
        // Reads the payload plus four more bytes that follow it in the frame. Only the payload is
        // kept, so those four are dropped.
        if (!Read(h.payload_length + 4, &rest)) return false;
        *kind = static_cast<int>(h.msg_kind);
        *sessionId = h.session_id;
        // Keeps the first payload_length bytes of what was read, leaving out the trailing four.
        payload->assign(rest, 0, h.payload_length);
        return true;
    }

    // One request and its answer: the answer's kind and session id, its payload parsed into answer.
    bool Ask(int kind, int sessionId, const google::protobuf::Message& request, int* answerKind, int* answerId,
             google::protobuf::Message* answer) {
        // Short-circuits: nothing is read if the send failed. Kind and session id are written
        // before parsing, so they are set even when the payload does not parse into answer.
        std::string payload;
        return Send(kind, sessionId, request) && Receive(answerKind, answerId, &payload) &&
               answer->ParseFromString(payload);
    }

    // Waits for bytes to read, reading none of them; a negative bound waits for ever.
    bool WaitReadable(int timeoutMs) {
        // Returns true when poll reports any event within the bound. A connection the peer has
        // closed also counts as readable, because recv would return at once.
        pollfd p{m_Fd, POLLIN, 0};
        return poll(&p, 1, timeoutMs) > 0;
    }
    // Lets a test drop its connection part way through, as the Stop test does to free a blocked
    // send. It can be called more than once.
    void Close() {
        if (m_Fd >= 0) close(m_Fd);
        m_Fd = -1;
    }

private:
    // Gathers exactly count bytes. Each wait is bounded by kSlowWorkMs, and a timeout, a poll
    // error, a recv error or end of stream (recv returning 0) gives false with a partial out.
    bool Read(size_t count, std::string* out) {
        out->clear();
        while (out->size() < count) {
            pollfd p{m_Fd, POLLIN, 0};
            if (poll(&p, 1, OrvaneTest::kSlowWorkMs) <= 0) return false;
            char buffer[4096];
            // Asks for no more than the bytes still missing, so a read never consumes the start of
            // the following frame.
            ssize_t n = recv(m_Fd, buffer, std::min(sizeof(buffer), count - out->size()), 0);
            if (n <= 0) return false;
            out->append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // -1 marks no socket, both before Connect and after Close.
    int m_Fd = -1;
};

// Gives each test a new peer on loopback address 1 and a client already connected to it. The peer
// is started with port 0 and its port is read back through Port().
class TestPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp ends the test before its body runs if the peer cannot start or the
        // client cannot connect.
        ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(1), 0));
        ASSERT_TRUE(client.Connect(peer));
    }
    TestPeer peer;
    // Members are destroyed in reverse order, so the client's socket closes before the peer is
    // torn down.
    RawClient client;
};

TEST_F(TestPeerTest, PageFixtureAnswersTheRequestedSliceWithItsTotal) {
    struct Case {
        const char* name;
        int rows;
        int total;
        int start;
        int count;
        int firstRow;
        int rowsAnswered;
        int totalAnswered;
    };
    // Worked cases for 37 rows in pages of 18: start 18 gives rows 18 to 35, and start 36 gives
    // only row 36. Start 54 is past the end, so no rows come back, but the total is still 37. A
    // total of -1 means the row count is reported; a total of 120 is reported even though only 5
    // rows exist. A start of -36 is read as 0.
    const Case cases[] = {
        {"second page of 37", 37, -1, 18, 18, 18, 18, 37},
        {"last page holds the rest", 37, -1, 36, 18, 36, 1, 37},
        {"beyond the end answers no row", 37, -1, 54, 18, 0, 0, 37},
        {"a total of its own", 5, 120, 0, 18, 0, 5, 120},
        {"negative start counts from 0", 3, -1, -36, 18, 0, 3, 3},
    };
    // The session id rises with each case, so every answer's id is matched against its own
    // request.
    int sessionId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StationInfoMsg::BaseStationInfo> rows(static_cast<size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i) {
            // Naming each row "M" plus its index lets the check below tell which slice came back.
            rows[static_cast<size_t>(i)].set_access_point("M" + std::to_string(i));
            rows[static_cast<size_t>(i)].set_id(static_cast<uint32_t>(i));
        }
        // Setting the fixture again in each case replaces the previous case's rows and total for
        // kind 4.
        peer.SetPageFixture(4, rows, c.total);
        StationInfoMsg::PageOfBaseStationInfoRequest request;
        request.set_start_index(c.start);
        request.set_page_count(c.count);
        int kind = 0;
        int id = 0;
        StationInfoMsg::BaseStationInfoResponse answer;
        ASSERT_TRUE(client.Ask(4, ++sessionId, request, &kind, &id, &answer));
        // The answer's kind is the request's kind plus 1000.
        EXPECT_EQ(kind, 1004);
        EXPECT_EQ(id, sessionId);
        EXPECT_EQ(answer.total_count(), c.totalAnswered);
        // ASSERT rather than EXPECT, so the loop below never indexes past the rows actually
        // answered.
        ASSERT_EQ(answer.base_station_info_size(), c.rowsAnswered);
        for (int i = 0; i < c.rowsAnswered; ++i)
            EXPECT_EQ(answer.base_station_info(i).access_point(), "M" + std::to_string(c.firstRow + i));
    }
}

TEST_F(TestPeerTest, GeneratedFixtureRowsAreNamedByTheirIndex) {
    // Twenty generated rows for kind 33. A page starting at 18 with room for 18 therefore holds
    // only rows 18 and 19, named "row18" and "row19", with a total of 20.
    peer.SetPageFixtureRows(33, 20);
    PPPRAInfoMsg::PPPRApageofUserInfoRequest request;
    request.set_start_index(18);
    request.set_page_count(18);
    int kind = 0;
    int id = 0;
    PPPRAInfoMsg::PPPRAUserInfoResponse answer;
    ASSERT_TRUE(client.Ask(33, 7, request, &kind, &id, &answer));
    EXPECT_EQ(kind, 1034);
    EXPECT_EQ(answer.total_count(), 20);
    ASSERT_EQ(answer.user_info_size(), 2);
    EXPECT_EQ(answer.user_info(0).user_name(), "row18");
    EXPECT_EQ(answer.user_info(1).user_name(), "row19");
}

TEST_F(TestPeerTest, PageInPartsComesAsTwoAnswersUnderOneSessionId) {
    struct Case {
        const char* name;
        int firstPart;
        int rowsAsked;
        std::vector<int> parts;  // rows of each answer
    };
    // Each case is traced over a 5-row fixture. With a first part of 3, the 5-row page is longer
    // than 3, so it splits into answers of 3 and 2 rows. With a first part of 5, the page is not
    // longer, so one answer comes. With 0 there is no split. Asking for 2 rows with a first part
    // of 1 gives 1 and 1, because the page asked for is what gets split, not the fixture.
    const Case cases[] = {
        {"five rows, three first", 3, 18, {3, 2}},
        {"a page no longer than the first part is one answer", 5, 18, {5}},
        {"no first part: one answer", 0, 18, {5}},
        {"the page asked for is what is split", 1, 2, {1, 1}},
    };
    int sessionId = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt and set again in each case. SetPageFixture is called without a
        // total, so the answers report the row count of 5.
        std::vector<StationInfoMsg::BaseStationInfo> fixture(5);
        for (int i = 0; i < 5; ++i)
            fixture[static_cast<size_t>(i)].set_access_point("M" + std::to_string(i));
        peer.SetPageFixture(4, fixture);
        // Set in every case, so no case inherits the previous case's split.
        peer.SetPageFirstPart(4, c.firstPart);
        StationInfoMsg::PageOfBaseStationInfoRequest request;
        request.set_page_count(c.rowsAsked);
        // Send and Receive are called separately, because Ask reads just one answer and a split
        // page can arrive as two.
        ASSERT_TRUE(client.Send(4, ++sessionId, request));
        // row is where the next part must begin, so the parts have to come in row order.
        int row = 0;
        for (int rows : c.parts) {
            int kind = 0;
            int id = 0;
            std::string payload;
            ASSERT_TRUE(client.Receive(&kind, &id, &payload));
            StationInfoMsg::BaseStationInfoResponse answer;
            ASSERT_TRUE(answer.ParseFromString(payload));
            EXPECT_EQ(kind, 1004);
            EXPECT_EQ(id, sessionId);
            EXPECT_EQ(answer.total_count(), 5);
            // Every part carries the full total and status 20, not only the first part.
            EXPECT_EQ(answer.ack_status(), 20);
            ASSERT_EQ(answer.base_station_info_size(), rows);
            for (int i = 0; i < rows; ++i)
                EXPECT_EQ(answer.base_station_info(i).access_point(), "M" + std::to_string(row + i));
            row += rows;
        }
        // Nothing follows the last part.
        EXPECT_FALSE(client.WaitReadable(100));
    }
}

TEST_F(TestPeerTest, ScriptedAnswerReplacesTheDefaultUnderTheRequestsSessionId) {
    UserOpMsg::UserOpResponse taken;
    taken.set_ack_status(32);
    // The scripted answer is used for every kind-11 request until it is cleared. The reply's
    // session id is still taken from each request.
    peer.SetAnswer(11, taken);
    UserOpMsg::UserOpRequest request;
    int kind = 0;
    int id = 0;
    UserOpMsg::UserOpResponse answer;
    ASSERT_TRUE(client.Ask(11, 4242, request, &kind, &id, &answer));
    EXPECT_EQ(kind, 1011);
    EXPECT_EQ(id, 4242);
    EXPECT_EQ(answer.ack_status(), 32);

    // Cleared, the kind gets the default empty answer with status 20 again.
    peer.ClearAnswer(11);
    // The same request sent after ClearAnswer, with a new session id so this answer cannot be
    // confused with the first.
    ASSERT_TRUE(client.Ask(11, 4243, request, &kind, &id, &answer));
    EXPECT_EQ(id, 4243);
    EXPECT_EQ(answer.ack_status(), 20);
}

// ---- the sample caster ----

// A client that stops reading blocks the peer's sends, which hold the peer's
// lock: Stop must end them all the same, the test's own sends and the peer's.
TEST(TestPeerStopTest, StopEndsASendBlockedOnAClientThatStopsReading) {
    const struct {
        const char* name;
        bool peerThread;  // the peer's own notices, else a push from the test's thread
    } cases[] = {{"notices of the peer's thread", true}, {"push from another thread", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own peer, on loopback address 2, and its own client, so a stopped or
        // blocked peer cannot affect the next case or the fixture tests.
        TestPeer peer;
        RawClient client;
        ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(2), 0));
        ASSERT_TRUE(client.Connect(peer));
        // Waits until the peer has accepted the client, so the notices or the pushed bytes have a
        // connection to block on.
        ASSERT_TRUE(peer.WaitForConnections(1, OrvaneTest::kSlowWorkMs));
        std::thread pusher;
        if (c.peerThread) {
            // Each notice far more than the socket's buffers hold.
            peer.StartNotices(1000, [] {
                auto notice = std::make_unique<LoginMsg::LoginResponse>();
                // 64 << 20 is 64 MiB of name text.
                notice->set_login_name(std::string(64 << 20, 'n'));
                return std::make_pair(int(KYV_MSG_LOGIN_RESPONSE),
                                      std::unique_ptr<google::protobuf::Message>(std::move(notice)));
            });
        } else {
            // Far more than the socket's buffers hold.
            pusher = std::thread([&peer] { peer.PushBytes(std::string(64 << 20, 'p')); });
        }
        // Building and sending 64 MB takes many seconds in a sanitizer build on a busy
        // machine: no bound but the test program's time-out.
        ASSERT_TRUE(client.WaitReadable(-1)) << "the sends have begun";
        // Stop runs on its own thread so a hang can be timed here instead of hanging the test.
        std::future<void> stopped = std::async(std::launch::async, [&peer] { peer.Stop(); });
        // ended records whether Stop returned within kSlowWorkMs. It is read before the client is
        // closed, so closing the client cannot turn a hung Stop into a pass.
        const bool ended =
            stopped.wait_for(std::chrono::milliseconds(OrvaneTest::kSlowWorkMs)) == std::future_status::ready;
        // Gone, the client fails the blocked send, so a Stop that hung ends too.
        if (!ended) client.Close();
        // Waits for Stop in both outcomes, so the peer is stopped before the pusher is joined and
        // before the peer goes out of scope.
        stopped.wait();
        // Only the push case started a thread. Its PushBytes returns once the blocked send has
        // ended.
        if (pusher.joinable()) pusher.join();
        EXPECT_TRUE(ended) << "Stop waited for the blocked send";
    }
}

class SampleTest : public TestPeerTest {
protected:
    // Serves a small sample: four bases, four rovers on their mount points, five users of four
    // types, a configuration, a version and both lists. "AB" appears in AB1 and XAB2 but not in
    // ab3, which lets the cases check case-sensitive substring filters.
    void SetUp() override {
        TestPeerTest::SetUp();
        SampleData data;
        for (const char* name : {"AB1", "XAB2", "ab3", "CD4"}) {
            data.bases.emplace_back();
            data.bases.back().set_access_point(name);
        }
        const std::pair<const char*, const char*> rovers[] = {{"r1", "AB1"}, {"r2", "AB1"}, {"q3", "XAB2"}, {"r4", "CD4"}};
        for (const auto& rover : rovers) {
            data.rovers.emplace_back();
            data.rovers.back().set_rover_station_name(rover.first);
            data.rovers.back().set_access_point(rover.second);
        }
        const std::pair<UserOpMsg::USER_TYPE, const char*> users[] = {{UserOpMsg::USER_TYPE_BASE_STATION, "AB1"},
                                                                      {UserOpMsg::USER_TYPE_ROVER_STATION, "r1"},
                                                                      {UserOpMsg::USER_TYPE_ROVER_STATION, "r2"},
                                                                      {UserOpMsg::USER_TYPE_ADMINISTRATOR, "admin"},
                                                                      {UserOpMsg::USER_TYPE_ROVER_STATION, "Rx"}};
        for (const auto& user : users) {
            data.users.emplace_back();
            data.users.back().set_user_type(user.first);
            data.users.back().set_user_name(user.second);
        }
        data.config.set_port(2101);
        data.config.set_user_count(3);
        data.version = "caster 9.1";
        data.blacklist = {"CD4"};
        data.whitelist = {"AB1"};
        // From here on, the peer answers page, configuration and list requests from this data.
        OrvaneTest::ServeSample(peer, data);
    }

    // The names on the page answered for a request of kind 4, 6 or 15, and its total.
    void AskPage(int kind, const std::string& first, const std::string& second, int userType, int start, int count,
                 std::string* names, int* total) {
        // Each kind's request has its own filter fields. A base request uses first as the base
        // name; a rover request uses first and second as base and rover names; a user request uses
        // first as the user name and userType as the type.
        if (kind == 4) {
            StationInfoMsg::PageOfBaseStationInfoRequest request;
            request.set_base_name(first);
            // The first lambda returns the answer's repeated field by reference, avoiding a copy;
            // the second picks the name of one row.
            AskNames<StationInfoMsg::BaseStationInfoResponse>(
                kind, request, start, count, [](const auto& a) -> const auto& { return a.base_station_info(); },
                [](const auto& row) { return row.access_point(); }, names, total);
        } else if (kind == 6) {
            StationInfoMsg::PageOfRoverStationInfoRequest request;
            request.set_base_name(first);
            request.set_rover_name(second);
            AskNames<StationInfoMsg::RoverStationInfoResponse>(
                kind, request, start, count, [](const auto& a) -> const auto& { return a.rover_station_info(); },
                [](const auto& row) { return row.rover_station_name(); }, names, total);
        } else {
            // Every kind other than 4 and 6 is sent as a kind-15 user page request.
            UserOpMsg::PageOfUserInfoRequest request;
            request.set_user_type(static_cast<UserOpMsg::USER_TYPE>(userType));
            request.set_user_name(first);
            AskNames<UserOpMsg::PageOfUserInfoResponse>(
                kind, request, start, count, [](const auto& a) -> const auto& { return a.user_info(); },
                [](const auto& row) { return row.user_name(); }, names, total);
        }
    }

    template <typename Answer, typename Request, typename RowsOf, typename NameOf>
    void AskNames(int kind, Request request, int start, int count, RowsOf rowsOf, NameOf nameOf, std::string* names,
                  int* total) {
        request.set_start_index(start);
        request.set_page_count(count);
        Answer answer;
        int answerKind = 0;
        int id = 0;
        ASSERT_TRUE(client.Ask(kind, 1, request, &answerKind, &id, &answer));
        // Every page answer here must come back as the request's kind plus 1000, with status 20.
        EXPECT_EQ(answerKind, kind + 1000);
        EXPECT_EQ(answer.ack_status(), 20);
        names->clear();
        // Each name is followed by a space, so an empty string means no rows came back and
        // expected lists end with a space.
        for (const auto& row : rowsOf(answer)) *names += nameOf(row) + " ";
        *total = answer.total_count();
    }

    // Sends a list request (JSON text) and returns the JSON text of the answer.
    std::string AskLists(const std::string& json) {
        CommonMsg::MessageBody request;
        request.set_msg(json);
        CommonMsg::MessageBody answer;
        int kind = 0;
        int id = 0;
        if (!client.Ask(0, 1, request, &kind, &id, &answer) || kind != 1000) return "no answer";
        return answer.msg();
    }
};

TEST_F(SampleTest, PagesKeepTheRowsTheFiltersMatchAndPageOverThem) {
    struct Case {
        const char* name;
        int kind;
        const char* first;   // base name (4), mount point (6), user name (15)
        const char* second;  // rover name (6)
        int userType;
        int start;
        int count;
        const char* rows;
        int total;
    };
    // Traced against the sample: the base filter "AB" keeps AB1 and XAB2 but not ab3, and a page
    // of one starting at 1 gives XAB2 with a total of 2. The total counts the kept rows, not all
    // four. For rovers, the base name "AB" and rover name "r" together keep r1 and r2: q3 lacks
    // "r", and r4's mount point CD4 lacks "AB". User type 3 keeps r1, r2 and Rx, and the name "r"
    // drops Rx.
    const Case cases[] = {
        {"base: empty filter keeps all", 4, "", "", 0, 0, 18, "AB1 XAB2 ab3 CD4 ", 4},
        {"base: substring, case-sensitive", 4, "AB", "", 0, 0, 18, "AB1 XAB2 ", 2},
        {"base: paging runs over the kept rows", 4, "AB", "", 0, 1, 1, "XAB2 ", 2},
        {"base: nothing matches", 4, "ZZ", "", 0, 0, 18, "", 0},
        {"rover: by mount point", 6, "AB1", "", 0, 0, 18, "r1 r2 ", 2},
        {"rover: mount point and rover name together", 6, "AB", "r", 0, 0, 18, "r1 r2 ", 2},
        {"rover: by rover name alone", 6, "", "4", 0, 0, 18, "r4 ", 1},
        {"user: by type", 15, "", "", 3, 0, 18, "r1 r2 Rx ", 3},
        {"user: type and name, case-sensitive", 15, "r", "", 3, 0, 18, "r1 r2 ", 2},
        {"user: paging runs over the kept rows", 15, "r", "", 3, 1, 5, "r2 ", 2},
        {"user: administrators", 15, "", "", 1, 0, 18, "admin ", 1},
        {"user: type 0 keeps every type", 15, "", "", 0, 0, 18, "AB1 r1 r2 admin Rx ", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rows;
        // Starts at -1, so a total that was never written cannot pass for a real count of 0.
        int total = -1;
        AskPage(c.kind, c.first, c.second, c.userType, c.start, c.count, &rows, &total);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(total, c.total);
    }
}

TEST_F(SampleTest, SavedConfigurationIsAnsweredAndReadBack) {
    ServiceOpMsg::ConfigServiceRequest empty;
    ServiceOpMsg::ConfigServiceResponse answer;
    int kind = 0;
    int id = 0;
    // Kind 16 reads the configuration; this first read still shows the sample's port of 2101.
    ASSERT_TRUE(client.Ask(16, 5, empty, &kind, &id, &answer));
    EXPECT_EQ(kind, 1016);
    EXPECT_EQ(answer.ack_status(), 20);
    EXPECT_EQ(answer.config_info().port(), 2101);

    ServiceOpMsg::ConfigServiceRequest save;
    save.mutable_config_info()->set_port(2102);
    save.mutable_config_info()->set_broadcast_nearest(1);
    // Kind 17 saves the sent configuration and echoes it back under the request's session id.
    ASSERT_TRUE(client.Ask(17, 6, save, &kind, &id, &answer));
    EXPECT_EQ(kind, 1017);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(answer.ack_status(), 20);
    // Comparing serialized bytes checks every field at once, including broadcast_nearest, which
    // the sample never set.
    EXPECT_EQ(answer.config_info().SerializeAsString(), save.config_info().SerializeAsString());

    // A fresh read returns the saved configuration, so the save is kept for later requests.
    ASSERT_TRUE(client.Ask(16, 7, empty, &kind, &id, &answer));
    EXPECT_EQ(answer.config_info().SerializeAsString(), save.config_info().SerializeAsString());

    // Kind 21 is answered with kind 1020, not 1020 plus one, and its answer carries the sample's
    // version string.
    ASSERT_TRUE(client.Ask(21, 8, empty, &kind, &id, &answer));
    EXPECT_EQ(kind, 1020);
    EXPECT_EQ(answer.ack_status(), 20);
    EXPECT_EQ(answer.ctrl_center_version(), "caster 9.1");
}

TEST_F(SampleTest, ListChangesAreKeptForTheNextQuery) {
    // Each step's answer: the request's MsgId with both lists as they are after it.
    struct Step {
        const char* name;
        const char* request;
        const char* answer;
    };
    // The steps share one peer and run in order, so each answer shows the lists as earlier steps
    // left them. Adding CD4 to the white list removes it from the black list. A 1001 update
    // replaces both lists, even with an empty black list. An unknown MsgId and text that is not
    // JSON are both still answered with kind 1000, but with an empty msg.
    const Step steps[] = {
        {"query", R"({"MsgData":null,"MsgId":1000})",
         R"({"MsgData":{"blacklist":["CD4"],"whitelist":["AB1"]},"MsgId":1000})"},
        {"add to the black list", R"({"MsgData":{"blacklist":["XAB2"]},"MsgId":1002})",
         R"({"MsgData":{"blacklist":["CD4","XAB2"],"whitelist":["AB1"]},"MsgId":1002})"},
        {"adding a listed name again changes nothing", R"({"MsgData":{"blacklist":["CD4"]},"MsgId":1002})",
         R"({"MsgData":{"blacklist":["CD4","XAB2"],"whitelist":["AB1"]},"MsgId":1002})"},
        {"a name added to the white list leaves the black list", R"({"MsgData":{"whitelist":["CD4"]},"MsgId":1002})",
         R"({"MsgData":{"blacklist":["XAB2"],"whitelist":["AB1","CD4"]},"MsgId":1002})"},
        {"query after the additions", R"({"MsgData":null,"MsgId":1000})",
         R"({"MsgData":{"blacklist":["XAB2"],"whitelist":["AB1","CD4"]},"MsgId":1000})"},
        {"update replaces both", R"({"MsgData":{"blacklist":[],"whitelist":["ab3"]},"MsgId":1001})",
         R"({"MsgData":{"blacklist":[],"whitelist":["ab3"]},"MsgId":1001})"},
        {"query after the update", R"({"MsgData":null,"MsgId":1000})",
         R"({"MsgData":{"blacklist":[],"whitelist":["ab3"]},"MsgId":1000})"},
        {"an unknown MsgId gets no JSON", R"({"MsgData":null,"MsgId":1003})", ""},
        {"text that is not JSON gets none", "MsgId", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(AskLists(step.request), step.answer);
    }
}

// ---- the busy caster and the notice mix ----

class BusySampleTest : public TestPeerTest {
protected:
    template <typename Answer, typename Request>
    Answer AskPage(int kind, int start, int count) {
        Request request;
        request.set_start_index(start);
        request.set_page_count(count);
        Answer answer;
        int answerKind = 0;
        int id = 0;
        EXPECT_TRUE(client.Ask(kind, 1, request, &answerKind, &id, &answer));
        return answer;
    }
    // The defaults ask for the first page of 18 rows.
    StationInfoMsg::BaseStationInfoResponse Bases(int start = 0, int count = 18) {
        return AskPage<StationInfoMsg::BaseStationInfoResponse, StationInfoMsg::PageOfBaseStationInfoRequest>(
            KYV_MSG_PAGE_OF_BASE_STATION_REQUEST, start, count);
    }
    StationInfoMsg::RoverStationInfoResponse Rovers(int start = 0, int count = 18) {
        return AskPage<StationInfoMsg::RoverStationInfoResponse, StationInfoMsg::PageOfRoverStationInfoRequest>(
            KYV_MSG_PAGE_OF_ROVER_STATION_REQUEST, start, count);
    }
};

// Within the default map view around 121.47 E, 31.23 N.
bool InView(double b, double l) { return std::abs(b - 31.23) < 0.2 && std::abs(l - 121.47) < 0.2 && b != 0; }

TEST_F(BusySampleTest, FixturesHoldOnlineStationsWithDistinctNamesAndPositions) {
    // Pairs of station count and UPD client count, covering a page of 18 exactly, two pages of 18,
    // and fewer stations than a page with no UPD clients.
    const std::pair<int, int> sizes[] = {{18, 50}, {36, 60}, {6, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE("stations " + std::to_string(size.first) + ", UPD clients " + std::to_string(size.second));
        const SampleData data = OrvaneTest::LargeSample(size.first, size.second);
        ASSERT_EQ(data.bases.size(), size_t(size.first));
        ASSERT_EQ(data.rovers.size(), size_t(size.first));
        ASSERT_EQ(data.updClients.size(), size_t(size.second));
        std::set<std::string> names;
        std::set<int> gpsStates;
        std::set<std::string> baseNames;
        for (const auto& base : data.bases) {
            names.insert(base.access_point());
            baseNames.insert(base.access_point());
            EXPECT_EQ(base.online_status(), 1u) << base.access_point();
            EXPECT_TRUE(InView(base.base_station_blh().b(), base.base_station_blh().l())) << base.access_point();
        }
        for (const auto& rover : data.rovers) {
            names.insert(rover.rover_station_name());
            gpsStates.insert(rover.gps_status());
            EXPECT_EQ(baseNames.count(rover.access_point()), 1u) << rover.rover_station_name();
            EXPECT_TRUE(InView(rover.rover_station_blh().b(), rover.rover_station_blh().l()))
                << rover.rover_station_name();
        }
        for (const auto& upd : data.updClients) {
            names.insert(upd.client_name());
            EXPECT_TRUE(upd.is_online()) << upd.client_name();
            EXPECT_TRUE(InView(upd.client_blh().b(), upd.client_blh().l())) << upd.client_name();
        }
        // Bases, rovers and UPD clients all go into one set, so an equal size shows every name is
        // distinct across all three: for 18 and 50 that is 2 × 18 + 50 = 86.
        EXPECT_EQ(names.size(), size_t(2 * size.first + size.second));
        // At least four different GPS states among the rovers, or one per rover when there are
        // fewer than four.
        EXPECT_GE(gpsStates.size(), size_t(std::min(size.first, 4)));

        // Served: a full first page of each, and the UPD page of 50.
        OrvaneTest::ServeSample(peer, data);
        // The first page holds 18 rows, or every station when there are fewer; for 36 stations
        // that is 18, with a total of 36.
        EXPECT_EQ(Bases().base_station_info_size(), std::min(size.first, 18));
        EXPECT_EQ(Rovers().total_count(), size.first);
        if (size.second > 0) {
            auto upd = AskPage<UpdClientInfoMsg::ClientInfoResponse, UpdClientInfoMsg::pageofClientInfoRequest>(
                KYV_MSG_PAGE_OF_UPD_CLIENT_REQUEST, 0, 50);
            EXPECT_EQ(upd.client_info_size(), std::min(size.second, 50));
            EXPECT_EQ(upd.total_count(), size.second);
        }
    }
}

TEST_F(BusySampleTest, CountersChangeWithEveryAnswerAndNamesStay) {
    // Two rounds give four consecutive answers of each kind, and each pair is compared.
    OrvaneTest::ServeSample(peer, OrvaneTest::LargeSample(18, 50));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("answers " + std::to_string(round) + " and " + std::to_string(round + 1));
        const auto bases1 = Bases();
        const auto bases2 = Bases();
        const auto rovers1 = Rovers();
        const auto rovers2 = Rovers();
        ASSERT_EQ(bases1.base_station_info_size(), 18);
        ASSERT_EQ(bases2.base_station_info_size(), 18);
        for (int i = 0; i < 18; ++i) {
            const auto& a = bases1.base_station_info(i);
            const auto& b = bases2.base_station_info(i);
            EXPECT_EQ(a.access_point(), b.access_point());
            // The traffic counters and speed of the same base must differ between two consecutive
            // answers, while its name must not.
            EXPECT_NE(a.cumulative_data(), b.cumulative_data()) << a.access_point();
            EXPECT_NE(a.cumulative_time(), b.cumulative_time()) << a.access_point();
            EXPECT_NE(a.recv_speed(), b.recv_speed()) << a.access_point();
        }
        ASSERT_EQ(rovers1.rover_station_info_size(), 18);
        ASSERT_EQ(rovers2.rover_station_info_size(), 18);
        for (int i = 0; i < 18; ++i) {
            const auto& a = rovers1.rover_station_info(i);
            const auto& b = rovers2.rover_station_info(i);
            EXPECT_EQ(a.rover_station_name(), b.rover_station_name());
            EXPECT_NE(a.cumulative_data(), b.cumulative_data()) << a.rover_station_name();
            EXPECT_NE(a.cumulative_time(), b.cumulative_time()) << a.rover_station_name();
            EXPECT_NE(a.send_speed(), b.send_speed()) << a.rover_station_name();
            EXPECT_NE(a.used_sat_num(), b.used_sat_num()) << a.rover_station_name();
            EXPECT_NE(a.diff_time(), b.diff_time()) << a.rover_station_name();
            EXPECT_NE(a.gps_time().second(), b.gps_time().second()) << a.rover_station_name();
        }
    }
    // The small sample keeps its values, as before.
    OrvaneTest::ServeSample(peer, OrvaneTest::DefaultSample());
    // The serialized bytes of two consecutive answers from the default sample are equal, so only
    // the large sample varies its values.
    EXPECT_EQ(Bases().SerializeAsString(), Bases().SerializeAsString());
    EXPECT_EQ(Rovers().SerializeAsString(), Rovers().SerializeAsString());
}

// One received notice: its kind, the station it names and its place in the stream.
struct Notice {
    int kind;
    std::string name;
    std::string base;  // a rover's mount point
};

TEST_F(BusySampleTest, NoticeMixSendsEveryKindInTurnAtItsRateNamingSampleStations) {
    struct Case {
        const char* name;
        int stations;
        bool offPage;
        std::set<int> kinds;
    };
    // The kinds the mix must send when stations exist. With no stations, only 2010 can be sent.
    const std::set<int> all = {2000, 2002, 2003, 2004, 2005, 2010};
    const Case cases[] = {
        {"on the page", 36, false, all},
        {"also off the page", 36, true, all},
        {"no stations: UPD log lines only", 0, false, {2010}},
    };
    const int periodMs = 4;
    // With a 4 ms period, a 40 ms gap allows at most one automatic offline notice (2000) in every
    // ten notices.
    const int autoEvery = 10;  // the gap of 40 ms in notices
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own peer, so its notices do not reach the fixture's client.
        TestPeer peerOfCase;
        ASSERT_TRUE(peerOfCase.Start(TestPeer::LoopbackAddress(2), 0));
        const SampleData data = OrvaneTest::LargeSample(c.stations, 50);
        OrvaneTest::NoticeMix mix;
        mix.periodMs = periodMs;
        mix.autoOfflineGapMs = autoEvery * periodMs;
        mix.offPage = c.offPage;
        peerOfCase.StartNotices(periodMs, OrvaneTest::NoticeMixMaker(data, mix));
        // Timing starts before connecting, so the bounds below cover the whole run of 120 notices.
        const auto start = std::chrono::steady_clock::now();
        RawClient reader;
        ASSERT_TRUE(reader.Connect(peerOfCase));
        std::vector<Notice> got;
        const int wanted = 120;
        while (int(got.size()) < wanted) {
            int kind = 0;
            int id = 0;
            std::string payload;
            ASSERT_TRUE(reader.Receive(&kind, &id, &payload)) << got.size() << " notices";
            // Notices are not answers to requests, so each one carries session id -1.
            EXPECT_EQ(id, -1);
            Notice notice{kind, "", ""};
            if (kind == 2010) {
                UpdClientInfoMsg::UpdLogInfoNotify log;
                ASSERT_TRUE(log.ParseFromString(payload));
                // A UPD log line names its client in the text before the first space; with no
                // space, find returns npos and the whole line is taken.
                notice.name = log.log_info().substr(0, log.log_info().find(' '));
            } else if (kind == 2004 || kind == 2005) {
                StationInfoMsg::RoverStationInfoResponse rover;
                ASSERT_TRUE(rover.ParseFromString(payload));
                ASSERT_EQ(rover.rover_station_info_size(), 1);
                notice.name = rover.rover_station_info(0).rover_station_name();
                notice.base = rover.rover_station_info(0).access_point();
            } else {
                StationInfoMsg::BaseStationInfoResponse base;
                ASSERT_TRUE(base.ParseFromString(payload));
                ASSERT_EQ(base.base_station_info_size(), 1);
                notice.name = base.base_station_info(0).access_point();
            }
            got.push_back(notice);
        }
        const double elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Never faster than one a period (the period does not catch up after a late send),
        // and not stalled: within a few times the period and what a sanitizer build on a
        // busy machine adds.
        EXPECT_GE(elapsedMs, double(wanted - 1) * periodMs);
        EXPECT_LE(elapsedMs, double(wanted) * periodMs * 5 + OrvaneTest::kSlowWorkMs);

        // Maps every name in the sample to its rover's mount point. Bases and UPD clients map to
        // "", so a single map both checks that a name exists and checks a rover's base.
        std::map<std::string, std::string> roverBase;  // the stations of the sample, with a rover's base
        std::set<std::string> firstPage;
        for (int i = 0; i < c.stations; ++i) {
            roverBase[data.bases[size_t(i)].access_point()] = "";
            roverBase[data.rovers[size_t(i)].rover_station_name()] = data.rovers[size_t(i)].access_point();
            // The first 18 bases and rovers are the first page. Any other name, in a notice of
            // kind 2002 or 2004, is off the page.
            if (i < 18) {
                firstPage.insert(data.bases[size_t(i)].access_point());
                firstPage.insert(data.rovers[size_t(i)].rover_station_name());
            }
        }
        for (const auto& upd : data.updClients) roverBase[upd.client_name()] = "";
        std::map<int, int> counts;
        // Starting at -autoEvery allows the first automatic offline notice to come at index 0.
        int lastAuto = -autoEvery;
        bool offPageNamed = false;
        for (size_t i = 0; i < got.size(); ++i) {
            const Notice& n = got[i];
            ++counts[n.kind];
            ASSERT_EQ(roverBase.count(n.name), 1u) << n.kind << " names " << n.name;
            if (n.kind == 2004 || n.kind == 2005) {
                EXPECT_EQ(n.base, roverBase[n.name]);
            }
            // Only kinds 2002 and 2004 are checked for off-page names. A case with offPage off
            // must name no station beyond the first page in them.
            if (n.kind == 2002 || n.kind == 2004) offPageNamed |= firstPage.count(n.name) == 0;
            if (n.kind == 2000) {
                EXPECT_GE(int(i) - lastAuto, autoEvery) << "automatic offline " << i;
                lastAuto = int(i);
            }
        }
        std::set<int> kinds;
        int fewest = wanted;
        int most = 0;
        for (const auto& count : counts) {
            kinds.insert(count.first);
            // Automatic offline notices follow their own gap, so they are left out of the evenness
            // check.
            if (count.first == 2000) continue;
            fewest = std::min(fewest, count.second);
            most = std::max(most, count.second);
        }
        EXPECT_EQ(kinds, c.kinds);
        // A spread of at most one notice between the remaining kinds shows they are sent in turn.
        EXPECT_LE(most - fewest, 1) << "the other kinds come evenly";
        // With stations, 120 / 10 = 12 automatic offline notices come, exactly one per gap; with
        // none, there are no stations to take offline.
        EXPECT_EQ(counts[2000], c.stations > 0 ? wanted / autoEvery : 0);
        EXPECT_EQ(offPageNamed, c.offPage);
    }
}

// The program's refusal to listen on an address already taken names the address and the
// system's reason. The port is held by a listener of the test's own, on loopback.
TEST(TestPeerProgram, CannotListenGivesTheSystemsReason) {
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is loopback with port 0, so the kernel picks a free port; getsockname then reads
    // that port back.
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t len = sizeof(sa);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    const std::string port = std::to_string(ntohs(sa.sin_port));

    int err[2];
    // O_CLOEXEC closes both ends of the pipe in the executed program. dup2 clears that flag on the
    // descriptor it creates, so only the new standard error stays open.
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child sends its standard error into the pipe and runs the peer program on the port the
    // holder already has. _exit(127) covers a failed exec without running the test process's exit
    // handlers.
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        execl(ORVANE_TESTPEER_PROGRAM, ORVANE_TESTPEER_PROGRAM, "--address", "127.0.0.1", "--port", port.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or read would never see end of file once
    // the child exits.
    close(err[1]);
    std::string said;
    char buffer[256];
    ssize_t n;
    // Reads to end of file, retrying a read that a signal interrupted.
    while ((n = read(err[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) said.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The holder is closed only after the child has been reaped, so the port stays taken for the
    // program's whole run.
    close(holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    // The text checked is the address, the port and the system's message for EADDRINUSE, as
    // std::strerror gives it.
    EXPECT_NE(said.find("cannot listen on 127.0.0.1:" + port + ": " + std::strerror(EADDRINUSE)), std::string::npos)
        << said;
}

}  // namespace
