#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DecodeFramework.h"
#include "KYVGProtoDecoding.h"
#include "support/WaitUntil.h"

namespace {

// Frames of kind 2010 (one UPD log line) with a text that names the frame.
std::string NoticeFrame(const std::string& text) {
    UpdClientInfoMsg::UpdLogInfoNotify notice;
    notice.set_log_info(text);
    std::string out(notice.ByteSizeLong() + KYV_FRAME_OVERHEAD, '\0');
    int length = 0;
    EXPECT_EQ(PackFrameToBuffer(2010, -1, &notice, &out[0], static_cast<int>(out.size()), &length), 0);
    out.resize(static_cast<size_t>(length));
    return out;
}

// A frame of exactly `size` bytes whose text starts with `name`.
std::string NoticeFrameOfSize(const std::string& name, size_t size) {
    std::string text = name;
    std::string frame = NoticeFrame(text);
    while (frame.size() < size) {
        text.append(size - frame.size(), '.');
        frame = NoticeFrame(text);
        while (frame.size() > size) {
            text.pop_back();
            frame = NoticeFrame(text);
        }
    }
    return frame;
}

// Records what reaches the dispatch callback; can hold the decode thread
// inside the first dispatch until released.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    std::vector<int64_t> receivedMs;
    bool holdFirst = false;
    bool firstArrived = false;
    bool released = false;

    static void Dispatch(KYV::KYVProtoMsg* message, void* user) {
        Recorder* self = static_cast<Recorder*>(user);
        auto* notice = dynamic_cast<UpdClientInfoMsg::UpdLogInfoNotify*>(message->payload);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->texts.push_back(notice ? notice->log_info().substr(0, notice->log_info().find('.')) : "?");
        self->receivedMs.push_back(message->received_ms);
        self->changed.notify_all();
        if (self->holdFirst && !self->firstArrived) {
            self->firstArrived = true;
            self->changed.notify_all();
            self->changed.wait(lock, [self] { return self->released; });
        }
        lock.unlock();
        delete message;
    }
    bool WaitFor(size_t n, int ms = OrvaneTest::kSlowWorkMs) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return texts.size() >= n; });
    }
    bool WaitFirst() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(OrvaneTest::kSlowWorkMs), [&] { return firstArrived; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    std::vector<int64_t> ReceivedMs() {
        std::lock_guard<std::mutex> lock(mutex);
        return receivedMs;
    }
};

std::atomic<int> g_ParseCalls{0};
bool CountingParse(const char* data, int length, KYV::KYVProtoMsg** message, int* consumed) {
    ++g_ParseCalls;
    return ParseFrameCallback(data, length, message, consumed);
}

class DecodeFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework = DFW::DecodeFramework_Create();
        framework->InitWith(&CountingParse, &Recorder::Dispatch, &recorder);
    }
    void TearDown() override {
        recorder.Release();
        DFW::DecodeFramework_Destroy(&framework);
    }
    void Push(const std::string& bytes) { framework->PushData(bytes.data(), static_cast<int>(bytes.size())); }
    std::vector<std::string> Names(int first, int count) {
        std::vector<std::string> v;
        for (int i = first; i < first + count; ++i) v.push_back("f" + std::to_string(i));
        return v;
    }
    Recorder recorder;
    DFW::DecodeFramework* framework = nullptr;
};

TEST_F(DecodeFrameworkTest, FrameSplitAtEveryByteDecodesOnceWhenComplete) {
    std::string frame = NoticeFrame("f0");
    for (char c : frame) framework->PushData(&c, 1);
    Push(NoticeFrame("f1"));
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.Texts(), Names(0, 2));
}

// A message carries the arrival of the chunk that brought its last byte,
// however its frame was cut into chunks.
TEST_F(DecodeFrameworkTest, MessagesCarryTheArrivalOfTheirLastByte) {
    auto push = [this](const std::string& bytes, int64_t receivedMs) {
        framework->PushData(bytes.data(), static_cast<int>(bytes.size()), receivedMs);
    };
    const std::string f1 = NoticeFrame("f1");
    const std::string f4 = NoticeFrame("f4");
    push(NoticeFrame("f0"), 100);
    push(f1.substr(0, 10), 200);
    push(f1.substr(10), 300);
    push(NoticeFrame("f2") + NoticeFrame("f3"), 400);
    push(f4.substr(0, f4.size() - 1), 500);
    push(f4.substr(f4.size() - 1) + NoticeFrame("f5"), 600);
    ASSERT_TRUE(recorder.WaitFor(6));
    EXPECT_EQ(recorder.Texts(), Names(0, 6));
    EXPECT_EQ(recorder.ReceivedMs(), (std::vector<int64_t>{100, 300, 400, 400, 600, 600}));
}

// Everything pushed before the first decode step: a chunk pushed in the same
// millisecond as the one before it shares its entry, which then ends where
// the later chunk ends. Decoded, the stream leaves no arrival behind.
TEST(DecodeFrameworkArrivalTest, ChunksOfOneMillisecondShareAnEntryThatEndsWithTheLaterOne) {
    DFW::DecodeFramework framework;  // no decode thread: the test steps it
    Recorder recorder;
    framework.InitWith(&ParseFrameCallback, &Recorder::Dispatch, &recorder);
    auto push = [&framework](const std::string& bytes, int64_t receivedMs) {
        framework.PushData(bytes.data(), static_cast<int>(bytes.size()), receivedMs);
    };
    const std::string f1 = NoticeFrame("f1");
    const std::string f2 = NoticeFrame("f2");
    const std::string f3 = NoticeFrame("f3");
    push(NoticeFrame("f0") + f1.substr(0, 10), 100);
    push(f1.substr(10) + f2.substr(0, 10), 200);
    push(f2.substr(10) + f3.substr(0, 5), 200);
    push(f3.substr(5), 300);
    EXPECT_EQ(framework.GetReceiveBuffer()->ArrivalCount(), 3);
    for (int step = 0; step < 10 && framework.DecodeStep() > 0; ++step) {
    }
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"f0", "f1", "f2", "f3"}));
    EXPECT_EQ(recorder.ReceivedMs(), (std::vector<int64_t>{100, 200, 200, 300}));
    EXPECT_EQ(framework.GetReceiveBuffer()->UnreadCount(), 0);
    EXPECT_EQ(framework.GetReceiveBuffer()->ArrivalCount(), 0);
}

TEST_F(DecodeFrameworkTest, StreamsWithNoiseDeliverEveryGoodFrameExactlyOnce) {
    struct Case {
        const char* name;
        std::function<std::string()> build;  // frames f0..f4 inside some noise
    };
    auto corrupt = [](std::string f) {
        f[f.size() / 2] ^= 0x5A;
        return f;
    };
    const Case cases[] = {
        {"several frames in one chunk",
         [&] { return NoticeFrame("f0") + NoticeFrame("f1") + NoticeFrame("f2") + NoticeFrame("f3") + NoticeFrame("f4"); }},
        {"garbage between frames",
         [&] {
             return std::string("xx\xAA\x41", 4) + NoticeFrame("f0") + std::string(100, '\xAA') + NoticeFrame("f1") +
                    "junk" + NoticeFrame("f2") + NoticeFrame("f3") + std::string(7, '\0') + NoticeFrame("f4");
         }},
        {"corrupt frames between good ones",
         [&] {
             return NoticeFrame("f0") + corrupt(NoticeFrame("bad1")) + NoticeFrame("f1") + NoticeFrame("f2") +
                    corrupt(NoticeFrame("bad2")) + NoticeFrame("f3") + NoticeFrame("f4");
         }},
        {"a frame larger than the decode window",
         [&] {
             return NoticeFrame("f0") + NoticeFrame("big" + std::string(30000, 'x')) + NoticeFrame("f1") +
                    NoticeFrame("f2") + NoticeFrame("f3") + NoticeFrame("f4");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(recorder.mutex);
            recorder.texts.clear();
        }
        std::string stream = c.build();
        // Chunks of an awkward size, as the socket hands them over.
        for (size_t at = 0; at < stream.size(); at += 997) Push(stream.substr(at, 997));
        // A trailing marker proves everything before it has been looked at.
        Push(NoticeFrame("f5"));
        ASSERT_TRUE(recorder.WaitFor(6));
        EXPECT_EQ(recorder.Texts(), Names(0, 6));
    }
}

TEST_F(DecodeFrameworkTest, BurstThatFillsTheStorageToItsEndLosesNothing) {
    // 100 frames of 1000 bytes fill the 100000-byte storage exactly while the
    // decode thread is held in its first dispatch.
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.holdFirst = true;
    }
    std::vector<std::string> frames;
    for (int i = 0; i < 101; ++i) frames.push_back(NoticeFrameOfSize("f" + std::to_string(i), 1000));
    ASSERT_EQ(frames[0].size(), 1000u);
    Push(frames[0]);
    ASSERT_TRUE(recorder.WaitFirst());
    for (int i = 1; i < 100; ++i) Push(frames[i]);
    EXPECT_TRUE(framework->GetReceiveBuffer()->IsFull());
    EXPECT_EQ(framework->DroppedChunks(), 0);
    recorder.Release();
    ASSERT_TRUE(recorder.WaitFor(100));
    Push(frames[100]);  // after the storage was full, appending goes on
    ASSERT_TRUE(recorder.WaitFor(101));
    EXPECT_EQ(recorder.Texts(), Names(0, 101));
    // Nothing unread: the decode thread waits instead of stepping on.
    int calls = g_ParseCalls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(g_ParseCalls.load() - calls, 1);
}

TEST_F(DecodeFrameworkTest, BurstLargerThanTheStorageWaitsForRoomInsteadOfDropping) {
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.holdFirst = true;
    }
    std::vector<std::string> frames;
    for (int i = 0; i < 300; ++i) frames.push_back(NoticeFrameOfSize("f" + std::to_string(i), 1000));
    Push(frames[0]);
    ASSERT_TRUE(recorder.WaitFirst());
    // The connection thread's part: it blocks once the storage is full.
    std::thread pusher([&] {
        for (int i = 1; i < 300; ++i) Push(frames[i]);
    });
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return framework->GetReceiveBuffer()->IsFull(); }));
    recorder.Release();
    pusher.join();
    ASSERT_TRUE(recorder.WaitFor(300));
    EXPECT_EQ(recorder.Texts(), Names(0, 300));
    EXPECT_EQ(framework->DroppedChunks(), 0);
}

TEST_F(DecodeFrameworkTest, ChunkIsDroppedWholeOnlyWhenTheDecodeThreadStaysStuck) {
    framework->SetFullWaitMs(30);
    {
        std::lock_guard<std::mutex> lock(recorder.mutex);
        recorder.holdFirst = true;
    }
    Push(NoticeFrameOfSize("f0", 1000));
    ASSERT_TRUE(recorder.WaitFirst());
    std::string filler(99000, 'z');
    Push(filler);
    Push(NoticeFrame("lost"));
    EXPECT_EQ(framework->DroppedChunks(), 1);
    recorder.Release();
    // Once the garbage is read, there is room again.
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return framework->GetReceiveBuffer()->UnreadCount() <= 32; }));
    Push(NoticeFrame("f1"));
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ(recorder.Texts(), Names(0, 2));
}

TEST_F(DecodeFrameworkTest, ConnectionsCutInsideFramesOneAfterAnotherLeaveNothingBehind) {
    // Two connections end inside a frame before the decode thread may have
    // looked at either; the third one's frames come through untouched.
    std::string cutA = NoticeFrame("a-cut").substr(0, 20);
    std::string cutB = NoticeFrame("b-cut" + std::string(50, '.')).substr(0, 45);
    Push(NoticeFrame("f0") + cutA);
    framework->BeginConnection();
    Push(cutB);
    framework->BeginConnection();
    framework->BeginConnection();  // a connection that sent nothing
    Push(NoticeFrame("f1"));
    Push(NoticeFrame("f2"));
    ASSERT_TRUE(recorder.WaitFor(3));
    EXPECT_EQ(recorder.Texts(), Names(0, 3));
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return framework->DiscardedBytes() == cutA.size() + cutB.size(); }));
    // The last frame is consumed just after its dispatch.
    EXPECT_TRUE(OrvaneTest::WaitUntil([&] { return framework->GetReceiveBuffer()->UnreadCount() == 0; }));
}

TEST(DecodeFrameworkLifetimeTest, StoppingBeforeInitAndTwiceIsHarmless) {
    DFW::DecodeFramework* framework = DFW::DecodeFramework_Create();
    framework->PushData("abc", 3);  // no buffer yet: ignored
    framework->StopDecodeThread();
    framework->StopDecodeThread();
    DFW::DecodeFramework_Destroy(&framework);
    EXPECT_EQ(framework, nullptr);
    DFW::DecodeFramework_Destroy(&framework);

    DFW::DecodeFramework never;  // its thread never started
    never.StopDecodeThread();
}

TEST(ReceiveBufferTest, AppendCompactsReadAndConsumeRespectBounds) {
    DFW::ReceiveBuffer buffer(10);
    ScopedLock lock(buffer.Lock());
    EXPECT_FALSE(buffer.Append("x", 0));
    EXPECT_FALSE(buffer.Append("0123456789A", 11));
    EXPECT_TRUE(buffer.Append("012345", 6));
    buffer.Consume(4);
    EXPECT_TRUE(buffer.Append("6789", 4));  // fills to the end
    EXPECT_TRUE(buffer.IsFull());
    EXPECT_TRUE(buffer.Append("AB", 2));  // compacts: the unread bytes move to the front
    char out[16] = {};
    EXPECT_EQ(buffer.Read(out, 16), 8);
    EXPECT_EQ(std::string(out, 8), "456789AB");
    buffer.Consume(100);
    EXPECT_EQ(buffer.UnreadCount(), 0);
    EXPECT_FALSE(buffer.Initialise(20)) << "storage exists already";
    DFW::ReceiveBuffer fresh;
    EXPECT_FALSE(fresh.Initialise(11));
    EXPECT_TRUE(fresh.Initialise(12));
}

// A decoder slower than the socket keeps the buffer full and an append waiting.
// Its steps move the unread rest to the front only once that costs no more than
// what they have read (not nearly the whole buffer for every step), or at once
// when a step could use none of its bytes; the append gets its room then, and
// the stream stays whole.
struct WaitingAppendCase {
    const char* name;
    std::vector<int> steps;       // bytes each decode step consumes
    std::vector<bool> roomAfter;  // whether the waiting append has room after it
};

class ReceiveBufferWaitingAppendTest : public ::testing::TestWithParam<WaitingAppendCase> {};

TEST_P(ReceiveBufferWaitingAppendTest, RoomComesWhenMovingIsCheapOrTheStepIsStuck) {
    const WaitingAppendCase& c = GetParam();
    const int kChunk = 16384;
    DFW::ReceiveBuffer buffer(100000);
    std::string stream;
    for (int i = 0; stream.size() < 120000; ++i) stream.push_back(static_cast<char>('a' + i % 26));
    ScopedLock lock(buffer.Lock());
    int appended = 0;
    while (buffer.Append(stream.data() + appended, kChunk)) appended += kChunk;
    ASSERT_EQ(appended, 6 * kChunk);

    int read = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        int count = 0;
        uint64_t start = 0;
        bool toBoundary = false;
        const char* view = buffer.BeginRead(20000, &count, &start, &toBoundary);
        ASSERT_EQ(start, static_cast<uint64_t>(read));
        ASSERT_EQ(std::string(view, 10), stream.substr(read, 10));
        EXPECT_EQ(buffer.EndRead(c.steps[i]), c.roomAfter[i]) << "step " << i;
        read += c.steps[i];
    }
    ASSERT_TRUE(buffer.Append(stream.data() + appended, kChunk));
    appended += kChunk;
    std::string rest(static_cast<size_t>(appended - read), '\0');
    ASSERT_EQ(buffer.Read(&rest[0], static_cast<int>(rest.size())), appended - read);
    EXPECT_EQ(rest, stream.substr(read, static_cast<size_t>(appended - read)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveBufferWaitingAppendTest,
    ::testing::Values(WaitingAppendCase{"SteadySteps", {20000, 20000, 20000}, {false, false, true}},
                      WaitingAppendCase{"StuckStep", {20000, 0}, {false, true}}),
    [](const ::testing::TestParamInfo<WaitingAppendCase>& info) { return std::string(info.param.name); });

}  // namespace
