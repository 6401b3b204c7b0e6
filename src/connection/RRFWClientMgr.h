#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "CommonDataChain.h"
#include "CriticalSectionLock.h"
#include "PlatformThread.h"
#include "RRFWClient.h"
#include "SessionTable.h"
#include "SyncPrimitives.h"

#define RRFW_EVENT_LOGIN 0
#define RRFW_EVENT_LOGOUT 1
#define RRFW_EVENT_SEND 3
#define RRFW_EVENT_NOT_SET 4

#define RRFW_CLIENT_MGR_STATUS_OVERFLOW 6
#define RRFW_CLIENT_MGR_ERROR_OVERFLOW 15

// Sends kept queued while a login is under way or the server is unreachable:
// several minutes of the window's refresh traffic. Beyond it the oldest
// waiting send is dropped, so stale requests are not replayed hours later.
#define RRFW_MAX_QUEUED_SENDS 1024

struct RRFWEvent {
    int kind;
    CommonDataChain* payload;  // owned
    // Logout events: the client whose close raised it. A logout of a client
    // that has since been replaced is stale and ignored.
    uint64_t client_generation;
};

// Every timing of the manager, defaults as shipped; tests shorten them.
struct RRFWTimings {
    int loginAttempts = 4;
    int firstRetryPauseMs = 2000;  // doubled after every failed attempt
    // An idle loop sleeps on its wake event, which every push and the stop
    // set and which stays set until the loop takes it, so no wake-up is lost.
    // The limit of that sleep is only a fallback.
    int idleFallbackMs = 60000;
    size_t maxQueuedSends = RRFW_MAX_QUEUED_SENDS;
    RRFW::RRFWClientTimings client;
    // The pause between login attempts. Null: an interruptible sleep that a
    // destroy ends at once. Returns false when the pause was cut short.
    std::function<bool(int ms)> sleeper;
};

namespace RRFW {

// Puts all work on one server connection onto one thread: logins with
// retries, stops and sends, one after another in queue order.
class RRFWClientMgr : public IRRFWClientEvent {
public:
    explicit RRFWClientMgr(const RRFWTimings& timings = RRFWTimings());
    ~RRFWClientMgr() override;
    RRFWClientMgr(const RRFWClientMgr&) = delete;
    RRFWClientMgr& operator=(const RRFWClientMgr&) = delete;

    void NCClosedEvent(const char* ip, int port) override;

    bool Start();
    void StopLoop();
    void PushLogin(const char* ip, int port, const char* frame, int length);
    void PushSend(const char* frame, int length);
    void PushLogout();
    void GetStatusAndError(int* conStaOut, int* errOut);

    void SetDataCallback(RRFWDataCallback callback, void* user);
    size_t QueuedEvents();
    int LoopState() const { return m_LoopState.load(); }
    // The loop thread's system id (0 before it runs), and how often its idle
    // sleep has ended, woken or timed out.
    long LoopThreadId() const { return m_LoopThread.ThreadId(); }
    uint64_t LoopWakeups() const { return m_LoopWakeups.load(); }

private:
    void Loop();
    void HandleLogin(RRFWEvent* ev);
    void Push(RRFWEvent* ev);
    // Swaps in a fresh client under the client lock; the old one is
    // destroyed by the caller outside it (its thread may need that lock).
    RRFWClient* ReplaceClient();
    bool Pause(int ms);
    static void FreeEvent(RRFWEvent* ev);

    RRFWDataCallback m_DataCallback;
    void* m_DataUser;
    RRFWClient* m_Client;
    CriticalSectionLock m_ClientLock;
    std::atomic<bool> m_Run;
    std::atomic<int> m_LoopState;
    PlatformThread m_LoopThread;
    std::deque<RRFWEvent*> m_Queue;
    CriticalSectionLock m_QueueLock;
    char m_ServerIp[31];
    int m_ServerPort;
    RRFWTimings m_Timings;
    // The front event is being handled; it stays queued until done.
    bool m_FrontStarted;
    size_t m_QueuedSends;
    std::atomic<uint64_t> m_ClientGeneration;
    Event m_Wake;  // set on every push and by the stop
    std::atomic<uint64_t> m_LoopWakeups;
    InterruptibleSleep m_Stop;
};

}  // namespace RRFW

// The RRFW handle: one manager and the table of answers.
struct RRFWHandle {
    RRFW::RRFWClientMgr* manager;
    SessionTable* table;
};

RRFWHandle* RRFW_CreateClientMgr();
RRFWHandle* RRFW_CreateClientMgrWith(const RRFWTimings& timings, const SessionTableOptions& tableOptions);
// Stops and destroys the manager only (joins its loop and connection thread);
// the table stays. Harmless when already done.
void RRFW_StopClientMgr(RRFWHandle* handle);
void RRFW_DestroyClientMgr(RRFWHandle** handle);
bool RRFW_SetDataCallback(RRFWHandle* handle, RRFW::RRFWDataCallback callback, void* user);
void RRFW_Login(RRFWHandle* handle, const char* ip, int port, const char* frame, int length);
void RRFW_Send(RRFWHandle* handle, const char* frame, int length);
Tavrel::LogRoot* RRFW_FindSession(RRFWHandle* handle, int sessionId);
bool RRFW_AddSession(RRFWHandle* handle, Tavrel::LogRoot* message);

// Sockets need no start-up on this platform; the flag is kept for callers.
bool RRFW_WSAStartup();
bool RRFW_WSAIsStarted();
void RRFW_WSACleanup();
