#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "SyncPrimitives.h"

// The system id of the calling thread (gettid), as written in log lines.
long CurrentThreadId();

// A thread that is always joined: the destructor waits for the body to end, so
// the owner must first make the body return (stop flag, event, semaphore).
class PlatformThread {
public:
    PlatformThread() = default;
    ~PlatformThread();
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Starts the body on a new thread. False when a thread was already started
    // and not joined, or when the system refused to create one.
    bool Start(std::function<void()> body);
    // Waits up to timeoutMs for the body to end; true when it has ended.
    // It does not join; Join does.
    bool WaitForExit(int timeoutMs = kWaitInfinite);
    // Waits without a limit and joins. Harmless without a thread or twice.
    void Join();
    bool IsStarted() const { return m_Thread.joinable(); }
    bool HasExited() const { return m_Exited->IsSet(); }
    // The system id of the running thread, 0 before it has started.
    long ThreadId() const { return m_ThreadId.load(); }

private:
    std::thread m_Thread;
    // Held by Start until m_Thread is assigned, so a body that joins or
    // destroys its owner never reads m_Thread before that.
    std::mutex m_StartMutex;
    // Shared with the running body: a body that destroys its owner still
    // signals its end into an event that outlives the owner.
    std::shared_ptr<Event> m_Exited = std::make_shared<Event>(true, false);
    std::atomic<long> m_ThreadId{0};
};
