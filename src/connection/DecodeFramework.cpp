#include "DecodeFramework.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KYVProtoMsg.h"
#include "Log.h"
#include "ProtoClient.h"
#include "KYVFrameCodec.h"

namespace DFW {

// ---- ReceiveBuffer ----

ReceiveBuffer::ReceiveBuffer(int capacity) : m_Capacity(0), m_ReadPos(0), m_WritePos(0), m_Data(nullptr) {
    if (capacity > 0) {
        m_Data = static_cast<char*>(std::calloc(1, static_cast<size_t>(capacity)));
        if (m_Data) m_Capacity = capacity;
    }
}

ReceiveBuffer::~ReceiveBuffer() { std::free(m_Data); }

bool ReceiveBuffer::Initialise(int capacity) {
    ScopedLock lock(m_Lock);
    if (m_Data || capacity <= 0 || capacity % 2 != 0 || capacity > 104857600) return false;
    m_Data = static_cast<char*>(std::calloc(1, static_cast<size_t>(capacity)));
    if (!m_Data) return false;
    m_Capacity = capacity;
    m_ReadPos = m_WritePos = 0;
    return true;
}

void ReceiveBuffer::Compact() {
    if (m_ReadPos == m_WritePos) {
        m_ReadPos = m_WritePos = 0;
    } else if (m_ReadPos > 0) {
        int unread = m_WritePos - m_ReadPos;
        std::memmove(m_Data, m_Data + m_ReadPos, static_cast<size_t>(unread));
        m_ReadPos = 0;
        m_WritePos = unread;
    }
}

bool ReceiveBuffer::Append(const char* data, int n) {
    if (n <= 0 || !data || !m_Data) return false;
    if (n > m_Capacity) return false;
    if (m_Capacity - m_WritePos < n) Compact();
    if (m_Capacity - m_WritePos < n) return false;
    std::memcpy(m_Data + m_WritePos, data, static_cast<size_t>(n));
    m_WritePos += n;
    return true;
}

int ReceiveBuffer::Read(char* destination, int max) {
    ScopedLock lock(m_Lock);
    int n = m_WritePos - m_ReadPos;
    if (n > max) n = max;
    if (n <= 0) return 0;
    std::memcpy(destination, m_Data + m_ReadPos, static_cast<size_t>(n));
    return n;
}

void ReceiveBuffer::Consume(int n) {
    ScopedLock lock(m_Lock);
    if (n <= 0) return;
    int unread = m_WritePos - m_ReadPos;
    m_ReadPos += n < unread ? n : unread;
    // Nothing unread: start again at the front, so a chunk that ended at the
    // end of the storage never leaves it looking full.
    if (m_ReadPos == m_WritePos) m_ReadPos = m_WritePos = 0;
}

int ReceiveBuffer::UnreadCount() {
    ScopedLock lock(m_Lock);
    return m_WritePos - m_ReadPos;
}

void ReceiveBuffer::Reset() {
    ScopedLock lock(m_Lock);
    m_ReadPos = m_WritePos = 0;
}

bool ReceiveBuffer::IsFull() {
    ScopedLock lock(m_Lock);
    return m_Capacity > 0 && m_WritePos == m_Capacity;
}

// ---- DecodeThread ----

DecodeThread::DecodeThread()
    : m_Owner(nullptr),
      m_Scratch(static_cast<char*>(std::calloc(1, DFW_DECODE_WINDOW_SIZE + 2))),
      m_WindowSize(DFW_DECODE_WINDOW_SIZE),
      m_IsStop(false) {}

DecodeThread::~DecodeThread() {
    Stop();
    std::free(m_Scratch);
}

bool WinDecodeThread::Start(DecodeFramework* owner) {
    if (!owner || !m_Scratch) return false;
    m_Owner = owner;
    m_Ended.Reset();
    if (!m_Thread.Start([this] { Run(); })) {
        m_Ended.Set();
        return false;
    }
    return true;
}

void DecodeThread::Run() {
    Log_Info("DecodeThread::Run Start ,Decode Thread ID is %d, m_IsStop is %d", static_cast<int>(CurrentThreadId()),
             m_IsStop.load() ? 1 : 0);
    Semaphore* semaphore = m_Owner->GetSemaphore();
    while (!m_IsStop.load()) {
        semaphore->Wait();
        while (!m_IsStop.load()) {
            // Returns 0 when nothing more can be decoded now: back to the semaphore.
            if (DecodeOnce(m_Owner->GetReceiveBuffer(), m_Owner->GetParseCallback(),
                           m_Owner->GetDispatchCallback()) == 0)
                break;
        }
        if (m_IsStop.load())
            Log_Info("DecodeThread::m_IsStop = true ,Decode Thread ID is %d", static_cast<int>(CurrentThreadId()));
    }
    Log_Info("DecodeThread::Run End ,Decode Thread ID is %d", static_cast<int>(CurrentThreadId()));
    m_Ended.Set();
}

namespace {
uint32_t ReadLe32(const char* p) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) | (static_cast<uint32_t>(u[2]) << 16) |
           (static_cast<uint32_t>(u[3]) << 24);
}
}  // namespace

int DecodeThread::DecodeOnce(ReceiveBuffer* buffer, ParseCallback parse, DispatchCallback dispatch) {
    // A framework stopped before Init has no buffer: nothing to do.
    if (!buffer || !m_Scratch) return 0;
    int count = buffer->Read(m_Scratch, m_WindowSize);
    if (count < 2) return 0;

    // One copy serves every frame inside it: the parser steps through the
    // window as it would through fresh reads of the buffer, so a burst of
    // small frames does not cost a 20000-byte copy per frame.
    int offset = 0;
    while (count - offset >= 2) {
        const char* at = m_Scratch + offset;
        int left = count - offset;
        KYV::KYVProtoMsg* message = nullptr;
        int consumed = 0;
        bool produced = false;
        if (parse) produced = parse(at, left, &message, &consumed);
        if (produced && message) {
            if (dispatch)
                dispatch(message, m_Owner ? m_Owner->GetUser() : nullptr);
            else
                delete message;
        }
        // An incomplete frame at the front whose declared length can never
        // fit the window would block the stream for good: drop its sync and
        // let the parser look for the next frame.
        if (!produced && consumed == 0 && left >= KYV_FRAME_OVERHEAD && FindFrameSync(at, 4) == 0 &&
            ReadLe32(at + 4) == KYV_FRAME_HEADER_LENGTH) {
            uint64_t total = static_cast<uint64_t>(ReadLe32(at + 8)) + KYV_FRAME_OVERHEAD;
            if (total > static_cast<uint64_t>(m_WindowSize)) {
                Log_Info("%s:frame of %llu bytes never fits the window, skipped", "DFW::DecodeThread::DecodeOnce",
                         static_cast<unsigned long long>(total));
                consumed = 4;  // its sync
            }
        }
        if (consumed <= 0) break;
        offset += consumed < left ? consumed : left;
        if (m_IsStop.load()) break;
    }
    if (offset > 0) {
        buffer->Consume(offset);
        if (m_Owner) m_Owner->SpaceFreed();
    }
    return offset;
}

void DecodeThread::Stop() {
    {
        ScopedLock lock(m_Lock);
        if (m_IsStop.load()) return;
        m_IsStop.store(true);
    }
    if (m_Owner && m_Owner->GetSemaphore()) m_Owner->GetSemaphore()->Release(1);
    Log_Info("%s:start", "DFW::DecodeThread::Stop");
    m_Thread.Join();
    Log_Info("%s:end", "DFW::DecodeThread::Stop");
}

// ---- DecodeFramework ----

DecodeFramework::DecodeFramework()
    : m_ReceiveBuffer(nullptr),
      m_Parse(nullptr),
      m_Dispatch(nullptr),
      m_User(nullptr),
      m_Semaphore(new Semaphore(0, DFW_SEMAPHORE_MAX)),
      m_DroppedChunks(0) {}

DecodeFramework::~DecodeFramework() {
    m_DecodeThread.Stop();
    delete m_Semaphore;
    m_Semaphore = nullptr;
    delete m_ReceiveBuffer;
    m_ReceiveBuffer = nullptr;
}

bool DecodeFramework::StartDecodeThread() { return m_DecodeThread.Start(this); }

bool DecodeFramework::InitWith(ParseCallback parse, DispatchCallback dispatch, void* user) {
    if (!m_ReceiveBuffer) m_ReceiveBuffer = new ReceiveBuffer(DFW_RECEIVE_BUFFER_SIZE);
    m_Parse = parse;
    m_Dispatch = dispatch;
    m_User = user;
    return true;
}

namespace {
void DispatchToHandle(KYV::KYVProtoMsg* message, void* user) {
    ProtoClient_Dispatch(message, static_cast<ProtoClientHandle*>(user));
}
}  // namespace

bool DecodeFramework::Init(void* user) { return InitWith(&ParseFrameCallback, &DispatchToHandle, user); }

void DecodeFramework::PushData(const char* data, int length) {
    if (!data || length <= 0 || !m_ReceiveBuffer) return;
    // A full buffer means the decode thread is behind: wait for it to make
    // room (the socket then holds the rest back) rather than lose the chunk.
    // Only a decode thread stuck for the whole wait loses data.
    int waitedMs = 0;
    for (;;) {
        bool appended;
        {
            ScopedLock lock(m_ReceiveBuffer->Lock());
            appended = m_ReceiveBuffer->Append(data, length);
        }
        if (appended) break;
        if (length > m_ReceiveBuffer->Capacity() || waitedMs >= m_FullWaitMs || m_DecodeThread.HasEnded()) {
            m_DroppedChunks.fetch_add(1);
            Log_Info("%s:receive buffer full, %d bytes dropped", "DFW::DecodeFramework::PushData", length);
            break;
        }
        m_Semaphore->Release(1);
        m_SpaceFreed.Wait(10);
        waitedMs += 10;
    }
    m_Semaphore->Release(1);  // beyond the maximum it fails: one wake drains all
}

void DecodeFramework::StopDecodeThread() { m_DecodeThread.Stop(); }

DecodeFramework* DecodeFramework_Create() {
    DecodeFramework* framework = new DecodeFramework();
    framework->StartDecodeThread();
    return framework;
}

void DecodeFramework_Destroy(DecodeFramework** framework) {
    if (!framework || !*framework) return;
    (*framework)->StopDecodeThread();
    delete *framework;
    Log_Info("%s isDecodeThreadRunstop=true", "DFW::DecodeFramework_Destroy");
    *framework = nullptr;
}

}  // namespace DFW
