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

TEST(NoticeQueueGateTest, AdmitsUpToTheBoundThenOnlyWhatIsNeverDropped)
{
    NoticeQueueGate gate(3, 1000);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(gate.Admit(false, 0)) << i;
    EXPECT_FALSE(gate.Admit(false, 0));
    EXPECT_TRUE(gate.Admit(true, 0)) << "never dropped, even beyond the bound";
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

// Heartbeats at the bound: one admitted beyond it waits, and no second one
// joins it before it has been worked through. Steps: 'n' an ordinary notice,
// 'h' a heartbeat, 'k' one never dropped, 'd' the window handles the oldest;
// admitted: '+' or '-' for each of n, h and k in turn.
struct HeartbeatRow
{
    const char* name;
    int bound;
    const char* steps;
    const char* admitted;
    int waiting;
};

const HeartbeatRow kHeartbeatRows[] = {
    {"one heartbeat beyond the bound admitted", 2, "nnh", "+++", 3},
    {"a second while the first waits dropped", 2, "nnhh", "+++-", 3},
    {"ordinary notices beside it still dropped", 2, "nnhnkhn", "+++-+--", 4},
    {"still waiting behind the notices ahead of it: a second dropped", 2, "nnhkddh", "++++-", 2},
    {"worked through while the queue stays full: another admitted", 2, "nnhkkdddh", "++++++", 3},
    {"worked through and the queue emptied: another admitted beyond the bound", 2, "nnhddd" "nnh", "++++++", 3},
    {"heartbeats under the bound are not the one beyond it", 3, "nhnh", "++++", 4},
    {"handled beyond what was admitted leaves no heartbeat owed", 2, "ddddnnhh", "+++-", 3},
};

void PrintTo(const HeartbeatRow& row, std::ostream* out)
{
    *out << row.name;
}

class NoticeQueueGateHeartbeat : public ::testing::TestWithParam<HeartbeatRow> {};

TEST_P(NoticeQueueGateHeartbeat, AdmittedAndWaiting)
{
    const HeartbeatRow& row = GetParam();
    NoticeQueueGate gate(row.bound, 1000);
    std::string admitted;
    for (const char* step = row.steps; *step; ++step) {
        switch (*step) {
        case 'n': admitted += gate.Admit(false, 0) ? '+' : '-'; break;
        case 'k': admitted += gate.Admit(true, 0) ? '+' : '-'; break;
        case 'h': admitted += gate.AdmitHeartbeat(0) ? '+' : '-'; break;
        case 'd': gate.Delivered(0); break;
        default: FAIL() << "unknown step " << *step;
        }
    }
    EXPECT_EQ(admitted, row.admitted);
    EXPECT_EQ(gate.Waiting(), row.waiting);
    EXPECT_EQ(gate.DroppedInAll(), static_cast<uint64_t>(std::count(admitted.begin(), admitted.end(), '-')));
}

INSTANTIATE_TEST_SUITE_P(Rows, NoticeQueueGateHeartbeat, ::testing::ValuesIn(kHeartbeatRows),
                         OrvaneTest::RowName<HeartbeatRow>);

// One line at the first drop, then at most one a second, each with the count
// since the line before; what is left is told when the queue is empty.
TEST(NoticeQueueGateTest, DropsAreLoggedOnceASecondAndTheRestWhenTheQueueIsEmpty)
{
    OrvaneTest::LogCapture log;
    ASSERT_TRUE(log.Ok());
    NoticeQueueGate gate(2, 1000);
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

// The decode thread admits while the GUI thread delivers: every notice is
// either admitted and delivered or dropped, and none is left waiting; nor is
// a heartbeat beyond the bound still counted as waiting once all are handled.
TEST(NoticeQueueGateTest, AdmittingAndDeliveringOnTwoThreadsLoseNoCount)
{
    NoticeQueueGate gate(50, 1000);
    constexpr int kNotices = 20000;
    std::atomic<int> admitted{0};
    std::atomic<bool> done{false};
    std::thread decode([&] {
        for (int i = 0; i < kNotices; ++i) {
            if (i % 7 == 0 ? gate.AdmitHeartbeat(0) : gate.Admit(i % 100 == 0, 0))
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
    EXPECT_TRUE(gate.AdmitHeartbeat(0)) << "no heartbeat beyond the bound waits any more";
}

} // namespace
