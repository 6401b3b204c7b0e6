#include "TcpClientConnection.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Log.h"
#include "PlatformClock.h"

namespace RRFW {

TcpClientConnection::TcpClientConnection()
    : m_State(TCP_STATE_IDLE),
      m_Run(false),
      m_StopRequested(false),
      m_Socket(-1),
      m_ErrorCode(0),
      m_RecvBuffer(nullptr),
      m_RecvSize(TCP_RECEIVE_SIZE),
      m_WakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::memset(&m_Config, 0, sizeof(m_Config));
    m_Config.timeout = 1;
    std::memset(&m_Address, 0, sizeof(m_Address));
}

TcpClientConnection::~TcpClientConnection() {
    static const char* fn = "RRFW::TcpClientConnection::~TcpClientConnection";
    Log_Info("%s:start", fn);
    // Stopped first, so a wait nobody stopped cannot hold the destructor for
    // a whole read timeout.
    Stop();
    m_Thread.Join();
    CloseSocket();
    std::free(m_RecvBuffer);
    m_RecvBuffer = nullptr;
    if (m_WakeFd >= 0) close(m_WakeFd);
    Log_Info("%s:end", fn);
}

void TcpClientConnection::SetStateAndError(int state, int error) {
    ScopedLock lock(m_StateLock);
    m_State = state;
    m_ErrorCode = error;
}

int TcpClientConnection::Init(const TcpClientConfig& config) {
    static const char* fn = "RRFW::TcpClientConnection::Init";
    if (m_Run.load()) return TCP_ERR_RUNNING;

    ScopedLock lock(m_StateLock);
    m_State = TCP_STATE_IDLE;
    if (!m_RecvBuffer) m_RecvBuffer = static_cast<char*>(std::calloc(1, TCP_RECEIVE_SIZE));

    int result = TCP_OK;
    if (config.port < 1 || config.port > 65532) {
        Log_Info("%s:port error", fn);
        result = TCP_ERR_PORT;
    } else if (config.ip[0] == '\0') {
        Log_Info("%s:ip invalid", fn);
        result = TCP_ERR_IP;
    } else if (config.timeout < 1) {
        Log_Info("%s:timeout invalid", fn);
        result = TCP_ERR_TIMEOUT_INVALID;
    } else {
        m_Config = config;
        m_Config.ip[sizeof(m_Config.ip) - 1] = '\0';
        if (m_Config.connect_wait_ms <= 0) m_Config.connect_wait_ms = TCP_CONNECT_WAIT_MS;
        if (m_Config.connect_waits <= 0) m_Config.connect_waits = TCP_CONNECT_WAITS;
        std::memset(&m_Address, 0, sizeof(m_Address));
        m_Address.sin_family = AF_INET;
        m_Address.sin_port = htons(static_cast<uint16_t>(m_Config.port));
        if (inet_pton(AF_INET, m_Config.ip, &m_Address.sin_addr) < 1) {
            Log_Info("%s:invalid address", fn);
            result = TCP_ERR_IP;
        } else if (CreateSocket() != 0) {
            Log_Info("%s:create socket error", fn);
            result = TCP_ERR_CREATE_SOCKET;
        }
    }
    m_ErrorCode = result;
    return result;
}

int TcpClientConnection::CreateSocket() {
    static const char* fn = "RRFW::TcpClientConnection::CreateSocket";
    CloseSocket();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Log_Info("%s:create socket errorr", fn);
        return 1;
    }
    // The kernel stamps every segment as it arrives. Bytes read late (a
    // process stopped, a thread held up) still tell when they came, which is
    // what the server's heartbeat is judged by.
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on)) != 0)
        Log_Info("%s:no receive time stamps, Code = %d", fn, errno);
    m_Socket.store(fd);
    return 0;
}

void TcpClientConnection::CloseSocket() {
    ScopedLock lock(m_SocketLock);
    int fd = m_Socket.exchange(-1);
    if (fd >= 0) close(fd);
}

bool TcpClientConnection::Start() {
    bool expected = false;
    if (!m_Run.compare_exchange_strong(expected, true)) return false;
    SetStateAndError(TCP_STATE_CONNECTING, m_ErrorCode);
    if (!m_Thread.Start([this] { Loop(); })) {
        Log_Info("%s:create thread error", "RRFW::TcpClientConnection::Start");
        m_Run.store(false);
        // Not left "connecting": a caller polling the state would wait for ever.
        SetStateAndError(TCP_STATE_CONNECT_FAILED, TCP_ERR_INNER_5);
        return false;
    }
    return true;
}

void TcpClientConnection::Stop() {
    static const char* fn = "RRFW::TcpClientConnection::Stop";
    Log_Info("%s:Stop start", fn);
    m_StopRequested.store(true);
    m_Run.store(false);
    if (m_WakeFd >= 0) {
        uint64_t one = 1;
        ssize_t n = write(m_WakeFd, &one, sizeof(one));
        (void)n;  // a full counter is still readable, which is all a wait needs
    }
    Log_Info("%s:Stop end", fn);
}

int TcpClientConnection::GetState() {
    ScopedLock lock(m_StateLock);
    return m_State;
}

int TcpClientConnection::GetErrorCode() {
    ScopedLock lock(m_StateLock);
    return m_ErrorCode;
}

void TcpClientConnection::GetStateAndError(int* state, int* error) {
    ScopedLock lock(m_StateLock);
    if (state) *state = m_State;
    if (error) *error = m_ErrorCode;
}

int TcpClientConnection::WaitSocket(short events, int timeoutMs, short* revents) {
    *revents = 0;
    int64_t deadline = MonotonicMs() + timeoutMs;
    for (;;) {
        pollfd fds[2];
        fds[0].fd = m_Socket.load();
        fds[0].events = events;
        fds[0].revents = 0;
        fds[1].fd = m_WakeFd;
        fds[1].events = POLLIN;
        fds[1].revents = 0;
        int left = static_cast<int>(deadline - MonotonicMs());
        if (left < 0) left = 0;
        int r = poll(fds, 2, left);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (fds[1].revents != 0) return -2;
        *revents = fds[0].revents;
        return r;
    }
}

int TcpClientConnection::PendingSocketError(int* error) {
    int value = 0;
    socklen_t len = sizeof(value);
    if (getsockopt(m_Socket.load(), SOL_SOCKET, SO_ERROR, &value, &len) != 0) return -1;
    *error = value;
    return 0;
}

int TcpClientConnection::ConnectServer() {
    static const char* fn = "RRFW::TcpClientConnection::ConnectServer";
    int fd = m_Socket.load();
    if (fd < 0) return TCP_ERR_CREATE_SOCKET;
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);

    int rc = connect(fd, reinterpret_cast<const sockaddr*>(&m_Address), sizeof(m_Address));
    if (rc == 0) {
        Log_Info("%s:connect completed imediately", fn);
        Log_Info("%s:connect ok", fn);
        return TCP_OK;
    }
    // EINTR: the connect goes on in the background, as with EINPROGRESS.
    // On Linux a refused loopback connect is usually pending already before
    // the first wait (code 9 below); it may also fail here at once (code 8).
    if (errno != EINPROGRESS && errno != EINTR) {
        Log_Info("%s:einprogress error: not block", fn);
        return TCP_ERR_NOT_BLOCK;
    }

    int lastWait = -1;  // result of the previous wait; none yet
    short revents = 0;
    bool ready = false;
    for (int i = 0; i < m_Config.connect_waits; ++i) {
        int pending = 0;
        if (PendingSocketError(&pending) == 0 && pending != 0) {
            // Reading SO_ERROR clears it on this platform, so an error seen
            // here must end the attempt: read again later it would look like 0.
            CloseSocket();
            if (pending == ECONNREFUSED) {
                Log_Info("%s:while->refused", fn);
                if (lastWait == 0) {
                    Log_Info("%s:timeout", fn);
                    return TCP_ERR_CONNECT_TIMEOUT;
                }
                Log_Info("%s:connect innner error 2", fn);
                return TCP_ERR_INNER_2;
            }
            Log_Info("%s:connect innner error 5", fn);
            return TCP_ERR_INNER_5;
        }
        lastWait = WaitSocket(POLLIN | POLLOUT, m_Config.connect_wait_ms, &revents);
        if (lastWait == -2) {
            CloseSocket();
            Log_Info("%s:stopped", fn);
            return TCP_ERR_CONNECT_TIMEOUT;
        }
        if (lastWait > 0) {
            ready = true;
            break;
        }
    }
    if (!ready) {
        CloseSocket();
        if (lastWait == 0) {
            Log_Info("%s:timeout", fn);
            return TCP_ERR_CONNECT_TIMEOUT;
        }
        Log_Info("%s:connect innner error 2", fn);
        return TCP_ERR_INNER_2;
    }
    if ((revents & (POLLIN | POLLOUT | POLLERR | POLLHUP)) == 0) {
        Log_Info("%s:connect innner error 4", fn);
        return TCP_ERR_INNER_4;
    }
    int pending = 0;
    if (PendingSocketError(&pending) != 0) {
        Log_Info("%s:connect innner error 3", fn);
        return TCP_ERR_INNER_3;
    }
    if (pending == 0 && (revents & POLLOUT) && !(revents & (POLLERR | POLLHUP))) {
        Log_Info("%s:connect ok", fn);
        return TCP_OK;
    }
    CloseSocket();
    if (pending == ECONNREFUSED) {
        Log_Info("%s:refused", fn);
        return TCP_ERR_REFUSED;
    }
    Log_Info("%s:connect innner error 5", fn);
    return TCP_ERR_INNER_5;
}

int64_t TcpClientConnection::ReceivedMs(msghdr* message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(message); c; c = CMSG_NXTHDR(message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec stamp;
        std::memcpy(&stamp, CMSG_DATA(c), sizeof(stamp));
        if (stamp.tv_sec == 0 && stamp.tv_nsec == 0) break;
        return MonotonicMsOfWallClockNs(static_cast<int64_t>(stamp.tv_sec) * 1000000000 + stamp.tv_nsec);
    }
    return MonotonicMs();
}

int TcpClientConnection::ReadData() {
    static const char* fn = "RRFW::TcpClientConnection::ReadData";
    ssize_t n;
    // One receive stamp a read. TCP gives the stamp of the last segment the
    // read took bytes from: a chunk holding several frames is as old as its
    // newest one. While this process is stopped the kernel merges what queues
    // into fewer buffers, each stamped with its newest arrival, so a heartbeat
    // followed by other notices takes their time (a server that stops its
    // heartbeat but sends other notices during a stop is relogged up to a
    // silence limit late). Reading in smaller pieces does not help: the
    // earlier stamps are gone before the read.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) * 2];
    iovec vector;
    msghdr message;
    do {
        vector.iov_base = m_RecvBuffer;
        vector.iov_len = static_cast<size_t>(m_RecvSize);
        std::memset(&message, 0, sizeof(message));
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        n = recvmsg(m_Socket.load(), &message, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        if (m_Config.owner) m_Config.owner->InputData(m_RecvBuffer, static_cast<int>(n), ReceivedMs(&message));
        return TCP_OK;
    }
    if (n == 0) {
        Log_Info("%s:connect closed", fn);
        return TCP_ERR_CLOSED;
    }
    int err = errno;
    if (err == ECONNRESET) {
        Log_Info("%s:inner error 5:WSAECONNRESET", fn);
        return TCP_ERR_CLOSED;
    }
    if (err == EAGAIN || err == EWOULDBLOCK) return TCP_OK;
    Log_Info("%s:inner error 5:Code = %d", fn, err);
    return TCP_ERR_INNER_5;
}

int TcpClientConnection::Dispatch() {
    static const char* fn = "RRFW::TcpClientConnection::Dispatch";
    int result = TCP_OK;
    while (m_Run.load()) {
        short revents = 0;
        int r = WaitSocket(POLLIN, m_Config.timeout * 1000, &revents);
        if (r == -2 || r < 0) break;  // stopped, or the wait failed: silently
        if (r == 0) {
            if (m_Config.idle_hook) m_Config.idle_hook(m_Config.hook_user);
            continue;
        }
        result = ReadData();
        if (result == TCP_ERR_CLOSED) {
            Log_Info("%s:connect be closed", fn);
            // A connection its owner is stopping raises no close event: that
            // event would log out whatever connection comes next.
            if (!m_StopRequested.load()) {
                if (m_Config.owner)
                    m_Config.owner->ClosedEvent();
                else
                    Log_Info("%s:io is null", fn);
            }
            break;
        }
        if (result != TCP_OK) {
            Log_Info("%s:read data error", fn);
            break;
        }
    }
    m_Run.store(false);
    return result;
}

void TcpClientConnection::Loop() {
    static const char* fn = "RRFW::TcpClientConnection::Loop";
    {
        ScopedLock lock(m_StateLock);
        m_State = TCP_STATE_CONNECTING;
    }
    int rc = ConnectServer();
    if (rc != TCP_OK) {
        m_Run.store(false);
        SetStateAndError(TCP_STATE_CONNECT_FAILED, rc);
        Log_Info("%s:connent fail", fn);
    } else {
        {
            ScopedLock lock(m_StateLock);
            m_State = TCP_STATE_CONNECTED;
        }
        if (m_Config.owner) m_Config.owner->ConnectedEvent();
        int result = TCP_OK;
        if (m_Run.load()) result = Dispatch();
        SetStateAndError(TCP_STATE_IDLE, result);
    }
    m_Run.store(false);
    Log_Info("%s:stop ...", fn);
    Log_Info("%s:stop end", fn);
}

int TcpClientConnection::SendMsg(const char* data, int length) {
    static const char* fn = "RRFW::TcpClientConnection::SendMsg";
    if (!data) {
        Log_Info("%s:buffer is null", fn);
        return -1;
    }
    if (length <= 0) {
        Log_Info("%s:buffer len <=0", fn);
        return -1;
    }
    ScopedLock lock(m_SocketLock);
    int fd = m_Socket.load();
    if (fd < 0) return -1;
    int sent = 0;
    while (sent < length) {
        ssize_t n = send(fd, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p;
            p.fd = fd;
            p.events = POLLOUT;
            p.revents = 0;
            int64_t deadline = MonotonicMs() + m_Config.timeout * 1000;
            int r;
            do {
                int left = static_cast<int>(deadline - MonotonicMs());
                r = poll(&p, 1, left < 0 ? 0 : left);
            } while (r < 0 && errno == EINTR);
            if (r > 0) continue;
            Log_Info("%s:send timeout", fn);
        } else {
            Log_Info("%s:send error:Code = %d", fn, n < 0 ? errno : 0);
        }
        // The rest of the frame cannot follow: a half-sent frame would desync
        // the server's stream. Shutting the socket down makes the read loop
        // see the close and report it like any peer close.
        shutdown(fd, SHUT_RDWR);
        return -1;
    }
    return sent;
}

}  // namespace RRFW
