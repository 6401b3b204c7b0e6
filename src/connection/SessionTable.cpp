#include "SessionTable.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Log.h"
#include "PlatformClock.h"

namespace {

const unsigned kPrimes[] = {53,       97,       193,      389,       769,       1543,     3079,
                            6151,     12289,    24593,    49157,     98317,     196613,   393241,
                            786433,   1572869,  3145739,  6291469,   12582917,  25165843, 50331653,
                            100663319, 201326611, 402653189, 805306457, 1610612741};
const int kPrimeCount = sizeof(kPrimes) / sizeof(kPrimes[0]);

const int kSessionIdResetAbove = 50000000;
std::atomic<int> g_SessionIdCounter{0};

}  // namespace

int RRFW_NextSessionId() {
    // Test-and-reset and the increment are one step, so two threads passing
    // the limit together cannot both reset and hand out a repeated id.
    int current = g_SessionIdCounter.load();
    int next;
    do {
        next = current > kSessionIdResetAbove ? 1 : current + 1;
    } while (!g_SessionIdCounter.compare_exchange_weak(current, next));
    return next;
}

void RRFW_SetSessionIdCounterForTest(int value) { g_SessionIdCounter.store(value); }

SessionTable::SessionTable(const SessionTableOptions& options)
    : m_Expiry(options.expirySeconds),
      m_TickMs(options.tickMs > 0 ? options.tickMs : SESSION_TABLE_TICK_MS),
      m_ClockMs(options.clockMs) {
    if (!m_ClockMs) m_ClockMs = [] { return MonotonicMs(); };
}

SessionTable::~SessionTable() {
    StopSweeper();
    FreeAll();
}

SessionTable* SessionTable::Create(const SessionTableOptions& options) {
    return new (std::nothrow) SessionTable(options);
}

void SessionTable::Destroy(SessionTable*& table) {
    if (!table) return;
    delete table;
    table = nullptr;
}

uint32_t SessionTable::NowSeconds() { return static_cast<uint32_t>(m_ClockMs() / 1000); }

void SessionTable::FreeAll() {
    ScopedLock lock(m_Lock);
    for (unsigned b = 0; b < m_BucketCount; ++b) {
        SessionEntry* e = m_Buckets[b];
        while (e) {
            SessionEntry* next = e->next;
            delete e->message;
            delete e;
            e = next;
        }
    }
    std::free(m_Buckets);
    m_Buckets = nullptr;
    m_BucketCount = 0;
    m_EntryCount = 0;
    m_GrowThreshold = 0;
    m_PrimeIndex = -1;
}

void SessionTable::Grow(unsigned needed) {
    if (m_PrimeIndex == kPrimeCount - 1 || m_GrowThreshold > needed) return;
    int index = m_PrimeIndex;
    unsigned threshold = m_GrowThreshold;
    while (index + 1 < kPrimeCount) {
        ++index;
        threshold = static_cast<unsigned>(kPrimes[index] * 0.5);
        if (threshold > needed) break;
    }
    unsigned count = kPrimes[index];
    SessionEntry** buckets = static_cast<SessionEntry**>(std::calloc(count, sizeof(SessionEntry*)));
    if (!buckets) return;  // inserting goes on into the existing chains
    for (unsigned b = 0; b < m_BucketCount; ++b) {
        SessionEntry* e = m_Buckets[b];
        while (e) {
            SessionEntry* next = e->next;
            unsigned nb = static_cast<uint32_t>(e->session_id) % count;
            e->next = buckets[nb];
            buckets[nb] = e;
            e = next;
        }
    }
    std::free(m_Buckets);
    m_Buckets = buckets;
    m_BucketCount = count;
    m_PrimeIndex = index;
    m_GrowThreshold = threshold;
}

bool SessionTable::Insert(SessionTable* table, Tavrel::SessionMsg* message) {
    if (!table || !message) return false;
    SessionEntry* entry = new (std::nothrow) SessionEntry;
    if (!entry) return false;
    entry->message = message;
    entry->session_id = message->session_id;
    entry->stored = table->NowSeconds();
    ScopedLock lock(table->m_Lock);
    if (!table->m_Buckets || table->m_EntryCount >= table->m_GrowThreshold)
        table->Grow(table->m_EntryCount + 1);
    if (!table->m_Buckets) {
        delete entry;
        return false;
    }
    unsigned b = static_cast<uint32_t>(entry->session_id) % table->m_BucketCount;
    entry->next = table->m_Buckets[b];
    table->m_Buckets[b] = entry;
    ++table->m_EntryCount;
    return true;
}

Tavrel::LogRoot* SessionTable::FindClone(SessionTable* table, int sessionId) {
    if (!table) return nullptr;
    ScopedLock lock(table->m_Lock);
    if (!table->m_Buckets) return nullptr;
    unsigned b = static_cast<uint32_t>(sessionId) % table->m_BucketCount;
    for (SessionEntry* e = table->m_Buckets[b]; e; e = e->next) {
        if (e->session_id == sessionId) return e->message->Clone();
    }
    return nullptr;
}

void SessionTable::SetExpiry(SessionTable* table, int seconds) {
    if (!table) return;
    ScopedLock lock(table->m_Lock);
    table->m_Expiry = seconds;
}

int SessionTable::GetExpiry(SessionTable* table) {
    if (!table) return 0;
    ScopedLock lock(table->m_Lock);
    return table->m_Expiry;
}

bool SessionTable::Remove(int sessionId) {
    ScopedLock lock(m_Lock);
    if (!m_Buckets) return false;
    SessionEntry** link = &m_Buckets[static_cast<uint32_t>(sessionId) % m_BucketCount];
    for (; *link; link = &(*link)->next) {
        if ((*link)->session_id == sessionId) {
            SessionEntry* e = *link;
            *link = e->next;
            delete e->message;
            delete e;
            --m_EntryCount;
            return true;
        }
    }
    return false;
}

unsigned SessionTable::EntryCount() {
    ScopedLock lock(m_Lock);
    return m_EntryCount;
}

unsigned SessionTable::BucketCount() {
    ScopedLock lock(m_Lock);
    return m_BucketCount;
}

int SessionTable::CheckConsistency() {
    ScopedLock lock(m_Lock);
    if (m_BucketCount == 0) {
        if (m_Buckets || m_EntryCount || m_GrowThreshold || m_PrimeIndex != -1) return 1;
        return 0;
    }
    if (!m_Buckets || m_PrimeIndex < 0 || m_GrowThreshold == 0) return 2;
    if (m_GrowThreshold < m_EntryCount) return 3;
    if (kPrimes[m_PrimeIndex] != m_BucketCount) return 4;
    if (m_GrowThreshold != static_cast<unsigned>(m_BucketCount * 0.5)) return 5;
    unsigned counted = 0;
    for (unsigned b = 0; b < m_BucketCount; ++b) {
        for (SessionEntry* e = m_Buckets[b]; e; e = e->next) {
            if (static_cast<uint32_t>(e->session_id) % m_BucketCount != b) return 10000 + static_cast<int>(b);
            ++counted;
        }
    }
    if (counted != m_EntryCount) return 6;
    return 0;
}

int SessionTable::Sweep() {
    ScopedLock lock(m_Lock);
    if (m_EntryCount == 0) return 0;
    uint32_t now = NowSeconds();
    int removed = 0;
    for (unsigned b = 0; b < m_BucketCount; ++b) {
        SessionEntry** link = &m_Buckets[b];
        while (*link) {
            SessionEntry* e = *link;
            if (static_cast<uint32_t>(now - e->stored) >= static_cast<uint32_t>(m_Expiry)) {
                *link = e->next;
                std::printf("session id %d is removed\n", e->session_id);
                delete e->message;
                delete e;
                --m_EntryCount;
                ++removed;
            } else {
                link = &e->next;
            }
        }
    }
    return removed;
}

void SessionTable::SweeperLoop() {
    int expiry = GetExpiry(this);
    int ticks = 1;
    while (m_Running.load()) {
        if (!m_SweeperSleep.SleepFor(m_TickMs)) break;
        if (ticks > expiry) {
            Sweep();
            ticks = 0;
        } else {
            ++ticks;
        }
    }
}

bool SessionTable::StartSweeper() {
    m_SweeperSleep.Reset();
    m_Running.store(true);
    if (!m_Sweeper.Start([this] { SweeperLoop(); })) {
        m_Running.store(false);
        return false;
    }
    return true;
}

void SessionTable::StopSweeper() {
    m_Running.store(false);
    m_SweeperSleep.RequestStop();  // a destroy does not wait out the tick
    m_Sweeper.Join();
}
