/*
 * Runs a fake server on a loopback address for the client tests. It takes one client at a time,
 * cuts the client's byte stream into frames, records each frame and answers it by kind: with a
 * scripted answer, a responder, a login answer, a page fixture, or a generated default. A single
 * thread (Run) polls an eventfd, the listening socket and the client, and also sends timed
 * notices. Other threads change the answers under m_Mutex and write to the eventfd so that the
 * poll picks up the change. Start must come before everything else, and Stop joins the thread.
 * NonAcceptingServer fills a listen queue so that a later connect neither succeeds nor is refused.
 */
#include "support/TestPeer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "KYVFrameCodec.h"
#include "KYVGProtoDecoding.h"
#include "KYVMsgKind.h"
#include "PlatformClock.h"

namespace OrvaneTest {

namespace {

// Zeroes the address, then sets the family and the port in network order; false when the text is
// not an IPv4 address, since inet_pton returns 1 only on success.
bool FillAddress(const std::string& address, int port, sockaddr_in* out) {
    std::memset(out, 0, sizeof(*out));
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, address.c_str(), &out->sin_addr) == 1;
}

// Frame bytes of a message, built with the project's codec (any size).
std::string Pack(int kind, int sessionId, const google::protobuf::Message& message) {
    // The buffer is the payload size plus the codec's fixed overhead. The codec writes the real
    // length into length and the string is cut to it. A failed pack gives an empty string, which
    // every caller treats as nothing to send.
    std::string out(message.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
    int length = 0;
    if (PackFrameToBuffer(kind, sessionId, &message, &out[0], static_cast<int>(out.size()), &length) != 0)
        return std::string();
    out.resize(static_cast<size_t>(length));
    return out;
}

// A new, empty message of the payload type the kind table names for a kind.
std::unique_ptr<google::protobuf::Message> NewPayload(int kind) {
    const KYVMsgKindInfo* info = FindMsgKind(kind);
    if (!info) return nullptr;
    std::string name = info->type_name;
    // Turns the kind table's C++ spelling into the dotted name the descriptor pool looks up, e.g.
    // "StationInfoMsg::X" becomes "StationInfoMsg.X".
    for (size_t p; (p = name.find("::")) != std::string::npos;) name.replace(p, 2, ".");
    const google::protobuf::Descriptor* d =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(name);
    // Null for an unknown kind or a name with no generated type; the callers then send no answer.
    if (!d) return nullptr;
    const google::protobuf::Message* proto = google::protobuf::MessageFactory::generated_factory()->GetPrototype(d);
    // New() on the prototype gives a fresh, empty message owned by the returned pointer.
    return std::unique_ptr<google::protobuf::Message>(proto ? proto->New() : nullptr);
}

void SetIntField(google::protobuf::Message* m, const char* field, int value) {
    const google::protobuf::FieldDescriptor* f = m->GetDescriptor()->FindFieldByName(field);
    // Sets only a singular int32 field. A missing or differently typed field leaves the message
    // unchanged, so one call serves answer types with or without that field.
    if (f && f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_INT32 && !f->is_repeated())
        m->GetReflection()->SetInt32(m, f, value);
}

// The repeated message field that holds a page answer's rows (the first one).
const google::protobuf::FieldDescriptor* RowsField(const google::protobuf::Descriptor* d) {
    // The first repeated message field in declaration order counts as the rows. A type with none
    // gives null, and AddRows, PackInParts and PageFromFixture then add or split no rows.
    for (int i = 0; i < d->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* f = d->field(i);
        if (f->is_repeated() && f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) return f;
    }
    return nullptr;
}

// Names a generated row "row<index>" in its first string field whose name ends in "name".
void NameRow(google::protobuf::Message* item, int index) {
    const google::protobuf::Descriptor* id = item->GetDescriptor();
    for (int j = 0; j < id->field_count(); ++j) {
        const google::protobuf::FieldDescriptor* g = id->field(j);
        const std::string& gname = g->name();
        // E.g. index 3 sets a "station_name" field to "row3". A row type with no string field
        // ending in "name" is added unnamed.
        if (!g->is_repeated() && g->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_STRING &&
            gname.size() >= 4 && gname.compare(gname.size() - 4, 4, "name") == 0) {
            item->GetReflection()->SetString(item, g, "row" + std::to_string(index));
            return;
        }
    }
}

// Adds generated rows first..first+count-1 to the page answer.
void AddRows(google::protobuf::Message* m, int first, int count) {
    const google::protobuf::FieldDescriptor* f = RowsField(m->GetDescriptor());
    if (!f) return;
    // AddRows(m, 0, 3) appends three rows named row0, row1 and row2.
    for (int row = first; row < first + count; ++row) NameRow(m->GetReflection()->AddMessage(m, f), row);
}

int GetIntField(const google::protobuf::Message& m, const char* field) {
    const google::protobuf::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
    // Mirrors SetIntField: a missing or non-int32 field reads as 0, so a request without
    // start_index starts at row 0.
    if (f && f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_INT32 && !f->is_repeated())
        return m.GetReflection()->GetInt32(m, f);
    return 0;
}

// Lists the kinds that get generated rows by default (m_PageRows) when no answer, responder or
// fixture is set for them.
bool IsPageRequest(int kind) {
    switch (kind) {
    case KYV_MSG_PAGE_OF_BASE_STATION_REQUEST:
    case KYV_MSG_PAGE_OF_ROVER_STATION_REQUEST:
    case KYV_MSG_PAGE_OF_USER_REQUEST:
    case KYV_MSG_PAGE_OF_UPD_CLIENT_REQUEST:
    case KYV_MSG_PAGE_OF_PPPRA_STATION_REQUEST:
    case KYV_MSG_PAGE_OF_PPPRA_USER_REQUEST:
        return true;
    default:
        return false;
    }
}

// A page answer as one frame, or, beyond firstPart rows (> 0), as two frames under one
// session id: the first rows, then the rest, each with the answer's other fields.
std::string PackInParts(int answerKind, int sessionId, const google::protobuf::Message& page, int firstPart) {
    const google::protobuf::FieldDescriptor* f = RowsField(page.GetDescriptor());
    const google::protobuf::Reflection* reflection = page.GetReflection();
    // Keeps a single frame when splitting is off, when the answer has no rows field, or when the
    // rows fit. Example: firstPart 2 and 5 rows give a first message holding rows 0-1 (the last
    // three are removed) and a rest holding copies of rows 2-4. Both carry the same session id and
    // the other fields, and they are joined so that one SendRaw sends both.
    if (firstPart <= 0 || !f || reflection->FieldSize(page, f) <= firstPart)
        return Pack(answerKind, sessionId, page);
    std::unique_ptr<google::protobuf::Message> first(page.New());
    std::unique_ptr<google::protobuf::Message> rest(page.New());
    first->CopyFrom(page);
    rest->CopyFrom(page);
    const int rows = reflection->FieldSize(page, f);
    for (int i = rows; i > firstPart; --i) first->GetReflection()->RemoveLast(first.get(), f);
    rest->GetReflection()->ClearField(rest.get(), f);
    for (int i = firstPart; i < rows; ++i)
        rest->GetReflection()->AddMessage(rest.get(), f)->CopyFrom(reflection->GetRepeatedMessage(page, f, i));
    return Pack(answerKind, sessionId, *first) + Pack(answerKind, sessionId, *rest);
}

}  // namespace

// Examples: request 5 gives 1005, 21 gives 1020, 30 gives 1031, 46 gives 1021. A logout is
// answered with the login response kind. -1 means no answer is sent; the restart check runs first,
// so it wins over the ranges below.
int AnswerKindOf(int k) {
    if (k == KYV_MSG_RESTART_SERVICE_REQUEST) return -1;
    if (k == KYV_MSG_LOGOUT_REQUEST) return KYV_MSG_LOGIN_RESPONSE;
    if (k >= 0 && k <= 17) return k + 1000;
    if (k == 21) return 1020;
    if (k >= 22 && k <= 45) return k + 1001;
    if (k == 46) return 1021;
    if (k == 47) return 1022;
    return -1;
}

std::string TestPeer::LoopbackAddress(int index) {
    unsigned pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string((pid / 250) % 250 + 1) + "." + std::to_string(pid % 250 + 1) + "." +
           std::to_string(index % 250 + 1);
}

TestPeer::TestPeer() = default;

// Stopping here joins the thread before the members it uses are destroyed.
TestPeer::~TestPeer() { Stop(); }

bool TestPeer::Start(const std::string& address, int port) {
    sockaddr_in sa;
    // A second Start while running fails with EINVAL, as does address text that does not parse.
    if (m_Running.load() || !FillAddress(address, port, &sa)) {
        errno = EINVAL;
        return false;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    // Lets a restarted peer bind the same address while an earlier connection to it is still
    // closing.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 8) != 0) {
        const int reason = errno;
        close(fd);
        errno = reason;
        return false;
    }
    socklen_t len = sizeof(sa);
    // Reads the bound port back, so m_Port is the real port even when the kernel chose it (port
    // 0).
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    m_Address = address;
    m_Port = ntohs(sa.sin_port);
    m_ListenFd = fd;
    // Other threads write to this eventfd to break the thread out of poll. It is non-blocking, so
    // the thread's drain read cannot hang.
    m_WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Set before the thread starts, so Run's loop is entered.
    m_Running.store(true);
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void TestPeer::Stop() {
    // exchange makes Stop run once per Start; the destructor's call after an explicit Stop does
    // nothing.
    if (!m_Running.exchange(false)) return;
    Wake();
    {
        // A sender blocked in send() on a client that stopped reading holds
        // m_Mutex; shutting the socket down fails that send, so it lets go.
        std::lock_guard<std::mutex> socketLock(m_SocketMutex);
        if (m_ClientFd >= 0) shutdown(m_ClientFd, SHUT_RDWR);
    }
    // After the join no thread polls or reads the fds, so closing them below cannot race a poll.
    // DropClientLocked also wakes any CloseClient or WaitForNoClient still waiting.
    if (m_Thread.joinable()) m_Thread.join();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CloseRequest = 0;
    DropClientLocked();
    if (m_ListenFd >= 0) close(m_ListenFd);
    if (m_WakeFd >= 0) close(m_WakeFd);
    m_ListenFd = m_WakeFd = -1;
}

// The write result is ignored: the write only has to make the eventfd readable so that the poll
// returns.
void TestPeer::Wake() {
    uint64_t one = 1;
    if (m_WakeFd >= 0) {
        ssize_t n = write(m_WakeFd, &one, sizeof(one));
        (void)n;
    }
}

// Every caller holds m_Mutex. m_SocketMutex is taken inside it (lock order: m_Mutex, then
// m_SocketMutex), so Stop's shutdown never meets a closed or reused fd. The inbox is cleared
// because a half frame from this client must not join the next client's bytes.
void TestPeer::DropClientLocked() {
    if (m_ClientFd >= 0) {
        std::lock_guard<std::mutex> socketLock(m_SocketMutex);
        close(m_ClientFd);
        m_ClientFd = -1;
    }
    m_Inbox.clear();
    m_Changed.notify_all();
}

// Status and role of the default login answer, used when no scripted answer or responder is set
// for the login kind.
void TestPeer::SetLoginAnswer(int status, int role) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LoginStatus = status;
    m_LoginRole = role;
}

void TestPeer::SetLogoutAnswer(int status) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LogoutStatus = status;
}

void TestPeer::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Silent = silent;
}

void TestPeer::SetPageRows(int rows) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PageRows = rows;
}

void TestPeer::SetAnswer(int requestKind, const google::protobuf::Message& answer) {
    // Copied before the lock is taken, so later changes to the caller's message do not change what
    // is sent.
    std::shared_ptr<google::protobuf::Message> copy(answer.New());
    copy->CopyFrom(answer);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers[requestKind] = std::move(copy);
}

void TestPeer::ClearAnswer(int requestKind) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers.erase(requestKind);
}

void TestPeer::SetPageFixture(int requestKind, std::vector<std::string> serializedRows, int total) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    PageFixture& fixture = m_Fixtures[requestKind];
    fixture.rows = std::move(serializedRows);
    // -1 in generated marks a fixture made of the serialized rows, which PageFromFixture parses
    // one by one.
    fixture.generated = -1;
    fixture.total = total;
}

void TestPeer::SetPageFixtureRows(int requestKind, int rowCount, int total) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    PageFixture& fixture = m_Fixtures[requestKind];
    fixture.rows.clear();
    // A negative count is clamped to 0, so the answers then carry no rows.
    fixture.generated = std::max(rowCount, 0);
    fixture.total = total;
}

void TestPeer::ClearPageFixture(int requestKind) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Fixtures.erase(requestKind);
}

void TestPeer::SetPageFilter(int requestKind, PageFilter filter) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An empty function removes the filter, as in the two setters below.
    if (filter)
        m_Filters[requestKind] = std::move(filter);
    else
        m_Filters.erase(requestKind);
}

void TestPeer::SetPageRowChanger(int requestKind, RowChanger changer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (changer)
        m_RowChangers[requestKind] = std::move(changer);
    else
        m_RowChangers.erase(requestKind);
}

void TestPeer::SetPageFirstPart(int requestKind, int rows) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // operator[] adds a fixture entry when none exists, so that kind is then answered from a
    // fixture unless a scripted answer or responder comes first.
    m_Fixtures[requestKind].firstPart = std::max(rows, 0);
}

void TestPeer::SetResponder(int requestKind, Responder responder) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (responder)
        m_Responders[requestKind] = std::move(responder);
    else
        m_Responders.erase(requestKind);
}

void TestPeer::SetAnswerOthers(bool answer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AnswerOthers = answer;
}

void TestPeer::StartStatusNotices(int periodMs, int status, int heartBeat) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // 0 means off, so a period of 0 or less is raised to 1 ms. The first notice is due at
        // once, and Wake makes the thread recompute its poll timeout.
        m_NoticePeriodMs = periodMs > 0 ? periodMs : 1;
        m_NoticeStatus = status;
        m_NoticeHeartBeat = heartBeat;
        m_NextNoticeMs = MonotonicMs();
    }
    Wake();
}

void TestPeer::StopStatusNotices() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_NoticePeriodMs = 0;
}

void TestPeer::StartNotices(int periodMs, NoticeMaker maker) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A null maker turns these notices off.
        m_MixPeriodMs = maker ? std::max(periodMs, 1) : 0;
        m_MixMaker = std::move(maker);
        m_NextMixMs = MonotonicMs();
    }
    Wake();
}

void TestPeer::StopNotices() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MixPeriodMs = 0;
    m_MixMaker = NoticeMaker();
}

void TestPeer::SetFrameObserver(std::function<void(const PeerFrame&)> observer) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Observer = std::move(observer);
}

bool TestPeer::SendRaw(const char* data, size_t length) {
    // Caller holds m_Mutex.
    if (m_ClientFd < 0) return false;
    size_t sent = 0;
    while (sent < length) {
        // Loops over partial sends and retries on EINTR. MSG_NOSIGNAL turns a write to a closed
        // client into a failed send instead of SIGPIPE. The socket blocks, so a client that stops
        // reading can hold this call (and m_Mutex), which is why Stop shuts the socket down.
        ssize_t n = send(m_ClientFd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool TestPeer::PushNotice(int kind, const google::protobuf::Message& message) {
    // Session id -1 marks a frame the client did not ask for.
    return PushFrame(kind, -1, message);
}

bool TestPeer::PushFrame(int kind, int sessionId, const google::protobuf::Message& message) {
    std::string bytes = Pack(kind, sessionId, message);
    if (bytes.empty()) return false;
    return PushBytes(bytes);
}

bool TestPeer::PushBytes(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return SendRaw(bytes.data(), bytes.size());
}

void TestPeer::CloseClient(bool reset) {
    // The peer's thread closes it: a socket closed while that thread polls it
    // would stay open until the poll returns.
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_ClientFd < 0) return;
    // 2 asks for a reset close (RST), 1 for an orderly close.
    m_CloseRequest = reset ? 2 : 1;
    Wake();
    // The wait releases m_Mutex, so the thread can take it and carry out the close. It ends early
    // when the peer is stopping.
    m_Changed.wait(lock, [&] { return m_CloseRequest == 0 || !m_Running.load(); });
}

void TestPeer::CloseRequestedLocked() {
    if (m_CloseRequest == 0) return;
    if (m_ClientFd >= 0 && m_CloseRequest == 2) {
        linger l;
        l.l_onoff = 1;
        l.l_linger = 0;
        // A zero linger makes close send RST instead of FIN, so the client sees the connection
        // reset.
        setsockopt(m_ClientFd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    }
    DropClientLocked();
    m_CloseRequest = 0;
    m_Changed.notify_all();
}

std::vector<PeerFrame> TestPeer::Frames() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Frames;
}

size_t TestPeer::FrameCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Frames.size();
}

void TestPeer::ClearFrames() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Frames.clear();
}

bool TestPeer::WaitForFrames(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Counts the frames since the last ClearFrames, and wakes on every recorded frame and client
    // change.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_Frames.size() >= count; });
}

bool TestPeer::WaitForKind(int kind, int timeoutMs, PeerFrame* out) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    const PeerFrame* found = nullptr;
    bool ok = m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const PeerFrame& f : m_Frames)
            if (f.kind == kind) {
                found = &f;
                return true;
            }
        return false;
    });
    // found points into m_Frames and stays valid because the lock is still held when it is copied.
    if (ok && out) *out = *found;
    return ok;
}

int TestPeer::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Connections;
}

bool TestPeer::WaitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_Connections >= count; });
}

bool TestPeer::HasClient() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ClientFd >= 0;
}

bool TestPeer::WaitForNoClient(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ClientFd < 0; });
}

void TestPeer::Accept() {
    int fd = accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is dropped; the poll reports the listener again while a connection is
    // waiting.
    if (fd < 0) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Only one client at a time: an earlier one is closed and its inbox dropped, and m_Connections
    // counts every accepted connection.
    DropClientLocked();
    {
        std::lock_guard<std::mutex> socketLock(m_SocketMutex);
        m_ClientFd = fd;
    }
    ++m_Connections;
    m_Changed.notify_all();
}

void TestPeer::ReadClient() {
    char buf[4096];
    ssize_t n;
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        fd = m_ClientFd;
    }
    if (fd < 0) return;
    // recv runs outside m_Mutex so that senders are not held up. The fd stays valid because it is
    // closed only on this thread or after the join in Stop. MSG_DONTWAIT turns a wake with no data
    // into a quiet return.
    n = recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // 0 is an orderly close and any other error a lost connection. The client is dropped only if
    // it is still the fd read here.
    if (n <= 0) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_ClientFd == fd) DropClientLocked();
        return;
    }
    m_Inbox.append(buf, static_cast<size_t>(n));
    // Frames as the client builds them; anything else is skipped up to the next sync.
    for (;;) {
        int at = FindFrameSync(m_Inbox.data(), static_cast<int>(m_Inbox.size()));
        if (at < 0) {
            // With no sync found, only the last three bytes are kept, so that a sync split across
            // two reads can still be found.
            if (m_Inbox.size() > 3) m_Inbox.erase(0, m_Inbox.size() - 3);
            return;
        }
        if (at > 0) m_Inbox.erase(0, static_cast<size_t>(at));
        if (m_Inbox.size() < KYV_FRAME_OVERHEAD) return;
        // Layout read here: u32 header length at 4, payload length at 8, session id at 12, kind at
        // 16. Total is the payload length plus the overhead, as uint64 so a huge length cannot
        // wrap.
        uint64_t total = static_cast<uint64_t>(ReadFrameU32(&m_Inbox[8])) + KYV_FRAME_OVERHEAD;
        // A bad header skips four bytes and searches again, rather than waiting on a length it
        // cannot trust.
        if (ReadFrameU32(&m_Inbox[4]) != KYV_FRAME_HEADER_LENGTH || !CheckCrc32(m_Inbox.data(), KYV_FRAME_HEADER_LENGTH)) {
            m_Inbox.erase(0, 4);
            continue;
        }
        // A frame still arriving waits for the next read.
        if (m_Inbox.size() < total) return;
        PeerFrame frame;
        // A whole-frame CRC failure also skips four bytes, so a false sync inside the data is
        // passed over.
        if (CheckCrc32(m_Inbox.data(), static_cast<int>(total))) {
            frame.sessionId = static_cast<int32_t>(ReadFrameU32(&m_Inbox[12]));
            frame.kind = static_cast<int>(ReadFrameU32(&m_Inbox[16]));
            frame.payload.assign(m_Inbox, KYV_FRAME_HEADER_LENGTH, total - KYV_FRAME_OVERHEAD);
            m_Inbox.erase(0, total);
            HandleFrame(frame);
        } else {
            m_Inbox.erase(0, 4);
        }
    }
}

void TestPeer::HandleFrame(const PeerFrame& frame) {
    std::function<void(const PeerFrame&)> observer;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded and announced before the observer and the answer run, so waiters see the frame
        // even when no answer follows.
        m_Frames.push_back(frame);
        observer = m_Observer;
        m_Changed.notify_all();
    }
    // The observer runs without the lock, so it may call the peer's locking methods.
    if (observer) observer(frame);
    Answer(frame);
}

void TestPeer::Answer(const PeerFrame& frame) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Order of choice: scripted answer, responder, default login/logout, fixture, then a generated
    // default for page requests, or for any kind when m_AnswerOthers is set. Silent sends nothing,
    // but frames are still recorded.
    if (m_Silent) return;
    int answerKind = AnswerKindOf(frame.kind);
    if (answerKind < 0) return;
    std::string bytes;
    auto scripted = m_Answers.find(frame.kind);
    auto responder = m_Responders.find(frame.kind);
    auto fixture = m_Fixtures.find(frame.kind);
    if (scripted != m_Answers.end()) {
        bytes = Pack(answerKind, frame.sessionId, *scripted->second);
    } else if (responder != m_Responders.end()) {
        Responder respond = responder->second;
        // The responder is copied and run unlocked so it can use the peer; the lock is taken again
        // before sending.
        lock.unlock();
        std::unique_ptr<google::protobuf::Message> response = respond(frame);
        if (response) bytes = Pack(answerKind, frame.sessionId, *response);
        lock.lock();
    } else if (frame.kind == KYV_MSG_LOGIN_REQUEST || frame.kind == KYV_MSG_LOGOUT_REQUEST) {
        LoginMsg::LoginRequest request;
        request.ParseFromString(frame.payload);
        LoginMsg::LoginResponse response;
        response.set_ack_status(frame.kind == KYV_MSG_LOGIN_REQUEST ? m_LoginStatus : m_LogoutStatus);
        // Logout payloads are parsed as a LoginRequest too, and the answer echoes the login name
        // sent.
        response.set_login_name(request.login_name());
        response.set_user_role(static_cast<LoginMsg::LOGIN_USER_ROLE>(m_LoginRole));
        bytes = Pack(answerKind, frame.sessionId, response);
    } else if (fixture != m_Fixtures.end()) {
        auto filter = m_Filters.find(frame.kind);
        auto changer = m_RowChangers.find(frame.kind);
        std::unique_ptr<google::protobuf::Message> response =
            PageFromFixture(frame, answerKind, fixture->second, filter != m_Filters.end() ? filter->second : PageFilter(),
                            changer != m_RowChangers.end() ? changer->second : RowChanger());
        // The fixture is passed by reference so that its answer counter advances.
        if (response) bytes = PackInParts(answerKind, frame.sessionId, *response, fixture->second.firstPart);
    } else if (IsPageRequest(frame.kind) || m_AnswerOthers) {
        std::unique_ptr<google::protobuf::Message> response = NewPayload(answerKind);
        if (!response) return;
        // The same ack_status 20 that PageFromFixture sets.
        SetIntField(response.get(), "ack_status", 20);
        if (IsPageRequest(frame.kind)) {
            // m_PageRows generated rows, with total_count equal to them.
            AddRows(response.get(), 0, m_PageRows);
            SetIntField(response.get(), "total_count", m_PageRows);
        }
        bytes = Pack(answerKind, frame.sessionId, *response);
    }
    // Nothing is sent when packing failed or the responder returned null.
    if (!bytes.empty()) SendRaw(bytes.data(), bytes.size());
}

std::unique_ptr<google::protobuf::Message> TestPeer::PageFromFixture(const PeerFrame& frame, int answerKind,
                                                                      PageFixture& fixture,
                                                                      const PageFilter& filter,
                                                                      const RowChanger& changer) {
    // Example: 10 fixture rows, a filter keeping 6, start_index 4 and page_count 5 give count
    // min(5, 6-4) = 2, so kept[4] and kept[5], with total_count 6. Without a filter and with total
    // 50, total_count is 50.
    std::unique_ptr<google::protobuf::Message> request = NewPayload(frame.kind);
    std::unique_ptr<google::protobuf::Message> response = NewPayload(answerKind);
    if (!request || !response) return nullptr;
    request->ParseFromString(frame.payload);
    SetIntField(response.get(), "ack_status", 20);
    const google::protobuf::FieldDescriptor* f = RowsField(response->GetDescriptor());
    // An answer type without rows goes back with only ack_status.
    if (!f) return response;
    const google::protobuf::Message* rowType =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(f->message_type());
    auto fillRow = [&fixture](int index, google::protobuf::Message* row) {
        if (fixture.generated >= 0)
            NameRow(row, index);
        else
            row->ParseFromString(fixture.rows[static_cast<size_t>(index)]);
    };
    const int rowCount = fixture.generated >= 0 ? fixture.generated : static_cast<int>(fixture.rows.size());
    std::vector<int> kept;
    for (int index = 0; index < rowCount; ++index) {
        if (filter) {
            // The filter needs a built row, so each row is built once for the filter and again
            // when it is added.
            std::unique_ptr<google::protobuf::Message> row(rowType->New());
            fillRow(index, row.get());
            if (!filter(*request, *row)) continue;
        }
        kept.push_back(index);
    }
    const int keptCount = static_cast<int>(kept.size());
    const int first = std::max(GetIntField(*request, "start_index"), 0);
    // A start_index past the kept rows gives count 0, and a negative one is treated as 0.
    const int count = std::max(std::min(GetIntField(*request, "page_count"), keptCount - first), 0);
    for (int k = first; k < first + count; ++k) {
        google::protobuf::Message* row = response->GetReflection()->AddMessage(response.get(), f);
        fillRow(kept[static_cast<size_t>(k)], row);
        // The changer gets the row and the number of answers this fixture gave before, so a test
        // can vary rows from one refresh to the next.
        if (changer) changer(*row, fixture.answers);
    }
    ++fixture.answers;
    // A total of the fixture's own stands for rows beyond it; a filter counts what it kept.
    SetIntField(response.get(), "total_count", fixture.total >= 0 && !filter ? fixture.total : keptCount);
    return response;
}

int TestPeer::SendDueNoticesLocked() {
    // Returns the ms until the nearest due notice, or -1 when none is on; Run uses it as the poll
    // timeout. Example: period 100 and a send at now 1000 give a next due time of 1100 and a
    // return of 100.
    const int64_t now = MonotonicMs();
    int64_t next = -1;
    if (m_NoticePeriodMs > 0) {
        if (now >= m_NextNoticeMs) {
            ServiceOpMsg::ServiceStatusMsg status;
            status.set_status(m_NoticeStatus);
            status.set_heart_beat(m_NoticeHeartBeat);
            std::string bytes = Pack(KYV_MSG_SERVICE_STATUS_NOTIFY, -1, status);
            SendRaw(bytes.data(), bytes.size());
            m_NextNoticeMs = now + m_NoticePeriodMs;
        }
        next = m_NextNoticeMs;
    }
    if (m_MixPeriodMs > 0) {
        if (now >= m_NextMixMs) {
            // The maker is called with m_Mutex held; a null message skips that send, but the next
            // time is still set.
            std::pair<int, std::unique_ptr<google::protobuf::Message>> notice = m_MixMaker();
            if (notice.second) {
                std::string bytes = Pack(notice.first, -1, *notice.second);
                SendRaw(bytes.data(), bytes.size());
            }
            // The next time counts from now, not from the missed due time, so a late wake sends
            // one notice, not a burst.
            m_NextMixMs = now + m_MixPeriodMs;
        }
        next = next < 0 ? m_NextMixMs : std::min(next, m_NextMixMs);
    }
    return next < 0 ? -1 : static_cast<int>(std::max<int64_t>(next - now, 0));
}

void TestPeer::Run() {
    while (m_Running.load()) {
        int timeout = -1;
        int client;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Close requests run first on each pass, on this thread, before the client fd is
            // polled again.
            CloseRequestedLocked();
            client = m_ClientFd;
            if (client >= 0) {
                timeout = SendDueNoticesLocked();
            } else if (m_NoticePeriodMs > 0 || m_MixPeriodMs > 0) {
                timeout = 10;  // wait for a client to send to
            }
        }
        pollfd fds[3];
        int n = 0;
        fds[n++] = {m_WakeFd, POLLIN, 0};
        fds[n++] = {m_ListenFd, POLLIN, 0};
        if (client >= 0) fds[n++] = {client, POLLIN, 0};
        // With no notices due and no client timer, -1 blocks until a wake, a connection or client
        // data.
        int r = poll(fds, static_cast<nfds_t>(n), timeout);
        // EINTR goes round again; any other poll failure ends the thread.
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        if (fds[0].revents) {
            uint64_t v;
            // Drains the eventfd so it is not readable again on the next pass.
            ssize_t rd = read(m_WakeFd, &v, sizeof(v));
            (void)rd;
        }
        // Read before accepting: a new connection replaces the old one, and
        // what the old one sent last must be recorded first.
        if (n > 2 && fds[2].revents) ReadClient();
        if (fds[1].revents & POLLIN) Accept();
    }
}

// ---- NonAcceptingServer ----

NonAcceptingServer::~NonAcceptingServer() {
    // The fillers go first, then the listener.
    for (int fd : m_Fillers) close(fd);
    if (m_ListenFd >= 0) close(m_ListenFd);
}

bool NonAcceptingServer::Start(const std::string& address, int port) {
    sockaddr_in sa;
    if (!FillAddress(address, port, &sa)) return false;
    m_ListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_ListenFd < 0) return false;
    int one = 1;
    setsockopt(m_ListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // Backlog 0 keeps the accept queue as short as the kernel allows.
    if (bind(m_ListenFd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(m_ListenFd, 0) != 0)
        return false;
    // Fill the accept queue: with it full the kernel drops further SYNs, so a
    // connect neither succeeds nor is refused.
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        // A non-blocking connect returns at once; its result is ignored, and each filler takes a
        // place in the queue.
        connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        m_Fillers.push_back(fd);
    }
    // Let the handshakes of the fillers finish before the caller dials.
    for (int fd : m_Fillers) {
        pollfd p = {fd, POLLOUT, 0};
        // Waits up to 200 ms per filler for it to become writable; the result is not checked.
        poll(&p, 1, 200);
    }
    return true;
}

}  // namespace OrvaneTest
