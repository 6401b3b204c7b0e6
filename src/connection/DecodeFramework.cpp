#include "DecodeFramework.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KYVFrameCodec.h"
#include "KYVProtoMsg.h"
#include "Log.h"
#include "PlatformClock.h"
#include "ProtoClient.h"

namespace DFW {

// ---- ReceiveBuffer ----

ReceiveBuffer::ReceiveBuffer(int capacity)
    : m_Capacity(0),
      m_ReadPos(0),
      m_WritePos(0),
      m_Data(nullptr),
      m_ReadTotal(0),
      m_WriteTotal(0),
      m_Reading(false),
      m_WantedRoom(0) {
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

bool ReceiveBuffer::Append(const char* data, int n) { return Append(data, n, MonotonicMs()); }

bool ReceiveBuffer::Append(const char* data, int n, int64_t receivedMs) {
    if (n <= 0 || !data || !m_Data) return false;
    if (n > m_Capacity) return false;
    if (m_Capacity - m_WritePos < n && !m_Reading) Compact();
    if (m_Capacity - m_WritePos < n) {
        // The end of a decode step makes room and says so (EndRead).
        if (n > m_WantedRoom) m_WantedRoom = n;
        return false;
    }
    std::memcpy(m_Data + m_WritePos, data, static_cast<size_t>(n));
    m_WritePos += n;
    m_WriteTotal += static_cast<uint64_t>(n);
    m_WantedRoom = 0;
    if (!m_Arrivals.empty() && m_Arrivals.back().ms == receivedMs)
        m_Arrivals.back().end = m_WriteTotal;
    else
        m_Arrivals.push_back(Arrival{m_WriteTotal, receivedMs});
    return true;
}

void ReceiveBuffer::DropReadArrivals() {
    while (!m_Arrivals.empty() && m_Arrivals.front().end <= m_ReadTotal) m_Arrivals.pop_front();
}

int64_t ReceiveBuffer::ReceivedAt(uint64_t end) {
    ScopedLock lock(m_Lock);
    auto at = std::lower_bound(m_Arrivals.begin(), m_Arrivals.end(), end,
                               [](const Arrival& a, uint64_t offset) { return a.end < offset; });
    if (at != m_Arrivals.end()) return at->ms;
    return m_Arrivals.empty() ? MonotonicMs() : m_Arrivals.back().ms;
}

int ReceiveBuffer::ArrivalCount() {
    ScopedLock lock(m_Lock);
    return static_cast<int>(m_Arrivals.size());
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
    int step = n < unread ? n : unread;
    m_ReadPos += step;
    m_ReadTotal += static_cast<uint64_t>(step);
    DropReadArrivals();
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
    m_ReadTotal = m_WriteTotal;
    m_Boundaries.clear();
    m_Arrivals.clear();
}

bool ReceiveBuffer::IsFull() {
    ScopedLock lock(m_Lock);
    return m_Capacity > 0 && m_WritePos == m_Capacity;
}

void ReceiveBuffer::DropPassedBoundaries() {
    while (!m_Boundaries.empty() && m_Boundaries.front() <= m_ReadTotal) m_Boundaries.pop_front();
}

void ReceiveBuffer::MarkBoundary() {
    ScopedLock lock(m_Lock);
    // Nothing unread, or the last connection sent nothing: no bytes to keep apart.
    if (m_WriteTotal == m_ReadTotal || (!m_Boundaries.empty() && m_Boundaries.back() == m_WriteTotal)) return;
    m_Boundaries.push_back(m_WriteTotal);
}

const char* ReceiveBuffer::BeginRead(int max, int* count, uint64_t* start, bool* toBoundary) {
    ScopedLock lock(m_Lock);
    DropPassedBoundaries();
    int n = m_WritePos - m_ReadPos;
    bool limited = false;
    if (!m_Boundaries.empty()) {
        // A boundary never lies beyond the write position.
        n = static_cast<int>(m_Boundaries.front() - m_ReadTotal);
        limited = true;
    }
    if (n > max) {
        n = max;
        limited = false;
    }
    *count = n > 0 ? n : 0;
    *start = m_ReadTotal;
    *toBoundary = limited;
    m_Reading = true;
    return m_Data ? m_Data + m_ReadPos : nullptr;
}

bool ReceiveBuffer::EndRead(int consumed) {
    ScopedLock lock(m_Lock);
    m_Reading = false;
    int unread = m_WritePos - m_ReadPos;
    int step = consumed < unread ? consumed : unread;
    if (step > 0) {
        m_ReadPos += step;
        m_ReadTotal += static_cast<uint64_t>(step);
        DropReadArrivals();
    }
    // Compacted here, between two reads. For an append that waits: once the
    // unread rest is no longer than what was read before it (moving it then
    // costs no more than decoding has freed; a buffer kept full by a slower
    // decoder would otherwise move nearly all of itself for every step), or at
    // once when the step could use none of its bytes (it waits for the bytes
    // the append brings). Ahead of time while the unread rest is short (a
    // cheap move), so an append seldom has to wait for a step to end.
    int rest = m_WritePos - m_ReadPos;
    int tail = m_Capacity - m_WritePos;
    bool appendWaits = m_WantedRoom > 0;
    if (rest == 0)
        m_ReadPos = m_WritePos = 0;
    else if (appendWaits && tail < m_WantedRoom && (rest <= m_ReadPos || step <= 0))
        Compact();
    else if (rest <= DFW_DECODE_WINDOW_SIZE && tail < m_Capacity / 2)
        Compact();
    if (!appendWaits || m_Capacity - m_WritePos < m_WantedRoom) return false;
    m_WantedRoom = 0;
    return true;
}

int ReceiveBuffer::DiscardToBoundary() {
    ScopedLock lock(m_Lock);
    DropPassedBoundaries();
    if (m_Boundaries.empty()) return 0;
    int n = static_cast<int>(m_Boundaries.front() - m_ReadTotal);
    m_Boundaries.pop_front();
    m_ReadPos += n;
    m_ReadTotal += static_cast<uint64_t>(n);
    DropReadArrivals();
    if (m_ReadPos == m_WritePos) m_ReadPos = m_WritePos = 0;
    return n;
}

uint64_t ReceiveBuffer::AppendedTotal() {
    ScopedLock lock(m_Lock);
    return m_WriteTotal;
}

// ---- DecodeThread ----

DecodeThread::DecodeThread()
    : m_Owner(nullptr),
      m_WindowSize(DFW_DECODE_WINDOW_SIZE),
      m_IsStop(false) {}

DecodeThread::~DecodeThread() { Stop(); }

bool WinDecodeThread::Start(DecodeFramework* owner) {
    if (!owner) return false;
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
        semaphore->Wait(PendingWaitMs());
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

// True when data holds, anywhere, a complete frame whose header and frame CRCs
// both check: the proof that the stream has moved past an unfinished frame.
bool HoldsCheckedFrame(const char* data, int length) {
    int from = 0;
    while (length - from >= KYV_FRAME_OVERHEAD) {
        int i = FindFrameSync(data + from, length - from);
        if (i < 0) return false;
        const char* at = data + from + i;
        int left = length - from - i;
        if (left >= KYV_FRAME_OVERHEAD && ReadFrameU32(at + 4) == KYV_FRAME_HEADER_LENGTH &&
            CheckCrc32(at, KYV_FRAME_HEADER_LENGTH)) {
            uint64_t total = static_cast<uint64_t>(ReadFrameU32(at + 8)) + KYV_FRAME_OVERHEAD;
            if (total <= static_cast<uint64_t>(left) && CheckCrc32(at, static_cast<int>(total))) return true;
        }
        from += i + 1;
    }
    return false;
}

}  // namespace

int DecodeThread::SkipUnfinishedFrame(const char* at, int left, uint64_t streamOffset) {
    static const char* fn = "DFW::DecodeThread::DecodeOnce";
    if (left < KYV_FRAME_HEADER_LENGTH || FindFrameSync(at, 4) != 0 ||
        ReadFrameU32(at + 4) != KYV_FRAME_HEADER_LENGTH)
        return 0;
    uint64_t total = static_cast<uint64_t>(ReadFrameU32(at + 8)) + KYV_FRAME_OVERHEAD;
    // A declared length that can never fit the window would block the stream
    // for good: drop its sync and let the parser look for the next frame.
    if (left >= KYV_FRAME_OVERHEAD && total > static_cast<uint64_t>(m_WindowSize)) {
        Log_Info("%s:frame of %llu bytes never fits the window, skipped", fn, static_cast<unsigned long long>(total));
        return 4;
    }
    if (!CheckCrc32(at, KYV_FRAME_HEADER_LENGTH) || total <= static_cast<uint64_t>(left)) return 0;

    // A frame whose own bytes are still coming, however slowly, holds no
    // complete frame of its own and is waited for; one that has stalled while
    // good frames arrived behind it (a server that never sent its body) would
    // otherwise swallow the stream until its declared length is reached.
    int64_t now = MonotonicMs();
    if (!m_Pending || m_PendingAt != streamOffset) {
        m_Pending = true;
        m_PendingAt = streamOffset;
        m_PendingLength = total;
        m_PendingSinceMs = now;
        m_PendingOverdue = false;
        return 0;
    }
    int stalledMs = m_StalledFrameMs.load();
    if (now - m_PendingSinceMs < stalledMs) return 0;
    m_PendingOverdue = true;
    if (!HoldsCheckedFrame(at + KYV_FRAME_HEADER_LENGTH, left - KYV_FRAME_HEADER_LENGTH)) return 0;
    Log_Info("%s:frame of %llu bytes still incomplete after %d ms while complete frames follow it, skipped", fn,
             static_cast<unsigned long long>(total), stalledMs);
    m_AbandonedFrames.fetch_add(1);
    m_Pending = false;
    return 4;  // its sync: the bytes after it are searched again
}

int DecodeThread::PendingWaitMs() const {
    if (!m_Pending || m_PendingOverdue) return kWaitInfinite;
    int64_t left = m_PendingSinceMs + m_StalledFrameMs.load() - MonotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

int DecodeThread::DecodeOnce(ReceiveBuffer* buffer, ParseCallback parse, DispatchCallback dispatch) {
    // A framework stopped before Init has no buffer: nothing to do.
    if (!buffer) return 0;
    uint64_t start = 0;
    bool toBoundary = false;
    int count = 0;
    const char* window = buffer->BeginRead(m_WindowSize, &count, &start, &toBoundary);
    if (!window) count = 0;

    // The frame at the front still lacks bytes and its stall time is not up:
    // nothing new to look at, so nothing is scanned again.
    if (m_Pending && !m_PendingOverdue && !toBoundary && start == m_PendingAt &&
        static_cast<uint64_t>(count) < m_PendingLength && MonotonicMs() - m_PendingSinceMs < m_StalledFrameMs.load()) {
        if (buffer->EndRead(0) && m_Owner) m_Owner->SpaceFreed();
        return 0;
    }

    // The parser works in the buffer itself and steps through the window as
    // it would through fresh reads of it: no byte is copied for decoding.
    int offset = 0;
    bool pending = false;
    while (count - offset >= 2) {
        const char* at = window + offset;
        int left = count - offset;
        KYV::KYVProtoMsg* message = nullptr;
        int consumed = 0;
        bool produced = false;
        if (parse) produced = parse(at, left, &message, &consumed);
        if (produced && message) {
            message->received_ms =
                buffer->ReceivedAt(start + static_cast<uint64_t>(offset) +
                                   static_cast<uint64_t>(consumed < left ? consumed : left));
            if (dispatch)
                dispatch(message, m_Owner ? m_Owner->GetUser() : nullptr);
            else
                delete message;
        }
        if (!produced && consumed == 0) {
            consumed = SkipUnfinishedFrame(at, left, start + static_cast<uint64_t>(offset));
            pending = consumed == 0 && m_Pending && m_PendingAt == start + static_cast<uint64_t>(offset);
        }
        if (consumed <= 0) break;
        offset += consumed < left ? consumed : left;
        if (m_IsStop.load()) break;
    }
    if (!pending) m_Pending = false;
    bool appendWaits = buffer->EndRead(offset);  // true: a waiting append has room now

    // The window ends where an ended connection's bytes end and the parser can
    // use no more of them: that rest is a frame cut off with its connection.
    int discarded = 0;
    if (toBoundary && offset < count && !m_IsStop.load()) {
        discarded = buffer->DiscardToBoundary();
        if (discarded > 0) {
            Log_Info("%s:%d bytes of an ended connection discarded", "DFW::DecodeThread::DecodeOnce", discarded);
            m_DiscardedBytes.fetch_add(static_cast<uint64_t>(discarded));
            m_Pending = false;
        }
    }
    if (appendWaits && m_Owner) m_Owner->SpaceFreed();
    return offset + discarded;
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
      m_DroppedChunks(0) {
    m_DecodeThread.SetOwner(this);
}

DecodeFramework::~DecodeFramework() {
    m_DecodeThread.Stop();
    delete m_Semaphore;
    m_Semaphore = nullptr;
    delete m_ReceiveBuffer;
    m_ReceiveBuffer = nullptr;
}

bool DecodeFramework::StartDecodeThread() { return m_DecodeThread.Start(this); }

int DecodeFramework::DecodeStep() { return m_DecodeThread.DecodeOnce(m_ReceiveBuffer, m_Parse, m_Dispatch); }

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

void DecodeFramework::PushData(const char* data, int length) { PushData(data, length, MonotonicMs()); }

void DecodeFramework::PushData(const char* data, int length, int64_t receivedMs) {
    if (!data || length <= 0 || !m_ReceiveBuffer) return;
    // A full buffer means the decode thread is behind: wait for it to make
    // room (the socket then holds the rest back) rather than lose the chunk.
    // Only a decode thread stuck for the whole wait loses data.
    int64_t since = -1;
    for (;;) {
        bool appended;
        {
            ScopedLock lock(m_ReceiveBuffer->Lock());
            appended = m_ReceiveBuffer->Append(data, length, receivedMs);
        }
        if (appended) break;
        int64_t now = MonotonicMs();
        if (since < 0) since = now;
        if (length > m_ReceiveBuffer->Capacity() || now - since >= m_FullWaitMs || m_DecodeThread.HasEnded()) {
            m_DroppedChunks.fetch_add(1);
            Log_Info("%s:receive buffer full, %d bytes dropped", "DFW::DecodeFramework::PushData", length);
            break;
        }
        m_Semaphore->Release(1);
        m_SpaceFreed.Wait(10);
    }
    m_Semaphore->Release(1);  // beyond the maximum it fails: one wake drains all
}

void DecodeFramework::BeginConnection() {
    if (!m_ReceiveBuffer) return;
    m_ReceiveBuffer->MarkBoundary();
    // What the last connection left can be settled now, not with the next byte.
    m_Semaphore->Release(1);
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
