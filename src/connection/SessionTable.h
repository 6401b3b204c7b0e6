#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "CriticalSectionLock.h"
#include "PlatformThread.h"
#include "SessionMsg.h"

struct SessionEntry {
    SessionEntry* next;
    // Shared with the queued deliveries that still have to read the answer.
    std::shared_ptr<Tavrel::SessionMsg> message;
    int session_id;
    uint32_t stored;  // seconds on the table's clock
    size_t bytes;     // what the message may hold in memory, as reserved
};

// Defaults: an answer is kept 60 s, and the sweeper ticks once a second.
constexpr int SESSION_TABLE_EXPIRY_SECONDS = 60;
constexpr int SESSION_TABLE_TICK_MS = 1000;
// What one table holds at most. A refresh of three tables a second kept for
// two minutes is some 370 answers, estimated at about 20 MB (9 MB really
// held): the caps stand far above that and only stop a server that floods
// the client.
constexpr unsigned SESSION_TABLE_MAX_ANSWERS = 4096;
constexpr size_t SESSION_TABLE_MAX_BYTES = 128u * 1024 * 1024;
// A sweep that frees at least this much gives the memory back to the system.
constexpr size_t SESSION_TABLE_TRIM_AFTER_BYTES = 8u * 1024 * 1024;

struct SessionTableOptions {
    int expirySeconds = SESSION_TABLE_EXPIRY_SECONDS;
    int tickMs = SESSION_TABLE_TICK_MS;
    // Milliseconds on a monotonic clock; null means MonotonicMs.
    std::function<int64_t()> clockMs;
    // Waits one sweeper tick; false ends the sweeper. Null: sleeps tickMs,
    // a sleep that stopping the sweeper cuts short.
    std::function<bool()> tick;
    unsigned maxAnswers = SESSION_TABLE_MAX_ANSWERS;
    size_t maxBytes = SESSION_TABLE_MAX_BYTES;
    size_t trimAfterBytes = SESSION_TABLE_TRIM_AFTER_BYTES;
};

// What the caps count: every answer from its reservation until its last holder
// lets go, whether the table still keeps it or only a delivery to the window
// does. Shared with those holders, so one that outlives the table can still
// give its answer back.
struct SessionLedger {
    std::mutex lock;
    unsigned answers = 0;
    size_t bytes = 0;
    void Release(size_t answerBytes);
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
    // Counts against the caps but is never refused for them.
    static bool Insert(SessionTable* table, Tavrel::SessionMsg* message);

    // Room for one answer that may hold up to bytes, taken before anybody sees
    // the answer, so one that is handed out is always stored afterwards. Null
    // when the answer would pass a cap (unless always) or memory is short:
    // then it must be neither handed out nor stored. The first refusal after
    // an accepted answer logs one line for the whole burst.
    static SessionEntry* Reserve(SessionTable* table, size_t bytes, bool always);
    // Stores message in the reserved room, taking ownership; cannot fail.
    // A null message gives the room back.
    static void Commit(SessionTable* table, SessionEntry* room, Tavrel::SessionMsg* message);
    // Takes ownership of message for the reserved room before it is stored:
    // from now on the answer lives until the table and every other holder of
    // the returned pointer have let go, and counts against the caps until
    // then. Commit the room with the same message afterwards.
    static std::shared_ptr<Tavrel::SessionMsg> Adopt(SessionTable* table, SessionEntry* room,
                                                     Tavrel::SessionMsg* message);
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
    // Bytes of the answers alive (reserved, stored, or swept but still held
    // by a delivery), as reserved; and how many those answers are.
    size_t StoredBytes();
    unsigned LiveAnswers();
    // Answers refused for the caps since the table was made.
    unsigned RefusedAnswers();
    // 0 when the invariants hold (or the table is empty and reset), else a code.
    int CheckConsistency();

private:
    explicit SessionTable(const SessionTableOptions& options);
    ~SessionTable();
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;

    uint32_t NowSeconds();
    void Grow(unsigned needed);
    void Link(SessionEntry* entry);
    void SweeperLoop();
    void FreeAll();
    std::shared_ptr<Tavrel::SessionMsg> Own(Tavrel::SessionMsg* message, size_t bytes);

    SessionEntry** m_Buckets = nullptr;
    unsigned m_BucketCount = 0;
    unsigned m_EntryCount = 0;
    unsigned m_Reserved = 0;  // rooms handed out and not yet committed
    std::shared_ptr<SessionLedger> m_Ledger;
    unsigned m_MaxAnswers;
    size_t m_MaxBytes;
    size_t m_TrimAfterBytes;
    bool m_Refusing = false;  // within a burst of refused answers
    unsigned m_Refused = 0;
    unsigned m_GrowThreshold = 0;
    int m_PrimeIndex = -1;
    CriticalSectionLock m_Lock;
    int m_Expiry;
    int m_TickMs;
    std::function<int64_t()> m_ClockMs;
    std::function<bool()> m_Tick;
    PlatformThread m_Sweeper;
    InterruptibleSleep m_SweeperSleep;
    std::atomic<bool> m_Running{false};
};

// Next request session id, shared by every handle of the process: 1, 2, ...,
// 50000001, then 1 again.
int RRFW_NextSessionId();
// Test hook: sets the counter the next id is taken from.
void RRFW_SetSessionIdCounterForTest(int value);
