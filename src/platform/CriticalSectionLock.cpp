/*
 * Forwards each call to a std::recursive_mutex, so the owning thread may enter again.
 */
#include "CriticalSectionLock.h"

void CriticalSectionLock::Lock() { m_Mutex.lock(); }

// The owning thread must call this once per Lock or successful TryLock.
void CriticalSectionLock::Unlock() { m_Mutex.unlock(); }

bool CriticalSectionLock::TryLock() { return m_Mutex.try_lock(); }
