#pragma once

// A scriptable control server for tests and for trying the client by hand.
//
// It listens on one IPv4 loopback address of its own, accepts one client at a
// time (a new connection replaces the previous one), records every frame it
// receives and answers with the project's own frame codec:
//
//   OrvaneTest::TestPeer peer;
//   ASSERT_TRUE(peer.Start(OrvaneTest::TestPeer::LoopbackAddress(1), 8097));
//   peer.SetLoginAnswer(20, 1);           // login (kind 1) -> 1001, status 20, role 1
//   peer.SetPageRows(18);                 // page requests -> 18 rows
//   peer.StartStatusNotices(100);         // kind 2011 every 100 ms
//   ... drive the client ...
//   ASSERT_TRUE(peer.WaitForKind(1, 5000));
//   std::vector<OrvaneTest::PeerFrame> got = peer.Frames();
//
// Answers, by request kind (the answer carries the request's session id):
//   1 login   -> 1001 LoginMsg::LoginResponse {ack_status, login_name, user_role}
//   2 logout  -> 1001 with the logout status (default 30)
//   4, 6, 15, 22, 32, 33 (pages) -> the page answer with N rows and total_count N,
//     or, with a page fixture for the kind, the fixture's rows from the request's
//     start_index, at most page_count of them, and total_count = the fixture's total;
//     with a page filter as well, paging and total_count run over the rows it keeps;
//     with a first part (SetPageFirstPart) the fixture's page comes as two answers
//   a kind with a responder (SetResponder) -> what the responder makes of the request
//   a kind with a scripted answer (SetAnswer) -> that answer instead of any of these
//   18 (restart service) -> no answer, as the real server
//   any other request k -> an empty answer of the paired kind with ack_status 20
//     (k + 1000 for 0-17, 1020 for 21, k + 1001 for 22-45, 1021/1022 for 46/47)
// SetSilent(true) records and answers nothing; SetAnswerOthers(false) answers
// only logins, logouts and pages.
//
// Every call may come from any thread. No Qt; links the protocol and platform
// libraries only.
// Tests of a process that run at the same time must use distinct addresses:
// LoopbackAddress(n) gives one per process and index, so the fixed client
// port 8097 never clashes between parallel test programs.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <condition_variable>
#include <atomic>

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace OrvaneTest {

// One frame as the peer received it. The payload is the serialised message;
// decode it with the matching generated type's ParseFromString.
struct PeerFrame {
    int kind = -1;
    int sessionId = 0;
    std::string payload;
};

class TestPeer {
public:
    TestPeer();
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // 127.A.B.index: A.B from the process id, so parallel test programs differ.
    static std::string LoopbackAddress(int index);

    // Binds and serves; port 0 takes any free port. False when it cannot bind;
    // errno then says why.
    bool Start(const std::string& address, int port);
    // Also ends a send blocked on a client that stopped reading: that send fails.
    void Stop();
    const std::string& Address() const { return m_Address; }
    int Port() const { return m_Port; }

    // ---- script ----
    void SetLoginAnswer(int status, int role);
    void SetLogoutAnswer(int status);
    void SetSilent(bool silent);
    void SetPageRows(int rows);
    void SetAnswerOthers(bool answer);
    // The answer to every request of that kind from now on, sent under the request's
    // session id with the kind's answer kind (AnswerKindOf).
    void SetAnswer(int requestKind, const google::protobuf::Message& answer);
    void ClearAnswer(int requestKind);
    // Page fixtures for the page kinds: the rows of the whole list on the server and its
    // total (a negative total: the row count). A row is an element message of the answer's
    // repeated field (StationInfoMsg::BaseStationInfo for kind 4, ...), serialised; the
    // template takes the messages. SetPageFixtureRows generates rowCount default rows, named
    // "row<index>" as SetPageRows names them.
    void SetPageFixture(int requestKind, std::vector<std::string> serializedRows, int total = -1);
    template <typename Row>
    void SetPageFixture(int requestKind, const std::vector<Row>& rows, int total = -1) {
        std::vector<std::string> serialized;
        for (const Row& row : rows) serialized.push_back(row.SerializeAsString());
        SetPageFixture(requestKind, std::move(serialized), total);
    }
    void SetPageFixtureRows(int requestKind, int rowCount, int total = -1);
    void ClearPageFixture(int requestKind);
    // Which fixture rows a page request sees: the request (decoded as its kind's message)
    // and one row (an element message of the answer). An empty filter keeps every row.
    using PageFilter =
        std::function<bool(const google::protobuf::Message& request, const google::protobuf::Message& row)>;
    void SetPageFilter(int requestKind, PageFilter filter);
    // Changes every row of a fixture answer of that kind before it is sent (after the
    // filter has looked at the row as stored); answer counts that kind's fixture answers
    // from 0. It runs on the peer's thread under the peer's lock: it must not call the peer.
    using RowChanger = std::function<void(google::protobuf::Message& row, int64_t answer)>;
    void SetPageRowChanger(int requestKind, RowChanger changer);
    // A fixture page of more than rows rows comes as two answers under the request's session
    // id, sent together: its first rows, then the rest, each with the total. 0: one answer.
    void SetPageFirstPart(int requestKind, int rows);
    // The answer to every request of that kind is what the responder returns for the
    // request (null: no answer), sent under the request's session id with the kind's
    // answer kind. It runs on the peer's thread, outside the peer's lock, one request at
    // a time, so it may keep state of its own without a lock. An empty one removes it.
    using Responder = std::function<std::unique_ptr<google::protobuf::Message>(const PeerFrame& request)>;
    void SetResponder(int requestKind, Responder responder);
    // Kind 2011 (ServiceOpMsg::ServiceStatusMsg, session id -1) every periodMs
    // to the connected client, until StopStatusNotices.
    void StartStatusNotices(int periodMs, int status = 1, int heartBeat = 1);
    void StopStatusNotices();
    // Besides the status notices: every periodMs the notice that maker returns (its kind
    // and message, session id -1; a null message sends nothing that time) to the connected
    // client, until StopNotices. The maker runs on the peer's thread under the peer's lock:
    // it must not call the peer. The period never catches up: a late send moves the next.
    using NoticeMaker = std::function<std::pair<int, std::unique_ptr<google::protobuf::Message>>()>;
    void StartNotices(int periodMs, NoticeMaker maker);
    void StopNotices();
    // Sends to the connected client; false when none is connected.
    bool PushNotice(int kind, const google::protobuf::Message& message);
    bool PushFrame(int kind, int sessionId, const google::protobuf::Message& message);
    bool PushBytes(const std::string& bytes);
    // Closes the client's connection: orderly (FIN) or by reset (RST).
    void CloseClient(bool reset);
    // Called on the peer's thread for every received frame (the program
    // prints them). Set it before Start.
    void SetFrameObserver(std::function<void(const PeerFrame&)> observer);

    // ---- records ----
    std::vector<PeerFrame> Frames() const;
    size_t FrameCount() const;
    void ClearFrames();
    bool WaitForFrames(size_t count, int timeoutMs) const;
    // Waits for a frame of that kind (already received counts); copies it out.
    bool WaitForKind(int kind, int timeoutMs, PeerFrame* out = nullptr) const;
    int ConnectionCount() const;
    bool WaitForConnections(int count, int timeoutMs) const;
    bool HasClient() const;
    // Waits until the client has closed its side (or was closed by us).
    bool WaitForNoClient(int timeoutMs) const;

private:
    struct PageFixture {
        std::vector<std::string> rows;
        int generated = -1;  // >= 0: that many generated rows instead of rows
        int total = -1;
        int64_t answers = 0;  // fixture answers so far, for the row changer
        int firstPart = 0;    // rows of the first of two answers; 0: one answer
    };

    std::unique_ptr<google::protobuf::Message> PageFromFixture(const PeerFrame& frame, int answerKind,
                                                               PageFixture& fixture, const PageFilter& filter,
                                                               const RowChanger& changer);
    // Sends the status and mixed notices that are due; returns the poll timeout until the next.
    int SendDueNoticesLocked();
    void Run();
    void Accept();
    void ReadClient();
    void HandleFrame(const PeerFrame& frame);
    void Answer(const PeerFrame& frame);
    bool SendRaw(const char* data, size_t length);
    void DropClientLocked();
    void CloseRequestedLocked();
    void Wake();

    std::string m_Address;
    int m_Port = 0;
    int m_ListenFd = -1;
    int m_ClientFd = -1;
    int m_WakeFd = -1;
    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
    std::string m_Inbox;

    mutable std::mutex m_Mutex;  // script, records and the client socket
    // Also held while m_ClientFd changes, so Stop can shut the socket down
    // without m_Mutex, which a blocked sender holds; never held across a call.
    std::mutex m_SocketMutex;
    mutable std::condition_variable m_Changed;
    std::vector<PeerFrame> m_Frames;
    int m_Connections = 0;
    int m_CloseRequest = 0;  // 1 close, 2 reset: done by the peer's thread
    int m_LoginStatus = 20;
    int m_LoginRole = 1;
    int m_LogoutStatus = 30;
    bool m_Silent = false;
    int m_PageRows = 0;
    bool m_AnswerOthers = true;
    int m_NoticePeriodMs = 0;
    int m_NoticeStatus = 1;
    int m_NoticeHeartBeat = 1;
    int64_t m_NextNoticeMs = 0;
    int m_MixPeriodMs = 0;
    int64_t m_NextMixMs = 0;
    NoticeMaker m_MixMaker;
    std::function<void(const PeerFrame&)> m_Observer;
    std::map<int, std::shared_ptr<google::protobuf::Message>> m_Answers;
    std::map<int, PageFixture> m_Fixtures;
    std::map<int, PageFilter> m_Filters;
    std::map<int, RowChanger> m_RowChangers;
    std::map<int, Responder> m_Responders;
};

// A listener that never accepts: its queue is filled at once, so further
// connects are neither accepted nor refused and time out.
class NonAcceptingServer {
public:
    NonAcceptingServer() = default;
    ~NonAcceptingServer();
    NonAcceptingServer(const NonAcceptingServer&) = delete;
    NonAcceptingServer& operator=(const NonAcceptingServer&) = delete;
    bool Start(const std::string& address, int port);

private:
    int m_ListenFd = -1;
    std::vector<int> m_Fillers;
};

// Answer kind of a request kind, or -1 when the request has none.
int AnswerKindOf(int requestKind);

}  // namespace OrvaneTest
