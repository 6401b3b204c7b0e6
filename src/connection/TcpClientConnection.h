#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>

#include "CriticalSectionLock.h"
#include "PlatformThread.h"

namespace RRFW {

// Receiver of what the connection thread reads: bytes, and the peer's close.
class ITcpInoutput {
public:
    virtual ~ITcpInoutput() = default;
    // receivedMs: when the bytes reached this host (MonotonicMs), from the
    // kernel's receive stamp, not when the thread got round to reading them.
    virtual void InputData(const char* data, int length, int64_t receivedMs) = 0;
    virtual void ClosedEvent() = 0;
    // The connect succeeded; comes before the connection's first InputData.
    virtual void ConnectedEvent() {}
};

typedef void (*TcpIdleHook)(void* user);

// Defaults of the connect wait: at most 10 waits of one second.
constexpr int TCP_CONNECT_WAIT_MS = 1000;
constexpr int TCP_CONNECT_WAITS = 10;
// Bytes taken from the socket by one receive call.
constexpr int TCP_RECEIVE_SIZE = 16384;

struct TcpClientConfig {
    char ip[32];
    int port;
    TcpIdleHook idle_hook;
    void* hook_user;
    int timeout;  // seconds of one read wait
    ITcpInoutput* owner;
    // Shortened only by tests; 0 means the defaults above.
    int connect_wait_ms;
    int connect_waits;
};

enum TcpConnectionState {
    TCP_STATE_IDLE = 0,
    TCP_STATE_CONNECTING = 1,
    TCP_STATE_CONNECTED = 2,
    TCP_STATE_CONNECT_FAILED = 3,
};

enum TcpResult {
    TCP_OK = 0,
    TCP_ERR_CREATE_SOCKET = 1,
    TCP_ERR_PORT = 2,
    TCP_ERR_IP = 3,
    TCP_ERR_TIMEOUT_INVALID = 4,
    TCP_ERR_CONNECT_TIMEOUT = 5,
    TCP_ERR_CLOSED = 6,
    TCP_ERR_REFUSED = 7,
    TCP_ERR_NOT_BLOCK = 8,
    TCP_ERR_INNER_2 = 9,
    TCP_ERR_INNER_3 = 10,
    TCP_ERR_INNER_4 = 11,
    TCP_ERR_INNER_5 = 12,
    TCP_ERR_RUNNING = 13,
};

// One TCP connection to one IPv4 address, used once: Init, Start, then its
// thread connects without blocking and reads until stopped or closed.
class TcpClientConnection {
public:
    TcpClientConnection();
    ~TcpClientConnection();
    TcpClientConnection(const TcpClientConnection&) = delete;
    TcpClientConnection& operator=(const TcpClientConnection&) = delete;

    int Init(const TcpClientConfig& config);
    int CreateSocket();
    bool Start();
    // Asks the thread to end and wakes any wait it is in; does not wait.
    void Stop();
    // Sends the whole buffer (waiting for room up to the read timeout);
    // returns the bytes sent or -1.
    int SendMsg(const char* data, int length);

    int GetState();
    int GetErrorCode();
    void GetStateAndError(int* state, int* error);
    bool StopRequested() const { return m_StopRequested.load(); }

private:
    void Loop();
    int ConnectServer();
    int Dispatch();
    int ReadData();
    // The kernel's receive stamp of what recvmsg returned, as MonotonicMs;
    // the time of reading when it gave none.
    static int64_t ReceivedMs(msghdr* message);
    void CloseSocket();
    int PendingSocketError(int* error);
    // poll on the socket and the stop wake-up; EINTR retried with the time left.
    // Returns poll's result for the socket (revents in *revents), or -2 when
    // a stop was requested.
    int WaitSocket(short events, int timeoutMs, short* revents);
    void SetStateAndError(int state, int error);

    TcpClientConfig m_Config;
    int m_State;
    CriticalSectionLock m_StateLock;
    std::atomic<bool> m_Run;
    std::atomic<bool> m_StopRequested;
    PlatformThread m_Thread;
    std::atomic<int> m_Socket;
    CriticalSectionLock m_SocketLock;  // a close never races a send
    int m_ErrorCode;
    sockaddr_in m_Address;
    char* m_RecvBuffer;
    int m_RecvSize;
    int m_WakeFd;  // eventfd written by Stop
};

}  // namespace RRFW
