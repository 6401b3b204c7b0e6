#pragma once

#include <atomic>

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
    // compaction: then it is dropped whole.
    bool Append(const char* data, int n);
    int Read(char* destination, int max);
    void Consume(int n);
    int UnreadCount();
    void Reset();
    bool IsFull();
    int Capacity() const { return m_Capacity; }
    CriticalSectionLock& Lock() { return m_Lock; }

private:
    void Compact();

    int m_Capacity;
    int m_ReadPos;
    int m_WritePos;
    char* m_Data;
    CriticalSectionLock m_Lock;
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
    void Run();
    // One decode step; returns the bytes consumed (0: wait for more data).
    int DecodeOnce(ReceiveBuffer* buffer, ParseCallback parse, DispatchCallback dispatch);
    // Sets the stop request, wakes the thread and waits for it. A second
    // call does nothing.
    void Stop();
    bool HasEnded() const { return m_Ended.IsSet(); }

protected:
    DecodeFramework* m_Owner;
    char* m_Scratch;
    int m_WindowSize;
    std::atomic<bool> m_IsStop;
    PlatformThread m_Thread;
    CriticalSectionLock m_Lock;
    Event m_Ended{true, true};  // no thread runs yet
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
    void PushData(const char* data, int length);
    void StopDecodeThread();
    bool StartDecodeThread();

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
