/*
 * Runs a body on a std::thread, signals its end through an event shared with the body, and joins
 * the thread on destruction. Start holds m_StartMutex while it assigns m_Thread, and the new
 * thread takes and drops that lock first.
 */
#include "PlatformThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

#include "CrashHandler.h"

long CurrentThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

PlatformThread::~PlatformThread() { Join(); }

bool PlatformThread::Start(std::function<void()> body)
{
    if (m_Thread.joinable() || !body)
        return false;
    // The event is reset before the thread exists, so an end signalled by an earlier run is not
    // seen.
    m_Exited->Reset();
    m_ThreadId.store(0);
    std::lock_guard<std::mutex> starting(m_StartMutex);
    try {
        m_Thread = std::thread([this, exited = m_Exited, body = std::move(body)]() {
            { std::lock_guard<std::mutex> started(m_StartMutex); }
            m_ThreadId.store(CurrentThreadId());
            if (CrashDumpFilterInstalled())
                PrepareThreadForCrashDump();
            body();
            // Not through this: the body may have destroyed the owner.
            exited->Set();
        });
    } catch (const std::system_error&) {
        // With no thread running, HasExited reports that the body has ended.
        m_Exited->Set();
        return false;
    }
    return true;
}

bool PlatformThread::WaitForExit(int timeoutMs)
{
    if (!m_Thread.joinable())
        return true;
    return m_Exited->Wait(timeoutMs);
}

void PlatformThread::Join()
{
    if (!m_Thread.joinable())
        return;
    // A body that ends by destroying its own owner cannot join itself.
    if (m_Thread.get_id() == std::this_thread::get_id())
        m_Thread.detach();
    else
        m_Thread.join();
}
