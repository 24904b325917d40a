#include "FrameQueue.h"

#include <cstring>
#include <new>

int CFrameQueue::Create(int frames, int bytes)
{
    CAutoLock guard(&m_lock);
    Free();
    if (frames <= 0 || bytes <= 0)
        return 0;
    m_pData.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    m_pSlots.reset(new (std::nothrow) Slot[static_cast<size_t>(frames) + 1]);
    if (!m_pData || !m_pSlots) {
        Free();
        return 0;
    }
    m_nSlots = frames + 1;
    for (int i = 0; i < m_nSlots; ++i)
        m_pSlots[i].next = (i + 1) % m_nSlots;
    m_nCapacity = bytes;
    return Clear();
}

void CFrameQueue::Free()
{
    CAutoLock guard(&m_lock);
    m_pData.reset();
    m_pSlots.reset();
    m_nCapacity = m_nReadPos = m_nWritePos = m_nFreeBytes = 0;
    m_nSlots = m_nCount = m_nHead = m_nTail = 0;
}

int CFrameQueue::Clear()
{
    CAutoLock guard(&m_lock);
    m_nCount = 0;
    m_nReadPos = m_nWritePos = 0;
    m_nFreeBytes = m_nCapacity;
    m_nHead = m_nTail = 0;
    return 1;
}

void CFrameQueue::WriteRing(const uint8_t *data, int length)
{
    if (m_nWritePos >= m_nCapacity)
        m_nWritePos = 0;
    const int toEnd = m_nCapacity - m_nWritePos;
    if (toEnd < length) {
        std::memcpy(&m_pData[m_nWritePos], data, toEnd);
        std::memcpy(&m_pData[0], data + toEnd, length - toEnd);
        m_nWritePos = length - toEnd;
    } else {
        std::memcpy(&m_pData[m_nWritePos], data, length);
        m_nWritePos += length;
    }
}

void CFrameQueue::ReadRing(uint8_t *data, int length)
{
    if (data != nullptr) {
        const int toEnd = m_nCapacity - m_nReadPos;
        if (toEnd < length) {
            std::memcpy(data, &m_pData[m_nReadPos], toEnd);
            std::memcpy(data + toEnd, &m_pData[0], length - toEnd);
        } else {
            std::memcpy(data, &m_pData[m_nReadPos], length);
        }
    }
    m_nReadPos = (m_nReadPos + length) % m_nCapacity;
}

int CFrameQueue::Push(const QueuedFrame &frame, const uint8_t *data)
{
    CAutoLock guard(&m_lock);
    if (m_nSlots == 0 || m_nCount >= m_nSlots - 1 || frame.length < 0 ||
        m_nFreeBytes < frame.length || (frame.length > 0 && data == nullptr))
        return 0;
    m_pSlots[m_nTail].frame = frame;
    if (frame.length > 0)
        WriteRing(data, frame.length);
    m_nFreeBytes -= frame.length;
    m_nTail = m_pSlots[m_nTail].next;
    ++m_nCount;
    return 1;
}

int CFrameQueue::Pop(QueuedFrame *frame, uint8_t *data, int capacity)
{
    CAutoLock guard(&m_lock);
    if (m_nHead == m_nTail)
        return 0;
    const QueuedFrame &head = m_pSlots[m_nHead].frame;
    if (frame != nullptr)
        *frame = head;
    const bool fits = data == nullptr || head.length <= capacity;
    if (head.length > 0)
        ReadRing(fits ? data : nullptr, head.length);
    m_nFreeBytes += head.length;
    m_nHead = m_pSlots[m_nHead].next;
    --m_nCount;
    return fits ? 1 : -1;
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
    if (m_nHead == m_nTail)
        return 0;
    *frame = m_pSlots[m_nHead].frame;
    return 1;
}

int CFrameQueue::FindFirstOfTypes(const int *types, int k, uint64_t *stamp)
{
    CAutoLock guard(&m_lock);
    for (int i = m_nHead; i != m_nTail; i = m_pSlots[i].next) {
        for (int t = 0; t < k; ++t) {
            if (m_pSlots[i].frame.type == types[t]) {
                *stamp = m_pSlots[i].frame.stamp;
                return 1;
            }
        }
    }
    return 0;
}

void CFrameQueue::DropToCount(int k)
{
    CAutoLock guard(&m_lock);
    while (m_nCount > k && Pop(nullptr, nullptr, 0)) {
    }
}

void CFrameQueue::DropUntil(uint64_t stamp)
{
    CAutoLock guard(&m_lock);
    QueuedFrame popped;
    if (!Pop(&popped, nullptr, 0))
        return;
    while (popped.stamp <= stamp && Pop(&popped, nullptr, 0)) {
    }
}
