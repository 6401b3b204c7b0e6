#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "CommonDataChain.h"
#include "CriticalSectionLock.h"
#include "TcpClientConnection.h"

namespace RRFW {

// Receiver of a client's closed-connection event (the client manager).
class IRRFWClientEvent {
public:
    virtual ~IRRFWClientEvent() = default;
    virtual void NCClosedEvent(const char* ip, int port) = 0;
    virtual void NCReservedEvent(int, int) {}
};

// Receives the bytes of a client's connection and when they reached this host
// (MonotonicMs). On every new connection it is first called with no data
// (null, 0), before the connection's first byte, so the receiver can keep the
// bytes of one connection apart from another's.
typedef void (*RRFWDataCallback)(const char* data, int length, int64_t receivedMs, void* user);

enum RRFWClientState {
    RRFW_CLIENT_IDLE = 0,
    RRFW_CLIENT_LOGGING_IN = 1,
    RRFW_CLIENT_LOGGED_IN = 2,
    RRFW_CLIENT_LOGIN_FAILED = 3,
};

// Timings of one login attempt; the defaults are the product's, tests shorten them.
struct RRFWClientTimings {
    int connectWaitMs = TCP_CONNECT_WAIT_MS;
    int connectWaits = TCP_CONNECT_WAITS;
    int readTimeoutSeconds = 3;
    int loginPollMs = 100;
};

// One login: connect, send the login frame, forward what arrives and report
// the peer's close. The manager makes a new one for every attempt.
class RRFWClient : public ITcpInoutput {
public:
    RRFWClient();
    ~RRFWClient() override;
    RRFWClient(const RRFWClient&) = delete;
    RRFWClient& operator=(const RRFWClient&) = delete;

    int Init(const char* ip, int port);
    // 0 logged in, 1 connect failed, 5 the connection ended before connecting,
    // 6 no connection object.
    int Login(CommonDataChain* loginFrame);
    void SendData(CommonDataChain* chain);
    void Stop();

    void GetStateAndError(int* state, int* error);
    int GetConnectionError();

    void SetDataCallback(RRFWDataCallback callback, void* user);
    // The sink is borrowed and must outlive the client.
    void SetEventSink(IRRFWClientEvent* sink);
    void SetTimings(const RRFWClientTimings& timings) { m_Timings = timings; }
    // Borrowed flag of the owner; when it turns false, a login under way
    // stops its connection and returns, so a destroy need not wait it out.
    void SetKeepRunning(const std::atomic<bool>* keepRunning) { m_KeepRunning = keepRunning; }

    void InputData(const char* data, int length, int64_t receivedMs) override;
    void ClosedEvent() override;
    void ConnectedEvent() override;

private:
    void SetStateAndError(int state, int error);

    std::unique_ptr<TcpClientConnection> m_Connection;
    RRFWDataCallback m_DataCallback;
    void* m_DataUser;
    int m_State;
    int m_Error;
    int m_ConnectionError;
    CriticalSectionLock m_StateLock;
    std::string m_Ip;
    int m_Port;
    IRRFWClientEvent* m_EventSink;
    bool m_Initialised;
    RRFWClientTimings m_Timings;
    // Orders Stop against a close event under way: once Stop has returned,
    // no close event of this client reaches the sink.
    CriticalSectionLock m_EventLock;
    bool m_Stopped;
    const std::atomic<bool>* m_KeepRunning;
};

}  // namespace RRFW
