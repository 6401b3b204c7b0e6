/*
 * Keeps the gate's counts under one mutex. Admit reserves a place or hands over to Drop, and
 * Delivered frees one. Both report pending drops through LogDropped only after the lock is
 * released, so logging never runs under it.
 */
#include "NoticeQueueGate.h"

#include "Log.h"

// The second bound is summed in 64 bits, so a bound near INT_MAX plus the reserve cannot overflow;
// 100000 and 100000 give 200000.
NoticeQueueGate::NoticeQueueGate(int bound, int offlineReserve, int dropLogMs)
    : m_Bound(bound), m_OfflineBound(int64_t(bound) + offlineReserve), m_DropLogMs(dropLogMs)
{
}

bool NoticeQueueGate::Admit(bool automaticOffline, int64_t nowMs)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    // With bounds of 100000 and 200000 and 150000 waiting, an ordinary notice is dropped and an
    // automatic offline is admitted.
    if (m_Waiting < m_Bound || (automaticOffline && m_Waiting < m_OfflineBound)) {
        ++m_Waiting;
        return true;
    }
    return Drop(guard, automaticOffline, nowMs);
}

bool NoticeQueueGate::Drop(std::unique_lock<std::mutex>& guard, bool automaticOffline, int64_t nowMs)
{
    ++m_DroppedInAll;
    ++m_DroppedUnlogged;
    if (automaticOffline)
        ++m_OfflineDroppedUnlogged;
    // Until the first line m_Logged is false, so the first drop logs at once. With a 1000 ms
    // limit, drops at 0, 400 and 1200 ms write lines at 0 and 1200, and the second line counts
    // two.
    if (m_Logged && nowMs - m_LastLineMs < m_DropLogMs)
        return false;
    const uint64_t dropped = m_DroppedUnlogged;
    const uint64_t offline = m_OfflineDroppedUnlogged;
    const int waiting = m_Waiting;
    m_DroppedUnlogged = 0;
    m_OfflineDroppedUnlogged = 0;
    m_Logged = true;
    m_LastLineMs = nowMs;
    // The counts were copied and reset first, so other threads may go on counting while the line
    // is written.
    guard.unlock();
    LogDropped("NoticeQueueGate::Admit", dropped, offline, waiting);
    return false;
}

void NoticeQueueGate::Delivered(int64_t nowMs)
{
    uint64_t dropped;
    uint64_t offline;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // The count never goes below zero, even if Delivered runs more often than Admit succeeded.
        if (m_Waiting > 0)
            --m_Waiting;
        // What was dropped since the last line is told once the queue is
        // empty, so a flood that ends says its whole count.
        if (m_Waiting > 0 || m_DroppedUnlogged == 0)
            return;
        dropped = m_DroppedUnlogged;
        offline = m_OfflineDroppedUnlogged;
        m_DroppedUnlogged = 0;
        m_OfflineDroppedUnlogged = 0;
        m_Logged = true;
        m_LastLineMs = nowMs;
    }
    LogDropped("NoticeQueueGate::Delivered", dropped, offline, 0);
}

int NoticeQueueGate::Waiting()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Waiting;
}

uint64_t NoticeQueueGate::DroppedInAll()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_DroppedInAll;
}

void NoticeQueueGate::LogDropped(const char* fn, uint64_t dropped, uint64_t offline, int waiting)
{
    if (offline == 0) {
        Log_Info("%s:%llu notices dropped, %d waiting for the window", fn, static_cast<unsigned long long>(dropped),
                 waiting);
        return;
    }
    Log_Info("%s:%llu notices dropped, of which %llu automatic offline, %d waiting for the window", fn,
             static_cast<unsigned long long>(dropped), static_cast<unsigned long long>(offline), waiting);
}
