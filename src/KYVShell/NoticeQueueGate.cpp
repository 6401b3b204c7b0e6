#include "NoticeQueueGate.h"

#include "Log.h"

NoticeQueueGate::NoticeQueueGate(int bound, int dropLogMs) : m_Bound(bound), m_DropLogMs(dropLogMs) {}

bool NoticeQueueGate::Admit(bool neverDropped, int64_t nowMs)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    if (neverDropped || m_Waiting < m_Bound) {
        ++m_Waiting;
        return true;
    }
    return Drop(guard, nowMs);
}

bool NoticeQueueGate::AdmitHeartbeat(int64_t nowMs)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    if (m_Waiting < m_Bound) {
        ++m_Waiting;
        return true;
    }
    if (m_HeartbeatAhead == 0) {
        ++m_Waiting;
        m_HeartbeatAhead = m_Waiting;
        return true;
    }
    return Drop(guard, nowMs);
}

bool NoticeQueueGate::Drop(std::unique_lock<std::mutex>& guard, int64_t nowMs)
{
    ++m_DroppedInAll;
    ++m_DroppedUnlogged;
    if (m_Logged && nowMs - m_LastLineMs < m_DropLogMs)
        return false;
    const uint64_t dropped = m_DroppedUnlogged;
    const int waiting = m_Waiting;
    m_DroppedUnlogged = 0;
    m_Logged = true;
    m_LastLineMs = nowMs;
    guard.unlock();
    LogDropped("NoticeQueueGate::Admit", dropped, waiting);
    return false;
}

void NoticeQueueGate::Delivered(int64_t nowMs)
{
    uint64_t dropped;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Waiting > 0)
            --m_Waiting;
        if (m_HeartbeatAhead > 0)
            --m_HeartbeatAhead;
        // What was dropped since the last line is told once the queue is
        // empty, so a flood that ends says its whole count.
        if (m_Waiting > 0 || m_DroppedUnlogged == 0)
            return;
        dropped = m_DroppedUnlogged;
        m_DroppedUnlogged = 0;
        m_Logged = true;
        m_LastLineMs = nowMs;
    }
    LogDropped("NoticeQueueGate::Delivered", dropped, 0);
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

void NoticeQueueGate::LogDropped(const char* fn, uint64_t dropped, int waiting)
{
    Log_Info("%s:%llu notices dropped, %d waiting for the window", fn, static_cast<unsigned long long>(dropped),
             waiting);
}
