#pragma once
// How many server notices wait for the GUI thread, without Qt. A window that
// stops running its event loop (a stalled display, a long modal wait) must not
// let a server that floods notices fill the memory: beyond the bound new
// notices are dropped, and the log says how many went, one line a second at
// most and one more when the window has worked through its queue. The
// automatic offline, which empties the station tables, still passes the bound
// and is dropped only beyond a second one further out: the tables are refilled
// every second, so losing some of a flood of them loses nothing lasting. While
// the window keeps up nothing is dropped. The decode thread admits, the GUI
// thread reports deliveries; every call takes the gate's lock.

#include <cstdint>
#include <mutex>

// Notices waiting for the GUI thread beyond which new ones are dropped: far
// above what a real server sends in a few seconds, far below what fills the
// memory (some 100 MB), and worked through in a few seconds once the window
// runs again.
constexpr int KYV_NOTICE_QUEUE_BOUND = 100000;
// Places beyond that bound kept for the automatic offline notices: the
// second bound, which no notice passes, lies this far beyond the first.
constexpr int KYV_NOTICE_QUEUE_OFFLINE_RESERVE = 100000;
// At most one log line of dropped notices in this time.
constexpr int KYV_NOTICE_DROP_LOG_MS = 1000;

class NoticeQueueGate
{
public:
    NoticeQueueGate(int bound, int offlineReserve, int dropLogMs);
    NoticeQueueGate(const NoticeQueueGate&) = delete;
    NoticeQueueGate& operator=(const NoticeQueueGate&) = delete;

    // Whether one more notice may be queued for the GUI thread; an admitted
    // notice waits until Delivered. An automatic offline is admitted up to
    // the second bound, any other notice up to the first. nowMs: the
    // monotonic clock.
    bool Admit(bool automaticOffline, int64_t nowMs);
    // The GUI thread has handled one admitted notice.
    void Delivered(int64_t nowMs);

    int Waiting();
    uint64_t DroppedInAll();

private:
    // Counts one notice dropped and, at most once in m_DropLogMs, writes the
    // line after releasing the held lock.
    bool Drop(std::unique_lock<std::mutex>& guard, bool automaticOffline, int64_t nowMs);
    // Writes the counts dropped since the last line; the caller holds no lock.
    static void LogDropped(const char* fn, uint64_t dropped, uint64_t offline, int waiting);

    const int m_Bound;
    const int64_t m_OfflineBound;
    const int64_t m_DropLogMs;
    std::mutex m_Lock;
    int m_Waiting = 0;
    uint64_t m_DroppedInAll = 0;
    uint64_t m_DroppedUnlogged = 0;
    uint64_t m_OfflineDroppedUnlogged = 0;  // of m_DroppedUnlogged
    bool m_Logged = false;  // a line has been written: m_LastLineMs holds
    int64_t m_LastLineMs = 0;
};
