// The test peer's scripted answers and page fixtures, driven over a plain socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "KYVFrameCodec.h"
#include "KYVGProtoDecoding.h"
#include "support/TestPeer.h"

namespace {

using OrvaneTest::TestPeer;

// A bare client: sends one frame, reads one whole frame back.
class RawClient {
public:
    ~RawClient() {
        if (m_Fd >= 0) close(m_Fd);
    }
    bool Connect(const TestPeer& peer) {
        m_Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(peer.Port()));
        inet_pton(AF_INET, peer.Address().c_str(), &sa.sin_addr);
        return m_Fd >= 0 && connect(m_Fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    bool Send(int kind, int sessionId, const google::protobuf::Message& message) {
        std::string frame(message.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
        int length = 0;
        if (PackFrameToBuffer(kind, sessionId, &message, &frame[0], static_cast<int>(frame.size()), &length) != 0)
            return false;
        return send(m_Fd, frame.data(), static_cast<size_t>(length), MSG_NOSIGNAL) == length;
    }
    // Header fields and payload of the next frame; false on a 5 s silence.
    bool Receive(int* kind, int* sessionId, std::string* payload) {
        std::string header;
        if (!Read(KYV_FRAME_HEADER_LENGTH, &header)) return false;
        KYVFrameHeader h;
        std::memcpy(&h, header.data(), sizeof(h));
        std::string rest;
        if (!Read(h.payload_length + 4, &rest)) return false;
        *kind = static_cast<int>(h.msg_kind);
        *sessionId = h.session_id;
        payload->assign(rest, 0, h.payload_length);
        return true;
    }

    // One request and its answer: the answer's kind and session id, its payload parsed into answer.
    bool Ask(int kind, int sessionId, const google::protobuf::Message& request, int* answerKind, int* answerId,
             google::protobuf::Message* answer) {
        std::string payload;
        return Send(kind, sessionId, request) && Receive(answerKind, answerId, &payload) &&
               answer->ParseFromString(payload);
    }

private:
    bool Read(size_t count, std::string* out) {
        out->clear();
        while (out->size() < count) {
            pollfd p{m_Fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            char buffer[4096];
            ssize_t n = recv(m_Fd, buffer, std::min(sizeof(buffer), count - out->size()), 0);
            if (n <= 0) return false;
            out->append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    int m_Fd = -1;
};

class TestPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.Start(TestPeer::LoopbackAddress(1), 0));
        ASSERT_TRUE(client.Connect(peer));
    }
    TestPeer peer;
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
    const Case cases[] = {
        {"second page of 37", 37, -1, 18, 18, 18, 18, 37},
        {"last page holds the rest", 37, -1, 36, 18, 36, 1, 37},
        {"beyond the end answers no row", 37, -1, 54, 18, 0, 0, 37},
        {"a total of its own", 5, 120, 0, 18, 0, 5, 120},
        {"negative start counts from 0", 3, -1, -36, 18, 0, 3, 3},
    };
    int sessionId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StationInfoMsg::BaseStationInfo> rows(static_cast<size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i) {
            rows[static_cast<size_t>(i)].set_access_point("M" + std::to_string(i));
            rows[static_cast<size_t>(i)].set_id(static_cast<uint32_t>(i));
        }
        peer.SetPageFixture(4, rows, c.total);
        StationInfoMsg::PageOfBaseStationInfoRequest request;
        request.set_start_index(c.start);
        request.set_page_count(c.count);
        int kind = 0;
        int id = 0;
        StationInfoMsg::BaseStationInfoResponse answer;
        ASSERT_TRUE(client.Ask(4, ++sessionId, request, &kind, &id, &answer));
        EXPECT_EQ(kind, 1004);
        EXPECT_EQ(id, sessionId);
        EXPECT_EQ(answer.total_count(), c.totalAnswered);
        ASSERT_EQ(answer.base_station_info_size(), c.rowsAnswered);
        for (int i = 0; i < c.rowsAnswered; ++i)
            EXPECT_EQ(answer.base_station_info(i).access_point(), "M" + std::to_string(c.firstRow + i));
    }
}

TEST_F(TestPeerTest, GeneratedFixtureRowsAreNamedByTheirIndex) {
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

TEST_F(TestPeerTest, ScriptedAnswerReplacesTheDefaultUnderTheRequestsSessionId) {
    UserOpMsg::UserOpResponse taken;
    taken.set_ack_status(32);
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
    ASSERT_TRUE(client.Ask(11, 4243, request, &kind, &id, &answer));
    EXPECT_EQ(id, 4243);
    EXPECT_EQ(answer.ack_status(), 20);
}

}  // namespace
