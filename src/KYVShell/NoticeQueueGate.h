#pragma once
// How many server notices wait for the GUI thread, without Qt. A window that
// stops running its event loop (a stalled display, a long modal wait) must not
// let a server that floods notices fill the memory: beyond the bound new
// notices are dropped, except those that must never be lost and one heartbeat
// (see AdmitHeartbeat), and the log says how many went, one line a second at
// most and one more when the window has worked through its queue. While the
// window keeps up nothing is dropped. The decode thread admits, the GUI thread
// reports deliveries; every call takes the gate's lock.

#include <cstdint>
#include <mutex>

// Notices waiting for the GUI thread beyond which new ones are dropped: far
// above what a real server sends in a few seconds, far below what fills the
// memory (some 100 MB), and worked through in a few seconds once the window
// runs again.
constexpr int KYV_NOTICE_QUEUE_BOUND = 100000;
// At most one log line of dropped notices in this time.
constexpr int KYV_NOTICE_DROP_LOG_MS = 1000;

class NoticeQueueGate
{
public:
    NoticeQueueGate(int bound, int dropLogMs);
    NoticeQueueGate(const NoticeQueueGate&) = delete;
    NoticeQueueGate& operator=(const NoticeQueueGate&) = delete;

    // Whether one more notice may be queued for the GUI thread; an admitted
    // notice waits until Delivered. One that must never be lost is admitted
    // whatever waits. nowMs: the monotonic clock.
    bool Admit(bool neverDropped, int64_t nowMs);
    // The same for a heartbeat. Beyond the bound one is still admitted while
    // no other heartbeat admitted beyond it waits: a window that runs again
    // after a stall then handles a heartbeat from that stall before the
    // relogin its watchdog asked for meanwhile, and drops that relogin. One is
    // enough, so a flood of heartbeats adds at most one to the queue.
    bool AdmitHeartbeat(int64_t nowMs);
    // The GUI thread has handled one admitted notice.
    void Delivered(int64_t nowMs);

    int Waiting();
    uint64_t DroppedInAll();

private:
    // Counts one notice dropped and, at most once in m_DropLogMs, writes the
    // line after releasing the held lock.
    bool Drop(std::unique_lock<std::mutex>& guard, int64_t nowMs);
    // Writes the count dropped since the last line; the caller holds no lock.
    static void LogDropped(const char* fn, uint64_t dropped, int waiting);

    const int m_Bound;
    const int64_t m_DropLogMs;
    std::mutex m_Lock;
    int m_Waiting = 0;
    // Deliveries until the heartbeat admitted beyond the bound has been
    // handled, that one included; 0 when none waits. The window handles its
    // notices in the order they were admitted.
    int m_HeartbeatAhead = 0;
    uint64_t m_DroppedInAll = 0;
    uint64_t m_DroppedUnlogged = 0;
    bool m_Logged = false;  // a line has been written: m_LastLineMs holds
    int64_t m_LastLineMs = 0;
};
