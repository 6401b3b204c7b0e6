/*
 * Runs login, send and logout requests from any thread one at a time on a single loop thread,
 * against an RRFWClient that each login attempt replaces. The push methods allocate events, append
 * them under m_QueueLock and set m_Wake. Loop peeks at the front event, marks it started so that
 * coalescing and dropping leave it alone, handles it, and only then pops and frees it. m_QueueLock
 * also guards the server address, m_FrontStarted and m_QueuedSends, and m_ClientLock guards the
 * client pointer and the data callback. The C API wraps one manager and one SessionTable in a
 * handle and starts both when it creates them.
 */
#include "RRFWClientMgr.h"

#include <cstring>
#include <new>

#include "Log.h"

namespace RRFW {

namespace {
// Prefix of the log lines written by Loop and HandleLogin.
const char* const kLoop = "RRFW::RRFWClientMgr::Loop";
}

// The loop is not started here, and the client has no event sink until Start sets one; the server
// address stays empty until the first PushLogin.
RRFWClientMgr::RRFWClientMgr(const RRFWTimings& timings)
    : m_DataCallback(nullptr),
      m_DataUser(nullptr),
      m_Client(nullptr),
      m_Run(false),
      m_LoopState(0),
      m_ServerPort(0),
      m_Timings(timings),
      m_FrontStarted(false),
      m_QueuedSends(0),
      m_ClientGeneration(0),
      m_LoopWakeups(0) {
    std::memset(m_ServerIp, 0, sizeof(m_ServerIp));
    Log_Info("%s:new RRFWClient", "RRFW::RRFWClientMgr::RRFWClientMgr");
    m_Client = new RRFWClient();  // never initialised: a send through it sends nothing
}

// Teardown order: end the loop, which stops the client and frees what is queued; join its thread;
// delete the client; then free events pushed after the loop drained the queue, such as a logout
// raised while the client closes.
RRFWClientMgr::~RRFWClientMgr() {
    static const char* fn = "RRFW::RRFWClientMgr::~RRFWClientMgr";
    Log_Info("%s:start", fn);
    StopLoop();
    m_LoopThread.Join();
    RRFWClient* client;
    {
        ScopedLock lock(m_ClientLock);
        client = m_Client;
        m_Client = nullptr;
    }
    // Outside the client lock: a close event of its connection thread may
    // need that lock, and this waits for that thread.
    delete client;
    Log_Info("%s:end", fn);
    ScopedLock lock(m_QueueLock);
    for (RRFWEvent* ev : m_Queue) FreeEvent(ev);
    m_Queue.clear();
}

namespace {
// Login and logout frames carry the password: wipe before the memory goes back.
void FreeChainWiped(CommonDataChain* chain) {
    // Clears the fixed data array of every node in the chain, not just the first one, before the
    // chain is freed.
    for (CommonDataChain* node = chain; node; node = node->next) std::memset(node->data, 0, sizeof(node->data));
    CommonDataChain_Free(chain);
}
}  // namespace

// Static, so it can also free events that are no longer in any queue; a null event is ignored.
void RRFWClientMgr::FreeEvent(RRFWEvent* ev) {
    if (!ev) return;
    FreeChainWiped(ev->payload);
    delete ev;
}

// Keeps the callback as well as handing it on, so that every client made later by ReplaceClient
// gets the same one.
void RRFWClientMgr::SetDataCallback(RRFWDataCallback callback, void* user) {
    ScopedLock lock(m_ClientLock);
    m_DataCallback = callback;
    m_DataUser = user;
    if (m_Client) m_Client->SetDataCallback(callback, user);
}

// Returns false if the loop is already running or its thread fails to start. m_LoopState goes from
// 0 to 1 here and becomes 2 when the loop ends or the start fails. The sink and the callback are
// set before the thread exists, so the first event already sees them.
bool RRFWClientMgr::Start() {
    if (m_Run.load()) return false;
    {
        ScopedLock lock(m_ClientLock);
        m_Client->SetEventSink(this);
        m_Client->SetDataCallback(m_DataCallback, m_DataUser);
    }
    m_Run.store(true);
    m_LoopState.store(1);
    if (!m_LoopThread.Start([this] { Loop(); })) {
        m_Run.store(false);
        m_LoopState.store(2);
        return false;
    }
    return true;
}

// Clearing m_Run first makes the loop condition, the attempt loop in HandleLogin and Pause all
// report a stop. The destructor calls this again after RRFW_StopClientMgr has already called it.
void RRFWClientMgr::StopLoop() {
    m_Run.store(false);
    m_Stop.RequestStop();
    m_Wake.Set();
    // The loop ends its event at once: pauses and connect waits are cut short.
    m_LoopThread.WaitForExit();
}

// The count includes the front event while it is being handled.
size_t RRFWClientMgr::QueuedEvents() {
    ScopedLock lock(m_QueueLock);
    return m_Queue.size();
}

// The wake event is set after the lock is released, so the woken loop does not block at once on
// m_QueueLock.
void RRFWClientMgr::Push(RRFWEvent* ev) {
    {
        ScopedLock lock(m_QueueLock);
        m_Queue.push_back(ev);
    }
    m_Wake.Set();
}

// If the frame cannot be copied, nothing is queued and the address stays as it was. Otherwise the
// address is always updated: at most 30 characters of ip are kept, zero-terminated, and a login
// already under way uses it from its next attempt on.
void RRFWClientMgr::PushLogin(const char* ip, int port, const char* frame, int length) {
    static const char* fn = "RRFW::RRFWClientMgr::PushLogin";
    CommonDataChain* payload = CommonDataChain_New();
    if (!payload || CommonDataChain_Fill(payload, frame, length) != 0) {
        CommonDataChain_Free(payload);
        return;
    }
    {
        ScopedLock lock(m_QueueLock);
        std::memset(m_ServerIp, 0, sizeof(m_ServerIp));
        if (ip) std::strncpy(m_ServerIp, ip, sizeof(m_ServerIp) - 1);
        m_ServerPort = port;
        // A login still waiting takes the new frame and address: logins that
        // pile up while the server is away would otherwise be replayed one
        // after another, each with its retries.
        for (size_t i = m_FrontStarted ? 1 : 0; i < m_Queue.size(); ++i) {
            RRFWEvent* queued = m_Queue[i];
            if (queued->kind == RRFW_EVENT_LOGIN) {
                FreeChainWiped(queued->payload);
                queued->payload = payload;
                Log_Info("%s:queued login replaced", fn);
                m_Wake.Set();
                return;
            }
        }
    }
    // The generation is only checked for logout events, so a login carries 0.
    RRFWEvent* ev = new RRFWEvent{RRFW_EVENT_LOGIN, payload, 0};
    Push(ev);
}

// Once m_QueuedSends reaches the cap, the oldest send that has not started is dropped. Example
// with cap 2: the queue [a (started), b] plus a new c drops b and leaves [a, c] with a count of 2.
// If the only send is the started front one, nothing is dropped and the count goes one past the
// cap.
void RRFWClientMgr::PushSend(const char* frame, int length) {
    static const char* fn = "RRFW::RRFWClientMgr::PushSend";
    CommonDataChain* payload = CommonDataChain_New();
    if (!payload || CommonDataChain_Fill(payload, frame, length) != 0) {
        CommonDataChain_Free(payload);
        return;
    }
    RRFWEvent* ev = new RRFWEvent{RRFW_EVENT_SEND, payload, 0};
    RRFWEvent* dropped = nullptr;
    {
        ScopedLock lock(m_QueueLock);
        if (m_QueuedSends >= m_Timings.maxQueuedSends) {
            for (size_t i = m_FrontStarted ? 1 : 0; i < m_Queue.size(); ++i) {
                if (m_Queue[i]->kind == RRFW_EVENT_SEND) {
                    dropped = m_Queue[i];
                    m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
                    --m_QueuedSends;
                    break;
                }
            }
        }
        m_Queue.push_back(ev);
        ++m_QueuedSends;
    }
    // The dropped event is freed outside the lock, after its frame has been wiped.
    if (dropped) {
        Log_Info("%s:send queue full, oldest send dropped", fn);
        FreeEvent(dropped);
    }
    m_Wake.Set();
}

// Stamped with the generation current at the moment of the push. If a login replaces the client
// before the loop reaches this event, the generation no longer matches and Loop skips it.
void RRFWClientMgr::PushLogout() {
    RRFWEvent* ev = new RRFWEvent{RRFW_EVENT_LOGOUT, nullptr, m_ClientGeneration.load()};
    Push(ev);
}

// Reports the kind of the front event while anything is queued, and otherwise the state of the
// client. This takes m_QueueLock and then m_ClientLock; any code that holds both must take them in
// that order.
void RRFWClientMgr::GetStatusAndError(int* conStaOut, int* errOut) {
    static const char* fn = "RRFW::RRFWClientMgr::GetStatusAndError";
    int status = 0;
    int error = 0;
    {
        ScopedLock queueLock(m_QueueLock);
        if (!m_Queue.empty()) {
            switch (m_Queue.front()->kind) {
            case RRFW_EVENT_LOGIN: status = 1; break;
            case RRFW_EVENT_LOGOUT: status = 5; break;
            case RRFW_EVENT_SEND: status = 2; break;
            default: Log_ErrorAndAbort("%s:1 conStaOut == RRFW_CLIENT_MGR_STATUS_OVERFLOW", fn);
            }
        } else {
            ScopedLock clientLock(m_ClientLock);
            int state = 0;
            int connectionError = 0;
            if (m_Client) {
                m_Client->GetStateAndError(&state, nullptr);
                connectionError = m_Client->GetConnectionError();
            }
            switch (state) {
            case RRFW_CLIENT_IDLE: status = 0; break;
            case RRFW_CLIENT_LOGGING_IN: status = 1; break;
            case RRFW_CLIENT_LOGGED_IN: status = 2; break;
            case RRFW_CLIENT_LOGIN_FAILED:
                status = 4;
                // Trace: a connection error of 13 becomes 14, the largest error this passes out;
                // anything above 13 aborts.
                if (connectionError > 13) Log_ErrorAndAbort("%s:errOut == RRFW_CLIENT_MGR_ERROR_OVERFLOW", fn);
                error = connectionError + 1;
                break;
            default: Log_ErrorAndAbort("%s:2 conStaOut == RRFW_CLIENT_MGR_STATUS_OVERFLOW", fn);
            }
        }
    }
    // Either output pointer may be null.
    if (conStaOut) *conStaOut = status;
    if (errOut) *errOut = error;
}

// Every client close queues a logout whatever the address. The status read here is only logged.
void RRFWClientMgr::NCClosedEvent(const char*, int) {
    static const char* fn = "RRFW::RRFWClientMgr::NCClosedEvent";
    Log_Info("%s:start", fn);
    int status = 0;
    int error = 0;
    GetStatusAndError(&status, &error);
    Log_Info("%s:push logout event, status = %d", fn, status);
    PushLogout();
    Log_Info("%s:end", fn);
}

// The new client is set up before the lock is taken. It watches m_Run, so a stop also reaches it.
// Only the loop thread calls this, which is why the loop reads m_Client without the client lock.
RRFWClient* RRFWClientMgr::ReplaceClient() {
    RRFWClient* fresh = new RRFWClient();
    fresh->SetTimings(m_Timings.client);
    fresh->SetKeepRunning(&m_Run);
    ScopedLock lock(m_ClientLock);
    fresh->SetDataCallback(m_DataCallback, m_DataUser);
    fresh->SetEventSink(this);
    RRFWClient* old = m_Client;
    m_Client = fresh;
    m_ClientGeneration.fetch_add(1);
    return old;
}

// Returns true only if the whole pause ran and the manager is still running.
bool RRFWClientMgr::Pause(int ms) {
    if (m_Timings.sleeper) return m_Timings.sleeper(ms) && m_Run.load();
    return m_Stop.SleepFor(ms) && m_Run.load();
}

// Each attempt stops and replaces the client, initialises it with the current address and logs in
// with a fresh copy of the frame. With the defaults there are 4 attempts and pauses of 2000, 4000
// and 8000 ms between them, with no pause after the last one. A failed Init ends all attempts, and
// only a Login result of 0 counts as success.
void RRFWClientMgr::HandleLogin(RRFWEvent* ev) {
    int pause = m_Timings.firstRetryPauseMs;
    for (int i = 0; i < m_Timings.loginAttempts && m_Run.load(); ++i) {
        char ip[sizeof(m_ServerIp)];
        int port;
        {
            // A login pushed meanwhile changes the address of the attempts left.
            ScopedLock lock(m_QueueLock);
            std::memcpy(ip, m_ServerIp, sizeof(ip));
            port = m_ServerPort;
        }
        Log_Info("%s:Client login start %d, ip=%s, port = %d", kLoop, i, ip, port);
        m_Client->Stop();
        // The old client is deleted here, after ReplaceClient has released the client lock.
        delete ReplaceClient();
        if (m_Client->Init(ip, port) != 0) {
            Log_Info("%s:Init fail", kLoop);
            break;
        }
        CommonDataChain* frame;
        {
            ScopedLock lock(m_QueueLock);  // a queued-login replacement swaps payloads
            frame = CommonDataChain_Copy(ev->payload);
        }
        int rc = m_Client->Login(frame);
        FreeChainWiped(frame);
        if (rc == 0) {
            Log_Info("%s:send login msg ok, ip=%s, port=%d", kLoop, ip, port);
            break;
        }
        Log_Info("%s:send login msg fail, ip=%s, port=%d", kLoop, ip, port);
        if (i + 1 < m_Timings.loginAttempts) {
            Log_Info("%s:send login msg again, , ip=%s, port=%d", kLoop, ip, port);
            if (!Pause(pause)) break;
            pause *= 2;
        }
    }
}

// Runs until m_Run is cleared; each event stays at the front of the queue while it is handled.
void RRFWClientMgr::Loop() {
    while (m_Run.load()) {
        RRFWEvent* ev = nullptr;
        bool empty;
        {
            ScopedLock lock(m_QueueLock);
            empty = m_Queue.empty();
            if (!empty) {
                ev = m_Queue.front();
                // The started flag keeps PushLogin and PushSend away from this event while it runs
                // unlocked below.
                m_FrontStarted = true;
            }
        }
        if (empty) {
            // A push between the test above and this wait has set the event:
            // the wait then returns at once.
            m_Wake.Wait(m_Timings.idleFallbackMs);
            m_LoopWakeups.fetch_add(1);
            continue;
        }
        if (!ev) Log_ErrorAndAbort("%s:ev is null", kLoop);
        switch (ev->kind) {
        case RRFW_EVENT_LOGIN:
            HandleLogin(ev);
            break;
        case RRFW_EVENT_LOGOUT:
            // A close of a client that a later login has already replaced must not stop the new
            // one.
            if (ev->client_generation != m_ClientGeneration.load()) {
                Log_Info("%s:stale logout ignored", kLoop);
                break;
            }
            {
                char ip[sizeof(m_ServerIp)];
                int port;
                {
                    ScopedLock lock(m_QueueLock);
                    std::memcpy(ip, m_ServerIp, sizeof(ip));
                    port = m_ServerPort;
                }
                Log_Info("%s:loginout ip=%s, port = %d", kLoop, ip, port);
            }
            m_Client->Stop();
            break;
        case RRFW_EVENT_SEND:
            m_Client->SendData(ev->payload);
            break;
        default:
            Log_ErrorAndAbort("%s:switch default", kLoop);
        }
        {
            // The pop and the send count change together under the same lock, so PushSend's cap
            // check always sees a matching count.
            ScopedLock lock(m_QueueLock);
            m_Queue.pop_front();
            m_FrontStarted = false;
            if (ev->kind == RRFW_EVENT_SEND) --m_QueuedSends;
        }
        FreeEvent(ev);
    }
    // After the loop ends: stop the client, free whatever is still queued, and reset the counters
    // so that Start can be called again.
    if (m_Client) m_Client->Stop();
    {
        ScopedLock lock(m_QueueLock);
        for (RRFWEvent* queued : m_Queue) FreeEvent(queued);
        m_Queue.clear();
        m_QueuedSends = 0;
        m_FrontStarted = false;
    }
    m_LoopState.store(2);
    Log_Info("%s:end", kLoop);
}

}  // namespace RRFW

// ---- C API ----

namespace {
// Only a flag: nothing is started or cleaned up beyond it.
std::atomic<bool> g_SocketsStarted{false};
}

bool RRFW_WSAStartup() {
    g_SocketsStarted.store(true);
    return true;
}

bool RRFW_WSAIsStarted() { return g_SocketsStarted.load(); }

void RRFW_WSACleanup() { g_SocketsStarted.store(false); }

// The table may be null when its allocation fails; in that case no sweeper starts, and the handle
// is still returned.
RRFWHandle* RRFW_CreateClientMgrWith(const RRFWTimings& timings, const SessionTableOptions& tableOptions) {
    if (!RRFW_WSAIsStarted()) RRFW_WSAStartup();
    RRFWHandle* handle = new (std::nothrow) RRFWHandle{nullptr, nullptr};
    if (!handle) return nullptr;
    handle->manager = new RRFW::RRFWClientMgr(timings);
    handle->table = SessionTable::Create(tableOptions);
    handle->manager->Start();
    if (handle->table) handle->table->StartSweeper();
    return handle;
}

RRFWHandle* RRFW_CreateClientMgr() { return RRFW_CreateClientMgrWith(RRFWTimings(), SessionTableOptions()); }

void RRFW_StopClientMgr(RRFWHandle* handle) {
    if (!handle || !handle->manager) return;
    handle->manager->StopLoop();
    delete handle->manager;
    handle->manager = nullptr;
}

// The manager is stopped first, so that no loop work outlives the table. Destroy takes the table
// field by reference and nulls it.
void RRFW_DestroyClientMgr(RRFWHandle** handle) {
    if (!handle || !*handle) return;
    RRFW_StopClientMgr(*handle);
    SessionTable::Destroy((*handle)->table);
    delete *handle;
    *handle = nullptr;
    RRFW_WSACleanup();
}

// A null user pointer is refused, and nothing changes.
bool RRFW_SetDataCallback(RRFWHandle* handle, RRFW::RRFWDataCallback callback, void* user) {
    if (!handle || !user || !handle->manager) return false;
    handle->manager->SetDataCallback(callback, user);
    return true;
}

void RRFW_Login(RRFWHandle* handle, const char* ip, int port, const char* frame, int length) {
    if (!handle || !handle->manager) return;
    handle->manager->PushLogin(ip, port, frame, length);
}

void RRFW_Send(RRFWHandle* handle, const char* frame, int length) {
    if (!handle || !handle->manager) return;
    handle->manager->PushSend(frame, length);
}

Tavrel::LogRoot* RRFW_FindSession(RRFWHandle* handle, int sessionId) {
    if (!handle) return nullptr;
    return SessionTable::FindClone(handle->table, sessionId);
}

// Only messages that are SessionMsg are stored; any other LogRoot gives false.
bool RRFW_AddSession(RRFWHandle* handle, Tavrel::LogRoot* message) {
    if (!handle) return false;
    Tavrel::SessionMsg* session = dynamic_cast<Tavrel::SessionMsg*>(message);
    if (!session) return false;
    return SessionTable::Insert(handle->table, session);
}
