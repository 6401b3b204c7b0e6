/*
 * Exercises a session answer table that stores messages by session id, hands out clones of the
 * newest match, and removes entries once they are 60 s old by an injected clock, either when Sweep
 * is called or from its own sweeper thread. Other tests reserve rooms under count and byte caps
 * before committing a message to them, and share an answer with a holder that can outlive both the
 * sweep and the table. Each fixture test builds its table through Make on a FakeClock, so ages
 * move only when a test adds to clock.ms. TearDown destroys the table and checks that no
 * CountedMsg is left alive. The last two tests drive the global session id counter through its
 * wrap, alone and from several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "SessionTable.h"
#include "support/WaitUntil.h"

namespace {

// A stored answer that counts the live copies, so a test sees what the table
// deleted and that a lookup hands out an independent copy.
class CountedMsg : public Tavrel::SessionMsg {
public:
    // Constructions minus destructions over every instance, clones included, so a test reads how
    // many messages the table still owns plus any it holds itself; static, so SetUp resets it for
    // each test.
    static std::atomic<int> live;
    explicit CountedMsg(int id, int tag = 0) : tag(tag) {
        session_id = id;
        ++live;
    }
    ~CountedMsg() override { --live; }
    int GetClassId() const override { return 1; }
    int GetMsgKind() const override { return 1004; }
    // Each clone goes through the constructor and so adds to live; the caller of FindClone owns
    // the copy and must delete it, as every test here does.
    Tavrel::LogRoot* Clone() const override { return new CountedMsg(session_id, tag); }
    int tag;
};
std::atomic<int> CountedMsg::live{0};

struct FakeClock {
    // Starts at a nonzero time; tests age entries only by adding to ms. The lambda from Fn
    // captures this, so the clock must outlive every table given it, which holds because TearDown
    // destroys the table before the fixture's members go.
    std::atomic<int64_t> ms{1000000};
    std::function<int64_t()> Fn() {
        return [this] { return ms.load(); };
    }
};

class SessionTableTest : public ::testing::Test {
protected:
    void SetUp() override { CountedMsg::live = 0; }
    void TearDown() override {
        // Destroy leaves the caller's pointer null, as the Destroy test checks, so a test that
        // destroys its table itself leaves TearDown calling Destroy on null.
        SessionTable::Destroy(table);
        EXPECT_EQ(CountedMsg::live.load(), 0) << "destroy must free every stored message";
    }
    void Make(int tickMs = SESSION_TABLE_TICK_MS) {
        SessionTableOptions options;
        options.clockMs = clock.Fn();
        options.tickMs = tickMs;
        table = SessionTable::Create(options);
        ASSERT_NE(table, nullptr);
    }
    FakeClock clock;
    SessionTable* table = nullptr;
};

// An empty table has no buckets; 26 entries sit in 53 buckets and the 27th insert moves the table
// to 97. The later ids are i * 7919, so none of them equals 27 and Remove(27) deletes exactly one
// entry.
TEST_F(SessionTableTest, GrowsThroughThePrimesAndStaysConsistent) {
    Make();
    EXPECT_EQ(table->BucketCount(), 0u);
    for (int i = 1; i <= 26; ++i) ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(i)));
    EXPECT_EQ(table->BucketCount(), 53u);
    ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(27)));
    EXPECT_EQ(table->BucketCount(), 97u);
    for (int i = 28; i <= 1000; ++i) ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(i * 7919)));
    EXPECT_EQ(table->EntryCount(), 1000u);
    EXPECT_EQ(table->CheckConsistency(), 0);
    EXPECT_TRUE(table->Remove(27));
    EXPECT_FALSE(table->Remove(27));
    EXPECT_EQ(table->CheckConsistency(), 0);
}

TEST_F(SessionTableTest, RefusesNullsAndFindsNothingUnknown) {
    Make();
    CountedMsg local(1);
    // The stack message must not be taken over by a refused Insert; it is destroyed at scope end,
    // and TearDown's live check would otherwise not reach zero.
    EXPECT_FALSE(SessionTable::Insert(nullptr, &local));
    EXPECT_FALSE(SessionTable::Insert(table, nullptr));
    EXPECT_EQ(SessionTable::FindClone(table, 5), nullptr);
    EXPECT_EQ(SessionTable::FindClone(nullptr, 5), nullptr);
}

// Two inserts under one id both stay, and FindClone returns the later one (tag 2). The final count
// of 2 is the two stored messages only, since both clones were deleted.
TEST_F(SessionTableTest, DuplicatesAreKeptAndTheNewestIsFoundAsAnIndependentCopy) {
    Make();
    ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(9, 1)));
    ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(9, 2)));
    EXPECT_EQ(table->EntryCount(), 2u);
    Tavrel::LogRoot* first = SessionTable::FindClone(table, 9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<CountedMsg*>(first)->tag, 2);
    delete first;
    Tavrel::LogRoot* second = SessionTable::FindClone(table, 9);
    ASSERT_NE(second, nullptr) << "deleting a copy must leave the stored answer";
    delete second;
    EXPECT_EQ(CountedMsg::live.load(), 2);
}

// The boundary sits at exactly 60,000 ms of age: at +59,000 ms Sweep removes nothing, at +60,000
// ms it removes the entry, deletes the message and prints one line per removed id, captured here.
TEST_F(SessionTableTest, SweepKeepsAnAnswerAt59SecondsAndRemovesItAt60) {
    Make();
    ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(1)));
    clock.ms += 59000;
    EXPECT_EQ(table->Sweep(), 0);
    Tavrel::LogRoot* copy = SessionTable::FindClone(table, 1);
    EXPECT_NE(copy, nullptr);
    delete copy;
    clock.ms += 1000;
    testing::internal::CaptureStdout();
    EXPECT_EQ(table->Sweep(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "session id 1 is removed\n");
    EXPECT_EQ(SessionTable::FindClone(table, 1), nullptr);
    EXPECT_EQ(CountedMsg::live.load(), 0);
}

TEST_F(SessionTableTest, SweeperThreadRemovesExpiredAnswersOnItsOwn) {
    // A 1 ms tick lets the sweeper thread run often enough for WaitUntil to see the expired entry
    // go without a test-driven Sweep.
    Make(/*tickMs=*/1);
    ASSERT_TRUE(table->StartSweeper());
    ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(3)));
    clock.ms += 60000;
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return table->EntryCount() == 0; }));
}

// The sweeper waits a full one-second tick between sweeps, so a return within 500 ms shows Destroy
// does not sit out that wait; TearDown's live check then confirms all 100 messages were freed.
TEST_F(SessionTableTest, DestroyWithARunningSweeperReturnsAtOnceAndFreesAll) {
    Make();  // the default one-second tick
    ASSERT_TRUE(table->StartSweeper());
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(i)));
    auto start = std::chrono::steady_clock::now();
    SessionTable::Destroy(table);
    EXPECT_EQ(table, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Rooms already held (bytes each, committed or only reserved), then one more
// asked for: granted or refused by the caps.
struct CapCase {
    const char* name;
    unsigned maxAnswers;
    size_t maxBytes;
    std::vector<size_t> held;
    bool heldCommitted;
    size_t asked;
    // Passed as Reserve's third argument; the last row shows a request with it set is granted
    // though both caps are already reached.
    bool always;
    bool granted;
};

// Each row builds its own capped table, so the fixture's table stays null. Byte cap worked
// through: 60 held plus 40 asked is exactly 100 and is granted, while 41 makes 101 and is refused;
// reserved but uncommitted rooms count the same as committed ones.
TEST_F(SessionTableTest, CapsOnCountAndBytesDecideBeforeAnythingIsStored) {
    const CapCase cases[] = {
        {"below both caps", 3, 100, {10, 10}, true, 10, false, true},
        {"count cap reached", 3, 100, {10, 10, 10}, true, 1, false, false},
        {"reserved rooms count too", 3, 100, {10, 10, 10}, false, 1, false, false},
        {"exactly filling the bytes", 10, 100, {60}, true, 40, false, true},
        {"one byte over", 10, 100, {60}, true, 41, false, false},
        {"reserved bytes count too", 10, 100, {60}, false, 41, false, false},
        {"a login answer passes a full table", 1, 10, {10}, true, 500, true, true},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionTableOptions options;
        options.clockMs = clock.Fn();
        options.maxAnswers = c.maxAnswers;
        options.maxBytes = c.maxBytes;
        SessionTable* capped = SessionTable::Create(options);
        std::vector<SessionEntry*> rooms;
        int id = 0;
        for (size_t bytes : c.held) {
            SessionEntry* room = SessionTable::Reserve(capped, bytes, false);
            ASSERT_NE(room, nullptr);
            if (c.heldCommitted)
                SessionTable::Commit(capped, room, new CountedMsg(++id));
            else
                rooms.push_back(room);
        }
        SessionEntry* asked = SessionTable::Reserve(capped, c.asked, c.always);
        EXPECT_EQ(asked != nullptr, c.granted);
        EXPECT_EQ(capped->RefusedAnswers(), c.granted ? 0u : 1u);
        if (asked) rooms.push_back(asked);
        // Held-back rooms and a granted one are committed only now, after the decision, so
        // EntryCount can be compared with id, the number of messages made for this row.
        for (SessionEntry* room : rooms) SessionTable::Commit(capped, room, new CountedMsg(++id));
        EXPECT_EQ(capped->EntryCount(), static_cast<unsigned>(id));
        EXPECT_EQ(capped->CheckConsistency(), 0);
        SessionTable::Destroy(capped);
    }
}

// Bytes follow the rooms: 700 + 300 + 50 = 1050; committing the 50-byte room with no message gives
// its bytes back (1000), Remove(2) drops 300 (700), and the sweep at +60 s takes the last 700.
TEST_F(SessionTableTest, StoredBytesReturnToZeroThroughSweepRemoveAndAGivenBackRoom) {
    Make();
    SessionTable::Commit(table, SessionTable::Reserve(table, 700, false), new CountedMsg(1));
    SessionTable::Commit(table, SessionTable::Reserve(table, 300, false), new CountedMsg(2));
    SessionEntry* unused = SessionTable::Reserve(table, 50, false);
    EXPECT_EQ(table->StoredBytes(), 1050u);
    SessionTable::Commit(table, unused, nullptr);  // nobody needed it
    EXPECT_EQ(table->StoredBytes(), 1000u);
    EXPECT_TRUE(table->Remove(2));
    EXPECT_EQ(table->StoredBytes(), 700u);
    clock.ms += 60000;
    testing::internal::CaptureStdout();
    EXPECT_EQ(table->Sweep(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(table->StoredBytes(), 0u);
    EXPECT_EQ(table->EntryCount(), 0u);
}

// A delivery queued to another thread shares the answer: the sweep (or the
// table's end) takes it out of the table, but the answer stays whole and
// counted against the caps until the delivery lets go.
TEST_F(SessionTableTest, AHeldAnswerOutlivesSweepAndTableAndCountsUntilReleased) {
    // The same scenario runs twice, releasing the shared answer once while the table lives and
    // once after Destroy.
    for (bool releaseAfterDestroy : {false, true}) {
        SCOPED_TRACE(releaseAfterDestroy ? "released after the table is gone" : "released while the table lives");
        SessionTableOptions options;
        options.clockMs = clock.Fn();
        options.maxAnswers = 2;
        SessionTable* capped = SessionTable::Create(options);
        SessionEntry* room = SessionTable::Reserve(capped, 100, false);
        auto* message = new CountedMsg(5, 42);
        // Adopt ties a shared owner to the reserved room before Commit stores the same pointer;
        // weak_from_this comes from std::enable_shared_from_this, so the lock shows the message
        // and held share one control block.
        std::shared_ptr<Tavrel::SessionMsg> held = SessionTable::Adopt(capped, room, message);
        SessionTable::Commit(capped, room, message);
        EXPECT_EQ(message->weak_from_this().lock(), held) << "the answer reaches its owners";
        SessionTable::Commit(capped, SessionTable::Reserve(capped, 10, false), new CountedMsg(6));

        clock.ms += 60000;
        testing::internal::CaptureStdout();
        // Both ids are 60 s old, so Sweep removes two entries, yet live stays 1: id 6 is deleted
        // while id 5 lives on through held, still counted as one answer and its 100 bytes.
        EXPECT_EQ(capped->Sweep(), 2);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(SessionTable::FindClone(capped, 5), nullptr);
        EXPECT_EQ(CountedMsg::live.load(), 1);
        EXPECT_EQ(static_cast<CountedMsg*>(held.get())->tag, 42);
        EXPECT_EQ(capped->LiveAnswers(), 1u);
        EXPECT_EQ(capped->StoredBytes(), 100u);
        // With maxAnswers 2 and the held answer taking one place, a single further room is granted
        // and a second refused; committing it with no message frees that place again.
        SessionEntry* more = SessionTable::Reserve(capped, 1, false);
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(SessionTable::Reserve(capped, 1, false), nullptr) << "the held answer takes one of two places";
        SessionTable::Commit(capped, more, nullptr);

        // After Destroy, live stays 1, so the table leaves a held answer alone and the reset
        // deletes it. In the other branch the reset while the table lives takes LiveAnswers and
        // StoredBytes back to 0.
        if (releaseAfterDestroy) {
            SessionTable::Destroy(capped);
            EXPECT_EQ(CountedMsg::live.load(), 1);
            held.reset();
        } else {
            held.reset();
            EXPECT_EQ(capped->LiveAnswers(), 0u);
            EXPECT_EQ(capped->StoredBytes(), 0u);
            SessionTable::Destroy(capped);
        }
        EXPECT_EQ(CountedMsg::live.load(), 0);
    }
}

// The sweeper's own rhythm, tick by tick on an injected tick and clock: the
// first sweep after 61 ticks, then one every 62, so an answer that is 59 s old
// at a sweep waits 62 s for the next one.
TEST_F(SessionTableTest, SweepsAfter61TicksThenEvery62) {
    // The tick hook runs on the sweeper thread between sweeps; at each tick it records EntryCount,
    // then sets the clock to start + tick seconds. Traced: id 0 is 61 s old at the sweep after
    // tick 61; id 2, inserted at tick 2, is 59 s old there and stays until the sweep after tick
    // 123; id 124 goes at the sweep after tick 185, 61 s old.
    const int64_t start = clock.ms.load();
    std::vector<unsigned> countAtTick(200, 0);
    SessionTableOptions options;
    options.clockMs = clock.Fn();
    int tick = 0;
    std::atomic<bool> ended{false};
    options.tick = [&] {
        // Runs on the sweeper thread, between its sweeps: the table is ours.
        ++tick;
        // At tick 200 the hook returns false and sets ended; the test thread then calls
        // StopSweeper.
        if (tick >= static_cast<int>(countAtTick.size())) {
            ended = true;
            return false;
        }
        // Reads the fixture's table pointer, which Create assigns before StartSweeper starts the
        // thread.
        countAtTick[tick] = table->EntryCount();
        clock.ms = start + tick * 1000LL;
        if (tick == 2) SessionTable::Insert(table, new CountedMsg(2));      // 59 s old at tick 61
        if (tick == 124) SessionTable::Insert(table, new CountedMsg(124));  // 61 s old at tick 185
        return true;
    };
    table = SessionTable::Create(options);
    ASSERT_TRUE(SessionTable::Insert(table, new CountedMsg(0)));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(table->StartSweeper());
    ASSERT_TRUE(OrvaneTest::WaitUntil([&] { return ended.load(); }));
    table->StopSweeper();
    EXPECT_EQ(CountedMsg::live.load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "session id 0 is removed\nsession id 2 is removed\nsession id 124 is removed\n");
    // A sweep at tick n shows in the count seen at tick n + 1.
    std::vector<int> drops;
    // A drop between the counts at t - 1 and t marks a sweep after tick t - 1, so the expected
    // drops are 61, 123 and 185.
    for (int t = 2; t < static_cast<int>(countAtTick.size()); ++t)
        if (countAtTick[t] < countAtTick[t - 1]) drops.push_back(t - 1);
    EXPECT_EQ(drops, (std::vector<int>{61, 123, 185}));
}

TEST(SessionIdTest, CounterWrapsAfterFiftyMillionAndOne) {
    // Setting the counter to 49999999 makes the next id 50000000; after 50000001 the counter wraps
    // to 1, so 0 is never handed out.
    RRFW_SetSessionIdCounterForTest(49999999);
    EXPECT_EQ(RRFW_NextSessionId(), 50000000);
    EXPECT_EQ(RRFW_NextSessionId(), 50000001);
    EXPECT_EQ(RRFW_NextSessionId(), 1);
    EXPECT_EQ(RRFW_NextSessionId(), 2);
}

TEST(SessionIdTest, IdsAreUniqueAcrossThreadsAlsoAcrossTheWrap) {
    const int threads = 8;
    const int perThread = 5000;
    // The counter starts at 50000001 - 20000 = 49980001, so the 40000 ids are 49980002 through
    // 50000001 and then 1 through 20000, and the set must hold each of them once.
    RRFW_SetSessionIdCounterForTest(50000001 - threads * perThread / 2);
    std::vector<std::vector<int>> ids(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) ids[t].push_back(RRFW_NextSessionId());
        });
    for (auto& w : workers) w.join();
    std::set<int> all;
    for (auto& v : ids) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(threads * perThread));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 50000001);
}

}  // namespace
