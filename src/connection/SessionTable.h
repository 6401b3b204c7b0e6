#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "CriticalSectionLock.h"
#include "PlatformThread.h"
#include "SessionMsg.h"

struct SessionEntry {
    SessionEntry* next;
    Tavrel::SessionMsg* message;  // owned
    int session_id;
    uint32_t stored;  // seconds on the table's clock
};

// Defaults: an answer is kept 60 s, and the sweeper ticks once a second.
constexpr int SESSION_TABLE_EXPIRY_SECONDS = 60;
constexpr int SESSION_TABLE_TICK_MS = 1000;

struct SessionTableOptions {
    int expirySeconds = SESSION_TABLE_EXPIRY_SECONDS;
    int tickMs = SESSION_TABLE_TICK_MS;
    // Milliseconds on a monotonic clock; null means MonotonicMs.
    std::function<int64_t()> clockMs;
};

// Answers kept by session id: a chained hash table whose bucket counts come
// from a fixed list of primes, and a sweeper thread that deletes old entries.
class SessionTable {
public:
    static SessionTable* Create(const SessionTableOptions& options = SessionTableOptions());
    // Stops the sweeper, deletes every stored message, frees the table and
    // sets the pointer to null. Harmless on null.
    static void Destroy(SessionTable*& table);

    // The table takes ownership of message on success. Duplicated ids are kept.
    static bool Insert(SessionTable* table, Tavrel::SessionMsg* message);
    // A new copy of the newest answer with that id, owned by the caller, or null.
    static Tavrel::LogRoot* FindClone(SessionTable* table, int sessionId);
    static void SetExpiry(SessionTable* table, int seconds);
    static int GetExpiry(SessionTable* table);

    bool StartSweeper();
    void StopSweeper();
    // One sweep now: removes every entry at least the expiry old; returns how
    // many it removed. The sweeper calls it; tests call it with their clock.
    int Sweep();

    // Unlinks and deletes the first entry with the id; false when none.
    bool Remove(int sessionId);
    unsigned EntryCount();
    unsigned BucketCount();
    // 0 when the invariants hold (or the table is empty and reset), else a code.
    int CheckConsistency();

private:
    explicit SessionTable(const SessionTableOptions& options);
    ~SessionTable();
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;

    uint32_t NowSeconds();
    void Grow(unsigned needed);
    void SweeperLoop();
    void FreeAll();

    SessionEntry** m_Buckets = nullptr;
    unsigned m_BucketCount = 0;
    unsigned m_EntryCount = 0;
    unsigned m_GrowThreshold = 0;
    int m_PrimeIndex = -1;
    CriticalSectionLock m_Lock;
    int m_Expiry;
    int m_TickMs;
    std::function<int64_t()> m_ClockMs;
    PlatformThread m_Sweeper;
    InterruptibleSleep m_SweeperSleep;
    std::atomic<bool> m_Running{false};
};

// Next request session id, shared by every handle of the process: 1, 2, ...,
// 50000001, then 1 again.
int RRFW_NextSessionId();
// Test hook: sets the counter the next id is taken from.
void RRFW_SetSessionIdCounterForTest(int value);
