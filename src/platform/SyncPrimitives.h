#pragma once

#include <condition_variable>
#include <mutex>

// Wait without a time limit (the Windows INFINITE).
constexpr int kWaitInfinite = -1;

// An event in the Windows sense. Auto-reset (the default): Set releases one
// waiter, and a successful wait clears the event. Manual-reset: the event stays
// set, releasing every waiter, until Reset.
// Timed waits measure on the monotonic clock, so a wall-clock step neither
// shortens nor lengthens them.
class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was set; false when timeoutMs passed first.
    // kWaitInfinite waits without a limit; 0 only tests.
    bool Wait(int timeoutMs = kWaitInfinite);

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    const bool m_ManualReset;
    bool m_Set;
};

// A counting semaphore with a maximum count, as the Windows one: a release
// that would take the count above the maximum fails and changes nothing
// (callers treat the count only as a wake-up and ignore that failure).
class Semaphore {
public:
    Semaphore(int initialCount, int maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // False, and no change, when count + n would exceed the maximum or n < 1.
    bool Release(int n = 1);
    // True when a count was taken; false when timeoutMs passed first.
    bool Wait(int timeoutMs = kWaitInfinite);
    int Count() const;
    int MaximumCount() const { return m_Maximum; }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    int m_Count;
    const int m_Maximum;
};

// A sleep that a stop request ends at once. The request stays until Reset, so a
// sleep started after it returns immediately (no lost wake-up).
class InterruptibleSleep {
public:
    InterruptibleSleep() : m_Stop(true, false) {}
    // True when the whole time passed; false when a stop was requested.
    bool SleepFor(int ms) { return !m_Stop.Wait(ms < 0 ? 0 : ms); }
    void RequestStop() { m_Stop.Set(); }
    bool StopRequested() const { return m_Stop.IsSet(); }
    void Reset() { m_Stop.Reset(); }

private:
    Event m_Stop;
};

// A plain sleep (the Windows Sleep); nothing interrupts it.
void SleepMs(int ms);
