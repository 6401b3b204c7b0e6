#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include "CriticalSectionLock.h"
#include "PlatformThread.h"
#include "SyncPrimitives.h"

namespace KYV {
class KYVProtoMsg;
}

namespace DFW {

constexpr int DFW_RECEIVE_BUFFER_SIZE = 100000;
constexpr int DFW_DECODE_WINDOW_SIZE = 20000;
constexpr int DFW_SEMAPHORE_MAX = 10;
// A chunk waits this long for room in a full receive buffer before it is dropped.
constexpr int DFW_FULL_WAIT_MS = 3000;
// A frame still incomplete this long after its header arrived is given up, but
// only once complete, checked frames have arrived behind it.
constexpr int DFW_STALLED_FRAME_MS = 5000;

// A linear buffer, compacted when its tail is too short for a new chunk.
// Unread bytes run from the read position to the write position.
class ReceiveBuffer {
public:
    explicit ReceiveBuffer(int capacity = 0);
    ~ReceiveBuffer();
    ReceiveBuffer(const ReceiveBuffer&) = delete;
    ReceiveBuffer& operator=(const ReceiveBuffer&) = delete;

    // Only an even size of at most 104857600 and only while no storage exists.
    bool Initialise(int capacity);
    // The caller holds Lock(). False when the chunk does not fit even after
    // compaction, or when it would need compaction while the decode step
    // reads in place: then the step's end makes room (see EndRead).
    // receivedMs: when the chunk reached this host; without it, now.
    bool Append(const char* data, int n, int64_t receivedMs);
    bool Append(const char* data, int n);
    int Read(char* destination, int max);
    void Consume(int n);
    int UnreadCount();
    void Reset();
    bool IsFull();
    int Capacity() const { return m_Capacity; }
    CriticalSectionLock& Lock() { return m_Lock; }

    // The bytes appended from now on belong to a new connection: the decode
    // step never reads across this point, and what is left before it once no
    // complete frame remains is discarded (DiscardToBoundary).
    void MarkBoundary();
    // The decode step's view of at most max unread bytes, in place, never
    // past the next boundary: *count bytes from the returned pointer, *start
    // their stream offset, *toBoundary whether they end at a boundary. The
    // bytes stay where they are until EndRead, which consumes n of them and
    // tells whether an append that waited for room now has it.
    const char* BeginRead(int max, int* count, uint64_t* start, bool* toBoundary);
    bool EndRead(int consumed);
    // Drops the unread bytes up to the next boundary; returns their count.
    int DiscardToBoundary();
    // Bytes appended since creation (a stream offset).
    uint64_t AppendedTotal();
    // When the byte before stream offset end reached this host: the time of
    // the chunk that brought it (unread bytes only). A frame that ends there
    // arrived then, however many chunks it took.
    int64_t ReceivedAt(uint64_t end);
    // Arrival entries kept for unread bytes (for tests).
    int ArrivalCount();

private:
    void Compact();
    void DropPassedBoundaries();
    void DropReadArrivals();

    int m_Capacity;
    int m_ReadPos;
    int m_WritePos;
    char* m_Data;
    CriticalSectionLock m_Lock;
    // Stream offsets: of the read position, of the write position, and of the
    // ends of connections whose bytes are not all read yet.
    uint64_t m_ReadTotal;
    uint64_t m_WriteTotal;
    std::deque<uint64_t> m_Boundaries;
    // The unread chunks' ends (stream offsets) and arrival times, in order;
    // neighbours of the same millisecond share one entry.
    struct Arrival {
        uint64_t end;
        int64_t ms;
    };
    std::deque<Arrival> m_Arrivals;
    // A decode step reads in place: no compaction moves the bytes meanwhile.
    // An append that needed room then leaves its size for EndRead.
    bool m_Reading;
    int m_WantedRoom;
};

typedef bool (*ParseCallback)(const char* data, int length, KYV::KYVProtoMsg** message, int* consumed);
typedef void (*DispatchCallback)(KYV::KYVProtoMsg* message, void* user);

class DecodeFramework;

class DecodeThread {
public:
    DecodeThread();
    virtual ~DecodeThread();
    DecodeThread(const DecodeThread&) = delete;
    DecodeThread& operator=(const DecodeThread&) = delete;

    virtual bool Start(DecodeFramework* owner) = 0;
    void SetOwner(DecodeFramework* owner) { m_Owner = owner; }
    void Run();
    // One decode step; returns the bytes consumed (0: wait for more data).
    int DecodeOnce(ReceiveBuffer* buffer, ParseCallback parse, DispatchCallback dispatch);
    // Sets the stop request, wakes the thread and waits for it. A second
    // call does nothing.
    void Stop();
    bool HasEnded() const { return m_Ended.IsSet(); }
    void SetStalledFrameMs(int ms) { m_StalledFrameMs.store(ms); }
    int AbandonedFrames() const { return m_AbandonedFrames.load(); }
    uint64_t DiscardedBytes() const { return m_DiscardedBytes.load(); }

protected:
    // For a frame at the front that the parser keeps waiting for: the bytes
    // to skip (its sync) when it can never complete in the window, or when it
    // has stalled while complete frames arrived behind it; else 0.
    int SkipUnfinishedFrame(const char* at, int left, uint64_t streamOffset);
    // How long the decode thread may wait for new bytes before the stall
    // rule must be looked at again (kWaitInfinite: nothing pending).
    int PendingWaitMs() const;

    DecodeFramework* m_Owner;
    int m_WindowSize;
    std::atomic<bool> m_IsStop;
    PlatformThread m_Thread;
    CriticalSectionLock m_Lock;
    Event m_Ended{true, true};  // no thread runs yet
    std::atomic<int> m_StalledFrameMs{DFW_STALLED_FRAME_MS};
    std::atomic<int> m_AbandonedFrames{0};
    std::atomic<uint64_t> m_DiscardedBytes{0};
    // The incomplete frame at the front (decode thread only): its stream
    // offset and length, when it was first seen, and whether the stall rule
    // has found no proof yet after the time was up (then only new bytes wake
    // the thread). Until its last byte is there, nothing is parsed again.
    bool m_Pending = false;
    uint64_t m_PendingAt = 0;
    uint64_t m_PendingLength = 0;
    int64_t m_PendingSinceMs = 0;
    bool m_PendingOverdue = false;
};

// The decode thread on a system thread (the name is the original's).
class WinDecodeThread : public DecodeThread {
public:
    bool Start(DecodeFramework* owner) override;
};

class DecodeFramework {
public:
    DecodeFramework();
    ~DecodeFramework();
    DecodeFramework(const DecodeFramework&) = delete;
    DecodeFramework& operator=(const DecodeFramework&) = delete;

    // Receive buffer of 100000 bytes, the frame codec as parser and the
    // request API's dispatcher with user (its connection handle).
    bool Init(void* user);
    // Test and tool hook: other callbacks on the same buffer and thread.
    bool InitWith(ParseCallback parse, DispatchCallback dispatch, void* user);
    // receivedMs: when the bytes reached this host, which the messages
    // decoded from them carry (KYV::KYVProtoMsg::received_ms); without it, now.
    void PushData(const char* data, int length, int64_t receivedMs);
    void PushData(const char* data, int length);
    // A new connection starts: its bytes are never read as part of a frame
    // of the previous one. Called before the connection's first byte.
    void BeginConnection();
    void StopDecodeThread();
    bool StartDecodeThread();
    // One decode step on the caller's thread, for benchmarks and tests whose
    // framework runs no decode thread.
    int DecodeStep();

    ReceiveBuffer* GetReceiveBuffer() { return m_ReceiveBuffer; }
    Semaphore* GetSemaphore() { return m_Semaphore; }
    ParseCallback GetParseCallback() const { return m_Parse; }
    DispatchCallback GetDispatchCallback() const { return m_Dispatch; }
    void* GetUser() const { return m_User; }
    // Chunks dropped because they did not fit (each one logged).
    int DroppedChunks() const { return m_DroppedChunks.load(); }
    // How long PushData waits for the decode thread to make room before it
    // drops a chunk; tests shorten it.
    void SetFullWaitMs(int ms) { m_FullWaitMs = ms; }
    // Called by the decode thread after it consumed bytes.
    void SpaceFreed() { m_SpaceFreed.Set(); }
    // The stall time of the decode thread's unfinished-frame rule; tests shorten it.
    void SetStalledFrameMs(int ms) { m_DecodeThread.SetStalledFrameMs(ms); }
    // Frames given up by that rule, and bytes of ended connections discarded.
    int AbandonedFrames() const { return m_DecodeThread.AbandonedFrames(); }
    uint64_t DiscardedBytes() const { return m_DecodeThread.DiscardedBytes(); }
    // Bytes received since creation.
    uint64_t ReceivedBytes() { return m_ReceiveBuffer ? m_ReceiveBuffer->AppendedTotal() : 0; }

private:
    ReceiveBuffer* m_ReceiveBuffer;
    ParseCallback m_Parse;
    DispatchCallback m_Dispatch;
    void* m_User;
    WinDecodeThread m_DecodeThread;
    Semaphore* m_Semaphore;
    std::atomic<int> m_DroppedChunks;
    Event m_SpaceFreed;
    std::atomic<int> m_FullWaitMs{DFW_FULL_WAIT_MS};
};

DecodeFramework* DecodeFramework_Create();
void DecodeFramework_Destroy(DecodeFramework** framework);

}  // namespace DFW
