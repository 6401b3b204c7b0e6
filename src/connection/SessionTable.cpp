/*
 * Stores decoded answers by session id in a chained hash table, and a sweeper thread drops entries
 * older than the expiry. Storing takes two steps: Reserve counts the answer against the answer and
 * byte caps in a shared ledger and makes sure buckets exist, then Commit, optionally after Adopt,
 * links it. Each stored message is held in a shared_ptr whose deleter gives its count and bytes
 * back to the ledger. Because the ledger is shared, an answer still held after its entry or the
 * table is gone still settles its count. m_Lock guards the buckets, the counts and the refusal
 * state, and Reserve takes the ledger mutex inside it.
 */
#include "SessionTable.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Log.h"
#include "PlatformClock.h"
#include "PlatformMemory.h"

namespace {

// Bucket counts used in order, each roughly twice the one before; a table grows when its entries
// reach half its bucket count.
const unsigned kPrimes[] = {53,       97,       193,      389,       769,       1543,     3079,
                            6151,     12289,    24593,    49157,     98317,     196613,   393241,
                            786433,   1572869,  3145739,  6291469,   12582917,  25165843, 50331653,
                            100663319, 201326611, 402653189, 805306457, 1610612741};
const int kPrimeCount = sizeof(kPrimes) / sizeof(kPrimes[0]);

const int kSessionIdResetAbove = 50000000;
std::atomic<int> g_SessionIdCounter{0};

}  // namespace

// Ids run from 1 to 50000001: a counter at 50000000 gives 50000001, and the next call finds it
// above the limit and gives 1.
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

// Called from a stored answer's deleter or from a Commit that gives its room back, so the counts
// cover answers alive anywhere and not only those linked in the table.
void SessionLedger::Release(size_t answerBytes) {
    std::lock_guard<std::mutex> guard(lock);
    --answers;
    bytes -= answerBytes;
}

// A tick of 0 or less falls back to SESSION_TABLE_TICK_MS, and a missing clock falls back to the
// monotonic clock.
SessionTable::SessionTable(const SessionTableOptions& options)
    : m_Ledger(std::make_shared<SessionLedger>()),
      m_MaxAnswers(options.maxAnswers),
      m_MaxBytes(options.maxBytes),
      m_TrimAfterBytes(options.trimAfterBytes),
      m_Expiry(options.expirySeconds),
      m_TickMs(options.tickMs > 0 ? options.tickMs : SESSION_TABLE_TICK_MS),
      m_ClockMs(options.clockMs),
      m_Tick(options.tick) {
    if (!m_ClockMs) m_ClockMs = [] { return MonotonicMs(); };
}

SessionTable::~SessionTable() {
    StopSweeper();
    FreeAll();
}

SessionTable* SessionTable::Create(const SessionTableOptions& options) {
    return new (std::nothrow) SessionTable(options);
}

// The pointer is taken by reference so that the caller's copy becomes null.
void SessionTable::Destroy(SessionTable*& table) {
    if (!table) return;
    delete table;
    table = nullptr;
}

// Whole seconds, truncated to 32 bits; Sweep compares them with unsigned wrap-around.
uint32_t SessionTable::NowSeconds() { return static_cast<uint32_t>(m_ClockMs() / 1000); }

// Afterwards the fields match the empty state that CheckConsistency accepts.
void SessionTable::FreeAll() {
    ScopedLock lock(m_Lock);
    for (unsigned b = 0; b < m_BucketCount; ++b) {
        SessionEntry* e = m_Buckets[b];
        while (e) {
            SessionEntry* next = e->next;
            delete e;  // a delivery still queued keeps its answer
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

// Does nothing at the last bucket count or while the threshold is above the number needed. Trace
// from the empty table: Grow(1) picks 53 buckets with a threshold of 26; when the 26th entry is
// linked, Grow(27) picks 97 buckets with a threshold of 48.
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
            // Entries are rehashed into the new array by session id modulo the new count.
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

// Reserves with the caps ignored, so a store fails only when memory runs out.
bool SessionTable::Insert(SessionTable* table, Tavrel::SessionMsg* message) {
    if (!table || !message) return false;
    SessionEntry* room = Reserve(table, 0, true);
    if (!room) return false;
    Commit(table, room, message);
    return true;
}

// Returns a room that is counted in the ledger and in m_Reserved, or null. With always set, the
// caps are skipped, but an empty table whose buckets cannot be allocated still gives null.
SessionEntry* SessionTable::Reserve(SessionTable* table, size_t bytes, bool always) {
    static const char* fn = "SessionTable::Reserve";
    if (!table) return nullptr;
    SessionEntry* room = new (std::nothrow) SessionEntry();
    if (!room) return nullptr;
    room->bytes = bytes;
    bool logBurst = false;
    unsigned answers;
    size_t held;
    {
        ScopedLock lock(table->m_Lock);
        SessionLedger& ledger = *table->m_Ledger;
        std::lock_guard<std::mutex> counts(ledger.lock);
        answers = ledger.answers;
        held = ledger.bytes;
        // The byte test checks held > m_MaxBytes before subtracting, so the subtraction cannot
        // wrap.
        const bool over = answers >= table->m_MaxAnswers || held > table->m_MaxBytes ||
                          bytes > table->m_MaxBytes - held;
        if (over && !always) {
            ++table->m_Refused;
            // Logs once per run of refusals; the run ends at the next capped reservation that
            // succeeds.
            logBurst = !table->m_Refusing;
            table->m_Refusing = true;
        } else {
            // Commit must not fail: the buckets exist before the room is given.
            if (!table->m_Buckets) table->Grow(table->m_EntryCount + table->m_Reserved + 1);
            if (table->m_Buckets) {
                if (!always) table->m_Refusing = false;
                ++table->m_Reserved;
                ++ledger.answers;
                ledger.bytes += bytes;
                return room;
            }
        }
    }
    delete room;
    if (logBurst)
        Log_Info("%s:table full (%u answers, %zu bytes; caps %u, %zu), answers dropped until a sweep makes room", fn,
                 answers, held, table->m_MaxAnswers, table->m_MaxBytes);
    return nullptr;
}

void SessionTable::Commit(SessionTable* table, SessionEntry* room, Tavrel::SessionMsg* message) {
    if (!table || !room) return;
    if (!message) {
        {
            ScopedLock lock(table->m_Lock);
            --table->m_Reserved;
        }
        table->m_Ledger->Release(room->bytes);
        delete room;
        return;
    }
    // Adopt may already have wrapped the message; in that case it is not wrapped a second time.
    if (!room->message) room->message = table->Own(message, room->bytes);
    room->session_id = message->session_id;
    room->stored = table->NowSeconds();
    ScopedLock lock(table->m_Lock);
    --table->m_Reserved;
    table->Link(room);
}

// Hands the message to its ledger-releasing shared_ptr before Commit, so the caller can keep a
// reference to it; Commit then only links it.
std::shared_ptr<Tavrel::SessionMsg> SessionTable::Adopt(SessionTable* table, SessionEntry* room,
                                                        Tavrel::SessionMsg* message) {
    if (!table || !room || !message) return nullptr;
    room->message = table->Own(message, room->bytes);
    return room->message;
}

// The lambda holds its own reference to the ledger, so Release still works after the table is
// destroyed.
std::shared_ptr<Tavrel::SessionMsg> SessionTable::Own(Tavrel::SessionMsg* message, size_t bytes) {
    std::shared_ptr<SessionLedger> ledger = m_Ledger;
    return std::shared_ptr<Tavrel::SessionMsg>(message, [ledger, bytes](Tavrel::SessionMsg* owned) {
        delete owned;
        ledger->Release(bytes);
    });
}

// Grows once the count reaches the threshold; the new entry goes to the head of its chain.
void SessionTable::Link(SessionEntry* entry) {
    // A failed growth leaves the existing chains, which Reserve made sure exist.
    if (m_EntryCount >= m_GrowThreshold) Grow(m_EntryCount + 1);
    unsigned b = static_cast<uint32_t>(entry->session_id) % m_BucketCount;
    entry->next = m_Buckets[b];
    m_Buckets[b] = entry;
    ++m_EntryCount;
}

Tavrel::LogRoot* SessionTable::FindClone(SessionTable* table, int sessionId) {
    if (!table) return nullptr;
    ScopedLock lock(table->m_Lock);
    if (!table->m_Buckets) return nullptr;
    unsigned b = static_cast<uint32_t>(sessionId) % table->m_BucketCount;
    for (SessionEntry* e = table->m_Buckets[b]; e; e = e->next) {
        // Hands out the Clone result instead of the stored message.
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
    // Walks the addresses of the links, so the entry can be unlinked without keeping the previous
    // node.
    SessionEntry** link = &m_Buckets[static_cast<uint32_t>(sessionId) % m_BucketCount];
    for (; *link; link = &(*link)->next) {
        if ((*link)->session_id == sessionId) {
            SessionEntry* e = *link;
            *link = e->next;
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

size_t SessionTable::StoredBytes() {
    std::lock_guard<std::mutex> guard(m_Ledger->lock);
    return m_Ledger->bytes;
}

unsigned SessionTable::LiveAnswers() {
    std::lock_guard<std::mutex> guard(m_Ledger->lock);
    return m_Ledger->answers;
}

unsigned SessionTable::RefusedAnswers() {
    ScopedLock lock(m_Lock);
    return m_Refused;
}

// Returns 0 if consistent. 1 means the empty state is broken, 2 to 5 mean that the bucket count,
// the table position or the threshold do not agree, 6 means the entry count differs, and 10000
// plus a bucket number means an entry is in the wrong chain.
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
    // Unlinked under the lock, deleted after it: freeing a large table takes
    // a while, and the decode thread stores meanwhile.
    SessionEntry* expired = nullptr;
    SessionEntry** tail = &expired;  // kept in bucket order
    size_t freed = 0;
    {
        ScopedLock lock(m_Lock);
        if (m_EntryCount == 0) return 0;
        uint32_t now = NowSeconds();
        for (unsigned b = 0; b < m_BucketCount; ++b) {
            SessionEntry** link = &m_Buckets[b];
            while (*link) {
                SessionEntry* e = *link;
                // Example with an expiry of 30: an entry stored at 100 is kept at 129 and removed
                // at 130.
                if (static_cast<uint32_t>(now - e->stored) >= static_cast<uint32_t>(m_Expiry)) {
                    *link = e->next;
                    e->next = nullptr;
                    *tail = e;
                    tail = &e->next;
                    --m_EntryCount;
                    freed += e->bytes;
                } else {
                    link = &e->next;
                }
            }
        }
    }
    int removed = 0;
    while (expired) {
        SessionEntry* e = expired;
        expired = e->next;
        std::printf("session id %d is removed\n", e->session_id);
        delete e;  // the answer itself waits for a delivery still queued
        ++removed;
    }
    // The heap is only handed back to the system when at least m_TrimAfterBytes of answers were
    // unlinked.
    if (removed > 0 && freed >= m_TrimAfterBytes) ReleaseFreeHeapMemory();
    return removed;
}

void SessionTable::SweeperLoop() {
    // The expiry is read once: a later SetExpiry changes what Sweep removes but not how often it
    // runs.
    int expiry = GetExpiry(this);
    int ticks = 1;
    while (m_Running.load()) {
        // The ticks up to the next sweep are slept in one wait: the same
        // cadence with one wake-up a sweep instead of one a second.
        int slept = 1;
        if (m_Tick) {
            if (!m_Tick()) break;
        } else {
            // Trace with an expiry of 30: the first wait is 31 ticks and sweeps; after that ticks
            // is 0, so each wait is 32 ticks and each one ends in a sweep. A custom tick function
            // advances one tick per call and reaches the same counts.
            slept = expiry + 2 - ticks > 1 ? expiry + 2 - ticks : 1;
            if (!m_SweeperSleep.SleepFor(slept * m_TickMs)) break;
        }
        ticks += slept - 1;
        if (ticks > expiry) {
            Sweep();
            ticks = 0;
        } else {
            ++ticks;
        }
    }
}

bool SessionTable::StartSweeper() {
    // The stop request of an earlier StopSweeper is cleared here, so a restarted sweeper can sleep
    // again.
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
    // The requested stop makes SleepFor return false, which ends SweeperLoop.
    m_SweeperSleep.RequestStop();  // a destroy does not wait out the tick
    m_Sweeper.Join();
}
