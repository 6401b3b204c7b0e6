/*
 * Event and Semaphore each keep their state under one mutex with one condition variable. Every
 * change and every test happens under that mutex, and waits use the predicate form, so a spurious
 * wake-up, or a Set or Release that comes before the wait, loses nothing. SleepMs sleeps with
 * nanosleep and goes on after a signal.
 */
#include "SyncPrimitives.h"

#include <cerrno>
#include <chrono>
#include <ctime>

Event::Event(bool manualReset, bool initiallySet) : m_ManualReset(manualReset), m_Set(initiallySet) {}

void Event::Set()
{
    // Notified under the lock: a waiter that wakes may destroy the event at
    // once (a "done" event on its stack), so Set must not touch it afterwards.
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Set = true;
    if (m_ManualReset)
        m_Cond.notify_all();
    else
        m_Cond.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Set = false;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Set;
}

bool Event::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    if (timeoutMs < 0) {
        m_Cond.wait(guard, [this] { return m_Set; });
    } else if (!m_Cond.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_Set; })) {
        return false;
    }
    // Auto-reset: the first waiter to win the mutex clears the flag, so any other waiter that was
    // woken sees it false and waits again.
    if (!m_ManualReset)
        m_Set = false;
    return true;
}

Semaphore::Semaphore(int initialCount, int maximumCount)
    : m_Count(initialCount < 0 ? 0 : initialCount), m_Maximum(maximumCount < 1 ? 1 : maximumCount)
{
    // Clamped: Semaphore(5, 3) starts at 3, and Semaphore(-1, 0) starts at 0 with a maximum of 1.
    if (m_Count > m_Maximum)
        m_Count = m_Maximum;
}

bool Semaphore::Release(int n)
{
    std::lock_guard<std::mutex> guard(m_Mutex);  // notified under it, as Event::Set
    // Written as a difference, so count + n cannot overflow. With maximum 3 and count 2,
    // Release(1) succeeds and Release(2) fails.
    if (n < 1 || n > m_Maximum - m_Count)
        return false;
    m_Count += n;
    // Several counts can feed several waiters, and each takes one; the rest wait again.
    if (n == 1)
        m_Cond.notify_one();
    else
        m_Cond.notify_all();
    return true;
}

bool Semaphore::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    if (timeoutMs < 0) {
        m_Cond.wait(guard, [this] { return m_Count > 0; });
    } else if (!m_Cond.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_Count > 0; })) {
        return false;
    }
    --m_Count;
    return true;
}

int Semaphore::Count() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Count;
}

void SleepMs(int ms)
{
    if (ms <= 0)
        return;
    // For 1500 ms this is {1 s, 500000000 ns}.
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time still left into left, so a signal resumes the sleep rather than
    // restarting it.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
