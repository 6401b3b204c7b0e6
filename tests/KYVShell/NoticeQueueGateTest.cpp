// The gate of the notices waiting for the window, alone: what it admits and
// drops at its bound, and the log lines of the drops. Times are injected.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "NoticeQueueGate.h"
#include "support/LogCapture.h"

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
// either admitted and delivered or dropped, and none is left waiting.
TEST(NoticeQueueGateTest, AdmittingAndDeliveringOnTwoThreadsLoseNoCount)
{
    NoticeQueueGate gate(50, 1000);
    constexpr int kNotices = 20000;
    std::atomic<int> admitted{0};
    std::atomic<bool> done{false};
    std::thread decode([&] {
        for (int i = 0; i < kNotices; ++i) {
            if (gate.Admit(i % 100 == 0, 0))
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
}

} // namespace
