/*
 * Runs one login over a TCP connection. Init builds and configures the connection, then Login
 * starts it and polls its state until it connects, fails or goes idle, sending the login frame
 * once connected. Received bytes and the connect event go to the data callback, and a peer close
 * reaches the event sink unless Stop has already run. State and error are read from other threads
 * under m_StateLock, while m_EventLock orders Stop against ClosedEvent.
 */
#include "RRFWClient.h"

#include <cstring>

#include "Log.h"
#include "PlatformClock.h"
#include "SyncPrimitives.h"

namespace RRFW {

namespace {
// Passed to the connection as its idle hook; it does nothing.
void IdleHook(void*) {}
}  // namespace

RRFWClient::RRFWClient()
    : m_DataCallback(nullptr),
      m_DataUser(nullptr),
      m_State(RRFW_CLIENT_IDLE),
      m_Error(0),
      m_ConnectionError(0),
      m_Port(0),
      m_EventSink(nullptr),
      m_Initialised(false),
      m_Stopped(false),
      m_KeepRunning(nullptr) {}

RRFWClient::~RRFWClient() {
    static const char* fn = "RRFW::RRFWClient::~RRFWClient";
    Log_Info("%s:start", fn);
    // Stop runs first, so that a close raised while the connection thread winds down is not passed
    // to the sink.
    Stop();
    m_Connection.reset();  // waits for the connection thread
    Log_Info("%s:end", fn);
}

void RRFWClient::SetStateAndError(int state, int error) {
    ScopedLock lock(m_StateLock);
    m_State = state;
    m_Error = error;
}

void RRFWClient::SetDataCallback(RRFWDataCallback callback, void* user) {
    m_DataCallback = callback;
    m_DataUser = user;
}

void RRFWClient::SetEventSink(IRRFWClientEvent* sink) { m_EventSink = sink; }

int RRFWClient::Init(const char* ip, int port) {
    if (!ip) {
        // Only the error changes; the current state is kept.
        SetStateAndError(m_State, 4);
        return 4;
    }
    m_Ip = ip;
    m_Port = port;
    m_Connection.reset(new TcpClientConnection());
    TcpClientConfig config;
    std::memset(&config, 0, sizeof(config));
    // The earlier memset leaves the remaining bytes zero, so an ip shorter than 29 characters
    // stays terminated.
    std::strncpy(config.ip, ip, 29);
    config.port = port;
    config.idle_hook = &IdleHook;
    config.hook_user = this;
    config.timeout = m_Timings.readTimeoutSeconds;
    config.owner = this;
    config.connect_wait_ms = m_Timings.connectWaitMs;
    config.connect_waits = m_Timings.connectWaits;
    if (m_Connection->Init(config) != 0) {
        SetStateAndError(m_State, 4);
        return 4;
    }
    m_Initialised = true;
    return 0;
}

int RRFWClient::Login(CommonDataChain* loginFrame) {
    static const char* fn = "RRFW::RRFWClient::Login";
    if (!m_Connection) return 6;
    if (!m_Initialised) {
        Log_Info("%s:init fail", fn);
        SetStateAndError(RRFW_CLIENT_LOGIN_FAILED, 1);
        return 1;
    }
    SetStateAndError(RRFW_CLIENT_LOGGING_IN, 0);
    // A failed start is logged by the connection and leaves it "failed".
    m_Connection->Start();
    // No pass count limits this loop; it ends only when the connection reports connected, connect
    // failed or idle, checked every loginPollMs (100 ms by default).
    for (;;) {
        SleepMs(m_Timings.loginPollMs);
        // Stopping the connection here is how a cleared owner flag cuts a login short.
        if (m_KeepRunning && !m_KeepRunning->load()) m_Connection->Stop();
        int state = 0;
        int error = 0;
        m_Connection->GetStateAndError(&state, &error);
        {
            ScopedLock lock(m_StateLock);
            // Recorded on every pass so GetConnectionError reflects the connection even while the
            // login is still under way.
            m_ConnectionError = error;
        }
        if (state == TCP_STATE_CONNECTED) {
            Log_Info("%s:tcp connect OK", fn);
            SendData(loginFrame);
            SetStateAndError(RRFW_CLIENT_LOGGED_IN, 0);
            return 0;
        }
        if (state == TCP_STATE_CONNECT_FAILED) {
            SetStateAndError(RRFW_CLIENT_LOGIN_FAILED, 1);
            return 1;
        }
        if (state == TCP_STATE_IDLE) {
            SetStateAndError(RRFW_CLIENT_IDLE, 5);
            return 5;
        }
    }
}

void RRFWClient::SendData(CommonDataChain* chain) {
    if (!m_Connection) return;
    for (CommonDataChain* node = chain; node; node = node->next) {
        // A node with zero or negative length is skipped with a log line, and the nodes after it
        // are still sent.
        if (node->length <= 0) {
            Log_Info("%s:buffer len <=0", "RRFW::RRFWClient::SendData");
            continue;
        }
        m_Connection->SendMsg(node->data, node->length);
    }
}

void RRFWClient::Stop() {
    {
        // Waits for a close event under way; none follows once this returns.
        ScopedLock lock(m_EventLock);
        m_Stopped = true;
    }
    if (m_Connection) m_Connection->Stop();
    SetStateAndError(RRFW_CLIENT_IDLE, 0);
}

void RRFWClient::GetStateAndError(int* state, int* error) {
    ScopedLock lock(m_StateLock);
    if (state) *state = m_State;
    if (error) *error = m_Error;
}

int RRFWClient::GetConnectionError() {
    ScopedLock lock(m_StateLock);
    return m_ConnectionError;
}

void RRFWClient::InputData(const char* data, int length, int64_t receivedMs) {
    // Empty input is dropped here, so a (null, 0) call only ever comes from ConnectedEvent and
    // marks a new connection.
    if (length > 0 && m_DataCallback) m_DataCallback(data, length, receivedMs, m_DataUser);
}

void RRFWClient::ConnectedEvent() {
    if (m_DataCallback) m_DataCallback(nullptr, 0, MonotonicMs(), m_DataUser);
}

void RRFWClient::ClosedEvent() {
    static const char* fn = "RRFW::RRFWClient::ClosedEvent";
    Log_Info("%s:start", fn);
    {
        ScopedLock lock(m_EventLock);
        // Read under the same lock Stop takes, so once Stop returns this branch is the one taken.
        if (m_Stopped) {
            Log_Info("%s:stopped", fn);
        } else if (m_EventSink) {
            m_EventSink->NCClosedEvent(m_Ip.c_str(), m_Port);
        } else {
            Log_Info("%s:callback is null", fn);
        }
    }
    Log_Info("%s:end", fn);
}

}  // namespace RRFW
