#pragma once

#include <mutex>

// A critical section: re-entrant, so a thread that holds it may take it again
// (callers rely on that, as they did with the Windows original).
class CriticalSectionLock {
public:
    CriticalSectionLock() = default;
    ~CriticalSectionLock() = default;
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void Lock();
    void Unlock();
    // True only when the section was entered.
    bool TryLock();

    // Standard Lockable names, so std::unique_lock and
    // std::condition_variable_any can work with it.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_Mutex;
};

// Holds a borrowed lock for its own lifetime; the lock must outlive it.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSectionLock& lock) : m_Lock(&lock) { m_Lock->Lock(); }
    explicit ScopedLock(CriticalSectionLock* lock) : m_Lock(lock) { if (m_Lock) m_Lock->Lock(); }
    ~ScopedLock() { if (m_Lock) m_Lock->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSectionLock* m_Lock;
};
