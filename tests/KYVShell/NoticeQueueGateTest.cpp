// The gate of the notices waiting for the window, alone: what it admits and
// drops at its bound, and the log lines of the drops. Times are injected.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "NoticeQueueGate.h"
#include "support/LogCapture.h"
#include "support/RowName.h"

namespace {

TEST(NoticeQueueGateTest, AdmitsUpToTheBoundThenOnlyAutomaticOfflines)
{
    NoticeQueueGate gate(3, 1, 1000);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(gate.Admit(false, 0)) << i;
    EXPECT_FALSE(gate.Admit(false, 0));
    EXPECT_TRUE(gate.Admit(true, 0)) << "an automatic offline beyond the bound";
    EXPECT_EQ(gate.Waiting(), 4);
    gate.Delivered(0);
    EXPECT_FALSE(gate.Admit(false, 0)) << "still 3 waiting";
    gate.Delivered(0);
    EXPECT_TRUE(gate.Admit(false, 0)) << "room again once the window has handled some";
    EXPECT_EQ(gate.Waiting(), 3);
    EXPECT_EQ(gate.DroppedInAll(), 2u);
    for (int i = 0; i < 5; ++i)
        gate.Delivered(0);
    EXPECT_EQ(gate.Waiting(), 0) << "never below 0";
}

// The automatic offline between the two bounds. Steps: 'n' an ordinary
// notice, 'o' an automatic offline, 'd' the window handles the oldest;
// admitted: '+' or '-' for each of n and o in turn.
struct OfflineRow
{
    const char* name;
    int bound;
    int offlineReserve;
    const char* steps;
    const char* admitted;
    int waiting;
};

const OfflineRow kOfflineRows[] = {
    {"an automatic offline passes the first bound", 2, 2, "nno", "+++", 3},
    {"ordinary notices still stop at the first bound", 2, 2, "nnon", "+++-", 3},
    {"automatic offlines stop at the second bound", 2, 2, "nnoooo", "++++--", 4},
    {"the second bound counts every notice waiting", 3, 1, "onnnoo", "+++-+-", 4},
    {"room below the second bound again once one is handled", 2, 2, "nnooodo", "++++-+", 4},
    {"no reserve: one bound for all", 2, 0, "nnon", "++--", 2},
};

void PrintTo(const OfflineRow& row, std::ostream* out)
{
    *out << row.name;
}

class NoticeQueueGateOffline : public ::testing::TestWithParam<OfflineRow> {};

TEST_P(NoticeQueueGateOffline, AdmittedAndWaiting)
{
    const OfflineRow& row = GetParam();
    NoticeQueueGate gate(row.bound, row.offlineReserve, 1000);
    std::string admitted;
    for (const char* step = row.steps; *step; ++step) {
        switch (*step) {
        case 'n': admitted += gate.Admit(false, 0) ? '+' : '-'; break;
        case 'o': admitted += gate.Admit(true, 0) ? '+' : '-'; break;
        case 'd': gate.Delivered(0); break;
        default: FAIL() << "unknown step " << *step;
        }
    }
    EXPECT_EQ(admitted, row.admitted);
    EXPECT_EQ(gate.Waiting(), row.waiting);
    EXPECT_EQ(gate.DroppedInAll(), static_cast<uint64_t>(std::count(admitted.begin(), admitted.end(), '-')));
}

INSTANTIATE_TEST_SUITE_P(Rows, NoticeQueueGateOffline, ::testing::ValuesIn(kOfflineRows),
                         OrvaneTest::RowName<OfflineRow>);

// The shipped bounds: 100,000 of any notice, and 100,000 more places for the
// automatic offline.
TEST(NoticeQueueGateTest, ShippedBounds)
{
    EXPECT_EQ(KYV_NOTICE_QUEUE_BOUND, 100000);
    EXPECT_EQ(KYV_NOTICE_QUEUE_OFFLINE_RESERVE, 100000);
    NoticeQueueGate gate(KYV_NOTICE_QUEUE_BOUND, KYV_NOTICE_QUEUE_OFFLINE_RESERVE, 1000);
    for (int i = 0; i < KYV_NOTICE_QUEUE_BOUND; ++i)
        ASSERT_TRUE(gate.Admit(false, 0)) << i;
    EXPECT_FALSE(gate.Admit(false, 0));
    for (int i = 0; i < KYV_NOTICE_QUEUE_OFFLINE_RESERVE; ++i)
        ASSERT_TRUE(gate.Admit(true, 0)) << i;
    EXPECT_FALSE(gate.Admit(true, 0));
    EXPECT_EQ(gate.Waiting(), KYV_NOTICE_QUEUE_BOUND + KYV_NOTICE_QUEUE_OFFLINE_RESERVE);
}

// One line at the first drop, then at most one a second, each with the count
// since the line before; what is left is told when the queue is empty.
TEST(NoticeQueueGateTest, DropsAreLoggedOnceASecondAndTheRestWhenTheQueueIsEmpty)
{
    OrvaneTest::LogCapture log;
    ASSERT_TRUE(log.Ok());
    NoticeQueueGate gate(2, 0, 1000);
    ASSERT_TRUE(gate.Admit(false, 0));
    ASSERT_TRUE(gate.Admit(false, 0));
    for (int64_t at : {10, 20, 500, 1009, 1010, 1500, 2000, 2600, 2700})
        EXPECT_FALSE(gate.Admit(false, at)) << at;
    gate.Delivered(2800);
    gate.Delivered(2900);
    ASSERT_TRUE(gate.Admit(false, 3000));
    gate.Delivered(3100);
    EXPECT_EQ(log.Texts("NoticeQueueGate::"),
              (std::vector<std::string>{"NoticeQueueGate::Admit:1 notices dropped, 2 waiting for the window",
                                        "NoticeQueueGate::Admit:4 notices dropped, 2 waiting for the window",
                                        "NoticeQueueGate::Admit:3 notices dropped, 2 waiting for the window",
                                        "NoticeQueueGate::Delivered:1 notices dropped, 0 waiting for the window"}));
    EXPECT_EQ(gate.DroppedInAll(), 9u);
}

// The automatic offlines dropped beyond the second bound are counted in the
// same lines, apart.
TEST(NoticeQueueGateTest, AutomaticOfflinesDroppedAreToldInTheLine)
{
    OrvaneTest::LogCapture log;
    ASSERT_TRUE(log.Ok());
    NoticeQueueGate gate(1, 1, 1000);
    ASSERT_TRUE(gate.Admit(false, 0));
    ASSERT_TRUE(gate.Admit(true, 0));
    for (int64_t at : {5, 10, 20, 500, 1005})
        EXPECT_FALSE(gate.Admit(at % 2 == 0, at)) << at;
    gate.Delivered(1100);
    EXPECT_FALSE(gate.Admit(false, 1200)) << "an ordinary notice still beyond the first bound";
    gate.Delivered(1300);
    EXPECT_EQ(log.Texts("NoticeQueueGate::"),
              (std::vector<std::string>{
                  "NoticeQueueGate::Admit:1 notices dropped, 2 waiting for the window",
                  "NoticeQueueGate::Admit:4 notices dropped, of which 3 automatic offline, 2 waiting for the window",
                  "NoticeQueueGate::Delivered:1 notices dropped, 0 waiting for the window"}));
    EXPECT_EQ(gate.DroppedInAll(), 6u);
}

// The decode thread admits while the GUI thread delivers: every notice is
// either admitted and delivered or dropped, and none is left waiting.
TEST(NoticeQueueGateTest, AdmittingAndDeliveringOnTwoThreadsLoseNoCount)
{
    NoticeQueueGate gate(50, 10, 1000);
    constexpr int kNotices = 20000;
    std::atomic<int> admitted{0};
    std::atomic<bool> done{false};
    std::thread decode([&] {
        for (int i = 0; i < kNotices; ++i) {
            if (gate.Admit(i % 7 == 0, 0))
                admitted.fetch_add(1);
        }
        done = true;
    });
    int delivered = 0;
    while (!done.load() || delivered < admitted.load()) {
        if (delivered < admitted.load()) {
            gate.Delivered(0);
            ++delivered;
        }
    }
    decode.join();
    EXPECT_EQ(gate.Waiting(), 0);
    EXPECT_EQ(static_cast<uint64_t>(admitted.load()) + gate.DroppedInAll(), static_cast<uint64_t>(kNotices));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(gate.Admit(false, 0));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(gate.Admit(true, 0));
    EXPECT_FALSE(gate.Admit(true, 0));
}

} // namespace
