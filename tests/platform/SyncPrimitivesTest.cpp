/*
 * Exercises the locking, event, semaphore, sleep, thread and clock wrappers, mostly from several
 * threads at once, plus the civil-time and stamp formatting helpers. Waits on things that must
 * happen go through WaitUntil or a timed wait bounded by kBoundMs, so a broken primitive fails a
 * test instead of hanging it. Tests that inject a fixed monotonic clock restore the real one by
 * passing nullptr before they end, because the clock is shared by every later test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>

#include "CriticalSectionLock.h"
#include "PlatformClock.h"
#include "PlatformThread.h"
#include "SyncPrimitives.h"
#include "support/WaitUntil.h"

namespace {

// Bound for waits on events that must happen; reaching it is a failure.
constexpr int kBoundMs = OrvaneTest::kSlowWorkMs;

using OrvaneTest::WaitUntil;  // bounded by kBoundMs, its default

TEST(CriticalSectionLockTest, OwnerMayReenterAndOthersWaitUntilFullyReleased)
{
    CriticalSectionLock lock;
    lock.Lock();
    ASSERT_TRUE(lock.TryLock()) << "a critical section is re-entrant";
    {
        ScopedLock again(lock);
    }
    // Each try runs on a fresh thread, because the owner's own TryLock would succeed by re-entry.
    // The thread is joined before entered is read.
    auto tryFromOther = [&lock] {
        bool entered = false;
        std::thread other([&] {
            entered = lock.TryLock();
            if (entered)
                lock.Unlock();
        });
        other.join();
        return entered;
    };
    // The lock is held twice, once by Lock and once by TryLock, with the ScopedLock's entry
    // already undone. Two Unlock calls are therefore needed before another thread gets in.
    EXPECT_FALSE(tryFromOther());
    lock.Unlock();
    EXPECT_FALSE(tryFromOther()) << "still held once";
    lock.Unlock();
    EXPECT_TRUE(tryFromOther());
}

TEST(CriticalSectionLockTest, ScopedLockSerialisesWriters)
{
    CriticalSectionLock lock;
    long counter = 0;
    {
        // The threads live in their own scope, so their destructors join all four before counter
        // is read. 4 × 20000 increments reach exactly 80000 only if the guard keeps the writers
        // apart.
        PlatformThread threads[4];
        for (auto& t : threads) {
            ASSERT_TRUE(t.Start([&] {
                for (int i = 0; i < 20000; ++i) {
                    ScopedLock guard(lock);
                    ++counter;
                }
            }));
        }
    }
    EXPECT_EQ(counter, 4 * 20000);
}

TEST(EventTest, AutoResetReleasesOneWaiterPerSet)
{
    Event event;
    std::atomic<int> woken{0};
    PlatformThread a, b;
    auto waiter = [&] {
        event.Wait();
        ++woken;
    };
    ASSERT_TRUE(a.Start(waiter));
    ASSERT_TRUE(b.Start(waiter));
    event.Set();
    // Two threads wait and one Set is made, so at least one of them must wake.
    ASSERT_TRUE(WaitUntil([&] { return woken.load() >= 1; }));
    // The one set was used up by one waiter; the event is clear again.
    EXPECT_TRUE(WaitUntil([&] { return !event.IsSet(); }));
    // Once the event is clear again, the single Set has been spent, so the count must be exactly
    // 1.
    EXPECT_EQ(woken.load(), 1);
    // The second Set releases the waiter that is still blocked.
    event.Set();
    ASSERT_TRUE(WaitUntil([&] { return woken.load() == 2; }));
}

TEST(EventTest, TimedWaitReturnsFalseAfterTheTimeAndTrueWhenSet)
{
    Event event;
    const int64_t start = MonotonicMs();
    // An unset event times out after no less than 30 ms by the monotonic clock; a zero wait only
    // polls.
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(MonotonicMs() - start, 30);
    EXPECT_FALSE(event.Wait(0));

    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "a successful wait clears an auto-reset event";

    // Event(true, false) below is manual-reset, so here the first false keeps the auto-reset
    // default and the second true starts the event set.
    Event initiallySet(false, true);
    EXPECT_TRUE(initiallySet.Wait(0));
}

TEST(EventTest, ManualResetStaysSetForEveryWaiterUntilReset)
{
    Event event(true, false);
    std::atomic<int> woken{0};
    {
        // The scope ends only after Set, and the destructors join all three threads. woken can
        // reach 3 only if every waiter passed on that same Set.
        PlatformThread threads[3];
        for (auto& t : threads)
            ASSERT_TRUE(t.Start([&] {
                event.Wait();
                ++woken;
            }));
        event.Set();
    }
    EXPECT_EQ(woken.load(), 3);
    // Waits do not clear a manual-reset event; only Reset does.
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

// initial and maximum build the semaphore; release is the amount passed to Release, released its
// expected result, and countAfter the count it must leave.
struct SemaphoreCase {
    const char* name;
    int initial;
    int maximum;
    int release;
    bool released;
    int countAfter;
};

class SemaphoreCapTest : public ::testing::TestWithParam<SemaphoreCase> {};

TEST_P(SemaphoreCapTest, ReleaseBeyondTheMaximumIsRefusedWhole)
{
    const SemaphoreCase& c = GetParam();
    Semaphore semaphore(c.initial, c.maximum);
    EXPECT_EQ(semaphore.Release(c.release), c.released);
    EXPECT_EQ(semaphore.Count(), c.countAfter);
}

// A release that would go past the maximum leaves the count unchanged rather than clamping it. 8 +
// 3 = 11 is over 10, so the count stays 8, while 8 + 2 reaches exactly 10 and is taken. A release
// of zero is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SemaphoreCapTest,
    ::testing::Values(SemaphoreCase{"BelowMaximum", 0, 10, 1, true, 1},
                      SemaphoreCase{"UpToMaximum", 9, 10, 1, true, 10},
                      SemaphoreCase{"AtMaximumIgnored", 10, 10, 1, false, 10},
                      SemaphoreCase{"SeveralOverMaximumNoneTaken", 8, 10, 3, false, 8},
                      SemaphoreCase{"SeveralToMaximum", 8, 10, 2, true, 10},
                      SemaphoreCase{"ZeroRefused", 0, 10, 0, false, 0}),
    [](const ::testing::TestParamInfo<SemaphoreCase>& info) { return info.param.name; });

TEST(SemaphoreTest, CountsWakeUpsUpToTheMaximumOnly)
{
    Semaphore semaphore(0, 10);
    // Fifteen single releases from 0 with a maximum of 10: the last five are refused, so exactly
    // ten zero-time waits succeed and the next timed wait runs its full 20 ms.
    for (int i = 0; i < 15; ++i)
        semaphore.Release();
    int taken = 0;
    while (semaphore.Wait(0))
        ++taken;
    EXPECT_EQ(taken, 10);
    const int64_t start = MonotonicMs();
    EXPECT_FALSE(semaphore.Wait(20));
    EXPECT_GE(MonotonicMs() - start, 20);
}

TEST(SemaphoreTest, ReleaseWakesAWaitingThread)
{
    Semaphore semaphore(0, 10);
    std::atomic<bool> woke{false};
    PlatformThread waiter;
    ASSERT_TRUE(waiter.Start([&] {
        semaphore.Wait();
        woke = true;
    }));
    semaphore.Release();
    // WaitForExit bounds the wait by kBoundMs; true means the Release ended the blocked Wait.
    EXPECT_TRUE(waiter.WaitForExit(kBoundMs));
    EXPECT_TRUE(woke.load());
}

TEST(InterruptibleSleepTest, StopWakesASleeperAtOnce)
{
    InterruptibleSleep sleep;
    // completed starts true, so only a SleepFor that actually returned false can pass the check.
    std::atomic<bool> completed{true};
    std::atomic<bool> sleeping{false};
    int64_t slept = 0;
    PlatformThread sleeper;
    ASSERT_TRUE(sleeper.Start([&] {
        const int64_t start = MonotonicMs();
        sleeping = true;
        completed = sleep.SleepFor(600000);
        slept = MonotonicMs() - start;
    }));
    // The stop is sent once the thread has flagged that it is about to sleep. It may still land
    // just before SleepFor starts; the next test shows such a stop is not lost.
    ASSERT_TRUE(WaitUntil([&] { return sleeping.load(); }));
    sleep.RequestStop();
    ASSERT_TRUE(sleeper.WaitForExit(kBoundMs)) << "a ten-minute sleep must end on stop";
    sleeper.Join();
    EXPECT_FALSE(completed.load());
    // slept far below the 600000 ms asked for shows the sleep was cut short, not run out.
    EXPECT_LT(slept, kBoundMs);
}

TEST(InterruptibleSleepTest, StopBeforeTheSleepIsNotLostAndResetRearms)
{
    InterruptibleSleep sleep;
    EXPECT_TRUE(sleep.SleepFor(1));
    // A stop made while nobody sleeps is kept. Both later sleeps return false at once, well within
    // kBoundMs, until Reset clears the request.
    sleep.RequestStop();
    const int64_t start = MonotonicMs();
    EXPECT_FALSE(sleep.SleepFor(600000));
    EXPECT_FALSE(sleep.SleepFor(600000)) << "the request stays";
    EXPECT_LT(MonotonicMs() - start, kBoundMs);
    sleep.Reset();
    EXPECT_TRUE(sleep.SleepFor(1));
}

TEST(PlatformThreadTest, WaitForExitTimesOutWhileRunningAndDestructorJoins)
{
    Event release;
    std::atomic<long> idInBody{0};
    std::atomic<bool> finished{false};
    {
        PlatformThread thread;
        ASSERT_TRUE(thread.Start([&] {
            // The body records its own id so it can be checked against what the owner reports
            // through ThreadId.
            idInBody = CurrentThreadId();
            release.Wait();
            finished = true;
        }));
        EXPECT_FALSE(thread.Start([] {})) << "one body at a time";
        // The body is blocked on release, so a 20 ms wait for its exit must time out.
        EXPECT_FALSE(thread.WaitForExit(20));
        ASSERT_TRUE(WaitUntil([&] { return idInBody.load() != 0; }));
        EXPECT_EQ(thread.ThreadId(), idInBody.load());
        EXPECT_NE(idInBody.load(), CurrentThreadId());
        // Set is the last act in the scope; the destructor then has to wait for the body, which
        // sets finished before it returns.
        release.Set();
    }
    EXPECT_TRUE(finished.load()) << "the destructor waited for the body";
}

TEST(PlatformThreadTest, CanBeStartedAgainAfterJoin)
{
    PlatformThread thread;
    std::atomic<int> runs{0};
    ASSERT_TRUE(thread.Start([&] { ++runs; }));
    // After Join the object can be reused: HasExited holds and a second Start succeeds.
    thread.Join();
    EXPECT_TRUE(thread.HasExited());
    ASSERT_TRUE(thread.Start([&] { ++runs; }));
    EXPECT_TRUE(thread.WaitForExit(kBoundMs));
    thread.Join();
    // A second Join on a thread already joined must return without blocking.
    thread.Join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(PlatformThreadTest, BodyMayDestroyItsOwnThreadObject)
{
    // The object is made on the heap so that the body itself can delete it while still running on
    // that thread.
    auto* thread = new PlatformThread;
    std::atomic<long> id{0};
    Event deleted;
    ASSERT_TRUE(thread->Start([&] {
        id = CurrentThreadId();
        delete thread;  // cannot join itself: it detaches
        deleted.Set();
    }));
    ASSERT_TRUE(deleted.Wait(kBoundMs));
    // The body's end is signalled after it returns; the sanitizer build sees
    // any touch of the freed owner before the system thread is gone.
    const std::string task = "/proc/self/task/" + std::to_string(id.load());
    struct stat st {};
    // The kernel's entry under /proc/self/task vanishes only when the system thread has fully
    // ended; WaitUntil polls stat until it does.
    EXPECT_TRUE(WaitUntil([&] { return stat(task.c_str(), &st) != 0; }));
}

// A fixed time to inject in place of the monotonic clock; the tests compare against the same
// constant.
int64_t FixedClock() { return 123456; }

TEST(MonotonicClockTest, NeverGoesBackAndCanBeInjected)
{
    int64_t last = MonotonicMs();
    for (int i = 0; i < 1000; ++i) {
        int64_t now = MonotonicMs();
        // Each of 1000 successive readings must be no earlier than the last.
        ASSERT_GE(now, last);
        last = now;
    }
    SetMonotonicClockForTest(FixedClock);
    EXPECT_EQ(MonotonicMs(), 123456);
    // nullptr restores the real clock, which must resume no earlier than the last real reading.
    SetMonotonicClockForTest(nullptr);
    EXPECT_GE(MonotonicMs(), last);
}

// A socket's receive stamp on the wall clock becomes a monotonic time of the
// same age; one ahead of the wall clock counts as now.
TEST(MonotonicClockTest, WallClockStampKeepsItsAge)
{
    SetMonotonicClockForTest(FixedClock);
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The current wall-clock time in nanoseconds. The stamps below are built from it, one 1500 ms
    // in the past and one 10000 ms in the future.
    const int64_t nowNs = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    const int64_t aged = MonotonicMsOfWallClockNs(nowNs - int64_t(1500) * 1000000);
    const int64_t ahead = MonotonicMsOfWallClockNs(nowNs + int64_t(10000) * 1000000);
    SetMonotonicClockForTest(nullptr);
    // The wall clock moves on between the two readings: older, never younger.
    EXPECT_LE(aged, 123456 - 1500);
    // aged must fall within (123456 − 2500, 123456 − 1500]. That is the 1500 ms age plus whatever
    // wall-clock time passed before the conversion, allowed to be less than 1000 ms.
    EXPECT_GT(aged, 123456 - 1500 - 1000);
    // A stamp ahead of the wall clock is clamped to the injected now, never placed in the future.
    EXPECT_EQ(ahead, 123456);
}

struct StampCase {
    const char* name;
    int year, month, day, hour, minute, second;
    const char* expected;
};

class TimeStampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(TimeStampTest, MonthAndDayArePaddedWithBlanks)
{
    const StampCase& c = GetParam();
    // 32 bytes is ample for a stamp's 15 characters and its terminator.
    char out[32];
    FormatTimeStamp(out, c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_STREQ(out, c.expected);
}

// Month and day take two places and are padded with a blank, not a zero; hour, minute and second
// are zero-padded. 2026-01-05 09:30:00 gives "2026 1 5_093000".
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeStampTest,
    ::testing::Values(StampCase{"SingleDigitMonthAndDay", 2026, 1, 5, 9, 30, 0, "2026 1 5_093000"},
                      StampCase{"TwoDigitMonthAndDay", 2026, 12, 31, 23, 59, 59, "20261231_235959"},
                      StampCase{"TwoDigitMonthSingleDigitDay", 2026, 10, 5, 0, 0, 7, "202610 5_000007"},
                      StampCase{"SingleDigitMonthTwoDigitDay", 2027, 3, 14, 1, 2, 3, "2027 314_010203"}),
    [](const ::testing::TestParamInfo<StampCase>& info) { return info.param.name; });

TEST(CivilFromUnixSecondsTest, AgreesWithTheCLibrary)
{
    // The samples span negative times, day boundaries around the epoch, the 32-bit signed limit
    // and far-future seconds, so the helper is checked wherever gmtime_r can give the answer.
    const int64_t samples[] = {0,          -1,          86399,        86400,      951782400 /* 2000-02-29 */,
                               1767605400, 2147483647,  4102444800,   -2208988800 /* 1900-01-01 */,
                               253402300799 /* 9999-12-31 23:59:59 */};
    for (int64_t s : samples) {
        int y, mo, d, h, mi, sec;
        CivilFromUnixSeconds(s, &y, &mo, &d, &h, &mi, &sec);
        time_t t = static_cast<time_t>(s);
        tm expected{};
        // gmtime_r is the reference. Its 1900-based year and 0-based month are shifted before the
        // fields are compared.
        ASSERT_NE(gmtime_r(&t, &expected), nullptr);
        EXPECT_EQ(y, expected.tm_year + 1900) << s;
        EXPECT_EQ(mo, expected.tm_mon + 1) << s;
        EXPECT_EQ(d, expected.tm_mday) << s;
        EXPECT_EQ(h, expected.tm_hour) << s;
        EXPECT_EQ(mi, expected.tm_min) << s;
        EXPECT_EQ(sec, expected.tm_sec) << s;
    }
}

}  // namespace
