/*
 * Queues frames in a fixed ring of slots, each holding a frame's header and a padded private copy
 * of its bytes in an FFmpeg buffer. Two limits apply: the slot count and a byte budget,
 * m_nFreeBytes, which counts frame lengths but not padding. Create sets both and has to run before
 * Push can accept anything; Free empties everything. Each public method takes m_lock, while
 * TakeHead relies on its caller holding it and on the queue not being empty.
 */
#include "FrameQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

// Takes a copy of the pointer because av_buffer_unref clears the pointer it is given.
void FrameBufferUnref::operator()(AVBufferRef *buffer) const
{
    av_buffer_unref(&buffer);
}

int CFrameQueue::Create(int frames, int bytes)
{
    CAutoLock guard(&m_lock);
    // Frees first, so a failed Create or non-positive sizes leave an empty queue with no slots.
    Free();
    if (frames <= 0 || bytes <= 0)
        return 0;
    m_pSlots.reset(new (std::nothrow) Slot[static_cast<size_t>(frames)]);
    if (!m_pSlots)
        return 0;
    m_nSlots = frames;
    m_nCapacity = bytes;
    return Clear();
}

void CFrameQueue::Free()
{
    CAutoLock guard(&m_lock);
    m_pSlots.reset();
    m_nSlots = m_nCapacity = m_nFreeBytes = m_nCount = m_nHead = 0;
}

int CFrameQueue::Clear()
{
    CAutoLock guard(&m_lock);
    for (int i = 0; i < m_nSlots; ++i)
        m_pSlots[i].data.reset();
    m_nCount = 0;
    m_nHead = 0;
    m_nFreeBytes = m_nCapacity;
    return 1;
}

int CFrameQueue::Push(const QueuedFrame &frame, const uint8_t *data)
{
    CAutoLock guard(&m_lock);
    // A full ring, a frame larger than the remaining budget, a negative length or missing bytes
    // for a non-empty frame leave the queue unchanged.
    if (m_nSlots == 0 || m_nCount >= m_nSlots || frame.length < 0 || m_nFreeBytes < frame.length ||
        (frame.length > 0 && data == nullptr))
        return 0;
    FrameBuffer buffer;
    // A zero-length frame is queued with no buffer.
    if (frame.length > 0) {
        buffer.reset(
            av_buffer_alloc(static_cast<size_t>(frame.length) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!buffer)
            return 0;
        std::memcpy(buffer->data, data, static_cast<size_t>(frame.length));
        // Zeroed padding matters to FFmpeg decoders, which can read past the end of their input.
        std::memset(buffer->data + frame.length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    }
    // The tail is count slots past the head: head 3, count 2 and four slots give slot 1.
    Slot &tail = m_pSlots[(m_nHead + m_nCount) % m_nSlots];
    tail.frame = frame;
    tail.data = std::move(buffer);
    m_nFreeBytes -= frame.length;
    ++m_nCount;
    return 1;
}

void CFrameQueue::TakeHead(QueuedFrame *frame, FrameBuffer *data)
{
    Slot &head = m_pSlots[m_nHead];
    if (frame != nullptr)
        *frame = head.frame;
    if (data != nullptr)
        *data = std::move(head.data);
    // Resets the buffer even when no caller took it, so a dropped frame frees its bytes at once.
    head.data.reset();
    m_nFreeBytes += head.frame.length;
    m_nHead = (m_nHead + 1) % m_nSlots;
    --m_nCount;
}

int CFrameQueue::Pop(QueuedFrame *frame, FrameBuffer *data)
{
    CAutoLock guard(&m_lock);
    if (m_nCount == 0)
        return 0;
    TakeHead(frame, data);
    return 1;
}

int CFrameQueue::Pop(QueuedFrame *frame, uint8_t *data, int capacity)
{
    CAutoLock guard(&m_lock);
    if (m_nCount == 0)
        return 0;
    QueuedFrame head;
    FrameBuffer bytes;
    TakeHead(&head, &bytes);
    if (frame != nullptr)
        *frame = head;
    // Null data just drops the head, which is how DropUntil uses it.
    if (data == nullptr)
        return 1;
    // The head is already removed when -1 is returned, so a frame too big for data is lost.
    if (head.length > capacity)
        return -1;
    if (head.length > 0)
        std::memcpy(data, bytes->data, static_cast<size_t>(head.length));
    return 1;
}

int CFrameQueue::GetCount()
{
    CAutoLock guard(&m_lock);
    return m_nCount;
}

int CFrameQueue::GetFreeBytes()
{
    CAutoLock guard(&m_lock);
    return m_nFreeBytes;
}

int CFrameQueue::PeekHeadStamp(uint64_t *stamp)
{
    QueuedFrame head;
    if (!PeekHead(&head))
        return 0;
    *stamp = head.stamp;
    return 1;
}

int CFrameQueue::PeekHead(QueuedFrame *frame)
{
    CAutoLock guard(&m_lock);
    if (m_nCount == 0)
        return 0;
    *frame = m_pSlots[m_nHead].frame;
    return 1;
}

int CFrameQueue::FindFirstOfTypes(const int *types, int k, uint64_t *stamp, int *type)
{
    CAutoLock guard(&m_lock);
    // Scans from oldest to newest and returns the first match in queue order, not the smallest
    // stamp.
    for (int n = 0; n < m_nCount; ++n) {
        const QueuedFrame &frame = m_pSlots[(m_nHead + n) % m_nSlots].frame;
        for (int t = 0; t < k; ++t) {
            if (frame.type == types[t]) {
                *stamp = frame.stamp;
                if (type != nullptr)
                    *type = frame.type;
                return 1;
            }
        }
    }
    return 0;
}

int CFrameQueue::FindFirstOfTypesFrom(const int *types, int k, uint64_t from, uint64_t *stamp)
{
    CAutoLock guard(&m_lock);
    for (int n = 0; n < m_nCount; ++n) {
        const QueuedFrame &frame = m_pSlots[(m_nHead + n) % m_nSlots].frame;
        // Frames stamped before from are passed over even if their type matches.
        if (frame.stamp >= from && std::find(types, types + k, frame.type) != types + k) {
            *stamp = frame.stamp;
            return 1;
        }
    }
    return 0;
}

void CFrameQueue::DropToCount(int k)
{
    CAutoLock guard(&m_lock);
    // Drops the oldest frames, keeping the newest k.
    while (m_nCount > k)
        TakeHead(nullptr, nullptr);
}

void CFrameQueue::DropType(int type)
{
    CAutoLock guard(&m_lock);
    int kept = 0;
    // Compacts in place toward the head: with types A B A C and A dropped, B and C move to the
    // first two slots and the count becomes 2.
    for (int i = 0; i < m_nCount; ++i) {
        Slot &from = m_pSlots[(m_nHead + i) % m_nSlots];
        if (from.frame.type == type) {
            m_nFreeBytes += from.frame.length;
            from.data.reset();
            continue;
        }
        Slot &to = m_pSlots[(m_nHead + kept) % m_nSlots];
        if (&to != &from) {
            to.frame = from.frame;
            to.data = std::move(from.data);
        }
        ++kept;
    }
    m_nCount = kept;
}

void CFrameQueue::DropUntil(uint64_t stamp)
{
    CAutoLock guard(&m_lock);
    QueuedFrame popped;
    // Removes the head whenever the queue holds a frame, then keeps popping while the last removed
    // stamp is at or before stamp, so the first frame stamped after it is removed as well.
    if (!Pop(&popped, nullptr, 0))
        return;
    while (popped.stamp <= stamp && Pop(&popped, nullptr, 0)) {
    }
}
